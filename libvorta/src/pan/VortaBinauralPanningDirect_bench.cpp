// The direct binaural panner at 48 kHz in blocks of 64 frames with 16 and 64 steady sources:
// the built-in set (six biquad cells per ear) and a 512-tap FIR set, against the anchor, an
// FFTW uniformly partitioned convolution of the 512-tap HRIR that the biquads replace (the
// built-in set's own impulse response for azimuth 90, 512 taps; partitions of one block, plans
// made outside the timing). Every case reports ns per ear-sample ("ns_per_ear_sample") and the
// real-time multiple of one core ("realtime_x": seconds of audio rendered per second).
// DirectBinauralFirTaps/TAPS/SOURCES renders FIR sets of 512 to 65536 taps: its
// "ns_per_tap_source" (ns per tap, per source, per frame, both ears) is the cost the panner's
// warning about sets too long for real time is derived from (BinauralRenderingCost.h).
#include "hrtf/VortaHrtf.h"
#include "hrtf/VortaHrtfSdifSets_test.h"
#include "pan/VortaBinauralPanningDirect.h"

#include "dsp/ZspAudioBuffer.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double kBenchRate = 48000.0;
constexpr unsigned int kBenchBlock = 64;
constexpr unsigned int kTaps = 512;

void fillNoise(zsp::AudioBufferBase<float>& buffer)
{
    unsigned int seed = 7;
    for (unsigned int c = 0; c < buffer.GetNumChannels(); ++c)
        for (unsigned long t = 0; t < buffer.GetNumSamples(); ++t)
        {
            seed = seed * 1664525u + 1013904223u;
            buffer.GetChannel(c)[t] = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / float(1 << 23);
        }
}

void report(benchmark::State& state, double earSamplesPerIteration)
{
    double const samples = static_cast<double>(state.iterations()) * earSamplesPerIteration;
    state.counters["ns_per_ear_sample"] =
        benchmark::Counter(samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Frames of audio per second of CPU, in units of real time (frames per iteration / rate).
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBenchBlock / kBenchRate, benchmark::Counter::kIsRate);
}

// The panner with n sources spread around the listener, steady, and one block of noise.
void runPanner(benchmark::State& state, Vorta::BinauralPanningDirect& pan)
{
    auto const n = pan.GetNumInputs();
    pan.Configure(kBenchRate, kBenchBlock, true);
    for (unsigned int i = 0; i < n; ++i)
    {
        double const a = 2.0 * 3.141592653589793 * i / n;
        pan.SetSourcePosition(i, zsp::Point3(2.0 * std::sin(a), 2.0 * std::cos(a), 0.3), zsp::Immediateness::Immediate);
    }
    zsp::AudioBuffer<float> in(n, kBenchBlock);
    zsp::AudioBuffer<float> out(2, kBenchBlock);
    fillNoise(in);
    for (int warm = 0; warm < 200; ++warm) // past the cross-fades and delay glides
        pan.Process(out, in);
    for (auto _ : state)
    {
        pan.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
    }
    report(state, 2.0 * n * kBenchBlock);
}

void BM_DirectBinauralBiquads(benchmark::State& state)
{
    Vorta::BinauralPanningDirect pan(static_cast<unsigned int>(state.range(0)));
    runPanner(state, pan);
}

// A panner of that many sources holding an FIR set of that many taps; null when refused.
std::unique_ptr<Vorta::BinauralPanningDirect> firPanner(benchmark::State& state, unsigned int sources, unsigned int taps)
{
    std::string const path = "/tmp/binaural-bench-" + std::to_string(getpid()) + ".hrtf";
    Vorta::testing::firHrtfSet(8, taps).WriteTo(path);
    auto pan = std::make_unique<Vorta::BinauralPanningDirect>(sources);
    bool const loaded = pan->LoadHrtfFromFile(zsp::File(path));
    std::remove(path.c_str());
    if (!loaded)
    {
        state.SkipWithError("FIR set refused");
        return nullptr;
    }
    return pan;
}

void BM_DirectBinauralFir512(benchmark::State& state)
{
    if (auto pan = firPanner(state, static_cast<unsigned int>(state.range(0)), kTaps))
        runPanner(state, *pan);
}

