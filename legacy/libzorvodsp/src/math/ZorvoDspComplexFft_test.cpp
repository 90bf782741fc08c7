/*
 * Runs the inverse transform at sizes 1 to 256 against closed forms for unit impulses and a direct
 * sum in double precision, then compares an in-place run with a separate-output run on the same
 * object.
 */
#include "math/ZorvoDspComplexFft.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

TEST(LegacyComplexFft, InverseTransforms) {
    for (uint32_t n : {1u, 2u, 4u, 8u, 64u, 256u}) {
        SCOPED_TRACE(n);
        ComplexFft fft(n);
        // A delta at 0: 1/N everywhere; at 1: (1/N) exp(2 pi i n / N).
        std::vector<Complex<float>> in(n), out(n);
        in[0] = Complex<float>(1.0f, 0.0f);
        EXPECT_EQ(fft.Inverse(out.data(), in.data()), 2 * n);
        for (const auto& v : out) {
            EXPECT_FLOAT_EQ(v.re, 1.0f / static_cast<float>(n));
            // Exact, because the butterflies only add, subtract and multiply zeros here; a
            // negative zero also compares equal.
            EXPECT_EQ(v.im, 0.0f);
        }
        // Size 1 has no in[1]; the direct sum and the repeat check below are skipped for it as
        // well.
        if (n < 2) continue;
        in[0] = Complex<float>();
        in[1] = Complex<float>(1.0f, 0.0f);
        fft.Inverse(out.data(), in.data());
        for (uint32_t t = 0; t < n; ++t) {
            const double angle = 2.0 * std::numbers::pi * t / n;
            EXPECT_NEAR(out[t].re, std::cos(angle) / n, 1e-7) << t;
            EXPECT_NEAR(out[t].im, std::sin(angle) / n, 1e-7) << t;
        }

        // Any input against the direct sum in double precision; in place; repeatable.
        std::vector<Complex<float>> x(n);
        for (uint32_t k = 0; k < n; ++k)
            x[k] = Complex<float>(std::sin(0.7f * static_cast<float>(k)), std::cos(1.3f * static_cast<float>(k * k)));
        std::vector<Complex<float>> y = x;
        fft.Inverse(y.data());
        for (uint32_t t = 0; t < n; ++t) {
            std::complex<double> sum = 0.0;
            for (uint32_t k = 0; k < n; ++k)
                sum += std::complex<double>(x[k].re, x[k].im) *
                       std::polar(1.0, 2.0 * std::numbers::pi * static_cast<double>(k) * t / n);
            // The reference sum is unscaled until here, while Inverse already includes the 1/N.
            sum /= n;
            EXPECT_NEAR(y[t].re, sum.real(), 1e-5) << t;
            EXPECT_NEAR(y[t].im, sum.imag(), 1e-5) << t;
        }
        std::vector<Complex<float>> again(n);
        fft.Inverse(again.data(), x.data());
        for (uint32_t t = 0; t < n; ++t) {
            // Exact equality: the same input must give the same bits, whatever the previous call
            // left in the work buffer.
            EXPECT_EQ(again[t].re, y[t].re);
            EXPECT_EQ(again[t].im, y[t].im);
        }
    }
}

}  // namespace
}  // namespace legacy::zorvodsp
