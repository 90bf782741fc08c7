/*
 * Checks the transform against sign matrices built independently of it. Expected derives each
 * ordering's rows from Sylvester's matrix, while Measured recovers the matrix the transform really
 * applies by feeding it impulses, so the two can be compared exactly as integers. Literal sign
 * tables for eight channels back up both. Further tests cover arbitrary signal lengths, scaling,
 * sizes 0 frames and 1 channel, keyword lookup and the absence of allocations during processing.
 */
#include "dsp/ZspFastHadamardTransform.h"

#include "dsp/ZspSignalTestSupport.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

using zsp::AudioBuffer;
using zsp::BitReversal;
using zsp::FastHadamardTransform;
using zsp::String;

namespace
{

using Ordering = FastHadamardTransform::Ordering;
using SignMatrix = std::vector<std::vector<int>>;

// The matrix, length and edge-case tests loop over these, so an ordering added to the transform
// has to be listed here to be covered.
constexpr Ordering kOrderings[] = {FastHadamardTransform::NaturalOrdering, FastHadamardTransform::DyadicPaleyOrdering,
                                   FastHadamardTransform::SequencyWalshOrdering};

unsigned long Reversed(unsigned long i, unsigned int bits)
{
    // Moves bit b to position bits − 1 − b, one at a time, rather than by the doubling that
    // BitReversal uses, so that a mistake in one is not repeated in the other. With 3 bits, 6
    // (110) becomes 3 (011); with 0 bits the result is 0, as a single channel needs.
    unsigned long r = 0;
    for (unsigned int b = 0; b < bits; ++b)
        r |= ((i >> b) & 1ul) << (bits - 1 - b);
    return r;
}

// Sylvester's construction: H1 = [1], H2n = [[Hn, Hn], [Hn, −Hn]].
SignMatrix Sylvester(unsigned int n)
{
    // n = 1 returns this matrix as it is. The size doubles until it reaches n, so n must be a
    // power of two for the result to be n × n.
    SignMatrix h{{1}};
    for (unsigned int size = 1; size < n; size *= 2)
    {
        SignMatrix next(2 * size, std::vector<int>(2 * size));
        for (unsigned int r = 0; r < size; ++r)
            for (unsigned int c = 0; c < size; ++c)
            {
                next[r][c] = next[r][c + size] = next[r + size][c] = h[r][c];
                next[r + size][c + size] = -h[r][c];
            }
        h = next;
    }
    return h;
}

// The rows of the ordering, taken from Sylvester's matrix: natural as it is, dyadic at row
// rev(i), sequency at row rev(gray(i)).
SignMatrix Expected(unsigned int n, Ordering ordering)
{
    SignMatrix const h = Sylvester(n);
    // For a power of two the count of trailing zeros is its logarithm: 8 gives 3 and 1 gives 0.
    unsigned int const bits = static_cast<unsigned int>(std::countr_zero(n));
    SignMatrix rows(n);
    for (unsigned int i = 0; i < n; ++i)
    {
        // With n = 8, dyadic row 1 comes from row rev(1) = 4, ++++----. Sequency row 3 has the
        // Gray code 3 ^ 1 = 2, whose three bits read the same reversed, so it comes from row 2,
        // ++--++--.
        unsigned long source = i;
        if (ordering == FastHadamardTransform::DyadicPaleyOrdering)
            source = Reversed(i, bits);
        else if (ordering == FastHadamardTransform::SequencyWalshOrdering)
            source = Reversed(i ^ (i >> 1), bits);
        rows[i] = h[source];
    }
    return rows;
}

// The matrix the transform applies, read column by column from unit impulses.
SignMatrix Measured(FastHadamardTransform const& transform, bool inPlace)
{
    unsigned int const n = transform.GetSize();
    SignMatrix rows(n, std::vector<int>(n));
    for (unsigned int j = 0; j < n; ++j)
    {
        AudioBuffer<float> in(n, 3), out(n, 3);
        // With 1 on input j and 0 on all the others, output i at frame 0 is the matrix entry in
        // row i, column j. This relies on a new buffer holding zeros.
        in.GetChannel(j)[0] = 1.0f;
        if (inPlace)
        {
            transform.Process2D(in, 3);
            // Copied so that the reading loop below serves both overloads.
            out = in;
        }
        else
        {
            transform.Process2D(out, in, 3);
        }
        // The cast loses nothing while normalisation is off, as the outputs are then exactly 1 or
        // −1. A normalising transform of more than one channel would give values below 1 in
        // magnitude, which truncate to 0.
        for (unsigned int i = 0; i < n; ++i)
            rows[i][j] = static_cast<int>(out.GetChannel(i)[0]);
    }
    return rows;
}

std::string Signs(std::vector<int> const& row)
{
    std::string text;
    // Any value that is not positive prints as a minus, which is unambiguous for entries of ±1 but
    // would also hide a 0.
    for (int value : row)
        text += value > 0 ? '+' : '-';
    return text;
}

} // namespace

