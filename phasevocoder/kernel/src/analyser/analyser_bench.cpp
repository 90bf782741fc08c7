// Cost per frame of the analysis road of one channel at 48 kHz: the raw FFT module and the STFT
// analyser with transient detection and preservation and phase locking (coding 0x800, frames
// through the staged queue), windows of 1024 and 2048 samples with a hop of a quarter window. Anchor in the same run: aubio's onset detector
// ("complex", with its own phase vocoder) at the same window and hop. The counter "xRealTime" is
// seconds of sound analysed per second of processing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analyser/fft.h"
#include "analyser/raw_fft.h"
#include "globals/globals.h"

#if ZORVO_HAVE_AUBIO
#include <aubio/aubio.h>
#endif

namespace {

constexpr double kBenchRate = 48000.0;

// Ten seconds of a 196 Hz harmonic tone with a click every half second.
std::vector<float> benchSignal() {
    std::vector<float> x(static_cast<std::size_t>(10 * kBenchRate));
    for (std::size_t n = 0; n < x.size(); ++n) {
        double v = 0;
        for (int h = 1; h <= 10; ++h) v += std::sin(2 * 3.14159265358979 * 196.0 * h * n / kBenchRate) / h;
        x[n] = static_cast<float>(0.2 * v);
        if (n % 24000 == 0) x[n] += 0.9f;
    }
    return x;
}

struct BenchRoad {
    Globals g{0, nullptr};
    DataFrame src;
    std::unique_ptr<Fft_Module> raw;
    std::unique_ptr<Module_Analyseur> m;
    explicit BenchRoad(int W) : src(W, SIGNAL, true, FloatAllocator()) {
        BPF& w = g.breakPoints[BP_WINDOW1];
        w.clear();
        w.push_back(0.0, W / kBenchRate);
        g.analysis1.fftSize = W;
        g.analysis1.preserveTrans = true;  // frames through the queue, phase locking with transients
        g.channelCount = 1;
        g.ffts1.assign(1, nullptr);
        src.fhead.mSampleRate = kBenchRate;
        src.fhead.mWindowLength = W;
        m.reset(new_analyseur(&g.analysis1, &g, 0, 0, eFFT));
        auto* fft = new Fft(m.get(), 0);
        m->algorithm = fft;
        fft->init(&g.analysis1);
        raw = std::make_unique<Fft_Module>(&g, 0, 0, W, false);
        raw->connect(&src);
        m->connect(raw->mOut);
    }
};

void BM_AnalysisRoad(benchmark::State& state) {
    const int W = static_cast<int>(state.range(0));
    const int hop = W / 4;
    const std::vector<float> x = benchSignal();
    BenchRoad road(W);
    std::size_t pos = 0;
    double t = 0;  // samples: the time keeps growing when the signal starts again
    for (auto _ : state) {
        if (pos + static_cast<std::size_t>(W) > x.size()) pos = 0;
        std::copy(x.begin() + static_cast<long>(pos), x.begin() + static_cast<long>(pos) + W, road.src.mBD.data());
        road.src.mIsZero = false;
        road.src.fhead.mHop = road.src.fhead.mDisplacement = hop;
        road.src.fhead.mInTime = t / kBenchRate;
        road.src.fhead.mSegEndTime = (t + (W - 1) / 2.0) / kBenchRate;
        road.src.fhead.mLength = W;
        road.raw->run(true);
        benchmark::DoNotOptimize(road.m->run(true));
        pos += static_cast<std::size_t>(hop);
        t += hop;
    }
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * hop / kBenchRate,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalysisRoad)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

#if ZORVO_HAVE_AUBIO
void BM_AubioOnsetComplex(benchmark::State& state) {
    const int W = static_cast<int>(state.range(0));
    const int hop = W / 4;
    const std::vector<float> x = benchSignal();
    aubio_onset_t* onset = new_aubio_onset("complex", static_cast<uint_t>(W), static_cast<uint_t>(hop),
                                           static_cast<uint_t>(kBenchRate));
    fvec_t* in = new_fvec(static_cast<uint_t>(hop));
    fvec_t* out = new_fvec(1);
    std::size_t pos = 0;
    for (auto _ : state) {
        if (pos + static_cast<std::size_t>(hop) > x.size()) pos = 0;
        std::copy(x.begin() + static_cast<long>(pos), x.begin() + static_cast<long>(pos) + hop, in->data);
        aubio_onset_do(onset, in, out);
        benchmark::DoNotOptimize(out->data[0]);
        pos += static_cast<std::size_t>(hop);
    }
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * hop / kBenchRate,
                                                     benchmark::Counter::kIsRate);
    del_fvec(out);
    del_fvec(in);
    del_aubio_onset(onset);
}
BENCHMARK(BM_AubioOnsetComplex)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
