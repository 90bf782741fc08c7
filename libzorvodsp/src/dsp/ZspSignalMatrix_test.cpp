#include "dsp/ZspSignalMatrix.h"

#include "dsp/ZspMatrixMixing.h"
#include "dsp/ZspSignalTestSupport.h"
#include "math/ZspArray.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using zsp::AudioBuffer;
using zsp::AudioBufferBase;
using zsp::AudioBufferReference;
using zsp::Immediateness;
using zsp::MessageFlag;
using zsp::SignalMatrix;
using zsp::String;
using zsp::testing::Send;

namespace
{

using Texts = std::vector<std::string>;
constexpr Immediateness kNow = Immediateness::Immediate;
constexpr Immediateness kRamped = Immediateness::Ramped;

// out[j][t] = Σ_i gain(i → j) · in[i][t] in double precision; gains at most `skipBelow` in
// magnitude are left out.
std::vector<std::vector<double>> ReferenceMix(std::vector<double> const& gains, AudioBufferBase<float> const& in,
                                              unsigned int numOutputs, double skipBelow)
{
    std::vector<std::vector<double>> out(numOutputs, std::vector<double>(in.GetNumSamples(), 0.0));
    for (unsigned int i = 0; i < in.GetNumChannels(); ++i)
        for (unsigned int j = 0; j < numOutputs; ++j)
        {
            double const g = gains[i * numOutputs + j];
            if (std::fabs(g) <= skipBelow)
                continue;
            for (unsigned long t = 0; t < in.GetNumSamples(); ++t)
                out[j][t] += g * in.GetChannel(i)[t];
        }
    return out;
}

double MaxError(AudioBufferBase<float> const& out, std::vector<std::vector<double>> const& reference,
                std::vector<std::vector<double>> const& offset = {})
{
    double error = 0.0;
    for (unsigned int j = 0; j < reference.size(); ++j)
        for (unsigned long t = 0; t < reference[j].size(); ++t)
        {
            double const expected = reference[j][t] + (offset.empty() ? 0.0 : offset[j][t]);
            error = std::max(error, std::fabs(out.GetChannel(j)[t] - expected));
        }
    return error;
}

// Sets every gain at once and lets one period pass, so that the matrix is steady and has chosen
// its mixing path.
void SetSteady(SignalMatrix& matrix, std::vector<double> const& gains)
{
    for (unsigned int i = 0; i < matrix.GetNumRows(); ++i)
        for (unsigned int j = 0; j < matrix.GetNumColumns(); ++j)
            matrix.SetGain(i, j, gains[i * matrix.GetNumColumns() + j], kNow);
    AudioBuffer<float> in(matrix.GetNumRows(), static_cast<unsigned long>(matrix.GetRampLength()));
    AudioBuffer<float> out(matrix.GetNumColumns(), in.GetNumSamples());
    matrix.Process(out, in);
    ASSERT_FALSE(matrix.HaveGainsChanged());
}

// Uniform gains in [−1, 1), round(negligibleShare × count) of them 0, in random places.
std::vector<double> RandomGains(unsigned int count, double negligibleShare, unsigned int seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    unsigned int const zeros = static_cast<unsigned int>(std::lround(negligibleShare * count));
    std::vector<double> gains(count);
    for (unsigned int k = 0; k < count; ++k)
        gains[k] = k < zeros ? 0.0 : uniform(generator);
    std::shuffle(gains.begin(), gains.end(), generator);
    return gains;
}

// The output of a 1 × 1 matrix fed with ones, `total` samples cut into blocks of `blockSize`;
// `before(t)` runs ahead of the block that starts at sample t.
std::vector<float> RunOnes(SignalMatrix& matrix, unsigned long total, unsigned long blockSize,
                           std::function<void(unsigned long)> const& before = {})
{
    std::vector<float> result;
    AudioBuffer<float> in(1, blockSize);
    AudioBuffer<float> out(1, blockSize);
    zsp::testing::Fill(in, 1.0f);
    for (unsigned long t = 0; t < total; t += blockSize)
    {
        if (before)
            before(t);
        matrix.Process(out, in);
        result.insert(result.end(), out.GetChannel(0), out.GetChannel(0) + blockSize);
    }
    result.resize(total);
    return result;
}

} // namespace

