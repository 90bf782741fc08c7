// The limits of filter sets against closed forms: denominators built from chosen roots give
// their largest root's magnitude, one- and two-pole sections their known peak levels.
#include "dsp/ZspFilterSetLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

namespace zsp
{
namespace
{

namespace L = FilterSetLimits;
using Kind = L::CascadeFault::Kind;

double const kNan = std::numeric_limits<double>::quiet_NaN();
double const kInf = std::numeric_limits<double>::infinity();

// a0 (z − z1)(z − z2): the coefficients a0, a1, a2 of a section with those poles.
std::vector<double> denominatorWithRoots(double a0, std::complex<double> z1, std::complex<double> z2)
{
    return {a0, -a0 * (z1 + z2).real(), a0 * (z1 * z2).real()};
}

TEST(FilterSetLimits, LargestPoleRadiusIsTheLargestRootOfTheDenominator)
{
    using C = std::complex<double>;
    struct Case
    {
        double a0;
        C z1, z2;
        double tolerance;
    };
    Case const cases[] = {
        {1.0, {1.0, 0.0}, {1.5, 0.0}, 1e-12},              // the unstable section b = 1 0 0, a = 1 -2.5 1.5
        {1.0, {1.0, 0.0}, {1.0, 0.0}, 1e-7},               // a double pole on the circle: a = 1 -2 1
        {1.0, {0.0, 1.0}, {0.0, -1.0}, 1e-12},             // ±i: a = 1 0 1
        {2.0, {0.5, 0.0}, {-0.25, 0.0}, 1e-12},            // a0 scales nothing
        {-1.0, {1.5, 0.0}, {1.0, 0.0}, 1e-12},             // nor does its sign
        {1.0, {-3.0, 0.0}, {0.1, 0.0}, 1e-12},             // the larger root negative
        {1.0, {0.9, 0.0}, {0.0, 0.0}, 1e-12},              // first order (a2 = 0)
        {1.0, {0.0, 0.0}, {0.0, 0.0}, 0.0},                // no recursion
        {1.0, std::polar(0.999995, 0.3), std::polar(0.999995, -0.3), 1e-12},
        {1.0, std::polar(0.985, 2.0), std::polar(0.985, -2.0), 1e-12},
        {1.0, {0.999, 0.0}, {0.999, 0.0}, 1e-7},           // a repeated root inside
        {1.0, {1e-3, 0.0}, {-1e3, 0.0}, 1e-9},
    };
    for (Case const& c : cases)
    {
        std::vector<double> const a = denominatorWithRoots(c.a0, c.z1, c.z2);
        double const expected = std::max(std::abs(c.z1), std::abs(c.z2));
        EXPECT_NEAR(L::LargestPoleRadius(a[0], a[1], a[2]), expected, c.tolerance * std::max(expected, 1.0))
            << a[0] << " " << a[1] << " " << a[2];
    }
    EXPECT_EQ(L::LargestPoleRadius(0.0, 1.0, 0.0), kInf);
    EXPECT_TRUE(std::isnan(L::LargestPoleRadius(1.0, kNan, 0.0)));
    EXPECT_EQ(L::LargestPoleRadius(1.0, 1e300, 0.0), kInf);
}

// b0 b1 b2 a0 a1 a2 of a section whose numerator equals its denominator (0 dB everywhere).
std::vector<double> unitySection(std::vector<double> const& a) { return {a[0], a[1], a[2], a[0], a[1], a[2]}; }

TEST(FilterSetLimits, SectionsWithAPoleOnOrBeyondTheMarginOrA0OfZeroAreRefused)
{
    using C = std::complex<double>;
    struct Case
    {
        std::vector<double> sections;
        Kind kind;
        std::size_t section;
        double value;
    };
    std::vector<double> const pass{1, 0, 0, 1, 0, 0};
    std::vector<double> const unstable{1, 0, 0, 1, -2.5, 1.5};
    std::vector<double> twoSections = pass;
    twoSections.insert(twoSections.end(), unstable.begin(), unstable.end());
    Case const cases[] = {
        {unstable, Kind::Pole, 0, 1.5},
        {{1, 0, 0, 1, 0, 1}, Kind::Pole, 0, 1.0},
        {{1, 0, 0, 1, -2, 1}, Kind::Pole, 0, 1.0},
        {{1, 0, 0, 0, 1, 0}, Kind::ZeroA0, 0, 0.0},
        // 0 once rounded to the filters' single precision; the smallest normal float is taken.
        {{1e-46, 0, 0, 1e-46, 0, 0}, Kind::ZeroA0, 0, 1e-46},
        {{1.2e-38, 0, 0, 1.2e-38, 0, 0}, Kind::None, 0, 0.0},
        {twoSections, Kind::Pole, 1, 1.5},
        // Within the margin of the circle (the numerator cancels the poles: only they are refused).
        {unitySection(denominatorWithRoots(1.0, std::polar(0.999995, 0.3), std::polar(0.999995, -0.3))), Kind::Pole,
         0, 0.999995},
        {unitySection(denominatorWithRoots(1.0, std::polar(0.99998, 0.3), std::polar(0.99998, -0.3))), Kind::None, 0,
         0.0},
        {unitySection(denominatorWithRoots(1.0, C(0.99998, 0.0), C(0.99998, 0.0))), Kind::None, 0, 0.0},
        // A double pole within the margin that the filters' single precision splits by about the
        // square root of the rounding: the radius of the roots of 1, float(a1), float(a2)
        // (numpy.roots).
        {{1, -2, 1, 1, -2.0 * 0.999989957, 0.999989957 * 0.999989957}, Kind::Pole, 0, 1.0002343323150111},
        {pass, Kind::None, 0, 0.0},
    };
    for (Case const& c : cases)
    {
        L::CascadeFault const fault = L::CheckCascade(c.sections.data(), c.sections.size() / 6);
        EXPECT_EQ(fault.kind, c.kind) << c.sections[4] << " " << c.sections[5];
        EXPECT_EQ(fault.section, c.section);
        EXPECT_NEAR(fault.value, c.value, 1e-9);
    }
    EXPECT_FALSE(L::CheckCascade(nullptr, 0));
}

double dB(double linear) { return 20.0 * std::log10(linear); }

TEST(FilterSetLimits, LevelsAreThePeaksOfTheMagnitudeResponse)
{
    // One pole at r: 1 / (1 - r) at 0 Hz. A resonator at radius r and angle θ:
    // 1 / ((1 - r²) sin θ), however narrow its peak (at r = 0.9999 it is 1e-4 rad wide, far
    // below the grid's step).
    auto onePole = [](double r) { return std::vector<double>{1, 0, 0, 1, -r, 0}; };
    auto resonator = [](double r, double theta) {
        return std::vector<double>{1, 0, 0, 1, -2.0 * r * std::cos(theta), r * r};
    };
    auto resonatorPeak = [](double r, double theta) { return 1.0 / ((1.0 - r * r) * std::sin(theta)); };
    struct Case
    {
        std::vector<double> section;
        double level;
    };
    Case const cases[] = {
        {{999, 0, 0, 1, 0, 0}, 999.0},
        {{-0.5, 0, 0, 1, 0, 0}, 0.5},
        {{1, 1, 0, 1, 0, 0}, 2.0}, // 1 + z⁻¹ peaks at 0 Hz
        {{1, -1, 0, 1, 0, 0}, 2.0}, // 1 - z⁻¹ at half the rate
        {onePole(0.9), 10.0},
        {onePole(-0.9), 10.0},
        {onePole(0.9995), 2000.0},
        {resonator(0.99, 1.0), resonatorPeak(0.99, 1.0)},
        {resonator(0.9999, 1.0), resonatorPeak(0.9999, 1.0)},
        {resonator(0.9999, 0.01), resonatorPeak(0.9999, 0.01)},
        {resonator(0.999, 3.1), resonatorPeak(0.999, 3.1)},
    };
    for (Case const& c : cases)
    {
        double peak = 0.0;
        L::PeakLevels(c.section.data(), 1, &peak);
        EXPECT_NEAR(dB(peak), dB(c.level), 0.01) << c.section[4] << " " << c.section[5];
        L::CascadeFault const fault = L::CheckCascade(c.section.data(), 1);
        if (c.level <= L::kMaxLevel)
            EXPECT_FALSE(fault) << c.section[4];
        else
        {
            EXPECT_EQ(fault.kind, Kind::Level);
            EXPECT_NEAR(dB(fault.value), dB(c.level), 0.01);
        }
    }
}

TEST(FilterSetLimits, LevelsBetweenSectionsAreBoundedToo)
{
    // Sections 0 and 1 together are 0 dB, but the signal between them is at +140 dB.
    std::vector<double> const loudThenQuiet{1e7, 0, 0, 1, 0, 0, 1e-7, 0, 0, 1, 0, 0};
    L::CascadeFault fault = L::CheckCascade(loudThenQuiet.data(), 2);
    EXPECT_EQ(fault.kind, Kind::PartialLevel);
    EXPECT_EQ(fault.section, 0u);
    EXPECT_NEAR(fault.value, 1e7, 1e-3);
    // Each below the cascade's bound, together above it.
    std::vector<double> const twice{999, 0, 0, 1, 0, 0, 999, 0, 0, 1, 0, 0};
    fault = L::CheckCascade(twice.data(), 2);
    EXPECT_EQ(fault.kind, Kind::Level);
    EXPECT_EQ(fault.section, 1u);
    EXPECT_NEAR(fault.value, 999.0 * 999.0, 1e-6);
    std::vector<double> const balanced{1e5, 0, 0, 1, 0, 0, 1e-5, 0, 0, 1, 0, 0};
    EXPECT_FALSE(L::CheckCascade(balanced.data(), 2));
}

TEST(FilterSetLimits, GainFirstCascadesScaleTheFirstNumerator)
{
    // Gain, then b1 b2 a1 a2 per section, the denominators 1 + a1 z⁻¹ + a2 z⁻².
    struct Case
    {
        std::vector<float> values;
        Kind kind;
        std::size_t section;
        double value;
    };
    Case const cases[] = {
        {{1, 0, 0, -2.5f, 1.5f}, Kind::Pole, 0, 1.5},
        {{1, 0, 0, 0, 0, 0, 0, 0, 1}, Kind::Pole, 1, 1.0},
        {{1001, 0, 0, 0, 0}, Kind::Level, 0, 1001.0},
        {{2e6f, 0, 0, 0, 0, 0, 0, 0, 0}, Kind::Level, 1, 2e6},
        {{1, 0, 0, -0.9f, 0, 0, 0, 0, 0}, Kind::None, 0, 0.0},
        {{1, 0, 0}, Kind::None, 0, 0.0}, // no whole section
        {{}, Kind::None, 0, 0.0},
    };
    for (Case const& c : cases)
    {
        L::CascadeFault const fault = L::CheckGainFirstCascade(c.values.data(), c.values.size());
        EXPECT_EQ(fault.kind, c.kind) << c.values.size();
        EXPECT_EQ(fault.section, c.section);
        EXPECT_NEAR(fault.value, c.value, 1e-6 * std::max(c.value, 1.0));
    }
}

TEST(FilterSetLimits, RefusalsStateTheValueAndTheLimits)
{
    std::string const filter = "the filter of point 3 (channel 1)";
    EXPECT_EQ(L::Describe({Kind::Pole, 2, 1.5}, filter),
              "section 2 of the filter of point 3 (channel 1) has a pole at radius 1.5 (poles lie within radius "
              "0.99999)");
    EXPECT_EQ(L::Describe({Kind::ZeroA0, 0, 0.0}, "Data.SOS[0][1]"), "section 0 of Data.SOS[0][1] has a0 = 0");
    EXPECT_EQ(L::Describe({Kind::ZeroA0, 1, 1e-46}, "Data.SOS[0][1]"),
              "section 1 of Data.SOS[0][1] has a0 = 1e-46 (0 in single precision)");
    EXPECT_EQ(L::Describe({Kind::Level, 5, 1e30}, "Data.SOS[0][1]"),
              "Data.SOS[0][1] reaches +600.0 dB (filter levels lie within +60 dB)");
    EXPECT_EQ(L::Describe({Kind::PartialLevel, 0, 1e7}, filter),
              "the filter of point 3 (channel 1) reaches +140.0 dB after section 0 (levels between sections lie "
              "within +120 dB)");
    // A level that rounds to the limit at a tenth of a dB shows as many decimals as its excess needs.
    EXPECT_EQ(L::Describe({Kind::Level, 5, std::pow(10.0, 60.009 / 20.0)}, "Data.SOS[0][1]"),
              "Data.SOS[0][1] reaches +60.01 dB (filter levels lie within +60 dB)");
    EXPECT_EQ(L::Describe({Kind::Level, 5, 1000.0001}, "Data.SOS[0][1]"),
              "Data.SOS[0][1] reaches +60.000001 dB (filter levels lie within +60 dB)");
    EXPECT_EQ(L::Describe({Kind::Level, 5, std::pow(10.0, 60.04 / 20.0)}, "Data.SOS[0][1]"),
              "Data.SOS[0][1] reaches +60.04 dB (filter levels lie within +60 dB)");
    EXPECT_EQ(L::Describe({Kind::PartialLevel, 1, 1.001e6}, filter),
              "the filter of point 3 (channel 1) reaches +120.01 dB after section 1 (levels between sections lie "
              "within +120 dB)");
    EXPECT_EQ(L::Describe({}, filter), "");
    EXPECT_EQ(L::OutOfRange(1e30, "", L::LevelLimits("taps")), "is out of range (1e+30; taps lie within -1000 to 1000)");
    EXPECT_EQ(L::OutOfRange(1e12, "Hz", L::SampleRateLimits()),
              "is out of range (1e+12 Hz; rates lie within 1 to 768000 Hz)");
    EXPECT_EQ(L::OutOfRange(2000, "ms", L::TimeDifferenceLimitsInMilliseconds("ITDs")),
              "is out of range (2000 ms; ITDs lie within -1000 to 1000 ms)");
    EXPECT_EQ(L::DelayLimitsInMilliseconds("delays"), "delays lie within 0 to 1000 ms");
    EXPECT_EQ(L::DelayLimitsInSamples(48000.0), "delays lie within 0 to 48000 samples, 1 s");
}

TEST(FilterSetLimits, RatesDelaysAndLevels)
{
    for (double hz : {1.0, 44100.0, 768000.0})
        EXPECT_TRUE(L::IsSampleRateWithinLimits(hz)) << hz;
    for (double hz : {0.999, 1e-12, 0.0, -44100.0, 768000.5, 1e12, kNan, kInf})
        EXPECT_FALSE(L::IsSampleRateWithinLimits(hz)) << hz;
    for (double s : {0.0, 0.5, 1.0})
        EXPECT_TRUE(L::IsDelayWithinLimits(s)) << s;
    for (double s : {-1e-9, 1.001, kNan, kInf})
        EXPECT_FALSE(L::IsDelayWithinLimits(s)) << s;
    for (double s : {-1.0, 0.0, 1.0})
        EXPECT_TRUE(L::IsTimeDifferenceWithinLimits(s)) << s;
    for (double s : {-1.001, 1.001, kNan, -kInf})
        EXPECT_FALSE(L::IsTimeDifferenceWithinLimits(s)) << s;
    for (double v : {-1000.0, 0.0, 0.82, 1000.0})
        EXPECT_TRUE(L::IsLevelWithinLimits(v)) << v;
    for (double v : {-1000.5, 1000.5, 1e30, kNan, kInf})
        EXPECT_FALSE(L::IsLevelWithinLimits(v)) << v;
}

// The pass over whole rows agrees with the test of each value, wherever the value lies (the
// pairs of lanes and the odd tail), NaN of either sign included.
TEST(FilterSetLimits, RowsAreWithinLevelsWhenEveryValueIs)
{
    namespace L = FilterSetLimits;
    EXPECT_TRUE(L::AreLevelsWithinLimits(nullptr, 0));
    for (std::size_t length = 1; length <= 7; ++length)
    {
        std::vector<double> row(length, -0.0);
        row[0] = 1000.0;
        row[length - 1] = -1000.0;
        EXPECT_TRUE(L::AreLevelsWithinLimits(row.data(), length)) << length;
        for (double bad : {1000.5, -1000.5, 1e300, kInf, -kInf, kNan, -kNan})
            for (std::size_t at = 0; at < length; ++at)
            {
                std::vector<double> spoilt = row;
                spoilt[at] = bad;
                EXPECT_FALSE(L::AreLevelsWithinLimits(spoilt.data(), length)) << length << " " << at << " " << bad;
            }
    }
}

} // namespace
} // namespace zsp
