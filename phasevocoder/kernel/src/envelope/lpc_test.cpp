#include "envelope/lpc.h"

#include "envelope/envelope_fixture_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
using LpcVec = zorevi::Container::ZorEVIVector<double>;
}

// The predictor of a 1024-sample frame against scipy's Toeplitz solution of the biased
// autocorrelation: order 30 takes the direct sum, order 200 the FFT route.
TEST(LinearPrediction, MatchesToeplitzSolutionOnBothRoutes)
{
    const auto records = envfixture::load("envelope_lpc.txt");
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records[0].tag, "signal");
    LpcVec signal;
    signal.assign(records[0].values.begin(), records[0].values.end());
    ASSERT_EQ(signal.size(), 1024);
    int checked = 0;
    for (const auto& r : records)
    {
        if (r.tag != "order")
            continue;
        const int p = static_cast<int>(r.values[0]);
        LpcVec coefs, autocorr;
        const double err = zorevi::sig_proc::lpc(signal, p, coefs, autocorr, nullptr);
        ASSERT_EQ(coefs.size(), p + 1);
        // Direct route: p + 1 lags; FFT route: the whole M-point correlation.
        EXPECT_EQ(autocorr.size(), p == 30 ? 31 : 2048);
        EXPECT_NEAR(err, r.values[1], 1e-8 * std::fabs(r.values[1])) << "p " << p;
        double worst = 0;
        for (int j = 0; j <= p; ++j)
            worst = std::max(worst, std::fabs(coefs[j] - r.values[2 + j]));
        EXPECT_LT(worst, 1e-7) << "p " << p;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// The spectrum of predictors whose poles sit close to the unit circle (coefficients up to 150,
// |A| spanning 170 dB over the bins) against numpy's double-precision FFT: amplitudes and phases
// to 1e-6 of the amplitude at every bin, the deepest ones included (a single-precision transform
// of these coefficients leaves |A| there to its rounding, 35 to 50 dB off).
TEST(LinearPrediction, PolynomialSpectrumResolvesPolesNearTheUnitCircle)
{
    const envfixture::WideFrame wide = envfixture::loadWideFrame();
    ASSERT_EQ(wide.predictors.size(), 2u);
    const int N = 1024;
    for (const auto& ref : wide.predictors)
    {
        ASSERT_EQ(ref.amp.size(), static_cast<std::size_t>(N / 2 + 1));
        ASSERT_EQ(ref.phase.size(), ref.amp.size());
        const auto [least, most] = std::minmax_element(ref.amp.begin(), ref.amp.end());
        ASSERT_GT(*most / *least, 1e8) << ref.order;
        LpcVec coefs, spectrum;
        coefs.assign(ref.coefs.begin(), ref.coefs.end());
        zorevi::sig_proc::lpcSpectrum(coefs, N, spectrum, nullptr);
        ASSERT_EQ(spectrum.size(), N + 2);
        for (int k = 0; k <= N / 2; ++k)
        {
            const double a = ref.amp[static_cast<std::size_t>(k)];
            ASSERT_NEAR(spectrum[2 * k], a, 1e-6 * a) << "order " << ref.order << ", bin " << k;
            if (k > 0 && k < N / 2)
            {
                ASSERT_NEAR(std::remainder(spectrum[2 * k + 1] - ref.phase[static_cast<std::size_t>(k)], 2 * M_PI),
                            0.0, 1e-6)
                    << "order " << ref.order << ", bin " << k;
            }
        }
    }
}

TEST(LinearPrediction, SmallOrdersAndSilence)
{
    // p = 1: [1, -r1/r0], E = r0 - r1²/r0.
    LpcVec r{2.0, 1.0, 0.25};
    LpcVec a(2);
    EXPECT_DOUBLE_EQ(zorevi::sig_proc::levinson(r, a), 2.0 - 0.5);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[1], -0.5);
    // p = 2 closed form (Yule-Walker): a2 = (r1² - r0 r2)/(r0² - r1²), a1 = -r1 (1 + a2)/r0.
    LpcVec a2(3);
    const double e2 = zorevi::sig_proc::levinson(r, a2);
    const double k2 = (1.0 - 2.0 * 0.25) / (4.0 - 1.0);
    EXPECT_DOUBLE_EQ(a2[2], k2);
    EXPECT_DOUBLE_EQ(a2[1], -1.0 * (1 + k2) / 2.0);
    EXPECT_NEAR(e2, 2.0 + a2[1] * 1.0 + a2[2] * 0.25, 1e-15);
    // p = 0: A(z) = 1 and E = r0.
    LpcVec a0(1);
    EXPECT_EQ(zorevi::sig_proc::levinson(r, a0), 2.0);
    // r0 below the smallest normal double: a = [1, 0, 0], E = r0 - r1.
    LpcVec tiny{1e-310, 4e-311, 0.0};
    LpcVec at(3, 7.0);
    EXPECT_EQ(zorevi::sig_proc::levinson(tiny, at), 1e-310 - 4e-311);
    EXPECT_EQ(at[0], 1.0);
    EXPECT_EQ(at[1], 0.0);
    EXPECT_EQ(at[2], 0.0);
    // An all-zero frame: finite, flat predictor.
    LpcVec zeros(1024, 0.0), coefs, work;
    EXPECT_EQ(zorevi::sig_proc::lpc(zeros, 30, coefs, work, nullptr), 0.0);
    for (double c : coefs)
        EXPECT_TRUE(std::isfinite(c));
}

