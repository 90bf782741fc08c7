/*
 * Drives GenericTapOut with a ramp whose sample values tell where they were read from, so a delay,
 * a glide or leftover signal shows up as a plain number. GenericRig holds a two-tap object and a
 * running sample counter, and its Block method feeds the next 64 ramp samples and returns both
 * outputs. The tests cover mode names, the delays heard in each engine, the silence after a mode
 * change, and the settings passed on to both engines. Most expectations depend on the order of
 * calls, because the taps and the counter carry state from one block to the next.
 */
#include "delays/ZspGenericTapOut.h"

#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using zsp::AudioBuffer;
using zsp::GenericTapOut;
using zsp::Immediateness;
using zsp::String;
using zsp::testing::CatchException;
using GenericMode = zsp::GenericTapOut::Mode;
using Mode = zsp::Delay::InterpolationMode;

namespace
{

// Two taps at 2 and 5 samples on a ramp input (sample k is k + 1).
struct GenericRig
{
    explicit GenericRig(GenericMode mode) : taps(2, mode)
    {
        // Delays are given in milliseconds, so a count of samples is written as samples * 1000 /
        // 44100: 2000 / 44100 ms is 2 samples at 44100 Hz. Immediate makes the very first block
        // exact, with no glide or fade in it.
        taps.SetDelays(zsp::Vector<double>{2000.0 / 44100.0, 5000.0 / 44100.0}, Immediateness::Immediate);
    }
    AudioBuffer<float> Block()
    {
        AudioBuffer<float> in(1, 64), out(2, 64);
        for (unsigned long k = 0; k < 64; ++k)
            in.GetChannel(0)[k] = static_cast<float>(next + k + 1);
        // The ramp runs on across blocks, so an output value v is the input sample at position v -
        // 1. The numbers used here are small integers, which a float holds exactly.
        taps.Process(out, in);
        // Moves to the start of the coming block, which is why callers use next - 64 for the first
        // position of the block they just got.
        next += 64;
        return out;
    }
    GenericTapOut taps;
    unsigned long next = 0;
};

} // namespace

TEST(GenericTapOut, ModeTable)
{
    EXPECT_EQ(GenericTapOut::GetMode(String("XDELAY~")), GenericMode::XDelay);
    EXPECT_EQ(GenericTapOut::GetMode(String("\"vdelay\"")), GenericMode::VDelay);
    EXPECT_EQ(GenericTapOut::GetMode(String("vdelay~")), GenericMode::VDelay);

    GenericTapOut taps(2, GenericMode::XDelay);
    EXPECT_EQ(taps.GetModeName(), "xdelay");
    // The name is looked up before the mode setter runs, so the throw leaves XDelay in place.
    auto const thrown = CatchException([&] { taps.SetMode(String("fdelay")); });
    EXPECT_EQ(thrown.text, "invalid mode : \"fdelay\"");
    EXPECT_EQ(thrown.file, "ZspGenericTapOut");
    EXPECT_EQ(taps.GetMode(), GenericMode::XDelay);
    taps.SetMode(String("VDelay"));
    EXPECT_EQ(taps.GetModeName(), "vdelay");
    // A value outside the enumerators is stored like any other. It has no key in the table, so its
    // name comes back empty.
    taps.SetMode(static_cast<GenericMode>(5));
    EXPECT_EQ(taps.GetModeName(), "");
}

