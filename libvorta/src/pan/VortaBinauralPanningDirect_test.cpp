/*
 * Checks the direct binaural panner from the inside: most tests set something on the panner, then
 * read the filter stage and delay line of the two ears of a voice. The others render one block and
 * compare samples. Positions go in through a subclass that opens the protected hook, and a set of
 * pass-through filters makes the expected output equal to the input, so gains, muting and delays
 * show up alone. Order matters in many cases: rate before set, set before position, position
 * before rendering, because each step reads what the one before it left behind.
 */
#include "pan/VortaBinauralPanningDirect.h"

#include "pan/VortaBinauralFixtures_test.h"
#include "pan/VortaPanTestSupport_test.h"

#include "dsp/ZspAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Vorta::BinauralPanningDirect;
using Vorta::Hrtf;
using DirectMode = Vorta::BinauralPanning::ProcessingMode;
using Itd = Vorta::InterauralTimeDifference;
using Ms = Vorta::Pan::Milliseconds;

// Sorts console posts by kind so that a test can count them. Anything that is not a warning lands
// in `messages`. The object has to be taken off the panner before it goes out of scope, since the
// panner outlives it in these tests.
class Posts : public zsp::MaxConsoleNotifier::Listener
{
public:
    void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind,
              zsp::String const& text) override
    {
        (kind.kind == zsp::MaxConsoleNotifier::Notification::kWarning ? warnings : messages)
            .push_back(text.GetStdString());
    }
    std::vector<std::string> messages;
    std::vector<std::string> warnings;
};

// A panner that exposes its position hook.
class Direct : public BinauralPanningDirect
{
public:
    using BinauralPanningDirect::BinauralPanningDirect;
    using BinauralPanningDirect::getLatencyInSamples;
    // Goes straight to the position hook. The default is Immediate, so a test can read the new
    // delay at once, without first rendering the glide that a ramped move would start.
    void place(unsigned int i, zsp::Point3 const& p, zsp::Immediateness how = zsp::Immediateness::Immediate)
    {
        updateSourcePosition(i, p, how);
    }
};

// A set of three points whose filters are pass-through cascades (six sections), ITDs as given.
Hrtf passThroughSet(double itd, unsigned int sections = 6)
{
    // Six coefficients per section, so six sections give 36 columns and two give 12. The panner
    // has to derive its number of cascades from this width.
    unsigned int const columns = 6 * sections;
    zsp::Matrix<double> rows(3, columns);
    for (unsigned int r = 0; r < 3; ++r)
        for (unsigned int s = 0; s < sections; ++s)
        {
            // Offsets 0 and 3 are b0 and a0 of a second-order section. With both at 1 and the
            // other four at zero, each section returns its input unchanged, however many are
            // chained.
            rows(r, 6 * s) = 1.0;
            rows(r, 6 * s + 3) = 1.0;
        }
    zsp::Vector<double> itds(3);
    // Only the first point, straight ahead, gets the ITD. A single delayed point must be enough to
    // make the panner switch its delays on.
    itds[0] = itd;
    zsp::Point3Array positions;
    positions.PushBack(zsp::Point3(0, 1, 0));
    positions.PushBack(zsp::Point3(1, 0, 0));
    positions.PushBack(zsp::Point3(-1, 0, 0));
    Hrtf set;
    set.Clear();
    // Both ears share the same rows, so a difference between the two outputs can only come from
    // the delays.
    set.CreateFromSOS(rows, rows, itds, positions, 44100.0, zsp::StringPairArray());
    set.metadata.name = "pass";
    return set;
}

// One block through Process or ProcessAdding: outputs as two vectors.
std::vector<std::vector<float>> renderDirect(BinauralPanningDirect& pan, std::vector<std::vector<float>> const& in,
                                       bool adding)
{
    // The first input sets the block length. The others must not be longer, because each is copied
    // whole into a channel of that length.
    unsigned long const n = in.front().size();
    zsp::AudioBuffer<float> inputs(static_cast<unsigned int>(in.size()), n);
    for (unsigned int c = 0; c < in.size(); ++c)
        std::copy(in[c].begin(), in[c].end(), inputs.GetChannel(c));
    // A new buffer for every call: with `adding` the result is whatever was there plus the render,
    // and the tests compare it as the render alone.
    zsp::AudioBuffer<float> outputs(2, n);
    if (adding)
        pan.ProcessAdding(outputs, inputs);
    else
        pan.Process(outputs, inputs);
    return {std::vector<float>(outputs.GetChannel(0), outputs.GetChannel(0) + n),
            std::vector<float>(outputs.GetChannel(1), outputs.GetChannel(1) + n)};
}