TEST(LinearPrediction, RefusesShortAutocorrelationAndEmptyOutput)
{
    LpcVec r{1.0, 0.5};
    LpcVec a(3);
    try
    {
        zorevi::sig_proc::levinson(r, a);
        FAIL();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(),
                     "levinson error: Input autocorr vector needs to contain at least as many elements as outvec.");
    }
    LpcVec none;
    try
    {
        zorevi::sig_proc::levinson(r, none);
        FAIL();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(), "levinson error: output vector needs to contain at least one element.");
    }
}

// Singular autocorrelations stop the recursion at the order they hold, with finite coefficients.
// A cosine's autocorrelation r[j] = cos(wj)/2 has rank 2: order 1 gives [1, -cos w] and
// E = sin²w/2; its second reflection coefficient is exactly 1 (error 0), where the recursion
// used to divide by 0. Frames of one and two sinusoids (no noise), Hann-windowed, whose matrices
// are singular up to rounding: before, order 30 gave errors of 0 or below with coefficients up
// to 1e20 or NaN; now every coefficient is finite, the error positive and at least the limit,
// and the model still peaks at the sinusoid.
TEST(LinearPrediction, SingularAutocorrelationStopsAtTheOrderItHolds)
{
    for (const double w : {0.3, 1.1, 2.5})
    {
        LpcVec r(31), a(31, 7.0);
        for (int j = 0; j <= 30; ++j)
            r[j] = 0.5 * std::cos(w * j);
        const double err = zorevi::sig_proc::levinson(r, a);
        EXPECT_NEAR(err, 0.5 * std::sin(w) * std::sin(w), 1e-15) << w;
        EXPECT_EQ(a[0], 1.0);
        EXPECT_NEAR(a[1], -std::cos(w), 1e-15) << w;
        for (int j = 2; j <= 30; ++j)
            EXPECT_EQ(a[j], 0.0) << w << " " << j;
    }
    // The same limit at order 1: a constant's autocorrelation leaves only A(z) = 1 and E = r0.
    LpcVec flat(5, 2.0), af(5, 7.0);
    EXPECT_EQ(zorevi::sig_proc::levinson(flat, af), 2.0);
    for (int j = 1; j < 5; ++j)
        EXPECT_EQ(af[j], 0.0);

    struct Tone
    {
        double f1, a1, f2, a2;
    } tones[] = {{440, 0.5, 0, 0}, {97, 0.5, 0, 0}, {3100, 0.5, 0, 0}, {220, 0.5, 1330, 0.2}};
    for (const Tone& t : tones)
    {
        const int n = 1024;
        LpcVec x(n), coefs, work;
        for (int i = 0; i < n; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
            x[i] = static_cast<float>(hann * (t.a1 * std::sin(2 * M_PI * t.f1 * i / 48000) +
                                              t.a2 * std::sin(2 * M_PI * t.f2 * i / 48000 + 1)));
        }
        double r0 = 0;
        for (int i = 0; i < n; ++i)
            r0 += x[i] * x[i] / n;
        for (const int p : {12, 30, 200})
        {
            const double err = zorevi::sig_proc::lpc(x, p, coefs, work, nullptr);
            ASSERT_EQ(coefs.size(), p + 1);
            EXPECT_GE(err, zorevi::sig_proc::kLpcLeastRelativeError * r0 * (1 - 1e-9)) << t.f1 << " p " << p;
            EXPECT_LT(err, 1e-3 * r0) << t.f1 << " p " << p;  // the sinusoids are modelled
            double largest = 0;
            for (double c : coefs)
            {
                ASSERT_TRUE(std::isfinite(c)) << t.f1 << " p " << p;
                largest = std::max(largest, std::fabs(c));
            }
            EXPECT_LT(largest, 1e3) << t.f1 << " p " << p;
            // The envelope 1/|A(f)| peaks at each sinusoid: its largest value within 5 % of the
            // frequency lies at least 20 dB above its value an octave away.
            auto level = [&](double f) {
                double re = 0, im = 0;
                for (int j = 0; j <= p; ++j)
                {
                    re += coefs[j] * std::cos(2 * M_PI * f * j / 48000);
                    im -= coefs[j] * std::sin(2 * M_PI * f * j / 48000);
                }
                return -10 * std::log10(re * re + im * im);
            };
            for (const double f : {t.f1, t.f2})
            {
                if (f == 0)
                    continue;
                double top = -INFINITY;
                for (double g = 0.95 * f; g <= 1.05 * f; g += 0.001 * f)
                    top = std::max(top, level(g));
                EXPECT_GT(top - 20, std::max(level(f / 2), level(f * 2))) << f << " p " << p;
            }
        }
    }
}
