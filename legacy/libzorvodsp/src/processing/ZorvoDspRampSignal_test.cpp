/*
 * Runs constant input of 1 through the gain stage, so each output sample is the gain itself. The
 * blocks follow one another on the same object, so every expectation depends on the ramp position
 * left by the calls before it.
 */
#include "processing/ZorvoDspRampSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace legacy::zorvodsp {
namespace {

// ip and op point into the storage of in and out, so those vectors must not reallocate and a
// copied Block would still point at the original's data.
struct Block {
    explicit Block(uint32_t channels, uint32_t n) : in(channels, std::vector<float>(n, 1.0f)), out(channels, std::vector<float>(n)) {
        for (auto& c : in) ip.push_back(c.data());
        for (auto& c : out) op.push_back(c.data());
    }
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> ip;
    std::vector<float*> op;
};

TEST(LegacyRampSignal, GainRampOverBlocks) {
    MultiRampSignal gains(2);
    Block b(2, 512);
    gains.Perform(b.op.data(), b.ip.data(), 512, 0, 0, 0);
    EXPECT_EQ(b.out[0], b.in[0]);  // unity at creation

    // The default 30 ms at 44100 Hz is 1323 samples, so the ramp ends in the third block of 512:
    // 1323 - 1024 = 299 samples remain at its start.
    EXPECT_EQ(gains.SetValue(0.5f, false), 1323u);
    gains.Perform(b.op.data(), b.ip.data(), 512, 0, 0, 0);
    EXPECT_EQ(b.out[0][0], 1.0f);
    // 1 - 512 x 0.5/1323, reached on the block's last sample.
    EXPECT_NEAR(b.out[0][511], 1.0f - 512.0f * 0.5f / 1323.0f, 1e-6f);
    EXPECT_NEAR(b.out[0][511], 0.8065f, 1e-4f);
    const float end1 = b.out[0][511];
    gains.Perform(b.op.data(), b.ip.data(), 512, 0, 0, 0);
    EXPECT_EQ(b.out[0][0], end1);  // the boundary gain repeats
    gains.Perform(b.op.data(), b.ip.data(), 512, 0, 0, 0);
    EXPECT_EQ(b.out[0][511], 0.5f);
    gains.Perform(b.op.data(), b.ip.data(), 512, 0, 0, 0);
    EXPECT_EQ(b.out[1], std::vector<float>(512, 0.5f));

    gains.SetValue(0.0f, true);
    gains.Perform(b.op.data(), b.ip.data(), 512, 0, 0, 0);
    EXPECT_EQ(b.out[0], std::vector<float>(512, 0.0f));
    // The NaN is rejected before it reaches a ramp, so the gain of 0 stays in force.
    EXPECT_EQ(gains.SetValue(std::numeric_limits<float>::quiet_NaN(), false), 0u);
    gains.Perform(b.op.data(), b.ip.data(), 512, 0, 0, 0);
    EXPECT_EQ(b.out[0], std::vector<float>(512, 0.0f));
}

TEST(LegacyRampSignal, DisconnectedChannelsAndSamplerate) {
    MultiRampSignal gains(2);
    gains.SetValue(0.0f, false);
    const int16_t flags[4] = {1, 0, 1, 1};
    gains.SetConnections(flags);
    Block b(2, 64);
    // The 9s show that a disconnected channel is overwritten with zeros, not skipped. Assigning
    // the same length keeps the storage that op[1] points to.
    b.out[1].assign(64, 9.0f);
    gains.Perform(b.op.data(), b.ip.data(), 64, 0, 0, 0);
    EXPECT_EQ(b.out[1], std::vector<float>(64, 0.0f));
    EXPECT_EQ(gains.GetChannel(1).GetRamp().GetRemaining(), 1323u);  // not advanced
    EXPECT_EQ(gains.GetChannel(0).GetRamp().GetRemaining(), 1323u - 64u);

    gains.SetSamplerate(88200.0f);
    EXPECT_EQ(gains.GetChannel(0).GetRamp().GetRemaining(), 2518u);  // (1323 - 64) x 2
    EXPECT_EQ(gains.GetSamplerate(), 44100.0f);  // the container's own rate is untouched

    MultiRampSignal steady(1);
    steady.SetValue(0.25f, true);
    // No ramp is running after the jump, so the new rate leaves the gain at exactly 0.25.
    steady.SetSamplerate(48000.0f);
    Block s(1, 32);
    steady.Perform(s.op.data(), s.ip.data(), 32, 0, 0, 0);
    EXPECT_EQ(s.out[0], std::vector<float>(32, 0.25f));
}

}  // namespace
}  // namespace legacy::zorvodsp