TEST(BitReversal, TablesReverseTheLowBits)
{
    EXPECT_EQ(BitReversal(8).GetTable(), (zsp::Vector<unsigned long>{0, 4, 2, 6, 1, 5, 3, 7}));
    EXPECT_EQ(BitReversal(1).GetTable(), (zsp::Vector<unsigned long>{0}));
    // Sizes from 2 to 1024, each entry compared with the bit-by-bit reversal.
    for (unsigned int bits = 1; bits <= 10; ++bits)
    {
        BitReversal const reversal(1ul << bits);
        for (unsigned long i = 0; i < (1ul << bits); ++i)
            ASSERT_EQ(reversal[i], Reversed(i, bits)) << bits << " " << i;
    }
}

TEST(FastHadamardTransform, SignTablesOfTheThreeOrderings)
{
    struct Table
    {
        Ordering ordering;
        std::vector<std::string> rows;
    };
    // Written out by hand rather than computed, so these rows would expose an error shared by
    // Expected and the transform. The same eight rows appear in each table, in a different order.
    for (Table const& table : {
             Table{FastHadamardTransform::NaturalOrdering,
                   {"++++++++", "+-+-+-+-", "++--++--", "+--++--+", "++++----", "+-+--+-+", "++----++", "+--+-++-"}},
             Table{FastHadamardTransform::SequencyWalshOrdering,
                   {"++++++++", "++++----", "++----++", "++--++--", "+--++--+", "+--+-++-", "+-+--+-+", "+-+-+-+-"}},
             Table{FastHadamardTransform::DyadicPaleyOrdering,
                   {"++++++++", "++++----", "++--++--", "++----++", "+-+-+-+-", "+-+--+-+", "+--++--+", "+--+-++-"}},
         })
    {
        // Names the ordering in a failure message, since the loop index alone does not tell which
        // table failed.
        SCOPED_TRACE(FastHadamardTransform::GetOrderingName(table.ordering).GetStdString());
        FastHadamardTransform const transform(8, table.ordering, false);
        SignMatrix const measured = Measured(transform, true);
        for (unsigned int i = 0; i < 8; ++i)
            EXPECT_EQ(Signs(measured[i]), table.rows[i]) << i;
    }
}

TEST(FastHadamardTransform, EveryOrderingIsARowPermutationOfSylvestersMatrix)
{
    for (unsigned int n : {1u, 2u, 4u, 8u, 16u, 32u, 64u})
        for (Ordering ordering : kOrderings)
        {
            SCOPED_TRACE(std::to_string(n) + " " + FastHadamardTransform::GetOrderingName(ordering).GetStdString());
            FastHadamardTransform const transform(n, ordering, false);
            // One channel needs no stage, 64 channels need six.
            EXPECT_EQ(transform.GetNumStages(), std::countr_zero(n));
            SignMatrix const expected = Expected(n, ordering);
            // Both overloads are measured because they take different routes: in natural ordering
            // the two-buffer form reads its first stage from the input, in the others it copies
            // first.
            EXPECT_EQ(Measured(transform, true), expected);
            EXPECT_EQ(Measured(transform, false), expected);

            // Orthogonal: H Hᵀ = N I.
            for (unsigned int a = 0; a < n; ++a)
                for (unsigned int b = 0; b < n; ++b)
                {
                    // Computed on the expected matrix in integers, so the test is exact; the
                    // comparisons above tie the result to the transform itself.
                    int dot = 0;
                    for (unsigned int k = 0; k < n; ++k)
                        dot += expected[a][k] * expected[b][k];
                    ASSERT_EQ(dot, a == b ? static_cast<int>(n) : 0);
                }

            // Sequency row i changes sign exactly i times.
            if (ordering == FastHadamardTransform::SequencyWalshOrdering)
                for (unsigned int i = 0; i < n; ++i)
                {
                    // For n = 8, row 0 is all plus with no change and row 7 alternates with seven.
                    unsigned int changes = 0;
                    for (unsigned int k = 1; k < n; ++k)
                        changes += expected[i][k] != expected[i][k - 1];
                    EXPECT_EQ(changes, i);
                }
        }
}

