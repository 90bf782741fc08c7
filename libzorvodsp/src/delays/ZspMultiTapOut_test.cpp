/*
 * Drives MultiTapOut in three ways: OSC messages built from text, direct calls on its taps, and
 * audio blocks passed to Process. A ramp that rises by 1 per sample turns a delay of d samples
 * into an output d lower than the input at the same index, so delays can be read off the samples.
 * Message checks tell three outcomes apart: true for a handled message, false for an address or
 * argument that is not accepted, and an exception whose text is compared literally. Sample figures
 * rest on 44100 Hz, where 441 samples are 10 ms, unless a case sets another rate.
 */
#include "delays/ZspMultiTapOut.h"

#include "common/ZspConsoleLogCapture.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscInterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using zsp::AudioBuffer;
using zsp::Immediateness;
using zsp::MessageFlag;
using zsp::MultiTapOut;
using zsp::OscMessage;
using zsp::String;
using zsp::testing::CatchException;
using Mode = zsp::Delay::InterpolationMode;

namespace
{

// The text decides the argument types: "7.5" arrives as a number and "two" as a string, which the
// wrong-type checks below rely on.
OscMessage TapMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

// Flattens the state bundle into plain strings, so that one vector comparison covers addresses,
// values and their order.
std::vector<std::string> StateLines(MultiTapOut const& taps)
{
    std::vector<std::string> lines;
    for (String const& line : taps.GetCurrentStateAsOscBundle(false).ToStringArray())
        lines.push_back(line.GetStdString());
    return lines;
}

// Input: a ramp of `step` per sample from `start`.
AudioBuffer<float> TapRamp(unsigned long frames, float start, float step)
{
    // One channel is enough, because all taps read the same line. A start of 17 with step 1
    // continues a 16-sample ramp that began at 1, and step 0 gives a constant signal.
    AudioBuffer<float> in(1, frames);
    for (unsigned long k = 0; k < frames; ++k)
        in.GetChannel(0)[k] = start + step * static_cast<float>(k);
    return in;
}

} // namespace

TEST(MultiTapOut, ANewObjectReadsWithTheModeItReports)
{
    // No mode is set here, so the checks below see the constructor's own choice both in the
    // reported name and in the taps that do the reading.
    MultiTapOut taps(2, 200ms);
    EXPECT_EQ(taps.GetInterpolationModeAsString(), "linear");
    EXPECT_EQ(taps.GetTap(0).GetInterpolationMode(), Mode::Linear);
    EXPECT_EQ(taps.GetTap(1).GetInterpolationMode(), Mode::Linear);

    // Half-sample delays are interpolated, not rounded.
    taps.GetTap(0).SetDelay(zsp::Delay::Milliseconds(10.5 * 1000.0 / 44100.0), Immediateness::Immediate);
    // The factor 1000 / 44100 converts samples to milliseconds, so this tap lies 3.25 samples back
    // and tap 0 lies 10.5 back. Immediate leaves no glide that would blur the expected values.
    taps.GetTap(1).SetDelay(zsp::Delay::Milliseconds(3.25 * 1000.0 / 44100.0), Immediateness::Immediate);
    AudioBuffer<float> const in = TapRamp(64, 1.0f, 1.0f);
    AudioBuffer<float> out(2, 64);
    taps.Process(out, in);
    // The first samples are skipped because their reads reach back to before the ramp began. At k
    // = 20 the input is 21, so the taps must give 10.5 and 17.75; a rounded delay would miss by up
    // to half a sample.
    for (unsigned long k = 20; k < 64; ++k)
    {
        EXPECT_NEAR(out.GetChannel(0)[k], in.GetChannel(0)[k] - 10.5f, 1e-4) << k;
        EXPECT_NEAR(out.GetChannel(1)[k], in.GetChannel(0)[k] - 3.25f, 1e-4) << k;
    }

    // After "/interpolation/mode" line and taps agree again.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/interpolation/mode nearest"), MessageFlag()));
    EXPECT_EQ(taps.GetTap(1).GetInterpolationMode(), Mode::Nearest);
    EXPECT_EQ(taps.GetInterpolationModeAsString(), "nearest");
}

