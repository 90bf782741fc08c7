/*
 * Checks the sorts of plain values against hand-written results and `std::sort`, and the index
 * sort against fixed orders and the properties a correct order must have. `Sorted` runs one method
 * on its own copy, and `kMethods` feeds it each choice, so the value tests run the same data
 * through every algorithm. The index tests go through `VectorSpan`, and part of what they pin down
 * is the order of equal values, which a check of sorted values alone would miss. Sizes cluster
 * around 17 and 18, where insertion sort alone gives way to partitioning.
 */
#include "containers/ZspVectorSpan.h"
#include "math/ZspSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using SortU = zsp::Sort<unsigned long>;

namespace
{

// Takes the vector by value, so one input can serve every method in turn.
std::vector<unsigned long> Sorted(std::vector<unsigned long> values, SortU::Method method)
{
    SortU::ByIncreasingValues(values.data(), values.size(), method);
    return values;
}

// The enum has a fixed underlying type, so 7 is a valid value of it; it matches no case and takes
// the `default` branch, which is IntroSort.
std::vector<SortU::Method> const kMethods = {SortU::IntroSort, SortU::QuickSort, SortU::HeapSort,
                                             SortU::InsertionSort, static_cast<SortU::Method>(7)};

} // namespace

TEST(Sort, SmallCasesByEveryMethod)
{
    for (auto const method : kMethods)
    {
        // The extra parentheses around the expected vector are needed: the preprocessor would
        // otherwise split the macro argument at the commas inside the braces.
        EXPECT_EQ(Sorted({5, 1, 4, 1, 3}, method), (std::vector<unsigned long>{1, 1, 3, 4, 5})) << method;
        EXPECT_EQ(Sorted({}, method), std::vector<unsigned long>{}) << method;
        EXPECT_EQ(Sorted({9}, method), std::vector<unsigned long>{9}) << method;
        EXPECT_EQ(Sorted({2, 1}, method), (std::vector<unsigned long>{1, 2})) << method;
    }
    // n below 2 leaves the array untouched (here: not even read).
    SortU::ByIncreasingValues(nullptr, 0, SortU::IntroSort);
    SortU::ByIncreasingValues(nullptr, 1, SortU::QuickSort);

    // The logarithm is rounded, not truncated: log2(18) is about 4.17 and gives 4, log2(100) about
    // 6.64 and gives 7.
    EXPECT_EQ(SortU::DepthLimit(18), 4);
    EXPECT_EQ(SortU::DepthLimit(100), 7);
}

TEST(Sort, MatchesStdSortOnRandomData)
{
    std::mt19937_64 random(2024);
    // With 17 values `last - first` is 16, not above the threshold, so IntroSort is pure insertion
    // sort; 18 is the first size that partitions.
    for (unsigned long n : {2ul, 3ul, 16ul, 17ul, 18ul, 19ul, 33ul, 100ul, 1000ul, 4097ul})
    {
        // 3 leaves only the values 0, 1 and 2, hence many ties; ~0 is a marker for unreduced
        // 64-bit numbers.
        for (unsigned long range : {3ul, 1000ul, ~0ul})
        {
            std::vector<unsigned long> values(n);
            for (auto& v : values)
                v = range == ~0ul ? random() : random() % range;
            std::vector<unsigned long> expected = values;
            std::sort(expected.begin(), expected.end());
            for (auto const method : kMethods)
                EXPECT_EQ(Sorted(values, method), expected) << "n " << n << " method " << method;
        }
    }
}

TEST(Sort, OrderedInputsReachTheHeapSortFallback)
{
    // Ascending or equal input leaves the pivot at `first`, so a partition strips one value. For
    // 100 values the budget is 7: six partitions, then the seventh decrement reaches 0 and heap
    // sort takes the remaining 94. For 18, one partition leaves 17 values to insertion sort.
    for (unsigned long n : {18ul, 100ul, 3000ul})
    {
        std::vector<unsigned long> ascending(n);
        std::iota(ascending.begin(), ascending.end(), 0ul);
        std::vector<unsigned long> descending(ascending.rbegin(), ascending.rend());
        std::vector<unsigned long> equal(n, 7);
        EXPECT_EQ(Sorted(ascending, SortU::IntroSort), ascending);
        EXPECT_EQ(Sorted(descending, SortU::IntroSort), ascending);
        EXPECT_EQ(Sorted(equal, SortU::IntroSort), equal);
    }
    // Plain quick sort has no depth budget; a decreasing input of moderate size still sorts.
    std::vector<unsigned long> descending(500);
    // Filling from the back puts 499 first and 0 last. Recursion depth grows with the length of
    // such input, so a much longer array would cost stack in proportion.
    std::iota(descending.rbegin(), descending.rend(), 0ul);
    std::vector<unsigned long> ascending(descending.rbegin(), descending.rend());
    EXPECT_EQ(Sorted(descending, SortU::QuickSort), ascending);
}

