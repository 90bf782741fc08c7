/*
 * Tests the filter design through its finished coefficient vector, which holds a gain and then b1,
 * b2, a1, a2 for each section. Designed() runs one design; the tests compare its vector with fixed
 * coefficients, with the vector of an equivalent request, or, through CascadeMagnitude(), with
 * expected gains at chosen frequencies. Exact vector equality is used where two requests must lead
 * to the same computation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "design/ZorvoDspButterworth.h"
#include "design/ZorvoDspButterworthFixture_test.h"

namespace legacy {
namespace zorvodsp {
namespace {

// |H| of a cascade vector at a frequency in Hz.
double CascadeMagnitude(const std::vector<float>& v, double frequency, double samplerate) {
    // This is z^-1 on the unit circle; 1000 Hz at a samplerate of 48000 Hz gives an angle of -2 pi
    // / 48, about -0.131 rad.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * frequency / samplerate);
    std::complex<double> h = v[0];
    // Steps by whole sections: with 5 elements k = 1 runs (4 < 5) and k = 5 stops (8 < 5 is
    // false).
    for (size_t k = 1; k + 3 < v.size(); k += 4) {
        const std::complex<double> num = 1.0 + static_cast<double>(v[k]) * z1 + static_cast<double>(v[k + 1]) * z1 * z1;
        const std::complex<double> den =
            1.0 + static_cast<double>(v[k + 2]) * z1 + static_cast<double>(v[k + 3]) * z1 * z1;
        h *= num / den;
    }
    return std::abs(h);
}

std::vector<float> Designed(uint32_t order, float f1, float f2, float fs, FilterType type) {
    std::vector<float> v;
    ButterworthDesign::DigitalDesign(v, order, f1, f2, fs, type);
    return v;
}

TEST(LegacyButterworth, PublishedCoefficientVectors) {
    struct Case {
        const char* name;
        uint32_t order;
        FilterType type;
        std::vector<float> expected;
    };
    // The rows can be checked by hand: lowpass 1 has gain 0.061512 x 2 / (1 - 0.876976) = 1 at 0
    // Hz, and order 0 still gives one section, all zeros behind a gain of 1.
    const Case cases[] = {
        {"highpass 2", 2, kHighpass, {0.911587f, -2, 1, -1.815341f, 0.831006f}},
        {"lowpass 1", 1, kLowpass, {0.061512f, 1, 0, -0.876976f, 0}},
        {"order 0", 0, kLowpass, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> v = Designed(c.order, 1000.0f, 0.0f, 48000.0f, c.type);
        ASSERT_EQ(v.size(), c.expected.size());
        for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.expected[i], 2e-6f) << "element " << i;
    }
}

TEST(LegacyButterworth, SectionShapesAndClamps) {
    // Highpass order 1: one first-order section; a1 is minus the digital pole.
    std::vector<float> v = Designed(1, 1000.0f, 0.0f, 48000.0f, kHighpass);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_FLOAT_EQ(v[1], -1.0f);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(v[4], 0.0f);
    // Highpass order 4: two (1, -2, 1) numerators.
    v = Designed(4, 1000.0f, 0.0f, 48000.0f, kHighpass);
    ASSERT_EQ(v.size(), 9u);
    // k is the b1 position of a section: 4 x 2 + 1 = 9 elements put the two sections at 1 and 5.
    for (size_t k : {1u, 5u}) {
        EXPECT_NEAR(v[k], -2.0f, 1e-6f);
        EXPECT_NEAR(v[k + 1], 1.0f, 1e-6f);
    }
    // Lowpass order 3: the second-order section (1, 2, 1) first, the first-order (1, 1, 0) last.
    v = Designed(3, 1000.0f, 0.0f, 48000.0f, kLowpass);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_NEAR(v[1], 2.0f, 1e-6f);
    EXPECT_NEAR(v[2], 1.0f, 1e-6f);
    EXPECT_NEAR(v[5], 1.0f, 1e-6f);
    EXPECT_EQ(v[6], 0.0f);
    EXPECT_EQ(v[8], 0.0f);

    EXPECT_EQ(Designed(2, 5.0f, 0.0f, 48000.0f, kLowpass), Designed(2, 10.0f, 0.0f, 48000.0f, kLowpass));
    // At 96000 Hz the samplerate limit is 47040 Hz, so it is the fixed 22050 Hz limit that acts
    // here.
    EXPECT_EQ(Designed(2, 30000.0f, 0.0f, 96000.0f, kLowpass), Designed(2, 22050.0f, 0.0f, 96000.0f, kLowpass));
    const FilterType seven = 7;
    EXPECT_EQ(Designed(3, 700.0f, 0.0f, 44100.0f, seven), Designed(3, 700.0f, 0.0f, 44100.0f, kLowpass));
    // Band edges in either order; bands of order n have n sections.
    for (FilterType type : {kBandpass, kBandstop}) {
        const std::vector<float> band = Designed(3, 500.0f, 2000.0f, 48000.0f, type);
        // A band design of order 3 has six poles, paired into three sections: 4 x 3 + 1 = 13.
        EXPECT_EQ(band.size(), 13u);
        EXPECT_EQ(band, Designed(3, 2000.0f, 500.0f, 48000.0f, type));
    }
    // Equal band edges: the upper prewarped edge 1 % above the lower one, a narrow finite band.
    const std::vector<float> narrow = Designed(1, 1000.0f, 1000.0f, 48000.0f, kBandpass);
    for (float x : narrow) EXPECT_TRUE(std::isfinite(x));
    // 1000 Hz is the lower edge of the narrow band, where a Butterworth response is down to
    // sqrt(0.5).
    EXPECT_NEAR(CascadeMagnitude(narrow, 1000.0, 48000.0), std::sqrt(0.5), 1e-3);
}

TEST(LegacyButterworth, EdgesAboveHalfTheSamplerateStayBelowIt) {
    // 22050 Hz at 32 kHz would fold over: the edge is kept at 0.49 x samplerate.
    const std::vector<float> v = Designed(2, 22050.0f, 0.0f, 32000.0f, kLowpass);
    EXPECT_EQ(v, Designed(2, 0.49f * 32000.0f, 0.0f, 32000.0f, kLowpass));
    for (float x : v) EXPECT_TRUE(std::isfinite(x));
    EXPECT_NEAR(CascadeMagnitude(v, 0.49 * 32000.0, 32000.0), std::sqrt(0.5), 1e-2);
}

TEST(LegacyButterworth, MagnitudesMatchScipyDesigns) {
    for (const butterworthfixture::Case& c : butterworthfixture::Cases()) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " order " << c.order << " fs " << c.samplerate);
        const std::vector<float> v = Designed(c.order, c.frequency1, c.frequency2, c.samplerate, c.type);
        // Lowpass and highpass pair their poles, with an odd one left alone: order 3 gives (3 + 1)
        // / 2 = 2 sections. The band types double the poles, so order 3 gives 3.
        const size_t sections = c.type >= 2 ? c.order : (c.order + 1) / 2;
        ASSERT_EQ(v.size(), 4 * sections + 1);
        for (size_t i = 0; i < c.frequencies.size(); ++i) {
            const double expected = c.magnitudes[i];
            // At a band-stop notch both designs only leave rounding residue.
            if (c.type == kBandstop && expected < 1e-3) {
                EXPECT_LT(CascadeMagnitude(v, c.frequencies[i], c.samplerate), 1e-3) << "at " << c.frequencies[i] << " Hz";
                continue;
            }
            // The relative part governs large values and the fixed part small ones: an expected 1
            // allows 0.00202, an expected 0.0001 allows 0.0000202.
            EXPECT_NEAR(CascadeMagnitude(v, c.frequencies[i], c.samplerate), expected, 2e-3 * expected + 2e-5)
                << "at " << c.frequencies[i] << " Hz";
        }
    }
}

}  // namespace
}  // namespace zorvodsp
}  // namespace legacy