TEST(FastHadamardTransform, SignalsOfAnyLengthMatchTheMatrixProduct)
{
    // Lengths that are not multiples of the vector width or of the pass length.
    for (unsigned int n : {4u, 16u, 64u})
        for (Ordering ordering : kOrderings)
            for (unsigned long frames : {1ul, 7ul, 129ul, 300ul})
            {
                // 1 and 7 frames stay below the eight-sample vector step and use just the scalar
                // loop. 129 leaves a second pass of one frame, and 300 ends with a pass of 44,
                // five vector steps and four single samples.
                SCOPED_TRACE(std::to_string(n) + " " + std::to_string(frames));
                FastHadamardTransform const transform(n, ordering, false);
                SignMatrix const h = Expected(n, ordering);
                AudioBuffer<float> in(n + 1, frames); // one more channel: left alone
                zsp::testing::FillRandom(in, n + static_cast<unsigned int>(frames));
                AudioBuffer<float> out(n + 1, frames);
                // A recognisable value, so that a write to the extra channel would show.
                zsp::testing::Fill(out, 42.0f);
                transform.Process2D(out, in, frames);
                // Works on a copy because `in` is still needed below as the input of the matrix
                // product.
                AudioBuffer<float> inPlace = in;
                transform.Process2D(inPlace, frames);
                for (unsigned int i = 0; i < n; ++i)
                    for (unsigned long t = 0; t < frames; ++t)
                    {
                        // The reference is summed in double precision, so the tolerance has to
                        // cover little more than the float rounding of the butterflies.
                        double expected = 0.0;
                        for (unsigned int j = 0; j < n; ++j)
                            expected += h[i][j] * static_cast<double>(in.GetChannel(j)[t]);
                        ASSERT_NEAR(out.GetChannel(i)[t], expected, 1e-5);
                        // Exact equality is right here: both overloads perform the same additions
                        // in the same order on the same values, so even the rounding agrees.
                        ASSERT_EQ(inPlace.GetChannel(i)[t], out.GetChannel(i)[t]);
                    }
                EXPECT_EQ(out.GetChannel(n)[0], 42.0f);
                EXPECT_EQ(inPlace.GetChannel(n)[frames - 1], in.GetChannel(n)[frames - 1]);
            }
}