TEST(MultiTapOut, DelayListsAndTheirErrors)
{
    MultiTapOut taps(3, 200ms);
    MessageFlag const flag;
    // The list must hold one value per tap. The length is checked before a tap is touched, which
    // is why the loop below still finds all three delays at 0.
    auto const thrown = CatchException([&] { taps.ProcessMessage(TapMessage("/delays 10 20"), flag); });
    EXPECT_EQ(thrown.text, "invalid number of delays. Expected 3 values but received 2 in list.");
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(taps.GetTap(i).GetDelay(), 0ms) << "nothing changed";
    EXPECT_EQ(CatchException([&] { taps.ProcessMessage(TapMessage("/delays/samples 1 2 3 4"), flag); }).text,
              "invalid number of delays. Expected 3 values but received 4 in list.");
    // An address without arguments counts as a list of 0 values and so throws, rather than being
    // reported as unhandled.
    EXPECT_EQ(CatchException([&] { taps.ProcessMessage(TapMessage("/delays"), flag); }).text,
              "invalid number of delays. Expected 3 values but received 0 in list.");

    // A negative entry keeps its place in the list: it skips tap 1, and the 3 still goes to tap 2.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/delays 1 -2 3"), flag));
    EXPECT_EQ(taps.GetTap(0).GetDelay(), 1ms);
    EXPECT_EQ(taps.GetTap(1).GetDelay(), 0ms) << "negative values are ignored";
    EXPECT_EQ(taps.GetTap(2).GetDelay(), 3ms);
    EXPECT_TRUE(taps.GetTap(0).IsGliding()) << "delays set by message glide";

    // At 44100 Hz, 441 and 882 samples are 10 and 20 ms. The -1 again leaves its tap alone. The
    // comparisons allow 1e-12 because the values pass through a conversion between samples and
    // milliseconds.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/delays/samples 441 -1 882"), flag));
    EXPECT_NEAR(taps.GetTap(0).GetDelay().count(), 10.0, 1e-12);
    EXPECT_EQ(taps.GetTap(1).GetDelay(), 0ms);
    EXPECT_NEAR(taps.GetTap(2).GetDelay().count(), 20.0, 1e-12);
    // A string among the numbers makes the message unhandled, so the result is false and nothing
    // is thrown, although the list has the right length.
    EXPECT_FALSE(taps.ProcessMessage(TapMessage("/delays 1 two 3"), flag)) << "a list is all numbers";

    // The list lengths of a single tap say "value".
    MultiTapOut single(1, 200ms);
    EXPECT_EQ(CatchException([&] { single.ProcessMessage(TapMessage("/delays 1 2"), flag); }).text,
              "invalid number of delays. Expected 1 value but received 2 in list.");
}

TEST(MultiTapOut, PerTapAddressesAndIndexErrors)
{
    // Channel numbers in addresses count from 1 while GetTap counts from 0, so "/channel/3" is
    // GetTap(2).
    MultiTapOut taps(8, 200ms);
    MessageFlag const flag;
    // The wildcard reaches all eight taps. The 5 ms it sets is also the value that the ignored -1
    // further down must leave in place.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/channel/*/delay 5"), flag));
    for (unsigned int i = 0; i < 8; ++i)
        EXPECT_EQ(taps.GetTap(i).GetDelay(), 5ms) << i;
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/channel/3/delay 7.5"), flag));
    EXPECT_EQ(taps.GetTap(2).GetDelay(), 7.5ms);
    // The bracket range covers channels 1 and 2; the second of them, GetTap(1), is the one read
    // back.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/channel/[1-2]/delay/samples 882"), flag));
    EXPECT_NEAR(taps.GetTap(1).GetDelay().count(), 20.0, 1e-12);
    // A negative value still counts as handled: the result is true and the delay stays at 5 ms.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/channel/4/delay/samples -1"), flag));
    EXPECT_EQ(taps.GetTap(3).GetDelay(), 5ms);

    // An index outside 1 to 8 throws and quotes the index, unlike a wrong argument type, which
    // returns false. Index 0 is refused in the same way, as counting starts at 1.
    auto const thrown = CatchException([&] { taps.ProcessMessage(TapMessage("/channel/9/delay 3"), flag); });
    EXPECT_EQ(thrown.text, "invalid channel index \"9\" ?");
    EXPECT_EQ(CatchException([&] { taps.ProcessMessage(TapMessage("/channel/0/delay/samples 3"), flag); }).text,
              "invalid channel index \"0\" ?");
    EXPECT_FALSE(taps.ProcessMessage(TapMessage("/channel/2/delay fast"), flag)) << "wrong type: unhandled";
    EXPECT_FALSE(taps.ProcessMessage(TapMessage("/delay 12.5"), flag)) << "only for a single tap";

    // With one tap the short addresses without a channel index are accepted; the eight-tap object
    // above turned the same message down.
    MultiTapOut single(1, 200ms);
    EXPECT_TRUE(single.ProcessMessage(TapMessage("/delay 12.5"), flag));
    EXPECT_EQ(single.GetTap(0).GetDelay(), 12.5ms);
    EXPECT_TRUE(single.ProcessMessage(TapMessage("/delay/samples 441"), flag));
    EXPECT_NEAR(single.GetTap(0).GetDelay().count(), 10.0, 1e-12);
}

