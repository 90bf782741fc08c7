/*
 * Checks when the economy taps interpolate and when they fall back to Nearest, first on single
 * taps whose line the test writes itself, then on MultiTapOutEconomy. Expected values follow from
 * 44100 Hz and the default glide of 30 ms, which is 1323 samples. The current mode is read after
 * setters as well as after Process, because setters restore the requested mode and Process may
 * replace it.
 */
#include "delays/ZspTapOutEconomy.h"

#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace std::chrono_literals;
using zsp::AudioBuffer;
using zsp::Delay;
using zsp::Immediateness;
using zsp::MultiTapOutEconomy;
using zsp::TapOutEconomy;
using Mode = zsp::Delay::InterpolationMode;

TEST(TapOutEconomy, ReadsALineItsOwnerWrites)
{
    // The owner writes with TapIn and moves the write index; the tap only reads.
    Delay line(200ms, Mode::Linear);
    TapOutEconomy tap(line);
    tap.SetInterpolationMode(Mode::Lagrange3);
    // The fraction .3 tells the modes apart: an interpolating read would give values between
    // samples, while Nearest gives whole ones.
    tap.SetDelay(zsp::Delay::Milliseconds(10.3 * 1000.0 / 44100.0), Immediateness::Ramped);
    EXPECT_NEAR(tap.GetDelayInSeconds(), 10.3 / 44100.0, 1e-15);

    std::vector<float> in(64), out(64);
    std::vector<float> all;
    for (int block = 0; block < 40; ++block)
    {
        for (unsigned long k = 0; k < 64; ++k)
            in[k] = static_cast<float>(block * 64 + static_cast<int>(k) + 1);
        // The order within a block is fixed: write, read, then advance. Each input sample holds
        // its position plus 1, so an output value shows directly which sample was read.
        line.TapIn(in.data(), 64, 0);
        tap.Process(out.data(), 64);
        line.AdvanceWriteIndex(64);
        all.insert(all.end(), out.begin(), out.end());
    }
    // The glide ends at sample 1323, inside the block from 1280 to 1343. The mode is chosen at the
    // start of a block, so that block is still interpolated and Nearest begins at 1344, with 10.3
    // read as 10.
    for (unsigned long k = 1344; k < all.size(); ++k)
        EXPECT_EQ(all[k], static_cast<float>(k + 1 - 10)) << "nearest once the glide is over, at " << k;
    EXPECT_EQ(tap.GetInterpolationMode(), Mode::Nearest);

    // 0 makes later changes immediate: no glide, and so no interpolation.
    tap.SetInterpolationTime(0ms);
    tap.SetDelay(5ms, Immediateness::Ramped);
    EXPECT_FALSE(tap.GetTap().IsGliding());
    EXPECT_EQ(tap.GetInterpolationMode(), Mode::Lagrange3) << "requested mode back until the next read";
    tap.Process(out.data(), 64);
    EXPECT_EQ(tap.GetInterpolationMode(), Mode::Nearest);

    // Switched off, the requested mode stays.
    tap.SwitchToNearestDelayValueWhenPossible(false);
    // The last read left the tap at Nearest, so this shows that switching off restores the mode
    // without waiting for a Process call.
    EXPECT_EQ(tap.GetInterpolationMode(), Mode::Lagrange3);
    tap.Process(out.data(), 64);
    EXPECT_EQ(tap.GetInterpolationMode(), Mode::Lagrange3);
}

TEST(TapOutEconomy, NearestXfadeSwitchesEvenDuringAGlide)
{
    Delay line(200ms, Mode::Linear);
    TapOutEconomy tap(line);
    tap.SetInterpolationMode(Mode::NearestXfade);
    tap.SetDelay(1ms, Immediateness::Ramped);
    std::vector<float> out(64);
    // 64 samples are a small part of the 1323-sample glide, so the mode changes while the delay is
    // still moving.
    tap.Process(out.data(), 64);
    EXPECT_TRUE(tap.GetTap().IsGliding());
    EXPECT_EQ(tap.GetInterpolationMode(), Mode::Nearest);
}