TEST(SignalMatrix, MixesLikeTheDoublePrecisionSumOnEveryPath)
{
    struct Case
    {
        unsigned int inputs, outputs;
        double negligibleShare;
        bool product; // path expected in the steady state
    };
    for (Case const c : {Case{16, 16, 0.0, true}, Case{5, 3, 0.1, true}, Case{16, 16, 0.5, false},
                         Case{3, 7, 0.3, false}, Case{1, 4, 0.0, true}})
    {
        SCOPED_TRACE(std::to_string(c.inputs) + "x" + std::to_string(c.outputs));
        SignalMatrix matrix(c.inputs, c.outputs);
        matrix.Configure(48000, 300, true);
        std::vector<double> const gains = RandomGains(c.inputs * c.outputs, c.negligibleShare, c.inputs * 31 + c.outputs);
        SetSteady(matrix, gains);
        EXPECT_EQ(matrix.IsUsingMatrixProduct(), c.product);

        AudioBuffer<float> in(c.inputs, 300);
        zsp::testing::FillRandom(in, 7);
        AudioBuffer<float> out(c.outputs, 300);
        zsp::testing::Fill(out, 99.0f);
        matrix.Process(out, in);
        auto const reference = ReferenceMix(gains, in, c.outputs, 0.0);
        EXPECT_LT(MaxError(out, reference), 1e-5);

        // ProcessAdding adds the same mix to what the outputs hold.
        AudioBuffer<float> previous(c.outputs, 300);
        zsp::testing::FillRandom(previous, 8);
        AudioBuffer<float> sum = previous;
        matrix.ProcessAdding(sum, in);
        std::vector<std::vector<double>> before(c.outputs, std::vector<double>(300));
        for (unsigned int j = 0; j < c.outputs; ++j)
            for (unsigned long t = 0; t < 300; ++t)
                before[j][t] = previous.GetChannel(j)[t];
        EXPECT_LT(MaxError(sum, reference, before), 1e-5);
    }
}

TEST(SignalMatrix, ProductAndCellPathsDifferOnlyInNegligibleGains)
{
    // Eight significant gains of nine: product, which also applies the ninth, a negligible one.
    std::vector<double> const gains{0.5, -0.25, 5e-5, 1.0, 0.3, -0.7, 0.2, 0.9, -0.4};
    SignalMatrix matrix(3, 3);
    matrix.Configure(48000, 64, true);
    SetSteady(matrix, gains);
    EXPECT_TRUE(matrix.IsUsingMatrixProduct());

    AudioBuffer<float> in(3, 64);
    zsp::testing::FillRandom(in, 3);
    AudioBuffer<float> out(3, 64);
    matrix.Process(out, in);
    EXPECT_LT(MaxError(out, ReferenceMix(gains, in, 3, 0.0)), 1e-6); // the tiny gain counts

    // The same buffers seen through a non-contiguous view: cells, skipping the tiny gain.
    std::vector<float> inStorage(3 * 80), outStorage(3 * 80);
    AudioBufferReference<float> inView, outView;
    inView.Resize(3, 64);
    outView.Resize(3, 64);
    for (unsigned int c = 0; c < 3; ++c)
    {
        std::copy(in.GetChannel(c), in.GetChannel(c) + 64, inStorage.data() + c * 80);
        inView.SetChannel(c, inStorage.data() + c * 80);
        outView.SetChannel(c, outStorage.data() + c * 80);
    }
    ASSERT_FALSE(inView.AreChannelsContiguous());
    matrix.Process(outView, inView);
    EXPECT_LT(MaxError(outView, ReferenceMix(gains, in, 3, 1e-4)), 1e-6);
    EXPECT_GT(MaxError(outView, ReferenceMix(gains, in, 3, 0.0)), 1e-6);

    // Three significant gains of four is exactly 75 %: not more, so cells; four of four: product.
    SignalMatrix square(2, 2);
    square.Configure(48000, 64, true);
    SetSteady(square, {0.5, 0.0, 0.25, 1.0});
    EXPECT_FALSE(square.IsUsingMatrixProduct());
    SetSteady(square, {0.5, 0.1, 0.25, 1.0});
    EXPECT_TRUE(square.IsUsingMatrixProduct());
}

