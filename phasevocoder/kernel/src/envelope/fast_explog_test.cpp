/*
 * Checks the fast exponential and logarithm in three ways: against stored reference values, at the
 * edges of their ranges, and through the vector forms. The reference test measures each error in
 * units of the last place and records the worst one as a test property. The vector test fixes
 * which indices take the approximation and which the standard functions, so a change to the
 * grouping shows up there.
 */
#include "envelope/fast_explog.h"

#include "envelope/envelope_fixture_test.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{

// Distance in units of the last place of the float32 reference.
double explogUlpDistance(float value, double reference)
{
    // The unit is the gap from the rounded reference to the next larger magnitude, about 1.19e-7
    // at 1.0. The error itself is taken in double against the unrounded reference, so fractions of
    // a unit count. The reference must be finite.
    const float ref = static_cast<float>(reference);
    const float ulp = std::nextafter(std::fabs(ref), std::numeric_limits<float>::infinity()) - std::fabs(ref);
    return std::fabs(static_cast<double>(value) - reference) / ulp;
}

} // namespace

TEST(FastExpLog, MatchFloat32NumpyWithinAFewUlps)
{
    const auto records = envfixture::load("envelope_explog.txt");
    // An almost empty fixture would let the loop below pass without checking much.
    ASSERT_GT(records.size(), 1000u);
    double worstExp = 0, worstLog = 0;
    for (const auto& r : records)
    {
        const float x = static_cast<float>(r.values[0]);
        if (r.tag == "exp")
        {
            const double d = explogUlpDistance(tmx_internal::fastExp(x), r.values[1]);
            worstExp = std::max(worstExp, d);
            EXPECT_LE(d, 4.0) << "exp(" << x << ")";
        }
        else
        {
            // Near x = 1 the logarithm is small: compare with an absolute floor of one float epsilon.
            const double err = std::fabs(tmx_internal::fastLog(x) - r.values[1]);
            const double d = explogUlpDistance(tmx_internal::fastLog(x), r.values[1]);
            worstLog = std::max(worstLog, std::min(d, err / FLT_EPSILON));
            // Either bound is enough. At log(1.0001), about 1e-4, one unit is near 7e-12, so an
            // error of 1e-8 is over a thousand units yet well within the absolute bound.
            EXPECT_TRUE(d <= 4.0 || err <= 2 * FLT_EPSILON) << "log(" << x << ")";
        }
    }
    RecordProperty("worstExpUlp", std::to_string(worstExp));
    RecordProperty("worstLogUlp", std::to_string(worstLog));
}

TEST(FastExpLog, SpecialValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_NEAR(tmx_internal::fastExp(0.0f), 1.0f, FLT_EPSILON);
    // The limits are inclusive, so the threshold constants themselves already give infinity and
    // zero.
    EXPECT_EQ(tmx_internal::fastExp(88.72283f), inf);
    EXPECT_EQ(tmx_internal::fastExp(1000.0f), inf);
    EXPECT_EQ(tmx_internal::fastExp(-87.33654f), 0.0f);
    EXPECT_EQ(tmx_internal::fastExp(-1e30f), 0.0f);
    EXPECT_TRUE(std::isnan(tmx_internal::fastExp(std::nanf(""))));

    // Exact, because t = 0 cancels the polynomial and the exponent term is 127 - 127 = 0.
    EXPECT_EQ(tmx_internal::fastLog(1.0f), 0.0f);
    EXPECT_NEAR(tmx_internal::fastLog(2.0f), 0.6931472f, 4 * FLT_EPSILON);
    EXPECT_EQ(tmx_internal::fastLog(0.0f), -inf);
    EXPECT_EQ(tmx_internal::fastLog(-0.0f), -inf);
    EXPECT_EQ(tmx_internal::fastLog(1e-40f), -inf); // subnormal
    EXPECT_EQ(tmx_internal::fastLog(inf), inf);
    EXPECT_TRUE(std::isnan(tmx_internal::fastLog(-1.0f)));
    // 1.23 itself takes the unhalved branch, the next float the halved one; both are accurate.
    EXPECT_NEAR(tmx_internal::fastLog(1.23f), std::log(1.23f), 2 * FLT_EPSILON);
    EXPECT_NEAR(tmx_internal::fastLog(std::nextafter(1.23f, 2.0f)), std::log(std::nextafter(1.23f, 2.0f)),
                2 * FLT_EPSILON);
}

TEST(FastExpLog, VectorsTakeGroupsOfFourFastAndTheTailExactly)
{
    // Seven values make one group of four and a tail of three. The tail repeats the first three
    // inputs, so the same numbers go through both paths.
    const float in[7] = {0.3f, -1.7f, 2.2f, 5.5f, 0.3f, -1.7f, 2.2f};
    float out[7];
    tmx_internal::fastExpVec(in, out, 7);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], tmx_internal::fastExp(in[i]));
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(out[i], std::exp(in[i]));
    // Takes the logarithm of the exponentials just computed, which should bring back the inputs.
    // The tolerance scales with the input but not below a magnitude of 1.
    tmx_internal::fastLogVec(out, out, 7); // in place
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(out[i], in[i], 8 * FLT_EPSILON * std::max(1.0f, std::fabs(in[i])));
    // Off, the switch takes every value through the standard functions.
    tmx_internal::expVec(in, out, 7, false);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], std::exp(in[i]));
}
