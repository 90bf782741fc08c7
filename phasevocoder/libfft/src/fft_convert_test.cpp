/*
 * Checks the spectrum conversions and the phase detrending against small hand-worked spectra and
 * by round trips. Calls switch between the C++ overloads and the lf_ entry points, in float and in
 * double, and many pass one array as both input and output. Arrays converted in place from packed
 * to polar form have two spare values at the end, since n values grow to n + 2.
 */
#include "libfft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

TEST(FftConvert, PolarAndCartesianPairs)
{
    const std::vector<double> cart = {0, 0, -1, 0, 0, 1};
    std::vector<double> pol(6);
    libfft::cartopol(cart.data(), cart.data() + 6, pol.data());
    EXPECT_EQ(pol, (std::vector<double>{0, 0, 1, M_PI, 1, M_PI / 2}));
    std::vector<double> back(6);
    lf_poltocar_d(pol.data(), pol.data() + 6, back.data());
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(back[i], cart[i], 1e-15);

    // The second pair is (-0, 0), for which atan2 would return π. The expected phase of 0 shows
    // that a zero amplitude does not take its phase from atan2.
    std::vector<float> f = {3, 4, -0.0f, 0};
    lf_cartopol_f(f.data(), f.data() + 4, f.data());
    EXPECT_FLOAT_EQ(f[0], 5);
    EXPECT_FLOAT_EQ(f[1], std::atan2(4.0f, 3.0f));
    EXPECT_EQ(f[3], 0.0f);
    // A NaN amplitude still goes through atan2.
    std::vector<float> nan = {NAN, 1};
    libfft::cartopol(nan.data(), nan.data() + 2, nan.data());
    EXPECT_TRUE(std::isnan(nan[0]));
    EXPECT_TRUE(std::isnan(nan[1]));
}

TEST(FftConvert, PackedSpectrumToPolarAndBack)
{
    // Packed with n = 4: X[0] = -2, X[2] = 3, X[1] = 0 + 1i, then two spare values. The negative
    // DC becomes amplitude 2 with phase π, and the Nyquist value moves from slot 1 to the last
    // pair.
    std::vector<float> spectrum = {-2, 3, 0, 1, 0, 0};
    libfft::carpactopol(spectrum.data(), spectrum.data() + 4, spectrum.data()); // in place, n + 2 values
    const float pi = float(M_PI);
    EXPECT_EQ(spectrum, (std::vector<float>{2, pi, 1, pi / 2, 3, 0}));
    std::vector<float> packed(4);
    libfft::poltocarpac(spectrum.data(), spectrum.data() + 6, packed.data());
    EXPECT_FLOAT_EQ(packed[0], -2);
    EXPECT_FLOAT_EQ(packed[1], 3);
    // The cosine of the float nearest π/2 is about -4e-8 and not 0, hence the tolerance.
    EXPECT_NEAR(packed[2], 0, 1e-7);
    EXPECT_FLOAT_EQ(packed[3], 1);

    std::vector<double> negZero = {-0.0, 1, 2, 2, 0, 0};
    lf_carpactopol_d(negZero.data(), negZero.data() + 4, negZero.data());
    EXPECT_EQ(negZero[0], 0.0);
    // EXPECT_EQ treats -0 and 0 as equal, so signbit is needed to show that the amplitude keeps
    // the sign.
    EXPECT_TRUE(std::signbit(negZero[0]));
    EXPECT_EQ(negZero[1], 0.0);

    // A real FFT, polar and back reproduce the spectrum.
    std::vector<double> x(16), X(18);
    for (int i = 0; i < 16; ++i)
        x[i] = std::sin(0.4 * i) + 0.1 * i;
    ASSERT_EQ(lf_realfft_d(x.data(), X.data(), 16, 1), 1);
    const std::vector<double> ref(X.begin(), X.begin() + 16);
    lf_carpactopol_d(X.data(), X.data() + 16, X.data());
    lf_poltocarpac_d(X.data(), X.data() + 18, X.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(X[i], ref[i], 1e-13);
}

TEST(FftConvert, UnpackAndPack)
{
    std::vector<float> s = {10, -4, 1, 2, 3, 4, 0, 0};
    const std::vector<float> packed = s;
    lf_unpackrealfft_f(s.data(), 6);
    EXPECT_EQ(s, (std::vector<float>{10, 0, 1, 2, 3, 4, -4, 0}));
    lf_packrealfft_f(s.data(), 6);
    EXPECT_TRUE(std::equal(packed.begin(), packed.begin() + 6, s.begin()));
}

TEST(FftConvert, PhaseDetrendingOfComplexBins)
{
    // winSize 5, fftSize 8: bin k turns by k·π/2.
    std::vector<double> bins = {7, 9, 1, 0, 1, 0, 1, 0};
    std::vector<double> out(8);
    libfft::phdetrendc(bins.data(), bins.data() + 8, out.data(), 5, 8, 1);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 9);
    // Bins 1 to 3 start as 1 + 0i, so turns of 90, 180 and 270 degrees give i, -1 and -i.
    EXPECT_NEAR(out[2], 0, 1e-15);
    EXPECT_NEAR(out[3], 1, 1e-15);
    EXPECT_NEAR(out[4], -1, 1e-15);
    EXPECT_NEAR(out[5], 0, 1e-15);
    EXPECT_NEAR(out[6], 0, 1e-15);
    EXPECT_NEAR(out[7], -1, 1e-15);

    std::vector<float> values(66);
    for (int i = 0; i < 66; ++i)
        values[i] = std::cos(0.3f * i) + 0.2f;
    std::vector<float> copy(66);
    // A window of one sample gives d = 0, so the output must equal the input exactly.
    lf_phdetrendc_f(values.data(), values.data() + 66, copy.data(), 1, 64, 1);
    EXPECT_EQ(copy, values);
    std::vector<float> round = values;
    lf_phdetrendc_f(round.data(), round.data() + 66, round.data(), 47, 64, 1);
    lf_phdetrendc_f(round.data(), round.data() + 66, round.data(), 47, 64, -1);
    for (int i = 0; i < 66; ++i)
        EXPECT_NEAR(round[i], values[i], 1e-5);

    // The trend of a window of N samples at the frame start is e^(-i·k·π(N-1)/fftSize): removed.
    const int fft = 32, win = 21;
    std::vector<double> frame(fft, 0.0), spectrum(fft);
    // The impulse sits at sample 10, so bin k has phase -2π·k·10/32, which k·d with d = 20π/32
    // cancels.
    frame[(win - 1) / 2] = 1; // an impulse at the window centre has zero phase once detrended
    ASSERT_EQ(lf_realfft_d(frame.data(), spectrum.data(), fft, 1), 1);
    std::vector<double> cplx(fft + 2);
    std::copy(spectrum.begin(), spectrum.end(), cplx.begin());
    lf_unpackrealfft_d(cplx.data(), fft);
    lf_phdetrendc_d(cplx.data(), cplx.data() + fft + 2, cplx.data(), win, fft, 1);
    for (int k = 0; k <= fft / 2; ++k)
    {
        EXPECT_NEAR(cplx[2 * k], 1, 1e-12);
        EXPECT_NEAR(cplx[2 * k + 1], 0, 1e-12);
    }
}

