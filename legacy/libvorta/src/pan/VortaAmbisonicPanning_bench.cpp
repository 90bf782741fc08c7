// Third-order three-dimensional encoding (16 channels) of 64 sources at 48 kHz in 64-frame
// blocks: the older HOA panner, its near-field-compensated form (extra cost of the filters),
// and libspatialaudio's encoder as the anchor (one encoder per source, summed into one B-format
// buffer). Items processed = sources x frames, so the rates compare per source and sample.
// Beside them, the direct binaural panner on the same sources (two ears, the built-in set's
// six-cell cascades and 1 ms-centred delays per ear).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <spatialaudio/AmbisonicEncoder.h>
#include <spatialaudio/BFormat.h>

#include "pan/VortaAmbisonicPanning.h"
#include "pan/VortaBinauralPanners.h"
#include "pan/VortaNfcHoaPanning.h"

namespace {

// One block is 64 / 48000 s, about 1.33 ms, and 16 channels are (3 + 1)^2, the full third-order
// set in three dimensions.
constexpr int kBenchSources = 64;
constexpr int kBenchChannels = 16;
constexpr unsigned kBenchFrames = 64;
constexpr float kBenchRate = 48000.0f;

// Spreads the sources deterministically, so that each benchmark gets the same scene. Azimuth
// advances by 0.37 rad per source, elevation cycles through eleven steps from -0.25 to 0.25 rad,
// and distance grows from 0.5 to 2.39 m at source 63. No source sits at the origin.
legacy::zorvodsp::Point3 BenchSourcePosition(int i) {
    const float azimuth = 0.37f * static_cast<float>(i);
    const float elevation = 0.05f * static_cast<float>(i % 11) - 0.25f;
    const float distance = 0.5f + 0.03f * static_cast<float>(i);
    return legacy::zorvodsp::Point3::Cartesian(distance * std::cos(elevation) * std::cos(azimuth),
                                               distance * std::cos(elevation) * std::sin(azimuth),
                                               distance * std::sin(elevation));
}

// Owns the audio buffers and the pointer tables that Process takes. The tables point into in and
// out, so these vectors must not be resized afterwards, and a copy of the struct would still point
// at the buffers of the original.
struct BenchSignals {
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
    BenchSignals() : in(kBenchSources, std::vector<float>(kBenchFrames)), out(kBenchChannels, std::vector<float>(kBenchFrames)) {
        for (int s = 0; s < kBenchSources; ++s)
            for (unsigned k = 0; k < kBenchFrames; ++k) in[static_cast<size_t>(s)][k] = std::sin(0.01f * static_cast<float>(k + 7 * s));
        // The loops go by reference; pointers taken from copies would dangle after each step.
        for (auto& c : in) inputs.push_back(c.data());
        for (auto& c : out) outputs.push_back(c.data());
    }
};

// Configures the panner, places the sources and then times Process alone, as everything else
// happens before the loop. An option particular to one panner has to be set by the caller
// beforehand.
void RunPanner(benchmark::State& state, legacy::Vorta::Pan& panner) {
    panner.SetSamplerate(kBenchRate);
    panner.SetBlockSize(static_cast<int>(kBenchFrames));
    for (int i = 0; i < kBenchSources; ++i) panner.SetSourcePosition(i, BenchSourcePosition(i), true, true);
    BenchSignals signals;
    for (auto _ : state) {
        panner.Process(signals.outputs.data(), signals.inputs.data(), kBenchFrames);
        benchmark::DoNotOptimize(signals.out[0][0]);
    }
    // Each iteration counts 64 x 64 = 4096 items, the same as in the encoder benchmark below,
    // which keeps the rates comparable.
    state.SetItemsProcessed(state.iterations() * kBenchSources * kBenchFrames);
}

void BM_LegacyHoa3DOrder3(benchmark::State& state) {
    legacy::Vorta::HOA3DPanning panner(kBenchSources, kBenchChannels);
    RunPanner(state, panner);
}

void BM_LegacyNfcHoa3DOrder3(benchmark::State& state) {
    legacy::Vorta::NFCHOAPanning3D panner(kBenchSources, kBenchChannels);
    RunPanner(state, panner);
}

void BM_LegacyNfcHoa3DOrder3HighPass(benchmark::State& state) {
    legacy::Vorta::NFCHOAPanning3D panner(kBenchSources, kBenchChannels);
    panner.UseHighPassFiltersForNFC(1);
    RunPanner(state, panner);
}

// Encodes the same directions with one encoder per source. Positions are set and refreshed before
// the loop, so the timed part holds the encoding, the summing and the extraction of one channel.
void BM_SpatialAudioEncoderOrder3(benchmark::State& state) {
    std::vector<std::unique_ptr<CAmbisonicEncoder>> encoders;
    for (int i = 0; i < kBenchSources; ++i) {
        auto encoder = std::make_unique<CAmbisonicEncoder>();
        encoder->Configure(3, true, 0);
        const legacy::zorvodsp::Point3 p = BenchSourcePosition(i);
        PolarPoint polar;
        polar.fAzimuth = std::atan2(p.y, p.x);
        // The division is defined because the sources are at least 0.5 m from the origin.
        polar.fElevation = std::asin(p.z / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
        // Distance is held at 1 for each source, so only the direction differs between the
        // encoders.
        polar.fDistance = 1.0f;
        encoder->SetPosition(polar);
        encoder->Refresh();
        encoders.push_back(std::move(encoder));
    }
    CBFormat sum, one;
    sum.Configure(3, true, kBenchFrames);
    one.Configure(3, true, kBenchFrames);
    BenchSignals signals;
    for (auto _ : state) {
        // The mix accumulates with +=, so it has to be cleared for each block or it would keep
        // growing over the iterations.
        sum.Reset();
        for (int i = 0; i < kBenchSources; ++i) {
            encoders[static_cast<size_t>(i)]->Process(signals.in[static_cast<size_t>(i)].data(), kBenchFrames, &one);
            sum += one;
        }
        sum.ExtractStream(signals.out[0].data(), 0, kBenchFrames);
        benchmark::DoNotOptimize(signals.out[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBenchSources * kBenchFrames);
}

// This panner has two outputs, while BenchSignals still supplies 16 buffers.
void BM_LegacyBinauralDirect(benchmark::State& state) {
    legacy::Vorta::BinauralPanningDirect panner(kBenchSources, 2);
    RunPanner(state, panner);
}

BENCHMARK(BM_SpatialAudioEncoderOrder3);
BENCHMARK(BM_LegacyHoa3DOrder3);
BENCHMARK(BM_LegacyNfcHoa3DOrder3);
BENCHMARK(BM_LegacyNfcHoa3DOrder3HighPass);
BENCHMARK(BM_LegacyBinauralDirect);

}  // namespace
