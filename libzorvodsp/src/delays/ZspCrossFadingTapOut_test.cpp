#include "delays/ZspCrossFadingTapOut.h"

#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <vector>

using namespace std::chrono_literals;
using zsp::AudioBuffer;
using zsp::CrossFadingTapOut;
using zsp::Immediateness;
using zsp::MultiCrossFadingTapOut;
using Law = zsp::CrossFadingTapOut::FadeLaw;
using State = zsp::CrossFadingTapOut::State;

namespace
{

// Input sample k is k / 4096 (exact in float): a reader at a whole delay d gives x(k − d).
double X(long k) { return k < 0 ? 0.0 : static_cast<double>(k) / 4096.0; }

// One tap on its own line, driven block by block; out collects every output sample.
struct Rig
{
    explicit Rig(unsigned int maxBlock = 512) : taps(1) { taps.Configure(44100.0, maxBlock, true); }
    CrossFadingTapOut& Tap() { return taps.GetTap(0); }
    // Processes `count` samples in blocks of `block`.
    void Run(unsigned long count, unsigned long block)
    {
        for (unsigned long done = 0; done < count;)
        {
            unsigned long const n = std::min(block, count - done);
            AudioBuffer<float> in(1, n), o(1, n);
            for (unsigned long k = 0; k < n; ++k)
                in.GetChannel(0)[k] = static_cast<float>(X(static_cast<long>(out.size() + k)));
            taps.Process(o, in);
            out.insert(out.end(), o.GetChannel(0), o.GetChannel(0) + n);
            done += n;
        }
    }
    long Now() const { return static_cast<long>(out.size()); }
    MultiCrossFadingTapOut taps;
    std::vector<float> out;
};

// Outgoing and incoming gains at fade position t.
std::pair<double, double> Gains(Law law, double t)
{
    double const h = std::numbers::pi / 2.0 * t;
    switch (law)
    {
    case Law::Linear: return {1.0 - t, t};
    case Law::Cosine: return {std::cos(h), std::sin(h)};
    default: return {std::cos(h) * std::cos(h), std::sin(h) * std::sin(h)};
    }
}

} // namespace

TEST(CrossFadingTapOut, FadeLengthIsWholeBlocks)
{
    struct Case
    {
        double ms, rate;
        unsigned int block;
        long samples;
    };
    Case const cases[] = {{50.0, 44100.0, 512, 2560}, {1.0, 44100.0, 512, 512}, {50.0, 48000.0, 64, 2432},
                          {0.0, 44100.0, 512, 512},   {10.0, 44100.0, 441, 441}, {10.01, 44100.0, 441, 882}};
    for (Case const& c : cases)
    {
        MultiCrossFadingTapOut taps(1);
        taps.Configure(c.rate, c.block, true);
        taps.GetTap(0).SetCrossFadeTime(zsp::Delay::Milliseconds(c.ms));
        EXPECT_EQ(taps.GetTap(0).GetFadeLength(), c.samples) << c.ms << " ms at " << c.rate << ", " << c.block;
    }
}

TEST(CrossFadingTapOut, EachLawFadesBothWaysOverTheFadeLength)
{
    // From reader A at 0 to B at 100 samples (from sample 512 on), then back to A at 300 (from
    // sample 3584 on): during each fade the outgoing and incoming readers are weighed by the
    // law's gains at t = samples into the fade / 2560.
    long const first = 512, second = 3584;
    for (Law const law : {Law::Linear, Law::Cosine, Law::SquareCosine})
    {
        Rig rig;
        rig.Tap().SetFadeLaw(law);
        rig.Run(512, 512);
        rig.Tap().SetDelayInSamples(100.0, Immediateness::Ramped);
        EXPECT_EQ(rig.Tap().GetState(), State::AActive) << "applied at the next block";
        rig.Run(2048, 512);
        EXPECT_EQ(rig.Tap().GetState(), State::FadingAToB);
        rig.Run(512, 512);
        EXPECT_EQ(rig.Tap().GetState(), State::BActive);
        rig.Run(512, 512);
        rig.Tap().SetDelayInSamples(300.0, Immediateness::Ramped);
        rig.Run(3072, 512);
        EXPECT_EQ(rig.Tap().GetState(), State::AActive);

        for (long k = 0; k < rig.Now(); ++k)
        {
            double expected;
            if (k < first)
                expected = X(k);
            else if (k < first + 2560)
            {
                auto const [gOut, gIn] = Gains(law, static_cast<double>(k - first) / 2560.0);
                expected = gOut * X(k) + gIn * X(k - 100);
            }
            else if (k < second)
                expected = X(k - 100);
            else if (k < second + 2560)
            {
                auto const [gOut, gIn] = Gains(law, static_cast<double>(k - second) / 2560.0);
                expected = gOut * X(k - 100) + gIn * X(k - 300);
            }
            else
                expected = X(k - 300);
            EXPECT_NEAR(rig.out[k], expected, 1e-4) << static_cast<int>(law) << " at " << k;
        }
        // A fade from A starts with A alone; every fade ends on the incoming reader exactly.
        EXPECT_EQ(rig.out[first], static_cast<float>(X(first)));
        EXPECT_EQ(rig.out[first + 2560], static_cast<float>(X(first + 2460)));
        EXPECT_EQ(rig.out[second + 2560], static_cast<float>(X(second + 2560 - 300)));
    }
}

