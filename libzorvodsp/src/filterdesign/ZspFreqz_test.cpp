/*
 * Checks the frequency response against SciPy fixture records, then grids, special values and
 * filter norms against closed forms. Each fixture record supplies the coefficients, the point
 * count and the range flag, and the same count and range go to the constructor and to process. The
 * norm tests also pin the message and location carried by the exceptions, so changing either in
 * the library fails here.
 */
#include "filterdesign/ZspFreqz.h"

#include "common/ZspExceptions.h"
#include "filterdesign/ZspFilterDesignFixture_test.h"
#include "filterdesign/ZspFilterNorm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zsp
{
namespace
{

Vector<double> FreqzFromStd(std::vector<double> const& v)
{
    Vector<double> out;
    for (double x : v)
        out.PushBack(x);
    return out;
}

TEST(Freqz, MatchesScipy)
{
    std::vector<testing::FixtureRecord> const records = testing::LoadFilterDesignFixture("freqz");
    ASSERT_FALSE(records.empty());
    for (testing::FixtureRecord const& r : records)
    {
        SCOPED_TRACE(r.header[1] + " n " + r.header[2] + " whole " + r.header[3]);
        unsigned const n = static_cast<unsigned>(r.Number(2));
        Freqz::Range const range = r.header[3] == "1" ? Freqz::Range::Whole : Freqz::Range::Half;
        Freqz freqz(n, range);
        ComplexArray<float> h;
        freqz.process(h, FreqzFromStd(r.Real("b")), FreqzFromStd(r.Real("a")), n, range);
        std::vector<std::complex<double>> const expected = r.Complex("h");
        ASSERT_EQ(h.Size(), expected.size());
        for (unsigned long i = 0; i < h.Size(); ++i)
        {
            std::complex<double> const v(h[i].re, h[i].im);
            // The error is relative to each bin, which suits a single-precision result; a bin
            // expected to be exactly 0 must therefore come out as exactly 0.
            EXPECT_LE(std::abs(v - expected[i]), 1e-6 * std::abs(expected[i])) << "bin " << i;
        }
    }
}

TEST(Freqz, GridsAndSpecialValues)
{
    Freqz freqz(2, Freqz::Range::Whole);
    ComplexArray<float> h;
    // Longer coefficient lists are wrapped: b = [1, 1, 1] on 2 points is the DFT of [2, 1].
    freqz.process(h, Vector<double>{1, 1, 1}, Vector<double>{1}, 2, Freqz::Range::Whole);
    ASSERT_EQ(h.Size(), 2u);
    // The DFT of [2, 1] is 2 + 1 = 3 at w = 0 and 2 − 1 = 1 at w = π.
    EXPECT_FLOAT_EQ(h[0].re, 3.0f);
    EXPECT_FLOAT_EQ(h[1].re, 1.0f);
    // A vanishing denominator bin gives +∞ + j∞.
    freqz.process(h, Vector<double>{1}, Vector<double>{1, 1}, 2, Freqz::Range::Whole);
    // Bin 1 is w = π, where 1 + z⁻¹ becomes 1 − 1 = 0.
    EXPECT_TRUE(std::isinf(h[1].re) && h[1].re > 0 && std::isinf(h[1].im));
    freqz.process(h, Vector<double>{1}, Vector<double>{1}, 0, Freqz::Range::Half);
    EXPECT_TRUE(h.IsEmpty());

    Vector<float> w;
    double const twoPi = 2 * std::numbers::pi;
    // The lambda captures w by reference, so each call checks the grid built just before it. A
    // size mismatch leaves only the lambda, and the test goes on.
    auto expect = [&](std::vector<double> const& values) {
        ASSERT_EQ(w.Size(), values.size());
        for (unsigned long i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ(w[i], static_cast<float>(values[i])) << i;
    };
    double const pi = std::numbers::pi;
    Freqz::makeFrequencyVector(w, 4, twoPi, 1);
    expect({0, pi / 2, pi, 3 * pi / 2});
    Freqz::makeFrequencyVector(w, 4, twoPi, 2);
    expect({0, pi / 4, pi / 2, 3 * pi / 4});
    // For even n the centred grid includes −π but not +π.
    Freqz::makeFrequencyVector(w, 4, twoPi, 3);
    expect({-pi, -pi / 2, 0, pi / 2});
    Freqz::makeFrequencyVector(w, 5, 10, 1);
    expect({0, 2, 4, 6, 8});
    // For odd n the centred grid is symmetric: the step is 10/5 = 2 and the ends are ±4.
    Freqz::makeFrequencyVector(w, 5, 10, 3);
    expect({-4, -2, 0, 2, 4});
    Freqz::makeFrequencyVector(w, 1, 10, 2);
    expect({0});
    Freqz::makeFrequencyVector(w, 0, 10, 2);
    EXPECT_TRUE(w.IsEmpty());
    // Code 4 must also clear the vector, whatever an earlier call left in it.
    Freqz::makeFrequencyVector(w, 4, 10, 4);
    EXPECT_TRUE(w.IsEmpty());
}

TEST(FilterNorm, ClosedForms)
{
    using Type = FilterNorm::NormType;
    EXPECT_DOUBLE_EQ(FilterNorm::Norm(Vector<double>{1}, Vector<double>{1}, Type::L2, 1e-8), 1.0);
    EXPECT_DOUBLE_EQ(FilterNorm::Norm(Vector<double>{1}, Vector<double>{1}, Type::LInfinity, 1e-8), 1.0);
    EXPECT_DOUBLE_EQ(FilterNorm::Norm(Vector<double>{1, 1}, Vector<double>{1}, Type::L2, 1e-8), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(FilterNorm::Norm(Vector<double>{1, 1}, Vector<double>{1}, Type::LInfinity, 1e-8), 2.0);
    // The response is 0.5ⁿ, whose squares sum to 1/(1 − 0.25) = 1/0.75.
    EXPECT_NEAR(FilterNorm::Norm(Vector<double>{1}, Vector<double>{1, -0.5}, Type::L2, 1e-8), std::sqrt(1 / 0.75), 1e-8);
    // The magnitude peaks at w = 0, where it is 1/(1 − 0.5) = 2.
    EXPECT_NEAR(FilterNorm::Norm(Vector<double>{1}, Vector<double>{1, -0.5}, Type::LInfinity, 1e-8), 2.0, 1e-6);
    // a = [2]: the roots path, no roots, the truncated response b/2.
    EXPECT_DOUBLE_EQ(FilterNorm::Norm(Vector<double>{1, 1}, Vector<double>{2}, Type::L2, 1e-8), std::sqrt(0.5));
    // A norm type outside the enumeration yields 0 and no exception.
    EXPECT_EQ(FilterNorm::Norm(Vector<double>{1}, Vector<double>{1}, static_cast<Type>(5), 1e-8), 0.0);

    try
    {
        // b holds a NaN and the pole 1.5 lies outside the unit circle; the expected message shows
        // that instability is reported ahead of the NaN.
        FilterNorm::Norm(Vector<double>{std::nan("")}, Vector<double>{1, -1.5}, Type::L2, 1e-8);
        // Without this line a call that throws nothing would pass unnoticed.
        ADD_FAILURE() << "no exception";
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "unstable polynomial");
        EXPECT_EQ(e.GetLocation().GetLine(), 54u);
    }
    try
    {
        // The pole 0.5 is stable, so this time the NaN itself is what gets reported.
        FilterNorm::Norm(Vector<double>{std::nan("")}, Vector<double>{1, -0.5}, Type::LInfinity, 1e-8);
        ADD_FAILURE() << "no exception";
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "NaN in polynomial");
        EXPECT_EQ(e.GetLocation().GetFile(), String("ZspFilterNorm"));
        EXPECT_EQ(e.GetLocation().GetLine(), 59u);
    }
}

} // namespace
} // namespace zsp
