// The WFS renderer's cost at 48 kHz in 64-frame blocks, each beside its floor measured in the
// same run: 32 sources to 64 loudspeakers from a 16 × 16 grid with delays up to 30 ms, against
// a plain integer-delay-and-gain renderer of the same sizes (the cost of any WFS renderer), and
// the directivity stage's 128-tap FIRs on 64 channels against an FFTW uniformly partitioned
// convolution of the same filters. "rt" reads as times real time.
#include "dsp/ZspAudioBuffer.h"
#include "sdif/testing/ZspSdifTestWriter.h"
#include "sdif/libsdif/sdif.h"
#include "wfs/WFSProcessor.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace wfsprocessorbench
{

constexpr double kWfsRate = 48000.0;
constexpr unsigned kWfsFrames = 64;
constexpr unsigned kSources = 32;
constexpr unsigned kSpeakers = 64;
constexpr unsigned kGridSide = 16;
constexpr unsigned kTaps = 128;

void setRealTime(benchmark::State& state)
{
    state.counters["rt"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWfsFrames / kWfsRate,
                                              benchmark::Counter::kIsRate);
}

void fillRandom(zsp::AudioBufferBase<float>& buffer)
{
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (unsigned c = 0; c < buffer.GetNumChannels(); ++c)
        for (unsigned long t = 0; t < buffer.GetNumSamples(); ++t)
            buffer.GetChannel(c)[t] = uniform(generator);
}

// Grid point (i, j) at (i − 7.5, 1 + j) m; speakers every 0.2 m on the x axis; the delay is the
// distance at 343 m/s (up to about 30 ms), the gain 1/√distance.
double speakerX(unsigned s) { return (double(s) - 31.5) * 0.2; }
double gridX(unsigned p) { return double(p % kGridSide) - 7.5; }
double gridY(unsigned p) { return 1.0 + double(p / kGridSide); }
double distance(unsigned p, unsigned s) { return std::hypot(gridX(p) - speakerX(s), gridY(p)); }

std::string writeGeneratedSet()
{
    using zsp::testing::SdifTestWriter;
    unsigned const points = kGridSide * kGridSide;
    SdifTestWriter w;
    w.Header()
        .NameValueTable({{"TableName", "WfsInfos"},
                         {"SamplingRate", "48000"},
                         {"DataType", "WfsFilters"},
                         {"NumSources", std::to_string(points)},
                         {"NumSpeakers", std::to_string(kSpeakers)}})
        .Types(SdifTestWriter::SpatialTypes());
    for (unsigned p = 0; p < points; ++p)
    {
        std::vector<double> delays, gains;
        for (unsigned s = 0; s < kSpeakers; ++s)
        {
            delays.push_back(1000.0 * distance(p, s) / 343.0);
            gains.push_back(1.0 / std::sqrt(distance(p, s)));
        }
        w.Frame("XWFS", p + 1, 0.0,
                {SdifTestWriter::Matrix{"XCAR", sdif::eFloat4, 1, 2, {gridX(p), gridY(p)}, {}},
                 SdifTestWriter::Matrix{"XDEL", sdif::eFloat4, 1, kSpeakers, delays, {}},
                 SdifTestWriter::Matrix{"XGAI", sdif::eFloat4, 1, kSpeakers, gains, {}}});
    }
    std::string const path = "/tmp/wfs_bench_set_" + std::to_string(getpid()) + ".sdif";
    w.WriteTo(path);
    return path;
}

// Written once, removed when the program ends.
struct GeneratedSet
{
    std::string path = writeGeneratedSet();
    ~GeneratedSet() { std::remove(path.c_str()); }
};

std::string const& generatedSet()
{
    static GeneratedSet const set;
    return set.path;
}

void BM_WfsProcessor32To64(benchmark::State& state)
{
    wfs::WFSProcessor processor(kSources, kSpeakers);
    processor.Configure(kWfsRate, kWfsFrames, true);
    processor.LoadFromFile(zsp::File(generatedSet().c_str()));
    // Argument: the delay interpolation (2 "lagrange3", the default; 0 "nearest").
    processor.SetInterpolationMode(static_cast<zsp::Delay::InterpolationMode>(state.range(0)));
    for (unsigned i = 0; i < kSources; ++i)
        processor.SetSourcePosition(i, {gridX(i * 7), gridY(i * 7), 0.0}, true, zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(kSources, kWfsFrames), out(kSpeakers, kWfsFrames);
    fillRandom(in);
    for (int i = 0; i < 100; ++i) // past the ramps and cross-fades
        processor.Process(out, in);
    for (auto _ : state)
    {
        processor.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0)[0]);
    }
    setRealTime(state);
}
BENCHMARK(BM_WfsProcessor32To64)->Arg(2)->Arg(0);