TEST(BinauralPanningDirect, NewPannerPlaysTheBuiltInSetThroughBiquadsWithDelays)
{
    Direct pan(2);
    ASSERT_NE(pan.GetHrtf(), nullptr);
    // The constructor already loads a set, so a panner is usable before any load call, and its
    // rate is 44.1 kHz until another set is loaded.
    EXPECT_EQ(pan.GetHrtfMetadata().name, zsp::String("kemar"));
    EXPECT_EQ(pan.GetHrtfMetadata().samplerate, 44100.0);
    EXPECT_FALSE(pan.SupportsInplaceProcessing());
    for (unsigned int i = 0; i < 2; ++i)
        for (Vorta::HrtfFiltering const* ear : {pan.GetVoice(i).left.get(), pan.GetVoice(i).right.get()})
        {
            EXPECT_EQ(ear->GetFilterType(), DirectMode::BiquadFiltering);
            EXPECT_EQ(ear->GetBiquadStage().GetNumCascades(), 6u);
            EXPECT_TRUE(ear->IsDelayEnabled());
            EXPECT_EQ(ear->GetDelayLine().GetInterpolationMode(), zsp::Delay::InterpolationMode::Allpass);
            EXPECT_EQ(ear->GetDelayLine().GetInterpolationTime().count(), 10.0);
        }
    // -1 stands for "no point chosen yet", so the first placement always counts as a change of
    // point and brings in filters.
    EXPECT_EQ(pan.GetVoice(0).lastIndex, -1);

    // Straight to the right: point 314 (ITD 0.341544 ms), half the ITD on each side of 1 ms.
    pan.place(0, zsp::Point3(2, 0, 0));
    EXPECT_EQ(pan.GetVoice(0).lastIndex, 314);
    // Numbers for a source on the right: the left ear is the far one and gets 1 + 0.170772 =
    // 1.170772 ms, the right ear 0.829228 ms. The common 1 ms keeps the nearer ear's delay
    // positive.
    EXPECT_NEAR(pan.GetVoice(0).left->GetDelayLine().GetDelay().count(), 1.0 + 0.341544 / 2, 1e-9);
    EXPECT_NEAR(pan.GetVoice(0).right->GetDelayLine().GetDelay().count(), 1.0 - 0.341544 / 2, 1e-9);
    Vorta::HrtfPoint const& p314 = pan.GetHrtf()->GetPoint(314);
    // No block has been rendered since the placement, so the new filters are still waiting in the
    // pending set. Row 0 of a point's filters is the left ear, row 1 the right.
    zsp::Vector<double> const& left = pan.GetVoice(0).left->GetBiquadStage().GetPendingCoefficients();
    zsp::Vector<double> const& right = pan.GetVoice(0).right->GetBiquadStage().GetPendingCoefficients();
    ASSERT_EQ(left.Size(), 36u);
    ASSERT_EQ(right.Size(), 36u);
    for (unsigned int c = 0; c < 36; ++c)
    {
        EXPECT_EQ(left[c], p314.filters(0, c));
        EXPECT_EQ(right[c], p314.filters(1, c));
    }
}

TEST(BinauralPanningDirect, LatencyFollowsRateModeAndFilterType)
{
    Direct pan(1);
    // 1 ms at 44.1 kHz is 44.1 samples, reported as the whole number 44; at 48 kHz it is exactly
    // 48.
    EXPECT_EQ(pan.getLatencyInSamples(), 44u);
    pan.SetSamplerate(48000.0);
    EXPECT_EQ(pan.getLatencyInSamples(), 48u);
    pan.SetItdAdaptation(200.0); // the reported latency stays 1 ms
    EXPECT_EQ(pan.getLatencyInSamples(), 48u);
    pan.SetItdLatencyMode(Itd::LatencyMode::NoLatency);
    EXPECT_EQ(pan.getLatencyInSamples(), 0u);
}

TEST(BinauralPanningDirect, FiltersChangeOnlyWithTheNearestPoint)
{
    Direct pan(1);
    pan.place(0, zsp::Point3(1, 0, 0));
    pan.GetVoice(0); // settle: run a block so that the pending set is taken up
    std::vector<std::vector<float>> const silence{std::vector<float>(64, 0.0f)};
    // Rendering is what takes up the pending filters. Without this block the stage would still be
    // pending from the first placement, and the checks below could not tell a new change from the
    // old one.
    renderDirect(pan, silence, true);
    auto const& stage = pan.GetVoice(0).left->GetBiquadStage();
    EXPECT_FALSE(stage.IsPending());

    // A small move inside the region of point 314: new delays, no new filters.
    pan.place(0, zsp::Point3(1, 0.01, 0.01), zsp::Immediateness::Ramped);
    EXPECT_FALSE(stage.IsPending());
    EXPECT_EQ(pan.GetVoice(0).lastIndex, 314);
    // Into the region of point 313 (azimuth 95): one ramped filter change.
    pan.place(0, PanTest::aed(95.0), zsp::Immediateness::Ramped);
    // The index moves at once, while the filters wait as pending for the next block.
    EXPECT_EQ(pan.GetVoice(0).lastIndex, 313);
    EXPECT_TRUE(stage.IsPending());
}

