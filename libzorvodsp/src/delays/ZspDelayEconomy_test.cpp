/*
 * Checks the economy lines by feeding ramps and impulses and reading the applied delay back out of
 * the output. The sample numbers rest on the defaults of 44100 Hz and a 30 ms interpolation time,
 * so a ramped delay glides for 1323 samples. Mode checks are placed before and after Process
 * calls, because a setter restores the requested mode and only a processed block switches it to
 * nearest.
 */
#include "delays/ZspDelayEconomy.h"

#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace std::chrono_literals;
using zsp::AudioBuffer;
using zsp::DelayEconomy;
using zsp::Immediateness;
using zsp::MultiDelayEconomy;
using zsp::String;
using Mode = zsp::Delay::InterpolationMode;

namespace
{

// Input k is k + 1: a delay of d reads k + 1 − d, an integer exactly when d is read whole.
std::vector<float> EconomyRamp(unsigned long length)
{
    std::vector<float> in(length);
    for (unsigned long k = 0; k < length; ++k)
        in[k] = static_cast<float>(k + 1);
    // These values stay far below 2^24, so floats hold them exactly and whole reads can be
    // compared with EXPECT_EQ.
    return in;
}

std::vector<float> RunBlocks(DelayEconomy& line, std::vector<float> const& in, unsigned long block)
{
    std::vector<float> out(in.size());
    // The last block may be short: 3000 samples in blocks of 64 end with one of 56. A block of 0
    // would never advance. The block size also decides where the switch to nearest can fall, as
    // the rule runs once per call.
    for (unsigned long k = 0; k < in.size(); k += block)
        line.Process(out.data() + k, in.data() + k, std::min<unsigned long>(block, in.size() - k));
    return out;
}

} // namespace

TEST(DelayEconomy, InterpolatesOnlyWhileTheDelayGlides)
{
    // Asked for lagrange3 and 10.3 samples with a glide: fractional reads during the glide
    // (1323 samples), the whole 10 samples from the first block after it.
    DelayEconomy line(200ms, Mode::Lagrange3);
    line.SetDelayInSamples(10.3, Immediateness::Ramped);
    EXPECT_EQ(line.GetInterpolationMode(), Mode::Lagrange3);
    std::vector<float> const in = EconomyRamp(3000);
    std::vector<float> const out = RunBlocks(line, in, 64);
    int fractional = 0;
    // These 1260 samples lie inside the glide and past its first reads; the bound of 1000 leaves
    // room for reads that happen to give a whole value.
    for (unsigned long k = 20; k < 1280; ++k)
        fractional += out[k] != std::floor(out[k]);
    EXPECT_GT(fractional, 1000);
    // The glide ends at sample 1323, inside the block from 1280 to 1343, which is still
    // interpolated. From 1344 on, position k - 10.3 rounds to k - 10.
    for (unsigned long k = 1344; k < in.size(); ++k)
        EXPECT_EQ(out[k], in[k - 10]) << k;
    EXPECT_EQ(line.GetInterpolationMode(), Mode::Nearest);
    EXPECT_EQ(line.GetRequestedInterpolationMode(), Mode::Lagrange3);

    // Setting a delay brings the requested mode back for the next read.
    line.SetDelayInSamples(10.3, Immediateness::Immediate);
    // Nothing glides after an immediate change, yet the mode stays lagrange3 until a block is
    // processed.
    EXPECT_EQ(line.GetInterpolationMode(), Mode::Lagrange3);
    line.SetSamplerate(48000.0);
    EXPECT_EQ(line.GetInterpolationMode(), Mode::Lagrange3);

    // With the switch off the fraction is kept: lagrange3 reads a ramp exactly.
    DelayEconomy exact(200ms, Mode::Lagrange3);
    exact.SwitchToNearestDelayValueWhenPossible(false);
    exact.SetDelayInSamples(10.3, Immediateness::Ramped);
    std::vector<float> const kept = RunBlocks(exact, in, 64);
    // At k = 1344 the expected value is 1345 - 10.3 = 1334.7. The tolerance covers single
    // precision, whose steps are about 2.4e-4 for values above 2048.
    for (unsigned long k = 1344; k < in.size(); ++k)
        EXPECT_NEAR(kept[k], static_cast<double>(k + 1) - 10.3, 2e-3) << k;
}

TEST(DelayEconomy, NearestXfadeIsReadWholeEvenDuringAGlide)
{
    DelayEconomy line(200ms, Mode::NearestXfade);
    // Sets the glide's starting point, so that the delays read below must lie between 10 and 20.
    line.SetDelayInSamples(10.0, Immediateness::Immediate);
    line.SetDelayInSamples(20.0, Immediateness::Ramped);
    // Shorter than the 1323 samples of the glide, so the line is still gliding after the last
    // block.
    std::vector<float> const in = EconomyRamp(640);
    std::vector<float> out(in.size());
    for (unsigned long k = 0; k < in.size(); k += 64)
    {
        line.Process(out.data() + k, in.data() + k, 64);
        EXPECT_EQ(line.GetInterpolationMode(), Mode::Nearest);
        EXPECT_TRUE(line.GetLine().IsGliding());
    }
    // Starts at the longest delay, so that no read reaches back before the first input.
    for (unsigned long k = 20; k < in.size(); ++k)
    {
        EXPECT_EQ(out[k], std::floor(out[k])) << k;
        // Inverts the ramp: an output of k + 1 - d gives back the delay d.
        double const delay = static_cast<double>(k + 1) - out[k];
        EXPECT_GE(delay, 10.0);
        EXPECT_LE(delay, 20.0);
    }
}