// The floor: one line per source written twice (at w and w + L), so that every tap reads one
// contiguous run; one integer delay and one gain per speaker.
void BM_PlainDelayGain32To64(benchmark::State& state)
{
    unsigned const lineLength = 2048; // > 30 ms + a block
    std::vector<std::vector<float>> lines(kSources, std::vector<float>(2 * lineLength, 0.0f));
    std::vector<std::vector<unsigned>> delays(kSources, std::vector<unsigned>(kSpeakers));
    std::vector<std::vector<float>> gains(kSources, std::vector<float>(kSpeakers));
    for (unsigned i = 0; i < kSources; ++i)
        for (unsigned s = 0; s < kSpeakers; ++s)
        {
            delays[i][s] = unsigned(std::lround(distance(i * 7, s) / 343.0 * kWfsRate));
            gains[i][s] = float(1.0 / std::sqrt(distance(i * 7, s)));
        }
    zsp::AudioBuffer<float> in(kSources, kWfsFrames), out(kSpeakers, kWfsFrames);
    fillRandom(in);
    unsigned write = 0; // a multiple of the block, below lineLength
    for (auto _ : state)
    {
        out.Zero();
        for (unsigned i = 0; i < kSources; ++i)
        {
            float const* x = in.GetChannel(i);
            float* line = lines[i].data();
            std::copy(x, x + kWfsFrames, line + write);
            std::copy(x, x + kWfsFrames, line + write + lineLength);
            for (unsigned s = 0; s < kSpeakers; ++s)
            {
                float* y = out.GetChannel(s);
                float const* r = line + write + lineLength - delays[i][s];
                float const g = gains[i][s];
                for (unsigned t = 0; t < kWfsFrames; ++t)
                    y[t] += g * r[t];
            }
        }
        write = (write + kWfsFrames) % lineLength;
        benchmark::DoNotOptimize(out.GetChannel(0)[0]);
    }
    setRealTime(state);
}
BENCHMARK(BM_PlainDelayGain32To64);

// One source's directivity stage: 64 speaker channels, 128-tap FIRs, filtering in place.
void BM_WfsDirectivity64x128(benchmark::State& state)
{
    zsp::MultiFirXfadingTaps firs(kSpeakers);
    firs.Configure(kWfsRate, kWfsFrames, true);
    std::mt19937 generator(2);
    std::uniform_real_distribution<double> uniform(-0.1, 0.1);
    std::vector<double> h(kTaps);
    for (unsigned s = 0; s < kSpeakers; ++s)
    {
        for (double& v : h)
            v = uniform(generator);
        firs.SetNumCoefficients(s, kTaps);
        firs.SetCrossFadeTime(zsp::FirXfadingTaps::Milliseconds(0.0));
        firs.SetCoefficients(s, zsp::VectorSpan<double const>(h.data(), h.size()));
    }
    zsp::AudioBuffer<float> buffer(kSpeakers, kWfsFrames);
    fillRandom(buffer);
    for (auto _ : state)
    {
        for (unsigned s = 0; s < kSpeakers; ++s)
            firs.GetChannel(s).Process(buffer.GetChannel(s), buffer.GetChannel(s), kWfsFrames);
        benchmark::DoNotOptimize(buffer.GetChannel(0)[0]);
    }
    setRealTime(state);
}
BENCHMARK(BM_WfsDirectivity64x128);

// The anchor: uniformly partitioned convolution, 2 partitions of 64, FFT size 128, per channel.
void BM_FftwPartitioned64x128(benchmark::State& state)
{
    unsigned const n = 2 * kWfsFrames, bins = kWfsFrames + 1, parts = kTaps / kWfsFrames;
    float* time = fftwf_alloc_real(n);
    fftwf_complex* spectrum = fftwf_alloc_complex(bins);
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(int(n), time, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(int(n), spectrum, time, FFTW_MEASURE);
    using Complex = std::complex<float>;
    std::mt19937 generator(2);
    std::uniform_real_distribution<float> uniform(-0.1f, 0.1f);
    // Per channel: the filter's partition spectra, the input spectra ring and the last block.
    std::vector<std::vector<Complex>> filters(kSpeakers, std::vector<Complex>(parts * bins));
    std::vector<std::vector<Complex>> history(kSpeakers, std::vector<Complex>(parts * bins));
    std::vector<std::vector<float>> previous(kSpeakers, std::vector<float>(kWfsFrames, 0.0f));
    for (unsigned s = 0; s < kSpeakers; ++s)
        for (unsigned k = 0; k < parts; ++k)
        {
            std::fill(time, time + n, 0.0f);
            for (unsigned t = 0; t < kWfsFrames; ++t)
                time[t] = uniform(generator) / float(n);
            fftwf_execute(forward);
            for (unsigned b = 0; b < bins; ++b)
                filters[s][k * bins + b] = Complex(spectrum[b][0], spectrum[b][1]);
        }
    std::vector<Complex> sum(bins);
    zsp::AudioBuffer<float> buffer(kSpeakers, kWfsFrames);
    fillRandom(buffer);
    unsigned slot = 0;
    for (auto _ : state)
    {
        for (unsigned s = 0; s < kSpeakers; ++s)
        {
            float* x = buffer.GetChannel(s);
            std::copy(previous[s].begin(), previous[s].end(), time);
            std::copy(x, x + kWfsFrames, time + kWfsFrames);
            std::copy(x, x + kWfsFrames, previous[s].begin());
            fftwf_execute(forward);
            Complex* ring = history[s].data();
            for (unsigned b = 0; b < bins; ++b)
                ring[slot * bins + b] = Complex(spectrum[b][0], spectrum[b][1]);
            std::fill(sum.begin(), sum.end(), Complex());
            for (unsigned k = 0; k < parts; ++k)
            {
                Complex const* in = ring + ((slot + parts - k) % parts) * bins;
                Complex const* h = filters[s].data() + k * bins;
                for (unsigned b = 0; b < bins; ++b)
                    sum[b] += in[b] * h[b];
            }
            for (unsigned b = 0; b < bins; ++b)
            {
                spectrum[b][0] = sum[b].real();
                spectrum[b][1] = sum[b].imag();
            }
            fftwf_execute(inverse);
            std::copy(time + kWfsFrames, time + n, x); // the valid half
        }
        slot = (slot + 1) % parts;
        benchmark::DoNotOptimize(buffer.GetChannel(0)[0]);
    }
    setRealTime(state);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(time);
    fftwf_free(spectrum);
}
BENCHMARK(BM_FftwPartitioned64x128);

} // namespace wfsprocessorbench