TEST(BinauralPanningDirect, ItdScalingIsClampedAndScalesBothDelays)
{
    Direct pan(1);
    struct Case
    {
        double given, stored;
    };
    // The scale is a percentage held to 50 to 200. Infinite and huge values end at the nearer
    // bound, and NaN ends at 50, so it can never reach the delay times.
    for (Case const c : {Case{20.0, 50.0}, Case{300.0, 200.0}, Case{120.0, 120.0}, Case{1e300, 200.0},
                         Case{-std::numeric_limits<double>::infinity(), 50.0},
                         Case{std::numeric_limits<double>::quiet_NaN(), 50.0}})
    {
        pan.SetItdAdaptation(c.given);
        EXPECT_EQ(pan.GetItdAdaptation(), c.stored) << c.given;
    }
    pan.SetItdAdaptation(200.0);
    pan.place(0, zsp::Point3(1, 0, 0));
    // The scale covers the whole delay, common 1 ms included: at 200 % the left ear goes from
    // 1.170772 to 2.341544 ms and the right from 0.829228 to 1.658456 ms.
    EXPECT_NEAR(pan.GetVoice(0).left->GetDelayLine().GetDelay().count(), 2.0 * (1.0 + 0.341544 / 2), 1e-9);
    EXPECT_NEAR(pan.GetVoice(0).right->GetDelayLine().GetDelay().count(), 2.0 * (1.0 - 0.341544 / 2), 1e-9);
}

TEST(BinauralPanningDirect, CrossFadeAndInterpolationSettingsReachEveryStage)
{
    Direct pan(2);
    // A negative time is stored as zero, which means no fade.
    pan.SetFilterCrossFadeTime(Ms(-3.0));
    EXPECT_EQ(pan.GetFilterCrossFadeTime().count(), 0.0);
    pan.SetFilterCrossFadeTime(Ms(12.0));
    pan.SetCrossFadeType(zsp::Crossfade::Type::Cosine);
    pan.SetInterpolationTime(Ms(25.0));
    pan.SetInterpolationMode(zsp::Delay::InterpolationMode::Lagrange3);
    for (unsigned int i = 0; i < 2; ++i)
        for (Vorta::HrtfFiltering const* ear : {pan.GetVoice(i).left.get(), pan.GetVoice(i).right.get()})
        {
            // Two sources with two ears each: all four stages are read, since a setter that
            // stopped at the first voice would still satisfy the panner's own getters.
            EXPECT_EQ(ear->GetBiquadStage().GetCrossFadeTime().count(), 12.0);
            EXPECT_EQ(ear->GetBiquadStage().GetCrossFadeType(), zsp::Crossfade::Type::Cosine);
            EXPECT_EQ(ear->GetDelayLine().GetInterpolationTime().count(), 25.0);
            EXPECT_EQ(ear->GetDelayLine().GetInterpolationMode(), zsp::Delay::InterpolationMode::Lagrange3);
        }
    EXPECT_EQ(pan.GetFilterCrossFadeTime().count(), 12.0);
    EXPECT_EQ(pan.GetCrossFadeType(), zsp::Crossfade::Type::Cosine);
    EXPECT_EQ(pan.GetInterpolationTime().count(), 25.0);
    EXPECT_EQ(pan.GetInterpolationMode(), zsp::Delay::InterpolationMode::Lagrange3);
}

