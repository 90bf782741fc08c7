/*
 * Tests the aperture weights and the nearest-point index. The weights are checked at the band
 * limits, just past them and for inputs out of range, against values worked out from the table's
 * formula. The index is checked with no point, with one or two points, which are searched
 * directly, and with a grid large enough for the tree, where a plain scan of the points gives the
 * expected answer.
 */
#include "wfs/WFSApertureOrientation.h"
#include "wfs/WFSFilterIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(WfsApertureTable, BandsFallLinearlyAndRepeatAtTheirLimits)
{
    auto const& table = wfs::ApertureOrientationConverter::getApertureTable();
    struct Row
    {
        int index;
        float value;
    };
    // The rows take the ends of each band and its first step. Index 26 is 50 − 16.6667/24 =
    // 49.3056 and index 76 is 25 − 5/24 = 24.7917. Exact comparison works because the table is
    // rounded to the same four decimals.
    for (Row row : {Row{0, 100.0f}, Row{1, 97.9167f}, Row{2, 95.8333f}, Row{24, 50.0f}, Row{25, 50.0f},
                    Row{26, 49.3056f}, Row{49, 33.3333f}, Row{50, 33.3333f}, Row{51, 32.9861f}, Row{74, 25.0f},
                    Row{75, 25.0f}, Row{76, 24.7917f}, Row{99, 20.0f}})
        EXPECT_EQ(table[row.index], row.value) << "index " << row.index;
    // The same address twice shows that the table is shared, not built for each call.
    EXPECT_EQ(&table, &wfs::ApertureOrientationConverter::getApertureTable());
}

// Weights for an aperture index and orientation, as fractions.
std::array<double, 9> weights(double index, double orientation)
{
    wfs::ApertureOrientationConverter c;
    c.setApertureIndex(index);
    c.setOrientation(orientation);
    // Without this call getWeights would return the initial weights, 1 followed by zeros.
    c.updateSphericalHarmonics();
    return c.getWeights();
}

TEST(WfsApertureOrientation, WeightsPerBand)
{
    double const tol = 1e-6;
    // Widest: only the constant term, whatever the orientation.
    for (double orientation : {0.0, 37.0, 290.0})
    {
        // At index 0 the constant term takes 100 percent, so no order is left for the orientation
        // to turn.
        auto w = weights(0, orientation);
        EXPECT_NEAR(w[0], 1.0, tol);
        for (int i = 1; i < 9; ++i)
            EXPECT_NEAR(w[i], 0.0, tol) << i;
    }
    // Narrowest, orientation 0: cosine terms carry 0.2 each.
    {
        // At index 99 d is 20, and the fourth order receives 100 − 4 · 20 = 20 as well.
        auto w = weights(99, 0);
        for (int i : {0, 1, 3, 5, 7})
            EXPECT_NEAR(w[i], 0.2, tol) << i;
        for (int i : {2, 4, 6, 8})
            EXPECT_NEAR(w[i], 0.0, tol) << i;
    }
    // Band limit 25: half constant, half first order turned by the orientation.
    {
        double const theta = 30.0 * M_PI / 180.0;
        auto w = weights(25, 30);
        EXPECT_NEAR(w[0], 0.5, tol);
        EXPECT_NEAR(w[1], 0.5 * std::cos(theta), tol);
        EXPECT_NEAR(w[2], 0.5 * std::sin(theta), tol);
        for (int i = 3; i < 9; ++i)
            EXPECT_NEAR(w[i], 0.0, tol) << i;
    }
    // Index 26: the second order starts just above 0.
    {
        auto w = weights(26, 0);
        EXPECT_NEAR(w[0], 0.493056, tol);
        EXPECT_NEAR(w[1], 0.493056, tol);
        // The second order gets what two shares of 0.493056 leave, 0.013888.
        EXPECT_NEAR(w[3], 1.0 - 2 * 0.493056, tol);
        EXPECT_GT(w[3], 0.0);
    }
    // Orientation 90 with index 10: the first order is all sine.
    {
        double const d = 100.0 + (50.0 - 100.0) * 10 / 24.0; // 79.1667 rounded
        auto w = weights(10, 90);
        EXPECT_NEAR(w[1], 0.0, 1e-12);
        EXPECT_NEAR(w[2], (100.0 - d) * 0.01, 1e-5);
    }
    // The weights of every index sum (with unit cosines) to 1.
    for (int n = 0; n < 100; ++n)
    {
        auto w = weights(n, 0);
        EXPECT_NEAR(w[0] + w[1] + w[3] + w[5] + w[7], 1.0, tol) << n;
    }
}