TEST(CrossFadingTapOut, ChangesDuringAFadeWaitForItsEndAndTheLastWins)
{
    Rig rig;
    rig.Tap().SetDelayInSamples(100.0, Immediateness::Ramped);
    rig.Run(1024, 512);
    rig.Tap().SetDelayInSamples(200.0, Immediateness::Ramped);
    rig.Run(512, 512);
    rig.Tap().SetDelayInSamples(300.0, Immediateness::Ramped);
    EXPECT_TRUE(rig.Tap().IsChangePending());
    EXPECT_EQ(rig.Tap().GetReaderA().GetDelayInSamples(), 0.0);
    rig.Run(1024, 512); // the fade ends with this block
    EXPECT_EQ(rig.Tap().GetState(), State::BActive);
    EXPECT_TRUE(rig.Tap().IsChangePending());
    rig.Run(512, 512);
    EXPECT_EQ(rig.Tap().GetState(), State::FadingBToA);
    EXPECT_DOUBLE_EQ(rig.Tap().GetReaderA().GetDelayInSamples(), 300.0);
    rig.Run(2560, 512);
    // The first fade went to 100 all along; the second one to 300, never by 200.
    for (long k = 0; k < 2560; ++k)
    {
        auto const [gOut, gIn] = Gains(Law::Cosine, static_cast<double>(k) / 2560.0);
        EXPECT_NEAR(rig.out[k], gOut * X(k) + gIn * X(k - 100), 1e-4) << k;
    }
    for (long k = 2560; k < 5120; ++k)
    {
        auto const [gOut, gIn] = Gains(Law::Cosine, static_cast<double>(k - 2560) / 2560.0);
        EXPECT_NEAR(rig.out[k], gOut * X(k - 100) + gIn * X(k - 300), 1e-4) << k;
    }
    for (long k = 5120; k < rig.Now(); ++k)
        EXPECT_EQ(rig.out[k], static_cast<float>(X(k - 300))) << k;
}

TEST(CrossFadingTapOut, ImmediateChangesAndZeroTimeSwitchWithoutFade)
{
    Rig rig;
    rig.Run(512, 512);
    rig.Tap().SetDelayInSamples(50.0, Immediateness::Immediate);
    EXPECT_EQ(rig.Tap().GetState(), State::BActive) << "applied at once";
    EXPECT_FALSE(rig.Tap().IsChangePending());
    rig.Run(512, 512);
    for (long k = 512; k < 1024; ++k)
        EXPECT_EQ(rig.out[k], static_cast<float>(X(k - 50))) << "heard from the next block, at " << k;

    rig.Tap().SetCrossFadeTime(0ms);
    rig.Tap().SetDelayInSamples(70.0, Immediateness::Ramped);
    rig.Run(512, 512);
    EXPECT_EQ(rig.Tap().GetState(), State::AActive);
    EXPECT_EQ(rig.Tap().GetFadeSamplesLeft(), 0);
    for (long k = 1024; k < 1536; ++k)
        EXPECT_EQ(rig.out[k], static_cast<float>(X(k - 70))) << k;

    // The incoming reader takes the outgoing one's mode and interpolation time.
    rig.Tap().GetReaderA().SetInterpolationMode(zsp::Delay::InterpolationMode::Hermite3);
    rig.Tap().GetReaderA().SetInterpolationTime(12ms);
    rig.Tap().SetDelayInSamples(80.0, Immediateness::Immediate);
    EXPECT_EQ(rig.Tap().GetReaderB().GetInterpolationMode(), zsp::Delay::InterpolationMode::Hermite3);
    EXPECT_EQ(rig.Tap().GetReaderB().GetInterpolationTime(), 12ms);

    // A negative delay leaves the reader alone but the switch still happens.
    rig.Tap().SetDelayInSamples(-5.0, Immediateness::Immediate);
    EXPECT_EQ(rig.Tap().GetState(), State::AActive);
    EXPECT_DOUBLE_EQ(rig.Tap().GetReaderA().GetDelayInSamples(), 70.0);
}