TEST(BinauralPanningDirect, BuiltInSetByNameAtTheHostRateWithItsWarning)
{
    struct Case
    {
        double rate;
        char const* name;
        double setRate;
        char const* warning; // empty: none
    };
    // The name is matched whatever its case. There is a built-in table for 44.1 and one for 48
    // kHz; a host at 96 kHz gets the 44.1 kHz table together with the warning.
    for (Case const c : {Case{48000.0, "KEMAR", 48000.0, ""}, Case{44100.0, "kemar", 44100.0, ""},
                         Case{96000.0, "Kemar", 44100.0,
                              "sampling rate in \"kemar\" (44.1 kHz) differs from Max current samplerate (96 kHz)"}})
    {
        Direct pan(1);
        // The rate comes before the load because it decides which table is picked. The listener is
        // added after both the constructor and this call, so that only posts of the load itself
        // are counted.
        pan.SetSamplerate(c.rate);
        Posts posts;
        pan.AddMaxConsoleListener(&posts);
        EXPECT_TRUE(pan.LoadHrtfFromFile(zsp::File(c.name))) << c.name;
        EXPECT_EQ(pan.GetHrtfMetadata().samplerate, c.setRate) << c.rate;
        ASSERT_EQ(posts.messages.size(), 1u);
        EXPECT_EQ(posts.messages[0], "hrtf loaded from: \"kemar\"");
        if (std::string(c.warning).empty())
            EXPECT_TRUE(posts.warnings.empty()) << c.rate;
        else
            EXPECT_EQ(posts.warnings, std::vector<std::string>{c.warning});
        pan.RemoveMaxConsoleListener(&posts);
    }
}

TEST(BinauralPanningDirect, RefusedSetsLeaveThePannerUnchanged)
{
    Hrtf const good = passThroughSet(0.0);
    struct Case
    {
        char const* what;
        // Damages one property of a good set. Every case starts from its own copy, so a refusal
        // can be put down to that single change.
        void (*spoil)(Hrtf&);
    };
    Case const cases[] = {
        {"compensation filters",
         [](Hrtf& s) { s.metadata.architecture = Vorta::Hrtfs::Architecture::NearfieldCompensationFilter; }},
        {"three channels", [](Hrtf& s) { s.metadata.numReceivers = 3; }},
        {"spherical harmonics", [](Hrtf& s) { s.metadata.filterType = Vorta::Hrtfs::FilterType::SH_COEFF; }},
        {"no points",
         [](Hrtf& s) {
             // Clear also drops the metadata, so the fields the other cases test are set back to
             // acceptable values. The lack of points is then the only reason left to refuse.
             s.Clear();
             s.metadata.architecture = Vorta::Hrtfs::Architecture::Binaural;
             s.metadata.numReceivers = 2;
             s.metadata.filterType = Vorta::Hrtfs::FilterType::BiquadCells;
         }},
    };
    for (Case const& c : cases)
    {
        Direct pan(1);
        // Gives the voice a point, so that the check on `lastIndex` can show that a refused load
        // does not reset it.
        pan.place(0, zsp::Point3(1, 0, 0));
        Hrtf bad(good);
        c.spoil(bad);
        Posts posts;
        pan.AddMaxConsoleListener(&posts);
        EXPECT_FALSE(pan.LoadHrtfFrom(bad)) << c.what;
        EXPECT_EQ(pan.GetHrtfMetadata().name, zsp::String("kemar")) << c.what;
        EXPECT_EQ(pan.GetVoice(0).lastIndex, 314) << c.what;
        EXPECT_TRUE(posts.messages.empty()) << c.what;
        pan.RemoveMaxConsoleListener(&posts);
    }
    // A set without points is refused, so no query ever reads one.
    Hrtf empty;
    empty.Clear();
    EXPECT_FALSE(BinauralPanningDirect::IsAcceptable(&empty));
    EXPECT_FALSE(BinauralPanningDirect::IsAcceptable(nullptr));
}

TEST(BinauralPanningDirect, DelaySwitchFollowsTheSetsItds)
{
    Direct pan(1);
    // With no ITD anywhere the delay lines are bypassed, and the common 1 ms goes with them. The
    // sample-exact comparisons in the next test rely on this.
    EXPECT_TRUE(pan.LoadHrtfFrom(passThroughSet(0.0)));
    EXPECT_FALSE(pan.GetVoice(0).left->IsDelayEnabled());
    EXPECT_FALSE(pan.GetVoice(0).right->IsDelayEnabled());
    EXPECT_TRUE(pan.LoadHrtfFrom(passThroughSet(0.2)));
    EXPECT_TRUE(pan.GetVoice(0).left->IsDelayEnabled());
    // Two sections: the stages follow the set's coefficient count.
    EXPECT_TRUE(pan.LoadHrtfFrom(passThroughSet(0.2, 2)));
    EXPECT_EQ(pan.GetVoice(0).left->GetBiquadStage().GetNumCascades(), 2u);
}

