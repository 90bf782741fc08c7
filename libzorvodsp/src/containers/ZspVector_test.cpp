/*
 * Tests the library's containers and the small types near them, from growth and removal in Vector
 * to ownership, views and ranges. Contents are mostly compared as whole standard vectors, so order
 * and size are checked together. Two helper types carry static state shared by the whole program:
 * Fragile makes construction fail in a chosen way, and Counted counts destructions. A test that
 * uses them has to reset that state itself, Counted before it starts and Fragile as soon as the
 * failures are done.
 */
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "containers/ZspOwnedVector.h"
#include "containers/ZspSortedVector.h"
#include "containers/ZspVector.h"
#include "containers/ZspVectorBoolean.h"
#include "containers/ZspVectorSpan.h"
#include "math/ZspComplex.h"
#include "memory/ZspScopedPointer.h"
#include "zorvodsp.h" // the umbrella header compiles on its own

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

using zsp::Vector;

namespace
{

// Copies into a std::vector so that a result can be compared with a braced list in one expression.
template <typename T>
std::vector<T> Std(Vector<T> const& v)
{
    return {v.begin(), v.end()};
}

// Copying fails on demand, the way an exhausted allocator or a failing element would.
struct Fragile
{
    enum Mode
    {
        Fine,
        BadAlloc,
        Standard,
        Other
    };
    // Read by every default or copy construction, so it must be Fine whenever elements are being
    // set up.
    static inline Mode mode = Fine;
    int value = 0;
    Fragile() { Fail(); }
    // Does not call Fail, so a temporary can be made while a failure mode is set; the throw then
    // comes from the copy inside the vector.
    explicit Fragile(int v) : value(v) {}
    // Declaring this removes the implicit move constructor, so moves copy too. As it may throw,
    // PushBack and EmplaceBack take their guarded path.
    Fragile(Fragile const& other) : value(other.value) { Fail(); }
    Fragile& operator=(Fragile const&) = default;
    static void Fail()
    {
        switch (mode)
        {
        case BadAlloc: throw std::bad_alloc();
        case Standard: throw std::runtime_error("boom");
        // Not derived from std::exception, so only a catch (...) handler can take it.
        case Other: throw 42;
        case Fine: break;
        }
    }
};

struct Counted
{
    static inline int destroyed = 0;
    virtual ~Counted() { ++destroyed; }
};

} // namespace

TEST(Vector, GrowthAndAccess)
{
    Vector<int> v;
    EXPECT_TRUE(v.IsEmpty());
    for (int i = 0; i < 5; ++i)
        v.PushBack(i);
    EXPECT_EQ(Std(v), (std::vector<int>{0, 1, 2, 3, 4}));
    // Growing one by one passes through capacities 1, 2, 4 and 8; the fifth element needs the last
    // step.
    EXPECT_EQ(v.Capacity(), 8u); // capacity doubles when full
    v.EmplaceBack(9);
    v.Insert(0, -1);
    v.Insert(v.Size(), 10);
    // The list is {-1, 0, 1, 2, 3, 4, 9, 10} at this point, so 7 lands in front of the 2.
    v.Insert(3, 7);
    EXPECT_EQ(Std(v), (std::vector<int>{-1, 0, 1, 7, 2, 3, 4, 9, 10}));
    EXPECT_EQ(v.First(), -1);
    EXPECT_EQ(v.Last(), 10);

    Vector<int> copy(v);
    EXPECT_EQ(copy, v);
    EXPECT_EQ(copy.Capacity(), copy.Size());

    v.Resize(3);
    EXPECT_EQ(Std(v), (std::vector<int>{-1, 0, 1}));
    // The slots added back are zero; the 7 and 2 that stood there before the cut do not return.
    v.Resize(5);
    EXPECT_EQ(Std(v), (std::vector<int>{-1, 0, 1, 0, 0}));
    unsigned long const capacity = v.Capacity();
    v.Clear();
    EXPECT_EQ(v.Capacity(), capacity);
    v.Reserve(100);
    EXPECT_GE(v.Capacity(), 100u);
    EXPECT_EQ(v.Size(), 0u);

    Vector<zsp::Complex<double>> complexes(2);
    EXPECT_EQ(complexes[1], zsp::Complex<double>(0, 0));
    Vector<int*> pointers(2);
    EXPECT_EQ(pointers[0], nullptr);

    EXPECT_TRUE(Vector<double>::EmptyVector().IsEmpty());
    EXPECT_EQ(&Vector<double>::EmptyVector(), &Vector<double>::EmptyVector());

    // Appending an element of the vector itself while it grows.
    Vector<std::vector<int>> nested{{1, 2}};
    // The argument refers to storage that growth replaces, so the new element has to be copied
    // before the old block is released. Starting from one element, several of these four appends
    // reallocate.
    for (int i = 0; i < 4; ++i)
        nested.PushBack(nested[0]);
    EXPECT_EQ(nested[4], (std::vector<int>{1, 2}));
}

