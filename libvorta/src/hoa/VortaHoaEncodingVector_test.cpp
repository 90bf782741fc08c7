/*
 * Checks HoaEncodingVector against reference values, closed forms and its own two modes: precise,
 * which follows the exact direction, and fast, which reads float tables on a one-degree grid. The
 * numeric tests go through harmonics(), which turns one position into a plain vector of
 * components, so that results can be compared across modes, normalisations and scalings.
 * HoaLookupTable is also tested directly, since the fast mode depends on its mapping from
 * direction to row and column. The last tests cover the mode keywords and when tables are built,
 * kept or refilled.
 */
#include "hoa/VortaHoaEncodingVector.h"

#include "hoa/VortaHoaTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using Vorta::HoaEncodingVector;
using Vorta::HoaLookupTable;
using Mode = HoaEncodingVector::Mode;
using Norm = zsp::SphericalHarmonic::Norm;
using zsp::Point3;

constexpr double kDegHoa = std::numbers::pi / 180.0;

// Copies the result into a std::vector, whose element-wise == the exact comparisons below rely on.
std::vector<double> harmonics(HoaEncodingVector const& v, Point3 const& p)
{
    zsp::Vector<double> out;
    v.GetRealSphericalHarmonics(out, p);
    return {out.begin(), out.end()};
}

TEST(VortaHoaEncodingVector, ThreeDimensionalHarmonicsMatchScipy)
{
    // With no records the loop would check nothing and the test would still pass.
    ASSERT_FALSE(HoaTest::harmonicRecords().empty());
    HoaEncodingVector n3d(8, 3, Norm::N3D, Mode::Precise);
    HoaEncodingVector sn3d(8, 3, Norm::SN3D, Mode::Precise);
    for (HoaTest::HarmonicRecord const& r : HoaTest::harmonicRecords())
    {
        Point3 const p = HoaTest::fromZenithAzimuth(r.theta, r.phi) * 2.5; // the distance plays no part
        // ACN places (n, m) at n² + n + m, so Y(2,−1) is component 5 in both encoders.
        unsigned int const k = HoaTest::acn(r.n, r.m);
        std::string const what = "Y(" + std::to_string(r.n) + "," + std::to_string(r.m) + ") at " +
                                 std::to_string(r.theta) + ", " + std::to_string(r.phi);
        EXPECT_NEAR(harmonics(n3d, p)[k], r.n3d, 1e-10) << what;
        // The records hold N3D values. SN3D is smaller by √(2n+1): an order 1 value is divided by
        // √3, and order 0 is the same in both.
        EXPECT_NEAR(harmonics(sn3d, p)[k], r.n3d / std::sqrt(2.0 * r.n + 1.0), 1e-10) << what;
    }
}

TEST(VortaHoaEncodingVector, TwoDimensionalHarmonicsAtTheirTrueElevation)
{
    // SN2D: cos^l(elevation) · (sin lφ, cos lφ) for (l, −l), (l, +l); N2D √2 times that.
    HoaEncodingVector sn2d(3, 2, Norm::SN2D, Mode::Precise);
    HoaEncodingVector n2d(3, 2, Norm::N2D, Mode::Precise);
    for (double elevation : {0.0, 30.0, -62.0})
        for (double azimuth : {0.0, 17.0, 135.0, -100.0})
        {
            double const e = elevation * kDegHoa;
            double const phi = azimuth * kDegHoa;
            Point3 const p(std::cos(e) * std::cos(phi), std::cos(e) * std::sin(phi), std::sin(e));
            std::vector<double> const s = harmonics(sn2d, p);
            std::vector<double> const n = harmonics(n2d, p);
            // One component for order 0 and a pair for each of orders 1 to 3 make 7. The test must
            // stop on another size, because the loop reads up to index 6.
            ASSERT_EQ(s.size(), 7u);
            EXPECT_NEAR(s[0], 1.0, 1e-12);
            EXPECT_NEAR(n[0], 1.0, 1e-12);
            for (unsigned int l = 1; l <= 3; ++l)
            {
                // At elevation 30 degrees and l = 2 the factor is 0.75; on the horizon it is 1 for
                // every order.
                double const c = std::pow(std::cos(e), l);
                // The sine comes first in each pair: order 2 has sin 2φ at index 3 and cos 2φ at
                // index 4.
                EXPECT_NEAR(s[2 * l - 1], c * std::sin(l * phi), 1e-12) << l << " " << elevation << " " << azimuth;
                EXPECT_NEAR(s[2 * l], c * std::cos(l * phi), 1e-12) << l << " " << elevation << " " << azimuth;
                EXPECT_NEAR(n[2 * l - 1], std::sqrt(2.0) * c * std::sin(l * phi), 1e-12);
                EXPECT_NEAR(n[2 * l], std::sqrt(2.0) * c * std::cos(l * phi), 1e-12);
            }
        }
    // A source 30 degrees up differs from the same azimuth on the horizon.
    EXPECT_NE(harmonics(sn2d, {0.0, std::cos(30 * kDegHoa), std::sin(30 * kDegHoa)})[2], harmonics(sn2d, {0, 1, 0})[2]);
}