TEST(SignalMatrix, ARampWaitsOnePeriodThenLandsOnItsTarget)
{
    // 30 ms at 48 kHz: periods of 1440 samples. A ramped change while steady holds the old gain
    // for a full period, then rises and reaches the target on the 2880th sample; block
    // boundaries inside the period cut the line into pieces.
    for (unsigned long blockSize : {1ul, 7ul, 64ul, 441ul, 1440ul, 5000ul})
    {
        SCOPED_TRACE(blockSize);
        SignalMatrix matrix(1, 1);
        matrix.Configure(48000, static_cast<unsigned int>(blockSize), true);
        ASSERT_EQ(matrix.GetRampLength(), 1440);
        SetSteady(matrix, {0.0});
        matrix.SetGain(0, 0, 1.0, kRamped);
        std::vector<float> const out = RunOnes(matrix, 5000, blockSize);
        for (unsigned long t = 0; t < out.size(); ++t)
            ASSERT_NEAR(out[t], zsp::testing::ChunkedRampGain(t, blockSize, 1440, 1440, 0.0, 1.0), 2e-5) << t;
        EXPECT_EQ(out[1439], 0.0f);
        if (blockSize > 1)
        {
            EXPECT_EQ(out[1440], 0.0f); // a piece starts at the gain of its position
        }
        EXPECT_LT(out[2878], 1.0f);
        EXPECT_NEAR(out[2879], 1.0f, 1e-5);
        EXPECT_EQ(out[2880], 1.0f);
        EXPECT_FALSE(matrix.HaveGainsChanged());
    }
    // A period split in two pieces: both sides of the cut carry the same gain.
    SignalMatrix matrix(1, 1);
    matrix.Configure(48000, 720, true);
    SetSteady(matrix, {0.0});
    matrix.SetGain(0, 0, 1.0, kRamped);
    std::vector<float> const out = RunOnes(matrix, 2880, 720);
    EXPECT_NEAR(out[2159], out[2160], 1e-5); // neighbours inside a piece differ by 1/1440
    EXPECT_NEAR(out[2160], 0.5f, 1e-5);
    EXPECT_NEAR(out[2161] - out[2160], 1.0 / 1440.0 * 720.0 / 719.0, 1e-5);
}

TEST(SignalMatrix, ManyCellsRampExactlyAsEachCellAlone)
{
    // 3 inputs onto 11 outputs, gains to and from zero, unchanged and ramping cells in every row,
    // through the whole ramp period: each output is, to the bit, the sum over the inputs in
    // order of what a 1 × 1 matrix per cell gives.
    constexpr unsigned int kRows = 3;
    constexpr unsigned int kColumns = 11;
    std::vector<double> before = RandomGains(kRows * kColumns, 0.3, 7);
    std::vector<double> after = RandomGains(kRows * kColumns, 0.3, 8);
    for (unsigned int k = 0; k < before.size(); k += 4)
        after[k] = before[k];
    for (unsigned long blockSize : {100ul, 1ul})
    {
        SCOPED_TRACE(blockSize);
        SignalMatrix matrix(kRows, kColumns);
        matrix.Configure(48000, static_cast<unsigned int>(blockSize), true);
        SetSteady(matrix, before);
        std::vector<std::unique_ptr<SignalMatrix>> cells;
        for (unsigned int k = 0; k < before.size(); ++k)
        {
            cells.push_back(std::make_unique<SignalMatrix>(1, 1));
            cells.back()->Configure(48000, static_cast<unsigned int>(blockSize), true);
            SetSteady(*cells.back(), {before[k]});
        }
        for (unsigned int k = 0; k < before.size(); ++k)
        {
            matrix.SetGain(k / kColumns, k % kColumns, after[k], kRamped);
            cells[k]->SetGain(0, 0, after[k], kRamped);
        }
        AudioBuffer<float> in(kRows, blockSize);
        AudioBuffer<float> out(kColumns, blockSize);
        AudioBuffer<float> cellOut(1, blockSize);
        AudioBufferReference<float> cellIn;
        cellIn.Resize(1, blockSize);
        // Through the end of the ramping period (sample 2880), while both are ramped mixes.
        for (unsigned long t = 0; t < 2900; t += blockSize)
        {
            for (unsigned int i = 0; i < kRows; ++i)
                for (unsigned long n = 0; n < blockSize; ++n)
                    in.GetChannel(i)[n] = std::sin(0.01f * static_cast<float>((t + n) * (i + 1)));
            matrix.Process(out, in);
            std::vector<float> expected(kColumns * blockSize, 0.0f);
            for (unsigned int k = 0; k < before.size(); ++k)
            {
                cellIn.SetChannel(0, in.GetChannel(k / kColumns));
                cells[k]->Process(cellOut, cellIn);
                for (unsigned long n = 0; n < blockSize; ++n)
                    expected[(k % kColumns) * blockSize + n] += cellOut.GetChannel(0)[n];
            }
            for (unsigned int j = 0; j < kColumns; ++j)
                for (unsigned long n = 0; n < blockSize; ++n)
                    ASSERT_EQ(out.GetChannel(j)[n], expected[j * blockSize + n]) << "output " << j << ", sample " << t + n;
        }
        EXPECT_FALSE(matrix.HaveGainsChanged());
    }
}

