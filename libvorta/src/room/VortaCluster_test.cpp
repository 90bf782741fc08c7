/*
 * Checks the cluster against a reference computed in double precision, and checks its OSC messages
 * by their effect on the delays and the interpolation. Mix and PermutationFor model the shuffle
 * independently of the tested code, Input supplies a repeatable signal, and Render feeds it
 * through block by block. Message, Delays and StateLines turn text and state into values that can
 * be compared. The error cases share one cluster and compare its delays with a copy taken
 * beforehand, so a partly applied message would show.
 */
#include "room/VortaCluster.h"

#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Vorta::Cluster;
using zsp::AudioBuffer;
using zsp::Immediateness;
using zsp::MessageFlag;
using zsp::OscMessage;
using zsp::String;
using zsp::testing::CatchException;

namespace
{

OscMessage Message(char const* line) { return OscMessage::CreateFromText(String(line)); }

std::vector<double> Delays(Cluster const& cluster)
{
    // The named copy matters: GetDelays returns by value, so calling it once for begin and once
    // for end would pair iterators from two different vectors.
    zsp::Vector<double> const delays = cluster.GetDelays();
    return std::vector<double>(delays.begin(), delays.end());
}

std::vector<std::string> StateLines(Cluster const& cluster)
{
    std::vector<std::string> lines;
    // Gives one string per message, in the order in which the cluster adds them to the bundle.
    for (String const& line : cluster.GetCurrentStateAsOscBundle(false).ToStringArray())
        lines.push_back(line.GetStdString());
    return lines;
}

// Output channel i carries mixed channel p[i].
std::vector<unsigned int> PermutationFor(unsigned int n)
{
    // Each table names every channel exactly once. Other counts, 24 among them, use a rotation by
    // one: three channels give {1, 2, 0}.
    switch (n)
    {
    case 4: return {1, 2, 3, 0};
    case 6: return {1, 2, 3, 5, 4, 0};
    case 8: return {6, 1, 2, 3, 5, 4, 7, 0};
    case 12: return {11, 10, 0, 4, 3, 7, 9, 8, 6, 2, 1, 5};
    case 16: return {11, 15, 12, 10, 0, 4, 13, 3, 7, 9, 14, 8, 6, 2, 1, 5};
    default:
    {
        std::vector<unsigned int> rotation(n);
        for (unsigned int i = 0; i < n; ++i)
            rotation[i] = (i + 1) % n;
        return rotation;
    }
    }
}

// The sign is negative when row and column share an odd number of set bits: row 3 and column 1
// share one bit and give -1, row 3 and column 3 share two and give +1.
double HadamardSign(unsigned int row, unsigned int column) { return std::popcount(row & column) % 2 ? -1.0 : 1.0; }

// The orthogonal mix of one frame: a scaled Sylvester Hadamard matrix for powers of two, three
// Hadamard blocks for 12 and 24 channels, the Householder reflection about the ones otherwise.
std::vector<double> Mix(std::vector<double> const& x)
{
    unsigned int const n = static_cast<unsigned int>(x.size());
    std::vector<double> y(n, 0.0);
    // These two counts need their own branch, as they are not powers of two and would otherwise
    // fall to the Householder case. Twelve channels give d = 4: each block of four is mixed within
    // itself with a gain of 1/2, and nothing crosses between blocks.
    if (n == 12 || n == 24)
    {
        unsigned int const d = n / 3;
        for (unsigned int b = 0; b < 3; ++b)
            for (unsigned int j = 0; j < d; ++j)
                for (unsigned int k = 0; k < d; ++k)
                    y[b * d + j] += HadamardSign(j, k) * x[b * d + k] / std::sqrt(double(d));
    }
    else if (std::has_single_bit(n))
    {
        // Two channels give y0 = (x0 + x1)/√2 and y1 = (x0 - x1)/√2. Dividing by √n keeps the
        // energy of the frame unchanged.
        for (unsigned int j = 0; j < n; ++j)
            for (unsigned int k = 0; k < n; ++k)
                y[j] += HadamardSign(j, k) * x[k] / std::sqrt(double(n));
    }
    else
    {
        // For x = {1, 0, 0} the sum is 1 and y is {1/3, -2/3, -2/3}, whose squares again add up to
        // 1.
        double sum = 0.0;
        for (double const v : x)
            sum += v;
        for (unsigned int j = 0; j < n; ++j)
            y[j] = x[j] - 2.0 / n * sum;
    }
    return y;
}

// A deterministic noise-like input of n channels.
AudioBuffer<float> Input(unsigned int n, unsigned long frames)
{
    AudioBuffer<float> in(n, frames);
    // The fixed start value makes each call return the same signal. The sequence runs on from
    // channel to channel, so the channels differ from each other; the unsigned arithmetic wraps by
    // definition.
    std::uint32_t state = 12345;
    for (unsigned int c = 0; c < n; ++c)
        for (unsigned long k = 0; k < frames; ++k)
        {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly. Dividing by 2^24 and subtracting 0.5 gives
            // values from -0.5 up to, but not including, 0.5.
            in.GetChannel(c)[k] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        }
    return in;
}

// Plays the input as consecutive blocks through one cluster, whose delay lines carry over from
// block to block. The block length must not be 0, or the loop would never advance.
AudioBuffer<float> Render(Cluster& cluster, AudioBuffer<float> const& in, unsigned long block)
{
    unsigned int const n = in.GetNumChannels();
    unsigned long const frames = in.GetNumSamples();
    AudioBuffer<float> result(n, frames);
    for (unsigned long start = 0; start < frames; start += block)
    {
        // The last block is cut to what remains: 250 frames in blocks of 100 give 100, 100 and 50.
        unsigned long const m = std::min(block, frames - start);
        AudioBuffer<float> piece(n, m);
        for (unsigned int c = 0; c < n; ++c)
            std::copy_n(in.GetChannel(c) + start, m, piece.GetChannel(c));
        AudioBuffer<float> out(n, m);
        cluster.Process(out, piece);
        for (unsigned int c = 0; c < n; ++c)
            std::copy_n(out.GetChannel(c), m, result.GetChannel(c) + start);
    }
    return result;
}

} // namespace

