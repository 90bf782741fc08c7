/*
 * Checks the per-sample Ramp and the block-wise MultiRamp against values worked out by hand,
 * mostly for exact equality. The Ramp tests set up an object and read it through Render, which
 * also advances it, so the order of the Render calls within a test matters. The MultiRamp tests
 * move several values at once with GetValues and Advance and look at the point reached, not at the
 * samples between. The last test runs both kinds under an allocation counter.
 */
#include "dsp/ZspRamp.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using zsp::Immediateness;
using zsp::MultiRamp;
using zsp::Ramp;
using Ms = std::chrono::duration<double, std::milli>;

namespace
{

// Renders the next count samples and moves the ramp on by them. The buffer starts at -99, a value
// no test expects, so a sample that Process leaves unwritten fails the comparison.
template <typename T>
std::vector<T> Render(Ramp& ramp, unsigned long count)
{
    std::vector<T> out(count, T(-99));
    ramp.Process(out.data(), count);
    return out;
}

// 1000 Hz and 4 ms: a ramp of 4 samples.
Ramp FourSampleRamp(double target)
{
    // Rate and time constant are set before SetValue starts the ramp, so that its length is 1000 ×
    // 0.004 = 4 samples. It starts from the default value 0.
    Ramp ramp;
    ramp.SetSamplerate(1000.0);
    ramp.SetTimeConstant(Ms(4.0));
    ramp.SetValue(target, Immediateness::Ramped);
    return ramp;
}

} // namespace

TEST(Ramp, Defaults)
{
    Ramp ramp;
    EXPECT_EQ(ramp.GetSamplerate(), 44100.0);
    EXPECT_EQ(ramp.GetTimeConstant().count(), 30.0);
    EXPECT_EQ(ramp.GetCurrentValue(), 0.0);
    EXPECT_FALSE(ramp.IsRamping());
    EXPECT_EQ(Render<float>(ramp, 3), (std::vector<float>{0, 0, 0}));

    ramp.SetValue(1.0, Immediateness::Ramped); // 30 ms at 44.1 kHz
    EXPECT_EQ(ramp.GetRampSamples(), 1323u);
}