namespace
{

// Gains before and after a change for a few matrix shapes the ramped mix lays out differently.
struct RampCase
{
    char const* name;
    unsigned int rows;
    unsigned int columns;
    std::vector<double> before;
    std::vector<double> after;
    bool byLanes;          // the layout expected while the change ramps
    unsigned int inputs;   // channels of the input buffer (rows past them add nothing)
    unsigned int outputs;  // channels of the output buffer
    bool infiniteInput;    // the second input is infinite in its first samples
};

std::vector<RampCase> RampCases()
{
    std::vector<RampCase> cases;
    {
        // Rows of a few ramps, constant and silent cells among them, so that ramps of several
        // rows wait together while constant cells of later rows add into the same outputs.
        RampCase c{"dense 6 x 4", 6, 4, RandomGains(24, 0.25, 21), RandomGains(24, 0.25, 22), false, 6, 4, false};
        for (unsigned int k = 2; k < c.before.size(); k += 5)
            c.after[k] = c.before[k];
        cases.push_back(c);
    }
    {
        // A panner's matrix: every gain significant, a quarter of the rows (sources) ramping;
        // 19 outputs leave a partial group of eight, and the buffers have fewer channels.
        RampCase c{"dense 20 x 19, a quarter moving", 20, 19, RandomGains(380, 0.0, 23), {}, true, 18, 17, false};
        c.after = c.before;
        std::vector<double> const moved = RandomGains(380, 0.0, 24);
        for (unsigned int i = 0; i < 20; i += 4)
            for (unsigned int j = 0; j < 19; ++j)
                c.after[i * 19 + j] = moved[i * 19 + j];
        cases.push_back(c);
    }
    {
        // Vector-base panning: two loudspeakers per source, a quarter of the sources moving to
        // the next pair: few cells, spread over the outputs.
        RampCase c{"sparse 20 x 19", 20, 19, std::vector<double>(380, 0.0), {}, false, 20, 19, false};
        for (unsigned int i = 0; i < 20; ++i)
        {
            c.before[i * 19 + i % 19] = 0.8;
            c.before[i * 19 + (i + 1) % 19] = 0.6;
        }
        c.after = c.before;
        for (unsigned int i = 0; i < 20; i += 4)
        {
            c.after[i * 19 + i % 19] = 0.0;
            c.after[i * 19 + (i + 1) % 19] = 0.7;
            c.after[i * 19 + (i + 2) % 19] = 0.7;
        }
        cases.push_back(c);
    }
    {
        // Near-field ambisonics: one row per order feeding the components of that order (one
        // cell per output, every one ramping), an infinite input that must reach only its own
        // outputs.
        RampCase c{"one cell per output, 4 x 16", 4, 16, std::vector<double>(64, 0.0), {}, true, 4, 16, true};
        c.after = c.before;
        std::vector<double> const b = RandomGains(64, 0.0, 25);
        std::vector<double> const a = RandomGains(64, 0.0, 26);
        for (unsigned int n = 0; n < 4; ++n)
            for (unsigned int j = n * n; j < (n + 1) * (n + 1); ++j)
            {
                c.before[n * 16 + j] = b[n * 16 + j];
                c.after[n * 16 + j] = a[n * 16 + j];
            }
        cases.push_back(c);
    }
    return cases;
}

bool SameBits(float a, float b)
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

} // namespace

