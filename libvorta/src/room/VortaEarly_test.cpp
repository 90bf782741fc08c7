/*
 * Drives the Early stage through its public calls and OSC messages and compares the results with
 * worked numbers. Small helpers convert between the library's vectors and strings and the standard
 * ones, so that whole lists can be compared at once. The signal tests set delays, send unit
 * impulses through Render block by block, and require each output to hold exactly one 1 at the
 * expected frame. The gain tests call a static function that needs no stage, and also check that
 * its random factors do not depend on the process's generator. The last tests cover messages that
 * are accepted, refused or answered with an exception, then the saved state and the documentation
 * texts.
 */
#include "room/VortaEarly.h"

#include "room/VortaEarlyTestTables.h"

#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Vorta::Early;
using zsp::AudioBuffer;
using zsp::Immediateness;
using zsp::MessageFlag;
using zsp::OscMessage;
using zsp::String;
using zsp::testing::CatchException;

namespace
{

// The type of each argument follows from its spelling, so a test can send a wrong type just by
// writing `foo` or `4.5` in the line.
OscMessage EarlyMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

// Flattens the state to plain strings in bundle order, so that comparing two lists also checks the
// order of the entries.
std::vector<std::string> StateLines(Early const& early)
{
    std::vector<std::string> lines;
    for (String const& line : early.GetCurrentStateAsOscBundle(false).ToStringArray())
        lines.push_back(line.GetStdString());
    return lines;
}

std::vector<double> Delays(Early const& early)
{
    // A named local is needed here: begin() and end() must come from the same vector, which two
    // separate calls to GetDelays() would not guarantee.
    zsp::Vector<double> const delays = early.GetDelays();
    return std::vector<double>(delays.begin(), delays.end());
}

zsp::Vector<double> VectorOf(std::vector<double> const& values)
{
    zsp::Vector<double> result(values.size());
    for (unsigned long i = 0; i < values.size(); ++i)
        result[i] = values[i];
    return result;
}

// Runs `frames` frames through the stage in blocks of `block`; input channel c carries a unit
// impulse at frame impulseAt[c].
AudioBuffer<float> Render(Early& early, std::vector<unsigned long> const& impulseAt, unsigned long frames,
                          unsigned long block)
{
    // `impulseAt` needs an entry for each input of the stage. The stage is not cleared here, so a
    // caller that renders twice and wants a fresh start calls Clear() in between.
    unsigned int const inputs = early.GetNumInputs();
    unsigned int const outputs = early.GetNumOutputs();
    AudioBuffer<float> result(outputs, frames);
    for (unsigned long start = 0; start < frames; start += block)
    {
        // The last block may be shorter: 1024 frames in blocks of 100 give ten full blocks and one
        // of 24.
        unsigned long const n = std::min(block, frames - start);
        AudioBuffer<float> in(inputs, n);
        in.Zero();
        // An impulse lands only in the block that contains its frame, at an index counted from
        // that block's start. Impulse 70 with blocks of 64 goes to index 6 of the second block.
        for (unsigned int c = 0; c < inputs; ++c)
            if (impulseAt[c] >= start && impulseAt[c] < start + n)
                in.GetChannel(c)[impulseAt[c] - start] = 1.0f;
        AudioBuffer<float> out(outputs, n);
        early.Process(out, in);
        // The block's output goes back to its place in the whole signal, so the expected positions
        // do not depend on the block size.
        for (unsigned int c = 0; c < outputs; ++c)
            std::copy_n(out.GetChannel(c), n, result.GetChannel(c) + start);
    }
    return result;
}

// A single 1 at `at`, zero elsewhere.
void ExpectImpulseAt(float const* channel, unsigned long frames, unsigned long at, std::string const& what)
{
    // Exact equality demands unit gain and no smearing between neighbouring samples. ASSERT stops
    // at the first wrong frame rather than reporting thousands, but it only leaves this helper:
    // the calling test goes on to its next output.
    for (unsigned long k = 0; k < frames; ++k)
        ASSERT_EQ(channel[k], k == at ? 1.0f : 0.0f) << what << ", frame " << k;
}

// Rounds to the nearest sample: 22.22 ms at 44.1 kHz is 979.902 samples, so 980.
unsigned long SamplesOf(double ms, double samplerate) { return std::lround(ms * samplerate / 1000.0); }

} // namespace

