/*
 * Checks the numeric helpers against values worked out by hand, and the vector errors against
 * their exact text. Several tests run a helper repeatedly on the same state or output, so their
 * expectations build on the calls before and the order of the statements matters. Warnings are
 * read back through the capture support, which has to be installed before the first call that may
 * print.
 */
#include "frames/data_frame_ana.h"
#include "spectral/env_scaling.h"
#include "spectral/spectral_helpers.h"
#include "testsupport/capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using tmx_internal::lagrange;
using zorevi::Container::VectorSlice;
using zorevi::Container::ZorEVIVector;
using zorevi::Container::ZorEVIVectorDC;

// Takes lagrange through its branches: parabola, no stationary point, peak out of range, 0/0, and
// a cubic with a peak inside.
TEST(Lagrange, PeakCases)
{
    ASSERT_TRUE(pvtest::installCapture());
    // The returned text is dropped, so that the later comparison with an empty string concerns the
    // calls made in this test.
    pvtest::takeCaptured();
    // The logarithms are 0, ln 2, ln 2, 0, which gives k1 = 1.5·ln 2 and k2 = -0.5·ln 2; at 1.5
    // the value is 1.125·ln 2, hence 2 to the power 1.125.
    auto p = lagrange(1, 2, 2, 1); // parabola on the logarithms
    EXPECT_FLOAT_EQ(p.second, 1.5f);
    EXPECT_NEAR(p.first, std::pow(2.0, 1.125), 1e-5);
    p = lagrange(0, 2, 2, 0); // a zero: no logarithms
    EXPECT_FLOAT_EQ(p.second, 1.5f);
    EXPECT_FLOAT_EQ(p.first, 2.25f);
    // On the logarithms q is about 0.052 - 0.076, below zero, so the larger middle sample is
    // returned and no warning is printed.
    p = lagrange(1, 2, 3, 4); // no stationary point
    EXPECT_EQ(p.first, 3.0f);
    EXPECT_EQ(p.second, 2.0f);
    EXPECT_EQ(pvtest::takeCaptured(), "");
    // The stationary points are near 0.48, a minimum, and 4.47, the maximum; the latter is outside
    // the range and gives way to y2.
    p = lagrange(1, 1, 2, 5); // the stationary point lies beyond 3
    EXPECT_EQ(p.first, 2.0f);
    EXPECT_EQ(p.second, 2.0f);
    EXPECT_NE(pvtest::takeCaptured().find("warn: lagrange replaced peak out of range"), std::string::npos);
    p = lagrange(1, 1, 1, 1); // 0/0 on the logarithms, kept as specified
    EXPECT_TRUE(std::isnan(p.first));
    EXPECT_TRUE(std::isnan(p.second));
    // Zeros stay in the linear domain, and the parabola branch again divides 0 by 0.
    p = lagrange(0, 0, 0, 0);
    EXPECT_TRUE(std::isnan(p.first));
    // A true cubic peak inside the range, against the cubic through the points.
    p = lagrange(-1, 2, 1, -3);
    // A negative sample keeps the values linear. The stationary points are near 1.21 and 8.79,
    // with values of about 2.09 and -34, so the first is chosen.
    EXPECT_GT(p.second, 1.0f);
    EXPECT_LT(p.second, 2.0f);
    EXPECT_GT(p.first, 2.0f);
}

