// Fixed-ratio conversion 44.1 -> 48 kHz of 60 s of mono sound by the resampler at 70 dB and at
// 50 dB (the transposer's setting), fed in blocks of 1024 samples as a network feeds it. Anchors in
// the same run: libsamplerate's three sinc converters and libsoxr at its medium, high and very
// high qualities, each converting the whole signal in one call. Counters: "outSamplesPerSec"
// (output samples per second of processing) and "stopbandDb", each converter's measured rejection
// of everything but a 17 kHz tone (its images fall in the stop band of every converter here): the
// tone's level over the RMS of what remains once the tone is fitted out, over one second of output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "globals/globals.h"
#include "resampler/resampler.h"

#if ZORVO_HAVE_SAMPLERATE
#include <samplerate.h>
#endif
#if ZORVO_HAVE_SOXR
#include <soxr.h>
#endif

namespace {

constexpr double kResBenchIn = 44100.0;
constexpr double kResBenchOut = 48000.0;
constexpr int kResBenchBlock = 1024;

std::vector<float> resBenchSignal(double seconds, double freq) {
    std::vector<float> x(static_cast<std::size_t>(seconds * kResBenchIn));
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * freq * static_cast<double>(n) / kResBenchIn));
    return x;
}

// Sixty seconds of three tones gliding slowly (the conversion's cost does not depend on content).
const std::vector<float>& resBenchLong() {
    static const std::vector<float> x = [] {
        std::vector<float> v(static_cast<std::size_t>(60 * kResBenchIn));
        for (std::size_t n = 0; n < v.size(); ++n) {
            const double t = static_cast<double>(n) / kResBenchIn;
            v[n] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * (220 + 5 * t) * t) +
                                      0.2 * std::sin(2 * std::numbers::pi * 3100 * t) +
                                      0.1 * std::sin(2 * std::numbers::pi * (9000 + 20 * t) * t));
        }
        return v;
    }();
    return x;
}

// Rejection of everything but a tone in y (dB), measured between 10% and 90% of y.
double resBenchRejection(const std::vector<float>& y, double freq) {
    const std::size_t first = y.size() / 10, last = y.size() * 9 / 10;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double w = 2 * std::numbers::pi * freq * static_cast<double>(i) / kResBenchOut;
        ss += std::sin(w) * std::sin(w);
        cc += std::cos(w) * std::cos(w);
        sc += std::sin(w) * std::cos(w);
        ys += y[i] * std::sin(w);
        yc += y[i] * std::cos(w);
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double r2 = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double w = 2 * std::numbers::pi * freq * static_cast<double>(i) / kResBenchOut;
        const double e = y[i] - a * std::sin(w) - b * std::cos(w);
        r2 += e * e;
    }
    return 20 * std::log10(std::hypot(a, b) / std::sqrt(2 * r2 / static_cast<double>(last - first)));
}

// The module fed block by block, each block one interval of the time map.
std::vector<float> resBenchModule(const std::vector<float>& x, float att) {
    Globals g(0, nullptr);
    DataFrame src(kResBenchBlock, SIGNAL, false, FloatAllocator());
    src.fhead.mSampleRate = kResBenchIn;
    Module_Resampler r(&g, 0);
    r.mShareKernels = false;
    r.init(kResBenchOut, false, att, 0, 0);
    r.connect(&src);
    std::vector<float> y;
    y.reserve(static_cast<std::size_t>(static_cast<double>(x.size()) * kResBenchOut / kResBenchIn) + 4096);
    auto& h = src.fhead;
    h.origTimes.assign(2, 0.0);
    h.mvDilation.assign(1, 1.0);
    h.mvTransp.assign(2, 1.0);
    auto take = [&] {
        const int n = r.mOut->fhead.mLength;
        y.insert(y.end(), r.mOut->mBD.begin(), r.mOut->mBD.begin() + n);
    };
    for (std::size_t i = 0; i < x.size(); i += kResBenchBlock) {
        const int n = static_cast<int>(std::min<std::size_t>(kResBenchBlock, x.size() - i));
        h.origTimes[0] = static_cast<double>(i) / kResBenchIn;
        h.origTimes[1] = h.mSegEndTime = static_cast<double>(i + static_cast<std::size_t>(n)) / kResBenchIn;
        h.mLength = n;
        std::copy(x.begin() + static_cast<std::ptrdiff_t>(i), x.begin() + static_cast<std::ptrdiff_t>(i) + n,
                  src.mBD.begin());
        r.run(true);
        take();
    }
    h.mEndOfStream = true;
    h.mLength = 0;
    h.origTimes.clear();
    while (r.run(true) != kRunEnd) take();
    return y;
}