TEST(CrossFadingTapOut, AFadeEndingInsideABlockGoesOnFromTheIncomingReader)
{
    // Blocks of 300 against a 2560-sample fade: the fade ends 160 samples into the ninth block
    // and the rest of that block is read from B at its own positions.
    Rig rig;
    rig.Tap().SetDelayInSamples(100.0, Immediateness::Ramped);
    rig.Run(3000, 300);
    for (long k = 2400; k < 2560; ++k)
    {
        auto const [gOut, gIn] = Gains(Law::Cosine, static_cast<double>(k) / 2560.0);
        EXPECT_NEAR(rig.out[k], gOut * X(k) + gIn * X(k - 100), 1e-4) << k;
    }
    for (long k = 2560; k < rig.Now(); ++k)
        EXPECT_EQ(rig.out[k], static_cast<float>(X(k - 100))) << k;
}

TEST(CrossFadingTapOut, AddingAndLongBlocks)
{
    // A block longer than the work buffers is read in pieces, added to what is there.
    zsp::Delay line(200ms, zsp::Delay::InterpolationMode::Linear);
    CrossFadingTapOut tap(line);
    tap.SetMaxBlockSize(64);
    tap.SetDelayInSamples(10.0, Immediateness::Immediate);
    tap.SetCrossFadeTime(1ms); // 45 samples → one block of 64
    tap.SetDelayInSamples(20.0, Immediateness::Ramped);
    std::vector<float> in(200), out(200, 1.0f);
    for (unsigned long k = 0; k < in.size(); ++k)
        in[k] = static_cast<float>(X(static_cast<long>(k)));
    line.TapIn(in.data(), 200, 0);
    tap.ProcessBlock(out.data(), 200, true);
    for (long k = 0; k < 64; ++k)
    {
        auto const [gOut, gIn] = Gains(Law::Cosine, static_cast<double>(k) / 64.0);
        EXPECT_NEAR(out[k], 1.0 + gOut * X(k - 10) + gIn * X(k - 20), 1e-4) << k;
    }
    for (long k = 64; k < 200; ++k)
        EXPECT_EQ(out[k], 1.0f + static_cast<float>(X(k - 20))) << k;
}

TEST(MultiCrossFadingTapOut, InactiveInputAndUnconnectedOutlets)
{
    MultiCrossFadingTapOut taps(2);
    AudioBuffer<float> in(1, 512), out(2, 512);
    in.GetChannel(0)[0] = 1.0f;
    taps.Perform(out, in);
    EXPECT_EQ(taps.GetLine().GetWriteIndex(), 512u);

    // An unconnected outlet still runs its tap, so that its fade keeps time.
    taps.GetTap(1).SetDelayInSamples(10.0, Immediateness::Ramped);
    short const outletOff[] = {1, 1, 0};
    taps.SetInletsAndOutletsStatus(outletOff, false);
    taps.Perform(out, in);
    EXPECT_EQ(taps.GetTap(1).GetFadeSamplesLeft(), 2048);

    short const inletOff[] = {0, 1, 1};
    taps.SetInletsAndOutletsStatus(inletOff, false);
    out.GetChannel(0)[7] = 3.0f;
    taps.Perform(out, in);
    for (unsigned int c = 0; c < 2; ++c)
        for (unsigned long k = 0; k < 512; ++k)
            EXPECT_EQ(out.GetChannel(c)[k], 0.0f);
    EXPECT_EQ(taps.GetLine().GetWriteIndex(), 1024u) << "the line does not advance";
    EXPECT_EQ(taps.GetTap(1).GetFadeSamplesLeft(), 2048);
}

TEST(MultiCrossFadingTapOut, SamplerateBlockSizeAndClearing)
{
    MultiCrossFadingTapOut taps(1);
    CrossFadingTapOut& tap = taps.GetTap(0);
    tap.SetDelayInSamples(441.0, Immediateness::Immediate); // 10 ms on B
    tap.SetDelayInSamples(882.0, Immediateness::Ramped);    // pending, in samples
    taps.Configure(48000.0, 256, true);
    EXPECT_DOUBLE_EQ(tap.GetReaderB().GetDelayInSamples(), 480.0) << "kept in ms";
    EXPECT_TRUE(tap.GetReaderB().IsGliding());
    EXPECT_EQ(tap.GetSamplerate(), 48000.0);
    EXPECT_EQ(tap.GetFadeLength(), 2560) << "50 ms at 48 kHz in blocks of 256";

    AudioBuffer<float> in(1, 256), out(1, 256);
    taps.Process(out, in);
    EXPECT_NEAR(tap.GetReaderA().GetDelayInSamples(), 882.0, 1e-9) << "the pending target is not converted";

    tap.GetReaderA().SetAllpassState(0.5f);
    tap.GetReaderB().SetAllpassState(0.25f);
    taps.Clear();
    EXPECT_EQ(tap.GetReaderA().GetAllpassState(), 0.0f);
    EXPECT_EQ(tap.GetReaderB().GetAllpassState(), 0.0f);
    EXPECT_EQ(tap.GetState(), State::FadingBToA) << "the fade is not touched";
}

