// The delay line's two read paths per interpolation mode, in time per output sample (the
// "per_sample" counter): a fixed fractional delay (weights once per block) and a per-sample
// delay as during a glide. Blocks of 512 from a line of 32768 samples, the read crossing the
// end of the ring now and then. Run:
//   build/bin/zorvodsp_bench --benchmark_filter=DelayRead
#include "delays/ZspDelayLine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using Mode = zsp::Delay::InterpolationMode;

constexpr unsigned long kBlock = 512;

struct Bench
{
    explicit Bench(Mode m) : mode(m), in(kBlock), out(kBlock), delays(kBlock)
    {
        for (unsigned long k = 0; k < kBlock; ++k)
        {
            in[k] = std::sin(0.01f * static_cast<float>(k));
            delays[k] = 1000.3 + 0.01 * static_cast<double>(k);
        }
        for (int k = 0; k < 64; ++k) // fill the ring
            write();
    }
    void write()
    {
        line.TapIn(in.data(), kBlock, 0);
        line.AdvanceWriteIndex(kBlock);
    }
    Mode mode;
    zsp::Delay line;
    std::vector<float> in, out;
    std::vector<double> delays;
    float state = 0.0f;
};

void Report(benchmark::State& st)
{
    // Inverted rate: seconds per output sample, printed with an SI prefix (n, p).
    st.counters["per_sample"] = benchmark::Counter(static_cast<double>(kBlock),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void DelayReadFixed(benchmark::State& st)
{
    Bench b(static_cast<Mode>(st.range(0)));
    for (auto _ : st)
    {
        b.line.TapOut(b.out.data(), kBlock, 1000.3, b.mode, b.state);
        b.line.AdvanceWriteIndex(kBlock);
        benchmark::DoNotOptimize(b.out.data());
        benchmark::ClobberMemory();
    }
    st.SetLabel(zsp::Delay::GetInterpolationModeName(b.mode).GetStdString());
    Report(st);
}

void DelayReadPerSample(benchmark::State& st)
{
    Bench b(static_cast<Mode>(st.range(0)));
    for (auto _ : st)
    {
        b.line.tapOut(b.out.data(), b.delays.data(), kBlock, b.mode, b.state);
        b.line.AdvanceWriteIndex(kBlock);
        benchmark::DoNotOptimize(b.out.data());
        benchmark::ClobberMemory();
    }
    st.SetLabel(zsp::Delay::GetInterpolationModeName(b.mode).GetStdString());
    Report(st);
}

// nearest, linear, lagrange3, allpass, hermite3, watte3, bspline3, parabolic
void Modes(benchmark::internal::Benchmark* b)
{
    for (int mode : {0, 1, 2, 3, 5, 6, 7, 8})
        b->Arg(mode);
}

} // namespace

BENCHMARK(DelayReadFixed)->Apply(Modes);
BENCHMARK(DelayReadPerSample)->Apply(Modes);