TEST(Ramp, OneBlockRunsThenHoldsTheTarget)
{
    Ramp ramp = FourSampleRamp(1.0);
    EXPECT_EQ(ramp.GetRampSamples(), 4u);
    EXPECT_EQ(ramp.GetIncrement(), 0.25);
    // A block's line includes both its ends, so the four ramp samples lie 1 / (4 - 1) = 1/3 apart
    // although the increment is 1/4.
    EXPECT_EQ(Render<float>(ramp, 8), (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(ramp.IsRamping());

    Ramp twin = FourSampleRamp(1.0);
    EXPECT_EQ(Render<double>(twin, 8), (std::vector<double>{0.0, 1.0 / 3.0, 2.0 / 3.0, 1, 1, 1, 1, 1}));
}

// Each block starts on the last value of the block before and ends m increments further.
TEST(Ramp, SmallBlocks)
{
    Ramp ramp = FourSampleRamp(1.0);
    EXPECT_EQ(Render<float>(ramp, 2), (std::vector<float>{0.0f, 0.5f}));
    EXPECT_EQ(Render<float>(ramp, 2), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(Render<float>(ramp, 2), (std::vector<float>{1.0f, 1.0f}));

    Ramp single = FourSampleRamp(1.0);
    EXPECT_EQ(Render<double>(single, 1), (std::vector<double>{0.25})); // one sample: its end value
    // An empty block leaves the ramp where it was: the next one still starts at 0.25.
    EXPECT_EQ(Render<double>(single, 0), (std::vector<double>{}));
    // Three samples remain: 0.25 to 1 in two steps of 0.75 / 2 = 0.375, then one held sample.
    EXPECT_EQ(Render<double>(single, 4), (std::vector<double>{0.25, 0.625, 1.0, 1.0}));
    EXPECT_EQ(Render<double>(single, 2), (std::vector<double>{1.0, 1.0}));
}

// The end of a ramp snaps exactly onto a target that the increments miss by rounding.
TEST(Ramp, EndSnapsToTheTarget)
{
    Ramp ramp;
    ramp.SetSamplerate(1000.0);
    ramp.SetTimeConstant(Ms(3.0));
    ramp.SetValue(0.1, Immediateness::Ramped);
    Render<double>(ramp, 3);
    // The three samples above use up the ramp, so this block only holds. EXPECT_EQ compares
    // doubles exactly: a result one rounding away from 0.1 fails.
    std::vector<double> const after = Render<double>(ramp, 2);
    EXPECT_EQ(after[1], 0.1);
    EXPECT_EQ(ramp.GetCurrentValue(), 0.1);
}

TEST(Ramp, ChangesDuringARamp)
{
    // Ramped again: a fresh ramp from the value reached, over the whole time constant.
    Ramp ramp = FourSampleRamp(1.0);
    Render<double>(ramp, 2);
    ramp.SetValue(-1.0, Immediateness::Ramped);
    // Two increments of 0.25 are done, so the new ramp starts at 0.5 and moves by (-1 - 0.5) / 4 =
    // -0.375 per sample.
    EXPECT_EQ(ramp.GetStartValue(), 0.5);
    EXPECT_EQ(ramp.GetRemainingSamples(), 4u);
    EXPECT_EQ(ramp.GetIncrement(), -0.375);
    EXPECT_EQ(Render<double>(ramp, 5), (std::vector<double>{0.5, 0.0, -0.5, -1.0, -1.0}));

    // Immediate: stops the ramp.
    Ramp stopped = FourSampleRamp(1.0);
    Render<double>(stopped, 1);
    stopped.SetValue(7.0, Immediateness::Immediate);
    EXPECT_FALSE(stopped.IsRamping());
    EXPECT_EQ(Render<float>(stopped, 3), (std::vector<float>{7, 7, 7}));

    // Any value other than Ramped acts as Immediate.
    Ramp other = FourSampleRamp(1.0);
    other.SetValue(3.0, static_cast<Immediateness>(2));
    EXPECT_EQ(Render<float>(other, 2), (std::vector<float>{3, 3}));

    // A time constant of 0 makes Ramped immediate.
    Ramp zero;
    // Ramp stores a negative time constant as 0, unlike MultiRamp, which keeps the number as
    // given.
    zero.SetTimeConstant(Ms(-3.0));
    EXPECT_EQ(zero.GetTimeConstant().count(), 0.0);
    zero.SetValue(2.0, Immediateness::Ramped);
    EXPECT_FALSE(zero.IsRamping());
    EXPECT_EQ(zero.GetCurrentValue(), 2.0);
}

TEST(Ramp, Start)
{
    Ramp ramp;
    ramp.SetSamplerate(1000.0);
    ramp.Start(5.0, Ms(0.0));
    EXPECT_FALSE(ramp.IsRamping());
    EXPECT_EQ(Render<float>(ramp, 2), (std::vector<float>{5, 5}));

    // Start replaces the time constant along with the target: 2 ms at 1000 Hz are two samples, the
    // old value 5 and then the target.
    ramp.Start(1.0, Ms(2.0));
    EXPECT_EQ(ramp.GetTimeConstant().count(), 2.0);
    EXPECT_EQ(Render<double>(ramp, 3), (std::vector<double>{5.0, 1.0, 1.0}));

    // A negative time stores 0 and gives a ramp of 0 samples: the next block jumps.
    ramp.Start(4.0, Ms(-5.0));
    EXPECT_EQ(ramp.GetTimeConstant().count(), 0.0);
    EXPECT_EQ(ramp.GetRampSamples(), 0u);
    EXPECT_EQ(ramp.GetTargetValue(), 4.0);
    EXPECT_EQ(Render<double>(ramp, 2), (std::vector<double>{4.0, 4.0}));
}

TEST(Ramp, SamplerateChangeKeepsTheTimeInMilliseconds)
{
    Ramp ramp;
    ramp.SetTimeConstant(Ms(100.0));
    ramp.SetValue(1.0, Immediateness::Ramped);
    EXPECT_EQ(ramp.GetRampSamples(), 4410u);
    std::vector<double> first = Render<double>(ramp, 2205);
    EXPECT_EQ(ramp.GetRemainingSamples(), 2205u);
    double const increment = ramp.GetIncrement();

    ramp.SetSamplerate(88200.0);
    ramp.SetSamplerate(88200.0); // same rate: nothing changes
    // Doubling the rate doubles both counts, 4410 to 8820 and 2205 to 4410, so the 50 ms left stay
    // 50 ms and each sample moves half as far.
    EXPECT_EQ(ramp.GetRampSamples(), 8820u);
    EXPECT_EQ(ramp.GetRemainingSamples(), 4410u);
    EXPECT_DOUBLE_EQ(ramp.GetIncrement(), increment / 2.0);
    std::vector<double> const second = Render<double>(ramp, 4410);
    // The rate change makes no jump in the output.
    EXPECT_EQ(second.front(), first.back());
    EXPECT_DOUBLE_EQ(second.back(), 1.0);
    EXPECT_EQ(ramp.GetRemainingSamples(), 0u);

    // A finished ramp is re-armed toward its target: the output holds the target.
    EXPECT_EQ(Render<double>(ramp, 1), (std::vector<double>{1.0}));
    ramp.SetSamplerate(48000.0);
    EXPECT_EQ(ramp.GetRampSamples(), 4800u);
    EXPECT_EQ(ramp.GetRemainingSamples(), 4800u);
    EXPECT_EQ(ramp.GetIncrement(), 0.0);
    // Longer than the 4800 samples, so the output is also checked after the ramp has run out.
    std::vector<float> const held = Render<float>(ramp, 6000);
    EXPECT_EQ(held.front(), 1.0f);
    EXPECT_EQ(held.back(), 1.0f);
}

TEST(MultiRamp, BlockRateSteps)
{
    MultiRamp ramp(2);
    ramp.SetSamplerate(1000.0);
    ramp.SetTimeConstant(Ms(10.0));
    std::vector<double> const target{1.0, -1.0};
    ramp.SetValues(zsp::VectorSpan<double const>(target.data(), 2), Immediateness::Ramped);
    EXPECT_TRUE(ramp.IsRamping());
    EXPECT_EQ(ramp.GetRampSamples(), 10u);

    zsp::Vector<double> const& half = ramp.GetValues(5);
    EXPECT_EQ(half[0], 0.5);
    EXPECT_EQ(half[1], -0.5);
    // Seven samples are asked for with five left: the values stop at the targets instead of
    // running on to 1.2 and -1.2.
    zsp::Vector<double> const& end = ramp.GetValues(7);
    EXPECT_EQ(end[0], 1.0);
    EXPECT_EQ(end[1], -1.0);
    EXPECT_FALSE(ramp.IsRamping());
    ramp.Advance(3); // nothing left to move
    EXPECT_EQ(ramp.GetCurrentValues()[0], 1.0);
}

TEST(MultiRamp, ImmediateChangesAndSizes)
{
    MultiRamp ramp(3);
    EXPECT_EQ(ramp.GetNumRamps(), 3u);
    EXPECT_EQ(ramp.GetCurrentValues(), (zsp::Vector<double>{0, 0, 0}));

    zsp::Vector<double> values{1, 2, 3};
    ramp.SetValues(values, Immediateness::Immediate);
    EXPECT_EQ(ramp.GetCurrentValues(), values);
    EXPECT_EQ(ramp.GetTargetValues(), values);
    EXPECT_FALSE(ramp.IsRamping());

    ramp.SetNumRamps(4);
    EXPECT_EQ(ramp.GetCurrentValues(), (zsp::Vector<double>{1, 2, 3, 0}));
    ramp.SetNumRamps(2);
    EXPECT_EQ(ramp.GetCurrentValues(), (zsp::Vector<double>{1, 2}));

    // A list of another length resizes first: nothing is read beyond it.
    zsp::Vector<double> three{4, 5, 6};
    ramp.SetTimeConstant(Ms(10.0));
    ramp.SetValues(three, Immediateness::Ramped);
    EXPECT_EQ(ramp.GetNumRamps(), 3u);
    EXPECT_EQ(ramp.GetValues(ramp.GetRampSamples()), three);

    // Time constants of 0, negative ones and ramps rounding to 0 samples apply at once.
    for (double ms : {0.0, -10.0, 0.001})
    {
        // At 44.1 kHz, 0.001 ms is about 0.04 samples, which rounds to 0.
        MultiRamp quick(1);
        quick.SetTimeConstant(Ms(ms));
        EXPECT_EQ(quick.GetTimeConstant().count(), ms); // stored unchanged
        zsp::Vector<double> one{9};
        quick.SetValues(one, Immediateness::Ramped);
        EXPECT_FALSE(quick.IsRamping()) << ms;
        EXPECT_EQ(quick.GetCurrentValues()[0], 9.0) << ms;
    }
}

TEST(MultiRamp, SamplerateChange)
{
    MultiRamp ramp(2);
    ramp.SetTimeConstant(Ms(100.0));
    zsp::Vector<double> target{1.0, -2.0};
    ramp.SetValues(target, Immediateness::Ramped);
    ramp.Advance(2205);
    ramp.SetSamplerate(88200.0);
    EXPECT_EQ(ramp.GetRampSamples(), 8820u);
    EXPECT_EQ(ramp.GetRemainingSamples(), 4410u);
    // Halfway through, the values are 0.5 and -1, so 0.5 and -1 are still to be covered in 4410
    // samples.
    EXPECT_DOUBLE_EQ(ramp.GetIncrements()[0], 0.5 / 4410.0);
    EXPECT_DOUBLE_EQ(ramp.GetIncrements()[1], -1.0 / 4410.0);
    // One sample short of the end the ramp must still count as running; the last sample must then
    // land on the targets exactly.
    ramp.Advance(4409);
    EXPECT_TRUE(ramp.IsRamping());
    EXPECT_EQ(ramp.GetValues(1), target);
}

TEST(Ramps, ProcessingDoesNotAllocate)
{
    Ramp ramp = FourSampleRamp(1.0);
    MultiRamp multi(8);
    zsp::Vector<double> target(8);
    target[3] = 1.0;
    multi.SetTimeConstant(Ms(1.0));
    float block[64];
    double wide[64];

    // Ramps, target and buffers are built before the counter, so that only processing and value
    // changes are counted.
    zsp::testing::AllocationCounter counter;
    ramp.Process(block, 64);
    ramp.SetValue(0.5, Immediateness::Ramped);
    ramp.Process(wide, 64);
    multi.SetValues(target, Immediateness::Ramped);
    multi.Advance(16);
    // 16 + 64 samples exceed the 44 of a 1 ms ramp at 44.1 kHz, so the target is reached.
    double const reached = multi.GetValues(64)[3];
    EXPECT_EQ(counter.GetCount(), 0u);
    EXPECT_EQ(reached, 1.0);
}
