/*
 * Exercises the two ways a gain matrix mixes inputs into outputs: a full matrix product and a
 * cell-by-cell sum. SetGains picks one from the share of significant gains, and the buffers'
 * memory layout can still force the cells. The path matters because the cells drop small gains and
 * obey connection flags. Results are mostly compared with a reference sum that MaxError computes
 * in double precision.
 */
#include "dsp/ZspStaticSignalMatrix.h"

#include "dsp/ZspSignalTestSupport.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zsp::AudioBuffer;
using zsp::AudioBufferBase;
using zsp::AudioBufferReference;
using zsp::Matrix;
using zsp::StaticSignalMatrix;

namespace
{

// Values are listed row by row, one row per input and one column per output: m(i, j) is values[i *
// columns + j]. The list must not exceed rows * columns, since the loop runs over its length.
Matrix<double> MakeMatrix(unsigned long rows, unsigned long columns, std::vector<double> const& values)
{
    Matrix<double> m(rows, columns);
    for (unsigned long k = 0; k < values.size(); ++k)
        m.Data()[k] = values[k];
    return m;
}

// max over outputs and samples of |out[j][t] − (base[j][t] + Σ_i m(i, j) in[i][t])|, the sum in
// double precision over the gains above `skipBelow`.
double MaxError(AudioBufferBase<float> const& out, Matrix<double> const& m, AudioBufferBase<float> const& in,
                double skipBelow, AudioBufferBase<float> const* base = nullptr)
{
    double error = 0.0;
    // The frame count comes from `in`, so `out` and `base` must be at least as long.
    for (unsigned int j = 0; j < out.GetNumChannels(); ++j)
        for (unsigned long t = 0; t < in.GetNumSamples(); ++t)
        {
            double expected = base != nullptr ? base->GetChannel(j)[t] : 0.0;
            // The comparison is strict: 0.0 keeps each non-zero gain, as the product does, while
            // 1e-4 imitates the cells.
            for (unsigned int i = 0; i < in.GetNumChannels(); ++i)
                if (std::fabs(m(i, j)) > skipBelow)
                    expected += m(i, j) * in.GetChannel(i)[t];
            error = std::max(error, std::fabs(out.GetChannel(j)[t] - expected));
        }
    return error;
}

} // namespace

TEST(StaticSignalMatrix, DenseMatricesUseTheProductSparseOnesTheCells)
{
    StaticSignalMatrix matrix(2, 3);
    matrix.Configure(48000, 100, true);
    EXPECT_FALSE(matrix.IsUsingMatrixProduct());
    AudioBuffer<float> in(2, 100), out(3, 100), base(3, 100);
    zsp::testing::FillRandom(in, 11);
    zsp::testing::FillRandom(base, 12);

    // Every gain significant but one below 1e-4: product, which applies that one too.
    Matrix<double> const dense = MakeMatrix(2, 3, {0.5, -1.0, 2e-5, 0.25, 1.0, -0.75});
    matrix.SetGains(dense);
    EXPECT_DOUBLE_EQ(matrix.GetGain(1, 2), -0.75);
    EXPECT_TRUE(matrix.IsUsingMatrixProduct()); // 5 of 6
    matrix.Process(out, in);
    EXPECT_LT(MaxError(out, dense, in, 0.0), 1e-6);
    // Adding works on a copy, so `base` stays intact as the reference.
    AudioBuffer<float> sum = base;
    matrix.ProcessAdding(sum, in);
    EXPECT_LT(MaxError(sum, dense, in, 0.0, &base), 1e-6);

    // Exactly 75 % significant is not more than 75 %: cells, which skip small gains.
    Matrix<double> const sparse = MakeMatrix(2, 2, {0.5, 0.0, 0.25, 1.0});
    StaticSignalMatrix square(2, 2);
    square.SetGains(sparse);
    EXPECT_FALSE(square.IsUsingMatrixProduct());
    // A gain of exactly 1e-4 is not significant, leaving 3 of 4; 2e-4 below makes it 4 of 4 and
    // switches to the product.
    square.SetGains(MakeMatrix(2, 2, {0.5, 1e-4, 0.25, 1.0}));
    EXPECT_FALSE(square.IsUsingMatrixProduct());
    square.SetGains(MakeMatrix(2, 2, {0.5, 2e-4, 0.25, 1.0}));
    EXPECT_TRUE(square.IsUsingMatrixProduct());

    // A non-contiguous view takes the cells even for a dense matrix.
    std::vector<float> storage(2 * 120), outStorage(3 * 120);
    AudioBufferReference<float> inView, outView;
    inView.Resize(2, 100);
    outView.Resize(3, 100);
    for (unsigned int c = 0; c < 3; ++c)
    {
        if (c < 2)
        {
            // Channels start 120 floats apart but hold 100 frames; the 20-float gap is what makes
            // the view non-contiguous.
            std::copy(in.GetChannel(c), in.GetChannel(c) + 100, storage.data() + c * 120);
            inView.SetChannel(c, storage.data() + c * 120);
        }
        outView.SetChannel(c, outStorage.data() + c * 120);
    }
    matrix.Process(outView, inView);
    EXPECT_LT(MaxError(outView, dense, in, 1e-4), 1e-6);
    // The skipped 2e-5 gain must show: any sample of input 0 beyond 0.05 in magnitude leaves an
    // error above 1e-6.
    EXPECT_GT(MaxError(outView, dense, in, 0.0), 1e-6);
}

