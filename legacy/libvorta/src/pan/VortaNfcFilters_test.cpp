/*
 * Checks the taps of the distance compensation and of the high-pass filters against formulas
 * evaluated apart from the filter code. NfcTapsResponse turns a tap vector into its complex
 * response at one frequency, and BesselTerm supplies the analog reference for the compensation
 * ratio. The first test compares designs with that ratio, the second covers equal distances,
 * clamping and block processing, and the third covers high-pass cutoffs and redesigns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "pan/VortaNfcFilters.h"

namespace legacy {
namespace Vorta {
namespace {

// Taps hold one overall gain followed by four values per biquad, b1, b2, a1, a2, with b0 and a0
// fixed at 1. Order 3 therefore takes 1 + 2 * 4 = 9 taps. The template sends float and double taps
// through the same double arithmetic.
template <typename T>
std::complex<double> NfcTapsResponse(const std::vector<T>& taps, double omega) {
    const std::complex<double> z1 = std::polar(1.0, -omega);
    std::complex<double> h = static_cast<double>(taps[0]);
    for (size_t k = 1; k + 3 < taps.size(); k += 4)
        h *= (1.0 + static_cast<double>(taps[k]) * z1 + static_cast<double>(taps[k + 1]) * z1 * z1) /
             (1.0 + static_cast<double>(taps[k + 2]) * z1 + static_cast<double>(taps[k + 3]) * z1 * z1);
    return h;
}

// F_l(x) = sum over k of (l+k)! / ((l-k)! k!) (1 / (2 j x))^k.
std::complex<double> BesselTerm(int l, double x) {
    std::complex<double> sum = 0.0;
    // Needs x > 0, so the 0 Hz gain is tested as a power of the distance ratio instead. For l = 1
    // the sum is 1 + 1 / (j x).
    const std::complex<double> u = 1.0 / (std::complex<double>(0.0, 2.0) * x);
    for (int k = 0; k <= l; ++k)
        sum += std::tgamma(l + k + 1.0) / (std::tgamma(l - k + 1.0) * std::tgamma(k + 1.0)) * std::pow(u, k);
    return sum;
}

TEST(LegacyNfcFilters, CompensationMatchesTheAnalogRatio) {
    const double fs = 48000.0, c = static_cast<double>(343.2f);
    struct Case {
        unsigned order;
        float distance, radius;
    };
    // Distances lie on both sides of the radius, giving cuts and boosts: order 1 at 2 m with a 1 m
    // radius has gain 0.5 at 0 Hz, order 5 at 0.3 m with a 2 m radius about 13169.
    const Case cases[] = {{1, 2.0f, 1.0f}, {2, 0.5f, 1.0f}, {3, 0.7f, 1.5f}, {4, 3.0f, 1.0f}, {5, 0.3f, 2.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.order);
        NFCHOAFilterBank bank(k.order);
        bank.SetSamplerate(static_cast<float>(fs));
        bank.SetSpeakerRadius(k.radius, true);
        bank.SetSourceDistance(k.distance, true);
        const NFCHOAFilterModeling& model = bank.GetModel(k.order);
        ASSERT_EQ(model.taps.size(), 4 * ((k.order + 1) / 2) + 1);
        // (R / rho)^l at 0 Hz, 1 at Nyquist: exact in the double taps; the float taps of poles
        // this close to z = 1 move the DC gain by a few 1e-4.
        const double dc = std::pow(static_cast<double>(k.radius) / k.distance, k.order);
        EXPECT_NEAR(std::abs(NfcTapsResponse(model.tapsDouble, 0.0)), dc, 1e-9 * dc);
        EXPECT_NEAR(std::abs(NfcTapsResponse(model.taps, 0.0)), dc, 1e-3 * dc);
        EXPECT_NEAR(std::abs(NfcTapsResponse(model.tapsDouble, M_PI)), 1.0, 1e-9);
        for (double f : {50.0, 300.0, 2000.0, 9000.0}) {
            const double omega = 2.0 * M_PI * f / fs;
            // The bilinear transform bends the frequency axis, so the analog ratio has to be read
            // at the warped frequency: 9000 Hz at 48 kHz corresponds to about 10209 Hz in the
            // analog domain.
            const double analog = 2.0 * fs * std::tan(omega / 2.0);
            const std::complex<double> expected =
                BesselTerm(static_cast<int>(k.order), analog * k.distance / c) /
                BesselTerm(static_cast<int>(k.order), analog * k.radius / c);
            EXPECT_NEAR(std::abs(NfcTapsResponse(model.tapsDouble, omega)), std::abs(expected),
                        1e-7 * std::abs(expected)) << f;
            EXPECT_NEAR(std::abs(NfcTapsResponse(model.taps, omega)), std::abs(expected), 1e-3 * std::abs(expected))
                << f;
        }
        // An odd order leaves one first-order section, stored last in a full group of four with b2
        // and a2 at zero.
        if (k.order % 2 == 1) {
            EXPECT_EQ(model.taps[model.taps.size() - 3], 0.0f);
            EXPECT_EQ(model.taps.back(), 0.0f);
        }
    }
}

TEST(LegacyNfcFilters, EqualDistancesClampsAndProcessing) {
    NFCHOAFilterBank bank(3);
    bank.SetSpeakerRadius(1.0f, true);
    bank.SetSourceDistance(1.0f, true);
    for (unsigned l = 1; l <= 3; ++l) {
        const std::vector<float>& taps = bank.GetModel(l).taps;
        EXPECT_FLOAT_EQ(taps[0], 1.0f);
        // With equal distances the ratio is 1, so every numerator coefficient has to match its
        // denominator partner exactly.
        for (size_t k = 1; k + 3 < taps.size(); k += 4) {
            EXPECT_EQ(taps[k], taps[k + 2]);
            EXPECT_EQ(taps[k + 1], taps[k + 3]);
        }
    }
    for (float d : {0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN(), 0.1f}) {
        bank.SetSourceDistance(d, true);
        EXPECT_EQ(bank.GetModel(2).sourceDistance, static_cast<double>(0.2f)) << d;
    }
    bank.SetSourceDistance(std::numeric_limits<float>::infinity(), true);
    for (float x : bank.GetModel(3).taps) EXPECT_TRUE(std::isfinite(x));

    // Driven as a processor: a constant input settles at (R / rho)^l on output l.
    NFCHOAFilterBank driven(2);
    driven.SetSamplerate(48000.0f);
    driven.SetBlockSize(64);
    driven.SetSpeakerRadius(1.0f, true);
    driven.SetSourceDistance(0.5f, true);
    const int16_t flags[] = {1, 1, 1, 1};
    driven.SetConnections(flags);
    std::vector<float> in(64, 1.0f), out0(64), out1(64), out2(64);
    const float* inputs[] = {in.data()};
    float* outputs[] = {out0.data(), out1.data(), out2.data()};
    // 3000 blocks of 64 samples are 4 s at 48 kHz, enough for the poles near z = 1 to settle.
    for (int block = 0; block < 3000; ++block) driven.Process(outputs, inputs, 64);
    EXPECT_EQ(out0[63], 1.0f);
    EXPECT_NEAR(out1[63], 2.0f, 2e-2f);
    EXPECT_NEAR(out2[63], 4.0f, 4e-2f);
}

TEST(LegacyNfcFilters, HighPassCutoffsAndDesigns) {
    struct Case {
        unsigned order, dimension;
        float distance, cutoff;
    };
    // The cutoff is inversely proportional to the distance: order 1 in 3D gives 98 Hz at 1 m and 5
    // * 98 = 490 Hz at 0.2 m.
    const Case cases[] = {{1, 3, 1.0f, 98.0f}, {1, 2, 1.0f, 77.1f}, {3, 3, 0.5f, 425.0f}, {1, 3, 0.2f, 490.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(NFCHOAHighPassCutoff(c.order, c.dimension, c.distance), c.cutoff, 0.1f);
    EXPECT_EQ(NFCHOAHighPassCutoffFactor(2, 4), 0.0f);

    NFCHOAHighPassFilterBank bank(3, 3);
    bank.SetSamplerate(48000.0f);
    bank.SetDistance(0.5f, true);
    for (unsigned l = 1; l <= 3; ++l) {
        const std::vector<float>& taps = bank.GetHighPass(l).GetTaps();
        ASSERT_EQ(taps.size(), 4 * ((l + 1) / 2) + 1);
        // Butterworth: -3 dB at the cutoff, 1 at Nyquist.
        const double fc = NFCHOAHighPassCutoff(l, 3, 0.5f);
        EXPECT_NEAR(std::abs(NfcTapsResponse(taps, 2.0 * M_PI * fc / 48000.0)), std::sqrt(0.5), 1e-3);
        EXPECT_NEAR(std::abs(NfcTapsResponse(taps, M_PI)), 1.0, 1e-4);
    }
    // The samplerate change redesigned the filters at once for the new rate.
    const std::vector<float> before = bank.GetHighPass(2).GetTaps();
    // Setting the same distance again must reproduce the same taps. The distance of 0 further down
    // is raised to 0.2 m, which moves the cutoff up by 0.5 / 0.2 = 2.5 and so changes them.
    bank.SetDistance(0.5f, false);
    EXPECT_EQ(bank.GetHighPass(2).GetTaps(), before);
    bank.SetDistance(0.0f, false);
    EXPECT_EQ(bank.GetHighPass(2).GetDistance(), 0.2f);
    EXPECT_NE(bank.GetHighPass(2).GetTaps(), before);
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
