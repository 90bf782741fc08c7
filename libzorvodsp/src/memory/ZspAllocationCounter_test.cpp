// Defines the counting operator new hook for this test program (see the header).
#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

// Under the address sanitizer, exhausted memory comes back as null (and from the hook's throwing
// forms as std::bad_alloc) instead of ending the run, so that the library's out-of-memory paths
// are tested in the sanitizer build too (AudioBuffer.ExhaustedMemoryLeavesTheBufferAsItWas,
// Allocations.RealOutOfMemoryNamesTheCaller).
extern "C" char const* __asan_default_options() { return "allocator_may_return_null=1"; }

using zsp::testing::AllocationCounter;

namespace
{
// Keeps the compiler from eliding an allocation whose result is otherwise unused.
void Keep(void const* p) { asm volatile("" : : "r"(p) : "memory"); }
} // namespace

TEST(AllocationCounter, CountsThisThreadWhileAlive)
{
    Keep(std::make_unique<int>(0).get()); // not counted: no counter alive
    AllocationCounter counter;
    EXPECT_EQ(counter.GetCount(), 0u);

    auto one = std::make_unique<int>(1);
    auto array = std::make_unique<double[]>(4);
    struct alignas(64) Wide
    {
        char bytes[64];
    };
    auto wide = std::make_unique<Wide>();
    std::unique_ptr<int> nothrowValue(new (std::nothrow) int(2));
    Keep(one.get());
    Keep(array.get());
    Keep(wide.get());
    Keep(nothrowValue.get());
    EXPECT_EQ(counter.GetCount(), 4u);

    // Another thread's allocations are not counted (launching it costs this thread its state).
    std::size_t const beforeThread = counter.GetCount();
    std::thread other([] {
        std::vector<std::unique_ptr<int>> values;
        values.reserve(100);
        for (int i = 0; i < 100; ++i)
            values.push_back(std::make_unique<int>(i));
        Keep(values.data());
    });
    other.join();
    EXPECT_LT(counter.GetCount() - beforeThread, 100u);
}

TEST(AllocationCounter, CountsFreesOfThisThread)
{
    AllocationCounter counter;
    int* const value = new int(1);
    Keep(value);
    delete value;
    double* const array = new double[3];
    Keep(array);
    delete[] array;
    struct alignas(64) Wide
    {
        char bytes[64];
    };
    Wide* const wide = new Wide();
    Keep(wide);
    delete wide;
    EXPECT_EQ(counter.GetCount(), 3u);
    EXPECT_EQ(counter.GetFreeCount(), 3u);
}

TEST(AllocationCounter, CountsCMallocAndFreeApartFromTheOperatorsInSanitizerBuilds)
{
    if (__sanitizer_install_malloc_and_free_hooks == nullptr)
        GTEST_SKIP() << "no sanitizer runtime: C's malloc and free are not seen";
    AllocationCounter counter;
    void* const block = std::malloc(48);
    Keep(block);
    void* const grown = std::realloc(block, 4096);
    Keep(grown);
    std::free(grown);
    int* const value = new int(3); // the operators' own malloc and free are theirs alone
    Keep(value);
    delete value;
    EXPECT_EQ(counter.GetCAllocationCount(), 2u);
    EXPECT_EQ(counter.GetCFreeCount(), 2u); // realloc moved the block: its old one was freed
    EXPECT_EQ(counter.GetCount(), 1u);
    EXPECT_EQ(counter.GetFreeCount(), 1u);
}
