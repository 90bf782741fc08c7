// Cost per frame of the F0 analysis of one channel at 48 kHz: the raw FFT module, the STFT and the
// estimator (harmonic histogram, and the candidate scan of "E"), windows of 1024 and 2048 samples
// with a hop of a quarter window, on a 10-harmonic tone with vibrato (150 Hz ± 5 %). Anchor in the
// same run: aubio's pitch detectors "yin" and "yinfft" at the same window and hop. The counter
// "xRealTime" is seconds of sound analysed per second of processing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analyser/raw_fft.h"
#include "f0/f0_analysis.h"
#include "globals/globals.h"
#include "modules/later_modules.h"
#include "tmx/messages.h"

#if ZORVO_HAVE_AUBIO
#include <aubio/aubio.h>
#endif

namespace {

constexpr double kF0BenchRate = 48000.0;

// Ten seconds give 480000 samples. The top partial peaks at 10 × 157.5 = 1575 Hz, far below the 24
// kHz limit, so nothing aliases.
std::vector<float> f0BenchSignal() {
    std::vector<float> x(static_cast<std::size_t>(10 * kF0BenchRate));
    double phase = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double f = 150.0 * (1 + 0.05 * std::sin(2 * 3.14159265358979 * 5.0 * n / kF0BenchRate));
        // The phase is summed sample by sample because the frequency moves. Computing it as
        // frequency times elapsed time would make the pitch swing grow with n. The partials use
        // whole multiples of this one phase and so stay harmonic throughout the vibrato.
        phase += 2 * 3.14159265358979 * f / kF0BenchRate;
        double v = 0;
        for (int h = 1; h <= 10; ++h) v += std::sin(h * phase) / h;
        // The 1/h amplitudes sum to at most 2.93, so the factor 0.2 keeps peaks below 0.59.
        x[n] = static_cast<float>(0.2 * v);
    }
    return x;
}

// Members are destroyed in reverse order: both modules go before the source frame and the globals
// whose addresses they were given. Keep g and src declared first.
struct F0BenchRoad {
    Globals g{0, nullptr};
    DataFrame src;
    std::unique_ptr<Fft_Module> raw;
    std::unique_ptr<Module> m;
    F0BenchRoad(int W, const char* options) : src(W, SIGNAL, true, FloatAllocator()) {
        tmx_internal::l_quiet = 1;
        BPF& w = g.breakPoints[BP_WINDOW1];
        w.clear();
        // The window length is entered in seconds: 1024 samples become 1024 / 48000 = 0.0213.
        w.push_back(0.0, W / kF0BenchRate);
        g.analysis1.fftSize = W;
        g.analysis1.f0Params = options;
        g.channelCount = 1;
        g.ffts1.assign(1, nullptr);
        src.fhead.mSampleRate = kF0BenchRate;
        src.fhead.mWindowLength = W;
        // Built only after the size and option string are in g.analysis1, because the module takes
        // its settings from there.
        m.reset(new_f0(&g, &g.analysis1, 0, 0));
        raw = std::make_unique<Fft_Module>(&g, 0, 0, W, false);
        raw->connect(&src);
        m->connect(raw->mOut);
    }
};

// Signal and modules are set up before the timed loop; the copy into the source frame is part of
// the measured time.
void f0BenchRun(benchmark::State& state, const char* options) {
    const int W = static_cast<int>(state.range(0));
    const int hop = W / 4;
    const std::vector<float> x = f0BenchSignal();
    F0BenchRoad road(W, options);
    std::size_t pos = 0;
    for (auto _ : state) {
        // Restarts when a whole window no longer fits. With W = 1024 the last start is 478976,
        // giving 1872 frames per pass.
        if (pos + static_cast<std::size_t>(W) > x.size()) pos = 0;
        std::copy(x.begin() + static_cast<long>(pos), x.begin() + static_cast<long>(pos) + W, road.src.mBD.data());
        road.src.mIsZero = false;
        road.src.fhead.mHop = road.src.fhead.mDisplacement = hop;
        road.src.fhead.mInTime = pos / kF0BenchRate;
        // The raw FFT must run first, since the F0 module reads its output frame.
        road.raw->run(true);
        benchmark::DoNotOptimize(road.m->run(true));
        pos += static_cast<std::size_t>(hop);
    }
    // Each iteration advances by one hop, 256 / 48000 = 5.33 ms of sound for W = 1024; at 53.3 µs
    // per iteration the counter shows 100.
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * hop / kF0BenchRate,
                                                     benchmark::Counter::kIsRate);
}

void BM_F0AnalysisHistogram(benchmark::State& state) { f0BenchRun(state, ""); }
void BM_F0AnalysisCandidateScan(benchmark::State& state) { f0BenchRun(state, "E"); }
BENCHMARK(BM_F0AnalysisHistogram)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_F0AnalysisCandidateScan)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

#if ZORVO_HAVE_AUBIO
// Unlike the kernel run, each call passes only the hop's new samples, as aubio keeps the rest of
// the window itself.
void f0BenchAubio(benchmark::State& state, const char* method) {
    const int W = static_cast<int>(state.range(0));
    const int hop = W / 4;
    const std::vector<float> x = f0BenchSignal();
    aubio_pitch_t* pitch =
        new_aubio_pitch(method, static_cast<uint_t>(W), static_cast<uint_t>(hop), static_cast<uint_t>(kF0BenchRate));
    fvec_t* in = new_fvec(static_cast<uint_t>(hop));
    fvec_t* out = new_fvec(1);
    std::size_t pos = 0;
    for (auto _ : state) {
        if (pos + static_cast<std::size_t>(hop) > x.size()) pos = 0;
        std::copy(x.begin() + static_cast<long>(pos), x.begin() + static_cast<long>(pos) + hop, in->data);
        aubio_pitch_do(pitch, in, out);
        benchmark::DoNotOptimize(out->data[0]);
        pos += static_cast<std::size_t>(hop);
    }
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * hop / kF0BenchRate,
                                                     benchmark::Counter::kIsRate);
    // aubio's C objects have no destructors, so they are released by hand.
    del_fvec(out);
    del_fvec(in);
    del_aubio_pitch(pitch);
}
void BM_AubioPitchYin(benchmark::State& state) { f0BenchAubio(state, "yin"); }
void BM_AubioPitchYinFft(benchmark::State& state) { f0BenchAubio(state, "yinfft"); }
BENCHMARK(BM_AubioPitchYin)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AubioPitchYinFft)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