TEST(DelayEconomy, BufferFormAndText)
{
    DelayEconomy line(200ms, Mode::Linear);
    line.SetDelayInSamples(2.0, Immediateness::Immediate);
    AudioBuffer<float> in(1, 8), out(1, 8);
    in.GetChannel(0)[0] = 1.0f;
    line.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[2], 1.0f);
    ASSERT_EQ(line.GetTextInfos().Size(), 1u);
    // 2 samples at 44100 Hz are 2000 / 44100 ms, shown with six significant digits.
    EXPECT_EQ(line.GetTextInfos()[0], "current delay : 2 samples = 0.0453515 msec");
}

TEST(MultiDelayEconomy, ChannelsAndSettings)
{
    MultiDelayEconomy lines(3, 100ms);
    for (unsigned int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(lines.GetChannel(c).GetLine().GetMaxDelay(), 100ms) << "exactly, without the margin";
        EXPECT_EQ(lines.GetChannel(c).GetLine().GetBufferSize(), 16384u);
        EXPECT_EQ(lines.GetChannel(c).GetRequestedInterpolationMode(), Mode::Linear);
    }

    auto const thrown = zsp::testing::CatchException([&] { lines.SetInterpolationMode(String("cubic")); });
    EXPECT_EQ(thrown.text, "invalid interpolation mode : \"cubic\"");
    EXPECT_EQ(thrown.file, "ZspDelayLine");
    // The name accepted here differs from the one reported below, "hermite3".
    lines.SetInterpolationMode(String("hermite"));
    EXPECT_EQ(lines.GetChannel(2).GetRequestedInterpolationMode(), Mode::Hermite3);

    lines.SetInterpolationTime(0ms);
    EXPECT_EQ(lines.GetInterpolationTime(), 30ms) << "0 is ignored here";
    lines.SetInterpolationTime(12ms);
    EXPECT_EQ(lines.GetChannel(1).GetInterpolationTime(), 12ms);

    lines.SetDelay(0, 10ms, Immediateness::Immediate);
    lines.SetDelayInSamples(1, 882.0, Immediateness::Immediate);
    // Refused as negative, so channel 2 keeps its initial delay of 0.
    lines.SetDelay(2, -1ms, Immediateness::Immediate);
    zsp::Vector<double> const delays = lines.GetDelays();
    EXPECT_NEAR(delays[0], 10.0, 1e-12);
    EXPECT_NEAR(delays[1], 20.0, 1e-12);
    EXPECT_EQ(delays[2], 0.0);
    EXPECT_EQ(lines.GetInterpolationModeAsString(), "hermite3") << "until the next block";

    // Long enough for the impulse of channel 1 to come out at 882; the heights 1, 2 and 3 would
    // reveal swapped channels.
    AudioBuffer<float> in(3, 1000), out(3, 1000);
    for (unsigned int c = 0; c < 3; ++c)
        in.GetChannel(c)[0] = static_cast<float>(c + 1);
    lines.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[441], 1.0f);
    EXPECT_EQ(out.GetChannel(1)[882], 2.0f);
    EXPECT_EQ(out.GetChannel(2)[0], 3.0f);
    EXPECT_EQ(lines.GetInterpolationModeAsString(), "nearest");

    zsp::StringArray const infos = lines.GetTextInfos();
    ASSERT_EQ(infos.Size(), 2u);
    EXPECT_EQ(infos[0], "current interpolation mode : nearest");
    EXPECT_EQ(infos[1], "current delays [samples] : 441 882 0 ");

    // Restores the requested mode at once, with no block in between.
    lines.SwitchToNearestDelayValueWhenPossible(false);
    EXPECT_EQ(lines.GetInterpolationModeAsString(), "hermite3");

    EXPECT_EQ(lines.GetInletDescription(1, zsp::PatchCordType(0)), "in tap #2");
    EXPECT_EQ(lines.GetInletDescription(3, zsp::PatchCordType(0)), "");
    EXPECT_EQ(lines.GetOutletDescription(0, zsp::PatchCordType(0)), "out tap #1");
    EXPECT_EQ(lines.GetOutletDescription(3, zsp::PatchCordType(0)), "dumpout");
    // The qualified call bypasses the override, so this shows that cord type 1 gets the base class
    // text unchanged.
    EXPECT_EQ(lines.GetOutletDescription(0, zsp::PatchCordType(1)),
              lines.zsp::AudioProcessorBase::GetOutletDescription(0, zsp::PatchCordType(1)));
    EXPECT_EQ(lines.GetOutletDescription(0, zsp::PatchCordType(5)), "dumpout");

    // Channels added later are the default lines.
    lines.SetNumChannels(4);
    // The margin of 8192 samples, about 185.76 ms, is still there because the constructor's exact
    // maximum was applied only to the first three channels.
    EXPECT_NEAR(lines.GetChannel(3).GetLine().GetMaxDelay().count(), 200.0 + 8192.0 * 1000.0 / 44100.0, 1e-9);
}
