// Ambisonic encoders per 64-frame block at 48 kHz, beside OpenBLAS's cblas_sgemm computing the
// same gain products (outputs × sources times sources × frames) as the anchor: the HOA 3-D
// encoder with steady and with ramping gains, the NFC-HOA 3-D encoder (with the sgemm of one
// source's (L + 1) → M spreading), and the encoding-vector update of one source move.
#include "dsp/ZspAudioBuffer.h"
#include "hoa/VortaHoaEncodingVector.h"
#include "hoa/VortaHoaPanning.h"
#include "hoa/VortaNFCHoaPanning.h"

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr unsigned int kFrames = 64;
constexpr double kRate = 48000.0;

void fillRandomHoa(zsp::AudioBufferBase<float>& buffer)
{
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (unsigned int c = 0; c < buffer.GetNumChannels(); ++c)
        for (unsigned long t = 0; t < buffer.GetNumSamples(); ++t)
            buffer.GetChannel(c)[t] = uniform(generator);
}

zsp::Point3 direction(unsigned int i, double turn = 0.0)
{
    double const a = 2.399963 * i + turn; // golden-angle spiral
    double const z = 1.0 - 2.0 * (i + 0.5) / 64.0;
    double const r = std::sqrt(1.0 - z * z);
    return {r * std::cos(a), r * std::sin(a), z};
}

void setRealtime(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * kFrames);
    // Seconds of audio per second of computing.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / kRate,
                                                    benchmark::Counter::kIsRate);
}

std::unique_ptr<Vorta::Pan> makeEncoder(unsigned int sources, unsigned int channels)
{
    std::unique_ptr<Vorta::Pan> pan(
        Vorta::Pan::Create(sources, channels, Vorta::Pan::Type::Hoa3D, Vorta::Pan::SubType::Direct));
    pan->Configure(kRate, kFrames, true);
    for (unsigned int i = 0; i < sources; ++i)
        pan->SetSourcePosition(i, direction(i), zsp::Immediateness::Immediate, true);
    return pan;
}