// The row is the elevation plus 90, from 0 straight down to 180 straight up. The column counts
// degrees from +y towards +x, so +x is 90 and −x is 270. Straight up and straight down have no
// azimuth of their own and read as +x, column 90.
TEST(VortaHoaEncodingVector, GridCells)
{
    struct Case
    {
        Point3 p;
        unsigned int row;
        unsigned int column;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // The two directions 0.4 degrees either side of +y pin the rounding: 359.6 becomes 360 and is
    // not wrapped to 0, while 0.4 becomes 0. Columns therefore run from 0 to 360 inclusive. One
    // NaN or infinite coordinate sends the whole point to the origin's cell, even when the others
    // are finite.
    std::vector<Case> const cases = {
        {{0, 1, 0}, 90, 0},
        {{1, 0, 0}, 90, 90},
        {{0, -1, 0}, 90, 180},
        {{-1, 0, 0}, 90, 270},
        {{0, 0, 1}, 180, 90},
        {{0, 0, -1}, 0, 90},
        {{-std::sin(0.4 * kDegHoa), std::cos(0.4 * kDegHoa), 0}, 90, 360},
        {{std::sin(0.4 * kDegHoa), std::cos(0.4 * kDegHoa), 0}, 90, 0},
        {{0, 0, 0}, 90, 90}, // the origin reads as azimuth 0 (+x), elevation 0
        {{nan, 1, 0}, 90, 90},
        {{inf, 0, inf}, 90, 90},
        {{-inf, -inf, nan}, 90, 90},
    };
    for (Case const& c : cases)
    {
        // 999 lies outside both ranges, so an output left unwritten cannot pass for a cell.
        unsigned int row = 999;
        unsigned int column = 999;
        HoaLookupTable::GetIndexFromPosition(row, column, c.p);
        EXPECT_EQ(row, c.row) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(column, c.column) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

// At a grid direction the angle needs no rounding, so the two modes should differ by little more
// than the float precision of the tables.
TEST(VortaHoaEncodingVector, FastEqualsPreciseAtGridPoints)
{
    for (unsigned int dimension : {2u, 3u})
    {
        Norm const norm = dimension == 2 ? Norm::N2D : Norm::N3D;
        HoaEncodingVector precise(2, dimension, norm, Mode::Precise);
        HoaEncodingVector fast(2, dimension, norm, Mode::Fast);
        ASSERT_NE(fast.GetLookupTables(), nullptr);
        for (unsigned int row : {0u, 1u, 45u, 90u, 133u, 179u, 180u})
            for (unsigned int column : {0u, 1u, 90u, 181u, 270u, 359u, 360u})
            {
                Point3 const p = HoaLookupTable::GetGridDirection(row, column);
                unsigned int r = 0;
                unsigned int c = 0;
                HoaLookupTable::GetIndexFromPosition(r, c, p);
                if (row != 0 && row != 180) // at the poles every column is the same direction
                {
                    EXPECT_EQ(r, row);
                    // Columns 0 and 360 are both +y, so the round trip may return either one.
                    EXPECT_EQ(c % 360, column % 360);
                }
                std::vector<double> const a = harmonics(precise, p);
                std::vector<double> const b = harmonics(fast, p);
                ASSERT_EQ(a.size(), b.size());
                // The tolerance is a few float epsilons (1.19e-7 each), relative for values above
                // 1 and absolute below.
                for (std::size_t k = 0; k < a.size(); ++k)
                    EXPECT_NEAR(b[k], a[k], 4e-7 * std::max(1.0, std::fabs(a[k])))
                        << dimension << "D row " << row << " column " << column << " component " << k;
            }
    }
}

TEST(VortaHoaEncodingVector, DirectionsThatAreNotNumbersReadAsTheOrigin)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    for (Mode const mode : {Mode::Fast, Mode::Precise})
        for (unsigned int dimension : {2u, 3u})
        {
            HoaEncodingVector v(2, dimension, dimension == 2 ? Norm::SN2D : Norm::SN3D, mode);
            std::vector<double> const origin = harmonics(v, {0, 0, 0});
            EXPECT_EQ(origin, harmonics(v, {1, 0, 0}));
            for (Point3 const& p : {Point3(nan, 0, 0), Point3(0, 0, nan), Point3(inf, 0, inf), Point3(-inf, inf, -inf),
                                    Point3(nan, nan, nan)})
            {
                std::vector<double> const g = harmonics(v, p);
                // NaN compares unequal even to itself, so this equality also shows that no NaN
                // reaches the output.
                EXPECT_EQ(g, origin) << static_cast<int>(mode) << " " << dimension;
            }
        }
}

// Scaling (1, −2, 2) by 1e300 keeps its direction, but the squares reach about 1e600, beyond the
// largest double (about 1.8e308). A length taken straight from those squares would be infinite.
TEST(VortaHoaEncodingVector, CoordinatesWhoseSquaresOverflowKeepTheirDirection)
{
    for (Mode const mode : {Mode::Fast, Mode::Precise})
    {
        HoaEncodingVector v(2, 3, Norm::SN3D, mode);
        std::vector<double> const unit = harmonics(v, {1, -2, 2});
        std::vector<double> const huge = harmonics(v, {1e300, -2e300, 2e300});
        ASSERT_EQ(unit.size(), huge.size());
        for (std::size_t k = 0; k < unit.size(); ++k)
            EXPECT_NEAR(huge[k], unit[k], 1e-12) << k;
    }
}

TEST(VortaHoaEncodingVector, OrderZeroIsConstant)
{
    for (Mode const mode : {Mode::Fast, Mode::Precise})
    {
        HoaEncodingVector v(0, 3, Norm::N3D, mode);
        // The position is not of unit length, and the comparison can be exact even in fast mode
        // because a float holds 1.0 exactly.
        EXPECT_EQ(harmonics(v, {0.3, -2, 5}), std::vector<double>{1.0});
        EXPECT_EQ(harmonics(v, {0, 0, -1}), std::vector<double>{1.0});
    }
}

// Keywords match in either letter case and inside double quotes. A value outside the enum gives an
// empty name.
TEST(VortaHoaEncodingVector, ModeKeywords)
{
    EXPECT_EQ(HoaEncodingVector::GetMode("APPROXIMATE"), Mode::Fast);
    EXPECT_EQ(HoaEncodingVector::GetMode("Fast"), Mode::Fast);
    EXPECT_EQ(HoaEncodingVector::GetMode("\"fast\""), Mode::Fast);
    EXPECT_EQ(HoaEncodingVector::GetMode("accurate"), Mode::Precise);
    EXPECT_EQ(HoaEncodingVector::GetModeName(Mode::Fast), "fast");
    EXPECT_EQ(HoaEncodingVector::GetModeName(Mode::Precise), "precise");
    EXPECT_EQ(HoaEncodingVector::GetModeName(static_cast<Mode>(4)), "");

    HoaEncodingVector v(1, 3, Norm::SN3D, Mode::Precise);
    try
    {
        // An unknown word has to throw before anything changes: after the catch the mode is still
        // Precise and no tables exist.
        v.SetMode(zsp::String("x"));
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid mode : \"x\"");
        // The location is compared as well, so this file name and number must stay as they are in
        // the exception.
        EXPECT_EQ(e.GetLocation().GetFile(), "VortaHoaEncodingVector");
        EXPECT_EQ(e.GetLocation().GetLine(), 69u);
    }
    EXPECT_EQ(v.GetMode(), Mode::Precise);
    EXPECT_EQ(v.GetLookupTables(), nullptr);
}

TEST(VortaHoaEncodingVector, TableRebuildRules)
{
    HoaEncodingVector v(1, 3, Norm::SN3D, Mode::Precise);
    EXPECT_EQ(v.GetLookupTables(), nullptr); // built only when fast mode is selected
    v.SetMode(zsp::String("fast"));
    Vorta::HoaLookupTables const* const tables = v.GetLookupTables();
    ASSERT_NE(tables, nullptr);
    // Order 1 in 3-D has (1 + 1)² = 4 components, with one table each.
    ASSERT_EQ(tables->GetNumTables(), 4u);
    // Keeping the addresses of the table object and of its cells lets the test tell reuse from a
    // rebuild.
    float const* const cells = tables->GetTable(1).GetTable().Data();
    // Copied by value now, because the normalisation change below rewrites this cell.
    float const before = tables->GetTable(1).Get(90, 0); // Y(1,−1) SN3D straight ahead: 1

    // Fast, precise, fast: the same tables, nothing rebuilt.
    v.SetMode(Mode::Precise);
    v.SetMode(Mode::Fast);
    EXPECT_EQ(v.GetLookupTables(), tables);
    EXPECT_EQ(tables->GetTable(1).GetTable().Data(), cells);

    // A normalisation change in precise mode rebuilds the existing tables.
    v.SetMode(Mode::Precise);
    v.SetNormalization(Norm::N3D);
    // The old pointer is still used here, so the rebuild must refill the existing object and not
    // replace it.
    for (unsigned int k = 0; k < tables->GetNumTables(); ++k)
        EXPECT_EQ(tables->GetTable(k).GetNormalization(), Norm::N3D);
    EXPECT_FLOAT_EQ(before, 1.0f);
    EXPECT_FLOAT_EQ(tables->GetTable(1).Get(90, 0), std::sqrt(3.0f));
    v.SetMode(Mode::Fast);
    std::vector<double> const g = harmonics(v, {0, 1, 0});
    EXPECT_NEAR(g[1], std::sqrt(3.0), 1e-6); // Y(1,−1) N3D straight ahead (+y)
}

} // namespace
