/*
 * Checks the ambisonic encoders against closed-form gains, and the harmonic routines beneath them
 * against known constants and against each other. Most gain checks call Convert directly through
 * EncodedGains, which leaves out stored positions and the gain ramp. The remaining tests build
 * panners through Pan::Create to cover the accepted channel counts, the information text and whole
 * blocks of processing with extreme positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harmonics/ZorvoDspHoaConventions.h"
#include "harmonics/ZorvoDspSphericalHarmonics.h"
#include "pan/VortaAmbisonicPanning.h"
#include "pan/VortaPanningTypes.h"
#include "pan/VortaSimplePanners.h"

namespace legacy {
namespace Vorta {
namespace {

using zorvodsp::Point3;

// Every channel starts at -99, a value no encoder here should give, so a channel that Convert
// fails to write shows up in the comparison.
std::vector<float> EncodedGains(AmplitudePanning& panner, const Point3& p) {
    std::vector<float> gains(static_cast<size_t>(panner.GetNumSpeakers()), -99.0f);
    panner.Convert(p, gains.data(), 0);
    return gains;
}

// The expected list may be shorter than the gains, in which case the remaining channels go
// unchecked. The size assertion leaves only this helper when it fails, before an index could run
// past the gains.
void ExpectGainsNear(const std::vector<float>& gains, const std::vector<float>& expected, float tol) {
    ASSERT_GE(gains.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(gains[k], expected[k], tol) << "channel " << k;
}

// Covers the axes, the origin and a position off the unit sphere. The origin must encode like (1,
// 0, 0), since both have azimuth and elevation 0, and (0, 3, 0) shows that distance does not
// change the gains.
TEST(LegacyAmbisonicPanning, BFormatGains) {
    struct Case {
        int channels;
        Point3 position;
        std::vector<float> expected;
    };
    // This is sqrt(2/3), the horizontal factor of the 3-channel form.
    const float s = 0.816497f;
    const Case cases[] = {
        {4, Point3::Cartesian(1, 0, 0), {0.57735f, 1.41421f, 0, 0}},
        {4, Point3::Cartesian(0, 0, 1), {0.57735f, 0, 0, 1.41421f}},
        {4, Point3::Cartesian(0, 0, 0), {0.57735f, 1.41421f, 0, 0}},
        {4, Point3::Cartesian(0, 3, 0), {0.57735f, 0, 1.41421f, 0}},
        {3, Point3::Cartesian(0, 1, 0), {0.57735f, 0, s}},
        {3, Point3::Cartesian(0, 0, 1), {1, 0, 0}},
    };
    for (const Case& c : cases) {
        AmbisonicPanning panner(1, c.channels);
        ExpectGainsNear(EncodedGains(panner, c.position), c.expected, 1e-5f);
    }
    // Index 3 is valid for four outputs and out of range for three, so the same index must give
    // "Z" in one panner and an empty name in the other.
    AmbisonicPanning four(1, 4), three(1, 3);
    EXPECT_FALSE(four.Is2DPanner());
    EXPECT_TRUE(three.Is2DPanner());
    EXPECT_EQ(four.GetOutputDescription(3).c_str(), std::string("Z"));
    EXPECT_EQ(four.GetOutputDescription(4).c_str(), std::string(""));
    EXPECT_EQ(three.GetOutputDescription(3).c_str(), std::string(""));
    EXPECT_EQ(three.GetOutputDescription(-1).c_str(), std::string(""));
    // The 3-channel form keeps unit power whatever the elevation.
    const std::vector<float> g = EncodedGains(three, Point3::Cartesian(1, 1, 1));
    // For (1, 1, 1) the squared cosine of the elevation is 2/3, so X^2 + Y^2 = 2/3 x 2/3 = 4/9 and
    // W^2 = 1 - 4/9 = 5/9.
    EXPECT_NEAR(g[0] * g[0] + g[1] * g[1] + g[2] * g[2], 1.0f, 1e-6f);
}

TEST(LegacyAmbisonicPanning, HoaOrdersNormalisationsAndChannelOrder) {
    // First-order ACN channels run W, Y, Z, X, unlike the W, X, Y, Z of the B-format panner: a
    // source on the x axis fills channel 3 and one on the y axis channel 1.
    HOA3DPanning first(1, 4);
    ExpectGainsNear(EncodedGains(first, Point3::Cartesian(1, 0, 0)), {1, 0, 0, 1}, 1e-6f);
    ExpectGainsNear(EncodedGains(first, Point3::Cartesian(0, 1, 0)), {1, 1, 0, 0}, 1e-6f);

    HOA3DPanning third(1, 16);
    EXPECT_EQ(third.GetOrder(), 3);
    EXPECT_EQ(third.GetNormalization(), zorvodsp::SN3D);
    // Codes 2 and 4 are the two-dimensional SN2D and N2D, and 9 is outside the range of codes;
    // each must leave a 3-D panner on SN3D.
    for (int code : {2, 4, 9}) {
        third.SetEncodingNormalization(code);
        EXPECT_EQ(third.GetNormalization(), zorvodsp::SN3D) << code;
    }
    third.SetEncodingNormalization(zorvodsp::N3D);
    EXPECT_EQ(third.GetNormalization(), zorvodsp::N3D);
    // Channel 2 is the harmonic (1, 0), which is 1 at the zenith in SN3D; N3D multiplies it by
    // sqrt(2l + 1) = sqrt(3).
    EXPECT_NEAR(EncodedGains(third, Point3::Cartesian(0, 0, 1))[2], std::sqrt(3.0f), 1e-5f);
    EXPECT_EQ(third.GetOutputDescription(16).c_str(), std::string("dumpout"));
    EXPECT_EQ(third.GetOutputDescription(-1).c_str(), std::string("dumpout"));

    HOA2DPanning planar(1, 7);
    EXPECT_EQ(planar.GetOrder(), 3);
    EXPECT_EQ(planar.GetNormalization(), zorvodsp::SN2D);
    // The name goes through the overload inherited from Pan and must meet the same rule as a code:
    // N3D is not usable in 2-D, so SN2D stays.
    planar.SetEncodingNormalization(std::string("N3D"));
    EXPECT_EQ(planar.GetNormalization(), zorvodsp::SN2D);
    // SN2D horizontal: 1, sin phi, cos phi, sin 2 phi, cos 2 phi, sin 3 phi, cos 3 phi; an elevated
    // source scales order l by cos^l of its elevation.
    const double phi = 0.7, delta = 0.4;
    const Point3 flat = Point3::Cartesian(static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi)), 0);
    const Point3 raised = Point3::Cartesian(static_cast<float>(std::cos(phi) * std::cos(delta)),
                                            static_cast<float>(std::sin(phi) * std::cos(delta)),
                                            static_cast<float>(std::sin(delta)));
    const std::vector<float> g = EncodedGains(planar, flat);
    const std::vector<float> e = EncodedGains(planar, raised);
    EXPECT_NEAR(g[0], 1.0f, 1e-6f);
    // Degree -l sits at channel 2l - 1 and degree +l at 2l, so l = 3 reads channels 5 and 6. For
    // the raised source the cosine channel of order 3 shrinks by cos(0.4)^3, about 0.781.
    for (int l = 1; l <= 3; ++l) {
        EXPECT_NEAR(g[static_cast<size_t>(2 * l - 1)], std::sin(l * phi), 1e-5) << l;
        EXPECT_NEAR(g[static_cast<size_t>(2 * l)], std::cos(l * phi), 1e-5) << l;
        EXPECT_NEAR(e[static_cast<size_t>(2 * l)], std::cos(l * phi) * std::pow(std::cos(delta), l), 1e-5) << l;
    }
}

// Tests both sides of each limit, since the switch to double happens strictly above it. The
// channel counts are 441 and 484 in 3-D, 51 and 53 in 2-D.
TEST(LegacyAmbisonicPanning, DoublePrecisionAboveOrder20And25) {
    struct Case {
        int dimension, order;
        bool doublePrecision;
    };
    const Case cases[] = {{3, 20, false}, {3, 21, true}, {2, 25, false}, {2, 26, true}};
    for (const Case& c : cases) {
        const int channels = zorvodsp::HoaNumChannels(c.order, c.dimension);
        std::unique_ptr<HOAPanning> panner;
        if (c.dimension == 3)
            panner = std::make_unique<HOA3DPanning>(1, channels);
        else
            panner = std::make_unique<HOA2DPanning>(1, channels);
        EXPECT_EQ(panner->UsesDoublePrecision(), c.doublePrecision) << c.dimension << " " << c.order;
        // Either way W is 1 and the first-order horizontal harmonic cos(phi) (degree +1).
        const std::vector<float> g = EncodedGains(*panner, Point3::Cartesian(0.6f, 0.8f, 0));
        EXPECT_NEAR(g[0], 1.0f, 1e-6f);
        // The position has unit length, so cos(phi) is simply its x, 0.6. Degree +1 of order 1 is
        // channel 3 in ACN order and channel 2 in the two-dimensional order.
        EXPECT_NEAR(g[c.dimension == 3 ? 3u : 2u], 0.6f, 1e-6f);
    }
}

TEST(LegacyAmbisonicPanning, HarmonicsInDoublePrecision) {
    const Point3 p = Point3::Cartesian(0.3f, -0.5f, 0.8f);
    // The unnormalised constant harmonic is 1 / sqrt(4 pi), about 0.2820948; FuMa gives W the
    // value 1 / sqrt(2).
    EXPECT_NEAR(zorvodsp::SphericalHarmonicAtDouble(0, 0, p, zorvodsp::Unnormalized), 0.2820948, 1e-7);
    EXPECT_NEAR(zorvodsp::SphericalHarmonicAtDouble(0, 0, p, zorvodsp::FuMa), 0.7071068, 1e-7);
    // Codes 1 and 2 are SN3D and SN2D. For l = m = 2 the factor is 2 / sqrt(3); for m = 1 it is 0,
    // as the two-dimensional normalisations cover only |m| = l. An unknown code on either side
    // gives a neutral 1.
    EXPECT_NEAR(zorvodsp::NormalizationConversionFactor(2, 2, 1, 2), 1.1547005, 1e-7);
    EXPECT_EQ(zorvodsp::NormalizationConversionFactor(2, 1, 1, 2), 0.0);
    EXPECT_EQ(zorvodsp::NormalizationConversionFactor(2, 1, 9, 1), 1.0);
    EXPECT_EQ(zorvodsp::NormalizationConversionFactor(2, 1, 1, -3), 1.0);
    // A degree beyond the order gives 0, and so does FuMa at order 4, since that convention stops
    // at order 3.
    EXPECT_EQ(zorvodsp::SphericalHarmonicAtDouble(2, 3, p, zorvodsp::SN3D), 0.0);
    EXPECT_EQ(zorvodsp::SphericalHarmonicAtDouble(4, 1, p, zorvodsp::FuMa), 0.0);
    EXPECT_NEAR(zorvodsp::SqrtTwoLPlusOne(70), std::sqrt(141.0), 1e-12);
    // The double routines compute the same functions as the (tested) float ones.
    for (int code = 0; code <= 6; ++code) {
        std::vector<double> wide;
        std::vector<zorvodsp::Complex<double>> workWide;
        std::vector<float> narrow;
        std::vector<zorvodsp::Complex<float>> work;
        // Order 8 gives 81 values per code. The tolerance below is absolute up to magnitude 1 and
        // relative above it, because the size of the values differs between normalisations.
        zorvodsp::SphericalHarmonicsAtDouble(wide, workWide, 8, p, code);
        zorvodsp::SphericalHarmonicsAt(narrow, work, 8, p, code);
        ASSERT_EQ(wide.size(), narrow.size());
        for (size_t k = 0; k < wide.size(); ++k)
            EXPECT_NEAR(wide[k], narrow[k], 2e-6 * std::max(1.0, std::fabs(wide[k]))) << "code " << code << " " << k;
    }
    // The 2-D evaluator's channel order: (0,0), (1,-1), (1,1), (2,-2), (2,2), (3,-3), (3,3).
    zorvodsp::SphericalHarmonics planar(3, 2, zorvodsp::SN3D, zorvodsp::PrecisePrecision);
    std::vector<double> values;
    planar.EvaluateDouble(values, p);
    // In two dimensions only the harmonics with |degree| = order are kept, so the order can be
    // recovered as the absolute value of the degree. The reference call passes code 1, the SN3D
    // given to the evaluator.
    const int degrees[] = {0, -1, 1, -2, 2, -3, 3};
    ASSERT_EQ(values.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const int l = std::abs(degrees[i]);
        EXPECT_NEAR(values[static_cast<size_t>(i)], zorvodsp::SphericalHarmonicAtDouble(l, degrees[i], p, 1), 1e-12);
    }
}

TEST(LegacyAmbisonicPanning, InformationLinesAndModes) {
    // The factory returns a base pointer; the cast proves that 16 channels of "hoa3d" give the
    // real encoder and not the null panner.
    std::unique_ptr<Pan> panner(Pan::Create(1, 16, "hoa3d", "direct"));
    ASSERT_NE(dynamic_cast<HOA3DPanning*>(panner.get()), nullptr);
    std::vector<std::string> lines;
    panner->PrintInfos(lines);
    const std::vector<std::string> expected = {"panning type : hoa3d",       "panning subtype : direct",
                                               "order : 3",                  "encoding norm : SN3D",
                                               "nfc compensation : false",   "nfc high pass : false",
                                               "nfc speakers radius : 1 m",  "computation mode : precise"};
    EXPECT_EQ(lines, expected);
    std::ostringstream text;
    // Values outside the known ones must still print: normalisation 12 has an empty name, which
    // leaves a space at the end of that line, and mode 7 reads as precise.
    HoaEncodingInfos infos;
    infos.nfcSpeakersRadius = 1.5f;
    infos.computationMode = 7;
    infos.normalization = 12;
    infos.Print(text);
    EXPECT_EQ(text.str(),
              "order : 0\nencoding norm : \nnfc compensation : false\nnfc high pass : false\n"
              "nfc speakers radius : 1.5 m\ncomputation mode : precise\n");

    // A mode change keeps the current gains until the next position update.
    auto* hoa = dynamic_cast<HOA3DPanning*>(panner.get());
    hoa->SetSourcePosition(0, Point3::Cartesian(0.3f, 0.2f, 0.9f), true, true);
    // The gains are copied, as GetTargetGains gives a pointer into the panner and comparing the
    // row with itself would prove nothing.
    const std::vector<float> before(hoa->GetTargetGains(0), hoa->GetTargetGains(0) + 16);
    hoa->SetHoaComputationMode(std::string("fast"));
    EXPECT_EQ(std::vector<float>(hoa->GetTargetGains(0), hoa->GetTargetGains(0) + 16), before);
    // The reported mode is read from the evaluator, so it changes at once although the gains have
    // not. PrintInfos clears the vector first, which allows its reuse here.
    hoa->PrintInfos(lines);
    EXPECT_EQ(lines.back(), "computation mode : fast");

    struct Case {
        int speakers;
        const char* type;
        bool nullPanner;
    };
    // B-format takes 3 or 4 channels, "hoa2d" an odd count 2N + 1 (9 is order 4) and "hoa3d" a
    // square (N + 1)^2 (16 is order 3). Other counts must still give an object, a NullPanning.
    const Case cases[] = {{4, "bformat", false}, {3, "bformat", false}, {5, "bformat", true}, {9, "hoa2d", false},
                          {10, "hoa2d", true},   {16, "hoa3d", false},  {15, "hoa3d", true}};
    for (const Case& c : cases) {
        std::unique_ptr<Pan> made(Pan::Create(2, c.speakers, c.type, "direct"));
        EXPECT_EQ(dynamic_cast<NullPanning*>(made.get()) != nullptr, c.nullPanner) << c.type << " " << c.speakers;
    }
}

TEST(LegacyAmbisonicPanning, UnusualPositionsGiveFiniteGains) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides NaN and infinities, the list has 3e38, whose square overflows a float, and 1e-38,
    // whose square underflows to 0.
    const Point3 positions[] = {Point3::Cartesian(nan, 0, 0), Point3::Cartesian(inf, -inf, 1),
                                Point3::Cartesian(0, 0, 0),   Point3::Cartesian(3e38f, 3e38f, -3e38f),
                                Point3::Cartesian(1e-38f, 0, 0), Point3::Cartesian(0, 0, -inf)};
    for (int kind = 0; kind < 4; ++kind) {
        // Nine channels suit both higher-order panners: order 4 in 2-D and order 2 in 3-D.
        std::unique_ptr<Pan> panner(Pan::Create(2, kind < 2 ? 4 : 9, kind < 2 ? "bformat" : (kind == 2 ? "hoa2d" : "hoa3d"),
                                                "direct"));
        panner->SetSamplerate(48000.0f);
        panner->SetBlockSize(64);
        // With constant inputs of 1 the outputs follow the gains directly, so a non-finite gain
        // cannot hide behind a zero sample.
        std::vector<std::vector<float>> in(2, std::vector<float>(64, 1.0f));
        std::vector<std::vector<float>> out(static_cast<size_t>(panner->GetNumSpeakers()), std::vector<float>(64));
        std::vector<const float*> inputs = {in[0].data(), in[1].data()};
        std::vector<float*> outputs;
        for (auto& o : out) outputs.push_back(o.data());
        // One panner goes through all the positions in turn, so each block also starts from the
        // state the previous position left. The two sources pass different flags to cover both
        // ways of setting a position.
        for (const Point3& p : positions) {
            panner->SetSourcePosition(0, p, false, true);
            panner->SetSourcePosition(1, p, true, true);
            panner->Process(outputs.data(), inputs.data(), 64);
            for (const auto& o : out)
                for (float x : o) ASSERT_TRUE(std::isfinite(x)) << panner->GetTypeName();
        }
    }
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