// args: sources, channels.
void BM_Hoa3DEncoderSteady(benchmark::State& state)
{
    auto const sources = static_cast<unsigned int>(state.range(0));
    auto const channels = static_cast<unsigned int>(state.range(1));
    auto const pan = makeEncoder(sources, channels);
    zsp::AudioBuffer<float> in(sources, kFrames), out(channels, kFrames);
    fillRandomHoa(in);
    for (int i = 0; i < 100; ++i) // past the first ramp
        pan->Process(out, in);
    for (auto _ : state)
    {
        pan->Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    setRealtime(state);
}

// Every source moves every 20 blocks, within the 30 ms gain ramp: every gain ramps all the time
// (the harmonics of the moves are included, 1/20 of them per block).
void BM_Hoa3DEncoderRamping(benchmark::State& state)
{
    auto const sources = static_cast<unsigned int>(state.range(0));
    auto const channels = static_cast<unsigned int>(state.range(1));
    auto const pan = makeEncoder(sources, channels);
    zsp::AudioBuffer<float> in(sources, kFrames), out(channels, kFrames);
    fillRandomHoa(in);
    unsigned int block = 0;
    for (auto _ : state)
    {
        if (block % 20 == 0)
            for (unsigned int i = 0; i < sources; ++i)
                pan->SetSourcePosition(i, direction(i, 0.01 * block), zsp::Immediateness::Ramped, false);
        ++block;
        pan->Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    setRealtime(state);
}

// The anchor: outputs (channels × frames) = gains (channels × sources) · inputs (sources × frames).
void BM_SgemmAnchor(benchmark::State& state)
{
    auto const sources = static_cast<int>(state.range(0));
    auto const channels = static_cast<int>(state.range(1));
    std::vector<float> gains(static_cast<std::size_t>(channels * sources), 0.3f);
    std::vector<float> in(static_cast<std::size_t>(sources) * kFrames, 0.5f);
    std::vector<float> out(static_cast<std::size_t>(channels) * kFrames);
    for (auto _ : state)
    {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, channels, kFrames, sources, 1.0f, gains.data(),
                    sources, in.data(), kFrames, 0.0f, out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setRealtime(state);
}

// NFC-HOA 3-D of order 3 (16 channels), 16 sources at 0.5 to 2 m, high-passes off.
void BM_NfcHoa3DOrder3(benchmark::State& state)
{
    auto const sources = static_cast<unsigned int>(state.range(0));
    std::unique_ptr<Vorta::Pan> pan(
        Vorta::Pan::Create(sources, 16, Vorta::Pan::Type::NfcHoa3D, Vorta::Pan::SubType::Direct));
    pan->Configure(kRate, kFrames, true);
    for (unsigned int i = 0; i < sources; ++i)
        pan->SetSourcePosition(i, direction(i) * (0.5 + 0.1 * i), zsp::Immediateness::Immediate, true);
    zsp::AudioBuffer<float> in(sources, kFrames), out(16, kFrames);
    fillRandomHoa(in);
    for (int i = 0; i < 100; ++i)
        pan->Process(out, in);
    for (auto _ : state)
    {
        pan->Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    setRealtime(state);
    state.counters["per source ns"] =
        benchmark::Counter(static_cast<double>(sources), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

// One source move of the encoding vector at order 7 (64 harmonics), precise or fast.
void BM_EncodingVectorUpdateOrder7(benchmark::State& state)
{
    auto const mode = state.range(0) == 0 ? Vorta::HoaEncodingMode::Precise : Vorta::HoaEncodingMode::Fast;
    Vorta::HoaEncodingVector vector(7, 3, zsp::SphericalHarmonic::Norm::SN3D, mode);
    zsp::Vector<double> harmonics;
    unsigned int i = 0;
    for (auto _ : state)
    {
        vector.GetRealSphericalHarmonics(harmonics, direction(i % 64, 0.001 * i));
        ++i;
        benchmark::DoNotOptimize(harmonics.Data());
    }
    state.SetLabel(mode == Vorta::HoaEncodingMode::Precise ? "precise" : "fast");
}

// The whole move of one source in a 64-channel encoder (harmonics and the ramped gain row).
void BM_Hoa3DSourceMoveOrder7(benchmark::State& state)
{
    auto const pan = makeEncoder(1, 64);
    if (state.range(0) != 0)
        pan->SetHoaComputationMode(Vorta::HoaEncodingMode::Fast);
    unsigned int i = 0;
    for (auto _ : state)
    {
        pan->SetSourcePosition(0, direction(i % 64, 0.001 * i), zsp::Immediateness::Ramped, false);
        ++i;
    }
    state.SetLabel(state.range(0) == 0 ? "precise" : "fast");
}

// NFC-HOA of order 7 (3-D: 64 channels, 2-D: 15), 64 sources at 1.5 to 6 m; every period-th block
// (0: never) a quarter of them turn by 2° and change distance, ramped. Only the blocks that take
// the moves (moves and processing) are timed: steady blocks for period 0.
std::unique_ptr<Vorta::Pan> makeNfcHoa(unsigned int dimension, unsigned int sources)
{
    unsigned int const channels = dimension == 3 ? 64 : 15;
    std::unique_ptr<Vorta::Pan> pan(Vorta::Pan::Create(
        sources, channels, dimension == 3 ? Vorta::Pan::Type::NfcHoa3D : Vorta::Pan::Type::NfcHoa2D,
        Vorta::Pan::SubType::Direct));
    pan->Configure(kRate, kFrames, true);
    return pan;
}

zsp::Point3 nfcPlace(unsigned int source, unsigned int turn)
{
    double const distance = 1.5 + 1.5 * (source % 4) + 0.25 * (turn % 5);
    return direction(source, 0.035 * (turn % 16)) * distance;
}

__attribute__((noinline)) void nfcMovingBlock(Vorta::Pan& pan, zsp::AudioBufferBase<float>& out,
                                              zsp::AudioBufferBase<float> const& in, unsigned int sources,
                                              unsigned int turn)
{
    for (unsigned int i = 0; i < sources; i += 4)
        pan.SetSourcePosition(i, nfcPlace(i, turn), zsp::Immediateness::Ramped, false);
    pan.Process(out, in);
}

__attribute__((noinline)) void nfcSteadyBlock(Vorta::Pan& pan, zsp::AudioBufferBase<float>& out,
                                              zsp::AudioBufferBase<float> const& in)
{
    pan.Process(out, in);
}

// args: dimension, period.
void BM_NfcHoaOrder7MovingBlocks(benchmark::State& state)
{
    auto const dimension = static_cast<unsigned int>(state.range(0));
    auto const period = static_cast<unsigned int>(state.range(1));
    constexpr unsigned int kSources = 64;
    auto const pan = makeNfcHoa(dimension, kSources);
    for (unsigned int i = 0; i < kSources; ++i)
        pan->SetSourcePosition(i, nfcPlace(i, 0), zsp::Immediateness::Immediate, true);
    zsp::AudioBuffer<float> in(kSources, kFrames), out(pan->GetNumOutputs(), kFrames);
    fillRandomHoa(in);
    for (int i = 0; i < 100; ++i)
        pan->Process(out, in);
    unsigned int turn = 0;
    for (auto _ : state)
    {
        auto const start = std::chrono::steady_clock::now();
        if (period == 0)
            nfcSteadyBlock(*pan, out, in);
        else
            nfcMovingBlock(*pan, out, in, kSources, ++turn);
        auto const end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        for (unsigned int b = 1; b < period; ++b)
            pan->Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Hoa3DEncoderSteady)->Args({16, 16})->Args({64, 64});
BENCHMARK(BM_Hoa3DEncoderRamping)->Args({16, 16})->Args({64, 64});
BENCHMARK(BM_SgemmAnchor)->Args({16, 16})->Args({64, 64})->Args({4, 16});
BENCHMARK(BM_NfcHoa3DOrder3)->Arg(16);
BENCHMARK(BM_EncodingVectorUpdateOrder7)->Arg(0)->Arg(1);
BENCHMARK(BM_Hoa3DSourceMoveOrder7)->Arg(0)->Arg(1);
BENCHMARK(BM_NfcHoaOrder7MovingBlocks)
    ->ArgNames({"dimension", "period"})
    ->ArgsProduct({{2, 3}, {0, 8, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
