/*
 * Renders a WFSProcessor offline and checks its samples, state and messages against the closed
 * forms of the test fixtures, such as fixtureDelay and fixtureGain. A typical test makes a
 * processor, writes a generated set to a temporary file, loads it, places sources by call or by
 * OSC message, then renders an impulse or seeded noise in 64-sample blocks. The set has to be
 * loaded before positions mean anything, since a source takes its delays and gains from the
 * nearest grid point. Grid points, speakers and sources count from 0 in the calls, while OSC
 * addresses count from 1, so "/source/1" is source 0. Refused input is judged by the exact
 * exception text and by what the processor still holds afterwards.
 */
#include "wfs/WFSProcessor.h"

#include "common/ZspExceptions.h"
#include "osc/ZspOscInterfaceTestSupport.h"
#include "osc/ZspOscObserver.h"
#include "sdif/testing/SdifTestSupport_test.h"
#include "wfs/WfsTestSets_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace wfsprocessortest
{

using namespace wfs::testing;
using zsp::testing::TemporarySdifFile;

// At this rate one millisecond is 48 samples: the fixture delay of point 2 to speaker 1, 3.25 ms,
// lands on sample 156.
constexpr double kRate = 48000.0;
// The frame counts given to render must be multiples of this, because whole blocks are copied into
// vectors of exactly that many samples.
constexpr unsigned kBlock = 64;

// Samples of a fixture delay at 48 kHz (whole numbers: 48 per ms).
unsigned delaySamples(unsigned p, unsigned s) { return unsigned(std::lround(fixtureDelay(p, s) * kRate / 1000.0)); }

zsp::OscMessage msg(std::string const& text) { return zsp::OscMessage::CreateFromText(zsp::String(text.c_str())); }

// Keeps each observed message as its full text, arguments included, so that a test can compare a
// whole reply in order.
struct Recorder : zsp::OscObserver
{
    void OscStateChanged(zsp::OscBundle const& bundle) override
    {
        // Flattening brings the messages of nested bundles up in order; elements that carry no
        // message are skipped by the null test.
        for (zsp::OscBundle::Element const& e : bundle.Flattened())
            if (e.GetMessage() != nullptr)
                messages.push_back(e.GetMessage()->ToString().GetStdString());
    }
    std::vector<std::string> messages;
};

// The address patterns of a bundle's messages in their order, without arguments, for tests about
// which addresses appear rather than their values.
std::vector<std::string> addresses(zsp::OscBundle const& bundle)
{
    std::vector<std::string> a;
    for (zsp::OscBundle::Element const& e : bundle.Flattened())
        if (e.GetMessage() != nullptr)
            a.push_back(e.GetMessage()->GetPattern().ToString().GetStdString());
    return a;
}

class WfsProcessorTest : public zsp::testing::SdifTest
{
protected:
    std::unique_ptr<wfs::WFSProcessor> make(unsigned sources, unsigned speakers)
    {
        // Configured before it is handed out, so tests can load and render at once. Both
        // processors of a comparison start from the same rate and block size.
        auto p = std::make_unique<wfs::WFSProcessor>(sources, speakers);
        p->Configure(kRate, kBlock, true);
        return p;
    }

    // Writes the set to a temporary file and returns its path. The file object stays in the
    // fixture, so the path remains usable after this call, for a later load or for comparing an
    // error text.
    std::string fileOf(SdifTestWriter const& writer)
    {
        files.push_back(std::make_unique<TemporarySdifFile>(writer));
        return files.back()->Path();
    }

    // Renders `frames` samples (whole blocks) with an impulse at sample 0 on each listed source.
    static std::vector<std::vector<float>> render(wfs::WFSProcessor& p, std::vector<unsigned> const& impulses,
                                                  unsigned frames, float prefill = 0.0f)
    {
        unsigned const speakers = p.GetNumSpeakers();
        std::vector<std::vector<float>> out(speakers, std::vector<float>(frames, 0.0f));
        // One input and one output block are reused for the whole rendering. The processor keeps
        // its delay lines between blocks and also between two calls of render on the same
        // processor.
        zsp::AudioBuffer<float> in(p.GetNumSources(), kBlock), o(speakers, kBlock);
        for (unsigned start = 0; start < frames; start += kBlock)
        {
            in.Zero();
            // The impulse exists in the first block alone; later blocks are silent, and what comes
            // out then is sound the processor had stored.
            if (start == 0)
                for (unsigned s : impulses)
                    in.GetChannel(s)[0] = 1.0f;
            // Filling the outputs before each block shows whether Process overwrites them. With a
            // prefill of 5, a processor that merely added to its outputs would leave 5 in samples
            // that should be 0.
            for (unsigned c = 0; c < speakers; ++c)
                std::fill(o.GetChannel(c), o.GetChannel(c) + kBlock, prefill);
            p.Process(o, in);
            for (unsigned c = 0; c < speakers; ++c)
                std::copy(o.GetChannel(c), o.GetChannel(c) + kBlock, out[c].begin() + start);
        }
        return out;
    }

    // Owns the temporary files until the test's fixture object is destroyed.
    std::vector<std::unique_ptr<TemporarySdifFile>> files;
};

// An impulse from a source at a grid point leaves every speaker once, at the point's delay and
// with its gain (fixture closed forms, not the loader's values).
TEST_F(WfsProcessorTest, ImpulseCarriesTheGridPointsDelayAndGain)
{
    auto p = make(2, 8);
    EXPECT_TRUE(p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8)))));
    // Off the grid point by 0.1 and -0.05 and raised by 0.7, the source must still select point 2.
    // Immediate placement leaves no ramp or cross-fade that would blur the impulse.
    p->SetSourcePosition(0, {fixtureX(2) + 0.1, fixtureY(2) - 0.05, 0.7}, true, zsp::Immediateness::Immediate);
    EXPECT_EQ(p->GetDelayGainBlock(0).GetCurrentGridPoint(), 2);
    // Ten blocks, about 13.3 ms.
    auto const out = render(*p, {0}, 640);
    for (unsigned s = 0; s < 8; ++s)
    {
        unsigned const d = delaySamples(2, s);
        // Each sample is checked, not just the one at the delay, so a second copy, a copy spread
        // over neighbouring samples or one at the wrong time fails too.
        for (unsigned t = 0; t < 640; ++t)
            EXPECT_NEAR(out[s][t], t == d ? fixtureGain(2, s) : 0.0, 1e-6) << "speaker " << s << " sample " << t;
        // The reported delays are in milliseconds and already include the scaling, here the
        // untouched default. They are doubles, hence the tighter tolerance than for the float
        // samples.
        EXPECT_NEAR(p->GetDelayGainBlock(0).GetCurrentDelays()[s], fixtureDelay(2, s), 1e-9);
        EXPECT_NEAR(p->GetDelayGainBlock(0).GetCurrentGains()[s], fixtureGain(2, s), 1e-9);
    }
}

