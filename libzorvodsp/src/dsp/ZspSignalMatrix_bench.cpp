// Mixing costs per block: the ramped signal matrix in its steady states (matrix product, cells)
// and while every gain ramps (or a quarter of the rows of a panner's 64 × 64 matrix), OpenBLAS's sgemm on the same product for comparison, and the fast
// Hadamard transform. Items are frames, so items/s reads as frames mixed per second.
#include "dsp/ZspFastHadamardTransform.h"
#include "dsp/ZspMatrixMixing.h"
#include "dsp/ZspSignalMatrix.h"

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <random>
#include <vector>

namespace
{

void FillRandom(zsp::AudioBufferBase<float>& buffer)
{
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (unsigned int c = 0; c < buffer.GetNumChannels(); ++c)
        for (unsigned long t = 0; t < buffer.GetNumSamples(); ++t)
            buffer.GetChannel(c)[t] = uniform(generator);
}

// A 16 × 16 matrix at 48 kHz whose gains are all significant (or half of them 0), settled.
void Settle(zsp::SignalMatrix& matrix, bool sparse)
{
    std::mt19937 generator(2);
    std::uniform_real_distribution<double> uniform(0.1, 1.0);
    for (unsigned int i = 0; i < 16; ++i)
        for (unsigned int j = 0; j < 16; ++j)
            matrix.SetGain(i, j, sparse && (i + j) % 2 == 0 ? 0.0 : uniform(generator), zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(16, 1440), out(16, 1440);
    matrix.Process(out, in);
}

void BM_SignalMatrix16x16(benchmark::State& state, bool sparse, bool ramping)
{
    unsigned int const frames = static_cast<unsigned int>(state.range(0));
    zsp::SignalMatrix matrix(16, 16);
    matrix.Configure(48000, frames, true);
    Settle(matrix, sparse);
    zsp::AudioBuffer<float> in(16, frames), out(16, frames);
    FillRandom(in);
    unsigned int block = 0;
    for (auto _ : state)
    {
        if (ramping)
        {
            // A new target in every block: each period then ramps every cell.
            matrix.SetGains(0.25 + 0.001 * (++block % 500), zsp::Immediateness::Ramped);
        }
        matrix.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * frames);
    state.SetLabel(ramping ? "ramping" : matrix.IsUsingMatrixProduct() ? "product" : "cells");
}

void BM_SignalMatrix16x16Product(benchmark::State& state) { BM_SignalMatrix16x16(state, false, false); }
void BM_SignalMatrix16x16Cells(benchmark::State& state) { BM_SignalMatrix16x16(state, true, false); }
void BM_SignalMatrix16x16Ramping(benchmark::State& state) { BM_SignalMatrix16x16(state, false, true); }

// A panner's 64 × 64 matrix, every gain significant, a quarter of its rows (sources) given new
// gains every 8th block (the others held): the ramped mix of a moving scene.
void BM_SignalMatrix64x64QuarterRamping(benchmark::State& state)
{
    unsigned int const frames = static_cast<unsigned int>(state.range(0));
    zsp::SignalMatrix matrix(64, 64);
    matrix.Configure(48000, frames, true);
    std::mt19937 generator(3);
    std::uniform_real_distribution<double> uniform(0.1, 1.0);
    for (unsigned int i = 0; i < 64; ++i)
        for (unsigned int j = 0; j < 64; ++j)
            matrix.SetGain(i, j, uniform(generator), zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(64, frames), out(64, frames);
    FillRandom(in);
    unsigned int block = 0;
    for (auto _ : state)
    {
        if (block++ % 8 == 0)
            for (unsigned int i = 0; i < 64; i += 4)
                for (unsigned int j = 0; j < 64; ++j)
                    matrix.SetGain(i, j, uniform(generator), zsp::Immediateness::Ramped);
        matrix.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * frames);
}

// A vector-base panner's 64 × 64 matrix (a pair of loudspeakers per source), a quarter of its
// rows moved to the next pair every 8th block; and a near-field ambisonic source's 8 × 64
// matrix (one row per order, one cell per output), moved every 8th block.
void BM_SignalMatrixSparseRamping(benchmark::State& state, unsigned int rows, bool perOrder)
{
    unsigned int const frames = 64;
    zsp::SignalMatrix matrix(rows, 64);
    matrix.Configure(48000, frames, true);
    auto place = [&](unsigned int i, unsigned int shift, zsp::Immediateness immediateness) {
        for (unsigned int j = 0; j < 64; ++j)
        {
            double gain = 0.0;
            if (perOrder)
                gain = j >= i * i && j < (i + 1) * (i + 1) ? 0.1 + 0.01 * ((j + shift) % 50) : 0.0;
            else
                gain = j == (i + shift) % 64 ? 0.8 : j == (i + shift + 1) % 64 ? 0.6 : 0.0;
            matrix.SetGain(i, j, gain, immediateness);
        }
    };
    for (unsigned int i = 0; i < rows; ++i)
        place(i, 0, zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(rows, frames), out(64, frames);
    FillRandom(in);
    unsigned int block = 0;
    for (auto _ : state)
    {
        if (block++ % 8 == 0)
            for (unsigned int i = 0; i < rows; i += perOrder ? 1 : 4)
                place(i, block / 8 % 7 + 1, zsp::Immediateness::Ramped);
        matrix.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * frames);
    state.SetLabel(matrix.IsRampingByLanes() ? "lanes" : "columns");
}

void BM_SignalMatrix64x64PairsRamping(benchmark::State& state) { BM_SignalMatrixSparseRamping(state, 64, false); }
void BM_SignalMatrix8x64PerOrderRamping(benchmark::State& state) { BM_SignalMatrixSparseRamping(state, 8, true); }

// The same product through OpenBLAS (row-major, gains transposed), as a yardstick.
void BM_OpenBlasSgemm16x16(benchmark::State& state)
{
    int const frames = static_cast<int>(state.range(0));
    std::vector<float> gains(256, 0.5f), in(16 * static_cast<std::size_t>(frames), 0.25f),
        out(16 * static_cast<std::size_t>(frames));
    for (auto _ : state)
    {
        cblas_sgemm(CblasRowMajor, CblasTrans, CblasNoTrans, 16, frames, 16, 1.0f, gains.data(), 16, in.data(), frames,
                    0.0f, out.data(), frames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * frames);
}

void BM_FastHadamardTransform(benchmark::State& state, zsp::FastHadamardTransform::Ordering ordering)
{
    unsigned int const channels = static_cast<unsigned int>(state.range(0));
    unsigned long const frames = static_cast<unsigned long>(state.range(1));
    zsp::FastHadamardTransform const transform(channels, ordering, false);
    zsp::AudioBuffer<float> in(channels, frames), out(channels, frames);
    FillRandom(in);
    for (auto _ : state)
    {
        transform.Process2D(out, in, frames);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations() * frames));
}

void BM_HadamardNatural(benchmark::State& state)
{
    BM_FastHadamardTransform(state, zsp::FastHadamardTransform::NaturalOrdering);
}
void BM_HadamardSequency(benchmark::State& state)
{
    BM_FastHadamardTransform(state, zsp::FastHadamardTransform::SequencyWalshOrdering);
}

} // namespace

BENCHMARK(BM_SignalMatrix16x16Product)->Arg(64)->Arg(512);
BENCHMARK(BM_SignalMatrix16x16Cells)->Arg(64)->Arg(512);
BENCHMARK(BM_SignalMatrix16x16Ramping)->Arg(64)->Arg(512);
BENCHMARK(BM_SignalMatrix64x64QuarterRamping)->Arg(64);
BENCHMARK(BM_SignalMatrix64x64PairsRamping);
BENCHMARK(BM_SignalMatrix8x64PerOrderRamping);
BENCHMARK(BM_OpenBlasSgemm16x16)->Arg(64)->Arg(512);
BENCHMARK(BM_HadamardNatural)->Args({16, 64})->Args({16, 512})->Args({64, 64})->Args({64, 512});
BENCHMARK(BM_HadamardSequency)->Args({16, 512})->Args({64, 512});