TEST(Cluster, ANewClusterSpreadsItsDelaysFrom20To80Milliseconds)
{
    Cluster const cluster(8);
    // Eight channels divide the 60 ms range into seven steps of 8.5714 ms. The values are rounded
    // to four decimals, hence the tolerance of 5e-5 below.
    std::vector<double> const expected = {20, 28.5714, 37.1429, 45.7143, 54.2857, 62.8571, 71.4286, 80};
    std::vector<double> const delays = Delays(cluster);
    ASSERT_EQ(delays.size(), expected.size());
    for (unsigned long i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(delays[i], expected[i], 5e-5) << i;
    // Also pins the order of the entries and the interpolation defaults set by the constructor.
    EXPECT_EQ(StateLines(cluster),
              (std::vector<std::string>{"/channel/number 8",
                                        "/delays 20 28.5714 37.1429 45.7143 54.2857 62.8571 71.4286 80",
                                        "/interpolation/mode \"nearest\"", "/interpolation/time 50"}));
}

TEST(Cluster, OutputIsTheShuffledInputDelayedPerChannel)
{
    double const samplerate = 44100.0;
    // The counts reach each branch of the reference: a single Hadamard matrix for 2, 4, 8 and 16,
    // three blocks for 12 and 24, and Householder for 3, 6 and 7. They also cover both the tabled
    // permutations and the rotation.
    for (unsigned int n : {2u, 3u, 4u, 6u, 7u, 8u, 12u, 16u, 24u})
    {
        // Whole-sample delays, one beyond the allocated 300 ms.
        std::vector<unsigned long> samples(n);
        zsp::Vector<double> ms(n);
        for (unsigned int i = 0; i < n; ++i)
        {
            // Four channels get 3, 44, 85 and 14000 samples; the last is about 317 ms at 44.1 kHz.
            // All delays differ, so an exchange of two outputs cannot go unnoticed.
            samples[i] = i + 1 == n ? 14000 : 3 + 41 * i;
            ms[i] = samples[i] * 1000.0 / samplerate;
        }
        // Leaves 2000 frames in which the longest delay is heard.
        unsigned long const frames = 16000;
        AudioBuffer<float> const in = Input(n, frames);

        // Reference: out_i[t] = mix(x[t − d_i])[p[i]].
        std::vector<unsigned int> const p = PermutationFor(n);
        std::vector<std::vector<double>> expected(n, std::vector<double>(frames, 0.0));
        for (unsigned long t = 0; t < frames; ++t)
        {
            std::vector<double> x(n);
            for (unsigned int c = 0; c < n; ++c)
                x[c] = in.GetChannel(c)[t];
            std::vector<double> const y = Mix(x);
            // The delay belongs to the output i, not to the mixed channel p[i] it carries. Frames
            // that would land past the end are dropped.
            for (unsigned int i = 0; i < n; ++i)
                if (t + samples[i] < frames)
                    expected[i][t + samples[i]] = y[p[i]];
        }

        std::vector<AudioBuffer<float>> outputs;
        // The second length exceeds the 64 frames configured below, so the work buffer has to
        // grow.
        for (unsigned long block : {64ul, 100ul})
        {
            // A new cluster for each block length keeps samples of the previous run out of the
            // delay lines.
            Cluster cluster(n);
            cluster.Configure(samplerate, 64, true);
            cluster.SetDelays(ms, Immediateness::Immediate);
            outputs.push_back(Render(cluster, in, block));
        }
        for (unsigned int i = 0; i < n; ++i)
            for (unsigned long t = 0; t < frames; ++t)
            {
                // The reference is computed in double and the cluster works on floats, so this
                // comparison needs a tolerance.
                ASSERT_NEAR(outputs[0].GetChannel(i)[t], expected[i][t], 1e-5)
                    << "n " << n << ", output " << i << ", frame " << t;
                // Exact equality: the way the signal is cut into blocks must not change a single
                // sample.
                ASSERT_EQ(outputs[1].GetChannel(i)[t], outputs[0].GetChannel(i)[t])
                    << "100-frame blocks, n " << n << ", output " << i << ", frame " << t;
            }
    }
}

TEST(Cluster, BlocksOfAnyLengthAreProcessedAndClearingSilencesTheLines)
{
    Cluster cluster(4);
    AudioBuffer<float> const in = Input(4, 1500);
    AudioBuffer<float> out(4, 1500);
    cluster.Process(out, in); // longer than the 512 frames of construction
    float energy = 0.0f;
    for (unsigned int c = 0; c < 4; ++c)
        for (unsigned long k = 0; k < 1500; ++k)
            energy += out.GetChannel(c)[k] * out.GetChannel(c)[k];
    // Four channels start at 20, 40, 60 and 80 ms, so at 44.1 kHz only the first, at frame 882, is
    // heard within 1500 frames. The other three lines still hold sound when they are cleared.
    EXPECT_GT(energy, 0.0f);

    cluster.Clear();
    AudioBuffer<float> silence(4, 1500);
    silence.Zero();
    // Without the clearing, the 40 ms line would sound in this block from its frame 264 on, 1764
    // frames after the first input.
    cluster.Process(out, silence);
    for (unsigned int c = 0; c < 4; ++c)
        for (unsigned long k = 0; k < 1500; ++k)
            ASSERT_EQ(out.GetChannel(c)[k], 0.0f) << c << ", " << k;
}

TEST(Cluster, DelayChangesRampUnlessTheFlagAsksForAnImmediateOne)
{
    for (int flag : {0, 1})
    {
        Cluster cluster(2);
        // Both channels are first put at 10 ms at once, so that only the third message depends on
        // the flag under test.
        ASSERT_TRUE(cluster.ProcessMessage(Message("/channel/1/delay 10"), MessageFlag(1)));
        ASSERT_TRUE(cluster.ProcessMessage(Message("/channel/2/delay 10"), MessageFlag(1)));
        ASSERT_TRUE(cluster.ProcessMessage(Message("/channel/1/delay 20"), MessageFlag(flag)));
        // An impulse on input 0 reaches both mixed channels with gain 1/√2; output 1 carries
        // mixed channel 0 (the rotation), output 0 mixed channel 1.
        AudioBuffer<float> in(2, 2048);
        in.Zero();
        // Input 0 enters both mixed channels with a positive sign; input 1 would reach mixed
        // channel 1 inverted.
        in.GetChannel(0)[0] = 1.0f;
        AudioBuffer<float> const out = Render(cluster, in, 64);
        // Frame 882 lies well within the default interpolation time of 50 ms, or 2205 frames, so a
        // ramped change has not reached 20 ms by then.
        float const at20 = out.GetChannel(0)[std::lround(20.0 * 44.1)];
        if (flag == 1)
            EXPECT_NEAR(at20, 1.0f / std::sqrt(2.0f), 1e-6) << "immediate";
        else
            EXPECT_EQ(at20, 0.0f) << "still gliding";
        // Channel 2 stays at 10 ms, frame 441, whichever flag moved channel 1.
        EXPECT_NEAR(out.GetChannel(1)[std::lround(10.0 * 44.1)], 1.0f / std::sqrt(2.0f), 1e-6) << "untouched";
    }
}

TEST(Cluster, MessagesSetDelaysAndInterpolation)
{
    Cluster cluster(3);
    MessageFlag const flag;
    EXPECT_TRUE(cluster.ProcessMessage(Message("/delays 10 -5 30.5"), flag));
    EXPECT_EQ(Delays(cluster), (std::vector<double>{10.0, 0.0, 30.5}));
    // At 44.1 kHz 441 samples are 10 ms and 4410 samples are 100 ms.
    EXPECT_TRUE(cluster.ProcessMessage(Message("/delays/samples 441 -1 4410"), flag));
    EXPECT_EQ(Delays(cluster), (std::vector<double>{10.0, 0.0, 100.0})) << "negative samples are ignored";
    EXPECT_TRUE(cluster.ProcessMessage(Message("/channel/2/delay 12.25"), flag));
    // Accepted, but the third delay stays at 100 ms, as the next comparison shows.
    EXPECT_TRUE(cluster.ProcessMessage(Message("/channel/3/delay -4"), flag));
    EXPECT_TRUE(cluster.ProcessMessage(Message("/channel/1/delay/samples 882"), flag));
    EXPECT_EQ(Delays(cluster), (std::vector<double>{20.0, 12.25, 100.0}));
    EXPECT_TRUE(cluster.ProcessMessage(Message("/channel/*/delay 7"), flag));
    EXPECT_EQ(Delays(cluster), (std::vector<double>{7.0, 7.0, 7.0}));

    // The mode is set by one name and reported by another, so the bundle replayed below also shows
    // that the reported name is accepted.
    EXPECT_TRUE(cluster.ProcessMessage(Message("/interpolation/mode lagrange"), flag));
    EXPECT_EQ(cluster.GetInterpolationModeAsString(), "lagrange3");
    // Returns true although the time stays at its default of 50 ms.
    EXPECT_TRUE(cluster.ProcessMessage(Message("/interpolation/time 0"), flag));
    EXPECT_EQ(cluster.GetInterpolationTime(), 50ms);
    EXPECT_TRUE(cluster.ProcessMessage(Message("/interpolation/time 25"), flag));
    EXPECT_EQ(cluster.GetInterpolationTime(), 25ms);
    // Allowed because it equals the count the cluster was built with.
    EXPECT_TRUE(cluster.ProcessMessage(Message("/channel/number 3"), flag));

    // Messages for the shuffle are not passed on.
    for (char const* line : {"/permutation 0", "/mode householder", "/delays a b c", "/channel/2/delay x",
                             "/interpolation/mode 1", "/channel/number -3", "/numinputs 3"})
        EXPECT_FALSE(cluster.ProcessMessage(Message(line), flag)) << line;
    // The permutation is still on although /permutation 0 was sent above.
    EXPECT_TRUE(cluster.GetShuffle().IsPermutationEnabled());

    // The state sent back is accepted entry by entry.
    zsp::OscBundle state = cluster.GetCurrentStateAsOscBundle(false);
    // Works only on a cluster of the same size, since the bundle includes /channel/number.
    state.callMethodForEach([&](OscMessage& message) {
        EXPECT_TRUE(cluster.ProcessMessage(message, flag)) << message.ToString().GetStdString();
    });
    EXPECT_EQ(Delays(cluster), (std::vector<double>{7.0, 7.0, 7.0}));
}

TEST(Cluster, MessageErrors)
{
    Cluster cluster(4);
    std::vector<double> const before = Delays(cluster);
    struct Case
    {
        char const* line;
        char const* text;
    };
    // Channel indexes in addresses run from 1 to 4 here, so both 0 and 5 are errors.
    for (Case const& c : std::vector<Case>{
             {"/delays 1 2 3 4 5", "invalid number of delays. Expected 4 values but received 5 in list."},
             {"/delays/samples 1", "invalid number of delays. Expected 4 values but received 1 in list."},
             {"/channel/number 5", "cannot change the number of channels"},
             {"/interpolation/mode cubic", "invalid interpolation mode : \"cubic\""},
             {"/channel/0/delay 5", "invalid channel index \"0\" ?"},
             {"/channel/5/delay 5", "invalid channel index \"5\" ?"},
             {"/channel/5/delay/samples 5", "invalid channel index \"5\" ?"},
         })
    {
        // The same cluster serves all cases; the two checks after the loop therefore cover each of
        // them.
        auto const thrown = CatchException([&] { cluster.ProcessMessage(Message(c.line), MessageFlag()); });
        EXPECT_TRUE(thrown.thrown) << c.line;
        EXPECT_EQ(thrown.text, c.text) << c.line;
    }
    EXPECT_EQ(Delays(cluster), before);
    EXPECT_EQ(cluster.GetInterpolationModeAsString(), "nearest");
}

TEST(Cluster, Documentation)
{
    Cluster const cluster(2);
    zsp::OscDocumentation const doc = cluster.GetOscDocumentation(false);
    std::vector<std::string> const patterns = {"/channel/number",     "/delays",
                                               "/delays/samples",     "/interpolation/mode",
                                               "/interpolation/time", "/channel/[index]/delay",
                                               "/channel/[index]/delay/samples"};
    // Only a lower bound, since the patterns are compared as the leading entries. The assertion
    // ends the test early, so the loop cannot ask for an entry past the end.
    ASSERT_GE(doc.GetNumEntries(), patterns.size());
    for (unsigned long i = 0; i < patterns.size(); ++i)
        EXPECT_EQ(doc.GetEntry(i).GetPattenAsString(), patterns[i]);
    EXPECT_EQ(doc.GetEntry(0).description, "set the number of channels");
    EXPECT_EQ(doc.GetEntry(6).description, "set the delay (in samples) for the i-th channel");

    zsp::MaxMspDocumentation const max = cluster.GetMaxMspDocumentation();
    EXPECT_EQ(max.digest, "Second stage of the Vorta room module. Generates diffuse reflections");
    EXPECT_FALSE(max.references.IsEmpty());

    // Indexes start at 0 and the texts count from 1. Index 2 lies past the two inlets and gives an
    // empty text, while among the outlets it is the dumpout.
    EXPECT_EQ(cluster.GetInletDescription(1, zsp::PatchCordType(0)), "in tap #2");
    EXPECT_EQ(cluster.GetInletDescription(2, zsp::PatchCordType(0)), "");
    EXPECT_EQ(cluster.GetOutletDescription(0, zsp::PatchCordType(0)), "out tap #1");
    EXPECT_EQ(cluster.GetOutletDescription(2, zsp::PatchCordType(0)), "dumpout");
    EXPECT_EQ(cluster.GetOutletDescription(0, zsp::PatchCordType(1)), "output (2 channels)");
    EXPECT_EQ(cluster.GetOutletDescription(0, zsp::PatchCordType(5)), "dumpout");
}
