/*
 * Checks Shuffle, which mixes the channels of an audio buffer through an orthogonal matrix and
 * then reorders them, against a matrix rebuilt here in double precision. The expected side comes
 * from ReferenceMatrix, the actual side from MeasuredMatrix, which reads the processor's gains
 * from unit impulses, and ExpectMatricesNear compares the two. Both sides share the permutation
 * that Shuffle itself returns, so the permutation tests pin it down separately with literal
 * tables. The later tests cover energy, rounding, the Hadamard orderings and the OSC messages that
 * set and report the state.
 */
#include "utils/VortaShuffle.h"

#include "dsp/ZspSignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <cstdint>
#include <map>
#include <numeric>
#include <vector>

namespace
{

// Copies the library's vector into a std::vector, so that the tests can compare it with literals
// and sort it.
std::vector<std::uint32_t> permutation(std::uint32_t n)
{
    zsp::Vector<std::uint32_t> const p = Vorta::Shuffle::GetPermutationForChannels(n);
    return {p.begin(), p.end()};
}

// Entry i names the mixed channel that output i takes: with 6 channels, {1, 2, 3, 5, 4, 0} sends
// mixed channel 5 to output 3. The table for 4 channels equals the plain rotation of the next
// test; the others do not.
TEST(ShufflePermutation, FixedTables)
{
    std::map<std::uint32_t, std::vector<std::uint32_t>> const tables = {
        {4, {1, 2, 3, 0}},
        {6, {1, 2, 3, 5, 4, 0}},
        {8, {6, 1, 2, 3, 5, 4, 7, 0}},
        {12, {11, 10, 0, 4, 3, 7, 9, 8, 6, 2, 1, 5}},
        {16, {11, 15, 12, 10, 0, 4, 13, 3, 7, 9, 14, 8, 6, 2, 1, 5}}};
    for (auto const& [n, table] : tables)
        EXPECT_EQ(permutation(n), table) << n << " channels";
}

// Counts without a table of their own rotate by one, so 5 channels give 1, 2, 3, 4, 0. Zero
// channels give an empty result, and a single channel maps to itself.
TEST(ShufflePermutation, OtherCountsRotate)
{
    EXPECT_TRUE(permutation(0).empty());
    EXPECT_EQ(permutation(1), std::vector<std::uint32_t>{0});
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // separator of macro arguments.
    EXPECT_EQ(permutation(2), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(permutation(3), (std::vector<std::uint32_t>{1, 2, 0}));
    for (std::uint32_t n : {5u, 7u, 9u, 10u, 24u, 32u, 250u})
    {
        std::vector<std::uint32_t> const p = permutation(n);
        // Fatal, because the loop below would read past the end of a shorter vector.
        ASSERT_EQ(p.size(), n);
        for (std::uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(p[i], (i + 1) % n) << n << " channels, entry " << i;
    }
}

// A sorted permutation of n entries is 0 to n − 1, so a duplicate or an index out of range shows
// up as a difference. A repeated entry would drop one mixed channel and double another, and the
// energy would no longer be kept.
TEST(ShufflePermutation, EveryResultIsAPermutation)
{
    for (std::uint32_t n = 0; n <= 64; ++n)
    {
        std::vector<std::uint32_t> p = permutation(n);
        ASSERT_EQ(p.size(), n);
        std::sort(p.begin(), p.end());
        std::vector<std::uint32_t> identity(n);
        std::iota(identity.begin(), identity.end(), 0u);
        EXPECT_EQ(p, identity) << n << " channels";
    }
}

} // namespace

// ---- the mixing processor ----

namespace
{

using Vorta::Shuffle;
using zsp::testing::Send;

// The mixing matrix as a plain table, built from its definition: M[i][j] is the gain from input j
// to output i, the permutation included.
using ShuffleMatrix = std::vector<std::vector<double>>;

// Gives 1 for an odd number of set bits. For i = j = 3 the AND has two bits set and the Hadamard
// entry is +1; for i = 1, j = 3 it has one and the entry is −1.
int Parity(unsigned int x) { return std::popcount(x) & 1; }

// Sylvester's Hadamard matrix in natural order, entry (i, j) = (−1)^popcount(i AND j).
double HadamardEntry(unsigned int i, unsigned int j) { return Parity(i & j) ? -1.0 : 1.0; }

ShuffleMatrix ReferenceMatrix(unsigned int n, bool permute)
{
    ShuffleMatrix mix(n, std::vector<double>(n, 0.0));
    bool const powerOfTwo = std::has_single_bit(n);
    // 12 channels use three Hadamard blocks of 4, 24 use three blocks of 8, and a power of two is
    // one block of its own size. Zero marks the remaining counts, which use the Householder
    // reflection.
    unsigned int const block = n == 12 ? 4 : n == 24 ? 8 : powerOfTwo ? n : 0;
    for (unsigned int i = 0; i < n; ++i)
        for (unsigned int j = 0; j < n; ++j)
        {
            // For n = 3 the reflection has 1 − 2/3 = 1/3 on the diagonal and −2/3 elsewhere; the
            // squares of a row sum to 1. In the block case the quotient picks the block and the
            // remainder the place in it: for n = 12, entry (5, 6) is place (1, 2) of block 1, with
            // gain +0.5. Entries between different blocks stay 0.
            if (block == 0)
                mix[i][j] = (i == j ? 1.0 : 0.0) - 2.0 / n;
            else if (i / block == j / block)
                mix[i][j] = HadamardEntry(i % block, j % block) / std::sqrt(double(block));
        }
    if (!permute)
        return mix;
    std::vector<std::uint32_t> const p = permutation(n);
    ShuffleMatrix permuted(n);
    // The permutation acts after the mix, so it reorders rows, not columns.
    for (unsigned int i = 0; i < n; ++i)
        permuted[i] = mix[p[i]];
    return permuted;
}

// The processor's matrix measured column by column with unit impulses.
ShuffleMatrix MeasuredMatrix(Shuffle& shuffle, unsigned long frames = 16)
{
    unsigned int const n = shuffle.GetNumChannels();
    ShuffleMatrix measured(n, std::vector<double>(n, 0.0));
    zsp::AudioBuffer<float> in(n, frames), out(n, frames);
    for (unsigned int j = 0; j < n; ++j)
    {
        // Clears the previous impulse, or column j would also hold gains of earlier columns. The
        // impulse sits at frame 3, so a block needs at least 4 frames, and reading the same frame
        // back presumes a mix without delay.
        in.Zero();
        in.GetChannel(j)[3] = 1.0f;
        shuffle.Process(out, in);
        for (unsigned int i = 0; i < n; ++i)
            measured[i][j] = out.GetChannel(i)[3];
    }
    return measured;
}

// Takes the matrices as square. The fatal size check leaves this helper but not the calling test.
void ExpectMatricesNear(ShuffleMatrix const& actual, ShuffleMatrix const& expected, double tolerance, std::string const& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (std::size_t j = 0; j < actual.size(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << what << " entry (" << i << ", " << j << ")";
}

// The gain is 1/√b for Hadamard blocks of b channels and 1 for the reflection: 12 channels give
// 1/√4 = 0.5, 24 give 1/√8. The permutation is on from construction.
TEST(ShuffleProcessor, ModeFollowsTheChannelCount)
{
    struct Case
    {
        unsigned int n;
        Shuffle::Mode mode;
        char const* name;
        double gain;
    };
    Case const cases[] = {
        {2, Shuffle::Mode::Hadamard, "hadamard", 1 / std::sqrt(2.0)},
        {3, Shuffle::Mode::Householder, "householder", 1},
        {4, Shuffle::Mode::Hadamard, "hadamard", 0.5},
        {5, Shuffle::Mode::Householder, "householder", 1},
        {6, Shuffle::Mode::Householder, "householder", 1},
        {7, Shuffle::Mode::Householder, "householder", 1},
        {8, Shuffle::Mode::Hadamard, "hadamard", 1 / std::sqrt(8.0)},
        {10, Shuffle::Mode::Householder, "householder", 1},
        {12, Shuffle::Mode::Mixed, "mixed", 0.5},
        {16, Shuffle::Mode::Hadamard, "hadamard", 0.25},
        {24, Shuffle::Mode::Mixed, "mixed", 1 / std::sqrt(8.0)},
        {32, Shuffle::Mode::Hadamard, "hadamard", 1 / std::sqrt(32.0)},
    };
    for (Case const& c : cases)
    {
        Shuffle const shuffle(c.n);
        EXPECT_EQ(shuffle.GetMode(), c.mode) << c.n;
        EXPECT_EQ(Shuffle::GetModeName(shuffle.GetMode()), c.name) << c.n;
        EXPECT_FLOAT_EQ(shuffle.GetOutputGain(), float(c.gain)) << c.n;
        EXPECT_TRUE(shuffle.IsPermutationEnabled());
        EXPECT_EQ(std::vector<std::uint32_t>(shuffle.GetPermutation().begin(), shuffle.GetPermutation().end()),
                  permutation(c.n));
    }
}

TEST(ShuffleProcessor, MatrixMatchesItsDefinition)
{
    for (unsigned int n = 2; n <= 24; ++n)
    {
        Shuffle shuffle(n);
        ExpectMatricesNear(MeasuredMatrix(shuffle), ReferenceMatrix(n, true), 1e-6, std::to_string(n) + " channels");
        // The same object is measured again, so the switch must take effect on a processor that
        // has already run.
        shuffle.EnablePermutation(false);
        ExpectMatricesNear(MeasuredMatrix(shuffle), ReferenceMatrix(n, false), 1e-6,
                           std::to_string(n) + " channels, no permutation");
    }
}

TEST(ShuffleProcessor, WorkedValues)
{
    // Two channels: (x0 + x1)/√2 and (x0 − x1)/√2, then swapped by the rotation.
    Shuffle two(2);
    zsp::AudioBuffer<float> in2(2, 4), out2(2, 4);
    in2.GetChannel(0)[0] = 1.0f;
    in2.GetChannel(1)[0] = 0.5f;
    two.Process(out2, in2);
    EXPECT_FLOAT_EQ(out2.GetChannel(0)[0], float(0.5 / std::sqrt(2.0)));
    EXPECT_FLOAT_EQ(out2.GetChannel(1)[0], float(1.5 / std::sqrt(2.0)));

    // Three channels, (1, 0, 0) mixes to (1/3, −2/3, −2/3) before the permutation.
    Shuffle three(3);
    three.EnablePermutation(false);
    zsp::AudioBuffer<float> in3(3, 4), out3(3, 4);
    // The expected values need the other two channels to be zero at frame 2, so they depend on a
    // new buffer starting out silent.
    in3.GetChannel(0)[2] = 1.0f;
    three.Process(out3, in3);
    EXPECT_FLOAT_EQ(out3.GetChannel(0)[2], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(out3.GetChannel(1)[2], -2.0f / 3.0f);
    EXPECT_FLOAT_EQ(out3.GetChannel(2)[2], -2.0f / 3.0f);

    // Twelve channels without permutation: channel 0 reaches only the first block.
    Shuffle twelve(12);
    twelve.EnablePermutation(false);
    // The comparison with zero is exact: blocks must not leak into one another even by a rounding
    // error.
    ShuffleMatrix const m = MeasuredMatrix(twelve);
    for (unsigned int i = 0; i < 12; ++i)
        EXPECT_EQ(m[i][0] != 0.0, i < 4) << i;
}

TEST(ShuffleProcessor, PreservesEnergyInPlaceAndAcrossBlockSizes)
{
    // One object runs through the block sizes, shrinking and growing, and GetMaxBlockSize must
    // follow the latest one. An orthogonal matrix keeps the sum of squares over the channels,
    // hence the energy ratio of 1.
    for (unsigned int n : {2u, 3u, 5u, 6u, 8u, 12u, 16u, 24u})
    {
        Shuffle shuffle(n);
        for (unsigned long frames : {512ul, 256ul, 64ul, 100ul, 1ul})
        {
            zsp::AudioBuffer<float> buffer(n, frames);
            zsp::testing::FillRandom(buffer, 7 * n + static_cast<unsigned int>(frames));
            // Taken before the call, since processing in place overwrites the input that the
            // expected sums need.
            zsp::AudioBuffer<float> const original(buffer);
            shuffle.Process(buffer, buffer); // in place
            EXPECT_EQ(shuffle.GetMaxBlockSize(), frames);
            ShuffleMatrix const reference = ReferenceMatrix(n, true);
            double energyIn = 0.0, energyOut = 0.0;
            for (unsigned long t = 0; t < frames; ++t)
                for (unsigned int i = 0; i < n; ++i)
                {
                    double expected = 0.0;
                    for (unsigned int j = 0; j < n; ++j)
                        expected += reference[i][j] * original.GetChannel(j)[t];
                    ASSERT_NEAR(buffer.GetChannel(i)[t], expected, 1e-5) << n << " channels, " << frames;
                    energyIn += double(original.GetChannel(i)[t]) * original.GetChannel(i)[t];
                    energyOut += double(buffer.GetChannel(i)[t]) * buffer.GetChannel(i)[t];
                }
            EXPECT_NEAR(energyOut / energyIn, 1.0, 1e-5) << n << " channels, " << frames;
        }
    }
}

// The mix as computed never returns a signal larger than it came, in every mode: the loop of the
// late reverberation runs it every pass, where the slightest gain would grow a lossless tail for
// ever. Probed with random amplitudes along the directions where a rounded coefficient acts alone:
// the mean of the channels (all equal, which the reflection sends back negated) and, for the
// Hadamard modes, a channel alone (all alike there). The network's channel counts: with many more channels, the
// single-precision sum of equal channels can itself come out high.
TEST(ShuffleProcessor, NeverGains)
{
    unsigned long const frames = 4096;
    for (unsigned int n = 2; n <= 16; ++n)
    {
        Shuffle shuffle(n);
        zsp::AudioBuffer<float> in(n, frames), out(n, frames);
        std::vector<float> amplitudes(frames);
        unsigned int seed = n;
        for (float& a : amplitudes)
        {
            // Relies on unsigned arithmetic wrapping around. Dropping the low 8 bits leaves 24, so
            // the difference lies between −2^23 and 2^23 − 1, which a float holds exactly, and the
            // amplitude in [−1, 1).
            seed = seed * 1664525u + 1013904223u;
            a = float(int(seed >> 8) - (1 << 23)) / float(1 << 23);
        }
        // The mixed mode gets the second probe too, as its blocks are Hadamard matrices.
        unsigned int const probes = shuffle.GetMode() == Shuffle::Mode::Householder ? 1 : 2;
        for (unsigned int v = 0; v < probes; ++v)
        {
            // Pass 0 fills all channels alike, pass 1 fills channel 0 alone. Testing v == 0 first
            // keeps v − 1 from being evaluated at 0, where it would wrap.
            for (unsigned int j = 0; j < n; ++j)
                for (unsigned long t = 0; t < frames; ++t)
                    in.GetChannel(j)[t] = v == 0 || j == v - 1 ? amplitudes[t] : 0.0f;
            shuffle.Process(out, in);
            // Summed in double, where the square of a float is exact.
            double before = 0.0, after = 0.0;
            for (unsigned int i = 0; i < n; ++i)
                for (unsigned long t = 0; t < frames; ++t)
                {
                    before += double(in.GetChannel(i)[t]) * in.GetChannel(i)[t];
                    after += double(out.GetChannel(i)[t]) * out.GetChannel(i)[t];
                }
            // (Beyond the sums' own rounding: a rounded coefficient acts at about 1e-8.)
            ASSERT_LE(after, before * (1.0 + 1e-12)) << n << " channels, " << (v == 0 ? "all equal" : "one channel");
            // The lower bound is needed as well, since silence would pass the upper one.
            EXPECT_GT(after, before * (1.0 - 1e-6)) << n << " channels";
        }
    }
}

TEST(ShuffleProcessor, HadamardOrderings)
{
    // Rows in sequency order change sign k times in row k; in Paley order row k is the natural
    // row at the bit reversal of k.
    Shuffle shuffle(8);
    // The permutation would reorder the rows and hide the ordering under test.
    shuffle.EnablePermutation(false);
    EXPECT_TRUE(Send(shuffle, "/hadamard sequency").handled);
    EXPECT_EQ(shuffle.GetHadamardOrderingName(), "sequency");
    ShuffleMatrix const walsh = MeasuredMatrix(shuffle);
    for (unsigned int k = 0; k < 8; ++k)
    {
        int changes = 0;
        for (unsigned int j = 1; j < 8; ++j)
            changes += (walsh[k][j] > 0) != (walsh[k][j - 1] > 0);
        EXPECT_EQ(changes, int(k));
    }
    EXPECT_TRUE(Send(shuffle, "/hadamard DyadicPaleyOrdering").handled);
    EXPECT_EQ(shuffle.GetHadamardOrderingName(), "dyadic");
    ShuffleMatrix const paley = MeasuredMatrix(shuffle);
    ShuffleMatrix const natural = ReferenceMatrix(8, false);
    for (unsigned int k = 0; k < 8; ++k)
    {
        // Reverses three bits: k = 1 (001) becomes 4 (100) and k = 6 (110) becomes 3 (011).
        unsigned int const reversed = ((k & 1) << 2) | (k & 2) | ((k & 4) >> 2);
        for (unsigned int j = 0; j < 8; ++j)
            EXPECT_NEAR(paley[k][j], natural[reversed][j], 1e-7);
    }

    // The blocks of the mixed mode follow the ordering too; Householder ignores it.
    Shuffle twelve(12);
    twelve.EnablePermutation(false);
    EXPECT_TRUE(Send(twelve, "/hadamard sequency").handled);
    ShuffleMatrix const blocks = MeasuredMatrix(twelve);
    // Products of two gains do not depend on the overall sign of the row. Row 1 of the natural
    // order, + − + −, would fail the first check.
    EXPECT_GT(blocks[1][0] * blocks[1][1], 0.0); // row 1 of the sequency order: + + − −
    EXPECT_LT(blocks[1][0] * blocks[1][2], 0.0);
    Shuffle five(5);
    EXPECT_TRUE(Send(five, "/hadamard sequency").handled);
    EXPECT_EQ(five.GetHadamardOrderingName(), "natural");
}

TEST(ShuffleProcessor, Vocabulary)
{
    Shuffle shuffle(3);
    struct Case
    {
        char const* line;
        bool handled;
        bool permutation;
        std::vector<std::string> posts;
    };
    // The lines run in order on one object, so the permutation column is the state left after each
    // of them. Refused lines must change nothing: "/permutation 1 1" would otherwise have switched
    // it on. The integer 2 leaves the permutation off, as 0 does.
    Case const cases[] = {
        {"/mode householder", true, true, {}},
        {"/mode hadamard", false, true, {"when processing \"/mode \"hadamard\"\". Reason: cannot change mode to hadamard"}},
        {"/permutation 0", true, false, {}},
        {"/permutation 1", true, true, {}},
        {"/permutation 2", true, false, {}},
        {"/permutation", false, false, {"when processing \"/permutation\". Reason: wrong number of arguments (0 given), expects [boolean]"}},
        {"/permutation 1 1", false, false, {"when processing \"/permutation 1 1\". Reason: wrong number of arguments (2 given), expects [boolean]"}},
        {"/mode 3", false, false, {"when processing \"/mode 3\". Reason: not a string: 3 (expects [string])"}},
    };
    for (Case const& c : cases)
    {
        zsp::testing::MessageOutcome const outcome = Send(shuffle, c.line);
        EXPECT_EQ(outcome.handled, c.handled) << c.line;
        EXPECT_EQ(shuffle.IsPermutationEnabled(), c.permutation) << c.line;
        EXPECT_EQ(outcome.posts, c.posts) << c.line;
    }
    EXPECT_EQ(shuffle.GetMode(), Shuffle::Mode::Householder);

    // A float is not a boolean here; OSC true and false are.
    zsp::OscMessage asFloat(zsp::OscAddressPattern("/permutation"));
    // The permutation is off at this point, so an accepted 1.0 would show.
    asFloat.Add(1.0f);
    EXPECT_FALSE(Send(shuffle, asFloat).handled);
    EXPECT_FALSE(shuffle.IsPermutationEnabled());
    zsp::OscMessage asTrue(zsp::OscAddressPattern("/permutation"));
    asTrue.Add(true);
    EXPECT_TRUE(Send(shuffle, asTrue).handled);
    EXPECT_TRUE(shuffle.IsPermutationEnabled());

    Shuffle eight(8);
    zsp::testing::MessageOutcome const wrong = Send(eight, "/hadamard walsh");
    EXPECT_EQ(wrong.posts, std::vector<std::string>{"when processing \"/hadamard \"walsh\"\". Reason: invalid "
                                                    "ordering scheme : \"walsh\""});
    EXPECT_EQ(eight.GetHadamardOrderingName(), "natural");
}

TEST(ShuffleProcessor, StateAndDocumentation)
{
    Shuffle shuffle(12);
    shuffle.EnablePermutation(false);
    shuffle.SetHadamardOrdering("dyadic");
    // The mode is part of the state although it follows from the channel count, so the bundle
    // suits a processor with the same mode; a change of mode is refused, as the vocabulary test
    // shows.
    zsp::OscBundle const state = shuffle.GetCurrentStateAsOscBundle(false);
    std::vector<std::string> lines;
    for (auto const& element : state)
        lines.push_back(element.GetMessage()->ToString().GetStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"/mode \"mixed\"", "/permutation false", "/hadamard \"dyadic\""}));

    // The state is understood by a processor of the same size.
    Shuffle other(12);
    EXPECT_TRUE(other.ProcessOsc(state, zsp::MessageFlag(), false));
    EXPECT_FALSE(other.IsPermutationEnabled());
    EXPECT_EQ(other.GetHadamardOrderingName(), "dyadic");

    zsp::OscDocumentation const doc = shuffle.GetOscDocumentation(false);
    // Fatal, since entries 0 to 2 are read below. Further entries may follow them.
    ASSERT_GE(doc.GetNumEntries(), 3u);
    char const* const patterns[] = {"/mode", "/permutation", "/hadamard"};
    char const* const descriptions[] = {"set shuffling mode", "enable permutation of the channels",
                                        "set flavor of Hadamard processing"};
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(doc.GetEntry(i).GetPattenAsString(), patterns[i]);
        EXPECT_EQ(doc.GetEntry(i).description, descriptions[i]);
    }
    EXPECT_EQ(shuffle.GetMaxMspDocumentation().digest, "Random recombination of channels");
}

} // namespace