TEST(SignalMatrix, RampedCellsAddExactlyWhatMulRampAddAdds)
{
    // Block sizes that divide the 1440-sample period: every block of the ramping period adds, to
    // the bit, what Array::MulRampAdd (the running-sum ramp) and Array::MulAdd add for each cell
    // in row order over the block's piece of the line, whichever layout the mix takes.
    for (RampCase const& c : RampCases())
        for (unsigned long blockSize : {1ul, 3ul, 5ul, 9ul, 32ul, 45ul, 96ul})
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(blockSize);
            SignalMatrix matrix(c.rows, c.columns);
            matrix.Configure(48000, static_cast<unsigned int>(blockSize), true);
            ASSERT_EQ(matrix.GetRampLength(), 1440);
            SetSteady(matrix, c.before);
            for (unsigned int k = 0; k < c.before.size(); ++k)
                matrix.SetGain(k / c.columns, k % c.columns, c.after[k], kRamped);
            AudioBuffer<float> in(c.inputs, blockSize);
            AudioBuffer<float> out(c.outputs, blockSize);
            AudioBuffer<float> expected(c.outputs, blockSize);
            for (unsigned long t = 0; t < 2880; t += blockSize)
            {
                for (unsigned int i = 0; i < c.inputs; ++i)
                    for (unsigned long n = 0; n < blockSize; ++n)
                        in.GetChannel(i)[n] = c.infiniteInput && i == 1 && t + n < 1500
                                                  ? std::numeric_limits<float>::infinity()
                                                  : std::cos(0.013f * static_cast<float>((t + n) * (i + 2)));
                matrix.Process(out, in);
                if (t < 1440)
                    continue; // the old gains held for a period
                ASSERT_EQ(matrix.IsRampingByLanes(), c.byLanes);
                double const position = static_cast<double>(t - 1440);
                expected.Zero();
                for (unsigned int k = 0; k < c.before.size(); ++k)
                {
                    if (k / c.columns >= c.inputs || k % c.columns >= c.outputs)
                        continue;
                    double const a = c.before[k];
                    double const b = c.after[k];
                    float* const o = expected.GetChannel(k % c.columns);
                    float const* const x = in.GetChannel(k / c.columns);
                    if (std::fabs(b - a) > SignalMatrix::kGainTolerance)
                    {
                        double const step = (b - a) * (1.0 / 1440.0);
                        zsp::Array::MulRampAdd(o, x, static_cast<float>(a + step * position),
                                               static_cast<float>(a + step * (position + static_cast<double>(blockSize))),
                                               blockSize);
                    }
                    else if (std::fabs(b) > zsp::MatrixMixing::kNegligibleGain)
                    {
                        zsp::Array::MulAdd(o, x, static_cast<float>(b), blockSize);
                    }
                }
                for (unsigned int j = 0; j < c.outputs; ++j)
                    for (unsigned long n = 0; n < blockSize; ++n)
                        ASSERT_TRUE(SameBits(out.GetChannel(j)[n], expected.GetChannel(j)[n]))
                            << out.GetChannel(j)[n] << " for " << expected.GetChannel(j)[n] << ", output " << j
                            << ", sample " << t + n;
            }
        }
}

TEST(SignalMatrix, ChangesDuringAPeriodWaitForItsEnd)
{
    SignalMatrix matrix(1, 1);
    matrix.Configure(48000, 100, true);
    SetSteady(matrix, {0.0});
    std::vector<float> const out = RunOnes(matrix, 6000, 100, [&](unsigned long t) {
        if (t == 0)
            matrix.SetGain(0, 0, 1.0, kRamped);
        if (t == 2000)
        {
            matrix.SetGain(0, 0, 0.8, kRamped); // overwritten before the boundary
            matrix.SetGain(0, 0, 0.5, kRamped);
        }
    });
    for (unsigned long t = 0; t < out.size(); ++t)
    {
        double const expected = t < 2880 ? zsp::testing::ChunkedRampGain(t, 100, 1440, 1440, 0.0, 1.0)
                                         : zsp::testing::ChunkedRampGain(t, 100, 2880, 1440, 1.0, 0.5);
        ASSERT_NEAR(out[t], expected, 2e-5) << t;
    }
    EXPECT_EQ(matrix.GetCurrentGain(0, 0), 0.5);
    EXPECT_FALSE(matrix.HaveGainsChanged());
}