TEST(FastHadamardTransform, EdgeCases)
{
    // N = 2, natural: (1, 0) → (1, 1) and (0, 1) → (1, −1).
    FastHadamardTransform const two(2, FastHadamardTransform::NaturalOrdering, false);
    // The two frames carry one unit vector each, so a single call checks both columns of the
    // matrix.
    AudioBuffer<float> pair(2, 2);
    pair.GetChannel(0)[0] = 1.0f;
    pair.GetChannel(1)[1] = 1.0f;
    two.Process2D(pair, 2);
    EXPECT_EQ(pair.GetChannel(0)[0], 1.0f);
    EXPECT_EQ(pair.GetChannel(1)[0], 1.0f);
    EXPECT_EQ(pair.GetChannel(0)[1], 1.0f);
    EXPECT_EQ(pair.GetChannel(1)[1], -1.0f);

    // N = 4, sequency, 1 on input 1: +1, +1, −1, −1.
    FastHadamardTransform const four(4, FastHadamardTransform::SequencyWalshOrdering, false);
    // Reversal moves the impulse to channel 2. Stage 0 then gives 1 on channel 0 and −1 on channel
    // 2. In stage 1 the first group yields 1, 1; the second, with its outputs exchanged, yields −1
    // − 0 and −1 + 0.
    AudioBuffer<float> impulse(4, 1);
    impulse.GetChannel(1)[0] = 1.0f;
    four.Process2D(impulse, 1);
    EXPECT_EQ((std::vector<float>{impulse.GetChannel(0)[0], impulse.GetChannel(1)[0], impulse.GetChannel(2)[0],
                                  impulse.GetChannel(3)[0]}),
              (std::vector<float>{1, 1, -1, -1}));

    for (Ordering ordering : kOrderings)
    {
        FastHadamardTransform const transform(8, ordering, false);
        // A constant on channel 0 alone reaches every output unchanged.
        AudioBuffer<float> single(8, 16);
        // Column 0 of the matrix is all +1 in each ordering, so no output changes sign.
        std::fill(single.GetChannel(0), single.GetChannel(0) + 16, 0.5f);
        transform.Process2D(single, 16);
        for (unsigned int c = 0; c < 8; ++c)
            EXPECT_EQ(single.GetChannel(c)[15], 0.5f);
        // The same constant on every channel: N times it on output 0, silence elsewhere.
        AudioBuffer<float> all(8, 16);
        // Row 0 adds all eight inputs, 8 × 0.5 = 4. Every other row has four plus and four minus
        // signs, which cancel without rounding error for this constant.
        zsp::testing::Fill(all, 0.5f);
        transform.Process2D(all, 16);
        EXPECT_EQ(all.GetChannel(0)[3], 4.0f);
        for (unsigned int c = 1; c < 8; ++c)
            EXPECT_EQ(all.GetChannel(c)[3], 0.0f);
    }

    // Natural twice multiplies by N; with the normalisation flag (1/√N) the transform is its own
    // inverse.
    FastHadamardTransform transform(16, FastHadamardTransform::NaturalOrdering, false);
    AudioBuffer<float> signal(16, 40);
    zsp::testing::FillRandom(signal, 5);
    // Each pass multiplies by the same symmetric matrix H, and H H = 16 I, so two passes return
    // the signal 16 times as large.
    AudioBuffer<float> twice = signal;
    transform.Process2D(twice, 40);
    transform.Process2D(twice, 40);
    for (unsigned int c = 0; c < 16; ++c)
        for (unsigned long t = 0; t < 40; ++t)
            ASSERT_NEAR(twice.GetChannel(c)[t], 16.0f * signal.GetChannel(c)[t], 1e-5);
    // Holds 1/N although normalisation is still off; the flag decides whether a gain is applied,
    // not what this returns.
    EXPECT_EQ(transform.GetScale(), 1.0f / 16.0f);
    transform.ApplyNormalizationScaling(true);
    // Each pass now also multiplies by 1/√16 = 0.25, and the two gains together cancel the factor
    // 16.
    AudioBuffer<float> normalised = signal;
    transform.Process2D(normalised, 40);
    transform.Process2D(normalised, 40);
    for (unsigned int c = 0; c < 16; ++c)
        for (unsigned long t = 0; t < 40; ++t)
            ASSERT_NEAR(normalised.GetChannel(c)[t], signal.GetChannel(c)[t], 1e-6);

    // N = 1: in place nothing changes, otherwise a copy.
    FastHadamardTransform const one(1, FastHadamardTransform::DyadicPaleyOrdering, false);
    // With one channel there are no stages and the reversal table maps 0 to itself, so the dyadic
    // path reduces to the copy made by the two-buffer overload.
    AudioBuffer<float> source(1, 4), target(1, 4);
    zsp::testing::Fill(source, 0.25f);
    one.Process2D(source, 4);
    one.Process2D(target, source, 4);
    EXPECT_EQ(target.GetChannel(0)[3], 0.25f);

    // No frames: nothing written.
    AudioBuffer<float> untouched(4, 4);
    zsp::testing::Fill(untouched, 3.0f);
    FastHadamardTransform const natural(4);
    // Zero frames return before any channel is looked up, which is why `source`, with its single
    // channel, can be passed to a transform of four.
    natural.Process2D(untouched, 0);
    natural.Process2D(untouched, source, 0);
    EXPECT_EQ(untouched.GetChannel(1)[0], 3.0f);

    // Resizing rebuilds the tables.
    transform.SetSize(32);
    // 32 = 2^5; the reciprocal of a power of two is exact in float, so the scale can be compared
    // for equality.
    EXPECT_EQ(transform.GetNumStages(), 5);
    EXPECT_EQ(transform.GetScale(), 1.0f / 32.0f);
}

