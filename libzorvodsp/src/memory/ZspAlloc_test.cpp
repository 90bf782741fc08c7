/*
 * Checks the growth rules of `Allocations` and how its failures come out as library exceptions.
 * `AllocTestElement` throws on demand from its default constructor, so each conversion branch can
 * be reached without using up memory; a second test asks for impossible sizes instead. The
 * requests go through small named functions, because the reported location is the name of the
 * function that asked. The element's `mode` is shared by all its instances and has to be `Fine`
 * whenever construction is meant to succeed.
 */
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "containers/ZspVector.h"
#include "containers/ZspVectorBoolean.h"
#include "memory/ZspAlloc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

// Element whose construction fails on demand, standing in for an exhausted allocator.
struct AllocTestElement
{
    // Each failing mode leads to its own handler in `RethrowAllocationFailure`: `BadAlloc` becomes
    // "out of memory", `Standard` keeps its text, and `Other` becomes `exceptions::Unknown`.
    enum Mode
    {
        Fine,
        BadAlloc,
        Standard,
        Other
    };
    static inline Mode mode = Fine;
    int value = 1;
    AllocTestElement()
    {
        if (mode == BadAlloc)
            throw std::bad_alloc();
        if (mode == Standard)
            throw std::length_error("too long");
        // An int does not derive from `std::exception`, so only the catch-all handler takes it.
        if (mode == Other)
            throw 3;
    }
};

// Named callers: an "out of memory" report names the function that asked for the memory.
[[gnu::noinline]] unsigned long GrowElementsForTest(zsp::Vector<AllocTestElement>& v, unsigned long n)
{
    v.Resize(n);
    return v.Size();
}

[[gnu::noinline]] unsigned long ReserveElementsForTest(zsp::Vector<AllocTestElement>& v, unsigned long n)
{
    v.Reserve(n);
    return v.Capacity();
}

// The tests compare the full signature text, so a new name or parameter type here must be repeated
// in the expected strings. An anonymous namespace would also change that text.
[[gnu::noinline]] void GrowDoublesForTest(zsp::Vector<double>& v, unsigned long n) { v.Resize(n); }

[[gnu::noinline]] void GrowFlagsForTest(zsp::VectorBoolean& flags, unsigned long n) { flags.Resize(n); }

TEST(Allocations, ResizeFollowsTheVectorRules)
{
    std::vector<int> v{1, 2, 3};
    zsp::Allocations::ResizeVector(v, 3);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
    zsp::Allocations::ResizeVector(v, 1);
    EXPECT_EQ(v, std::vector<int>{1});
    EXPECT_GE(v.capacity(), 3u); // shrinking keeps the capacity
    // The values 2 and 3 dropped by the shrink do not come back: regrown elements are
    // value-initialised.
    zsp::Allocations::ResizeVector(v, 4);
    EXPECT_EQ(v, (std::vector<int>{1, 0, 0, 0}));
    std::vector<int> grow(8);
    // Brings the capacity to 8, on which the next figures rest: 9 gives max(16, 9) = 16, then 40
    // gives max(32, 40) = 40. The exact checks also need `reserve` to allocate no more than it is
    // asked for.
    grow.shrink_to_fit();
    zsp::Allocations::ResizeVector(grow, 9);
    EXPECT_EQ(grow.capacity(), 16u); // twice the capacity when that is larger
    zsp::Allocations::ResizeVector(grow, 40);
    EXPECT_EQ(grow.capacity(), 40u); // the new size when that is larger
    zsp::Allocations::ReserveVector(grow, 100);
    EXPECT_EQ(grow.size(), 40u);
    EXPECT_GE(grow.capacity(), 100u);
}

TEST(Allocations, FailuresNameTheCaller)
{
    zsp::testing::ConsoleLogCapture log;
    // Built while `mode` is still `Fine`, since these two elements run the same constructor.
    zsp::Vector<AllocTestElement> v(2);

    AllocTestElement::mode = AllocTestElement::BadAlloc;
    try
    {
        GrowElementsForTest(v, 10);
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "out of memory");
        EXPECT_EQ(e.GetLocation().GetFile(), "GrowElementsForTest(zsp::Vector<AllocTestElement>&, unsigned long)");
        // A location taken from the stack has a name but no line number.
        EXPECT_EQ(e.GetLocation().GetLine(), 0u);
    }
    EXPECT_EQ(v.Size(), 2u); // unchanged
    // Counted before the later failures add to the log; stopping here on a mismatch also protects
    // the index 0 below.
    ASSERT_EQ(log.GetCalls().size(), 1u);
    EXPECT_EQ(log.GetTexts()[0],
              "Exception occurred in \"GrowElementsForTest(zsp::Vector<AllocTestElement>&, unsigned long)\": \n"
              "out of memory\n\n\n");

    AllocTestElement::mode = AllocTestElement::Standard;
    try
    {
        GrowElementsForTest(v, 10);
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "too long");
        EXPECT_THAT(e.GetLocation().GetFile().GetStdString(), ::testing::StartsWith("GrowElementsForTest("));
    }

    AllocTestElement::mode = AllocTestElement::Other;
    try
    {
        GrowElementsForTest(v, 10);
        FAIL();
    }
    catch (zsp::exceptions::Unknown const& e)
    {
        // This branch ignores the caller's name and reports the handler's own place and line
        // instead.
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspAlloc");
        EXPECT_GT(e.GetLocation().GetLine(), 0u);
    }
    AllocTestElement::mode = AllocTestElement::Fine;
    EXPECT_EQ(v.Size(), 2u);
    // After three failed attempts the vector still grows normally, once `mode` is back to `Fine`.
    EXPECT_EQ(GrowElementsForTest(v, 3), 3u);

    // Reserving beyond what the standard array can hold is converted the same way.
    try
    {
        // The count exceeds `max_size()`, so `reserve` throws `std::length_error` before
        // allocating. The message is then the standard library's own wording, and only the
        // location is checked.
        ReserveElementsForTest(v, ~0ul);
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_THAT(e.GetLocation().GetFile().GetStdString(), ::testing::StartsWith("ReserveElementsForTest("));
    }
}

// A real exhausted allocation (in the sanitizer build, this program lets the sanitizer's
// allocator return null: memory/ZspAllocationCounter_test.cpp).
TEST(Allocations, RealOutOfMemoryNamesTheCaller)
{
    zsp::testing::ConsoleLogCapture log;
    zsp::Vector<double> v{1, 2};
    try
    {
        // 2^56 doubles are 2^59 bytes, still under the vector's `max_size()`, so the request
        // reaches the allocator and fails with `std::bad_alloc` rather than `std::length_error`.
        GrowDoublesForTest(v, 1ul << 56); // 512 PiB
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "out of memory");
        EXPECT_EQ(e.GetLocation().GetFile(), "GrowDoublesForTest(zsp::Vector<double>&, unsigned long)");
    }
    // The failure comes while reserving, before the size changes.
    EXPECT_EQ(v.Size(), 2u);

    zsp::VectorBoolean flags;
    try
    {
        GrowFlagsForTest(flags, 1ul << 58);
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "out of memory");
        EXPECT_EQ(e.GetLocation().GetFile(), "GrowFlagsForTest(zsp::VectorBoolean&, unsigned long)");
    }
}
