/*
 * Checks the conversions in both directions against reference rows loaded by the geometry fixture
 * and against cases worked out by hand. Most tests go through two helpers, Converted and Output,
 * which look a format up by its key, run one conversion and expect it to succeed. Tests of refused
 * input call the converter directly, since there the false result or the exception is the point.
 * Later steps in the array test build on the points left by earlier ones, so their order matters.
 */
#include "geometry/ZspCoordinatesConverter.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "geometry/ZspGeometryFixture_test.h"
#include "geometry/ZspPoint3Array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using zsp::CoordinatesConverter;
using zsp::Point3;
using zsp::Coordinates::Format;

namespace
{

constexpr double kTolerance = 1e-12;

void ExpectNear(Point3 const& actual, Point3 const& expected, double tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Takes the start point by value and returns the changed copy, so that table entries stay as
// written and relative formats can be given a chosen start.
Point3 Converted(Point3 p, char const* key, std::vector<double> const& values)
{
    bool const set = CoordinatesConverter::Float2Coordinates(p, zsp::Coordinates::GetFormat(key), values.data(),
                                                             static_cast<unsigned int>(values.size()));
    EXPECT_TRUE(set) << key;
    return p;
}

// The EXPECT_TRUE also guards against a format that has no output form, which would otherwise show
// up only as an empty list.
std::vector<double> Output(Point3 const& p, char const* key)
{
    zsp::Vector<double> out;
    EXPECT_TRUE(CoordinatesConverter::coordinates2Float(out, p, zsp::Coordinates::GetFormat(key))) << key;
    return {out.begin(), out.end()};
}

// A row holds the format's n input values followed by the x, y, z expected from them.
TEST(ZspCoordinatesConverter, InputFormatsMatchTheReference)
{
    for (auto const& c : zsp::testing::LoadGeometryCases("in"))
    {
        unsigned int const n = zsp::Coordinates::GetNumValuesPerPoint(zsp::Coordinates::GetFormat(c.key));
        // Must stop the test on a mismatch, because the slice and the indices below rely on n + 3
        // values being there.
        ASSERT_EQ(c.values.size(), n + 3u) << c.key;
        std::vector<double> const values(c.values.begin(), c.values.begin() + n);
        SCOPED_TRACE(testing::Message() << c.key << " " << values[0]);
        Point3 const expected(c.values[n], c.values[n + 1], c.values[n + 2]);
        // The start (5, −6, 7) has three different non-zero components, so a format that keeps or
        // moves part of the point gives a result that depends on it.
        ExpectNear(Converted(Point3(5, -6, 7), c.key.c_str(), values), expected, 1e-12);
    }
}

// Rows run the other way round here: x, y, z first, then the values expected for the format.
TEST(ZspCoordinatesConverter, OutputFormatsMatchTheReference)
{
    for (auto const& c : zsp::testing::LoadGeometryCases("out"))
    {
        SCOPED_TRACE(c.key);
        Point3 const p(c.values[0], c.values[1], c.values[2]);
        std::vector<double> const out = Output(p, c.key.c_str());
        ASSERT_EQ(out.size() + 3, c.values.size());
        for (unsigned long i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.values[3 + i], 1e-11) << i;
    }
}

// Limited to formats with three values, since the shorter ones drop part of the position: "ae" has
// no distance and "xy" no height. The points include the rear axis, where the navigational azimuth
// is −180, and the zenith, where the azimuth carries no information.
TEST(ZspCoordinatesConverter, ThreeValueFormatsReadTheirOwnOutputBack)
{
    Point3 const points[] = {{0.3, -2, 0.5}, {-1, -0.2, -0.4}, {0, -1, 0}, {0, 0, 2}, {-3, 0, 0}, {1e-3, 4, -9}};
    for (char const* key : {"xyz", "aed", "ade", "vorta3", "sofacartesian", "sofaspherical"})
        for (Point3 const& p : points)
        {
            SCOPED_TRACE(testing::Message() << key << " " << p.x << " " << p.y << " " << p.z);
            ExpectNear(Converted(Point3(), key, Output(p, key)), p, 1e-12);
        }
}

TEST(ZspCoordinatesConverter, ClosedFormCases)
{
    struct Case
    {
        char const* key;
        Point3 start;
        std::vector<double> values;
        Point3 expected;
    };
    // The sine of 60°, about 0.866, which is also the cosine of 30°.
    double const s60 = std::sqrt(3.0) / 2;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // Each row is key, start point, values, expected point. Starts of (9, 9, 9) show that a format
    // replaces the whole point: "ae" falls back to distance 1 and "xy" sets z to 0. Worked example
    // for "aed" {0, 120, 1}: y = cos 120° = −0.5 and z = sin 120° = 0.866, so the point lands
    // behind the listener.
    Case const cases[] = {
        {"aed", {}, {0, 0, 1}, {0, 1, 0}},
        {"aed", {}, {90, 0, 2}, {2, 0, 0}},
        {"aed", {}, {-90, 0, 1}, {-1, 0, 0}},
        {"aed", {}, {0, 120, 1}, {0, -0.5, s60}}, // over the pole: navigational azimuth −180
        {"aed", {}, {0, 0, -1}, {0, -1, 0}},
        {"ade", {}, {0, 1, 90}, {0, 0, 1}},       // exactly 90 does not fold
        {"ae", {9, 9, 9}, {90, 30}, {s60, 0, 0.5}},
        {"ad", {9, 9, 9}, {180, -2}, {0, 2, 0}},
        {"az", {9, 9, 9}, {-90}, {-1, 0, 0}},
        {"vorta3", {}, {90, 1, 0}, {-1, 0, 0}},   // counter-clockwise: left
        {"wfs", {}, {90, 1}, {-1, 0, 0}},
        {"sofacartesian", {}, {1, 0, 0}, {0, 1, 0}},
        {"sofacartesian", {}, {0, 1, 0}, {-1, 0, 0}},
        {"sofaspherical", {}, {90, 0, 1}, {-1, 0, 0}},
        {"xyz", {9, 9, 9}, {1, 2, 3}, {1, 2, 3}},
        {"xy", {9, 9, 9}, {1, 2}, {1, 2, 0}},
        {"x", {1, 2, 3}, {-4}, {-4, 2, 3}},
        {"y", {1, 2, 3}, {-4}, {1, -4, 3}},
        {"z", {1, 2, 3}, {-4}, {1, 2, -4}},
        {"x++", {1, 2, 3}, {0.5}, {1.5, 2, 3}},
        {"y++", {1, 2, 3}, {0.5}, {1, 2.5, 3}},
        {"z++", {1, 2, 3}, {-0.5}, {1, 2, 2.5}},
        {"azim", {0, 2, 0}, {90}, {2, 0, 0}},      // keeps length
        {"azim", {0, 1, 1}, {-90}, {-1, 0, 1}},    // keeps elevation
        {"azim", {}, {45}, {0, 0, 0}},             // the origin stays
        {"azim++", {0, 2, 0}, {-90}, {-2, 0, 0}},
        {"azim++", {0, -1, 0}, {90}, {-1, 0, 0}},  // from −180
        {"elev", {0, 2, 0}, {30}, {0, 2 * s60, 1}},
        {"elev", {0, 2, 0}, {150}, {0, -2 * s60, 1}}, // over the pole
        {"elev++", {0, 2, 0}, {-30}, {0, 2 * s60, -1}},
        {"azimelev", {0, 0, 3}, {90, 0}, {3, 0, 0}},  // at the current length
        {"azimelev", {}, {90, 0}, {0, 0, 0}},
        {"azimdist", {0, 1, 1}, {90, 4}, {4 / std::sqrt(2.0), 0, 4 / std::sqrt(2.0)}}, // current elevation
        {"azimdist", {}, {-90, 2}, {-2, 0, 0}},
        {"dist", {2, 0, 0}, {0}, {1e-5, 0, 0}},
        {"dist", {2, 0, 0}, {-0.0}, {1e-5, 0, 0}},
        {"dist", {2, 0, 0}, {-3}, {3, 0, 0}},
        {"dist", {2, 0, 0}, {nan}, {1e-5, 0, 0}},
        {"dist", {}, {2}, {2, 0, 0}},              // the origin is placed on +x
        {"dist++", {0, 2, 0}, {1}, {0, 3, 0}},
        {"dist++", {0, 2, 0}, {-5}, {0, 1e-5, 0}},
        {"dist*=", {0, 0, 2}, {1.5}, {0, 0, 3}},
        {"dist*=", {0, 2, 0}, {-1}, {0, 1e-5, 0}},
    };
    for (Case const& c : cases)
    {
        // Reads the first value for the trace, so each case needs at least one.
        SCOPED_TRACE(testing::Message() << c.key << " " << c.values[0]);
        ExpectNear(Converted(c.start, c.key, c.values), c.expected);
    }
}

TEST(ZspCoordinatesConverter, ElevationStepsCarryOverThePole)
{
    // Elevation 85 at navigational azimuth 30, then +10: elevation 85 at −150.
    Point3 p = Converted(Point3(), "aed", {30, 85, 2});
    // The raw elevation of 95 folds to 180 − 95 = 85, and the azimuth turns by half a circle: 30 +
    // 180 = 210, which is −150.
    p = Converted(p, "elev++", {10});
    EXPECT_NEAR(p.GetNavigationalElevation(), 85, 1e-9);
    EXPECT_NEAR(p.GetNavigationalAzimuth(), -150, 1e-9);
    EXPECT_NEAR(p.Length(), 2, kTolerance);
}

TEST(ZspCoordinatesConverter, OutputClosedFormsAndRanges)
{
    struct Case
    {
        char const* key;
        Point3 p;
        std::vector<double> expected;
    };
    // The same point reads differently by format: (1, 0, 0) is 90 in "aed", −90 in "vorta3" and
    // 270 in "wfs" and "sofaspherical". Keep points on the axes here, as they sit on the ends of
    // the ranges.
    Case const cases[] = {
        {"aed", {1, 0, 0}, {90, 0, 1}},
        {"aed", {0, -1, 0}, {-180, 0, 1}},         // navigational in [−180, 180)
        {"aed", {0, 0, 0}, {90, 0, 0}},            // the origin: azimuth 0 (navigational 90)
        {"ade", {0, 0, -2}, {90, 2, -90}},
        {"ae", {-1, 0, 0}, {-90, 0}},
        {"ad", {0, 3, 0}, {0, 3}},
        {"az", {1, 1, 5}, {45}},
        {"vorta3", {1, 0, 0}, {-90, 1, 0}},
        {"vorta3", {0, -1, 0}, {180, 1, 0}},       // (−180, 180]: not wrapped
        {"wfs", {-1, 0, 0}, {90, 1}},
        {"wfs", {1, 0, 0}, {270, 1}},              // [0, 360)
        {"sofaspherical", {1, 0, 0}, {270, 0, 1}},
        {"sofaspherical", {0, 1, 0}, {0, 0, 1}},
        {"sofacartesian", {0, 1, 0}, {1, 0, 0}},
        {"xy", {1, 2, 3}, {1, 2}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.key);
        std::vector<double> const out = Output(c.p, c.key);
        ASSERT_EQ(out.size(), c.expected.size());
        for (unsigned long i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-12) << i;
    }
    // Zeros are written as +0.
    EXPECT_FALSE(std::signbit(Output({0, 1, 0}, "vorta3")[0]));
    // x is 0 at this point, so a plain −x would give −0. EXPECT_NEAR treats −0 and 0 as equal,
    // hence the test of the sign bit.
    EXPECT_FALSE(std::signbit(Output({0, 1, 0}, "sofacartesian")[1]));
}

TEST(ZspCoordinatesConverter, FormatsWithoutOutputLeaveTheList)
{
    for (char const* key : {"x++", "y++", "z++", "azim", "azim++", "elev", "elev++", "azimelev", "azimdist",
                            "dist", "dist++", "dist*=", "x", "y", "z"})
    {
        // Filled beforehand, so that clearing or resizing the list on refusal would be noticed.
        zsp::Vector<double> out{1, 2};
        EXPECT_FALSE(CoordinatesConverter::coordinates2Float(out, Point3(1, 2, 3), zsp::Coordinates::GetFormat(key)));
        EXPECT_EQ(out, (zsp::Vector<double>{1, 2})) << key;
    }
    // The same list serves both calls: "none" empties it, then "xyz" has to grow it from nothing
    // to three. This also exercises the float instantiation.
    zsp::Vector<float> out{1, 2};
    EXPECT_FALSE(CoordinatesConverter::coordinates2Float(out, Point3(1, 2, 3), Format::None));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(CoordinatesConverter::coordinates2Float(out, Point3(1, 2, 3), Format::Xyz));
    EXPECT_EQ(out, (zsp::Vector<float>{1, 2, 3}));
}

TEST(ZspCoordinatesConverter, WrongCountThrowsAndLeavesThePoint)
{
    zsp::testing::ConsoleLogCapture log;
    struct Case
    {
        Format format;
        unsigned int count;
    };
    double const values[4] = {1, 2, 3, 4};
    // Covers too few values, too many, an empty list for a format that needs two, and a value
    // given to "none".
    Case const cases[] = {{Format::Aed, 2}, {Format::Aed, 4}, {Format::Xy, 0}, {Format::Dist, 2}, {Format::None, 1}};
    for (Case const& c : cases)
    {
        Point3 p(7, 8, 9);
        try
        {
            CoordinatesConverter::Float2Coordinates(p, c.format, values, c.count);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << static_cast<int>(c.format) << " " << c.count;
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_EQ(e.GetMessage(), zsp::String("invalid number of coordinates in list"));
            EXPECT_EQ(e.GetLocation().GetFile(), zsp::String("ZspCoordinatesConverter"));
        }
        // Compared exactly, not within a tolerance, because the count is checked before the point
        // is written.
        EXPECT_EQ(p, Point3(7, 8, 9));
    }
    // "none" without values: nothing to do, reported as not set.
    Point3 p(7, 8, 9);
    EXPECT_FALSE(CoordinatesConverter::Float2Coordinates(p, Format::None, values, 0));
    EXPECT_EQ(p, Point3(7, 8, 9));
    // The float form.
    float const single[3] = {90, 0, 2};
    // Calls the template directly, as Float2Coordinates accepts only double.
    EXPECT_TRUE(CoordinatesConverter::float2Coordinates(p, Format::Aed, single, 3));
    ExpectNear(p, {2, 0, 0});
}

TEST(ZspCoordinatesConverter, ArrayForm)
{
    // Seven values are two full "aed" points and one left over: 7 % 3 = 1 is refused, while a
    // count of 6 uses the same data without the last.
    double const values[7] = {0, 0, 1, 90, 0, 2, 5};
    zsp::Point3Array points(1);
    points[0] = {9, 9, 9};

    EXPECT_FALSE(CoordinatesConverter::Float2Coordinates(points, Format::Aed, values, 7)); // not a multiple
    EXPECT_EQ(points.Size(), 1u);
    EXPECT_EQ(points[0], Point3(9, 9, 9));

    EXPECT_TRUE(CoordinatesConverter::Float2Coordinates(points, Format::Aed, values, 6));
    ASSERT_EQ(points.Size(), 2u);
    ExpectNear(points[0], {0, 1, 0});
    ExpectNear(points[1], {2, 0, 0});

    // Relative formats move the existing points; new points start at the origin.
    double const steps[3] = {1, 2, 3};
    // x goes from 0 to 1 and from 2 to 4, and the third point is created at the origin and moved
    // to 3.
    EXPECT_TRUE(CoordinatesConverter::Float2Coordinates(points, Format::XIncrement, steps, 3));
    ASSERT_EQ(points.Size(), 3u);
    ExpectNear(points[0], {1, 1, 0});
    ExpectNear(points[1], {4, 0, 0});
    // Exact, since this point comes from 0 + 3 alone; the other two carry rounding from the
    // spherical conversion.
    EXPECT_EQ(points[2], Point3(3, 0, 0));

    // "none" has no values per point: refused, never divided by.
    EXPECT_FALSE(CoordinatesConverter::Float2Coordinates(points, Format::None, values, 0));
    EXPECT_FALSE(CoordinatesConverter::Float2Coordinates(points, Format::None, values, 3));
    EXPECT_EQ(points.Size(), 3u);
    // A value outside the enumeration has zero values per point and so takes the same early exit
    // as "none".
    EXPECT_FALSE(CoordinatesConverter::Float2Coordinates(points, static_cast<Format>(99), values, 3));

    // Zero values empty the array.
    EXPECT_TRUE(CoordinatesConverter::Float2Coordinates(points, Format::Xyz, values, 0));
    // 0 % 3 is 0, so an empty list passes the multiple test, the array is resized to 0 and the
    // loop that could report a failure never runs.
    EXPECT_TRUE(points.IsEmpty());
}

} // namespace
