/*
 * Checks the reverberator from outside, through its setters, its getters and the audio it renders.
 * Two helpers do the shared work: one applies a full set of parameters, the other feeds an impulse
 * through Process in blocks and returns the speaker signals. The structural tests read gains,
 * delays and panner types straight from the engine without processing audio, while the audio tests
 * judge a render by its energy or compare two renders sample by sample. Initialize comes first in
 * every test that uses an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "pan/VortaPan.h"
#include "pan/VortaPanningTypes.h"
#include "reverb/VortaZorvoVerb.h"

namespace legacy {
namespace Vorta {
namespace {

using zorvodsp::Point3;

// The values the Max object gives a new engine.
void ApplyObjectDefaults(ZorvoVerb& engine) {
    const zorvodsp::HLShelfParameters flat(0.0f, 0.0f, 0.0f, 0.0f, 177.0f, 5657.0f);
    engine.SetDirectFilter(flat);
    engine.SetRoomFilter(flat);
    engine.SetEarlyFilter(flat);
    engine.SetClusterFilter(flat);
    engine.SetReverbParameters(ReverbDecayParameters{1.995f, 1.0f, 1.0f, 0.5f, 250.0f, 8000.0f}, 0.0f);
    engine.SetModalDensity(0.86f);
    // The header initialises air_ to true, so this call turns air absorption off; the time and
    // decay values here repeat the header's initial ones.
    engine.SetAirAbsorption(false);
    engine.SetAirFrequency(10000.0f);
    engine.SetInfinite(false);
    engine.SetEarlyStart(22.22f);
    engine.SetEarlyEnd(39.71f);
    engine.SetEarlyDistribution(0.5f);
    engine.SetClusterStart(42.47f);
    engine.SetClusterEnd(105.64f);
    engine.SetClusterDistribution(0.5f);
    engine.SetReverbStart(95.37f);
    engine.SetEarlyWidth(30.0f);
    engine.SetEarlyShape(0.5f);
}

// Renders `frames` frames of an impulse on source 0 in blocks of `block`; outputs per speaker.
std::vector<std::vector<float>> RenderImpulse(ZorvoVerb& engine, size_t frames, uint32_t block, size_t at = 0) {
    const size_t sources = engine.GetNumInputs(), speakers = engine.GetNumOutputs();
    std::vector<std::vector<float>> in(sources, std::vector<float>(frames, 0.0f));
    // Needs at least one source and at < frames. The engine keeps its state between calls, so a
    // second render continues from the first.
    in[0][at] = 1.0f;
    std::vector<std::vector<float>> out(speakers, std::vector<float>(frames, 0.0f));
    for (size_t start = 0; start < frames; start += block) {
        // The last block may be shorter: 44100 frames in blocks of 64 give 689 full blocks and one
        // of 4 frames.
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(block, frames - start));
        std::vector<const float*> ins;
        std::vector<float*> outs;
        for (auto& channel : in) ins.push_back(channel.data() + start);
        for (auto& channel : out) outs.push_back(channel.data() + start);
        engine.Process(outs.data(), ins.data(), n);
    }
    return out;
}

// Sums in double over all channels. A NaN or infinite sample makes the sum non-finite, so one
// isfinite check on the result covers the whole render.
double Energy(const std::vector<std::vector<float>>& channels) {
    double e = 0.0;
    for (const auto& c : channels)
        for (float x : c) e += static_cast<double>(x) * x;
    return e;
}

TEST(LegacyZorvoVerb, ConfigurationsAndPanners) {
    // The accepted ranges end at 64 sources, 64 speakers and 2 to 16 internals; the refusals below
    // step just outside one limit at a time.
    EXPECT_TRUE(ZorvoVerb::SupportsConfiguration(1, 1, 2));
    EXPECT_TRUE(ZorvoVerb::SupportsConfiguration(64, 64, 16));
    EXPECT_FALSE(ZorvoVerb::SupportsConfiguration(0, 2, 8));
    EXPECT_FALSE(ZorvoVerb::SupportsConfiguration(65, 2, 8));
    EXPECT_FALSE(ZorvoVerb::SupportsConfiguration(1, 65, 8));
    EXPECT_FALSE(ZorvoVerb::SupportsConfiguration(1, 2, 1));
    EXPECT_FALSE(ZorvoVerb::SupportsConfiguration(1, 2, 17));
    struct Case {
        int speakers, type;
    };
    // The speaker counts 2 and 3 sit on either side of the switch from angular to vbap2d panning.
    for (const Case c : {Case{1, kPanAngular}, Case{2, kPanAngular}, Case{3, kPanVbap2D}, Case{8, kPanVbap2D}}) {
        ZorvoVerb engine(8);
        engine.Initialize(44100.0f, 64, 2, c.speakers);
        ASSERT_TRUE(engine.IsInitialized());
        EXPECT_EQ(engine.GetDirectPanner()->GetType(), c.type);
        EXPECT_EQ(engine.GetEarlyPanner()->GetType(), c.type);
        EXPECT_EQ(engine.GetEarlyPanner()->GetSubtype(), kSubtypeEarly);
        EXPECT_EQ(engine.GetDiffusePanner()->GetSubtype(), kSubtypeDiffuse);
        // The diffuse panner's sources are the 8 internal channels, not the 2 inputs of the
        // engine.
        EXPECT_EQ(engine.GetDiffusePanner()->GetNumSources(), 8);
    }
    ZorvoVerb engine(8);
    engine.Initialize(44100.0f, 64, 3, 4);
    // A repeated Initialize takes the new sample rate but keeps 3 sources and 4 speakers, so
    // buffers sized by a caller from the first counts still fit.
    engine.Initialize(48000.0f, 128, 5, 6);  // the counts stay
    EXPECT_EQ(engine.GetNumInputs(), 3u);
    EXPECT_EQ(engine.GetNumOutputs(), 4u);
    EXPECT_EQ(engine.GetSamplerate(), 48000.0f);
    // Indices count from 0 and labels from 1. An input index out of range gives an empty text,
    // while the output index just past the last speaker names the dump outlet.
    EXPECT_EQ(std::string(engine.GetInputDescription(0).c_str()), "source #1");
    EXPECT_EQ(std::string(engine.GetInputDescription(-1).c_str()), "");
    EXPECT_EQ(std::string(engine.GetInputDescription(3).c_str()), "");
    EXPECT_EQ(std::string(engine.GetOutputDescription(3).c_str()), "speaker #4");
    EXPECT_EQ(std::string(engine.GetOutputDescription(4).c_str()), "dumpout");
}

TEST(LegacyZorvoVerb, SilentUntilItsGainsAreSet) {
    ZorvoVerb engine(8);
    engine.Initialize(44100.0f, 64, 1, 2);
    // The comparison with zero is exact: before any gain is set, not even a tiny residue may reach
    // the speakers.
    EXPECT_EQ(Energy(RenderImpulse(engine, 8192, 64)), 0.0);
    ApplyObjectDefaults(engine);
    const auto out = RenderImpulse(engine, 44100, 64);
    const double e = Energy(out);
    EXPECT_GT(e, 1e-3);
    EXPECT_TRUE(std::isfinite(e));
}

// The getters return ramp targets, so the gains can be checked without rendering. The expected
// values follow 1/d² for the direct path and 1/d for the room send, with d held between 0.3 and
// 100.
TEST(LegacyZorvoVerb, DistanceGainsAreClamped) {
    ZorvoVerb engine(8);
    engine.Initialize(44100.0f, 64, 2, 4);
    // A source at the origin has distance 0; the lower bound of 0.3 avoids a division by zero and
    // gives 1/0.09, about 11.1, and 1/0.3, about 3.33.
    engine.SetSourcePosition(0, Point3());
    EXPECT_NEAR(engine.GetDirectDistanceGain(0), 1.0f / 0.09f, 1e-3f);
    EXPECT_NEAR(engine.GetRoomSendGain(0), 1.0f / 0.3f, 1e-5f);
    // At distance 500 the plain law would give 1/250000 = 4e-6; the bound at 100 gives 1e-4
    // instead.
    engine.SetSourcePosition(1, Point3::Cartesian(0.0f, 500.0f, 0.0f));
    EXPECT_NEAR(engine.GetDirectDistanceGain(1), 1e-4f, 1e-9f);
    EXPECT_NEAR(engine.GetRoomSendGain(1), 0.01f, 1e-7f);
    // Between the bounds the law applies unchanged: 1/2² = 0.25.
    engine.SetSourcePosition(1, Point3::Cartesian(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(engine.GetDirectDistanceGain(1), 0.25f, 1e-7f);
}

TEST(LegacyZorvoVerb, TimeStructureLimits) {
    ZorvoVerb engine(8);
    engine.Initialize(44100.0f, 64, 1, 2);
    ApplyObjectDefaults(engine);
    engine.SetEarlyStart(0.0f);
    std::vector<float> taps(8);
    engine.GetEarly().GetTapDelays(taps.data());
    // A start of 0 ms is raised to 1 ms, the shortest early tap.
    EXPECT_NEAR(*std::min_element(taps.begin(), taps.end()), 1.0f, 1e-3f);
    // An inverted range is taken in order; a range at the end of the tap line keeps within it,
    // its taps apart (taps stacked on one sample would sum in phase through the cluster).
    engine.SetEarlyStart(30.0f);
    engine.SetEarlyEnd(10.0f);
    engine.GetEarly().GetTapDelays(taps.data());
    EXPECT_NEAR(*std::min_element(taps.begin(), taps.end()), 10.0f, 1e-3f);
    EXPECT_NEAR(*std::max_element(taps.begin(), taps.end()), 30.0f, 1e-3f);
    // With the start at 500 ms, both ends lie below it, so these cases combine an inverted range
    // with one that reaches past the tap line.
    for (float end : {120.0f, 30.0f}) {
        engine.SetEarlyStart(500.0f);
        engine.SetEarlyEnd(end);
        engine.GetEarly().GetTapDelays(taps.data());
        std::sort(taps.begin(), taps.end());
        EXPECT_LE(taps.back(), Early::kMaxTapDelay) << end;
        for (size_t i = 1; i < taps.size(); ++i) EXPECT_GT(taps[i] - taps[i - 1], 0.1f) << end;
    }
    engine.SetEarlyStart(22.22f);
    engine.SetEarlyEnd(39.71f);
    engine.SetClusterStart(10.0f);  // before the early start: the relative range starts at 1 ms
    const std::vector<float>& cluster = engine.GetClusterDelays();
    EXPECT_NEAR(*std::min_element(cluster.begin(), cluster.end()), 1.0f, 1e-4f);
    engine.SetReverbStart(5.0f);  // before the cluster start: the late start is the tail's minimum
    float shortest = 1e9f;
    for (int i = 0; i < 8; ++i) shortest = std::min(shortest, engine.GetReverb().GetDelay(i));
    // The floor is 64 samples, which at 44100 Hz is about 1.451 ms.
    EXPECT_NEAR(shortest, 64000.0f / 44100.0f, 1e-3f);
    // At shape 0.5 the gains differ only in sign. The reference stays bound to the engine's own
    // vector, so it must be read before the shape changes.
    const std::vector<float>& g = engine.GetEarlyGains();
    EXPECT_EQ(g, (std::vector<float>{-1, 1, 1, -1, -1, -1, 1, 1}));
    // A shape below 0.5 makes the last tap weaker than the first.
    engine.SetEarlyShape(0.25f);
    EXPECT_LT(std::fabs(engine.GetEarlyGains()[7]), std::fabs(engine.GetEarlyGains()[0]));
}

// Each render gets a fresh engine prepared for its own block size, so no state passes from one to
// the other.
TEST(LegacyZorvoVerb, OutputDoesNotDependOnTheHostBlockOnceSettled) {
    auto render = [](uint32_t block) {
        ZorvoVerb engine(8);
        engine.Initialize(48000.0f, static_cast<int>(block), 1, 4);
        ApplyObjectDefaults(engine);
        engine.SetSourcePosition(0, Point3::Cartesian(1.0f, 1.5f, 0.0f));
        // Gains glide over 100 ms and hold their block-start value: compare once they rest.
        return RenderImpulse(engine, 48000, block, 9600);
    };
    // The impulse at frame 9600 comes 200 ms in, twice the ramp time, and starts a block in both
    // renders: 150 blocks of 64 or 96 blocks of 100.
    const auto a = render(64), b = render(100);
    for (size_t j = 0; j < a.size(); ++j) {
        for (size_t k = 9600; k < a[j].size(); ++k) ASSERT_NEAR(a[j][k], b[j][k], 1e-6f) << j << " " << k;
    }
    // Two silent renders would also match, so the energy check proves that there was sound to
    // compare.
    EXPECT_GT(Energy(a), 1e-3);
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