TEST(SignalMatrix, ImmediateChangesAndZeroRampTime)
{
    SignalMatrix matrix(2, 2);
    matrix.Configure(48000, 64, true);
    SetSteady(matrix, {0, 0, 0, 0});

    // Flag 1: heard from the next block, without ramp.
    EXPECT_TRUE(Send(matrix, "/row/2/col/1 0.5", MessageFlag(1)).handled);
    EXPECT_EQ(matrix.GetCurrentGain(1, 0), 0.5);
    AudioBuffer<float> in(2, 64), out(2, 64);
    zsp::testing::Fill(in, 1.0f);
    matrix.Process(out, in);
    for (unsigned long t = 0; t < 64; ++t)
        ASSERT_EQ(out.GetChannel(0)[t], 0.5f);

    // Flag 0 ramps: current still the old value.
    EXPECT_TRUE(Send(matrix, "/row/1/col/1 1").handled);
    EXPECT_EQ(matrix.GetPendingGain(0, 0), 1.0);
    EXPECT_EQ(matrix.GetCurrentGain(0, 0), 0.0);

    // "/ramp/time 0" makes the pending gains current at once; afterwards changes are immediate.
    EXPECT_TRUE(Send(matrix, "/ramp/time 0").handled);
    EXPECT_EQ(matrix.GetRampLength(), 0);
    EXPECT_EQ(matrix.GetCurrentGain(0, 0), 1.0);
    matrix.SetGain(1, 1, -1.0, kRamped);
    EXPECT_EQ(matrix.GetCurrentGain(1, 1), -1.0);
    matrix.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[0], 1.5f);
    EXPECT_EQ(out.GetChannel(1)[63], -1.0f);

    // Negative and NaN times count as 0; 10 ms gives 480 samples.
    matrix.SetRampTime(SignalMatrix::Milliseconds(-5));
    EXPECT_EQ(matrix.GetRampTime().count(), 0.0);
    matrix.SetRampTime(SignalMatrix::Milliseconds(std::nan("")));
    EXPECT_EQ(matrix.GetRampLength(), 0);
    EXPECT_TRUE(Send(matrix, "/ramp/time 10.01").handled);
    EXPECT_EQ(matrix.GetRampLength(), 480);
}

TEST(SignalMatrix, WithoutConnectedInletsSilenceAndTheRampStandsStill)
{
    SignalMatrix matrix(2, 1);
    matrix.Configure(48000, 64, true);
    SetSteady(matrix, {1.0, 1.0});
    matrix.SetGain(0, 0, 0.0, kRamped);
    AudioBuffer<float> in(2, 64), out(1, 64);
    zsp::testing::Fill(in, 1.0f);
    matrix.Process(out, in);
    EXPECT_EQ(matrix.GetRampPosition(), 64);

    zsp::testing::Connect(matrix, {0, 0, 1});
    zsp::testing::Fill(out, 3.0f);
    matrix.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[10], 0.0f);
    EXPECT_EQ(matrix.GetRampPosition(), 64);
    zsp::testing::Fill(out, 3.0f);
    matrix.ProcessAdding(out, in);
    EXPECT_EQ(out.GetChannel(0)[10], 3.0f); // adding: untouched
    EXPECT_EQ(matrix.GetRampPosition(), 64);

    zsp::testing::Connect(matrix, {0, 1, 1});
    matrix.Process(out, in);
    EXPECT_EQ(matrix.GetRampPosition(), 128);
}

TEST(SignalMatrix, SizeRowsAndCells)
{
    SignalMatrix matrix(2, 3);
    matrix.Configure(48000, 64, true);
    matrix.SetRampTime(SignalMatrix::Milliseconds(10));
    matrix.SetGain(1, 2, 0.7, kNow);

    // Unchanged counts: nothing.
    matrix.SetSize(2, 3);
    EXPECT_EQ(matrix.GetCurrentGain(1, 2), 0.7);
    EXPECT_EQ(matrix.GetRampTime().count(), 10.0);

    // New counts: every gain 0 and 30 ms again.
    matrix.SetSize(3, 2);
    EXPECT_EQ(matrix.GetNumInputs(), 3u);
    EXPECT_EQ(matrix.GetNumOutputs(), 2u);
    EXPECT_EQ(matrix.GetRampTime().count(), 30.0);
    for (unsigned int i = 0; i < 3; ++i)
        for (unsigned int j = 0; j < 2; ++j)
            EXPECT_EQ(matrix.GetPendingGain(i, j), 0.0);

    // A row filled in place and committed; another given as a list.
    zsp::VectorSpan<double> row = matrix.GetPendingGainsForRow(1);
    ASSERT_EQ(row.Size(), 2u);
    row[0] = 0.25;
    row[1] = -0.5;
    matrix.SetRowGains(1, row, kNow);
    EXPECT_EQ(matrix.GetCurrentGain(1, 1), -0.5);
    std::vector<double> values{2.0, 3.0, 99.0};
    matrix.SetRowGains(2, zsp::VectorSpan<double>(values.data(), values.size()), kRamped);
    EXPECT_EQ(matrix.GetPendingGain(2, 1), 3.0);
    EXPECT_EQ(matrix.GetCurrentGain(2, 1), 0.0);
    EXPECT_EQ(matrix.GetPendingGain(1, 0), 0.25); // the list's third value reached nothing

    matrix.SetGains(0.125, kNow);
    EXPECT_EQ(matrix.GetCurrentGain(2, 0), 0.125);
}