TEST_F(WfsProcessorTest, DelayScalingIsClampedAndReapplied)
{
    auto p = make(1, 8);
    p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8))));
    p->ProcessMessage(msg("/source/1/xyz 1 3 0"), {});
    struct Case
    {
        double sent;
        double stored;
    };
    // Out-of-range values are pulled to 0 or 200 rather than refused: 300 is stored as 200, which
    // turns 3.25 ms into 6.5 ms. The list ends on 100 because the non-finite check below expects
    // that value to be still in place.
    for (Case c : {Case{50, 50}, Case{300, 200}, Case{-5, 0}, Case{100, 100}})
    {
        EXPECT_TRUE(p->ProcessMessage(msg("/source/1/delay/scaling " + std::to_string(c.sent)), {}));
        EXPECT_EQ(p->GetDelayGainBlock(0).GetDelayScaling(), c.stored);
        // No new position is sent, so these values show that a change of scaling alone recomputes
        // the delays of the current grid point.
        for (unsigned s = 0; s < 8; ++s)
            EXPECT_NEAR(p->GetDelayGainBlock(0).GetCurrentDelays()[s], fixtureDelay(2, s) * c.stored / 100.0, 1e-9);
    }
    // Non-finite scalings change nothing.
    zsp::OscMessage nan(zsp::OscAddressPattern("/source/1/delay/scaling"));
    nan.Add(std::nan(""));
    // The message counts as handled although its value is dropped, so the return value does not
    // tell whether anything changed.
    EXPECT_TRUE(p->ProcessMessage(nan, {}));
    EXPECT_EQ(p->GetDelayGainBlock(0).GetDelayScaling(), 100.0);
}

// The processor's own auto-mute with delays of up to 1000 ms scaled to 200 %: a source that fell
// silent (inactive after the 1 s attack) still has 2 s of its sound in its delay line, and it is
// skipped only once that has come out. Its output equals the processor's without auto-mute,
// sample for sample, the last copy on the farthest speaker included.
TEST_F(WfsProcessorTest, AutoMuteSkipsASilentSourceOnlyOnceItsDelayLineHasEmptied)
{
    std::string const set = fileOf(longDelayFilterSet(4, 16));
    // One complete run on a fresh processor. The two calls differ in nothing but the attack
    // message, so a difference in the output can come from auto-mute alone.
    auto renderBursts = [&](bool autoMute, std::vector<unsigned long>& rendered) {
        auto p = make(2, 16);
        EXPECT_TRUE(p->LoadFromFile(zsp::File(set)));
        EXPECT_TRUE(p->ProcessMessage(msg("/source/*/delay/scaling 200"), {}));
        if (autoMute)
        {
            EXPECT_TRUE(p->ProcessMessage(msg("/dsp/automute/attack 1"), {}));
        }
        // 4 s are 3000 blocks. The noise fills the first 150 of them (0.2 s), so the one-second
        // attack runs out at about 1.2 s and the longest delayed copies at about 3.2 s.
        unsigned const blocks = unsigned(4.0 * kRate) / kBlock;
        std::vector<float> out;
        zsp::AudioBuffer<float> in(2, kBlock), o(16, kBlock);
        unsigned seed = 3;
        for (unsigned b = 0; b < blocks; ++b)
        {
            in.Zero();
            for (unsigned t = 0; t < kBlock && b < unsigned(0.2 * kRate) / kBlock; ++t)
            {
                // A small congruential generator on wrapping unsigned arithmetic. The upper 24
                // bits are shifted to the range -1 to just below 1, which a float holds exactly,
                // and the fixed seed gives both runs identical input.
                seed = seed * 1664525u + 1013904223u;
                in.GetChannel(0)[t] = float(int(seed >> 8) - (1 << 23)) / float(1 << 23);
            }
            p->Perform(o, in);
            for (unsigned c = 0; c < 16; ++c)
                out.insert(out.end(), o.GetChannel(c), o.GetChannel(c) + kBlock);
            // Taken after the block has run, once every 50 blocks, which gives 60 entries. Entry
            // 45 belongs to block 2250, at 3 s, and the last one, entry 59, to block 2950.
            if (b % 50 == 0)
                rendered.push_back(p->IsInletActive(0) ? 1 : 0);
        }
        return out;
    };
    std::vector<unsigned long> renderedMuting, renderedPlain;
    std::vector<float> const muting = renderBursts(true, renderedMuting);
    std::vector<float> const plain = renderBursts(false, renderedPlain);
    ASSERT_EQ(muting.size(), plain.size());
    // Differences are counted and checked once, since each run yields 3,072,000 samples and a
    // failure per sample would flood the log. The comparison is exact: skipping a source may not
    // change even the last bit.
    size_t differences = 0;
    for (size_t k = 0; k < muting.size(); ++k)
        differences += muting[k] != plain[k] ? 1 : 0;
    EXPECT_EQ(differences, 0u);
    // Inactive from 1.2 s, rendered on until its 2 s of delay (and the ramps) have passed, then
    // skipped: block 50 k is at k / 15 s.
    EXPECT_EQ(renderedMuting[45], 1u);    // 3 s
    EXPECT_EQ(renderedMuting.back(), 0u); // 3.9 s
}