TEST(FrequencyTracking, BoundedAndPlainDifferences)
{
    ZorEVIVector<float> x = {10, 20, NAN};
    ZorEVIVector<float> state = {0, 25, 1};
    ZorEVIVectorDC<float> y(3);
    // With limit 0 the NaN input is clamped to a zero step as well, so the third state remains 1.
    filterFreqLim(x, state, 0.0f, 1.0, y); // limit 0: nothing moves
    EXPECT_EQ(state, (ZorEVIVector<float>{0, 25, 1}));
    EXPECT_EQ(y[0], 0.0f);
    EXPECT_EQ(y[1], 0.0f);
    // The differences 10, -5 and NaN become 2, -2 and -2; state moves by these amounts and y by
    // half of them.
    filterFreqLim(x, state, 2.0f, 0.5, y); // steps of at most 2; NaN becomes -2
    EXPECT_EQ(state[0], 2.0f);
    EXPECT_EQ(state[1], 23.0f);
    EXPECT_EQ(state[2], -1.0f);
    EXPECT_EQ(y[0], 1.0f);
    EXPECT_EQ(y[1], -1.0f);
    EXPECT_EQ(y[2], -1.0f);
    ZorEVIVector<float> s2 = {0, 0};
    ZorEVIVector<float> x2 = {3, -4};
    ZorEVIVectorDC<float> y2(2);
    filterFreqLim(x2, s2, -1.0f, 2.0, y2); // no bound: the state follows, the full difference is added
    EXPECT_EQ(s2, x2);
    EXPECT_EQ(y2[0], 6.0f);
    EXPECT_EQ(y2[1], -8.0f);
    ZorEVIVectorDC<float> none;
    // The empty output makes the call return at once, with s2 as the previous call left it.
    filterFreqLim(x2, s2, 1.0f, 1.0, none);
    EXPECT_EQ(s2, x2);

    // Strided input and state.
    float xs[] = {5, 0, 7, 0}, ss[] = {1, 0, 1, 0};
    // The slices take a length of 2 and a stride of 2, so they see 5, 7 and 1, 1; both differences
    // are cut to 1 and the states at indices 0 and 2 become 2.
    VectorSlice<float> xv(xs, 2, 2), sv(ss, 2, 2);
    ZorEVIVectorDC<float> y3(2);
    filterFreqLim(xv, sv, 1.0f, 1.0, y3);
    EXPECT_EQ(ss[0], 2.0f);
    EXPECT_EQ(ss[2], 2.0f);

    ZorEVIVectorDC<float> y4 = {1, 1};
    filterFreq(x2, ZorEVIVector<float>{1, 1}, 0.0, y4);
    EXPECT_EQ(y4, (ZorEVIVectorDC<float>{1, 1}));
    // The steps are (3 - 1)·0.5 = 1 and (-4 - 1)·0.5 = -2.5, added to the ones already in y4.
    filterFreq(x2, ZorEVIVector<float>{1, 1}, 0.5, y4);
    EXPECT_EQ(y4, (ZorEVIVectorDC<float>{2, -1.5f}));
}

TEST(PhaseDecoding, CopiesWithFlags)
{
    ZorEVIVector<float> in = {1, 2, 3};
    in.setColumn(false);
    in.setCharFlag(1);
    ZorEVIVector<float> out;
    decodePhaseNewPC(in, out);
    EXPECT_EQ(out, in);
    EXPECT_FALSE(out.isColumn());
    EXPECT_EQ(out.charFlag(), 1);
    // An empty input must shrink an output that still holds three values.
    decodePhaseNewPC(ZorEVIVector<float>(), out);
    EXPECT_TRUE(out.empty());
    float src[] = {1, 9, 2, 9, 3, 9}, dst[] = {0, 0, 0, 0};
    VectorSlice<float> a(src, 3, 2), b(dst, 2, 2);
    // Three input elements meet room for two, so 1 and 2 are copied; dst[1] lies between the
    // strided elements and must stay 0.
    decodePhaseNewPC(a, b); // a view output keeps its length
    EXPECT_EQ(dst[0], 1.0f);
    EXPECT_EQ(dst[2], 2.0f);
    EXPECT_EQ(dst[1], 0.0f);
}