TEST(SignalMatrix, OscVocabulary)
{
    struct Case
    {
        char const* message;
        bool handled;
        Texts posts;
    };
    SignalMatrix matrix(3, 2);
    matrix.Configure(48000, 64, true);
    for (Case const& c : std::vector<Case>{
             {"/row/number 3", true, {}},
             {"/row/number 3.0", true, {}},
             {"/col/number 2", true, {}},
             {"/row/number 4", false, {"when processing \"/row/number 4\". Reason: cannot change /row/number"}},
             {"/col/number 3", false, {"when processing \"/col/number 3\". Reason: cannot change /col/number"}},
             {"/row/number -1", false,
               {"when processing \"/row/number -1\""
                ". Reason: value not accepted (expects [int])"}},
             {"/row/number 2.5", false,
               {"when processing \"/row/number 2.5\""
                ". Reason: not an integer: 2.5 (expects [int])"}},
             {"/row/9/col/1 1", false,
               {"when processing \"/row/9/col/1 1\""
                ". Reason: index out of range or value not accepted (expects [number])"}},
             {"/row/1/col/1 \"loud\"", false,
               {"when processing \"/row/1/col/1 \"loud\"\""
                ". Reason: not a number: \"loud\" (expects [number])"}},
             {"/row/1/col/1/gain 1", false, {"when processing \"/row/1/col/1/gain 1\". Reason: unknown address"}},
             {"/row/1/col/1 1 2", false,
               {"when processing \"/row/1/col/1 1 2\""
                ". Reason: wrong number of arguments (2 given), expects [number]"}},
             {"/ramp/time", false,
               {"when processing \"/ramp/time\""
                ". Reason: wrong number of arguments (0 given), expects [number]"}},
             {"/ramp/speed 3", false, {"when processing \"/ramp/speed 3\". Reason: unknown address"}},
         })
    {
        SCOPED_TRACE(c.message);
        zsp::testing::MessageOutcome const outcome = Send(matrix, c.message);
        EXPECT_EQ(outcome.handled, c.handled);
        EXPECT_EQ(outcome.posts, c.posts);
    }

    // Cells in both address forms, linear and in dB (pending values: flag 0 ramps).
    EXPECT_TRUE(Send(matrix, "/row/1/col/1/db -6").handled);
    EXPECT_NEAR(matrix.GetPendingGain(0, 0), 0.501187, 1e-6);
    EXPECT_TRUE(Send(matrix, "/col/1/row/2 0.5").handled);
    EXPECT_EQ(matrix.GetPendingGain(1, 0), 0.5);
    EXPECT_TRUE(Send(matrix, "/row/3/col/2/value 0.25").handled);
    EXPECT_EQ(matrix.GetPendingGain(2, 1), 0.25);
    EXPECT_TRUE(Send(matrix, "/col/2/row/1/value/db 20").handled);
    EXPECT_NEAR(matrix.GetPendingGain(0, 1), 10.0, 1e-12);
    EXPECT_TRUE(Send(matrix, "/row/2/col/2/db 0").handled);
    EXPECT_EQ(matrix.GetPendingGain(1, 1), 1.0);

    // Wildcards reach every matching cell: a whole column, then everything.
    EXPECT_TRUE(Send(matrix, "/row/*/col/1 0").handled);
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(matrix.GetPendingGain(i, 0), 0.0);
    EXPECT_EQ(matrix.GetPendingGain(2, 1), 0.25);
    EXPECT_TRUE(Send(matrix, "/col/[1-2]/row/{1,3} 2").handled);
    EXPECT_EQ(matrix.GetPendingGain(0, 0), 2.0);
    EXPECT_EQ(matrix.GetPendingGain(2, 1), 2.0);
    EXPECT_EQ(matrix.GetPendingGain(1, 1), 1.0);
    EXPECT_TRUE(Send(matrix, "/clear").handled);
    EXPECT_EQ(matrix.GetPendingGain(1, 1), 0.0);

    // "/ramp/time" takes any number.
    EXPECT_TRUE(Send(matrix, "/ramp/time 5").handled);
    EXPECT_EQ(matrix.GetRampLength(), 240);
}

