#include "dsp/ZspAudioProcessorWithAutoMute.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

using zsp::AudioBufferBase;
using zsp::AudioProcessorWithAutoMute;
using Seconds = std::chrono::duration<double>;

namespace
{

// Copies active inlets to the outputs and silences the others, as a block that skips the work
// of silent inlets would.
class PassThrough : public AudioProcessorWithAutoMute
{
public:
    using AudioProcessorWithAutoMute::AudioProcessorWithAutoMute;

    void Process(AudioBufferBase<float>& out, AudioBufferBase<float> const& in) override
    {
        ++processCalls;
        for (unsigned int k = 0; k < out.GetNumChannels(); ++k)
            for (unsigned long s = 0; s < out.GetNumSamples(); ++s)
                out.GetChannel(k)[s] = k < in.GetNumChannels() && isInletActive(k) ? in.GetChannel(k)[s] : 0.0f;
    }
    int processCalls = 0;
};

// Runs one host block whose inputs are all `value` (channel 0 may differ at one sample).
struct Host
{
    Host(unsigned int inputs, unsigned int outputs, unsigned int samples)
        : numSamples(samples), in(inputs, std::vector<double>(samples, 0.0)), out(outputs, std::vector<double>(samples, 0.0))
    {
        for (auto& c : in)
            inPointers.push_back(c.data());
        for (auto& c : out)
            outPointers.push_back(c.data());
    }
    void Run(AudioProcessorWithAutoMute& p, double value = 0.0)
    {
        for (auto& c : in)
            std::fill(c.begin(), c.end(), value);
        p.Perform(outPointers.data(), static_cast<unsigned int>(out.size()),
                  const_cast<double const**>(inPointers.data()), static_cast<unsigned int>(in.size()), numSamples);
    }
    unsigned int numSamples;
    std::vector<std::vector<double>> in, out;
    std::vector<double*> inPointers, outPointers;
};

} // namespace

TEST(AudioProcessorWithAutoMute, FreshProcessorAndThresholds)
{
    PassThrough p(3, 2);
    EXPECT_TRUE(p.AreAllInletsAndOutletsConnected());
    EXPECT_EQ(p.GetNumActiveInlets(), 3u);
    EXPECT_FALSE(p.IsAutoMuteEnabled());
    EXPECT_EQ(p.GetAutoMuteThreshold().count(), 20.0);
    EXPECT_EQ(p.GetInletsActivityAnalyzer().GetThresholdInSamples(), 882000u);
    EXPECT_EQ(zsp::InletsActivityAnalyzer::MaxThreshold, 500.0);

    struct Case
    {
        double requested;
        bool enabled;
        double seconds;
        unsigned long samples;
    };
    Case const cases[] = {
        {0.5, true, 1.0, 44100},        // clamped up to 1 s
        {1000.0, true, 500.0, 22050000}, // clamped down to 500 s
        {0.0, false, 500.0, 22050000},   // disables, keeps the threshold
        {2.5, true, 2.5, 110250},
        {-3.0, false, 2.5, 110250},
        {std::numeric_limits<double>::quiet_NaN(), false, 2.5, 110250},
    };
    for (Case const& c : cases)
    {
        p.SetAutoMuteThreshold(Seconds(c.requested));
        EXPECT_EQ(p.IsAutoMuteEnabled(), c.enabled) << c.requested;
        EXPECT_EQ(p.GetAutoMuteThreshold().count(), c.seconds) << c.requested;
        EXPECT_EQ(p.GetInletsActivityAnalyzer().GetThresholdInSamples(), c.samples) << c.requested;
    }
    p.EnableAutoMute(true); // the flag only: the threshold in force stays
    EXPECT_TRUE(p.IsAutoMuteEnabled());
    EXPECT_EQ(p.GetAutoMuteThreshold().count(), 2.5);
}