TEST(Sort, DoublesWithRangeArguments)
{
    std::vector<double> values{9, 8, 7, 3, 2, 1};
    // Only 8, 7, 3, 2 are sorted; the 9 before and the 1 after the range must stay where they are.
    zsp::Sort<double>::QuickSortByIncreasingValues(values.data(), 1, 4); // inclusive range
    EXPECT_EQ(values, (std::vector<double>{9, 2, 3, 7, 8, 1}));
    // Six values are below the threshold, so the depth of 3 is never consulted.
    zsp::Sort<double>::IntroSortByIncreasingValues(values.data(), 0, 5, 3);
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 7, 8, 9}));
    zsp::Sort<double>::QuickSortByIncreasingValues(values.data(), 3, 3); // last <= first: nothing
}

// Expected orders from testdata/make_index_sort_fixture.py, written separately from this code.
TEST(IndexSort, OrderOfEqualValues)
{
    struct Fixture
    {
        std::vector<double> values;
        // `order[k]` is the position in `values` of the k-th smallest value.
        std::vector<unsigned long> order;
    };
    // In the first fixture positions 5, 12 and 17 all hold 0. The pivot is `values[0]` = 3, and
    // the scan from the top moves 17 into slot 0 at once, ahead of 5 and 12; the insertion sort
    // that follows keeps that order, hence 17, 5, 12. In the third, heap sort is what swaps pairs
    // such as 7, 6.
    std::vector<Fixture> const fixtures = {
        // 18 values, one partition step
        {{3, 1, 3, 2, 3, 0, 1, 3, 2, 2, 3, 1, 0, 3, 2, 1, 3, 0},
         {17, 5, 12, 1, 15, 6, 11, 3, 14, 8, 9, 0, 10, 13, 7, 4, 16, 2}},
        // 40 values of four kinds
        {{0, 0, 1, 2, 3, 1, 1, 2, 2, 1, 0, 3, 2, 3, 3, 0, 1, 0, 1, 0, 3, 1, 3, 0, 1, 0, 0, 0, 1, 2, 3, 2, 0, 3, 2, 2, 3, 3, 2, 3},
         {0, 1, 32, 27, 26, 25, 23, 19, 17, 15, 10, 2, 28, 5, 6, 24, 16, 9, 18, 21, 12, 7, 35, 8, 34, 3, 31, 38, 29, 4, 33, 14, 30, 11, 39, 37, 36, 13, 22, 20}},
        // 60 ascending values in pairs (the depth budget runs out: heap sort)
        {{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29},
         {0, 1, 2, 3, 4, 5, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 17, 16, 19, 18, 21, 20, 23, 22, 25, 24, 27, 26, 29, 28, 31, 30, 33, 32, 35, 34, 37, 36, 39, 38, 41, 40, 43, 42, 45, 44, 47, 46, 49, 48, 51, 50, 53, 52, 55, 54, 57, 56, 59, 58}},
    };
    for (auto const& f : fixtures)
    {
        zsp::VectorSpan<double const> const span(f.values.data(), f.values.size());
        auto const order = span.GetIndexToSortByIncreasingValues();
        EXPECT_EQ(std::vector<unsigned long>(order.begin(), order.end()), f.order) << f.values.size();
    }
}

TEST(IndexSort, RandomValues)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (unsigned long n : {0ul, 1ul, 2ul, 17ul, 18ul, 257ul, 5000ul})
    {
        zsp::Vector<double> values(n);
        // For odd n the floor leaves the eight whole numbers from -4 to 3.
        for (auto& v : values)
            v = (n % 2 == 0) ? uniform(random) : std::floor(uniform(random) * 4); // odd n: many ties
        zsp::VectorSpan<double> const span(values);
        auto const order = span.GetIndexToSortByIncreasingValues();
        ASSERT_EQ(order.Size(), n);
        std::vector<unsigned long> permutation(order.begin(), order.end());
        std::vector<unsigned long> sortedPermutation = permutation;
        std::sort(sortedPermutation.begin(), sortedPermutation.end());
        std::vector<unsigned long> identity(n);
        std::iota(identity.begin(), identity.end(), 0ul);
        // Each position must occur exactly once. Comparing values alone would accept an order that
        // repeats one of two tied positions and drops the other.
        EXPECT_EQ(sortedPermutation, identity);

        std::vector<double> expected(values.begin(), values.end());
        std::sort(expected.begin(), expected.end());
        std::vector<double> got;
        for (auto const i : permutation)
            got.push_back(values[i]);
        EXPECT_EQ(got, expected) << n;

        if (n <= 17) // insertion sort alone: equal values keep their order
        {
            // 17 values of eight kinds must contain ties, so that size really tests stability.
            std::vector<unsigned long> stable = identity;
            std::stable_sort(stable.begin(), stable.end(), [&](auto a, auto b) { return values[a] < values[b]; });
            EXPECT_EQ(permutation, stable);
        }
    }
    EXPECT_EQ(zsp::VectorSpan<double>().GetIndexToSortByIncreasingValues().Size(), 0u);
}