// A source that sounds again after a silent stretch, and moves: its gains change at the boundaries
// of periods that run on through the stretch, as they run on for a source that auto-mute never
// skipped (once, the periods stood still while the source was skipped, and every move after the
// stretch ramped its gains at other samples). The skipped stretches here (between the attack and
// the sound) last no whole number of periods, at the ramp times of 5 and 7 ms.
TEST_F(WfsProcessorTest, AutoMuteKeepsTheGainPeriodsOfASkippedSource)
{
    std::string const set = fileOf(filterSet(8, 16));
    // 5 ms are 240 samples and 7 ms are 336, that is 3.75 and 5.25 blocks. Neither is a whole
    // number of blocks, so the ends of the gain periods wander within the block and a shifted
    // period shows in the samples.
    for (char const* ramp : {"5", "7"})
    {
        SCOPED_TRACE(std::string("ramp time ") + ramp);
        auto renderMoves = [&](bool autoMute) {
            auto p = make(1, 16);
            EXPECT_TRUE(p->LoadFromFile(zsp::File(set)));
            EXPECT_TRUE(p->ProcessMessage(msg(std::string("/source/1/ramp/time ") + ramp), {}));
            if (autoMute)
            {
                EXPECT_TRUE(p->ProcessMessage(msg("/dsp/automute/attack 1"), {}));
            }
            // 3.2 s are 2400 blocks.
            unsigned const blocks = unsigned(3.2 * kRate) / kBlock;
            // The sound starts at block 1522, about 2.03 s. The silence before it is longer than
            // the one-second attack, which gives auto-mute time to skip the source.
            unsigned const sound = unsigned(2.03 * kRate) / kBlock;
            std::vector<float> out;
            zsp::AudioBuffer<float> in(1, kBlock), o(16, kBlock);
            // The noise and the moves draw from separate seeds, so the positions do not depend on
            // how many noise samples were drawn.
            unsigned seed = 3, m = 11;
            for (unsigned b = 0; b < blocks; ++b)
            {
                in.Zero();
                for (unsigned t = 0; t < kBlock && b >= sound; ++t)
                {
                    seed = seed * 1664525u + 1013904223u;
                    in.GetChannel(0)[t] = float(int(seed >> 8) - (1 << 23)) / float(1 << 23);
                }
                // The source is placed before the silent stretch with a ramp, so its gain periods
                // are already running when auto-mute begins to skip it.
                if (b == 0)
                    p->SetSourcePosition(0, zsp::Point3(0, 1, 0), false, zsp::Immediateness::Ramped);
                // Moves come every 150 blocks (0.2 s) after the sound has started, five in this
                // run, at blocks 1672, 1822, 1972, 2122 and 2272. Testing b > sound first also
                // keeps the unsigned subtraction from wrapping.
                if (b > sound && (b - sound) % 150 == 0)
                {
                    // Two separate groups of three bits pick the target: x from -1 to 6 in steps
                    // of 1, y from 2 to 5.5 in steps of 0.5. Both runs see the same moves.
                    m = m * 1664525u + 1013904223u;
                    p->ProcessMessage(msg("/source/1/xyz " + std::to_string(double((m >> 12) % 8) - 1.0) + " " +
                                          std::to_string(2.0 + 0.5 * double((m >> 16) % 8)) + " 0"),
                                      {});
                }
                p->Perform(o, in);
                for (unsigned c = 0; c < 16; ++c)
                    out.insert(out.end(), o.GetChannel(c), o.GetChannel(c) + kBlock);
            }
            return out;
        };
        std::vector<float> const muting = renderMoves(true);
        std::vector<float> const plain = renderMoves(false);
        ASSERT_EQ(muting.size(), plain.size());
        size_t differences = 0;
        for (size_t k = 0; k < muting.size(); ++k)
            differences += muting[k] != plain[k] ? 1 : 0;
        EXPECT_EQ(differences, 0u);
    }
}

// A move inside the cell of the same grid point re-applies nothing unless the flag is 1.
TEST_F(WfsProcessorTest, SameGridPointReappliesOnlyWhenForced)
{
    auto p = make(1, 8);
    p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8))));
    p->ProcessMessage(msg("/source/1/xyz 1 3 0"), {});
    zsp::GenericTapOut& taps = p->GetDelayGainBlock(0).GetTapOut();
    // Reads the delay from the tap itself, below the values the block reports about itself, since
    // the question is whether the block wrote to its taps again.
    auto tapDelay = [&] { return taps.GetGlidingTaps().GetTap(0).GetDelay().count(); };
    EXPECT_NEAR(tapDelay(), fixtureDelay(2, 0), 1e-9);
    // Zero delays are put on the taps without the block being told. If the block applies its grid
    // point again, tap 0 returns to the fixture delay; if it does nothing, the zero stays.
    taps.SetDelays(zsp::Vector<double>(8), zsp::Immediateness::Immediate); // a marker
    // (1.1, 3.1) is still nearest to point 2 at (1, 3), so flag 0 must leave the marker alone, and
    // the same message with flag 1 must overwrite it.
    p->ProcessMessage(msg("/source/1/xyz 1.1 3.1 0"), zsp::MessageFlag(0));
    EXPECT_EQ(tapDelay(), 0.0);
    p->ProcessMessage(msg("/source/1/xyz 1.1 3.1 0"), zsp::MessageFlag(1));
    EXPECT_NEAR(tapDelay(), fixtureDelay(2, 0), 1e-9);
    // Another grid point applies whatever the flag.
    p->ProcessMessage(msg("/source/1/xyz -1 2 0"), zsp::MessageFlag(0));
    EXPECT_NEAR(tapDelay(), fixtureDelay(0, 0), 1e-9);
}