TEST(MultiTapOut, SettingsByMessage)
{
    MultiTapOut taps(3, 200ms);
    MessageFlag const flag;
    // Naming the present number of channels is accepted, written as an integer or as 3.0. A
    // different number throws, and a negative one is left unhandled.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/channel/number 3"), flag));
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/channel/number 3.0"), flag));
    auto const thrown = CatchException([&] { taps.ProcessMessage(TapMessage("/channel/number 4"), flag); });
    EXPECT_EQ(thrown.text, "cannot change number of channels");
    EXPECT_EQ(thrown.file, "ZspMultiTapOut");
    EXPECT_FALSE(taps.ProcessMessage(TapMessage("/channel/number -3"), flag));

    // An unknown name throws before the mode is changed, so the taps still read linearly
    // afterwards.
    EXPECT_EQ(CatchException([&] { taps.ProcessMessage(TapMessage("/interpolation/mode cubic"), flag); }).text,
              "invalid interpolation mode : \"cubic\"");
    EXPECT_EQ(taps.GetTap(0).GetInterpolationMode(), Mode::Linear);
    // Mode names are matched without regard to case, and "bspline" is accepted as a name for
    // BSpline3. The line and the taps must change together.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/interpolation/mode BSPLINE"), flag));
    EXPECT_EQ(taps.GetLine().GetInterpolationMode(), Mode::BSpline3);
    EXPECT_EQ(taps.GetTap(2).GetInterpolationMode(), Mode::BSpline3);

    // 0 leaves the reported time but makes the taps' later changes immediate.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/interpolation/time 0"), flag));
    EXPECT_EQ(taps.GetInterpolationTime(), 30ms);
    // With the taps' interpolation time at 0, a delay set by message jumps, so IsGliding is false
    // right after the call.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/channel/1/delay 7"), flag));
    EXPECT_FALSE(taps.GetTap(0).IsGliding());
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/interpolation/time 45"), flag));
    EXPECT_EQ(taps.GetTap(1).GetInterpolationTime(), 45ms);

    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/length 800"), flag));
    EXPECT_EQ(taps.GetLine().GetMaxDelay(), 800ms);
    // A negative length is handled without effect, and the 800 ms set before it remain.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/length -1"), flag));
    EXPECT_EQ(taps.GetLine().GetMaxDelay(), 800ms);

    // A tap asking for more than the line holds grows the line.
    EXPECT_TRUE(taps.ProcessMessage(TapMessage("/channel/2/delay 1500"), flag));
    EXPECT_EQ(taps.GetLine().GetMaxDelay(), 1500ms);

    // The state is the sum of the messages above: the refused mode and the ignored length leave no
    // trace. The length is the 1500 ms that tap 2 forced, not the 800 ms requested, and the mode
    // appears under its full name "bspline3" although "BSPLINE" was sent.
    EXPECT_EQ(StateLines(taps),
              (std::vector<std::string>{"/channel/number 3", "/channel/1/delay 7", "/channel/2/delay 1500",
                                        "/channel/3/delay 0", "/length 1500", "/interpolation/mode \"bspline3\"",
                                        "/interpolation/time 45"}));
}

