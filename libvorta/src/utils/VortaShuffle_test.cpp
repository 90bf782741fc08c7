#include "utils/VortaShuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <vector>

namespace
{

std::vector<std::uint32_t> permutation(std::uint32_t n)
{
    zsp::Vector<std::uint32_t> const p = Vorta::Shuffle::GetPermutationForChannels(n);
    return {p.begin(), p.end()};
}

TEST(ShufflePermutation, FixedTables)
{
    std::map<std::uint32_t, std::vector<std::uint32_t>> const tables = {
        {4, {1, 2, 3, 0}},
        {6, {1, 2, 3, 5, 4, 0}},
        {8, {6, 1, 2, 3, 5, 4, 7, 0}},
        {12, {11, 10, 0, 4, 3, 7, 9, 8, 6, 2, 1, 5}},
        {16, {11, 15, 12, 10, 0, 4, 13, 3, 7, 9, 14, 8, 6, 2, 1, 5}}};
    for (auto const& [n, table] : tables)
        EXPECT_EQ(permutation(n), table) << n << " channels";
}

TEST(ShufflePermutation, OtherCountsRotate)
{
    EXPECT_TRUE(permutation(0).empty());
    EXPECT_EQ(permutation(1), std::vector<std::uint32_t>{0});
    EXPECT_EQ(permutation(2), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(permutation(3), (std::vector<std::uint32_t>{1, 2, 0}));
    for (std::uint32_t n : {5u, 7u, 9u, 10u, 24u, 32u, 250u})
    {
        std::vector<std::uint32_t> const p = permutation(n);
        ASSERT_EQ(p.size(), n);
        for (std::uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(p[i], (i + 1) % n) << n << " channels, entry " << i;
    }
}

TEST(ShufflePermutation, EveryResultIsAPermutation)
{
    for (std::uint32_t n = 0; n <= 64; ++n)
    {
        std::vector<std::uint32_t> p = permutation(n);
        ASSERT_EQ(p.size(), n);
        std::sort(p.begin(), p.end());
        std::vector<std::uint32_t> identity(n);
        std::iota(identity.begin(), identity.end(), 0u);
        EXPECT_EQ(p, identity) << n << " channels";
    }
}

} // namespace