// ---- delays ----

TEST(Early, ANewStageSpreadsItsDelaysOverTheInitialWindow)
{
    Early const eight(8, 1);
    std::vector<double> const expected = {22.2200, 25.2969, 26.6361, 28.9126, 32.2740, 34.4063, 36.7770, 39.7100};
    std::vector<double> const delays = Delays(eight);
    ASSERT_EQ(delays.size(), expected.size());
    // The table has four decimals, so the tolerance is half a unit of the last one.
    for (unsigned long i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(delays[i], expected[i], 5e-5) << i;

    // Whatever the count, the first and last delays sit on the ends of the window, and the length
    // is the distance between them, 17.49 ms.
    for (unsigned int n : {2u, 3u, 5u, 8u, 16u, 17u, 32u})
    {
        Early const early(n, 1);
        EXPECT_NEAR(early.GetLength().count(), 39.71 - 22.22, 1e-9) << n;
        EXPECT_NEAR(Delays(early).front(), 22.22, 1e-9) << n;
        EXPECT_NEAR(Delays(early).back(), 39.71, 1e-9) << n;
    }
    // A single delay has no spread, so its length is zero.
    EXPECT_EQ(Early(1, 1).GetLength(), 0ms);
    EXPECT_EQ(eight.GetInterpolationModeAsString(), "nearest");
}

// With nearest reading, the impulse must come out whole at one frame, never shared between two.
// This holds both for delays that fall near a sample and for those almost halfway between two.
TEST(Early, AnImpulseLeavesEachOutputAtItsDelayRoundedToTheSample)
{
    // The initial delays at 44.1 kHz, then chosen delays at 48 kHz.
    {
        // Configure is not called in this block: the expected frames rest on a new stage running
        // at 44.1 kHz. The longest delay, 39.71 ms, is 1751 samples and so fits in the 2048 frames
        // rendered.
        Early early(8, 1);
        std::vector<double> const delays = Delays(early);
        unsigned long const frames = 2048;
        AudioBuffer<float> const out = Render(early, {0}, frames, 64);
        for (unsigned int i = 0; i < 8; ++i)
            ExpectImpulseAt(out.GetChannel(i), frames, SamplesOf(delays[i], 44100.0), "output " + std::to_string(i));
    }
    {
        Early early(6, 1);
        early.Configure(48000.0, 64, true);
        std::vector<double> const delays = {0.0, 1.23, 17.771, 33.3, 109.99, 150.26}; // the last grows the line
        // Immediate matters: a glide would still be moving the taps while the impulse passes. At
        // 48 kHz, 109.99 ms is 5279.52 samples and rounds up to 5280, while 150.26 ms is 7212.48
        // and rounds down to 7212.
        early.SetDelays(VectorOf(delays), Immediateness::Immediate);
        unsigned long const frames = 8000;
        // Frame 37 lies inside a block, not on its edge. The last impulse leaves at 37 + 7212 =
        // 7249, before the 8000 frames end.
        unsigned long const impulse = 37;
        AudioBuffer<float> const out = Render(early, {impulse}, frames, 64);
        for (unsigned int i = 0; i < 6; ++i)
            ExpectImpulseAt(out.GetChannel(i), frames, impulse + SamplesOf(delays[i], 48000.0),
                            "output " + std::to_string(i));
    }
}

TEST(Early, TwoInputsFeedAlternateOutputs)
{
    Early early(6, 2);
    ASSERT_TRUE(early.IsStereo());
    std::vector<double> const delays = {2.0, 3.0, 5.1, 7.0, 11.0, 13.0};
    early.SetDelays(VectorOf(delays), Immediateness::Immediate);
    // The delays are shared out between two inputs, but they must read back in the order in which
    // they were set.
    for (unsigned int i = 0; i < 6; ++i)
        EXPECT_NEAR(Delays(early)[i], delays[i], 1e-12) << "in output order";

    // Left impulse at 0, right at 5: even outputs carry the left input, odd outputs the right.
    // 100-frame blocks also cross the work buffers' 64-frame pieces below.
    early.Configure(44100.0, 64, true);
    unsigned long const frames = 1024;
    for (unsigned long block : {64ul, 100ul})
    {
        // Empties the stage so that both block sizes start from silence and must give the same
        // result.
        early.Clear();
        AudioBuffer<float> const out = Render(early, {0, 5}, frames, block);
        for (unsigned int i = 0; i < 6; ++i)
        {
            // Output 3 carries the right input: 7 ms is 308.7 samples, rounded to 309, and the
            // impulse enters at 5, so it leaves at frame 314.
            unsigned long const offset = i % 2 == 0 ? 0 : 5;
            ExpectImpulseAt(out.GetChannel(i), frames, offset + SamplesOf(delays[i], 44100.0),
                            "output " + std::to_string(i) + ", block " + std::to_string(block));
        }
    }

    // Cord type 0 names one inlet per input, and an index past the last input gives an empty text.
    // Type 1 describes a single inlet that carries every channel. With one input, the side is not
    // mentioned.
    EXPECT_EQ(early.GetInletDescription(0, zsp::PatchCordType(0)), "input (left) #1");
    EXPECT_EQ(early.GetInletDescription(1, zsp::PatchCordType(0)), "input (right) #2");
    EXPECT_EQ(early.GetInletDescription(2, zsp::PatchCordType(0)), "");
    EXPECT_EQ(early.GetInletDescription(0, zsp::PatchCordType(1)), "input (2 channels)");
    EXPECT_EQ(Early(4, 1).GetInletDescription(0, zsp::PatchCordType(0)), "input #1");

    // The constructor itself throws, so no stage with 0 or 3 inputs can exist.
    EXPECT_EQ(CatchException([] { Early(4, 3); }).text, "invalid number of input channels");
    EXPECT_EQ(CatchException([] { Early(4, 0); }).text, "invalid number of input channels");
}

TEST(Early, AnOddStereoSetLeavesItsLastOutputSilent)
{
    Early early(5, 2);
    // Five outputs make two left and right pairs, and the fifth has no partner. Its 9 ms is
    // dropped and reads back as 0.
    early.SetDelays(VectorOf({1.0, 2.0, 3.0, 4.0, 9.0}), Immediateness::Immediate);
    EXPECT_EQ(Delays(early), (std::vector<double>{1.0, 2.0, 3.0, 4.0, 0.0}));
    AudioBuffer<float> const out = Render(early, {0, 0}, 512, 64);
    ExpectImpulseAt(out.GetChannel(3), 512, SamplesOf(4.0, 44100.0), "output 3");
    // Both inputs carry an impulse and 9 ms is only 397 samples, so a fifth output that was still
    // fed would show it within these 512 frames.
    for (unsigned long k = 0; k < 512; ++k)
        ASSERT_EQ(out.GetChannel(4)[k], 0.0f) << k;
}

TEST(Early, DelaysAddedLaterStartBetween20And40Milliseconds)
{
    Early early(4, 1);
    // Entry i of n new delays takes 20 + 20 * i / (n - 1) ms: with six delays, entry 4 gets 36 ms
    // and entry 5 gets 40 ms.
    early.SetNumDelays(6);
    std::vector<double> const delays = Delays(early);
    ASSERT_EQ(delays.size(), 6u);
    EXPECT_EQ(early.GetNumOutputs(), 6u);
    EXPECT_NEAR(delays[4], 20.0 + 20.0 * 4 / 5, 1e-12);
    EXPECT_NEAR(delays[5], 40.0, 1e-12);
}

TEST(Early, DelayChangesRampUnlessTheFlagAsksForAnImmediateOne)
{
    // Flag 0 lets the change glide and flag 1 makes it immediate; the messages are the same in
    // both runs.
    for (int flag : {0, 1})
    {
        Early early(2, 1);
        early.SetDelays(VectorOf({10.0, 10.0}), Immediateness::Immediate);
        ASSERT_TRUE(early.ProcessMessage(EarlyMessage("/interpolation/time 50"), MessageFlag(flag)));
        // Channel numbers in messages start at 1, so this one moves output 0.
        ASSERT_TRUE(early.ProcessMessage(EarlyMessage("/channel/1/delay 20"), MessageFlag(flag)));
        // The delay read back is the target, so it is 20 at once, even while the tap is still
        // gliding towards it.
        EXPECT_EQ(Delays(early)[0], 20.0);
        // The 50 ms glide lasts 2205 frames, longer than this render. It is therefore still
        // running at frame 882, where a settled 20 ms delay would put the impulse.
        AudioBuffer<float> const out = Render(early, {0}, 2048, 64);
        if (flag == 1)
            ExpectImpulseAt(out.GetChannel(0), 2048, SamplesOf(20.0, 44100.0), "immediate");
        else
            EXPECT_NE(out.GetChannel(0)[SamplesOf(20.0, 44100.0)], 1.0f) << "still gliding";
        ExpectImpulseAt(out.GetChannel(1), 2048, SamplesOf(10.0, 44100.0), "untouched");
    }
}

// ---- recommended gains ----

TEST(Early, RecommendedGainsFollowTheShapeAndGroupRules)
{
    srand48(99); // the process's generator: the gains do not take their factors from it
    for (Vorta::EarlyTestTables::GainCase const& c : Vorta::EarlyTestTables::gainCases)
    {
        zsp::Vector<double> gains(3); // resized by the call
        Early::GetRecommendedEarlyGains(gains, c.count, c.shape, Early::Milliseconds(c.earlyLength), c.normalise);
        ASSERT_EQ(gains.Size(), c.count);
        // The tolerance grows with the gain: 1e-12 near zero, 5e-12 for a gain of 4.
        for (unsigned int i = 0; i < c.count; ++i)
            EXPECT_NEAR(gains[i], c.gains[i], 1e-12 * (1.0 + std::fabs(c.gains[i])))
                << "n " << c.count << ", shape " << c.shape << ", gain " << i;
    }
}

// In these cases the magnitudes add up to the count. Shape 0.5 is flat, 0.25 falls in equal steps
// (1.6, 1.2, 0.8, 0.4), 0.75 is its mirror image, and 0 puts everything on the first reflection.
// The signs come from randomPhase by index. A shape that is not a number gives the flat result.
TEST(Early, RecommendedGainsWorkedValues)
{
    struct Case
    {
        unsigned int n;
        double shape;
        std::vector<double> gains;
    };
    for (Case const& c : std::vector<Case>{{8, 0.5, {-1, 1, 1, -1, -1, -1, 1, 1}},
                                           {4, 0.25, {-1.6, 1.2, 0.8, -0.4}},
                                           {4, 0.75, {-0.4, 0.8, 1.2, -1.6}},
                                           {4, 0.0, {-4, 0, 0, 0}},
                                           {3, std::numeric_limits<double>::quiet_NaN(), {-1, 1, 1}}})
    {
        zsp::Vector<double> gains;
        Early::GetRecommendedEarlyGains(gains, c.n, c.shape, 40ms, true);
        ASSERT_EQ(gains.Size(), c.n);
        for (unsigned int i = 0; i < c.n; ++i)
            EXPECT_NEAR(gains[i], c.gains[i], 1e-12) << "n " << c.n << ", shape " << c.shape << ", gain " << i;
    }

    // Up to eight reflections nothing is random and normalising changes nothing.
    zsp::Vector<double> plain, normalised;
    Early::GetRecommendedEarlyGains(plain, 8, 0.3, 10ms, false);
    Early::GetRecommendedEarlyGains(normalised, 8, 0.3, 10ms, true);
    EXPECT_EQ(std::vector<double>(plain.begin(), plain.end()),
              std::vector<double>(normalised.begin(), normalised.end()));

    // 16 reflections, 40 ms: reflections 1, 2, 5, 6, 9, 10, 13, 14 are scaled by 0.55 and the
    // normalised set is the plain one times sqrt(16 / 12.4).
    Early::GetRecommendedEarlyGains(plain, 16, 0.5, 40ms, false);
    // The 12.4 is the sum of the magnitudes before the random factors: eight at 1 and eight at
    // 0.55, so 8 + 4.4. The random factors do not enter the scale, which makes the ratio the same
    // for each gain.
    Early::GetRecommendedEarlyGains(normalised, 16, 0.5, 40ms, true);
    for (unsigned int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(normalised[i], plain[i] * std::sqrt(16.0 / 12.4), 1e-12) << i;
        // Reflections 1 and 2 of each group of four are the reduced ones. Dividing by 0.55 brings
        // them back to the range of the outer two, so one pair of bounds serves all sixteen.
        bool const inner = i % 4 == 1 || i % 4 == 2;
        double const magnitude = std::fabs(plain[i]) / (inner ? 0.55 : 1.0);
        // The factors lie in [0.95, 1.05). The slack below allows for rounding in the
        // multiplication and division by 0.55.
        EXPECT_GE(magnitude, 0.95 - 1e-12) << i;
        EXPECT_LT(magnitude, 1.05) << i;
        EXPECT_EQ(plain[i] < 0.0, Early::randomPhase[i] < 0.0) << i;
    }

    // An early length that is not a number counts as a short one (A = 0.1).
    Early::GetRecommendedEarlyGains(plain, 12, 0.5, 10ms, false);
    Early::GetRecommendedEarlyGains(normalised, 12, 0.5, Early::Milliseconds(std::nan("")), false);
    // Twelve reflections are enough to bring in the random factors. The two sets can be compared
    // exactly because each call draws the same factors again.
    for (unsigned int i = 0; i < 12; ++i)
        EXPECT_EQ(normalised[i], plain[i]) << i;
}

// Above eight reflections the factors are those of drand48 from its initial state, the same for
// every set: an engine that recomputes its early pattern from the same shape and length (a state
// sent back) gets the same gains, whatever else drew from the process's generator meanwhile.
TEST(Early, RecommendedGainsAboveEightAreTheSameForTheSameParameters)
{
    zsp::Vector<double> first, second;
    Early::GetRecommendedEarlyGains(first, 16, 0.5, 40ms, false);
    // Moves the process's generator between the two calls: gains drawn from it would now differ.
    srand48(12345); // the process's generator elsewhere
    (void)drand48();
    Early::GetRecommendedEarlyGains(second, 16, 0.5, 40ms, false);
    EXPECT_EQ(std::vector<double>(first.begin(), first.end()), std::vector<double>(second.begin(), second.end()));

    // The factors: libc's drand48 restarted at its documented initial state X0 = 0x1234ABCD330E.
    unsigned short initial[3] = {0x330E, 0xABCD, 0x1234};
    // seed48 takes the low 16 bits first, so the array holds the words of X0 in reverse order. It
    // also restores the default multiplier and increment.
    seed48(initial);
    std::vector<double> factors(16);
    // One draw per reflection, in index order, so factor i belongs to gain i. An extra or
    // reordered draw inside the gain function would shift the rest.
    for (double& f : factors)
        f = 0.95 + drand48() * (1.05 - 0.95);
    for (unsigned int i = 0; i < 16; ++i)
    {
        bool const inner = i % 4 == 1 || i % 4 == 2;
        // Shape 0.5 is flat: each gain is its polarity times its factor (times 0.55 inside a group).
        EXPECT_DOUBLE_EQ(first[i], Early::randomPhase[i] * factors[i] * (inner ? 0.55 : 1.0)) << i;
    }
}

// Entry i gives the sign of reflection i, so the test fixes the exact positions of the negative
// entries and not just their number. Two entries swapped would keep the balance but change the
// sound of the pattern.
TEST(Early, RandomPhaseHoldsThirtyTwoOfEachSign)
{
    std::vector<unsigned int> negative;
    for (unsigned int i = 0; i < Early::randomPhase.size(); ++i)
        if (Early::randomPhase[i] < 0.0)
            negative.push_back(i);
        else
            EXPECT_EQ(Early::randomPhase[i], 1.0);
    EXPECT_EQ(negative, (std::vector<unsigned int>{0,  3,  4,  5,  8,  9,  13, 14, 16, 17, 18, 22, 23, 24, 25, 26,
                                                   35, 36, 37, 38, 39, 42, 43, 45, 46, 47, 48, 51, 54, 56, 57, 58}));
}

// ---- OSC ----

TEST(Early, MessagesSetDelaysAndInterpolation)
{
    Early early(4, 1);
    MessageFlag const flag;
    // In a list in milliseconds, a negative value becomes 0.
    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/delays 10 -5 30.5 40"), flag));
    EXPECT_EQ(Delays(early), (std::vector<double>{10.0, 0.0, 30.5, 40.0}));

    // At 44.1 kHz, 441 samples are 10 ms and 882 are 20 ms. The third delay keeps its 30.5, while
    // a plain 0 is a valid delay and is taken.
    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/delays/samples 441 882 -1 0"), flag));
    EXPECT_EQ(Delays(early), (std::vector<double>{10.0, 20.0, 30.5, 0.0})) << "negative samples are ignored";

    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/channel/3/delay 12.25"), flag));
    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/channel/4/delay/samples 4410"), flag));
    // For a single channel, a negative delay is accepted as a message but leaves the old value,
    // here 10, unlike in the list form.
    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/channel/1/delay -3"), flag));
    EXPECT_EQ(Delays(early), (std::vector<double>{10.0, 20.0, 12.25, 100.0}));

    // The wildcard applies the value to each channel in one message.
    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/channel/*/delay 7"), flag));
    EXPECT_EQ(Delays(early), (std::vector<double>{7.0, 7.0, 7.0, 7.0}));

    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/interpolation/mode linear"), flag));
    EXPECT_EQ(early.GetInterpolationModeAsString(), "linear");
    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/interpolation/time 12"), flag));
    EXPECT_EQ(early.GetInterpolationTime(), 12ms);
    // A negative time counts as handled, but the 12 ms stay.
    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/interpolation/time -1"), flag));
    EXPECT_EQ(early.GetInterpolationTime(), 12ms);

    // Naming the current counts is accepted and changes nothing. A saved state begins with these
    // two messages, so sending it back depends on this.
    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/channel/number 4"), flag));
    EXPECT_TRUE(early.ProcessMessage(EarlyMessage("/numinputs 1"), flag));

    // Wrong argument types are left to the caller.
    for (char const* line : {"/delays foo bar baz qux", "/channel/2/delay foo", "/channel/2/delay", "/numinputs -1",
                             "/interpolation/mode 3", "/channel/number 4.5", "/nonsense 1"})
        EXPECT_FALSE(early.ProcessMessage(EarlyMessage(line), flag)) << line;
    // The refused messages must not have changed any delay on the way.
    EXPECT_EQ(Delays(early), (std::vector<double>{7.0, 7.0, 7.0, 7.0}));
}

// Here the address and argument types are right but the value is not, and the stage throws rather
// than returning false. Channels run from 1, so both 0 and 5 are outside a stage of four. The
// one-channel stage is there for the singular wording, "1 value".
TEST(Early, MessageErrors)
{
    Early early(4, 1);
    Early single(1, 1);
    std::vector<double> const before = Delays(early);
    MessageFlag const flag;
    struct Case
    {
        Early* stage;
        char const* line;
        char const* text;
    };
    for (Case const& c : std::vector<Case>{
             {&early, "/delays 1 2 3", "invalid number of delays. Expected 4 values but received 3 in list."},
             {&early, "/delays/samples 1 2 3 4 5", "invalid number of delays. Expected 4 values but received 5 in list."},
             {&early, "/delays", "invalid number of delays. Expected 4 values but received 0 in list."},
             {&single, "/delays 1 2", "invalid number of delays. Expected 1 value but received 2 in list."},
             {&early, "/channel/number 8", "cannot change the number of channels"},
             {&early, "/numinputs 2", "cannot change the number of input channels"},
             {&early, "/interpolation/mode cubic", "invalid interpolation mode : \"cubic\""},
             {&early, "/channel/0/delay 5", "invalid channel index \"0\" ?"},
             {&early, "/channel/5/delay 5", "invalid channel index \"5\" ?"},
             {&early, "/channel/5/delay/samples 5", "invalid channel index \"5\" ?"},
         })
    {
        auto const thrown = CatchException([&] { c.stage->ProcessMessage(EarlyMessage(c.line), flag); });
        // Checked apart from the text, so that a message accepted without an exception is reported
        // as such.
        EXPECT_TRUE(thrown.thrown) << c.line;
        EXPECT_EQ(thrown.text, c.text) << c.line;
    }
    // A list of the wrong length is rejected as a whole: its leading values are not applied first.
    EXPECT_EQ(Delays(early), before);
    EXPECT_EQ(early.GetInterpolationModeAsString(), "nearest");
}

TEST(Early, StateAndDocumentation)
{
    Early early(2, 2);
    early.SetDelays(VectorOf({12.5, 30.0}), Immediateness::Immediate);
    // Whole numbers are written without decimals, and the mode as a quoted string.
    EXPECT_EQ(StateLines(early), (std::vector<std::string>{"/channel/number 2", "/numinputs 2", "/delays 12.5 30",
                                                           "/interpolation/mode \"nearest\"",
                                                           "/interpolation/time 30"}));
    // The state sent back is accepted entry by entry.
    zsp::OscBundle state = early.GetCurrentStateAsOscBundle(false);
    // Each entry must return true. The two counts match this stage, so they pass instead of
    // throwing.
    state.callMethodForEach([&](OscMessage& message) {
        EXPECT_TRUE(early.ProcessMessage(message, MessageFlag())) << message.ToString().GetStdString();
    });

    zsp::OscDocumentation const doc = early.GetOscDocumentation(false);
    struct Entry
    {
        char const* pattern;
        char const* description;
        char const* title;
    };
    Entry const expected[] = {
        {"/channel/number", "set the number of channels", "number of channels"},
        {"/delays", "set the list of delays (in msec)", "set delays"},
        {"/delays/samples", "set the list of delays (in samples)", "set delays"},
        {"/interpolation/mode",
         "set the interpolation mode. Possible values: nearest, linear, lagrange3, hermite3, watte3, bspline3, "
         "parabolic, allpass, nearestxfade",
         "set interpolation mode"},
        // An entry without a title shows its description.
        {"/interpolation/time", "set the interpolation time (in msec)", "set the interpolation time (in msec)"},
        {"/channel/[index]/delay", "set the delay (in msec) for the i-th channel", "set delay"},
        {"/channel/[index]/delay/samples", "set the delay (in samples) for the i-th channel", "set delay"},
    };
    // The loop reads entries 0 to 6, so fewer must stop the test here. Further entries may follow;
    // the first seven are compared in order.
    ASSERT_GE(doc.GetNumEntries(), 7u);
    for (unsigned long i = 0; i < 7; ++i)
    {
        zsp::OscDocumentation::Entry const& entry = doc.GetEntry(i);
        EXPECT_EQ(entry.GetPattenAsString(), expected[i].pattern);
        EXPECT_EQ(entry.description, expected[i].description);
        EXPECT_EQ(entry.title, expected[i].title);
    }
    EXPECT_EQ(doc.GetEntry(1).types, "[number][number][number]...");

    zsp::MaxMspDocumentation const max = early.GetMaxMspDocumentation();
    EXPECT_EQ(max.digest, "First stage of the Vorta room module. Generates early reflections");
    EXPECT_FALSE(max.references.IsEmpty());
    EXPECT_NE(max.seeAlso.GetStdString().find("tapout~"), std::string::npos);

    // One outlet per tap comes first and the dump outlet follows the last, so its index equals the
    // number of outputs. A cord type that is not known gives an empty text.
    EXPECT_EQ(early.GetOutletDescription(0, zsp::PatchCordType(0)), "tap #1");
    EXPECT_EQ(early.GetOutletDescription(1, zsp::PatchCordType(0)), "tap #2");
    EXPECT_EQ(early.GetOutletDescription(2, zsp::PatchCordType(0)), "dumpout");
    EXPECT_EQ(early.GetOutletDescription(0, zsp::PatchCordType(1)), "output (2 channels)");
    EXPECT_EQ(early.GetOutletDescription(0, zsp::PatchCordType(7)), "");
}
