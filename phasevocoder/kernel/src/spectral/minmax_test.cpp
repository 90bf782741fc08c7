#include "spectral/minmax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using tmx_internal::getMinMaxLists;
using tmx_internal::IndexList;

struct Case
{
    std::vector<float> x;
    std::vector<int> maxima;
    std::vector<int> minima;
};

std::vector<int> values(const IndexList& l)
{
    return std::vector<int>(l.begin(), l.end());
}

TEST(MinMaxLists, Cases)
{
    const Case cases[] = {
        {{5, 1, 4, 2, 3, 0}, {2, 4}, {1, 3, 4}},
        {{0, 1, 2, 3, 4, 5}, {4}, {1, 4}},
        {{5, 4, 3, 2, 1, 0}, {1}, {1, 4}},
        {{0, 3, 3, 3, 1, 0}, {2}, {1, 4}},
        {{0, 1, 0, 0, 0, 2, 0}, {1, 5}, {1, 3, 5}},
        {{2, 2}, {0}, {0, 1}},
        {{1, 3}, {1}, {0, 1}},
        {{4}, {0}, {0, 0}},
        // n = 3 with a flat end: the start's run reaches the end.
        {{0, 1, 1}, {1}, {1, 1}},
        {{2, 1, 1}, {1}, {1, 1}},
        // A flat end after a valley that follows the last peak: a peak in the middle of it.
        {{0, 2, 0, 1, 1, 0}, {1, 3}, {1, 2, 4}},
        // A flat end with no valley after the last peak adds nothing.
        {{0, 2, 1, 1, 1}, {1}, {1, 3}},
        // A flat curve: the start's run reaches the end, a peak in its middle.
        {{1, 1, 1, 1, 1, 1, 1}, {3}, {1, 5}},
        // No peak at all: a flat end after a fall.
        {{0, 1, 2, 2, 2, 0}, {3}, {1, 5}},
        // NaN values are neither peaks nor valleys; the valley before the first peak replaces
        // the default left boundary.
        {{0, 1, NAN, 1, 0, 3, 0, 0}, {5}, {4, 6}},
        // Bins that are neither peak nor valley between a valley and the next peak leave the
        // valley where it is.
        {{5, 4, 1, 2, 3, 0, 0}, {1, 4}, {1, 2, 5}},
        {{0, 6, 2, 1, 2, 3, 4, 1, 0, 0}, {1, 6}, {1, 3, 8}},
        // Several peaks with flat tops and bottoms.
        {{0, 1, 3, 3, 1, 1, 1, 4, 2, 5, 5, 0, 0}, {2, 7, 9}, {1, 5, 8, 11}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.x));
        zorevi::Container::ZorEVIVector<float> x;
        x.assign(c.x.begin(), c.x.end());
        IndexList mins, maxs;
        getMinMaxLists(x, mins, maxs);
        EXPECT_EQ(values(maxs), c.maxima);
        EXPECT_EQ(values(mins), c.minima);
        ASSERT_EQ(mins.size(), maxs.size() + 1);
        for (int k = 0; k < maxs.size(); ++k)
        {
            EXPECT_LE(mins[k], maxs[k]);
            EXPECT_LE(maxs[k], mins[k + 1]);
        }
    }
}

// The strided and range instances agree with the vector one; stale list contents never leak.
TEST(MinMaxLists, ViewInstancesAndReuse)
{
    const std::vector<float> curve = {0, 2, 0, 1, 1, 0, 3, 1, 1, 1, 2, 0};
    std::vector<float> interleaved;
    for (float v : curve)
    {
        interleaved.push_back(v);
        interleaved.push_back(-9);
    }
    std::vector<double> asDouble(curve.begin(), curve.end());
    zorevi::Container::ZorEVIVector<float> x;
    x.assign(curve.begin(), curve.end());
    IndexList mins, maxs, m2, x2, m3, x3, m4, x4;
    getMinMaxLists(x, mins, maxs);
    getMinMaxLists(zorevi::Container::VectorSlice<float>(interleaved.data(), int(curve.size()), 2), m2, x2);
    getMinMaxLists(zorevi::Container::VectorRange<double>(asDouble.data(), int(curve.size())), m3, x3);
    std::vector<float> copy = curve;
    getMinMaxLists(zorevi::Container::VectorRange<float>(copy.data(), int(copy.size())), m4, x4);
    EXPECT_EQ(values(maxs), values(x2));
    EXPECT_EQ(values(maxs), values(x3));
    EXPECT_EQ(values(maxs), values(x4));
    EXPECT_EQ(values(mins), values(m2));
    EXPECT_EQ(values(mins), values(m3));
    EXPECT_EQ(values(mins), values(m4));

    // Lists filled by an earlier call of the same size do not change the result.
    IndexList a, b;
    a.assign(8, 5);
    b.assign(7, 5);
    getMinMaxLists(x, a, b);
    EXPECT_EQ(values(a), values(mins));
    EXPECT_EQ(values(b), values(maxs));
}

} // namespace
