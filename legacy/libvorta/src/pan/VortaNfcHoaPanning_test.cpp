/*
 * Drives the encoders through the Pan interface with constant inputs and checks order selection,
 * blend weights, reported settings and settled output levels. NfcHoaSettle runs the blocks for the
 * rendering tests and itself checks the final block for non-finite samples, so the robustness
 * tests can discard its return value. The last two tests push NaN, infinite and huge positions
 * through many layouts, among them some that the factory answers with a fallback panner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pan/VortaNfcHoaPanning.h"
#include "pan/VortaSimplePanners.h"

namespace legacy {
namespace Vorta {
namespace {

using zorvodsp::Point3;

// Runs `blocks` blocks of a constant input of 1 on every source; returns the last sample of
// every output.
std::vector<float> NfcHoaSettle(Pan& panner, int blocks) {
    const uint32_t n = 64;
    std::vector<std::vector<float>> in(static_cast<size_t>(panner.GetNumSources()), std::vector<float>(n, 1.0f));
    std::vector<std::vector<float>> out(static_cast<size_t>(panner.GetNumSpeakers()), std::vector<float>(n));
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
    for (auto& c : in) inputs.push_back(c.data());
    for (auto& c : out) outputs.push_back(c.data());
    // The same output buffers serve all blocks, so the checks below see only the last one, while
    // filter and ramp states carry on from block to block.
    for (int b = 0; b < blocks; ++b) panner.Process(outputs.data(), inputs.data(), n);
    std::vector<float> last;
    for (auto& c : out) {
        for (float x : c) EXPECT_TRUE(std::isfinite(x));
        last.push_back(c.back());
    }
    return last;
}

TEST(LegacyNfcHoaPanning, OrdersWeightsAndSettings) {
    // Both panners have order 3: 16 = (3 + 1)^2 channels in 3D and 7 = 2 * 3 + 1 in 2D.
    NFCHOAPanning3D spatial(2, 16);
    NFCHOAPanning2D planar(1, 7);
    EXPECT_EQ(spatial.GetOrder(), 3u);
    EXPECT_EQ(planar.GetOrder(), 3u);
    EXPECT_FALSE(spatial.Is2DPanner());
    EXPECT_TRUE(planar.Is2DPanner());
    struct Case {
        Point3 position;
        float weight;
    };
    // With the starting radius of 1 m the weight inside it is 1 - rho. The origin and the NaN
    // position are raised to the 0.2 m minimum, hence 0.8.
    const Case cases[] = {{Point3::Cartesian(2, 0, 0), 0.0f},
                          {Point3::Cartesian(0, 0.5f, 0), 0.5f},
                          {Point3::Cartesian(0, 0, 0), 0.8f},
                          {Point3::Cartesian(std::numeric_limits<float>::quiet_NaN(), 0, 0), 0.8f}};
    for (const Case& c : cases) {
        spatial.SetSourcePosition(1, c.position, true, false);
        EXPECT_NEAR(spatial.GetEncoder(1).GetBlendWeight(), c.weight, 1e-6f);
    }
    std::vector<std::string> lines;
    spatial.PrintInfos(lines);
    const std::vector<std::string> expected = {"order : 3",
                                               "encoding norm : SN3D",
                                               "nfc compensation : true",
                                               "nfc high pass : false",
                                               "nfc speakers radius : 1 m",
                                               "computation mode : precise"};
    EXPECT_EQ(lines, expected);
    spatial.UseHighPassFiltersForNFC(1);
    spatial.SetSpeakersRadiusForNFCFilters(2.5f);
    spatial.SetEncodingNormalization(std::string("SN2D"));
    spatial.PrintInfos(lines);
    // The 3D encoder goes on reporting SN3D after being asked for SN2D.
    EXPECT_EQ(lines[1], "encoding norm : SN3D");
    EXPECT_EQ(lines[3], "nfc high pass : true");
    EXPECT_EQ(lines[4], "nfc speakers radius : 2.5 m");
    // Index 16 is one past the last of the 16 channels.
    EXPECT_EQ(std::string(spatial.GetOutputDescription(16).c_str()), "dumpout");

    struct Made {
        const char* type;
        int speakers;
        bool nullPanner;
    };
    // 15 is not a square, so it forms no full 3D set; 83 = 2 * 41 + 1 is a full 2D set, but of
    // order 41, which the factory refuses. A single channel is order 0 and accepted.
    const Made made[] = {{"nfchoa3d", 16, false}, {"nfchoa3d", 15, true}, {"nfchoa2d", 7, false},
                         {"nfchoa2d", 83, true},  {"nfchoa2d", 1, false}};
    for (const Made& m : made) {
        std::unique_ptr<Pan> p(Pan::Create(1, m.speakers, m.type, "direct"));
        EXPECT_EQ(dynamic_cast<NullPanning*>(p.get()) != nullptr, m.nullPanner) << m.type << " " << m.speakers;
    }
}

TEST(LegacyNfcHoaPanning, RendersEncodedCompensatedOrders) {
    NFCHOAPanning3D panner(1, 4);
    panner.SetSamplerate(48000.0f);
    panner.SetBlockSize(64);
    // Silent until the first position.
    for (float x : NfcHoaSettle(panner, 2)) EXPECT_EQ(x, 0.0f);
    // On the loudspeaker radius the compensation is the identity: the HOA gains themselves.
    panner.SetSourcePosition(0, Point3::Cartesian(0, 1, 0), true, true);
    std::vector<float> out = NfcHoaSettle(panner, 20);
    // Four channels make order 1. With the source on the y axis, channels 0 and 1 carry gain 1 and
    // the other two stay at 0.
    const float expected[] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[static_cast<size_t>(k)], expected[k], 1e-4f) << k;
    // At half the radius order 1 is boosted by R / rho = 2 at DC.
    panner.SetSourcePosition(0, Point3::Cartesian(0, 0.5f, 0), true, true);
    // The compensation poles lie close to z = 1, so settling is given 3000 blocks of 64 samples,
    // which is 4 s at 48 kHz.
    out = NfcHoaSettle(panner, 3000);
    EXPECT_NEAR(out[0], 1.0f, 1e-4f);
    EXPECT_NEAR(out[1], 2.0f, 2e-2f);
    // The high-pass blend removes the boosted DC of order 1: (1 - w) of it remains.
    panner.UseHighPassFiltersForNFC(1);
    out = NfcHoaSettle(panner, 3000);
    // Output 0 keeps its level although w is 0.5, so order 0 must come through the blend with its
    // DC intact.
    EXPECT_NEAR(out[0], 1.0f, 1e-4f);
    EXPECT_NEAR(out[1], 2.0f * 0.5f, 2e-2f);
}

TEST(LegacyNfcHoaPanning, UnusualPositionsAndLayoutsStayFinite) {
    const float inf = std::numeric_limits<float>::infinity();
    // 3e38 is still finite as a float, but its square overflows to infinity when the distance is
    // computed.
    const Point3 positions[] = {Point3::Cartesian(std::numeric_limits<float>::quiet_NaN(), 1, 0),
                                Point3::Cartesian(inf, 0, -inf), Point3::Cartesian(0, 0, 0),
                                Point3::Cartesian(3e38f, -3e38f, 3e38f)};
    const struct {
        const char* type;
        int speakers;
    } layouts[] = {{"nfchoa2d", 1}, {"nfchoa2d", 3}, {"nfchoa3d", 9}, {"nfchoa2d", 83}};
    for (const auto& layout : layouts) {
        std::unique_ptr<Pan> panner(Pan::Create(2, layout.speakers, layout.type, "direct"));
        panner->SetSamplerate(44100.0f);
        panner->SetBlockSize(64);
        panner->UseHighPassFiltersForNFC(1);
        for (float radius : {0.0f, -1.0f, inf, 1e30f, 1.0f}) {
            panner->SetSpeakersRadiusForNFCFilters(radius);
            for (const Point3& p : positions) {
                // One source moves with ramps and cross-fades, the other at once, so both update
                // paths meet every position.
                panner->SetSourcePosition(0, p, false, true);
                panner->SetSourcePosition(1, p, true, true);
                NfcHoaSettle(*panner, 2);
            }
        }
    }
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy

namespace legacy {
namespace Vorta {
namespace {

TEST(LegacyAmbisonicKinds, EveryLayoutSizeRendersFiniteOrFallsBackToSilence) {
    const float inf = std::numeric_limits<float>::infinity();
    const zorvodsp::Point3 positions[] = {zorvodsp::Point3::Cartesian(std::numeric_limits<float>::quiet_NaN(), 0, 1),
                                          zorvodsp::Point3::Cartesian(-inf, inf, 0), zorvodsp::Point3::Cartesian(0, 0, 0),
                                          zorvodsp::Point3::Cartesian(1e30f, 2e30f, -1e30f)};
    for (const char* type : {"bformat", "hoa2d", "hoa3d", "nfchoa2d", "nfchoa3d"}) {
        for (int speakers : {1, 2, 3, 83, 250}) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(speakers));
            std::unique_ptr<Pan> panner(Pan::Create(2, speakers, type, "direct"));
            // A fallback panner has to report the requested count as well, because NfcHoaSettle
            // sizes its output buffers from it.
            ASSERT_EQ(panner->GetNumSpeakers(), speakers);
            panner->SetSamplerate(48000.0f);
            panner->SetBlockSize(64);
            panner->SetSpeakersRadiusForNFCFilters(inf);
            for (const zorvodsp::Point3& p : positions) {
                panner->SetSourcePosition(0, p, false, true);
                panner->SetSourcePosition(1, p, true, true);
                NfcHoaSettle(*panner, 1);
            }
        }
    }
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
