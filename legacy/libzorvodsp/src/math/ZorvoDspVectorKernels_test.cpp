/*
 * Pins the exact results of the vector kernels, then those of Complex and PointSet. Inputs are
 * mostly small binary fractions, so equality can be tested without a tolerance, and special values
 * such as NaN, infinity and -0.0 show which path a gain takes. Several tests reuse one buffer from
 * call to call, so the order of the calls is part of the expected values.
 */
#include "math/ZorvoDspVectorKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "geometry/ZorvoDspPointSet.h"
#include "math/ZorvoDspComplex.h"
#include "math/ZorvoDspRandom.h"

namespace legacy::zorvodsp {
namespace {

// A NaN survives a multiplication by 0, which makes it a marker for whether a kernel multiplied or
// filled.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(LegacyVectorKernels, ElementWiseFormulas) {
    const float a[3] = {1.0f, -2.0f, 3.5f};
    const float b[3] = {4.0f, 0.5f, -1.0f};
    float x[3];
    // The in-place kernels overwrite x, so it is reloaded before each of them.
    std::memcpy(x, a, sizeof x);
    VectorAdd(x, b, 3);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{5.0f, -1.5f, 2.5f}));
    std::memcpy(x, a, sizeof x);
    VectorSubtract(x, b, 3);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{-3.0f, -2.5f, 4.5f}));
    std::memcpy(x, a, sizeof x);
    VectorMultiply(x, b, 3);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{4.0f, -1.0f, -3.5f}));
    VectorAddTo(x, a, b, 3);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{5.0f, -1.5f, 2.5f}));
    VectorDifference(x, a, b, 3);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{-3.0f, -2.5f, 4.5f}));
    // From here to the negation and the constant, each call works on what the previous one left in
    // x, so moving one changes the later expectations.
    VectorMultiplyAdd(x, a, b, 3);  // -3 + 4, -2.5 - 1, 4.5 - 3.5
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{1.0f, -3.5f, 1.0f}));
    // 1 + 2, -3.5 - 4 and 1 + 7.
    VectorAddScaled(x, a, 2.0f, 3);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{3.0f, -7.5f, 8.0f}));
    VectorNegate(x, 3);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{-3.0f, 7.5f, -8.0f}));
    VectorAddConstant(x, 1.0f, 3);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{-2.0f, 8.5f, -7.0f}));
    VectorFill(x, 0.25f, 3);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(VectorDotProduct(a, b, 3), 4.0f - 1.0f - 3.5f);
    EXPECT_EQ(VectorDotProduct(a, b, 0), 0.0f);
    EXPECT_EQ(VectorSumOfSquares(a, 3), 1.0f + 4.0f + 12.25f);
    // 1e300 is beyond the float range and becomes infinity, while 0.1 rounds to the nearest float.
    const double d[2] = {0.1, 1e300};
    DoubleToFloat(x, d, 2);
    EXPECT_EQ(x[0], 0.1f);
    EXPECT_EQ(x[1], kInf);
    // One float accumulator in index order: 1e8 + 1 - 1e8 loses the 1.
    const float big[3] = {1e8f, 1.0f, -1e8f};
    const float ones[3] = {1.0f, 1.0f, 1.0f};
    // Floats near 1e8 are 8 apart, so adding 1 rounds back to 1e8.
    EXPECT_EQ(VectorDotProduct(big, ones, 3), 0.0f);
}

