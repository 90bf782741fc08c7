// Analysis and resynthesis of one channel at 48 kHz through the kernel as the library drives it
// (memory input and output): window 1024, hop 256 (oversampling 4), transposition 0 (complex
// frames, and the phase-locked frequency frames of a dilation "-D1") and +700 cents by
// resampling and in the spectral domain. Anchor in the same run:
// aubio's phase vocoder (analysis and resynthesis) at the same window and hop. The kernel runs in
// one thread ("-nmt"), as aubio does; its start-up is not timed. The counter "xRealTime" is
// seconds of sound per second of processing (wall clock).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "envelope/analysis_envelope.h"
#include "globals/globals.h"
#include "testsupport/kernel_driver.h"
#include "tmx/tmxmain.h"

#if ZORVO_HAVE_AUBIO
#include <aubio/aubio.h>
#endif

namespace {

constexpr double kSynthBenchRate = 48000.0;

// Ten seconds of a 196 Hz harmonic tone.
const std::vector<float>& synthBenchSignal() {
    static const std::vector<float> x = [] {
        std::vector<float> v(static_cast<std::size_t>(10 * kSynthBenchRate));
        for (std::size_t n = 0; n < v.size(); ++n) {
            double s = 0;
            for (int h = 1; h <= 10; ++h) s += std::sin(2 * 3.14159265358979 * 196.0 * h * n / kSynthBenchRate) / h;
            v[n] = static_cast<float>(0.2 * s);
        }
        return v;
    }();
    return x;
}

void runKernel(benchmark::State& state, std::vector<std::string> extra) {
    std::vector<std::string> words = {"tmx", "-Imem", "-M1024", "-N1024", "-R48000", "-oversamp", "4", "-nmt", "-Afft", "-Z"};
    words.insert(words.end(), extra.begin(), extra.end());
    words.push_back("--");
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    const std::vector<float>& x = synthBenchSignal();
    for (auto _ : state) {
        // The start-up (argument parsing, catalogue, network) is not timed.
        state.PauseTiming();
        Globals* g = tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
        state.ResumeTiming();
        std::vector<float> out = pvtest::driveKernel(g, x, 1);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        tmx_2_99_122::shutdownInstance(g);
        state.ResumeTiming();
    }
    state.counters["xRealTime"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_KernelAnalysisSynthesisComplex(benchmark::State& state) {
    runKernel(state, {});
}
BENCHMARK(BM_KernelAnalysisSynthesisComplex)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KernelAnalysisSynthesisLockedFrequencies(benchmark::State& state) {
    runKernel(state, {"-D1"});
}
BENCHMARK(BM_KernelAnalysisSynthesisLockedFrequencies)->Unit(benchmark::kMillisecond)->UseRealTime();

// Transposition by +700 cents: time-stretching synthesis, then the resampler.
void BM_KernelTranspositionByResampling(benchmark::State& state) {
    runKernel(state, {"-trans", "700"});
}
BENCHMARK(BM_KernelTranspositionByResampling)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the envelope estimated and its neutral correction applied on every frame (the
// reference for the analysis' skip of that work).
void BM_KernelTranspositionByResamplingEnvelopeEstimated(benchmark::State& state) {
    tmx_internal::AnalysisEnvelope::sEstimateNeutralEnvelopes = true;
    runKernel(state, {"-trans", "700"});
    tmx_internal::AnalysisEnvelope::sEstimateNeutralEnvelopes = false;
}
BENCHMARK(BM_KernelTranspositionByResamplingEnvelopeEstimated)->Unit(benchmark::kMillisecond)->UseRealTime();

// Transposition by +700 cents in the spectral domain: sinusoid classification, peak shifting and
// the frequency frames' synthesis (no resampler).
void BM_KernelTranspositionSpectral(benchmark::State& state) {
    runKernel(state, {"-trans", "700", "-transmo", "2"});
}
BENCHMARK(BM_KernelTranspositionSpectral)->Unit(benchmark::kMillisecond)->UseRealTime();

#if ZORVO_HAVE_AUBIO
void BM_AubioPhaseVocoder(benchmark::State& state) {
    const std::vector<float>& x = synthBenchSignal();
    const uint_t win = 1024, hop = 256;
    for (auto _ : state) {
        aubio_pvoc_t* pv = new_aubio_pvoc(win, hop);
        fvec_t* in = new_fvec(hop);
        fvec_t* out = new_fvec(hop);
        cvec_t* spectrum = new_cvec(win);
        double sum = 0;
        for (std::size_t n = 0; n + hop <= x.size(); n += hop) {
            for (uint_t i = 0; i < hop; ++i) in->data[i] = x[n + i];
            aubio_pvoc_do(pv, in, spectrum);
            aubio_pvoc_rdo(pv, spectrum, out);
            sum += out->data[0];
        }
        benchmark::DoNotOptimize(sum);
        del_cvec(spectrum);
        del_fvec(out);
        del_fvec(in);
        del_aubio_pvoc(pv);
    }
    state.counters["xRealTime"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AubioPhaseVocoder)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