TEST(BinauralPanningDirect, ProcessScalesBySqrtHalfAndProcessAddingDoesNot)
{
    std::vector<float> ramp(64);
    // Values run from 0.01 to 0.64, each different from its neighbours, so an output shifted by
    // even one sample would not match.
    for (unsigned int i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.01f * static_cast<float>(i + 1);
    {
        Direct pan(1);
        ASSERT_TRUE(pan.LoadHrtfFrom(passThroughSet(0.0))); // no delays, unit filters
        pan.place(0, zsp::Point3(0, 1, 0));
        auto const out = renderDirect(pan, {ramp}, false);
        // The same panner renders the ramp again. Pass-through sections have no feedback or
        // delayed terms, so the first block leaves nothing behind in the second.
        auto const added = renderDirect(pan, {ramp}, true);
        for (unsigned int i = 0; i < ramp.size(); ++i)
        {
            EXPECT_FLOAT_EQ(out[0][i], ramp[i] * 0.70710677f);
            EXPECT_FLOAT_EQ(out[1][i], ramp[i] * 0.70710677f);
            EXPECT_FLOAT_EQ(added[0][i], ramp[i]);
        }
        // Silence is expected from the first sample after muting, with no fade-out.
        pan.SetSourceMuted(0, true);
        auto const muted = renderDirect(pan, {ramp}, false);
        for (float s : muted[0])
            EXPECT_EQ(s, 0.0f);
    }
    {
        // Two sources, the second muted: only the first is heard, scaled by √½.
        Direct pan(2);
        ASSERT_TRUE(pan.LoadHrtfFrom(passThroughSet(0.0)));
        pan.place(0, zsp::Point3(0, 1, 0));
        pan.place(1, zsp::Point3(0, 1, 0));
        pan.SetSourceMuted(1, true);
        std::vector<float> other(64, 0.5f);
        // The factor is the same √½ as with one source. If the muted input leaked, it would add
        // about 0.354 (0.5 × 0.7071) to every sample.
        auto const out = renderDirect(pan, {ramp, other}, false);
        for (unsigned int i = 0; i < ramp.size(); ++i)
            EXPECT_FLOAT_EQ(out[1][i], ramp[i] * 0.70710677f);
    }
}

TEST(BinauralPanningDirect, ImpulseAt48kMatchesTheTableFiltersRunByScipy)
{
    // ITD "none": both ears 1 ms = 48 samples (an exact allpass delay), then point 314's filters.
    Direct pan(1);
    pan.SetSamplerate(48000.0);
    ASSERT_TRUE(pan.LoadHrtfFromFile(zsp::File("kemar")));
    pan.SetItdType(Itd::Type::None);
    // The impulse and its response must fit in one block: 48 samples of delay plus the 160
    // compared make 208, below 256.
    pan.SetMaxBlockSize(256);
    pan.place(0, zsp::Point3(1, 0, 0));
    std::vector<float> impulse(256, 0.0f);
    impulse[0] = 1.0f;
    auto const out = renderDirect(pan, {impulse}, true);
    for (unsigned int i = 0; i < 48; ++i)
    {
        // Exact zeros, not small values: an allpass interpolator working on a fractional delay
        // would already ring here.
        EXPECT_EQ(out[0][i], 0.0f) << i;
        EXPECT_EQ(out[1][i], 0.0f) << i;
    }
    for (unsigned int i = 0; i < 160; ++i)
    {
        EXPECT_NEAR(out[0][48 + i], BinauralFixtures::kKemar314Left48k[i], 2e-6) << i;
        EXPECT_NEAR(out[1][48 + i], BinauralFixtures::kKemar314Right48k[i], 2e-6) << i;
    }
}

TEST(BinauralPanningDirect, PrintInfosAndGettersWithoutSources)
{
    Direct pan(1);
    zsp::StringArray lines;
    lines.PushBack("old");
    pan.PrintInfos(lines);
    ASSERT_GT(lines.Size(), 0u);
    // The label is padded to 40 characters, 9 of text and 31 spaces, before the colon.
    EXPECT_EQ(std::string(lines[0].GetStdString()), std::string("hrtf type") + std::string(31, ' ') + " : Binaural");

    // Without sources there is no voice to ask, so the getters fall back on fixed values: the
    // interpolation time is 0 here, not the 10 ms of a new voice, and the latency 0, not 44.
    Direct none(0);
    EXPECT_EQ(none.GetFilterCrossFadeTime().count(), 0.0);
    EXPECT_EQ(none.GetCrossFadeType(), zsp::Crossfade::Type::Linear);
    EXPECT_EQ(none.GetInterpolationTime().count(), 0.0);
    EXPECT_EQ(none.GetInterpolationMode(), zsp::Delay::InterpolationMode::Allpass);
    EXPECT_EQ(none.getLatencyInSamples(), 0u);
}

} // namespace
