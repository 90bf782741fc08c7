// Per-frame envelope estimation on speech-like frames at 48 kHz: the true envelope (N = 2048,
// order 30, the analysis' default configuration: Hamming lifter and presmoothing on the coarse
// grid, 2 dB accuracy) and LPC of order 30 on 1024 samples, against SPTK's iterated FFT cepstrum
// (10 iterations, same N and order) and its LPC in the same run (SPTK from libsptk-dev, when
// installed). The iteration counts of the true envelope are reported as counters.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "envelope/lpc.h"
#include "envelope/true_envelope.h"

#include <fft_interface.h>

#ifdef ZORVO_HAVE_SPTK
extern "C" {
#include <SPTK.h>
}
#endif

namespace {

// A 48 kHz voiced frame: a 140 Hz pulse train through three resonators, Hann-windowed, with a
// little noise.
std::vector<double> speechFrame(int n, unsigned seed) {
    const double sr = 48000.0;
    std::vector<double> x(n, 0.0);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1e-3);
    for (int i = 0; i < n; i += static_cast<int>(sr / 140.0)) x[i] = 1.0;
    for (auto [fc, bw] : {std::pair{650.0, 80.0}, std::pair{1100.0, 90.0}, std::pair{2600.0, 150.0}}) {
        const double r = std::exp(-M_PI * bw / sr);
        const double a1 = -2 * r * std::cos(2 * M_PI * fc / sr), a2 = r * r;
        double y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = v - a1 * y1 - a2 * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    for (int i = 0; i < n; ++i) x[i] = (x[i] + noise(rng)) * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
    return x;
}

std::vector<float> logAmplitudes(const std::vector<double>& frame) {
    const int n = static_cast<int>(frame.size());
    std::vector<float> x(frame.begin(), frame.end()), spectrum(n);
    libfft::realfft(x.data(), spectrum.data(), n, 1);
    std::vector<float> out(n / 2 + 1);
    out[0] = std::log(std::max(std::fabs(spectrum[0]), 1.1754944e-36f));
    out[n / 2] = std::log(std::max(std::fabs(spectrum[1]), 1.1754944e-36f));
    for (int k = 1; k < n / 2; ++k)
        out[k] = std::log(std::max(std::hypot(spectrum[2 * k], spectrum[2 * k + 1]), 1.1754944e-36f));
    return out;
}

void BM_TrueEnvelope(benchmark::State& state) {
    using TE = zorevi::sig_proc::TrueEnvData<float>;
    const std::vector<float> amp = logAmplitudes(speechFrame(2048, 1));
    zorevi::Container::ZorEVIVector<float> in, env;
    in.assign(amp.begin(), amp.end());
    TE t;
    t.mFlags = TE::kHammingLifter | TE::kPresmooth | TE::kLogInput;
    t.mCepWinType = 3;
    t.mOrderScale = 1.2;
    t.mWinLen = 2048;
    t.mMelBreak = static_cast<float>(1000.0 / 48000.0);
    fft_list_s* cache = lf_create_cache();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.getTrueEnvL(in, env, 2.0, 30, cache));
        benchmark::ClobberMemory();
    }
    lf_free_cache(cache);
    state.counters["order"] = t.mOrder;
    state.counters["residualDb"] = t.mCurDiff / 0.11512925464970224;
}
BENCHMARK(BM_TrueEnvelope)->Unit(benchmark::kMicrosecond);

// The iteration count of the true envelope's passes on this frame (presmoothing and main pass),
// counted by running with growing iteration limits until the result stops changing.
void BM_TrueEnvelopeIterations(benchmark::State& state) {
    using TE = zorevi::sig_proc::TrueEnvData<float>;
    const std::vector<float> amp = logAmplitudes(speechFrame(2048, 1));
    zorevi::Container::ZorEVIVector<float> in, env, ref;
    in.assign(amp.begin(), amp.end());
    auto run = [&](int maxIter, zorevi::Container::ZorEVIVector<float>& out, int flags) {
        TE t;
        t.mFlags = flags | TE::kLogInput;
        t.mCepWinType = (flags & TE::kHammingLifter) ? 3 : 0;
        t.mOrderScale = (flags & TE::kHammingLifter) ? 1.2 : 1.0;
        t.mWinLen = 2048;
        t.mMaxIter = maxIter;
        t.getTrueEnvL(in, out, 2.0, 30, nullptr);
    };
    int coarse = 0, full = 0;
    for (auto _ : state) {
        for (int flags : {int(TE::kHammingLifter), int(TE::kNoCoarseGrid)}) {
            run(200, ref, flags);
            int it = 2;
            for (; it < 200; ++it) {
                run(it, env, flags);
                bool same = true;
                for (int i = 0; i < env.size() && same; ++i) same = env[i] == ref[i];
                if (same) break;
            }
            (flags & TE::kNoCoarseGrid ? full : coarse) = it;
        }
    }
    state.counters["itersCoarse"] = coarse;
    state.counters["itersFull"] = full;
}
BENCHMARK(BM_TrueEnvelopeIterations)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Lpc(benchmark::State& state) {
    const std::vector<double> frame = speechFrame(1024, 2);
    zorevi::Container::ZorEVIVector<double> x, coefs, work;
    x.assign(frame.begin(), frame.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorevi::sig_proc::lpc(x, 30, coefs, work, nullptr));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Lpc)->Unit(benchmark::kMicrosecond);

#ifdef ZORVO_HAVE_SPTK
void BM_SptkFftCepstrum(benchmark::State& state) {
    const std::vector<double> frame = speechFrame(2048, 1);
    std::vector<double> sp(2048), c(31);
    for (auto _ : state) {
        sp = frame;
        fftcep(sp.data(), 2048, c.data(), 30, 10, 0.0);
        benchmark::DoNotOptimize(c.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SptkFftCepstrum)->Unit(benchmark::kMicrosecond);

void BM_SptkLpc(benchmark::State& state) {
    std::vector<double> frame = speechFrame(1024, 2);
    std::vector<double> a(31);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lpc(frame.data(), 1024, a.data(), 30, 1e-6));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SptkLpc)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