TEST(StaticSignalMatrix, CellsNeedAConnectedActiveInletTheProductDoesNot)
{
    AudioBuffer<float> in(2, 64), out(2, 64);
    zsp::testing::Fill(in, 1.0f);

    StaticSignalMatrix cells(2, 2);
    cells.SetGains(MakeMatrix(2, 2, {1.0, 0.0, 0.0, 1.0}));
    zsp::testing::Connect(cells, {0, 0, 1, 1});
    cells.Perform(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 0.0f);
    // Adding consults no flag.
    cells.ProcessAdding(out, in);
    // Relies on the zeros Perform just wrote: 0 + 1.0 * 1.
    EXPECT_EQ(out.GetChannel(0)[3], 1.0f);
    zsp::testing::Connect(cells, {0, 1, 1, 1});
    cells.Perform(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 1.0f);

    StaticSignalMatrix product(2, 2);
    product.SetGains(MakeMatrix(2, 2, {1.0, 0.5, 0.5, 1.0}));
    zsp::testing::Connect(product, {0, 0, 1, 1});
    product.Perform(out, in);
    // Same flags as the silent case, yet 0.5 * 1 + 1.0 * 1 arrives.
    EXPECT_EQ(out.GetChannel(1)[3], 1.5f);
}

TEST(StaticSignalMatrix, ASmallerSourceMatrixLeavesTheMissingCellsAtZero)
{
    StaticSignalMatrix matrix(3, 3);
    // Column 3 (4 and 8) has no output here, and row 2 has no source.
    matrix.SetGains(MakeMatrix(2, 4, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(matrix.GetGain(0, 2), 3.0);
    EXPECT_EQ(matrix.GetGain(1, 0), 5.0);
    EXPECT_EQ(matrix.GetGain(2, 1), 0.0);
}

TEST(StaticSignalMatrix, BlocksLongerThanTheWorkBufferAndNoAllocation)
{
    StaticSignalMatrix matrix(4, 4);
    matrix.Configure(48000, 64, true);
    Matrix<double> const m = MakeMatrix(4, 4, {1, 2, 3, 4, -1, -2, -3, -4, 0.5, 0.25, 0.125, 1, 1, 1, 1, 1});
    matrix.SetGains(m);
    // 200 is 3 * 64 + 8, so the length is no multiple of the work buffer.
    AudioBuffer<float> in(4, 200), out(4, 200), base(4, 200);
    zsp::testing::FillRandom(in, 21);
    zsp::testing::FillRandom(base, 22);
    out = base;
    {
        zsp::testing::AllocationCounter const counter;
        matrix.ProcessAdding(out, in); // 200 frames through a 64-frame work buffer
        matrix.Process(base, in);
        EXPECT_EQ(counter.GetCount(), 0u);
    }
    // Process overwrote `base`, so its first content is regenerated from the same seed, 22.
    AudioBuffer<float> original(4, 200);
    zsp::testing::FillRandom(original, 22);
    EXPECT_LT(MaxError(out, m, in, 0.0, &original), 1e-5);
    EXPECT_LT(MaxError(base, m, in, 0.0), 1e-5);
}
