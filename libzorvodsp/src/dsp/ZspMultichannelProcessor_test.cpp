/*
 * Runs MultichannelProcessor on a small mono gain block whose public fields act both as settings
 * and as probes. MultiGain opens up the protected instances, so a test can give each channel its
 * own gain or latency, process a block and compare the output with the value expected for that
 * channel. Counters of clears and destructions show what happens to the instances when settings or
 * the channel count change.
 */
#include "dsp/ZspMultichannelProcessor.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

using zsp::AudioBuffer;
using zsp::MultichannelProcessor;

namespace
{

// A mono gain with an optional latency: enough to tell the channels apart.
class MonoGain : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    MonoGain() : AudioProcessorWithOscInAudioInterrupt(1, 1) {}
    ~MonoGain() override { ++destroyed; }

    // Does nothing, because MultichannelProcessor calls the raw pointer overload below for each
    // channel.
    void Process(zsp::AudioBufferBase<float>&, zsp::AudioBufferBase<float> const&) override {}
    void Process(float* out, float const* in, unsigned long n)
    {
        for (unsigned long k = 0; k < n; ++k)
            out[k] = in[k] * gain;
    }

    float gain = 1.0f;
    unsigned int latency = 0;
    int clears = 0;
    // Shared by all instances and never reset between tests, so a test has to compare two readings
    // of it.
    static inline int destroyed = 0;

protected:
    // Reports the plain field, whether muted or bypassed; leaving such instances out is up to
    // GetLatencyInSamples.
    unsigned int getLatencyInSamples() const override { return latency; }
    void clearState() override { ++clears; }
};

class MultiGain : public MultichannelProcessor<MonoGain>
{
public:
    using MultichannelProcessor::MultichannelProcessor;
    MonoGain& Channel(unsigned int i) { return *processors[i]; }
};

// Input channel c holds c + 1 everywhere.
AudioBuffer<float> makeInput(unsigned int channels, unsigned long frames)
{
    AudioBuffer<float> in(channels, frames);
    for (unsigned int c = 0; c < channels; ++c)
        for (unsigned long k = 0; k < frames; ++k)
            in.GetChannel(c)[k] = static_cast<float>(c + 1);
    return in;
}

} // namespace

TEST(MultichannelProcessor, EachChannelRunsItsOwnInstance)
{
    MultiGain multi(3);
    ASSERT_EQ(multi.GetNumChannels(), 3u);
    EXPECT_EQ(multi.GetNumInputs(), 3u);
    EXPECT_EQ(multi.GetNumOutputs(), 3u);
    multi.Channel(0).gain = 2.0f;
    multi.Channel(1).gain = -1.0f;
    multi.Channel(2).gain = 0.5f;

    AudioBuffer<float> in = makeInput(3, 8);
    AudioBuffer<float> out(3, 8);
    multi.Process(out, in);
    for (unsigned long k = 0; k < 8; ++k)
    {
        // The inputs 1, 2 and 3 times the gains 2, −1 and 0.5 give 2, −2 and 1.5, so a swapped
        // channel or instance would show.
        EXPECT_EQ(out.GetChannel(0)[k], 2.0f);
        EXPECT_EQ(out.GetChannel(1)[k], -2.0f);
        EXPECT_EQ(out.GetChannel(2)[k], 1.5f);
    }

    // In place works too.
    multi.Process(in, in);
    // The first call wrote to out, so this channel still held 2 before the call in place.
    EXPECT_EQ(in.GetChannel(1)[7], -2.0f);
}

TEST(MultichannelProcessor, MutedBypassedAndUnconnectedChannels)
{
    MultiGain multi(3);
    // A channel that was filtered by mistake would give 10, 20 or 30, none of which is expected
    // below.
    for (unsigned int c = 0; c < 3; ++c)
        multi.Channel(c).gain = 10.0f;
    multi.Channel(0).MuteDsp(true);
    multi.Channel(1).BypassDsp(true);
    short const counts[] = {1, 1, 1, 1, 1, 0}; // outlet 2 unconnected
    // The first three counts belong to the inlets and the last three to the outlets.
    multi.SetInletsAndOutletsStatus(counts, false);

    AudioBuffer<float> in = makeInput(3, 4);
    AudioBuffer<float> out(3, 4);
    // Filled with a value no path produces, so the zeros below prove that silence is written and
    // not merely left over.
    for (unsigned int c = 0; c < 3; ++c)
        for (unsigned long k = 0; k < 4; ++k)
            out.GetChannel(c)[k] = 99.0f;
    multi.Process(out, in);
    for (unsigned long k = 0; k < 4; ++k)
    {
        EXPECT_EQ(out.GetChannel(0)[k], 0.0f) << "muted instance";
        EXPECT_EQ(out.GetChannel(1)[k], 2.0f) << "bypassed instance copies its input";
        EXPECT_EQ(out.GetChannel(2)[k], 0.0f) << "unconnected outlet";
    }
}