TEST(WfsApertureOrientation, OutOfRangeAndNonFiniteInputs)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // Exact equality is right here: both inputs end at the same table entry and in the same band.
    EXPECT_EQ(weights(-3, 0), weights(0, 0));
    EXPECT_EQ(weights(250, 0), weights(99, 0));
    EXPECT_EQ(weights(1e300, 0), weights(99, 0));
    EXPECT_EQ(weights(-inf, 0), weights(0, 0));
    EXPECT_EQ(weights(nan, 0), weights(0, 0));
    // Half to even: 24.5 is 24 (band 1 rule), 25.5 is 26.
    EXPECT_EQ(weights(24.5, 0), weights(24, 0));
    EXPECT_EQ(weights(25.5, 0), weights(26, 0));
    for (double orientation : {nan, inf, -inf})
        for (double v : weights(60, orientation))
            EXPECT_TRUE(std::isfinite(v));
}

zsp::Point2Array points(std::initializer_list<zsp::Point2> list)
{
    zsp::Point2Array a(list.size());
    unsigned long i = 0;
    for (auto const& p : list)
        a[i++] = p;
    return a;
}

TEST(WfsFilterIndex, NearestGridPointForAnyNumberOfPoints)
{
    wfs::FilterIndex index;
    EXPECT_EQ(index.GetNearestPointIndex(0, 0), -1);

    index.SetVirtualSourcesPositions(points({{1, 2}}));
    EXPECT_EQ(index.GetNearestPointIndex(-50, 9), 0);

    index.SetVirtualSourcesPositions(points({{-1, 0}, {1, 0}}));
    // Squared distances decide: 0.64 + 25 = 25.64 to the first point against 1.44 + 25 = 26.44 to
    // the second.
    EXPECT_EQ(index.GetNearestPointIndex(-0.2, 5), 0);
    EXPECT_EQ(index.GetNearestPointIndex(0.2, -5), 1);

    // A 7 × 5 grid, 0.5 m apart, in row order; compared with a scan of every point.
    zsp::Point2Array grid(35);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c)
            grid[r * 7 + c] = {-1.5 + 0.5 * c, 1.0 + 0.5 * r};
    index.SetVirtualSourcesPositions(grid);
    EXPECT_EQ(index.GetPositions().Size(), 35u);
    EXPECT_EQ(index.GetNearestPointIndex(-1.5, 1.0), 0);
    // The nearest column is x = 0.5 (c = 4) and the nearest row is y = 2 (r = 2), which is point
    // 18.
    EXPECT_EQ(index.GetNearestPointIndex(0.6, 2.1), 2 * 7 + 4);
    EXPECT_EQ(index.GetNearestPointIndex(100, 100), 34);
    // With these steps no sample falls midway between two grid lines inside the grid, so the
    // nearest point is unique and both searches must give the same number.
    for (double x = -3; x <= 3; x += 0.37)
        for (double y = -1; y <= 5; y += 0.41)
        {
            int expected = 0;
            double best = 1e300;
            for (int i = 0; i < 35; ++i)
            {
                double const d = std::hypot(grid[i].x - x, grid[i].y - y);
                if (d < best)
                {
                    best = d;
                    expected = i;
                }
            }
            EXPECT_EQ(index.GetNearestPointIndex(x, y), expected) << x << " " << y;
        }
    EXPECT_EQ(index.GetNearestPointIndex(std::nan(""), 1), -1);

    // Setting its own positions rebuilds without losing them.
    index.SetVirtualSourcesPositions(index.GetPositions());
    EXPECT_EQ(index.GetNearestPointIndex(0.6, 2.1), 2 * 7 + 4);
}

} // namespace