TEST(MultiTapOut, Documentation)
{
    MultiTapOut const taps(2, 200ms);
    zsp::OscDocumentation const doc = taps.GetOscDocumentation(false);
    struct Entry
    {
        char const* pattern;
        char const* types;
        char const* description;
        char const* title;
    };
    // The order matters, since entries are compared by position. A new address placed among these
    // eight shifts the ones behind it.
    Entry const expected[] = {
        {"/channel/number", "[int]", "set the number of channels", "number of channels"},
        {"/delays", "[number][number][number]...", "set the list of delays (in msec)", "set delays"},
        {"/delays/samples", "[number][number][number]...", "set the list of delays (in samples)", "set delays"},
        {"/length", "[number]", "set the allocated delay length (in msec)", "allocate delay length"},
        {"/channel/[index]/delay", "[number]", "set the delay (in msec) for the i-th channel", "set delay"},
        {"/channel/[index]/delay/samples", "[number]", "set the delay (in samples) for the i-th channel",
         "set delay"},
        {"/interpolation/mode", "[string]",
         "set the interpolation mode. Possible values: nearest, linear, lagrange3, hermite3, watte3, bspline3, "
         "parabolic, allpass, nearestxfade",
         "set interpolation mode"},
        {"/interpolation/time", "[number]", "set the interpolation time (in msec)", "set interpolation time"},
    };
    // An assertion rather than an expectation, so that GetEntry is not called past the end. More
    // than eight entries are allowed, and those after the eighth are not compared.
    ASSERT_GE(doc.GetNumEntries(), 8u);
    for (unsigned long i = 0; i < 8; ++i)
    {
        zsp::OscDocumentation::Entry const& entry = doc.GetEntry(i);
        EXPECT_EQ(entry.GetPattenAsString(), expected[i].pattern);
        EXPECT_EQ(entry.types, expected[i].types) << expected[i].pattern;
        EXPECT_EQ(entry.description, expected[i].description);
        EXPECT_EQ(entry.title, expected[i].title);
    }

    zsp::MaxMspDocumentation const max = taps.GetMaxMspDocumentation();
    EXPECT_EQ(max.digest, "Multichannel tapout from a delayline");
    EXPECT_EQ(max.description,
              "vorta5.tapout~ is similar to Max/MSP <o>tapout~</o>/<o>tapin~</o> but it can process several delays "
              "in parallel. vorta5.tapout~ uses an interpolated fractional delay for smooth variations. Delays are "
              "specified in milliseconds or samples");
    EXPECT_FALSE(max.references.IsEmpty());
    EXPECT_NE(max.seeAlso.GetStdString().find("tapin~"), std::string::npos);

    // Cord type 0 has one outlet per tap followed by the dump outlet, so with two taps index 2 is
    // "dumpout". Type 1 has a single outlet that names the number of taps, with the dump outlet at
    // index 1. Another type, such as 7, gives "dumpout" even for index 0.
    EXPECT_EQ(taps.GetOutletDescription(0, zsp::PatchCordType(0)), "tap out #1");
    EXPECT_EQ(taps.GetOutletDescription(2, zsp::PatchCordType(0)), "dumpout");
    EXPECT_EQ(taps.GetOutletDescription(0, zsp::PatchCordType(1)), "output (2 taps)");
    EXPECT_EQ(taps.GetOutletDescription(1, zsp::PatchCordType(1)), "dumpout");
    EXPECT_EQ(taps.GetOutletDescription(0, zsp::PatchCordType(7)), "dumpout");
    EXPECT_EQ(MultiTapOut(1, 200ms).GetOutletDescription(0, zsp::PatchCordType(1)), "output (1 tap)");
}

