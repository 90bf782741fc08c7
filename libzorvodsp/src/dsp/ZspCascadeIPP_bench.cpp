// The biquad cascade as the reverberation engine runs it: blocks of 512 samples, 1 or 16
// channels (one filter each), 1 to 16 sections; beside it, the plain direct-form loop (one
// section after another, the textbook recursion). The counter "ns/sample/section" is the time of
// one section on one sample; 5 multiply-adds are its arithmetic. Run:
//   build-rel/bin/zorvodsp_bench --benchmark_filter='Cascade|DirectForm'
#include "dsp/ZspCascadeIPP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr unsigned long kCascadeBlock = 512;

// Stable sections: poles and zeros of random radius and angle.
std::vector<zsp::BiquadCoefficients> Sections(unsigned long n, std::mt19937& rng)
{
    // The radii stay below 1, which keeps the poles inside the unit circle and the recursion from
    // growing.
    std::uniform_real_distribution<double> radius(0.3, 0.98), angle(0.05, 3.0);
    std::vector<zsp::BiquadCoefficients> sections;
    for (unsigned long k = 0; k < n; ++k)
    {
        // One declaration initialises its variables from left to right, so the four draws have a
        // fixed order and a given seed gives the same sections.
        double const rp = radius(rng), tp = angle(rng), rz = radius(rng), tz = angle(rng);
        // A conjugate pair at radius r and angle t gives the polynomial 1, −2r·cos t, r². The
        // denominator is that for the poles; the numerator is that for the zeros, scaled by 0.5. A
        // pole radius of 0.8, for example, gives a2 = 0.64.
        sections.emplace_back(0.5, -rz * std::cos(tz), 0.5 * rz * rz, 1.0, -2.0 * rp * std::cos(tp), rp * rp);
    }
    return sections;
}

std::vector<std::vector<float>> Noise(unsigned long channels, std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<std::vector<float>> x(channels, std::vector<float>(kCascadeBlock));
    for (auto& channel : x)
        for (float& v : channel)
            v = u(rng);
    return x;
}

void SetCounter(benchmark::State& state, unsigned long channels, unsigned long sections)
{
    // The count is the work of one iteration; the flags scale it by the iterations, divide by the
    // time and invert the result, which leaves seconds per sample and section. With 16 channels
    // and 8 sections the count is 512 · 16 · 8 = 65536, so an iteration of 65.536 µs gives 1e-9,
    // that is 1 ns.
    state.counters["ns/sample/section"] =
        benchmark::Counter(static_cast<double>(kCascadeBlock * channels * sections),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CascadeIPP(benchmark::State& state)
{
    unsigned long const sections = static_cast<unsigned long>(state.range(0));
    unsigned long const channels = static_cast<unsigned long>(state.range(1));
    // The same seed and the same order of draws as in BM_DirectFormLoop, sections channel by
    // channel and then the noise, so both benchmarks run equal filters on equal input.
    std::mt19937 rng(1);
    std::vector<std::unique_ptr<zsp::CascadeIPP>> filters;
    for (unsigned long c = 0; c < channels; ++c)
    {
        filters.push_back(std::make_unique<zsp::CascadeIPP>(sections));
        filters.back()->SetMaxBlockSize(kCascadeBlock);
        std::vector<zsp::BiquadCoefficients> const s = Sections(sections, rng);
        for (unsigned long k = 0; k < sections; ++k)
            filters.back()->SetCascade(k, s[k]);
    }
    std::vector<std::vector<float>> const in = Noise(channels, rng);
    std::vector<std::vector<float>> out(channels, std::vector<float>(kCascadeBlock));
    // Allocation and loading are done before the timed loop. The filters are not cleared between
    // iterations, so their memory runs on while the same block is repeated.
    for (auto _ : state)
    {
        for (unsigned long c = 0; c < channels; ++c)
            filters[c]->Process(out[c].data(), in[c].data(), kCascadeBlock);
        // Keeps the compiler from holding back writes to memory beyond the end of the iteration.
        benchmark::ClobberMemory();
    }
    SetCounter(state, channels, sections);
}

// The textbook loop: per section, y = b0 x + b1 x1 + b2 x2 − a1 y1 − a2 y2 over the block.
void BM_DirectFormLoop(benchmark::State& state)
{
    unsigned long const sections = static_cast<unsigned long>(state.range(0));
    unsigned long const channels = static_cast<unsigned long>(state.range(1));
    std::mt19937 rng(1);
    struct Section
    {
        float b0, b1, b2, a1, a2, x1, x2, y1, y2;
    };
    std::vector<std::vector<Section>> filters(channels);
    for (unsigned long c = 0; c < channels; ++c)
        for (zsp::BiquadCoefficients const& s : Sections(sections, rng))
            filters[c].push_back(Section{float(s.b0), float(s.b1), float(s.b2), float(s.a1), float(s.a2), 0, 0, 0, 0});
    std::vector<std::vector<float>> const in = Noise(channels, rng);
    std::vector<std::vector<float>> out(channels, std::vector<float>(kCascadeBlock));
    for (auto _ : state)
    {
        for (unsigned long c = 0; c < channels; ++c)
        {
            float const* src = in[c].data();
            float* dst = out[c].data();
            for (Section& s : filters[c])
            {
                // The memory is held in locals during the block: dst points to floats too, so the
                // compiler might otherwise have to reload the section's members after each write.
                float x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
                for (unsigned long n = 0; n < kCascadeBlock; ++n)
                {
                    float const x = src[n];
                    float const y = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
                    // The older value is moved first; with x1 = x ahead of x2 = x1, both would
                    // hold the new sample.
                    x2 = x1, x1 = x, y2 = y1, y1 = y;
                    dst[n] = y;
                }
                s.x1 = x1, s.x2 = x2, s.y1 = y1, s.y2 = y2;
                // The first section reads the input and later ones read the output in place, which
                // works because src[n] is read before dst[n] is written.
                src = dst;
            }
        }
        benchmark::ClobberMemory();
    }
    SetCounter(state, channels, sections);
}

void Arguments(benchmark::internal::Benchmark* b)
{
    // Ten runs, 2 channel counts times 5 section counts. The order in Args is the one the
    // benchmarks read: range(0) is sections, range(1) channels.
    for (long channels : {1, 16})
        for (long sections : {1, 2, 4, 8, 16})
            b->Args({sections, channels});
    b->ArgNames({"sections", "channels"});
}

} // namespace

BENCHMARK(BM_CascadeIPP)->Apply(Arguments);
BENCHMARK(BM_DirectFormLoop)->Apply(Arguments);
