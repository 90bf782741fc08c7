/*
 * Checks the buffer's memory layout, its fills and gains, its bounded copies and its channel
 * folding against small hand-computed samples. Most expectations compare a whole channel, so a
 * frame written outside the intended range shows up as well. Within a test the steps share buffers
 * and build on one another: the values one step leaves are the input of the next, so moving or
 * removing a line changes later expected numbers. Exact float comparison works because nearly all
 * inputs are small integers or binary fractions.
 */
#include "utils/ZorvoDspAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "math/ZorvoDspExceptions.h"

// An impossible block must come back as a null pointer (the buffer's own error), not end the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace legacy::zorvodsp {
namespace {

// Returns a copy of the samples, so the result stays valid when the buffer is changed or resized
// afterwards.
std::vector<float> Channel(const AudioBuffer& b, uint32_t c) {
    return std::vector<float>(b.GetChannel(c), b.GetChannel(c) + b.GetNumFrames());
}

TEST(LegacyAudioBuffer, ResizeKeepsLayoutAndFailureKeepsState) {
    AudioBuffer buffer(2, 64, true);
    EXPECT_EQ(buffer.GetChannel(1), buffer.GetChannel(0) + 64);
    float* first = buffer.GetChannel(0);
    buffer.Resize(2, 64);
    EXPECT_EQ(buffer.GetChannel(0), first);  // unchanged dimensions: no reallocation
    buffer.Resize(3, 10);
    EXPECT_EQ(buffer.GetNumChannels(), 3u);
    // Channel 2 starts at 2 * 10 = 20 floats: the block is laid out anew for the new frame count.
    EXPECT_EQ(buffer.GetChannel(2), buffer.GetChannel(0) + 20);
    buffer.Fill(0.5f);
    float* const before = buffer.GetChannel(0);
    try {
        // Asks for 65535 * 4294967295 floats, about 1.1 * 10^15 bytes, so that the allocation
        // fails; the checks after it need the old 3 by 10 block intact.
        buffer.Resize(65535, 0xffffffffu);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "memory re-allocation failed (numChannels = 65535, numSamples = 4294967295)");
    }
    EXPECT_EQ(buffer.GetNumChannels(), 3u);
    EXPECT_EQ(buffer.GetNumFrames(), 10u);
    EXPECT_EQ(buffer.GetChannel(0), before);
    EXPECT_EQ(Channel(buffer, 2), std::vector<float>(10, 0.5f));
    // Zero dimensions are valid, and Clear must then cope with having no channels.
    buffer.Resize(0, 0);
    EXPECT_EQ(buffer.GetNumChannels(), 0u);
    buffer.Clear();
}