void resBenchReport(benchmark::State& state, std::size_t outSamples, double rejection) {
    state.counters["outSamplesPerSec"] =
        benchmark::Counter(static_cast<double>(outSamples) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["stopbandDb"] = rejection;
}

void BM_ResamplerModule(benchmark::State& state) {
    const float att = static_cast<float>(state.range(0));
    const double rejection = resBenchRejection(resBenchModule(resBenchSignal(1.0, 17000), att), 17000);
    std::size_t n = 0;
    for (auto _ : state) {
        const std::vector<float> y = resBenchModule(resBenchLong(), att);
        n = y.size();
        benchmark::DoNotOptimize(y.data());
    }
    resBenchReport(state, n, rejection);
}
BENCHMARK(BM_ResamplerModule)->Arg(70)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

#if ZORVO_HAVE_SAMPLERATE
std::vector<float> resBenchLibsamplerate(const std::vector<float>& x, int converter) {
    std::vector<float> y(static_cast<std::size_t>(static_cast<double>(x.size()) * kResBenchOut / kResBenchIn) + 64);
    SRC_DATA d{};
    d.data_in = x.data();
    d.input_frames = static_cast<long>(x.size());
    d.data_out = y.data();
    d.output_frames = static_cast<long>(y.size());
    d.src_ratio = kResBenchOut / kResBenchIn;
    if (src_simple(&d, converter, 1) != 0) return {};
    y.resize(static_cast<std::size_t>(d.output_frames_gen));
    return y;
}

void BM_Libsamplerate(benchmark::State& state) {
    const int converter = static_cast<int>(state.range(0));
    state.SetLabel(src_get_name(converter));
    const double rejection = resBenchRejection(resBenchLibsamplerate(resBenchSignal(1.0, 17000), converter), 17000);
    std::size_t n = 0;
    for (auto _ : state) {
        const std::vector<float> y = resBenchLibsamplerate(resBenchLong(), converter);
        n = y.size();
        benchmark::DoNotOptimize(y.data());
    }
    resBenchReport(state, n, rejection);
}
BENCHMARK(BM_Libsamplerate)
    ->Arg(SRC_SINC_FASTEST)
    ->Arg(SRC_SINC_MEDIUM_QUALITY)
    ->Arg(SRC_SINC_BEST_QUALITY)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

#if ZORVO_HAVE_SOXR
std::vector<float> resBenchSoxr(const std::vector<float>& x, unsigned long recipe) {
    std::vector<float> y(static_cast<std::size_t>(static_cast<double>(x.size()) * kResBenchOut / kResBenchIn) + 64);
    const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    std::size_t done = 0;
    if (soxr_oneshot(kResBenchIn, kResBenchOut, 1, x.data(), x.size(), nullptr, y.data(), y.size(), &done, nullptr,
                     &quality, &runtime))
        return {};
    y.resize(done);
    return y;
}

void BM_Soxr(benchmark::State& state) {
    const unsigned long recipe = static_cast<unsigned long>(state.range(0));
    state.SetLabel(recipe == SOXR_MQ ? "medium" : recipe == SOXR_HQ ? "high" : "very high");
    const double rejection = resBenchRejection(resBenchSoxr(resBenchSignal(1.0, 17000), recipe), 17000);
    std::size_t n = 0;
    for (auto _ : state) {
        const std::vector<float> y = resBenchSoxr(resBenchLong(), recipe);
        n = y.size();
        benchmark::DoNotOptimize(y.data());
    }
    resBenchReport(state, n, rejection);
}
BENCHMARK(BM_Soxr)->Arg(SOXR_MQ)->Arg(SOXR_HQ)->Arg(SOXR_VHQ)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