TEST(MultiTapOutEconomy, TapsReadOneLine)
{
    MultiTapOutEconomy taps(3, 200ms);
    taps.SetInterpolationMode(Mode::Linear);
    taps.SetDelay(0, zsp::Delay::Milliseconds(1000.0 / 44100.0), Immediateness::Immediate);
    taps.SetDelayInSamples(1, 2.0, Immediateness::Immediate);
    // A negative delay is refused, so tap 2 stays at 0 and returns the impulse undelayed.
    taps.SetDelayInSamples(2, -2.0, Immediateness::Immediate);
    EXPECT_EQ(taps.GetDelay(2), 0ms);
    zsp::Vector<double> const delays = taps.GetDelays();
    EXPECT_NEAR(delays[1], 2000.0 / 44100.0, 1e-12);

    // A single impulse at index 0 must come out at index 1, 2 and 0, the three delays in samples.
    AudioBuffer<float> in(1, 8), out(3, 8);
    in.GetChannel(0)[0] = 1.0f;
    taps.Perform(out, in);
    EXPECT_EQ(out.GetChannel(0)[1], 1.0f);
    EXPECT_EQ(out.GetChannel(1)[2], 1.0f);
    EXPECT_EQ(out.GetChannel(2)[0], 1.0f);
    EXPECT_EQ(taps.GetLine().GetWriteIndex(), 8u);
    EXPECT_EQ(taps.GetInterpolationModeAsString(), "linear");

    EXPECT_EQ(taps.GetOutletDescription(2, zsp::PatchCordType(0)), "tap out #3");
    EXPECT_EQ(taps.GetOutletDescription(3, zsp::PatchCordType(0)), "dumpout");
    EXPECT_EQ(taps.GetOutletDescription(0, zsp::PatchCordType(1)), "output (3 taps)");
    EXPECT_EQ(MultiTapOutEconomy(1, 200ms).GetOutletDescription(0, zsp::PatchCordType(1)), "output (1 tap)");
}

TEST(MultiTapOutEconomy, AnInactiveInputSilencesEveryOutletAndFreezesTheLine)
{
    MultiTapOutEconomy taps(2, 200ms);
    AudioBuffer<float> in(1, 16), out(2, 16);
    in.GetChannel(0)[3] = 1.0f;
    taps.Perform(out, in);
    ASSERT_EQ(taps.GetLine().GetWriteIndex(), 16u);

    short const inletOff[] = {0, 1, 1};
    taps.SetInletsAndOutletsStatus(inletOff, false);
    // Filled with 7 so that the zeros below must have been written by the muted call and not left
    // over from an earlier one.
    for (unsigned int c = 0; c < 2; ++c)
        out.GetChannel(c)[5] = 7.0f;
    taps.Perform(out, in);
    for (unsigned int c = 0; c < 2; ++c)
        for (unsigned long k = 0; k < 16; ++k)
            EXPECT_EQ(out.GetChannel(c)[k], 0.0f);
    EXPECT_EQ(taps.GetLine().GetWriteIndex(), 16u);
}

TEST(MultiTapOutEconomy, NewTapsReadLikeTapZero)
{
    MultiTapOutEconomy taps(4, 200ms);
    taps.Configure(48000.0, 256, true);
    taps.SetInterpolationMode(Mode::Hermite3);
    taps.SetInterpolationTime(40ms);
    taps.SetDelay(0, 3ms, Immediateness::Immediate);
    std::vector<float> out(256);
    // The delay was set without a glide, so this read switches tap 0 from Hermite3 to Nearest.
    taps.GetTap(0).Process(out.data(), 256); // tap 0 now reads whole samples: nearest

    taps.SetNumDelays(6);
    EXPECT_EQ(taps.GetNumTaps(), 6u);
    EXPECT_EQ(taps.GetNumOutputs(), 6u);
    // The new taps take the Nearest that tap 0 is reading with, although Hermite3 was requested
    // for it, but they share its 40 ms and start with no delay.
    for (unsigned int i = 4; i < 6; ++i)
    {
        EXPECT_EQ(taps.GetTap(i).GetRequestedInterpolationMode(), Mode::Nearest) << i;
        EXPECT_EQ(taps.GetTap(i).GetInterpolationTime(), 40ms);
        EXPECT_EQ(taps.GetTap(i).GetDelay(), 0ms);
        EXPECT_EQ(taps.GetTap(i).GetTap().GetSamplerate(), 48000.0);
    }
    taps.SetNumDelays(2);
    EXPECT_EQ(taps.GetNumOutputs(), 2u);

    // From no tap at all, new taps keep a new tap's defaults.
    MultiTapOutEconomy none(0, 200ms);
    none.SetNumDelays(1);
    EXPECT_EQ(none.GetTap(0).GetRequestedInterpolationMode(), Mode::Nearest);
    EXPECT_EQ(none.GetTap(0).GetInterpolationTime(), 30ms);
}

TEST(MultiTapOutEconomy, ProcessingAllocatesNothing)
{
    MultiTapOutEconomy taps(8, 200ms);
    taps.Configure(44100.0, 128, true);
    taps.SetInterpolationMode(Mode::Lagrange3);
    // Delays from 1 to 3.59 ms, set as glides, so that the first blocks read with Lagrange3.
    for (unsigned int i = 0; i < 8; ++i)
        taps.SetDelay(i, zsp::Delay::Milliseconds(1.0 + 0.37 * i), Immediateness::Ramped);
    AudioBuffer<float> in(1, 128), out(8, 128);
    for (unsigned long k = 0; k < 128; ++k)
        in.GetChannel(0)[k] = std::sin(0.1f * static_cast<float>(k));
    zsp::testing::AllocationCounter const counter;
    // 30 blocks are 3840 samples, more than the 1323 of the glide, so the interpolated reads, the
    // switch and the nearest reads are all counted.
    for (int block = 0; block < 30; ++block)
        taps.Perform(out, in);
    EXPECT_EQ(counter.GetCount(), 0u);
}