TEST_F(WfsProcessorTest, DumpGridWithAndWithoutSet)
{
    auto p = make(1, 8);
    Recorder rec;
    p->AddOscObserver(&rec);
    EXPECT_TRUE(p->ProcessMessage(msg("/dump/grid"), {}));
    // Without a set the reply is a count of zero and nothing else, so a receiver still gets an
    // answer.
    EXPECT_EQ(rec.messages, std::vector<std::string>{"/anchor/number 0"});
    p->LoadFromFile(zsp::File(fileOf(filterSet(2, 8))));
    rec.messages.clear();
    p->ProcessMessage(msg("/dump/grid"), {});
    // Anchors count from 1 in the addresses: "/anchor/1" is grid point 0 at (-1, 2).
    EXPECT_EQ(rec.messages, (std::vector<std::string>{"/anchor/number 2", "/anchor/1/xyz -1 2 0", "/anchor/1/visible true",
                                                      "/anchor/1/label/visible false", "/anchor/2/xyz 0 2.5 0",
                                                      "/anchor/2/visible true", "/anchor/2/label/visible false"}));
    // The recorder is declared after the processor and is destroyed first, so it is detached while
    // both still exist.
    p->RemoveOscObserver(&rec);
}

// The first active source, muted, zeroes the outputs; the next one adds to them.
TEST_F(WfsProcessorTest, MutedFirstSourceZeroesAndOthersAdd)
{
    auto p = make(2, 8);
    p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8))));
    p->SetSourcePosition(1, {fixtureX(1), fixtureY(1), 0}, true, zsp::Immediateness::Immediate);
    // One mute message has to reach both stages of the source, the delay and gain block as well as
    // the directivity block.
    EXPECT_TRUE(p->ProcessMessage(msg("/source/1/mute 1"), {}));
    EXPECT_TRUE(p->GetDelayGainBlock(0).IsMuted());
    EXPECT_TRUE(p->GetDirectivityBlock(0).IsMuted());
    // While a source is muted, the gains it reports are 0 for all speakers, not those of its grid
    // point.
    auto const muted = p->GetDelayGainBlock(0).GetCurrentGains();
    ASSERT_EQ(muted.Size(), 8u);
    EXPECT_EQ(muted[3], 0.0);
    // Both sources get an impulse and the outputs start at 5. A leftover 5, a trace of the muted
    // source or a missing copy of the second one would each break the comparison below.
    auto const out = render(*p, {0, 1}, 320, 5.0f);
    for (unsigned s = 0; s < 8; ++s)
        for (unsigned t = 0; t < 320; ++t)
            EXPECT_NEAR(out[s][t], t == delaySamples(1, s) ? fixtureGain(1, s) : 0.0, 1e-6) << s << " " << t;
    // A mute argument of type f is no flag.
    zsp::OscMessage floatMute(zsp::OscAddressPattern("/source/1/mute"));
    floatMute.Add(1.0f);
    // Sent straight to the block, whose return value says whether it took the message itself.
    EXPECT_FALSE(p->GetDelayGainBlock(0).ProcessMessage(floatMute, {}));
}

// Directivity off gives the delay-gain output; on, with the fixed 180-degree aperture, each
// speaker's FIR is the grid point's harmonic-0 filter.
TEST_F(WfsProcessorTest, DirectivityAppliesTheHarmonicZeroFilter)
{
    auto p = make(1, 8);
    p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8))));
    // With a cross-fade time of 0 new FIR coefficients take over at once; otherwise the first
    // samples would be a mix of old and new filters and match no closed form.
    p->ProcessMessage(msg("/source/1/crossfade/time 0"), {});
    EXPECT_TRUE(p->LoadFromFile(zsp::File(fileOf(directivitySet(4, 8, 3, 4)))));
    // One position serves both sets: the delay block and the directivity block each look up their
    // own nearest point, here 2 in both.
    p->SetSourcePosition(0, {fixtureX(2), fixtureY(2), 0}, true, zsp::Immediateness::Immediate);
    EXPECT_EQ(p->GetDirectivityBlock(0).GetCurrentGridPoint(), 2);
    auto const plain = render(*p, {0}, 320);
    for (unsigned s = 0; s < 8; ++s)
        EXPECT_NEAR(plain[s][delaySamples(2, s)], fixtureGain(2, s), 1e-6);

    EXPECT_TRUE(p->ProcessMessage(msg("/source/1/directivity/enable 1"), {}));
    // Same processor, same position, filter now on. The delay line carries over from the first
    // rendering, so this relies on its impulse having left within those 320 samples.
    auto const filtered = render(*p, {0}, 320);
    for (unsigned s = 0; s < 8; ++s)
        for (unsigned t = 0; t < 320; ++t)
        {
            unsigned const d = delaySamples(2, s);
            // The impulse is replaced by the four filter taps, each times the gain. For speaker 1
            // the delay is 156 samples, so samples 156 to 159 carry taps 0 to 3 and the others are
            // 0.
            double const expected = t >= d && t < d + 4 ? fixtureGain(2, s) * fixtureTap(2, s, 0, t - d) : 0.0;
            // The tolerance grows with the expected value, because the error of a float product
            // does too.
            EXPECT_NEAR(filtered[s][t], expected, 1e-6 * (1.0 + std::fabs(expected))) << s << " " << t;
        }
}

