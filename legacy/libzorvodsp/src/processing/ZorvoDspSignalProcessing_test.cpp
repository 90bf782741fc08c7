#include "processing/ZorvoDspSignalProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace legacy::zorvodsp {
namespace {

// Doubles input i into output i (surplus outputs get 7) and records its preparation.
class Doubler : public SignalProcessing {
public:
    Doubler(uint32_t ins, uint32_t outs) : SignalProcessing(ins, outs) {}
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override {
        ++calls;
        largestBlock = std::max(largestBlock, n);
        for (uint32_t j = 0; j < GetNumOutputs(); ++j)
            for (uint32_t k = 0; k < n; ++k) outputs[j][k] = j < GetNumInputs() ? 2.0f * inputs[j][k] : 7.0f;
    }
    void Reset() override { ++resets; }
    int calls = 0;
    int resets = 0;
    uint32_t largestBlock = 0;
};

struct Signals {
    Signals(uint32_t ins, uint32_t outs, uint32_t n, float value)
        : in(ins, std::vector<float>(n, value)), out(outs, std::vector<float>(n, -1.0f)) {
        for (auto& c : in) inPtr.push_back(c.data());
        for (auto& c : out) outPtr.push_back(c.data());
    }
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inPtr;
    std::vector<float*> outPtr;
};

TEST(LegacySignalProcessing, MuteBypassAndConnections) {
    struct Case {
        int mute, bypass, disabled;
        float out0;  // output 0 after the block (input 1.5, untouched -1)
    };
    const Case cases[] = {{0, 0, 0, 3.0f}, {1, 1, 0, 0.0f}, {0, 1, 1, 0.0f}, {0, 1, 0, 1.5f},
                          {0, 0, 1, 0.0f}, {2, 0, 0, -1.0f}, {1, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        Doubler unit(3, 4);
        Signals s(3, 4, 8, 1.5f);
        unit.Perform(s.outPtr.data(), s.inPtr.data(), 8, c.mute, c.bypass, c.disabled);
        EXPECT_EQ(s.out[0][0], c.out0) << c.mute << c.bypass << c.disabled;
        if (c.bypass == 1 && c.mute == 0 && c.disabled == 0) {
            EXPECT_EQ(s.out[3][0], 0.0f);  // surplus output silent
        }
    }
    // Unconnected outputs are never written; with no output connected Process never runs.
    Doubler unit(2, 2);
    const int16_t none[4] = {1, 1, 0, 0};
    unit.SetConnections(none);
    Signals s(2, 2, 4, 1.0f);
    unit.Perform(s.outPtr.data(), s.inPtr.data(), 4, 0, 0, 0);
    EXPECT_EQ(unit.calls, 0);
    EXPECT_EQ(s.out[0][0], -1.0f);
    const int16_t half[4] = {0, 1, 1, 0};
    unit.SetConnections(half);
    unit.Perform(s.outPtr.data(), s.inPtr.data(), 4, 0, 1, 0);
    EXPECT_EQ(s.out[0][0], 0.0f);   // connected output of an unconnected input: zeroed
    EXPECT_EQ(s.out[1][0], -1.0f);  // unconnected output untouched
    EXPECT_FALSE(unit.GetConnectionStatus().AllConnected());
    EXPECT_FALSE(unit.IsChannelConnected(0));
    EXPECT_EQ(unit.GetInputDescription(-1), "");
    EXPECT_EQ(unit.GetInputDescription(0), "input #1");
    EXPECT_EQ(unit.GetOutputDescription(1), "output #2");
    EXPECT_EQ(unit.GetOutputDescription(2), "dumpout");
}

TEST(LegacySignalProcessing, AutoMuteAfterTheThreshold) {
    Doubler unit(1, 1);
    unit.Prepare(44100.0f, 512, true);
    unit.SetAutoMuteThreshold(1.0f);
    EXPECT_EQ(unit.GetConnectionStatus().ThresholdSamples(), 44100u);
    Signals silent(1, 1, 512, 0.0f);
    for (int block = 1; block <= 87; ++block) {
        unit.Perform(silent.outPtr.data(), silent.inPtr.data(), 512, 0, 0, 0);
        EXPECT_EQ(unit.IsInputActive(0), block < 87) << block;  // 87 * 512 = 44544 >= 44100
    }
    EXPECT_EQ(unit.GetConnectionStatus().silentSamples[0], 44100u);
    silent.in[0][300] = std::numeric_limits<float>::quiet_NaN();  // counts as signal
    unit.Perform(silent.outPtr.data(), silent.inPtr.data(), 512, 0, 0, 0);
    EXPECT_TRUE(unit.IsInputActive(0));
    EXPECT_EQ(unit.GetConnectionStatus().silentSamples[0], 0u);

    struct Threshold {
        float seconds;
        bool on;
        float stored;
        uint32_t samples;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Single-precision steps (500000 x 0.001f x 44100 rounds to 22050002, checked with IEEE
    // single rounding in Python).
    const Threshold table[] = {{0.2f, true, 1.0f, 44100u},    {1000.0f, true, 500.0f, 22050002u},
                               {inf, true, 500.0f, 22050002u}, {20.0f, true, 20.0f, 882000u},
                               {-1.0f, false, 20.0f, 882000u}, {std::nanf(""), false, 20.0f, 882000u}};
    for (const Threshold& t : table) {
        Doubler u(1, 1);
        u.SetAutoMuteThreshold(t.seconds);
        EXPECT_EQ(u.GetConnectionStatus().autoMute.load().on, t.on ? 1u : 0u) << t.seconds;
        EXPECT_EQ(u.GetConnectionStatus().autoMute.load().seconds, t.stored) << t.seconds;
        EXPECT_EQ(u.GetConnectionStatus().ThresholdSamples(), t.samples) << t.seconds;
        std::vector<String> lines;
        u.GetInfoLines(lines);
        const bool disabled = std::find(lines.begin(), lines.end(), String("auto-mute is disabled")) != lines.end();
        EXPECT_EQ(disabled, !t.on);
    }
    // Without auto-mute the active flags follow the connections.
    Doubler plain(2, 1);
    const int16_t flags[3] = {0, 1, 1};
    plain.SetConnections(flags);
    Signals s(2, 1, 4, 0.0f);
    plain.Perform(s.outPtr.data(), s.inPtr.data(), 4, 0, 0, 0);
    EXPECT_FALSE(plain.IsInputActive(0));
    EXPECT_TRUE(plain.IsInputActive(1));
}

TEST(LegacySignalProcessing, PreparationRules) {
    Doubler unit(1, 1);
    unit.Prepare(0.0f, 0, true);
    EXPECT_EQ(unit.GetSamplerate(), 44100.0f);
    EXPECT_EQ(unit.GetBlockSize(), 512);
    EXPECT_EQ(unit.resets, 1);
    unit.Prepare(44100.0f, 512, false);
    EXPECT_EQ(unit.resets, 1);
    unit.Prepare(0.0f, 0, false);
    EXPECT_EQ(unit.resets, 2);
    // A longer host block than prepared runs in pieces.
    unit.Prepare(48000.0f, 64, true);
    Signals s(1, 1, 200, 0.5f);
    unit.Perform(s.outPtr.data(), s.inPtr.data(), 200, 0, 0, 0);
    EXPECT_EQ(unit.largestBlock, 64u);
    EXPECT_EQ(unit.calls, 4);
    EXPECT_EQ(s.out[0], std::vector<float>(200, 1.0f));
}

TEST(LegacySignalProcessing, HalfRatePath) {
    Doubler unit(1, 1);
    unit.SetDownsampling(true, 44100.0f, 64);
    EXPECT_EQ(unit.GetSamplerate(), 22050.0f);
    EXPECT_EQ(unit.GetBlockSize(), 32);
    std::vector<String> lines;
    unit.GetInfoLines(lines);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], String("samplerate           : ") + FormatFrequency(22050.0f));
    EXPECT_EQ(lines[1], "buffersize           : 32");
    EXPECT_EQ(lines[2], "downsampling         : true");
    EXPECT_EQ(lines[3], "numinputs connected  : 1 / 1");
    EXPECT_EQ(lines[4], "auto-mute is disabled");
    EXPECT_EQ(lines[5], "numoutputs connected : 1 / 1");
    unit.Prepare(44100.0f, 64, true);
    EXPECT_EQ(unit.GetBlockSize(), 32);

    // An odd-position impulse passes the centre tap only: 2 x 0.5 at 10 samples of delay.
    Signals s(1, 1, 64, 0.0f);
    s.in[0][21] = 1.0f;
    unit.Perform(s.outPtr.data(), s.inPtr.data(), 64, 0, 0, 0);
    EXPECT_EQ(unit.largestBlock, 32u);
    EXPECT_EQ(s.out[0][31], 1.0f);
    EXPECT_EQ(s.out[0][30], 0.5f);

    // Channel-count changes remake the banks: the path keeps running at the new width.
    unit.SetNumInputsAndOutputs(2, 3);
    Signals wide(2, 3, 64, 1.0f);
    for (int block = 0; block < 3; ++block) unit.Perform(wide.outPtr.data(), wide.inPtr.data(), 64, 0, 0, 0);
    EXPECT_NEAR(wide.out[1][63], 2.0f, 1e-5f);
    EXPECT_NEAR(wide.out[2][63], 7.0f, 1e-5f);

    unit.SetDownsampling(false, 48000.0f, 128);
    EXPECT_FALSE(unit.IsDownsampling());
    EXPECT_EQ(unit.GetSamplerate(), 48000.0f);
    EXPECT_EQ(unit.GetBlockSize(), 128);
}

// The half-rate path runs on the stream's pairs of samples: blocks of odd length give the signal
// of even blocks one sample later (a silent sample first), blocks of 2 and 128 the same signal,
// and an odd block among even ones starts that one-sample delay where it comes.
TEST(LegacySignalProcessing, HalfRatePathGivesOneSignalAtEveryBlockSize) {
    std::vector<float> input(1200);
    uint32_t seed = 12345;
    for (float& v : input) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    const auto render = [&](uint32_t announced, const std::vector<uint32_t>& blocks) {
        Doubler unit(1, 1);
        unit.SetDownsampling(true, 48000.0f, announced);
        std::vector<float> out(input.size(), -1.0f);
        for (size_t start = 0, b = 0; start < input.size(); ++b) {
            const uint32_t n = std::min<uint32_t>(blocks[b % blocks.size()], static_cast<uint32_t>(input.size() - start));
            const float* in = input.data() + start;
            float* o = out.data() + start;
            unit.Perform(&o, &in, n, 0, 0, 0);
            start += n;
        }
        return out;
    };
    const std::vector<float> reference = render(64, {64});
    ASSERT_GT(std::fabs(reference[600]), 0.0f);
    for (uint32_t vs : {2u, 128u}) EXPECT_EQ(render(vs, {vs}), reference) << vs;
    for (uint32_t vs : {1u, 3u, 5u, 33u}) {
        const std::vector<float> out = render(vs, {vs});
        EXPECT_EQ(out[0], 0.0f) << vs;
        for (size_t t = 1; t < out.size(); ++t) ASSERT_EQ(out[t], reference[t - 1]) << "vs " << vs << ", sample " << t;
    }
    // Blocks of 64, then 63 and 1 (a host that cuts its blocks so): sample 64 is the silent one.
    const std::vector<float> cut = render(64, {64, 63, 1});
    for (size_t t = 0; t < cut.size(); ++t)
        ASSERT_EQ(cut[t], t < 64 ? reference[t] : t == 64 ? 0.0f : reference[t - 1]) << "sample " << t;
}

}  // namespace
}  // namespace legacy::zorvodsp