TEST(GenericTapOut, BothEnginesReadTheSameDelays)
{
    for (GenericMode const mode : {GenericMode::VDelay, GenericMode::XDelay})
    {
        GenericRig rig(mode);
        // More than one block is needed to see delays that reach back over a block boundary: in
        // the second block, tap 1 reads its first five samples from the end of the first.
        for (int block = 0; block < 3; ++block)
        {
            AudioBuffer<float> const out = rig.Block();
            unsigned long const first = rig.next - 64;
            for (unsigned long k = 0; k < 64; ++k)
            {
                float const n = static_cast<float>(first + k + 1);
                // Positions before the delay read the silent start of the line. At position 2, n
                // is 3 and tap 0 gives 1, the first ramp sample.
                EXPECT_EQ(out.GetChannel(0)[k], first + k >= 2 ? n - 2.0f : 0.0f) << static_cast<int>(mode);
                EXPECT_EQ(out.GetChannel(1)[k], first + k >= 5 ? n - 5.0f : 0.0f) << static_cast<int>(mode);
            }
        }
        // Immediateness 0 is heard from the next block in either engine.
        rig.taps.SetDelays(zsp::Vector<double>{10000.0 / 44100.0, 1000.0 / 44100.0}, Immediateness::Immediate);
        AudioBuffer<float> const out = rig.Block();
        // Four blocks have run, so next is 256 and this block starts with the value 193. Tap 0,
        // now 10 samples late, gives 183, and tap 1, 1 sample late, gives 192.
        EXPECT_EQ(out.GetChannel(0)[0], static_cast<float>(rig.next - 64 + 1 - 10));
        EXPECT_EQ(out.GetChannel(1)[0], static_cast<float>(rig.next - 64 + 1 - 1));
    }

    // Ramped changes: the gliding taps glide, the cross-fading taps fade.
    GenericTapOut taps(1);
    taps.SetDelays(zsp::Vector<double>{3.0}, Immediateness::Ramped);
    EXPECT_TRUE(taps.GetGlidingTaps().GetTap(0).IsGliding());
    EXPECT_TRUE(taps.GetCrossFadingTaps().GetTap(0).IsChangePending());

    // Idle gliding taps (cross-fading mode) stand still: they take the last delay, gliding from
    // where they stood, when they become active, as if they had taken every one.
    GenericTapOut idle(1, GenericMode::XDelay), eager(1, GenericMode::VDelay);
    // The idle object keeps just the latest list, so 2.0 is all it hands over, while the eager one
    // takes 3.0, 1.0 and 2.0 in turn. No block is processed in between, so the eager ramp has not
    // moved and both must end up equal.
    for (double ms : {3.0, 1.0, 2.0})
    {
        idle.SetDelays(zsp::Vector<double>{ms}, Immediateness::Ramped);
        eager.SetDelays(zsp::Vector<double>{ms}, Immediateness::Ramped);
    }
    idle.SetMode(GenericMode::VDelay);
    zsp::TapOut const& switched = idle.GetGlidingTaps().GetTap(0);
    zsp::TapOut const& always = eager.GetGlidingTaps().GetTap(0);
    // SetMode hands the kept delay over and then clears the engine, so this also shows that a
    // glide survives the clearing.
    EXPECT_TRUE(switched.IsGliding());
    EXPECT_EQ(switched.GetDelayInSamples(), always.GetDelayInSamples());
    EXPECT_EQ(switched.GetRamp().GetCurrentValue(), always.GetRamp().GetCurrentValue());

    EXPECT_EQ(CatchException([&] { GenericRig(GenericMode::VDelay).taps.SetDelays(zsp::Vector<double>{1.0},
                                                                              Immediateness::Ramped); })
                  .text,
              "invalid number of delays. Expected 2 values but received 1 in list.");
}

TEST(GenericTapOut, SwitchingModeStartsFromSilence)
{
    // Away and back: the engine that ran has forgotten its input.
    for (GenericMode const mode : {GenericMode::XDelay, GenericMode::VDelay})
    {
        GenericRig rig(mode);
        rig.Block();
        rig.Block();
        // Two changes are needed to come back to the engine that ran, since setting the mode it
        // already has returns early.
        rig.taps.SetMode(mode == GenericMode::XDelay ? GenericMode::VDelay : GenericMode::XDelay);
        rig.taps.SetMode(mode);
        // These delays of 64 and 100 samples reach behind the coming block into the 128 samples
        // fed before. If the line had kept them, tap 0 would give 65 to 128 and tap 1 would give
        // 29 to 92.
        rig.taps.SetDelays(zsp::Vector<double>{64000.0 / 44100.0, 100000.0 / 44100.0}, Immediateness::Immediate);
        AudioBuffer<float> in(1, 64), out(2, 64);
        rig.taps.Process(out, in); // silent input: the taps read what the line held before
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long k = 0; k < 64; ++k)
                EXPECT_EQ(out.GetChannel(c)[k], 0.0f) << static_cast<int>(mode);
    }

    // The same mode again clears nothing.
    GenericRig rig(GenericMode::VDelay);
    rig.Block();
    rig.taps.SetMode(GenericMode::VDelay);
    // The second block starts with the value 65, so a kept line gives 63 at 2 samples of delay. A
    // cleared one would give 0.
    AudioBuffer<float> const out = rig.Block();
    EXPECT_EQ(out.GetChannel(0)[0], 63.0f);

    // A mode outside the table outputs silence.
    rig.taps.SetMode(static_cast<GenericMode>(2));
    // The input is still a non-zero ramp, so the silence can only come from the branch of Process
    // that mutes when no engine fits the mode.
    AudioBuffer<float> const silent = rig.Block();
    for (unsigned long k = 0; k < 64; ++k)
        EXPECT_EQ(silent.GetChannel(1)[k], 0.0f);
}