// More than nine harmonics: the extra ones weigh nothing.
TEST_F(WfsProcessorTest, HarmonicsBeyondNineAreIgnored)
{
    auto p = make(1, 8);
    p->LoadFromFile(zsp::File(fileOf(directivitySet(2, 8, 11, 2))));
    p->SetSourcePosition(0, {fixtureX(1), fixtureY(1), 0}, true, zsp::Immediateness::Immediate);
    auto const& taps = p->GetDirectivityBlock(0).GetFirTaps();
    EXPECT_EQ(taps.GetNumChannels(), 8u);
}

TEST_F(WfsProcessorTest, StateOrder)
{
    auto p = make(2, 8);
    auto const a = addresses(p->GetCurrentStateAsOscBundle(false));
    std::vector<std::string> expected;
    // Nine addresses per source and then the two files make 20 entries. The file addresses are
    // listed even though no set has been loaded.
    for (std::string src : {"/source/1", "/source/2"})
        for (char const* suffix : {"/xyz", "/interpolation/mode", "/interpolation/time", "/delay/mode", "/delay/scaling",
                                   "/ramp/time", "/mute", "/crossfade/time", "/directivity/enable"})
            expected.push_back(src + suffix);
    expected.push_back("/filters/file");
    expected.push_back("/directivity/file");
    EXPECT_EQ(a, expected);
    auto const state = p->GetCurrentStateAsOscBundle(false).Flattened();
    // Indices 1 and 3 are the second and fourth messages of the first source in the order above.
    // The modes appear as quoted names, not as numbers.
    EXPECT_EQ(state[1].GetMessage()->ToString(), zsp::String("/source/1/interpolation/mode \"lagrange3\""));
    EXPECT_EQ(state[3].GetMessage()->ToString(), zsp::String("/source/1/delay/mode \"xdelay\""));
}

TEST_F(WfsProcessorTest, CountsAndPositionLists)
{
    auto p = make(2, 8);
    // Stating the count the processor already has is accepted; the counts are fixed when it is
    // built, and another whole number throws, as checked further down.
    EXPECT_TRUE(p->ProcessMessage(msg("/speaker/number 8"), {}));
    EXPECT_TRUE(p->ProcessMessage(msg("/speaker/number 2.5"), {})); // not a count: "/speaker..." ignored
    EXPECT_TRUE(p->ProcessMessage(msg("/anchor/3/xyz 1 2 3"), {}));
    EXPECT_TRUE(p->ProcessMessage(msg("/source/number 2"), {}));
    EXPECT_FALSE(p->ProcessMessage(msg("/source/number 2.5"), {}));
    // Returns the text of the exception a message raises, or an empty string when it raises none,
    // so comparing with "" asks just whether it was refused.
    auto thrown = [&](std::string const& text) -> std::string {
        try
        {
            p->ProcessMessage(msg(text), {});
        }
        catch (zsp::Exception const& e)
        {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(thrown("/speaker/number 9"), "cannot change the number of speakers");
    EXPECT_EQ(thrown("/source/number 3"), "cannot change the number of sources");
    p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8))));
    // Three coordinates are too few for two sources. The check of the position afterwards shows
    // that the list is refused as a whole: the first source has not moved, although its own three
    // numbers were there.
    EXPECT_NE(thrown("/sources/xyz 1 3 0"), "");
    EXPECT_EQ(p->GetDelayGainBlock(0).GetPosition(), zsp::Point3(0, 0, 0));
    EXPECT_TRUE(p->ProcessMessage(msg("/sources/xyz 1 3 0 -1 2 0"), {}));
    EXPECT_EQ(p->GetDelayGainBlock(0).GetCurrentGridPoint(), 2);
    EXPECT_EQ(p->GetDelayGainBlock(1).GetCurrentGridPoint(), 0);
    // Wrong types, non-finite and huge values: refused or clamped, nothing moves to NaN.
    EXPECT_FALSE(p->ProcessMessage(msg("/source/1/delay/scaling foo"), {}));
    EXPECT_NE(thrown("/interpolation/mode cubic-spline"), "");
    EXPECT_NE(thrown("/delay/mode fast"), "");
    EXPECT_TRUE(p->ProcessMessage(msg("/interpolation/time 1e30"), {}));
    EXPECT_TRUE(p->ProcessMessage(msg("/source/1/ramp/time -4"), {}));
    // Built by hand so that the infinity is an argument of its own rather than text to be parsed.
    // One bad coordinate refuses the whole position.
    zsp::OscMessage inf(zsp::OscAddressPattern("/source/1/xyz"));
    inf.Add(std::numeric_limits<double>::infinity());
    inf.Add(1.0);
    inf.Add(0.0);
    EXPECT_FALSE(p->ProcessMessage(inf, {}));
    EXPECT_EQ(p->GetDelayGainBlock(0).GetCurrentGridPoint(), 2);
    auto const out = render(*p, {0, 1}, 256);
    for (auto const& channel : out)
        for (float v : channel)
            EXPECT_TRUE(std::isfinite(v));
}