void BM_DirectBinauralFirTaps(benchmark::State& state)
{
    auto const taps = static_cast<unsigned int>(state.range(0));
    auto const sources = static_cast<unsigned int>(state.range(1));
    auto pan = firPanner(state, sources, taps);
    if (pan == nullptr)
        return;
    runPanner(state, *pan);
    double const tapFrames = static_cast<double>(state.iterations()) * kBenchBlock * sources * taps;
    state.counters["ns_per_tap_source"] =
        benchmark::Counter(tapFrames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The 512 taps the biquads stand for: the built-in set's left-ear response at azimuth 90.
std::vector<float> biquadHrir()
{
    Vorta::BinauralPanningDirect pan(1);
    pan.SetSamplerate(kBenchRate);
    pan.SetItdType(Vorta::InterauralTimeDifference::Type::None);
    pan.SetItdLatencyMode(Vorta::InterauralTimeDifference::LatencyMode::NoLatency);
    pan.SetMaxBlockSize(kTaps);
    pan.SetSourcePosition(0, zsp::Point3(1, 0, 0), zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(1, kTaps);
    zsp::AudioBuffer<float> out(2, kTaps);
    in.Zero();
    in.GetChannel(0)[0] = 1.0f;
    pan.ProcessAdding(out, in);
    return std::vector<float>(out.GetChannel(0), out.GetChannel(0) + kTaps);
}

// Uniformly partitioned overlap-save convolution of one ear: partitions of one block, FFTs of
// two blocks, a frequency-domain delay line of 512 / 64 = 8 spectra.
class PartitionedConvolution
{
public:
    explicit PartitionedConvolution(std::vector<float> const& taps)
        : partitions(taps.size() / kBenchBlock), bins(kBenchBlock + 1), time(2 * kBenchBlock),
          spectrum(static_cast<std::complex<float>*>(fftwf_malloc(sizeof(std::complex<float>) * bins))),
          accumulator(static_cast<std::complex<float>*>(fftwf_malloc(sizeof(std::complex<float>) * bins))),
          filters(partitions * bins), history(partitions * bins)
    {
        auto* const c = reinterpret_cast<fftwf_complex*>(spectrum);
        forward = fftwf_plan_dft_r2c_1d(2 * kBenchBlock, time.data(), c, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(2 * kBenchBlock, reinterpret_cast<fftwf_complex*>(accumulator), time.data(),
                                        FFTW_MEASURE);
        for (unsigned int p = 0; p < partitions; ++p)
        {
            std::fill(time.begin(), time.end(), 0.0f);
            std::copy_n(taps.begin() + p * kBenchBlock, kBenchBlock, time.begin());
            fftwf_execute(forward);
            std::copy_n(spectrum, bins, filters.begin() + p * bins);
        }
        std::fill(time.begin(), time.end(), 0.0f);
    }
    ~PartitionedConvolution()
    {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(spectrum);
        fftwf_free(accumulator);
    }

    void Process(float* out, float const* in)
    {
        // Input window: the previous block and this one (the inverse transform reuses `time`).
        std::copy(window.begin(), window.end(), time.begin());
        std::copy_n(in, kBenchBlock, time.begin() + kBenchBlock);
        std::copy_n(in, kBenchBlock, window.begin());
        fftwf_execute(forward);
        head = (head + partitions - 1) % partitions;
        std::copy_n(spectrum, bins, history.begin() + head * bins);
        std::fill_n(accumulator, bins, std::complex<float>());
        for (unsigned int p = 0; p < partitions; ++p)
        {
            std::complex<float> const* x = history.data() + ((head + p) % partitions) * bins;
            std::complex<float> const* h = filters.data() + p * bins;
            for (unsigned int k = 0; k < bins; ++k)
                accumulator[k] += x[k] * h[k];
        }
        fftwf_execute(inverse);
        float const scale = 1.0f / (2 * kBenchBlock);
        for (unsigned int i = 0; i < kBenchBlock; ++i)
            out[i] = time[kBenchBlock + i] * scale;
    }

private:
    unsigned int partitions;
    unsigned int bins;
    std::vector<float> time;
    std::vector<float> window = std::vector<float>(kBenchBlock, 0.0f);
    std::complex<float>* spectrum;
    std::complex<float>* accumulator;
    std::vector<std::complex<float>> filters;
    std::vector<std::complex<float>> history;
    unsigned int head = 0;
    fftwf_plan forward;
    fftwf_plan inverse;
};

void BM_AnchorFftwPartitioned512(benchmark::State& state)
{
    auto const n = static_cast<unsigned int>(state.range(0));
    std::vector<float> const taps = biquadHrir();
    std::vector<std::unique_ptr<PartitionedConvolution>> ears;
    for (unsigned int e = 0; e < 2 * n; ++e)
        ears.push_back(std::make_unique<PartitionedConvolution>(taps));
    zsp::AudioBuffer<float> in(n, kBenchBlock);
    fillNoise(in);
    std::vector<float> out(kBenchBlock);
    std::vector<float> mix(2 * kBenchBlock);
    for (auto _ : state)
    {
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (unsigned int s = 0; s < n; ++s)
            for (unsigned int ear = 0; ear < 2; ++ear)
            {
                ears[2 * s + ear]->Process(out.data(), in.GetChannel(s));
                for (unsigned int i = 0; i < kBenchBlock; ++i)
                    mix[ear * kBenchBlock + i] += out[i];
            }
        benchmark::DoNotOptimize(mix.data());
    }
    report(state, 2.0 * n * kBenchBlock);
}

} // namespace

BENCHMARK(BM_AnchorFftwPartitioned512)->Arg(16)->Arg(64);
BENCHMARK(BM_DirectBinauralBiquads)->Arg(16)->Arg(64);
BENCHMARK(BM_DirectBinauralFir512)->Arg(16)->Arg(64);
BENCHMARK(BM_DirectBinauralFirTaps)->Args({512, 16})->Args({4096, 4})->Args({32768, 1})->Args({65536, 2})->Args({262144, 1});
