// Every binaural panner under hostile settings: positions, listener positions and yaws that are
// not finite, zero or huge, and head, torso and neck sizes of the same kinds. Outputs stay finite
// and the panner renders normally afterwards; binaural layouts other than two outputs give the
// silent null panner.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pan/VortaBinauralPanning.h"
#include "pan/VortaPan.h"
#include "pan/VortaPanningTypes.h"

namespace {

using legacy::Vorta::BinauralPanning;
using legacy::Vorta::Pan;
using legacy::zorvodsp::Point3;

constexpr float kReliabilityInf = std::numeric_limits<float>::infinity();
constexpr float kReliabilityNan = std::numeric_limits<float>::quiet_NaN();

struct ReliabilityRun {
    explicit ReliabilityRun(Pan& p) : panner(p), in(p.GetNumSources(), std::vector<float>(64, 0.0f)), out(std::max(p.GetNumSpeakers(), 1), std::vector<float>(64)) {
        for (auto& c : in) inputs.push_back(c.data());
        for (auto& c : out) outputs.push_back(c.data());
    }
    // Processes a few blocks of an impulse train; returns the output energy, or -1 when a sample
    // is not finite.
    double Blocks(int count) {
        double energy = 0.0;
        for (int b = 0; b < count; ++b) {
            for (auto& c : in) c[0] = 1.0f;
            panner.Process(outputs.data(), inputs.data(), 64);
            for (const auto& c : out) {
                for (float v : c) {
                    if (!std::isfinite(v)) return -1.0;
                    energy += double(v) * v;
                }
            }
        }
        return energy;
    }
    Pan& panner;
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
};

TEST(LegacyBinauralReliability, HostilePositionsAndSizesKeepOutputsFinite) {
    const float values[] = {kReliabilityNan, kReliabilityInf, -kReliabilityInf, 0.0f, 1e30f, -1e30f, 1e-30f};
    for (int subtype = 0; subtype <= 7; ++subtype) {
        for (int sources : {1, 3}) {
            std::unique_ptr<Pan> pan(Pan::Create(sources, 2, legacy::Vorta::kPanBinaural, subtype));
            auto* panner = dynamic_cast<BinauralPanning*>(pan.get());
            if (subtype == legacy::Vorta::kSubtypeDiffuse && sources == 1) {
                EXPECT_EQ(panner, nullptr);
                continue;
            }
            ASSERT_NE(panner, nullptr) << subtype;
            SCOPED_TRACE(std::to_string(subtype) + " " + std::to_string(sources));
            panner->Prepare(44100.0f, 64, true);
            ReliabilityRun run(*panner);
            for (float v : values) {
                for (const Point3& p : {Point3::Cartesian(v, 1, 0), Point3::Cartesian(0, v, 0), Point3::Cartesian(v, v, v)}) {
                    panner->SetSourcePosition(sources - 1, p, false, false);
                    ASSERT_GE(run.Blocks(1), 0.0) << v;
                }
                panner->SetListenerPosition(v, 0.0f, v);
                panner->SetListenerYaw(v);
                panner->SetListenerHeadRadius(v);
                panner->SetListenerTorsoRadius(v);
                panner->SetListenerNeckHeight(v);
                ASSERT_GE(run.Blocks(1), 0.0) << v;
                panner->SetListenerPosition(0.0f, 0.0f, 0.0f);
                panner->SetListenerYaw(0.0f);
                ASSERT_GE(run.Blocks(1), 0.0) << v;
            }
            // Back to sane settings, the panner renders again (the spherical-harmonic one has no
            // data).
            panner->SetListenerHeadRadius(0.0875f);
            panner->SetListenerTorsoRadius(0.169f);
            for (int i = 0; i < sources; ++i) panner->SetSourcePosition(i, Point3::Cartesian(1, 1, 0), true, true);
            const double energy = run.Blocks(40);
            ASSERT_GE(energy, 0.0);
            if (subtype == legacy::Vorta::kSubtypeSphericalHarmonics)
                EXPECT_EQ(energy, 0.0);
            else
                EXPECT_GT(energy, 1e-3);
        }
    }
}

// Once NaN reached an HRTF panner's filters (fed straight to the panner; the host's entry makes
// it 0), they give nothing else: loading a set clears them, so that the set is heard at once
// instead of being faded in from filters that only give NaN.
TEST(LegacyBinauralReliability, LoadingASetClearsFiltersThatHoldNaN) {
    for (int subtype : {legacy::Vorta::kSubtypeDirect, legacy::Vorta::kSubtypeNearfield,
                        legacy::Vorta::kSubtypeContinuous}) {
        for (int sources : {1, 2}) {
            SCOPED_TRACE(std::to_string(subtype) + " " + std::to_string(sources));
            std::unique_ptr<Pan> pan(Pan::Create(sources, 2, legacy::Vorta::kPanBinaural, subtype));
            pan->Prepare(44100.0f, 64, true);
            for (int i = 0; i < sources; ++i) pan->SetSourcePosition(i, Point3::Cartesian(1, 1, 0), true, true);
            ReliabilityRun run(*pan);
            ASSERT_GT(run.Blocks(4), 0.0);
            for (auto& c : run.in) c[10] = kReliabilityNan;
            EXPECT_LT(run.Blocks(1), 0.0);
            for (auto& c : run.in) c[10] = 0.0f;
            EXPECT_LT(run.Blocks(8), 0.0);
            ASSERT_TRUE(pan->LoadHrtfFromFile(""));
            EXPECT_GT(run.Blocks(16), 0.0);
        }
    }
}

TEST(LegacyBinauralReliability, OtherLayoutsGiveTheNullPanner) {
    for (int speakers : {1, 2, 3, 83, 250}) {
        for (int subtype = 0; subtype <= 7; ++subtype) {
            std::unique_ptr<Pan> pan(Pan::Create(2, speakers, legacy::Vorta::kPanBinaural, subtype));
            const bool binaural = dynamic_cast<BinauralPanning*>(pan.get()) != nullptr;
            EXPECT_EQ(binaural, speakers == 2) << speakers << " " << subtype;
            pan->Prepare(48000.0f, 64, true);
            std::vector<Point3> layout(static_cast<size_t>(speakers), Point3::Cartesian(kReliabilityNan, 1, 0));
            pan->SetSpeakerPositions(layout.data());
            ReliabilityRun run(*pan);
            EXPECT_GE(run.Blocks(2), 0.0);
        }
    }
}

}  // namespace