// Every address with wrong types, NaN, infinities and huge values: refused (an error or not
// handled) or clamped; the state stays finite and the rendering too.
TEST_F(WfsProcessorTest, HostileArgumentsOnEveryAddress)
{
    auto p = make(2, 8);
    p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8))));
    p->LoadFromFile(zsp::File(fileOf(directivitySet(4, 8, 2, 4))));
    p->ProcessMessage(msg("/sources/xyz 1 3 0 -1 2 0"), {});
    p->ProcessMessage(msg("/source/2/directivity/enable 1"), {});
    double const inf = std::numeric_limits<double>::infinity();
    std::vector<zsp::OscArgument> hostile;
    // Each number goes out both as a 64-bit and as a 32-bit float, since the two argument types
    // may be handled on different paths. 1e30 is still finite in either.
    for (double v : {std::nan(""), inf, -inf, 1e300, -1e300, 1e30})
    {
        hostile.push_back(zsp::OscArgument::FromFloat64(v));
        hostile.push_back(zsp::OscArgument::FromFloat32(static_cast<float>(v)));
    }
    hostile.push_back(zsp::OscArgument::FromString("text"));
    hostile.push_back(zsp::OscArgument::FromBool(true));
    hostile.push_back(zsp::OscArgument::FromInt64(static_cast<long long>(1) << 62));
    hostile.push_back(zsp::OscArgument::FromInt32(-7));
    // 21 addresses with 16 arguments, each sent singly and three times over, make 672 messages to
    // one processor, so an effect left by one of them is carried into the next.
    for (char const* address :
         {"/source/1/ramp/time", "/source/1/interpolation/time", "/source/1/interpolation/mode", "/source/1/delay/mode",
          "/source/1/delay/scaling", "/source/1/mute", "/source/1/xyz", "/source/1/aed", "/source/2/crossfade/time",
          "/source/2/directivity/enable", "/interpolation/time", "/interpolation/mode", "/delay/mode", "/sources/xyz",
          "/filters/file", "/directivity/file", "/load", "/speaker/number", "/source/number", "/dump/grid",
          "/source/*/delay/scaling"})
        for (zsp::OscArgument const& argument : hostile)
        {
            // One copy suits addresses that take a single value, three copies those that take a
            // position.
            for (unsigned copies : {1u, 3u})
            {
                zsp::OscMessage m{zsp::OscAddressPattern(address)};
                for (unsigned c = 0; c < copies; ++c)
                    m.AddArgument(argument);
                // A refusal by zsp::Exception is a valid answer. An exception of another type is
                // not caught here and fails the test.
                try
                {
                    p->ProcessMessage(m, {});
                }
                catch (zsp::Exception const&)
                {
                }
            }
        }
    // One of the messages above may have muted a source. Without this the rendering could be plain
    // silence, and finite samples would prove nothing.
    p->ProcessMessage(msg("/source/*/mute 0"), {});
    for (unsigned i = 0; i < 2; ++i)
    {
        auto const& block = p->GetDelayGainBlock(i);
        EXPECT_TRUE(std::isfinite(block.GetRampTime().count())) << i;
        EXPECT_TRUE(std::isfinite(block.GetTapOut().GetInterpolationTime().count())) << i;
        // Huge scalings may have been clamped to either end, so the range is checked instead of
        // one value.
        EXPECT_GE(block.GetDelayScaling(), 0.0);
        EXPECT_LE(block.GetDelayScaling(), 200.0);
        zsp::Point3 const& q = block.GetPosition();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << i;
        EXPECT_TRUE(std::isfinite(p->GetDirectivityBlock(i).GetFirTaps().GetCrossFadeTime().count())) << i;
    }
    // Bad values that were stored without harm to the getters would still show up here, in the
    // samples computed from them. ASSERT ends the test at the first such sample.
    for (auto const& channel : render(*p, {0, 1}, 512))
        for (float v : channel)
            ASSERT_TRUE(std::isfinite(v));
}

TEST_F(WfsProcessorTest, LoadRefusals)
{
    auto p = make(1, 8);
    std::string location;
    // Runs one load and returns the exception's text, keeping its place in the code in location.
    // When nothing is thrown, location still holds the previous place, so it is meaningful only
    // after a non-empty result.
    auto refusal = [&](std::string const& path, auto&& load) -> std::string {
        try
        {
            load(zsp::File(path));
        }
        catch (zsp::Exception const& e)
        {
            location = e.GetLocation().GetFile().GetStdString() + ":" + std::to_string(e.GetLocation().GetLine());
            return e.what();
        }
        return "";
    };
    auto loadAny = [&](zsp::File const& f) { p->LoadFromFile(f); };
    std::string const missing = "/nonexistent/wfs-set.sdif";
    EXPECT_EQ(refusal(missing, loadAny), "Could not find file \"" + missing + "\"");
    // The expected place is the file name and line number carried by the exception. It tells apart
    // refusals raised at different steps, and it has to follow when the reported line moves.
    EXPECT_EQ(location, "WFSProcessor:163");
    TemporarySdifFile const text(std::string("not an sdif file"));
    EXPECT_EQ(refusal(text.Path(), loadAny), "File \"" + text.Path() + "\" is not a valid SDIF file");
    EXPECT_EQ(location, "WFSProcessor:168");
    Entries post = filterHeader(1, 8);
    // Entry 2 of the header is the data type. No frames are added, so the type is refused on the
    // strength of the header alone.
    post[2].second = "PostFilters";
    std::string const postPath = fileOf(startSet(post));
    EXPECT_EQ(refusal(postPath, loadAny), "Unexpected data type while loading file \"" + postPath + "\"");
    EXPECT_EQ(location, "WFSProcessor:181");

    // A set of another speaker count leaves the processor without a set: silence.
    p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8))));
    p->SetSourcePosition(0, {1, 3, 0}, true, zsp::Immediateness::Immediate);
    // This file reads without error and fails on its speaker count alone, 6 instead of 8. That
    // case drops the set in place, unlike a file that cannot be read to its end.
    std::string const wrong = fileOf(filterSet(4, 6));
    EXPECT_EQ(refusal(wrong, loadAny), "invalid number of speakers in file \"" + wrong + "\"");
    EXPECT_EQ(location, "WFSProcessor:200");
    EXPECT_EQ(p->GetFilterSet(), nullptr);
    for (auto const& channel : render(*p, {0}, 256))
        for (float v : channel)
            EXPECT_EQ(v, 0.0f);
    std::string const wrongDirectivity = fileOf(directivitySet(1, 4, 1, 2));
    // Called directly rather than through LoadFromFile, so the refusal of the directivity loader
    // itself is reached.
    EXPECT_EQ(refusal(wrongDirectivity, [&](zsp::File const& f) { p->loadDirectivityFiltersFromFile(f); }),
              "invalid number of speakers in file \"" + wrongDirectivity + "\"");
    EXPECT_EQ(location, "WFSProcessor:232");
    EXPECT_EQ(p->GetDirectivitySet(), nullptr);
    // A failed read keeps the set in place.
    p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8))));
    std::string bytes = filterSet(4, 8).Bytes();
    // A valid set without its last 20 bytes: it opens as SDIF and breaks off while being read.
    TemporarySdifFile const cut(bytes.substr(0, bytes.size() - 20));
    EXPECT_NE(refusal(cut.Path(), [&](zsp::File const& f) { p->loadWFSFiltersFromFile(f); }), "");
    EXPECT_EQ(location.substr(0, 13), "WFSSdifParser"); // the loader's own error, unchanged
    EXPECT_NE(p->GetFilterSet(), nullptr);
}