TEST(MultiCrossFadingTapOut, ProcessingAllocatesNothing)
{
    MultiCrossFadingTapOut taps(4);
    taps.Configure(44100.0, 128, true);
    AudioBuffer<float> in(1, 128), out(4, 128);
    for (unsigned long k = 0; k < 128; ++k)
        in.GetChannel(0)[k] = std::sin(0.1f * static_cast<float>(k));
    zsp::testing::AllocationCounter const counter;
    for (int block = 0; block < 40; ++block)
    {
        if (block % 10 == 0)
            for (unsigned int i = 0; i < 4; ++i)
                taps.GetTap(i).SetDelayInSamples(10.0 * (i + 1) + block, Immediateness::Ramped);
        taps.Process(out, in);
    }
    EXPECT_EQ(counter.GetCount(), 0u);
}

TEST(MultiCrossFadingTapOut, TapsOfOneLineFadeAsEachWouldAlone)
{
    // Taps fading in step share their fade weights: taps with another law, time or start must
    // still give, to the bit, what each gives on a line of its own.
    struct Setting
    {
        Law law;
        double ms;
        int startBlock;
        double delay;
    };
    Setting const settings[] = {{Law::Cosine, 30.0, 1, 100.0},
                                {Law::SquareCosine, 30.0, 1, 100.0},
                                {Law::Cosine, 30.0, 1, 37.5},
                                {Law::Cosine, 30.0, 2, 100.0},
                                {Law::Linear, 20.0, 1, 100.0},
                                {Law::Cosine, 30.0, 1, 100.0}};
    unsigned int const count = static_cast<unsigned int>(std::size(settings));
    MultiCrossFadingTapOut shared(count);
    shared.Configure(44100.0, 256, true);
    std::vector<std::unique_ptr<MultiCrossFadingTapOut>> alone;
    for (unsigned int t = 0; t < count; ++t)
    {
        alone.push_back(std::make_unique<MultiCrossFadingTapOut>(1));
        alone.back()->Configure(44100.0, 256, true);
        for (CrossFadingTapOut* tap : {&shared.GetTap(t), &alone.back()->GetTap(0)})
        {
            tap->SetFadeLaw(settings[t].law);
            tap->SetCrossFadeTime(CrossFadingTapOut::Milliseconds(settings[t].ms));
        }
    }
    AudioBuffer<float> in(1, 256), out(count, 256), one(1, 256);
    for (int block = 0; block < 12; ++block)
    {
        for (unsigned long k = 0; k < 256; ++k)
            in.GetChannel(0)[k] = std::sin(0.01f * static_cast<float>(block * 256 + static_cast<int>(k)));
        for (unsigned int t = 0; t < count; ++t)
            if (block == settings[t].startBlock)
            {
                shared.GetTap(t).SetDelayInSamples(settings[t].delay, Immediateness::Ramped);
                alone[t]->GetTap(0).SetDelayInSamples(settings[t].delay, Immediateness::Ramped);
            }
        shared.Process(out, in);
        for (unsigned int t = 0; t < count; ++t)
        {
            alone[t]->Process(one, in);
            for (unsigned long k = 0; k < 256; ++k)
                ASSERT_EQ(out.GetChannel(t)[k], one.GetChannel(0)[k]) << "tap " << t << ", block " << block << ", sample " << k;
        }
    }
}