TEST(GenericTapOut, SettingsReachBothEngines)
{
    GenericTapOut taps(2);
    // Both engines are members of the object, so these references stay valid through all the
    // settings below.
    zsp::MultiTapOut& gliding = taps.GetGlidingTaps();
    zsp::MultiCrossFadingTapOut& fading = taps.GetCrossFadingTaps();

    taps.SetInterpolationMode(String("lagrange"));
    EXPECT_EQ(taps.GetInterpolationModeAsString(), "lagrange3");
    EXPECT_EQ(gliding.GetTap(1).GetInterpolationMode(), Mode::Lagrange3);
    // A cross-fading tap has two readers, and the mode has to reach both of them.
    EXPECT_EQ(fading.GetTap(1).GetReaderA().GetInterpolationMode(), Mode::Lagrange3);
    EXPECT_EQ(fading.GetTap(1).GetReaderB().GetInterpolationMode(), Mode::Lagrange3);
    EXPECT_EQ(CatchException([&] { taps.SetInterpolationMode(String("cubic")); }).text,
              "invalid interpolation mode : \"cubic\"");
    EXPECT_EQ(taps.GetInterpolationMode(), Mode::Lagrange3);

    taps.SetCrossFadeTime(20ms);
    EXPECT_EQ(taps.GetInterpolationTime(), 20ms);
    EXPECT_EQ(gliding.GetTap(0).GetInterpolationTime(), 20ms);
    EXPECT_EQ(fading.GetTap(0).GetCrossFadeTime(), 20ms);
    taps.SetCrossFadeTime(0ms);
    EXPECT_EQ(taps.GetInterpolationTime(), 20ms) << "the gliding line keeps a positive time";
    EXPECT_EQ(gliding.GetTap(0).GetInterpolationTime(), 0ms);
    EXPECT_EQ(fading.GetTap(1).GetCrossFadeTime(), 0ms);
    taps.SetCrossFadeTime(-4ms);
    EXPECT_EQ(gliding.GetTap(0).GetInterpolationTime(), 0ms);
    EXPECT_EQ(fading.GetTap(1).GetCrossFadeTime(), -4ms) << "taken as given: every change switches";

    taps.SetMaxDelay(900ms);
    EXPECT_EQ(gliding.GetLine().GetMaxDelay(), 900ms);
    EXPECT_EQ(fading.GetLine().GetMaxDelay(), 900ms);
    // The check in SetMaxDelay turns a negative length away before either line sees it, so the 900
    // ms set above remain.
    taps.SetMaxDelay(-1ms);
    EXPECT_EQ(fading.GetLine().GetMaxDelay(), 900ms);

    // Rate and block size reach both engines.
    taps.Configure(48000.0, 128, true);
    // Only the outer object is configured. The values arrive because its constructor registers
    // both engines as sub-processors, and each passes them on to its own line and taps.
    EXPECT_EQ(gliding.GetLine().GetSamplerate(), 48000.0);
    EXPECT_EQ(fading.GetTap(0).GetSamplerate(), 48000.0);
    EXPECT_EQ(fading.GetLine().GetMaxBlockSize(), 128u);
}