TEST(FastHadamardTransform, OrderingKeywords)
{
    struct Key
    {
        char const* name;
        Ordering ordering;
    };
    // Short and long keys, in mixed case and with quotes that are part of the string, must all
    // find their ordering.
    for (Key const& key : {Key{"natural", FastHadamardTransform::NaturalOrdering},
                           Key{"NATURALORDERING", FastHadamardTransform::NaturalOrdering},
                           Key{"\"Dyadic\"", FastHadamardTransform::DyadicPaleyOrdering},
                           Key{"dyadicpaleyordering", FastHadamardTransform::DyadicPaleyOrdering},
                           Key{"Sequency", FastHadamardTransform::SequencyWalshOrdering},
                           Key{"\"SequencyWalshOrdering\"", FastHadamardTransform::SequencyWalshOrdering}})
        EXPECT_EQ(FastHadamardTransform::GetOrdering(String(key.name)), key.ordering) << key.name;

    EXPECT_EQ(FastHadamardTransform::GetOrderingName(FastHadamardTransform::DyadicPaleyOrdering), "dyadic");
    EXPECT_EQ(FastHadamardTransform::GetOrderingName(FastHadamardTransform::NaturalOrdering), "natural");
    EXPECT_EQ(FastHadamardTransform::GetOrderingName(FastHadamardTransform::SequencyWalshOrdering), "sequency");
    // The enumeration has a fixed underlying type, so casting 7 to it is well defined even though
    // no enumerator has that value.
    EXPECT_EQ(FastHadamardTransform::GetOrderingName(static_cast<Ordering>(7)), "");
    // The names follow the order in which getOrderingMap adds them, so reordering those calls
    // would fail here.
    EXPECT_EQ(FastHadamardTransform::getOrderingMap().GetUniqueListOfKeys(String(", "), true),
              "natural, dyadic, sequency");

    FastHadamardTransform transform(4, FastHadamardTransform::DyadicPaleyOrdering, false);
    zsp::testing::ThrownException const thrown = zsp::testing::CatchException([&] { transform.SetOrdering(String("walsh")); });
    EXPECT_TRUE(thrown.thrown);
    EXPECT_EQ(thrown.text, "invalid ordering scheme : \"walsh\"");
    EXPECT_EQ(thrown.file, "ZspFastHadamardTransform");
    // The failed lookup must not have disturbed the ordering given at construction.
    EXPECT_EQ(transform.GetOrdering(), FastHadamardTransform::DyadicPaleyOrdering);
    transform.SetOrdering(String("sequency"));
    EXPECT_EQ(transform.GetOrdering(), FastHadamardTransform::SequencyWalshOrdering);

    // Values other than 1 and 2 transform in sequency order.
    FastHadamardTransform const other(8, static_cast<Ordering>(5), false);
    EXPECT_EQ(Measured(other, true), Expected(8, FastHadamardTransform::SequencyWalshOrdering));
}

TEST(FastHadamardTransform, ProcessingDoesNotAllocate)
{
    AudioBuffer<float> in(64, 256), out(64, 256);
    zsp::testing::FillRandom(in, 9);
    // Normalisation is on here so that the gain step is counted too; the sequency transform adds
    // the copy and the channel permutation.
    FastHadamardTransform const natural(64, FastHadamardTransform::NaturalOrdering, true);
    FastHadamardTransform const sequency(64, FastHadamardTransform::SequencyWalshOrdering, false);
    // Created after the buffers and transforms, whose own allocations must not be counted.
    zsp::testing::AllocationCounter const counter;
    natural.Process2D(out, in, 256);
    natural.Process2D(out, 256);
    sequency.Process2D(out, in, 256);
    sequency.Process2D(out, 256);
    EXPECT_EQ(counter.GetCount(), 0u);
}