TEST(CrossFadingTapOut, AChangeToTheDelayHeardChangesNothing)
{
    // The delay the tap reads at, given again (ramped, at once, or waiting for a fade to end):
    // no fade between two copies of one signal (the cosine law would swell them by 3 dB), no
    // switch; the output is, sample for sample, that of a tap left alone.
    for (Law const law : {Law::Linear, Law::Cosine, Law::SquareCosine})
    {
        Rig changed, alone;
        for (Rig* rig : {&changed, &alone})
        {
            rig->Tap().SetFadeLaw(law);
            rig->Tap().SetDelayInSamples(100.0, Immediateness::Ramped);
            rig->Run(1024, 512); // fading to 100
        }
        changed.Tap().SetDelayInSamples(100.0, Immediateness::Ramped); // waits for the fade's end
        for (Rig* rig : {&changed, &alone})
            rig->Run(2048, 512);
        EXPECT_FALSE(changed.Tap().IsChangePending());
        EXPECT_EQ(changed.Tap().GetState(), State::BActive);
        changed.Tap().SetDelayInSamples(100.0, Immediateness::Ramped);
        changed.Run(512, 512);
        alone.Run(512, 512);
        changed.Tap().SetDelayInSamples(100.0, Immediateness::Immediate);
        EXPECT_EQ(changed.Tap().GetState(), State::BActive) << "no switch";
        for (Rig* rig : {&changed, &alone})
            rig->Run(1024, 512);
        EXPECT_EQ(changed.Tap().GetFadeSamplesLeft(), 0);
        ASSERT_EQ(changed.out, alone.out) << static_cast<int>(law);
    }
    // Another delay still fades.
    Rig rig;
    rig.Run(512, 512);
    rig.Tap().SetDelayInSamples(0.5, Immediateness::Ramped);
    rig.Run(512, 512);
    EXPECT_EQ(rig.Tap().GetState(), State::FadingAToB);
}

TEST(MultiCrossFadingTapOut, FixedBlocksReadAsTheTapBlock)
{
    // An owner that reads the tap's fixed blocks itself (a steady read, or a fade through the
    // whole block), with the readers' kept weights, gets, to the bit, what the tap's own block
    // gives, through fades both ways, a fade ending inside a block (read by the tap) and every law;
    // a steady read as one scaled read (Delay::TapOutScaled, every other block) as well.
    for (Law const law : {Law::Linear, Law::Cosine, Law::SquareCosine})
    {
        MultiCrossFadingTapOut own(1), read(1);
        for (MultiCrossFadingTapOut* taps : {&own, &read})
        {
            taps->Configure(44100.0, 64, true);
            taps->GetTap(0).SetFadeLaw(law);
            taps->GetTap(0).SetCrossFadeTime(CrossFadingTapOut::Milliseconds(3.0));
            taps->GetTap(0).SetInterpolationMode(zsp::Delay::InterpolationMode::Lagrange3);
        }
        long fixedBlocks = 0, scaledBlocks = 0;
        for (int block = 0; block < 40; ++block)
        {
            // Now and then a shorter block, which moves a fade's end inside a later block.
            unsigned long const n = block % 7 == 3 ? 40 : 64;
            AudioBuffer<float> in(1, n), expected(1, n);
            std::vector<float> got(n);
            zsp::GainPiece const one{n, 1.0f, 1.0f};
            if (block == 2 || block == 9 || block == 10 || block == 25)
                for (MultiCrossFadingTapOut* taps : {&own, &read})
                    taps->GetTap(0).SetDelayInSamples(10.25 + 7.5 * block, Immediateness::Ramped);
            for (unsigned long k = 0; k < n; ++k)
                in.GetChannel(0)[k] = std::sin(0.03f * static_cast<float>(block * 64 + static_cast<int>(k)));
            own.Process(expected, in);
            zsp::Delay& line = read.GetLine();
            line.TapIn(in.GetChannel(0), n, 0);
            CrossFadingTapOut::FixedBlock fixed;
            bool const prepared = read.GetTap(0).PrepareFixedBlock(n, fixed);
            bool const scaled = prepared && fixed.weightsA == nullptr && block % 2 == 0;
            if (scaled)
                ++scaledBlocks;
            if (prepared &&
                (scaled ? line.TapOutScaled(got.data(), n, fixed.delayA, fixed.mode, 1.0f, false, fixed.cacheA)
                        : line.TapOutScaledPieces(got.data(), fixed.delayA, fixed.delayB, fixed.mode, fixed.weightsA,
                                                  fixed.weightsB, &one, 1, false, fixed.cacheA, fixed.cacheB)))
            {
                read.GetTap(0).FinishFixedBlock(n);
                ++fixedBlocks;
            }
            else
                read.GetTap(0).ProcessBlock(got.data(), n, false);
            line.AdvanceWriteIndex(n);
            for (unsigned long k = 0; k < n; ++k)
                ASSERT_EQ(got[k], expected.GetChannel(0)[k]) << static_cast<int>(law) << " block " << block << " k " << k;
            EXPECT_EQ(read.GetTap(0).GetState(), own.GetTap(0).GetState()) << block;
        }
        EXPECT_GT(fixedBlocks, 30);
        EXPECT_GT(scaledBlocks, 5);
    }
}