TEST(SignalMatrix, StateDocumentationAndReferenceTexts)
{
    SignalMatrix matrix(2, 2);
    matrix.Configure(48000, 64, true);
    matrix.SetGain(0, 1, 0.5, kNow);
    matrix.SetGain(1, 0, 0.25, kRamped); // pending only: the state reports current gains
    zsp::OscBundle const state = matrix.GetCurrentStateAsOscBundle(false);
    EXPECT_EQ(state.ToString(String("|")),
              "/row/number 2|/col/number 2|/row/1/col/1/value 0|/row/1/col/2/value 0.5|/row/2/col/1/value 0|"
              "/row/2/col/2/value 0|/ramp/time 30");
    std::string types;
    for (zsp::OscBundle::Element const& element : state)
        types += element.GetMessage()->GetArgument(0).GetType();
    EXPECT_EQ(types, "iifffff");

    // The state runs back into an identical matrix without complaint.
    SignalMatrix copy(2, 2);
    EXPECT_TRUE(copy.ProcessOsc(state, MessageFlag(1), false));
    EXPECT_EQ(copy.GetCurrentGain(0, 1), 0.5);

    zsp::OscDocumentation const doc = matrix.GetOscDocumentation(false);
    Texts lines;
    for (unsigned long k = 0; k < doc.GetNumEntries(); ++k)
        lines.push_back(doc.GetEntry(k).ToString().GetStdString());
    EXPECT_EQ(lines, (Texts{"/row/number [int] : set the number of rows",
                            "/col/number [int] : set the number of columns",
                            "/row/[index]/col/[index] [number] : set (linear) value of the i-th row and j-th column",
                            "/row/[index]/col/[index]/value [number] : set (linear) value of the i-th row and j-th column",
                            "/row/[index]/col/[index]/db [number] : set (dB) value of the i-th row and j-th column",
                            "/col/[index]/row/[index] [number] : set (linear) value of the i-th row and j-th column",
                            "/col/[index]/row/[index]/value [number] : set (linear) value of the i-th row and j-th column",
                            "/col/[index]/row/[index]/db [number] : set (dB) value of the i-th row and j-th column",
                            "/ramp/time [number] : set ramp time (in msec)", "/clear : set all values to 0 (linear)"}));
    EXPECT_EQ(doc.GetEntry(0).title, "number of row");
    EXPECT_EQ(doc.GetEntry(4).title, "set value (dB)");

    zsp::MaxMspDocumentation const reference = matrix.GetMaxMspDocumentation();
    EXPECT_EQ(reference.digest, "Signal matrix");
    EXPECT_EQ(reference.description, "vorta5.matrix~ is similar to <o>matrix~</o> but might be slightly more optimized");
    EXPECT_EQ(reference.references, "");
}

TEST(SignalMatrix, ErrorsNameTheirSource)
{
    SignalMatrix matrix(2, 2);
    zsp::testing::ThrownException const thrown =
        zsp::testing::CatchException([&] { matrix.ProcessMessage(zsp::testing::Message("/col/number 5"), MessageFlag()); });
    EXPECT_TRUE(thrown.thrown);
    EXPECT_EQ(thrown.text, "cannot change /col/number");
    EXPECT_EQ(thrown.file, "ZspSignalMatrix");
}

TEST(SignalMatrix, TheAudioPathDoesNotAllocate)
{
    SignalMatrix matrix(16, 16);
    matrix.Configure(48000, 256, true);
    AudioBuffer<float> in(16, 256), out(16, 256);
    zsp::testing::FillRandom(in, 1);
    SetSteady(matrix, RandomGains(256, 0.0, 2)); // product
    matrix.SetGain(3, 4, 0.5, kRamped);          // then a ramp
    zsp::testing::AllocationCounter const counter;
    for (int block = 0; block < 20; ++block)
    {
        matrix.Process(out, in);
        matrix.ProcessAdding(out, in);
    }
    matrix.SetGains(0.0, kNow); // sparse: cells
    for (int block = 0; block < 20; ++block)
    {
        matrix.Process(out, in);
        matrix.ProcessAdding(out, in);
    }
    EXPECT_EQ(counter.GetCount(), 0u);
}