TEST(EnvComponentScaling, LinearValuesGoToTheLogDomain)
{
    // The mean-envelope mode is set up with a size equal to the number of values passed.
    tmx_internal::EnvScalingBase base;
    base.mSize = 3;
    base.mMode = tmx_internal::MeanEnv_ML;
    tmx_2_99_122::EnvComponent<float, false> component;
    float values[] = {1.0f, std::exp(1.0f), 0.0f};
    // The logarithms are 0, 1 and log(cEnvMin), the last from the zero amplitude; the expected
    // results are twice these, still as logarithms.
    component.scaleAmpEnv(&base, values, 3, false, 2.0, 2.0);
    EXPECT_FLOAT_EQ(values[0], 0.0f);
    EXPECT_FLOAT_EQ(values[1], 2.0f);
    EXPECT_FLOAT_EQ(values[2], 2.0f * std::log(tmx_internal::cEnvMin));
    float logs[] = {0.0f, 1.0f, 0.0f};
    component.scaleAmpEnv(&base, logs, 3, true, 0.0, 1.0); // contrast 0: the mean log level, 0.5
    for (float v : logs)
        EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST(VectorErrors, TextsOfTheVectorKinds)
{
    // An empty object is enough, because errout uses the argument's type and not its contents.
    ZorEVIVectorDC<float> v;
    try
    {
        zorevi::errout(v, "adjustment of orientation failed for 2d argument object Vector<>::operator=(OBJS)", "\n");
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(),
                     "ZorEVIVectorDC:: adjustment of orientation failed for 2d argument object Vector<>::operator=(OBJS)\n");
    }
    zorevi::Container::VectorRange<zorevi::cplx<float>> r;
    try
    {
        zorevi::errout(r, "bad", "!");
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(), "VectorRange:: bad!");
    }
    zorevi::Container::VectorRange<zorevi::cplx<double>> rd;
    EXPECT_THROW(zorevi::errout(rd, "bad", "!"), zorevi::error);
}

// The two typed assignments: interleaved complex values into a real vector (zeros to the
// requested length, the expression's orientation), products into a complex view's storage
// (zeros to its end); a matrix-shaped expression is refused and leaves the target as it was.
TEST(VectorAssignments, ComplexIntoRealAndProductsIntoComplex)
{
    using zorevi::cplx;
    using zorevi::expr::ComplexHeadThenReal;
    using zorevi::expr::RealProduct;
    // The row orientation is set so that the check on dst below shows it was taken over from the
    // expression.
    ZorEVIVector<float> re = {1, 2};
    re.setColumn(false);
    ZorEVIVectorDC<float> dst;
    zorevi::assign(dst, ComplexHeadThenReal({5, 6}, re, 0.5f), 8);
    EXPECT_EQ(dst, (ZorEVIVectorDC<float>{5, 6, 1, 0.5f, 2, 0.5f, 0, 0}));
    EXPECT_FALSE(dst.isColumn());
    // Length 3 cuts the second complex value in half: its real part 1 is kept and its imaginary
    // part 0.5 dropped.
    zorevi::assign(dst, ComplexHeadThenReal({5, 6}, re, 0.5f), 3);
    EXPECT_EQ(dst, (ZorEVIVectorDC<float>{5, 6, 1}));

    zorevi::Container::ZorEVIMatrix<float> grid(2, 3);
    try
    {
        zorevi::assign(dst, ComplexHeadThenReal({5, 6}, grid, 0), 8);
        ADD_FAILURE();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(),
                     "ZorEVIVectorDC:: adjustment of orientation failed for 2d argument object Vector<>::operator=(OBJS)\n");
    }
    // The size from the previous assignment shows that the refusal came before the resize to 8.
    EXPECT_EQ(dst.size(), 3);

    ZorEVIVector<float> a = {1, 2, 3, 4, 5};
    ZorEVIVector<float> b = {2, 2, 2};
    // Filling with nines makes the trailing zeros visible as written values.
    std::vector<cplx<float>> storage(4, cplx<float>(9, 9));
    const zorevi::Container::VectorRange<cplx<float>> view(storage.data(), 4);
    // The factors have 5 and 3 elements and the product stops at the shorter: 2, 4, 6 fill one and
    // a half complex elements, and zeros fill the rest.
    zorevi::assign(view, RealProduct(a, b));
    EXPECT_EQ(storage, (std::vector<cplx<float>>{{2, 4}, {6, 0}, {0, 0}, {0, 0}}));
    try
    {
        zorevi::assign(view, RealProduct(grid, a));
        ADD_FAILURE();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(), "VectorRange:: adjustment of orientation failed for 2d argument object Vector<>::operator=(OBJS)\n");
    }
}

} // namespace