// Inactive after the threshold's worth of exact zeros, counted at block boundaries.
TEST(AudioProcessorWithAutoMute, InletGoesInactiveAtTheExactBlock)
{
    struct Case
    {
        double samplerate;
        unsigned int blockSize;
        int inactiveAtBlock;
    };
    // 1 s at 44100 Hz: 690 × 64 = 44160 ≥ 44100 > 689 × 64. At 48000 Hz the threshold follows
    // the rate: 750 × 64 = 48000 exactly.
    for (Case const c : {Case{44100, 64, 690}, Case{48000, 64, 750}, Case{44100, 44100, 1}, Case{44100, 44099, 2}})
    {
        SCOPED_TRACE(c.samplerate);
        SCOPED_TRACE(c.blockSize);
        PassThrough p(2, 2);
        p.Configure(c.samplerate, c.blockSize, true);
        p.SetAutoMuteThreshold(Seconds(1.0));
        Host host(2, 2, c.blockSize);
        for (int block = 1; block < c.inactiveAtBlock; ++block)
        {
            host.Run(p);
            ASSERT_TRUE(p.IsInletActive(0)) << "block " << block;
        }
        host.Run(p);
        EXPECT_FALSE(p.IsInletActive(0));
        EXPECT_FALSE(p.IsInletActive(1));
        EXPECT_EQ(p.GetInletsActivityAnalyzer().GetSilentSampleCount(0), static_cast<unsigned long>(c.samplerate));

        // More silence keeps it inactive; one non-zero sample wakes it at once.
        host.Run(p);
        EXPECT_FALSE(p.IsInletActive(0));
        std::fill(host.in[1].begin(), host.in[1].end(), 0.0);
        for (auto& ch : host.in)
            std::fill(ch.begin(), ch.end(), 0.0);
        host.in[0][c.blockSize - 1] = 0.25;
        p.Perform(host.outPointers.data(), 2, const_cast<double const**>(host.inPointers.data()), 2, c.blockSize);
        EXPECT_TRUE(p.IsInletActive(0));
        EXPECT_FALSE(p.IsInletActive(1));
        EXPECT_EQ(host.out[0][c.blockSize - 1], 0.25); // processed in the block that woke it
        EXPECT_EQ(p.GetInletsActivityAnalyzer().GetSilentSampleCount(0), 0u);
    }
}