TEST(LegacyAudioBuffer, FillsAndGains) {
    AudioBuffer b(2, 5, true);
    // Both ends are included, so five frames give a step of 1 / (5 - 1) = 0.25.
    b.FillChannelLinear(0, 0.0f, 1.0f);
    EXPECT_EQ(Channel(b, 0), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    b.FillChannel(1, 3.0f);
    b.ApplyGainRampToChannel(1, 2.0f, 2.0f);
    EXPECT_EQ(Channel(b, 1), std::vector<float>(5, 6.0f));
    b.ApplyGainRampToChannel(1, 0.0f, 1.0f);
    EXPECT_EQ(Channel(b, 1), (std::vector<float>{0.0f, 1.5f, 3.0f, 4.5f, 6.0f}));
    b.GetChannel(0)[0] = std::numeric_limits<float>::quiet_NaN();
    b.ApplyGainToChannel(0, 1.0f);
    EXPECT_TRUE(std::isnan(b.GetChannel(0)[0]));  // gain 1 writes nothing
    // NaN times 0 is NaN, so the zeros expected next show that a gain of 0 writes zeros and does
    // not multiply.
    b.ApplyGain(0.0f);
    EXPECT_EQ(Channel(b, 0), std::vector<float>(5, 0.0f));
    b.SetImpulses();
    EXPECT_EQ(Channel(b, 1), (std::vector<float>{1, 0, 0, 0, 0}));
    b.Negate();
    EXPECT_EQ(b.GetChannel(0)[0], -1.0f);
    b.FillWithNoise(0.5f);
    for (uint32_t c = 0; c < 2; ++c)
        for (float v : Channel(b, c)) EXPECT_TRUE(v >= -0.5f && v < 0.5f);
}

TEST(LegacyAudioBuffer, InterleavingAndCopies) {
    const float data[6] = {1, 2, 3, 4, 5, 6};
    AudioBuffer b(1, 1, true);
    b.SetFromInterleaved(data, 3, 2);
    EXPECT_EQ(Channel(b, 0), (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(Channel(b, 1), (std::vector<float>{2, 4, 6}));
    const double wide[2] = {0.1, 0.2};
    AudioBuffer d(1, 1, true);
    d.SetFromInterleaved(wide, 1, 2);
    EXPECT_EQ(d.GetChannel(1)[0], 0.2f);

    AudioBuffer dst(2, 4, true);
    dst.Fill(9.0f);
    dst.CopyChannelFrom(0, 4, b, 0, 0, 1.0f);  // offset at the end: nothing
    EXPECT_EQ(Channel(dst, 0), std::vector<float>(4, 9.0f));
    // Source channel 1 is {2, 4, 6}; from frame 1 on, 4 and 6 are doubled to 8 and 12, and the
    // last two frames keep 9.
    dst.CopyChannelFrom(0, 0, b, 1, 1, 2.0f);  // source has 2 frames left
    EXPECT_EQ(Channel(dst, 0), (std::vector<float>{8, 12, 9, 9}));
    dst.AddChannelFrom(1, 2, b, 0, 0, 1.0f);
    EXPECT_EQ(Channel(dst, 1), (std::vector<float>{9, 9, 10, 12}));
    // The ramp spans the 3 frames copied, not the 4 of the destination: gains 0, 0.5 and 1 on {1,
    // 3, 5} give 0, 1.5 and 5.
    dst.CopyChannelFromRamped(1, 0, b, 0, 0, 0.0f, 1.0f);
    EXPECT_EQ(Channel(dst, 1), (std::vector<float>{0, 1.5f, 5, 12}));
    dst.AddChannelFromRamped(1, 0, b, 0, 0, 1.0f, 0.0f);
    EXPECT_EQ(Channel(dst, 1), (std::vector<float>{1, 3, 5, 12}));

    const uint32_t order[2] = {1, 0};
    float* zero = dst.GetChannel(0);
    // Only pointers trade places, so channel 1 now has the address channel 0 had.
    dst.ReorderChannels(order);
    EXPECT_EQ(dst.GetChannel(1), zero);

    AudioBufferReference view;
    view.Resize(1, 2);
    float* ptrs[1] = {data[0] == 1 ? const_cast<float*>(data) : nullptr};
    view.SetChannelPointers(ptrs, 1, 2, 4);
    EXPECT_EQ(Channel(view, 0), (std::vector<float>{5, 6}));
    AudioBuffer wrap(ptrs, 1, 3, 1);
    EXPECT_FALSE(wrap.OwnsMemory());
    EXPECT_EQ(Channel(wrap, 0), (std::vector<float>{2, 3, 4}));
}

TEST(LegacyAudioBuffer, FoldingAndScaledCopies) {
    AudioBuffer six(6, 2, true);
    for (uint32_t c = 0; c < 6; ++c) six.FillChannel(c, float(c + 1));
    AudioBuffer four(4, 2, true);
    four.Fill(100.0f);
    // Source channels 4 and 5 wrap to 0 and 1. The 100s vanish because the first four channels are
    // copied over them.
    four.FoldFrom(six, 1.0f);
    EXPECT_EQ(Channel(four, 0), std::vector<float>(2, 1.0f + 5.0f));
    EXPECT_EQ(Channel(four, 1), std::vector<float>(2, 2.0f + 6.0f));
    EXPECT_EQ(Channel(four, 2), std::vector<float>(2, 3.0f));
    EXPECT_EQ(Channel(four, 3), std::vector<float>(2, 4.0f));

    // Fewer source channels: the later destinations get a source channel added to what they held.
    AudioBuffer two(2, 2, true);
    two.FillChannel(0, 1.0f);
    two.FillChannel(1, 2.0f);
    four.Fill(10.0f);
    // Channels 0 and 1 are overwritten; channels 2 and 3 keep their 10 and gain 1 * 0.5 and 2 *
    // 0.5.
    CopyBufferScaled(four, two, 0.5f);
    EXPECT_EQ(Channel(four, 0), std::vector<float>(2, 0.5f));
    EXPECT_EQ(Channel(four, 1), std::vector<float>(2, 1.0f));
    EXPECT_EQ(Channel(four, 2), std::vector<float>(2, 10.5f));
    EXPECT_EQ(Channel(four, 3), std::vector<float>(2, 11.0f));
    CopyBufferScaled(two, six, 1.0f);
    EXPECT_EQ(Channel(two, 0), std::vector<float>(2, 1.0f + 3.0f + 5.0f));
    EXPECT_EQ(Channel(two, 1), std::vector<float>(2, 2.0f + 4.0f + 6.0f));
}

}  // namespace
}  // namespace legacy::zorvodsp