TEST(Vector, RemoveByIndices)
{
    Vector<int> v{10, 11, 12, 13};
    // 4 equals the size and is the first position out of range.
    EXPECT_FALSE(v.Remove(4ul));
    EXPECT_TRUE(v.Remove(1ul));
    EXPECT_EQ(Std(v), (std::vector<int>{10, 12, 13}));

    Vector<int> four{0, 1, 2, 3};
    // Position 1 counts once, so two elements go and {2, 3} remains.
    unsigned long const repeated[] = {1, 1, 0};
    EXPECT_EQ(four.Remove(repeated, 3), 2u);
    EXPECT_EQ(Std(four), (std::vector<int>{2, 3}));

    Vector<int> intact{0, 1, 2, 3};
    // Position 0 is valid, but 4 is not, and that alone must keep the whole vector intact.
    unsigned long const oneBad[] = {0, 4};
    EXPECT_EQ(intact.Remove(oneBad, 2), 0u);
    EXPECT_EQ(intact.Size(), 4u);
    // A count of 0 returns before any position is read, so the bad one does not matter.
    EXPECT_EQ(intact.Remove(oneBad, 0), 0u);

    Vector<double> six{0, 1, 2, 3, 4, 5};
    unsigned long const positions[] = {5, 1, 5};
    EXPECT_EQ(six.Remove(positions, 3), 2u);
    EXPECT_EQ(Std(six), (std::vector<double>{0, 2, 3, 4}));
    unsigned long const outside[] = {0, 6};
    Vector<double> sixAgain{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(sixAgain.Remove(outside, 2), 0u);
    EXPECT_EQ(sixAgain.Size(), 6u);

    Vector<zsp::Complex<double>> complexes{{1, 1}, {2, 2}, {3, 3}};
    unsigned long const last[] = {2, 0};
    EXPECT_EQ(complexes.Remove(last, 2), 2u);
    EXPECT_EQ(complexes[0], zsp::Complex<double>(2, 2));
}

TEST(Vector, UniqueAndDuplicates)
{
    // With the flag true only neighbours merge, so the 3 after the 1 survives; with false it is
    // dropped as a repeat.
    EXPECT_EQ(Std(Vector<int>{3, 3, 1, 3}.Unique(true)), (std::vector<int>{3, 1, 3}));
    EXPECT_EQ(Std(Vector<int>{3, 3, 1, 3}.Unique(false)), (std::vector<int>{3, 1}));
    EXPECT_EQ(Std(Vector<int>{1, 1, 2, 2, 1}.Unique(true)), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(Std(Vector<int>{1, 1, 2, 2, 1}.Unique(false)), (std::vector<int>{1, 2}));
    EXPECT_TRUE(Vector<int>().Unique(true).IsEmpty());
    EXPECT_TRUE(Vector<int>().Unique(false).IsEmpty());

    Vector<int> v{3, 1, 3, 2, 1};
    v.RemoveDuplicates();
    EXPECT_EQ(Std(v), (std::vector<int>{3, 1, 2}));
    Vector<int> one{4};
    one.RemoveDuplicates();
    EXPECT_EQ(Std(one), std::vector<int>{4});
}

TEST(Vector, Builders)
{
    // Quarters are exact in binary, which allows comparison without a tolerance.
    EXPECT_EQ(Std(Vector<double>::Linspace(0, 1, 5)), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    // A single value is the end of the range, not its start.
    EXPECT_EQ(Std(Vector<double>::Linspace(2, 3, 1)), std::vector<double>{3});
    EXPECT_TRUE(Vector<double>::Linspace(2, 3, 0).IsEmpty());
    auto const thirds = Vector<double>::Linspace(0, 1, 4);
    EXPECT_EQ(thirds[3], 1.0); // the last value is exact
    EXPECT_EQ(thirds[1], 1.0 / 3.0);

    Vector<double> const source{1, 2, 3, 4, 5};
    Vector<double> d;
    // Folding to length 2 adds 1 + 3 + 5 = 9 and 2 + 4 = 6.
    Vector<double>::DataWrap(d, source, 2);
    EXPECT_EQ(Std(d), (std::vector<double>{9, 6}));
    // d still holds 9 and 6 on entry; both must be replaced and the two extra slots zeroed.
    Vector<double>::DataWrap(d, source, 7);
    EXPECT_EQ(Std(d), (std::vector<double>{1, 2, 3, 4, 5, 0, 0}));
    Vector<double>::DataWrap(d, source, 5);
    EXPECT_EQ(d, source);
    Vector<double>::DataWrap(d, source, 0);
    EXPECT_TRUE(d.IsEmpty());
    Vector<double> self{1, 2, 3, 4, 5};
    // Source and destination are the same object, which takes the branch that copies first and
    // must give the same 9 and 6.
    Vector<double>::DataWrap(self, self, 2);
    EXPECT_EQ(Std(self), (std::vector<double>{9, 6}));

    static float const table[] = {1.5f, 2.5f, 3.5f};
    EXPECT_EQ(Std(Vector<float>::FromCArray(table)), (std::vector<float>{1.5f, 2.5f, 3.5f}));
}

TEST(Vector, DeleteAllElements)
{
    Counted::destroyed = 0;
    Vector<Counted*> v;
    for (int i = 0; i < 3; ++i)
        v.PushBack(new Counted);
    // Deleting a null pointer does nothing, so four slots give only three destructions.
    v.PushBack(nullptr);
    v.DeleteAllElements();
    EXPECT_EQ(Counted::destroyed, 3);
    EXPECT_EQ(v.Size(), 4u);
    for (auto* p : v)
        EXPECT_EQ(p, nullptr);
}

// Failures while growing leave as library exceptions and leave the vector as it was.
TEST(Vector, GrowthFailuresBecomeLibraryExceptions)
{
    zsp::testing::ConsoleLogCapture log;
    struct Row
    {
        Fragile::Mode mode;
        char const* pushText;
        char const* insertText;
    };
    // The two texts differ because appends and inserts use separate conversions: an append rewords
    // the failure, while an insert passes on the text of the standard exception. An exception of
    // unknown type reads the same in both.
    Row const rows[] = {
        {Fragile::BadAlloc, "out of memory", "std::bad_alloc"},
        {Fragile::Standard, "exception boom occurred", "boom"},
        {Fragile::Other, "Unknown exception", "Unknown exception"},
    };
    for (auto const& row : rows)
    {
        Vector<Fragile> v;
        v.PushBack(Fragile(1));
        v.PushBack(Fragile(2));
        // Set only after the two elements are in place. The vector is now full, so the next append
        // has to allocate and copy.
        Fragile::mode = row.mode;
        try
        {
            v.PushBack(Fragile(3));
            // ADD_FAILURE records the problem and goes on, unlike FAIL, so the mode is still put
            // back further down.
            ADD_FAILURE();
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_STREQ(e.what(), row.pushText);
            // The location is where the exception was converted, not this test or the header
            // holding PushBack.
            EXPECT_EQ(e.GetLocation().GetFile(), "ZspVectorImplementation");
            EXPECT_GT(e.GetLocation().GetLine(), 0u);
        }
        try
        {
            v.Insert(1, Fragile(4));
            ADD_FAILURE();
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_STREQ(e.what(), row.insertText);
            EXPECT_EQ(e.GetLocation().GetFile(), "ZspVectorImplementation");
        }
        try
        {
            v.EmplaceBack(Fragile(5)); // moves by copying: fails the same way
            ADD_FAILURE();
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_STREQ(e.what(), row.pushText);
        }
        // Restored before the ASSERT below, which may leave the test and would otherwise pass the
        // failure mode on to later code.
        Fragile::mode = Fragile::Fine;
        ASSERT_EQ(v.Size(), 2u);
        EXPECT_EQ(v[0].value, 1);
        EXPECT_EQ(v[1].value, 2);
    }
    EXPECT_FALSE(log.GetCalls().empty());
}

TEST(SortedVector, Insert)
{
    zsp::SortedVector<unsigned long> s;
    EXPECT_EQ(s.Insert(4), 0);
    EXPECT_EQ(s.Insert(1), 0);
    EXPECT_EQ(s.Insert(9), 2);
    // In {1, 4, 9} the 5 belongs at position 2; Insert returns that position, or -1 when the value
    // is already present.
    EXPECT_EQ(s.Insert(5), 2);
    EXPECT_EQ(std::vector<unsigned long>(s.begin(), s.end()), (std::vector<unsigned long>{1, 4, 5, 9}));
    EXPECT_EQ(s.Insert(4), -1);
    EXPECT_EQ(s.Size(), 4u);
    EXPECT_EQ(s.Insert(10), 4);
    EXPECT_EQ(s.Insert(0), 0);
    // The list is now {0, 1, 4, 5, 9, 10}, which puts 9 at position 4.
    EXPECT_EQ(s.Find(9), 4);
    EXPECT_EQ(s.Find(3), -1);

    // Against a reference set on many inserts.
    zsp::SortedVector<unsigned long> big;
    std::vector<unsigned long> reference;
    unsigned long x = 1;
    for (int i = 0; i < 500; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run and a
        // failure can be repeated.
        x = (x * 2862933555777941757ul + 3037000493ul);
        // Only 300 different values for 500 inserts, so at least 200 of them must be refused as
        // duplicates.
        unsigned long const value = (x >> 33) % 300;
        auto const where = std::lower_bound(reference.begin(), reference.end(), value);
        // Worked out before the reference is changed, since inserting into it invalidates `where`.
        long const expected = (where != reference.end() && *where == value) ? -1 : where - reference.begin();
        if (expected >= 0)
            reference.insert(where, value);
        ASSERT_EQ(big.Insert(value), expected);
    }
    EXPECT_EQ(std::vector<unsigned long>(big.begin(), big.end()), reference);
}

TEST(OwnedVector, OwnsItsObjects)
{
    Counted::destroyed = 0;
    {
        zsp::OwnedVector<Counted> owned;
        for (int i = 0; i < 4; ++i)
            owned.PushBack(new Counted);
        // Adds a fifth slot without an object, so the size and the number of destructions differ
        // from here on.
        owned.PushBack(nullptr);
        owned.DeleteAndRemove(owned.Size()); // out of range: nothing
        EXPECT_EQ(owned.Size(), 5u);
        owned.DeleteAndRemove(1);
        EXPECT_EQ(Counted::destroyed, 1);
        EXPECT_EQ(owned.Size(), 4u);
        // One object was removed before, so the null slot has moved from 4 to 3. Removing it
        // shrinks the list but destroys nothing.
        owned.DeleteAndRemove(3); // a null slot
        EXPECT_EQ(owned.Size(), 3u);
    }
    // One object was deleted by hand and the other three when `owned` left its scope.
    EXPECT_EQ(Counted::destroyed, 4);
}

TEST(ScopedPointer, DeletesWhatItHeld)
{
    Counted::destroyed = 0;
    {
        zsp::ScopedPointer<Counted> p(new Counted);
        Counted* const same = p.Get();
        // Assigning the pointer already held must not delete it, or p would be left with a dead
        // object.
        p = same; // keeps it alive
        EXPECT_EQ(Counted::destroyed, 0);
        p = new Counted;
        EXPECT_EQ(Counted::destroyed, 1);
        zsp::ScopedPointer<Counted> moved(std::move(p));
        EXPECT_FALSE(p);
        EXPECT_TRUE(moved);
        // Release gives up ownership, so this delete is the only one for that object.
        delete moved.Release();
        EXPECT_EQ(Counted::destroyed, 2);
        // Refills the emptied pointer; the end of the scope then brings the count from 2 to 3.
        moved = new Counted;
    }
    EXPECT_EQ(Counted::destroyed, 3);
}

TEST(VectorBoolean, ResizeKeepsFlags)
{
    zsp::VectorBoolean flags;
    flags.Resize(3);
    EXPECT_EQ(flags.CountTrue(), 0u);
    flags.Set(0, true);
    flags.Set(2, true);
    // Flags 0 and 2 must survive the growth, and the new slots 3 and 4 must start as false.
    flags.Resize(5);
    EXPECT_TRUE(flags.Get(0));
    EXPECT_FALSE(flags.Get(1));
    EXPECT_TRUE(flags[2]);
    EXPECT_FALSE(flags[4]);
    EXPECT_EQ(flags.Data()[2], 1);
    flags.Resize(1);
    EXPECT_EQ(flags.Size(), 1u);
    EXPECT_TRUE(flags.Get(0));
    flags.SetAll(false);
    EXPECT_EQ(flags.CountTrue(), 0u);
}

TEST(VectorSpan, ViewsWithoutOwning)
{
    Vector<double> values{3, 1, 2};
    zsp::VectorSpan<double> const span(values);
    EXPECT_EQ(span.Size(), 3u);
    // The const belongs to the view, not to the values, so writing through it changes the vector.
    span[0] = 5;
    EXPECT_EQ(values[0], 5);
    auto const order = span.GetIndexToSortByIncreasingValues();
    // The values are {5, 1, 2} after the write, so their positions in increasing order are 1, 2,
    // 0.
    EXPECT_EQ(Std(order), (std::vector<unsigned long>{1, 2, 0}));
    Vector<double> const constant{2};
    // A const vector can be viewed only with a const element type. One element needs no sort, so
    // the result is just {0}.
    zsp::VectorSpan<double const> const view(constant);
    EXPECT_EQ(Std(view.GetIndexToSortByIncreasingValues()), std::vector<unsigned long>{0});
}

TEST(Range, LowerThenUpper)
{
    zsp::Range<double> const r(-1.5, 2.0);
    EXPECT_EQ(r.lower, -1.5);
    EXPECT_EQ(r.upper, 2.0);
    EXPECT_EQ(zsp::Range<double>(), zsp::Range<double>(0, 0));
}