TEST(AudioProcessorWithAutoMute, SilenceTestAndDisabledMode)
{
    PassThrough p(1, 1);
    p.SetAutoMuteThreshold(Seconds(1.0));
    Host host(1, 1, 44100); // one block reaches the threshold

    // −0 is silence, and so is a NaN, which the host entry reads as 0; a tiny value is signal.
    host.Run(p, -0.0);
    EXPECT_FALSE(p.IsInletActive(0));
    host.Run(p, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(p.IsInletActive(0));
    host.Run(p, 1e-30);
    EXPECT_TRUE(p.IsInletActive(0));
    host.Run(p, 0.0);
    EXPECT_FALSE(p.IsInletActive(0));
    host.Run(p, 1e-30);
    EXPECT_TRUE(p.IsInletActive(0));

    // An empty block counts as activity.
    host.Run(p, 0.0);
    EXPECT_FALSE(p.IsInletActive(0));
    p.Perform(host.outPointers.data(), 1, const_cast<double const**>(host.inPointers.data()), 1, 0);
    EXPECT_TRUE(p.IsInletActive(0));

    // Disabled: activity follows the connection, counters are left alone.
    host.Run(p, 0.0);
    unsigned long const counted = p.GetInletsActivityAnalyzer().GetSilentSampleCount(0);
    p.EnableAutoMute(false);
    host.Run(p, 0.0);
    EXPECT_TRUE(p.IsInletActive(0));
    EXPECT_EQ(p.GetInletsActivityAnalyzer().GetSilentSampleCount(0), counted);
    short const unconnected[] = {0, 1};
    p.SetInletsAndOutletsStatus(unconnected, false);
    host.Run(p, 1.0);
    EXPECT_FALSE(p.IsInletActive(0));

    // Enabled and disconnected: inactive whatever the content.
    p.EnableAutoMute(true);
    host.Run(p, 1.0);
    EXPECT_FALSE(p.IsInletActive(0));
    EXPECT_EQ(host.out[0][0], 0.0);
}

TEST(AudioProcessorWithAutoMute, ConnectionStatusFromTheHost)
{
    struct Case
    {
        unsigned int inputs, outputs;
        std::vector<short> counts;
        bool multichannel;
        std::vector<bool> inlets, outlets;
    };
    Case const cases[] = {
        {3, 2, {1, 0, 2, 0, 3}, false, {true, false, true}, {false, true}},
        {3, 2, {-1, 1, 1, 1, 1}, false, {false, true, true}, {true, true}},
        {3, 2, {1, 0}, true, {true, true, true}, {false, false}},
        {3, 2, {0, 2}, true, {false, false, false}, {true, true}},
        {0, 2, {1}, true, {}, {true, true}},     // no inlets: counts[0] is the outlet side
        {2, 0, {1}, true, {true, true}, {}},     // no outlets: counts[1] is not read
    };
    for (Case const& c : cases)
    {
        PassThrough p(c.inputs, c.outputs);
        p.SetInletsAndOutletsStatus(c.counts.data(), c.multichannel);
        for (unsigned int i = 0; i < c.inputs; ++i)
            EXPECT_EQ(p.GetInletsActivityAnalyzer().GetInletConnections().Get(i), c.inlets[i]) << i;
        for (unsigned int j = 0; j < c.outputs; ++j)
            EXPECT_EQ(p.IsOutletConnected(j), c.outlets[j]) << j;
        EXPECT_EQ(p.AreAllInletsAndOutletsConnected(),
                  std::count(c.inlets.begin(), c.inlets.end(), false) + std::count(c.outlets.begin(), c.outlets.end(), false) == 0);
        EXPECT_EQ(p.GetNumActiveInlets(), c.inputs); // activity untouched until the next block
    }

    PassThrough q(2, 3);
    short const counts[] = {1, 1, 1, 0, 1};
    q.SetInletsAndOutletsStatus(counts, false);
    EXPECT_TRUE(q.IsChannelConnected(0));
    EXPECT_FALSE(q.IsChannelConnected(1)); // outlet 2 has no cord
    EXPECT_FALSE(q.IsChannelConnected(2)); // no inlet 3
    EXPECT_FALSE(q.IsOutletConnected(3));
}

TEST(AudioProcessorWithAutoMute, UnheardOutletsSilenceTheBlock)
{
    PassThrough p(2, 2);
    short const counts[] = {1, 0};
    p.SetInletsAndOutletsStatus(counts, true);
    Host host(2, 2, 16);
    std::fill(host.out[0].begin(), host.out[0].end(), 3.0);
    host.Run(p, 1.0);
    EXPECT_EQ(p.processCalls, 0);
    EXPECT_EQ(host.out[0], std::vector<double>(16, 0.0));

    short const heard[] = {1, 1};
    p.SetInletsAndOutletsStatus(heard, true);
    host.Run(p, 1.0);
    EXPECT_EQ(p.processCalls, 1);
    EXPECT_EQ(host.out[1], std::vector<double>(16, 1.0));

    // A processor without outlets ignores the outlet test.
    PassThrough sink(1, 0);
    short const none[] = {0};
    sink.SetInletsAndOutletsStatus(none, false);
    Host sinkHost(1, 0, 16);
    sinkHost.Run(sink, 1.0);
    EXPECT_EQ(sink.processCalls, 1);
}

TEST(AudioProcessorWithAutoMute, ChannelCountChangeResetsTheRecords)
{
    PassThrough p(2, 2);
    p.SetAutoMuteThreshold(Seconds(1.0));
    short const counts[] = {0, 1, 0, 1};
    p.SetInletsAndOutletsStatus(counts, false);
    Host host(2, 2, 44100);
    host.Run(p, 0.0);
    EXPECT_EQ(p.GetNumActiveInlets(), 0u);

    p.SetNumOutputs(2); // unchanged: nothing
    EXPECT_FALSE(p.IsOutletConnected(0));
    p.SetNumInputs(4);
    EXPECT_EQ(p.GetNumConnectedInlets(), 4u);
    EXPECT_EQ(p.GetNumActiveInlets(), 4u);
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(p.GetInletsActivityAnalyzer().GetSilentSampleCount(i), 0u);
    EXPECT_EQ(p.GetNumConnectedOutlets(), 1u); // outlets keep their flags
    p.SetNumOutputs(3);
    EXPECT_EQ(p.GetNumConnectedOutlets(), 3u);

    // Shrinking keeps the remaining records in step.
    p.SetNumInputs(1);
    EXPECT_EQ(p.GetNumConnectedInlets(), 1u);
    Host small(1, 3, 64);
    small.Run(p, 1.0);
    EXPECT_TRUE(p.IsInletActive(0));
    EXPECT_FALSE(p.IsInletActive(1)); // past the end
}

// The audio-thread rule: once the buffers have the host's block length, no block allocates,
// whatever the block decides (process, mute, bypass, unheard outlets, auto-mute scans).
TEST(AudioProcessorWithAutoMute, SteadyBlocksDoNotAllocate)
{
    PassThrough p(8, 8);
    p.Configure(48000, 64, true);
    p.SetAutoMuteThreshold(Seconds(1.0));
    Host host(8, 8, 64);
    host.Run(p, 0.5); // first block sizes the conversion buffers

    short const unheard[] = {1, 0};
    short const heard[] = {1, 1};
    std::size_t allocations = 0;
    {
        zsp::testing::AllocationCounter counter;
        for (int block = 0; block < 800; ++block) // long enough for the inlets to go inactive
            host.Run(p, block < 10 ? 0.5 : 0.0);
        p.MuteDsp(true);
        host.Run(p, 0.5);
        p.MuteDsp(false);
        p.BypassDsp(true);
        host.Run(p, 0.5);
        p.BypassDsp(false);
        p.SetInletsAndOutletsStatus(unheard, true);
        host.Run(p, 0.5);
        p.SetInletsAndOutletsStatus(heard, true);
        host.Run(p, 0.5);
        allocations = counter.GetCount();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(p.GetNumActiveInlets(), 8u);

    // A host block longer than the maximum block size (a host fault) is processed in pieces of
    // 64 frames: nothing grows, and every frame comes through.
    Host longer(8, 8, 200);
    zsp::testing::AllocationCounter counter;
    longer.Run(p, 0.5);
    ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse());
    for (auto const& channel : longer.out)
        for (double s : channel)
            ASSERT_EQ(s, 0.5);
}