// Values that would size the delay lines from a wild number, or render NaN: every one refused
// with its reason before anything is sized from it, the set in place kept and still rendering.
TEST_F(WfsProcessorTest, SetsWithBadValuesAreRefusedAndTheSetInPlaceKept)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    auto p = make(1, 8);
    p->LoadFromFile(zsp::File(fileOf(filterSet(4, 8))));
    p->LoadFromFile(zsp::File(fileOf(directivitySet(4, 8, 1, 2))));
    // The addresses of the installed sets are remembered, so the loop can check that the very same
    // objects stay in place, not equal ones read again.
    wfs::WfsFilterSet const* const filters = p->GetFilterSet();
    wfs::WfsDirectivitySet const* const directivity = p->GetDirectivitySet();
    ASSERT_NE(filters, nullptr);
    ASSERT_NE(directivity, nullptr);
    // Filter sets with a sampling rate other than the fixture's 48000.
    auto withRate = [](char const* rate) {
        Entries header = filterHeader(2, 8);
        // Entry 1 of the header is the sampling rate, kept as text, so "inf" and "1e12" can be
        // written as they are.
        header[1].second = rate;
        SdifTestWriter w = startSet(header);
        for (unsigned q = 0; q < 2; ++q)
            w.Frame("XWFS", q + 1, 0.0, filterMatrices(q, 8));
        return w;
    };
    auto directivityWithRate = [](char const* rate) {
        Entries header = directivityHeader(1, 8, 1, 2);
        header[1].second = rate;
        SdifTestWriter w = startSet(header);
        // A directivity set has one frame per speaker, at times 1 to 8, under the id of its point.
        // The filter set above has one frame per point instead, with ids from 1 and all at time 0.
        for (unsigned s = 0; s < 8; ++s)
            w.Frame("XWFS", 1, s + 1.0, directivityMatrices(0, s, 1, 2));
        return w;
    };
    struct Case
    {
        SdifTestWriter set;
        std::string message; // before the quoted path
    };
    // The shared tails of the messages. Each spells out the accepted range, so changing a limit in
    // the loaders means changing it here as well.
    std::string const range = "; delays lie within 0 to 1000 ms) ";
    std::string const gains = "; gains lie within -1000 to 1000) ";
    std::string const taps = "; taps lie within -1000 to 1000) ";
    std::string const rates = " (rates lie within 1 to 768000 Hz) ";
    // An entry such as {"XDEL", 1, 2, nan} replaces a single value of an otherwise good set, here
    // the delay of point 1 to speaker 2. Values just past a limit, such as 1000.5 and 768001,
    // stand beside wild ones to pin where the limit lies.
    Case const cases[] = {
        {filterSet(4, 8, {"XDEL", 1, 2, nan}), "Invalid delay nan ms (point 1, speaker 2" + range},
        {filterSet(4, 8, {"XDEL", 0, 0, -0.5}), "Invalid delay -0.5 ms (point 0, speaker 0" + range},
        {filterSet(4, 8, {"XDEL", 3, 7, inf}), "Invalid delay inf ms (point 3, speaker 7" + range},
        // A set whose delays are a million times too large once took 6 GB of delay lines.
        {filterSet(4, 8, {"XDEL", 2, 1, fixtureDelay(2, 1) * 1e6}),
         "Invalid delay 3.25e+06 ms (point 2, speaker 1" + range},
        {filterSet(4, 8, {"XDEL", 2, 1, 1000.5}), "Invalid delay 1000.5 ms (point 2, speaker 1" + range},
        {filterSet(4, 8, {"XGAI", 0, 1, nan}), "Invalid gain nan (point 0, speaker 1" + gains},
        {filterSet(4, 8, {"XGAI", 1, 4, 1e39}), "Invalid gain 1e+39 (point 1, speaker 4" + gains},
        // A gain of 1e30 once rendered at 2.5e28.
        {filterSet(4, 8, {"XGAI", 3, 0, 1e30}), "Invalid gain 1e+30 (point 3, speaker 0" + gains},
        {filterSet(4, 8, {"XGAI", 3, 0, -1000.5}), "Invalid gain -1000.5 (point 3, speaker 0" + gains},
        {filterSet(4, 8, {"XCAR", 1, 0, -inf}), "Invalid position (point 1) "},
        {withRate("0"), "Invalid samplingRate 0 Hz" + rates},
        {withRate("inf"), "Invalid samplingRate inf Hz" + rates},
        {withRate("0.5"), "Invalid samplingRate 0.5 Hz" + rates},
        {withRate("1e12"), "Invalid samplingRate 1e+12 Hz" + rates},
        {directivitySet(4, 8, 1, 2, {"XFIR", 2, 1, nan}),
         "invalid FIR coefficient nan (point 2, speaker 7, harmonic 0" + taps},
        {directivitySet(4, 8, 1, 2, {"XFIR", 1, 0, 1e30}),
         "invalid FIR coefficient 1e+30 (point 1, speaker 7, harmonic 0" + taps},
        {directivitySet(4, 8, 1, 2, {"XCAR", 0, 1, nan}), "invalid position (point 0) "},
        {directivityWithRate("0"), "invalid samplingRate 0 Hz" + rates},
        {directivityWithRate("768001"), "invalid samplingRate 768001 Hz" + rates},
    };
    for (Case const& c : cases)
    {
        std::string const path = fileOf(c.set);
        // Stays empty if the load goes through, so an accepted bad set fails the comparison of
        // texts below.
        std::string message;
        try
        {
            p->LoadFromFile(zsp::File(path));
        }
        catch (zsp::Exception const& e)
        {
            message = e.what();
        }
        EXPECT_EQ(message, c.message + "\"" + path + "\"");
        // Both sets are checked in each case, whichever kind the refused file held, so a bad file
        // of one kind may not disturb the other either.
        EXPECT_EQ(p->GetFilterSet(), filters) << c.message;
        EXPECT_EQ(p->GetDirectivitySet(), directivity) << c.message;
    }
    // The largest delay, gain and rate themselves are taken.
    EXPECT_NO_THROW(wfs::WfsFilterSet{zsp::File(fileOf(filterSet(4, 8, {"XDEL", 2, 1, 1000.0})))});
    EXPECT_NO_THROW(wfs::WfsFilterSet{zsp::File(fileOf(filterSet(4, 8, {"XGAI", 2, 1, -1000.0})))});
    EXPECT_NO_THROW(wfs::WfsFilterSet{zsp::File(fileOf(withRate("768000")))});
    // The kept set renders its grid point: the source at (1, 3) takes point 2's delays.
    p->SetSourcePosition(0, {1, 3, 0}, true, zsp::Immediateness::Immediate);
    zsp::Vector<double> const delays = p->GetDelayGainBlock(0).GetCurrentDelays();
    ASSERT_EQ(delays.Size(), 8u);
    // Compared exactly, without a tolerance: the kept set must hand out its delays unchanged.
    for (unsigned s = 0; s < 8; ++s)
        EXPECT_EQ(delays[s], fixtureDelay(2, s)) << s;
}