TEST(LegacyVectorKernels, GainSpecialCases) {
    float x[3] = {kNaN, -0.0f, 2.0f};
    VectorScale(x, 1.0f, 3);  // writes nothing: NaN and the signed zero stay
    EXPECT_TRUE(std::isnan(x[0]));
    EXPECT_TRUE(std::signbit(x[1]));
    // -0.0 + 0.0 is +0.0, so the sign bit that remains proves the addition was skipped.
    VectorAddConstant(x, 0.0f, 3);
    EXPECT_TRUE(std::isnan(x[0]));
    EXPECT_TRUE(std::signbit(x[1]));
    VectorScale(x, 0.0f, 3);  // zero-fills even over NaN
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    const float in[2] = {kInf, 3.0f};
    float out[2] = {7.0f, 7.0f};
    // Infinity times 0 would be NaN, so a clean 0 shows that the fill path ran.
    VectorCopyScaled(out, in, 0.0f, 2);  // input not read
    EXPECT_EQ(out[0], 0.0f);
    VectorCopyScaled(out, in, 1.0f, 2);
    EXPECT_EQ(out[0], kInf);
    EXPECT_EQ(out[1], 3.0f);
    VectorCopyScaled(out, in, -2.0f, 2);
    EXPECT_EQ(out[1], -6.0f);
    float sum[2] = {1.0f, 1.0f};
    VectorAddScaled(sum, in, 1.0f, 2);
    EXPECT_EQ(sum[1], 4.0f);
}

TEST(LegacyVectorKernels, GainLinesEndExactly) {
    const float in[4] = {3.0f, 3.0f, 3.0f, 3.0f};
    float out[4];
    // The gains are 0, 1/3, 2/3 and 1.
    VectorCopyWithGainRamp(out, in, 0.0f, 1.0f, 4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 3.0f * (1.0f / 3.0f));
    EXPECT_EQ(out[2], 3.0f * (2.0f / 3.0f));
    EXPECT_EQ(out[3], 3.0f);
    // With one sample the end gain applies: 3 * 0.5 = 1.5.
    VectorCopyWithGainRamp(out, in, 0.0f, 0.5f, 1);
    EXPECT_EQ(out[0], 1.5f);
    float line[5];
    VectorFillLinear(line, 0.1f, 0.7f, 5);
    // The step is (0.7 - 0.1) / 4 = 0.15. Inner points may differ in the last bits, while the end
    // point must match exactly.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(line[i], 0.1f + 0.15f * static_cast<float>(i));
    EXPECT_EQ(line[4], 0.7f);
    VectorFillLinear(line, 2.0f, 9.0f, 1);
    EXPECT_EQ(line[0], 9.0f);
    float acc[3] = {1.0f, 1.0f, 1.0f};
    // The gains 1, 0.5 and 0 add 3, 1.5 and 0 to the ones already in acc.
    VectorAddWithGainRamp(acc, in, 1.0f, 0.0f, 3);
    EXPECT_EQ(std::vector<float>(acc, acc + 3), (std::vector<float>{4.0f, 2.5f, 1.0f}));
    float self[3] = {2.0f, 2.0f, 2.0f};
    // Source and destination are the same array here, with gains 0, 1 and 2.
    VectorScaleWithGainRamp(self, 0.0f, 2.0f, 3);
    EXPECT_EQ(std::vector<float>(self, self + 3), (std::vector<float>{0.0f, 2.0f, 4.0f}));
}

TEST(LegacyVectorKernels, ExtremaAndNoise) {
    const float v[4] = {3.0f, 7.0f, 7.0f, 1.0f};
    // Both sevens tie, and the first one, at index 1, wins.
    EXPECT_EQ(VectorArgExtremum(v, 4), 1u);
    EXPECT_EQ(VectorArgExtremum(v + 1, 1), 0u);
    EXPECT_EQ(VectorArgExtremum(nullptr, 0), 0u);
    float lo = 0, hi = 0;
    VectorMinMax(lo, hi, v, 4);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 7.0f);
    // The generator is shared, so it is seeded to make the three draws known. The bounds are
    // passed high first to show that their order does not matter.
    SeedRandom(1);
    float noise[3];
    VectorFillNoise(noise, 3, 1.0f, -1.0f);  // 41, 18467, 6334 of the generator
    EXPECT_EQ(noise[0], -1.0f + 2.0f * 41.0f / 32768.0f);
    EXPECT_EQ(noise[1], -1.0f + 2.0f * 18467.0f / 32768.0f);
    EXPECT_EQ(noise[2], -1.0f + 2.0f * 6334.0f / 32768.0f);
}

