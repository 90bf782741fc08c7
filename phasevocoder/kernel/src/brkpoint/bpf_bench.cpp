// Break-point evaluation and real-time parameter lookups run on every frame. Anchor: GSL's linear
// interpolation with its accelerator, in the same run. Times walk the function's span in 1024
// steps, increasing or in random order.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "brkpoint/bpf.h"
#include "params/parameter_handler.h"

#ifdef ZORVO_HAVE_GSL
#include <gsl/gsl_interp.h>
#endif

namespace {
// Each pass makes this many lookups and the item count is multiplied by it, so the reported rates
// are per lookup and compare directly between 10 and 10000 points.
constexpr int kLookups = 1024;

// Times are the indices 0 to n-1, strictly increasing as GSL's interpolation requires. The values
// are a repeatable scatter within 0..100: i = 1, 2, 3 give 41, 82, 22.
struct Points {
    std::vector<double> x, y;
    explicit Points(int n) {
        for (int i = 0; i < n; ++i) {
            x.push_back(i);
            y.push_back((i * 7919) % 101);
        }
    }
};

std::vector<double> lookupTimes(int n, bool random) {
    std::vector<double> t(kLookups);
    // The half step keeps each time strictly inside the span, off the clamped ends: for n = 10 the
    // times run from about 0.0044 to about 8.9956.
    for (int i = 0; i < kLookups; ++i) t[static_cast<std::size_t>(i)] = (n - 1) * (i + 0.5) / kLookups;
    // The fixed seed gives each benchmark the same random order for the same n.
    if (random) std::shuffle(t.begin(), t.end(), std::mt19937(7));
    return t;
}

void BM_BPF(benchmark::State& state, bool random) {
    const int n = static_cast<int>(state.range(0));
    const Points p(n);
    BPF f;
    for (int i = 0; i < n; ++i) f.push_back(p.x[static_cast<std::size_t>(i)], p.y[static_cast<std::size_t>(i)]);
    const std::vector<double> t = lookupTimes(n, random);
    // The function is built outside the timed loop, and its cursor carries over from one pass to
    // the next.
    for (auto _ : state) {
        double sum = 0;
        for (double ti : t) sum += f(ti, false);
        // Keeps the sum observable, so that the optimizer cannot drop the lookups.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_ParameterHandler(benchmark::State& state, bool random) {
    const int n = static_cast<int>(state.range(0));
    const Points p(n);
    // The point count in the name keeps the two sizes apart; the increasing and random runs of one
    // size share a name, and each writes the file anew.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pvkernel-bench-" + std::to_string(n) + ".txt")).string();
    FILE* file = std::fopen(path.c_str(), "w");
    for (int i = 0; i < n; ++i) std::fprintf(file, "%d %g\n", i, p.y[static_cast<std::size_t>(i)]);
    std::fclose(file);
    tmx_2_99_122::ParameterHandler<false> h(path);
    tmx_2_99_122::ParameterHandler<false>::RtVector rt;
    h.init_from_local(rt, 1, 0.f);
    std::filesystem::remove(path);
    const std::vector<double> t = lookupTimes(n, random);
    for (auto _ : state) {
        float sum = 0;
        for (double ti : t) sum += h(ti, rt);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

#ifdef ZORVO_HAVE_GSL
void BM_GslLinear(benchmark::State& state, bool random) {
    const int n = static_cast<int>(state.range(0));
    const Points p(n);
    gsl_interp* interp = gsl_interp_alloc(gsl_interp_linear, static_cast<size_t>(n));
    gsl_interp_init(interp, p.x.data(), p.y.data(), static_cast<size_t>(n));
    // The accelerator remembers the last interval found, GSL's counterpart to the cursor in BPF.
    gsl_interp_accel* accel = gsl_interp_accel_alloc();
    const std::vector<double> t = lookupTimes(n, random);
    for (auto _ : state) {
        double sum = 0;
        for (double ti : t) sum += gsl_interp_eval(interp, p.x.data(), p.y.data(), ti, accel);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    gsl_interp_accel_free(accel);
    gsl_interp_free(interp);
}
BENCHMARK_CAPTURE(BM_GslLinear, increasing, false)->Arg(10)->Arg(10000);
BENCHMARK_CAPTURE(BM_GslLinear, random, true)->Arg(10)->Arg(10000);
#endif

BENCHMARK_CAPTURE(BM_BPF, increasing, false)->Arg(10)->Arg(10000);
BENCHMARK_CAPTURE(BM_BPF, random, true)->Arg(10)->Arg(10000);
BENCHMARK_CAPTURE(BM_ParameterHandler, increasing, false)->Arg(10)->Arg(10000);
BENCHMARK_CAPTURE(BM_ParameterHandler, random, true)->Arg(10)->Arg(10000);

}  // namespace