TEST(MultiTapOut, ConnectionsDecideWhatIsReadAndWritten)
{
    MultiTapOut taps(2, 200ms);
    // Tap 0 lies one sample back and tap 1 two samples back, both without a glide.
    taps.GetTap(0).SetDelay(zsp::Delay::Milliseconds(1000.0 / 44100.0), Immediateness::Immediate);
    taps.GetTap(1).SetDelay(zsp::Delay::Milliseconds(2000.0 / 44100.0), Immediateness::Immediate);
    AudioBuffer<float> in = TapRamp(16, 1.0f, 1.0f);
    AudioBuffer<float> out(2, 16);

    // Outlet 1 unconnected: left untouched, its tap's glide waits.
    taps.GetTap(1).SetDelay(1ms, Immediateness::Ramped);
    // The first entry is the inlet and the rest are the outlets in tap order, so the last 0
    // disconnects tap 1.
    short const outletOff[] = {1, 1, 0};
    taps.SetInletsAndOutletsStatus(outletOff, false);
    // A value that the ramp cannot produce marks the channel: if it survives Process, nothing was
    // written there.
    out.GetChannel(1)[5] = 99.0f;
    taps.Process(out, in);
    // in[5] is 6, and one sample earlier the ramp holds 5.
    EXPECT_EQ(out.GetChannel(0)[5], 5.0f);
    EXPECT_EQ(out.GetChannel(1)[5], 99.0f);
    // The remaining length still equals the whole ramp, so the unread tap has not used up one step
    // of its glide. The line itself was written and advanced by 16.
    EXPECT_EQ(taps.GetTap(1).GetRamp().GetRemainingSamples(), taps.GetTap(1).GetRamp().GetRampSamples());
    EXPECT_EQ(taps.GetLine().GetWriteIndex(), 16u);

    // Inlet unconnected: every output silent, the line frozen.
    short const inletOff[] = {0, 1, 1};
    taps.SetInletsAndOutletsStatus(inletOff, false);
    taps.Process(out, in);
    for (unsigned int c = 0; c < 2; ++c)
        for (unsigned long k = 0; k < 16; ++k)
            EXPECT_EQ(out.GetChannel(c)[k], 0.0f);
    // The index is still 16 from the previous call, so the silent block was not recorded.
    EXPECT_EQ(taps.GetLine().GetWriteIndex(), 16u);

    // Connected again, the line goes on where it stopped.
    short const allOn[] = {1, 1, 1};
    taps.SetInletsAndOutletsStatus(allOn, false);
    // Starts at 17 because the line last stored 1 to 16. With a delay of one sample, the first
    // output must be the stored 16, which proves that the muted block left no gap.
    AudioBuffer<float> next = TapRamp(16, 17.0f, 1.0f);
    taps.Process(out, next);
    EXPECT_EQ(out.GetChannel(0)[0], 16.0f);
}

TEST(MultiTapOut, SamplerateKeepsEveryTapInMilliseconds)
{
    MultiTapOut taps(2, 200ms);
    taps.SetDelays(zsp::Vector<double>{10.0, 20.0}, Immediateness::Immediate);
    // The milliseconds are kept and the sample counts follow: 10 ms go from 441 to 480 samples.
    // GetDelayInSamples gives the target, so it shows 480 at once although the taps are still
    // gliding there.
    taps.SetSamplerate(48000.0);
    EXPECT_DOUBLE_EQ(taps.GetTap(0).GetDelayInSamples(), 480.0);
    EXPECT_DOUBLE_EQ(taps.GetTap(1).GetDelayInSamples(), 960.0);
    EXPECT_TRUE(taps.GetTap(1).IsGliding());
    EXPECT_EQ(taps.GetLine().GetSamplerate(), 48000.0);

    // Clearing silences the line.
    AudioBuffer<float> const in = TapRamp(512, 1.0f, 0.0f);
    AudioBuffer<float> out(2, 512);
    // The maximum block size is raised to 512 before a block of that length is processed.
    taps.Configure(48000.0, 512, true);
    taps.SetDelays(zsp::Vector<double>{0.0, 0.0}, Immediateness::Immediate);
    taps.Process(out, in);
    taps.Clear();
    // 5 ms at 48000 Hz are 240 samples, well inside the 512 ones written before Clear. Without the
    // clearing, the first output would be 1.
    taps.SetDelays(zsp::Vector<double>{5.0, 5.0}, Immediateness::Immediate);
    AudioBuffer<float> silence(1, 512);
    taps.Process(out, silence);
    EXPECT_EQ(out.GetChannel(0)[0], 0.0f) << "240 samples back lies the cleared block";
}

TEST(MultiTapOut, ProcessingAllocatesNothing)
{
    MultiTapOut taps(4, 200ms);
    taps.Configure(44100.0, 128, true);
    // Starts glides of 30 ms, which are 1323 samples. The 20 blocks below make 2560 samples, so
    // both gliding and settled reads are counted, and the settled delays fall between samples, as
    // 2.5 ms are 110.25 samples.
    taps.ProcessMessage(TapMessage("/delays 1 2.5 3 4.25"), MessageFlag());
    AudioBuffer<float> const in = TapRamp(128, 0.0f, 0.01f);
    AudioBuffer<float> out(4, 128);
    // Created after the setup, because building buffers and parsing messages may allocate and must
    // not be counted.
    zsp::testing::AllocationCounter const counter;
    for (int k = 0; k < 20; ++k)
        taps.Process(out, in);
    EXPECT_EQ(counter.GetCount(), 0u);
}