TEST(MultichannelProcessor, GrowingKeepsOldInstancesAndShrinkingDeletesTheRest)
{
    MultiGain multi(2);
    // Values other than the 44100 and 512 that SetNumChannels falls back on, so the new channels
    // can be seen to take the configured ones.
    multi.Configure(48000.0, 128, true);
    multi.Channel(0).gain = 3.0f;
    multi.Channel(1).gain = 4.0f;
    int const clearsBefore = multi.Channel(0).clears;

    multi.SetNumChannels(4);
    ASSERT_EQ(multi.GetNumChannels(), 4u);
    EXPECT_EQ(multi.Channel(0).gain, 3.0f);
    EXPECT_EQ(multi.Channel(1).gain, 4.0f);
    // SetNumChannels calls Clear itself only on the new instances; the old ones are cleared by way
    // of the base class when the number of inputs and outputs changes.
    EXPECT_GT(multi.Channel(0).clears, clearsBefore) << "a changed count clears every channel";
    for (unsigned int c = 2; c < 4; ++c)
    {
        EXPECT_EQ(multi.Channel(c).gain, 1.0f) << "new channels start from the defaults";
        EXPECT_EQ(multi.Channel(c).GetSamplerate(), 48000.0);
        EXPECT_EQ(multi.Channel(c).GetMaxBlockSize(), 128u);
    }

    int const destroyedBefore = MonoGain::destroyed;
    multi.SetNumChannels(1);
    // Going from 4 channels to 1 deletes instances 1, 2 and 3 and keeps instance 0 with its gain.
    EXPECT_EQ(MonoGain::destroyed - destroyedBefore, 3);
    EXPECT_EQ(multi.GetNumInputs(), 1u);
    EXPECT_EQ(multi.Channel(0).gain, 3.0f);

    multi.SetNumChannels(0);
    EXPECT_EQ(multi.GetNumInputs(), 0u);
    EXPECT_EQ(multi.GetNumOutputs(), 0u);
    EXPECT_EQ(multi.GetLatencyInSamples(), 0u);
    // With no channels the loop in Process has no passes, so no instance or channel pointer is
    // touched.
    AudioBuffer<float> empty(0, 16);
    multi.Process(empty, empty);
}

TEST(MultichannelProcessor, SettingsReachEveryInstance)
{
    MultiGain multi(2);
    multi.SetSamplerate(96000.0);
    multi.SetMaxBlockSize(256);
    // Read after the setters, so clears they may cause are not counted and the single Clear must
    // add exactly one.
    int const clears = multi.Channel(1).clears;
    multi.Clear();
    for (unsigned int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(multi.Channel(c).GetSamplerate(), 96000.0);
        EXPECT_EQ(multi.Channel(c).GetMaxBlockSize(), 256u);
    }
    EXPECT_EQ(multi.Channel(1).clears, clears + 1);
}

TEST(MultichannelProcessor, LatencyIsThatOfTheSlowestActiveInstance)
{
    MultiGain multi(3);
    multi.Channel(0).latency = 5;
    multi.Channel(1).latency = 12;
    multi.Channel(2).latency = 7;
    EXPECT_EQ(multi.GetLatencyInSamples(), 12u);
    // Bypassing the slowest instance removes its 12 samples, which leaves 7 as the largest; muting
    // that one then leaves 5.
    multi.Channel(1).BypassDsp(true);
    EXPECT_EQ(multi.GetLatencyInSamples(), 7u);
    multi.Channel(2).MuteDsp(true);
    EXPECT_EQ(multi.GetLatencyInSamples(), 5u);
}

TEST(MultichannelProcessor, ProcessingAllocatesNothing)
{
    MultiGain multi(4);
    AudioBuffer<float> in = makeInput(4, 64);
    AudioBuffer<float> out(4, 64);
    // Created after the processor and the buffers, so only allocations made while processing are
    // counted. Ten blocks also catch one that does not occur in the first.
    zsp::testing::AllocationCounter counter;
    for (int block = 0; block < 10; ++block)
        multi.Process(out, in);
    EXPECT_EQ(counter.GetCount(), 0u);
}