TEST(LegacyComplex, Arithmetic) {
    using C = Complex<float>;
    const C q = C(1.0f, 2.0f) / C(3.0f, 4.0f);  // (11 + 2j) / 25
    EXPECT_FLOAT_EQ(q.re, 0.44f);
    EXPECT_FLOAT_EQ(q.im, 0.08f);
    // Real part 1*3 - 2*4 = -5, imaginary part 1*4 + 2*3 = 10.
    const C p = C(1.0f, 2.0f) * C(3.0f, 4.0f);
    EXPECT_EQ(p.re, -5.0f);
    EXPECT_EQ(p.im, 10.0f);
    EXPECT_EQ((C(1.0f, 2.0f) - 3.0f).re, -2.0f);
    EXPECT_EQ((C(1.0f, 2.0f) - 3.0f).im, 2.0f);
    EXPECT_EQ((C(1.0f, 2.0f) * 3.0f).im, 6.0f);
    EXPECT_EQ(Conjugate(C(1.0f, 2.0f)).im, -2.0f);
    // 5 - 1 = 4, and the imaginary part changes sign because the real operand has none.
    EXPECT_EQ(RealMinusComplex(5.0f, C(1.0f, 2.0f)).re, 4.0f);
    EXPECT_EQ(RealMinusComplex(5.0f, C(1.0f, 2.0f)).im, -2.0f);
    // A zero divisor must give a non-finite value.
    const C z = C(1.0f, 1.0f) / C(0.0f, 0.0f);
    EXPECT_FALSE(std::isfinite(z.re));
    const C arr[2] = {C(1.5f, 9.0f), C(-2.0f, 9.0f)};
    float re[2];
    // The imaginary parts are all 9, so one taken by mistake would show.
    ComplexRealParts(re, arr, 2);
    EXPECT_EQ(re[0], 1.5f);
    EXPECT_EQ(re[1], -2.0f);
}

TEST(LegacyPointSet, HullAndContainment) {
    PointSet one;
    one.SetPoints({Point3::Cartesian(2.0f, 3.0f, 4.0f)});
    std::vector<Point3> hull;
    one.GetPoints(hull);
    ASSERT_EQ(hull.size(), 1u);
    EXPECT_EQ(hull[0].x, 2.0f);
    // With a single point, a position far away from it still counts as contained.
    EXPECT_TRUE(one.Contains(Point3::Cartesian(-50.0f, 9.0f, 0.0f)));

    PointSet square;
    // The fifth point lies inside the square and must drop out of the hull, leaving the four
    // corners. The heights of 1 come back as 0.
    square.SetPoints({Point3::Cartesian(0, 0, 1), Point3::Cartesian(1, 0, 1), Point3::Cartesian(1, 1, 1), Point3::Cartesian(0, 1, 1), Point3::Cartesian(0.5f, 0.5f, 1)});
    square.GetPoints(hull);
    ASSERT_EQ(hull.size(), 4u);
    for (const Point3& p : hull) {
        EXPECT_TRUE(p.x == 0.0f || p.x == 1.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    // The height is ignored: 100 is as good as 0.
    EXPECT_TRUE(square.Contains(Point3::Cartesian(0.5f, 0.5f, 100.0f)));
    // Corners and edges belong to the set, while 0.01 outside an edge is already out.
    EXPECT_TRUE(square.Contains(Point3::Cartesian(1.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(square.Contains(Point3::Cartesian(0.5f, 0.0f, 0.0f)));
    EXPECT_FALSE(square.Contains(Point3::Cartesian(2.0f, 0.5f, 0.0f)));
    EXPECT_FALSE(square.Contains(Point3::Cartesian(0.5f, -0.01f, 0.0f)));

    PointSet empty;
    // A set that was never given points contains everything.
    EXPECT_TRUE(empty.Contains(Point3::Cartesian(1, 2, 3)));
}

}  // namespace
}  // namespace legacy::zorvodsp