// While audio runs, a load is read on the sending thread and installed at the next block.
TEST_F(WfsProcessorTest, QueuedLoadIsInstalledBetweenBlocks)
{
    auto p = make(1, 8);
    zsp::testing::ConsoleRecorder console(*p);
    std::string const path = fileOf(filterSet(4, 8));
    zsp::OscMessage load(zsp::OscAddressPattern("/load"));
    load.Add(zsp::String(path.c_str()));
    // The last argument says that audio is running, so the set is prepared during this call and
    // left waiting; nothing changes for the renderer yet.
    EXPECT_TRUE(p->ProcessOsc(load, {}, true));
    EXPECT_EQ(p->GetFilterSet(), nullptr);
    EXPECT_EQ(p->GetPreparedChanges().GetNumWaiting(), 1u);
    ASSERT_EQ(console.Texts().size(), 1u);
    // The success text appears as soon as the file has been read, before the set is in use.
    EXPECT_EQ(console.Texts()[0], "file \"" + path + "\" properly loaded");
    zsp::AudioBuffer<float> in(1, kBlock), out(8, kBlock);
    // The block itself takes over the waiting set, and the sources then look up their grid points
    // in it without a new position being sent.
    p->Perform(out, in);
    EXPECT_NE(p->GetFilterSet(), nullptr);
    EXPECT_EQ(p->GetDelayGainBlock(0).GetCurrentGridPoint(), 0); // the origin's nearest point

    // Another speaker count: reported at once, installed as "no set".
    std::string const wrong = fileOf(filterSet(4, 6));
    zsp::OscMessage bad(zsp::OscAddressPattern("/filters/file"));
    bad.Add(zsp::String(wrong.c_str()));
    console.Clear();
    p->ProcessOsc(bad, {}, true);
    ASSERT_EQ(console.Texts().size(), 1u);
    // Searched for rather than compared, since the console text may hold more than the message.
    EXPECT_NE(console.Texts()[0].find("invalid number of speakers in file \"" + wrong + "\""), std::string::npos);
    // The refusal has already been reported, yet the first set stays in use until this block
    // removes it.
    p->Perform(out, in);
    EXPECT_EQ(p->GetFilterSet(), nullptr);
    // Installed changes stay on the processor's list until they are released here, outside the
    // block, so that the block itself has nothing to free.
    p->ReleaseInstalledChanges();
    EXPECT_EQ(p->GetPreparedChanges().GetNumInstalled(), 0u);
}

} // namespace wfsprocessortest
