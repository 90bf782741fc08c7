// tessu~ against aubio's yin on the same 60 s of audio, in samples per second.
//
// tessu~ runs as a user meets it: the external loaded by the runtime, fed block by block through
// its perform routine (averaging, sliding frame, one estimate per 5 ms hop). aubio's "yin" and
// "yinfast" run over the same samples with a hop of 256 and a window that reaches the same
// lowest frequency (60 Hz at 44.1 kHz: 2 x 737 samples, rounded to 1536).
#include "Yin.h"
#include "maxsdk_host.h"

#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 64;

// A harmonic tone with vibrato and a little noise, 60 s.
const std::vector<float>& audio() {
  static const std::vector<float> samples = [] {
    std::vector<float> s(size_t(60 * kRate));
    double phase = 0;
    std::uint32_t noise = 1;
    for (size_t i = 0; i < s.size(); ++i) {
      double t = double(i) / kRate;
      double f0 = 180.0 * std::exp2(std::sin(2 * std::numbers::pi * 5.0 * t) * 50.0 / 1200.0);
      phase += 2 * std::numbers::pi * f0 / kRate;
      double v = 0;
      for (int h = 1; h <= 8; ++h) v += std::sin(h * phase) / h;
      noise = noise * 1664525u + 1013904223u;
      s[i] = float(0.3 * v + 0.01 * (double(noise) / 4294967296.0 - 0.5));
    }
    return s;
  }();
  return samples;
}

void tessuExternal(benchmark::State& state) {
  maxsdk::host::Settings settings;
  settings.sampleRate = kRate;
  settings.blockSize = kBlock;
  maxsdk::host::configure(settings);
  maxsdk::host::setLineSink([](std::string_view) {});
  auto loaded = maxsdk::host::loadExternal("tessu~", ZORVO_BINARY_DIR "/externals");
  if (loaded.cls == nullptr) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  std::vector<t_atom> args(3);
  atom_setlong(&args[0], state.range(0)); // down
  atom_setfloat(&args[1], 60.0);          // minfreq
  atom_setfloat(&args[2], 5.0);           // period
  std::string error;
  t_object* x = maxsdk::host::newObject(loaded.cls, args, error);
  maxsdk::host::DspRequest request;
  request.inletCordChannels = {1};
  auto chain = maxsdk::host::startDsp(x, request, error);
  if (!chain) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<float>& a = audio();
  std::vector<double> block(kBlock);
  double* ins[] = {block.data()};
  long blocks = long(a.size()) / kBlock;
  for (auto _ : state) {
    for (long b = 0; b < blocks; ++b) {
      for (int i = 0; i < kBlock; ++i) block[size_t(i)] = a[size_t(b * kBlock + i)];
      chain->perform(ins, nullptr);
      if ((b & 63) == 0) maxsdk::host::serviceMainThread();
    }
  }
  state.SetItemsProcessed(state.iterations() * blocks * kBlock);
  maxsdk::host::stopDsp(x);
  chain.reset();
  maxsdk::host::freeObject(x);
  maxsdk::host::setLineSink(nullptr);
}
BENCHMARK(tessuExternal)->Arg(0)->Arg(2)->ArgName("down")->Unit(benchmark::kMillisecond);

void aubioPitch(benchmark::State& state, const char* method) {
  const uint_t window = uint_t(state.range(0)), hop = 256;
  aubio_pitch_t* pitch = new_aubio_pitch(method, window, hop, uint_t(kRate));
  fvec_t* in = new_fvec(hop);
  fvec_t* out = new_fvec(1);
  const std::vector<float>& a = audio();
  long hops = long(a.size()) / long(hop);
  for (auto _ : state) {
    for (long h = 0; h < hops; ++h) {
      for (uint_t i = 0; i < hop; ++i) in->data[i] = a[size_t(h * long(hop) + long(i))];
      aubio_pitch_do(pitch, in, out);
      benchmark::DoNotOptimize(out->data[0]);
    }
  }
  state.SetItemsProcessed(state.iterations() * hops * long(hop));
  del_fvec(in);
  del_fvec(out);
  del_aubio_pitch(pitch);
}
void aubioYin(benchmark::State& state) { aubioPitch(state, "yin"); }
void aubioYinFast(benchmark::State& state) { aubioPitch(state, "yinfast"); }
BENCHMARK(aubioYin)->Arg(1536)->Arg(2048)->ArgName("window")->Unit(benchmark::kMillisecond);
BENCHMARK(aubioYinFast)->Arg(1536)->Arg(2048)->ArgName("window")->Unit(benchmark::kMillisecond);

// The estimator alone on one downsampled frame of tessu~'s default window (186 at 11025 Hz).
void yinFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<float> frame(audio().begin(), audio().begin() + 2 * n);
  std::vector<float> corr(static_cast<size_t>(n));
  double ap = 0;
  for (auto _ : state) benchmark::DoNotOptimize(yin_calculate_lag(frame.data(), corr.data(), n, 0.1, 1.0, &ap));
}
BENCHMARK(yinFrame)->Arg(186)->Arg(737);

} // namespace
