#include "dsp/ZspRampSignal.h"

#include "dsp/ZspSignalTestSupport.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using zsp::AudioBuffer;
using zsp::Immediateness;
using zsp::MultiRampSignal;
using zsp::Ramp;
using zsp::RampSignal;

namespace
{

// The gain law of one block of n samples: linear from g0 at the first sample to g1 at the last.
double BlockGain(double g0, double g1, unsigned long i, unsigned long n)
{
    return n == 1 ? g1 : g0 + (g1 - g0) * static_cast<double>(i) / static_cast<double>(n - 1);
}

} // namespace

TEST(RampSignal, ANewBankPassesItsInputExactly)
{
    MultiRampSignal bank(3);
    bank.Configure(48000, 64, true);
    AudioBuffer<float> in(3, 64), out(3, 64);
    zsp::testing::FillRandom(in, 1);
    bank.Process(out, in);
    for (unsigned int c = 0; c < 3; ++c)
        for (unsigned long t = 0; t < 64; ++t)
            ASSERT_EQ(out.GetChannel(c)[t], in.GetChannel(c)[t]);
    EXPECT_EQ(bank.GetChannel(2).GetRamp().GetTimeConstant().count(), 30.0);
}

TEST(RampSignal, AGlideRunsBlockByBlockAndItsLastBlockIsStretched)
{
    // 30 ms at 48 kHz is 1440 samples, 22.5 blocks of 64: blocks 0-21 each run from 1 − 64k/1440
    // to 1 − 64(k + 1)/1440; block 22 runs from the value reached after 22 blocks down to 0 at
    // its last sample; then 0.
    MultiRampSignal bank(2);
    bank.Configure(48000, 64, true);
    bank.SetValue(0.0, Immediateness::Ramped);
    AudioBuffer<float> in(2, 64), out(2, 64);
    zsp::testing::Fill(in, 1.0f);
    for (unsigned long block = 0; block < 25; ++block)
    {
        bank.Process(out, in);
        double const g0 = block <= 22 ? 1.0 - 64.0 * static_cast<double>(block) / 1440.0 : 0.0;
        double const g1 = block < 22 ? 1.0 - 64.0 * static_cast<double>(block + 1) / 1440.0 : 0.0;
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < 64; ++i)
                ASSERT_NEAR(out.GetChannel(c)[i], BlockGain(g0, g1, i, 64), 1e-6) << block << " " << i;
    }
    EXPECT_EQ(out.GetChannel(0)[0], 0.0f);

    // Immediate: 0.5 from the next block on, constant inside it.
    bank.SetValue(0.5, Immediateness::Immediate);
    bank.Process(out, in);
    for (unsigned long i = 0; i < 64; ++i)
        ASSERT_EQ(out.GetChannel(1)[i], 0.5f);

    // A new value during a glide starts from the value reached.
    bank.SetValue(1.0, Immediateness::Ramped);
    bank.Process(out, in);
    bank.SetValue(0.0, Immediateness::Ramped);
    bank.Process(out, in);
    double const reached = 0.5 + 0.5 * 64.0 / 1440.0;
    EXPECT_NEAR(out.GetChannel(0)[0], reached, 1e-6);
    EXPECT_NEAR(out.GetChannel(0)[63], reached * (1.0 - 64.0 / 1440.0), 1e-6);
}

TEST(RampSignal, TimeConstantAndSampleRate)
{
    MultiRampSignal bank(1);
    bank.Configure(48000, 64, true);
    // A negative time behaves as 0 ms: changes are immediate.
    bank.SetTimeConstant(Ramp::Milliseconds(-10));
    bank.SetValue(0.25, Immediateness::Ramped);
    AudioBuffer<float> in(1, 64), out(1, 64);
    zsp::testing::Fill(in, 1.0f);
    bank.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[0], 0.25f);

    // A glide keeps its remaining time when the rate changes: 10 ms is 480 samples at 48 kHz;
    // after 240 of them, 5 ms remain, 480 samples at 96 kHz.
    bank.SetTimeConstant(Ramp::Milliseconds(10));
    bank.SetValue(1.25, Immediateness::Ramped);
    AudioBuffer<float> half(1, 240), halfOut(1, 240);
    zsp::testing::Fill(half, 1.0f);
    bank.Process(halfOut, half);
    EXPECT_NEAR(halfOut.GetChannel(0)[239], 0.75f, 1e-5);
    bank.SetSamplerate(96000);
    EXPECT_EQ(bank.GetChannel(0).GetRamp().GetRemainingSamples(), 480u);
    AudioBuffer<float> rest(1, 480), restOut(1, 480);
    zsp::testing::Fill(rest, 1.0f);
    bank.Process(restOut, rest);
    EXPECT_NEAR(restOut.GetChannel(0)[479], 1.25f, 1e-5);

    // Clearing does not touch the gain.
    bank.Clear();
    bank.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[10], 1.25f);
}

TEST(RampSignal, ConnectionsDecidePerChannel)
{
    // A single ramp signal with its outlet unplugged gives zeros whatever the gain.
    RampSignal single;
    single.GetRamp().SetValue(2.0, Immediateness::Immediate);
    AudioBuffer<float> in(1, 16), out(1, 16);
    zsp::testing::Fill(in, 1.0f);
    single.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 2.0f);
    zsp::testing::Connect(single, {1, 0});
    single.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 0.0f);

    // In a bank each channel follows its own cords, in place too.
    MultiRampSignal bank(2);
    bank.SetValue(3.0, Immediateness::Immediate);
    zsp::testing::Connect(bank, {1, 1, 1, 0});
    AudioBuffer<float> both(2, 16);
    zsp::testing::Fill(both, 1.0f);
    bank.Process(both, both);
    EXPECT_EQ(both.GetChannel(0)[15], 3.0f);
    EXPECT_EQ(both.GetChannel(1)[15], 0.0f);
}

TEST(RampSignal, TheAudioPathDoesNotAllocate)
{
    MultiRampSignal bank(8);
    bank.Configure(48000, 128, true);
    AudioBuffer<float> in(8, 128), out(8, 128);
    zsp::testing::FillRandom(in, 2);
    bank.SetValue(0.25, Immediateness::Ramped);
    zsp::testing::AllocationCounter const counter;
    for (int block = 0; block < 20; ++block)
        bank.Process(out, in);
    EXPECT_EQ(counter.GetCount(), 0u);
}

TEST(Ramp, AdvanceMovesAsProcessDoesWithoutWriting)
{
    Ramp written, advanced;
    for (Ramp* ramp : {&written, &advanced})
    {
        ramp->SetSamplerate(1000);
        ramp->SetTimeConstant(Ramp::Milliseconds(10)); // 10 samples
        ramp->SetValue(1.0, Immediateness::Ramped);
    }
    std::vector<float> scratch(16);
    for (unsigned long count : {3ul, 0ul, 4ul, 5ul, 2ul})
    {
        written.Process(scratch.data(), count);
        advanced.Advance(count);
        EXPECT_EQ(advanced.GetCurrentValue(), written.GetCurrentValue()) << count;
        EXPECT_EQ(advanced.GetRemainingSamples(), written.GetRemainingSamples());
    }
    EXPECT_EQ(advanced.GetCurrentValue(), 1.0); // landed exactly
}
