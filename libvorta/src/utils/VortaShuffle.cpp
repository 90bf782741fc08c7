#include "utils/VortaShuffle.h"

#include <algorithm>
#include <span>

namespace Vorta
{

namespace
{

constexpr std::uint32_t kPermutation4[] = {1, 2, 3, 0};
constexpr std::uint32_t kPermutation6[] = {1, 2, 3, 5, 4, 0};
constexpr std::uint32_t kPermutation8[] = {6, 1, 2, 3, 5, 4, 7, 0};
constexpr std::uint32_t kPermutation12[] = {11, 10, 0, 4, 3, 7, 9, 8, 6, 2, 1, 5};
constexpr std::uint32_t kPermutation16[] = {11, 15, 12, 10, 0, 4, 13, 3, 7, 9, 14, 8, 6, 2, 1, 5};

std::span<std::uint32_t const> fixedTable(std::uint32_t n)
{
    switch (n)
    {
    case 4: return kPermutation4;
    case 6: return kPermutation6;
    case 8: return kPermutation8;
    case 12: return kPermutation12;
    case 16: return kPermutation16;
    default: return {};
    }
}

} // namespace

zsp::Vector<std::uint32_t> Shuffle::GetPermutationForChannels(std::uint32_t n)
{
    zsp::Vector<std::uint32_t> permutation(n);
    std::span<std::uint32_t const> const table = fixedTable(n);
    if (!table.empty())
    {
        std::copy(table.begin(), table.end(), permutation.begin());
        return permutation;
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i)
        permutation[i] = i + 1;
    if (n > 0)
        permutation[n - 1] = 0;
    return permutation;
}

} // namespace Vorta