TEST(FftConvert, PhaseVectorTrendAndWrap)
{
    std::vector<double> ph = {3 * M_PI / 2, 3 * M_PI / 2, 0.25};
    std::vector<double> out(3);
    // With d = 0 only the wrap is left: 3π/2 becomes -π/2 at index 1 but stays as it is at index
    // 0.
    libfft::phdetrendph(ph.data(), ph.data() + 3, 1, out.data(), 1, 1, 16, 1);
    EXPECT_EQ(out[0], 3 * M_PI / 2);
    EXPECT_NEAR(out[1], -M_PI / 2, 1e-15);
    EXPECT_NEAR(out[2], 0.25, 1e-15);

    // Strided, with the trend of a 9-sample window in a 16-point frame (π/2 per bin).
    std::vector<float> in = {0.5f, 99, 0.0f, 99, 3.0f, 99, -3.0f, 99};
    // The -1 filler exposes writes between output strides, as the 99s expose reads between input
    // strides.
    std::vector<float> o(12, -1);
    lf_phdetrendph_f(in.data(), in.data() + 8, 2, o.data(), 3, 9, 16, -1);
    EXPECT_FLOAT_EQ(o[0], 0.5f);
    EXPECT_NEAR(o[3], -M_PI / 2, 1e-6);
    EXPECT_NEAR(o[6], 3.0 - M_PI, 1e-6);
    // -3 - 3π/2 is about -7.71, below -π, so one full turn is added, giving about -1.43.
    EXPECT_NEAR(o[9], -3.0 - 3 * M_PI / 2 + 2 * M_PI, 1e-6);
    EXPECT_EQ(o[1], -1); // untouched between strides
    for (int k = 1; k < 4; ++k)
        EXPECT_LE(std::fabs(o[3 * k]), M_PI + 1e-6);
}

} // namespace
