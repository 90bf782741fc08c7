// The pitch externals block by block, as a host runs them at 48 kHz in 64-frame blocks: the
// thread CPU time of every perform call.
//
// NearSilence/<box>: the box on a voice against the same box on near-silence, in alternating
// turns of 0.1 s (each signal feeds its own object, whose stream goes on from turn to turn): a
// constant of 1e-19, the voice decaying to 1e-45 (through the float subnormal range, below
// 1.2e-38) every 4 s, the idle output of the older reverberator zorvoverb~ (its filters'
// anti-denormal offset), and white noise at -600 dB (whose float products underflow). Counters:
// the voice's mean, p99, p99.9 and worst block in microseconds, and each near-silence's as ratios
// to the voice's (`const_p99_x`, `decay_worst_x`, `idle_p999_x`, `noise_p99_x`, ...). A single worst block is at the mercy of the machine (another core's work in the shared
// caches): the p99.9 says the same more steadily.
//
// LowestFrequency/<box>: the box at a low lowest frequency or without downsampling, on the voice,
// against the budget of a 64-frame block (1333 us): median, p99 and worst block, and the blocks
// over budget (`over`, of `blocks`).
//
// PITCH_BENCH_EXTERNALS=DIR loads the externals from DIR (another build's, for figures before a
// change) instead of this build's.
#include "BlockTiming.h"
#include "maxsdk_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr double kBudgetUs = 1e6 * kBlock / kRate; // 1333 us

std::string externalsDir() {
  const char* dir = std::getenv("PITCH_BENCH_EXTERNALS");
  return dir != nullptr && *dir != '\0' ? dir : ZORVO_BINARY_DIR "/externals";
}

void configureHost() {
  static const bool done = [] {
    maxsdk::host::Settings settings;
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    maxsdk::host::configure(settings);
    maxsdk::host::setLineSink([](std::string_view) {});
    return true;
  }();
  (void)done;
}

// A sung vowel: 180 Hz with a 5 Hz vibrato of 40 cents, harmonics shaped by two formants, a
// little breath noise, at about -12 dBFS.
std::vector<double> voice(double seconds) {
  std::vector<double> x(size_t(seconds * kRate));
  double phase = 0;
  std::uint32_t noise = 1;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / kRate;
    const double f0 = 180.0 * std::exp2(40.0 / 1200.0 * std::sin(2 * std::numbers::pi * 5.0 * t));
    phase += 2 * std::numbers::pi * f0 / kRate;
    double v = 0;
    for (int h = 1; h * 180.0 < 5000.0; ++h) {
      const double f = h * 180.0;
      const double formants = 1.0 / (1.0 + std::pow((f - 700.0) / 150.0, 2)) + 0.5 / (1.0 + std::pow((f - 1200.0) / 200.0, 2));
      v += (0.2 + formants) * std::sin(h * phase) / h;
    }
    noise = noise * 1664525u + 1013904223u;
    x[i] = 0.12 * v + 0.003 * (double(noise) / 4294967296.0 - 0.5);
  }
  return x;
}

// The voice decaying exponentially from its level to 1e-45 over each 4 s, again and again.
std::vector<double> decay(double seconds) {
  std::vector<double> x = voice(seconds);
  const double period = 4.0 * kRate, rate = std::log(1e-45) / period; // per sample
  for (size_t i = 0; i < x.size(); ++i) x[i] *= std::exp(rate * std::fmod(double(i), period));
  return x;
}

// Uniform white noise in [-amplitude, amplitude).
std::vector<double> noise(double seconds, double amplitude) {
  std::vector<double> x(size_t(seconds * kRate));
  std::uint32_t state = 12345;
  for (double& v : x) {
    state = state * 1664525u + 1013904223u;
    v = amplitude * (2.0 * (double(state) / 4294967296.0) - 1.0);
  }
  return x;
}

class Box {
public:
  Box(const std::string& external, const std::vector<t_atom>& args, std::string& error) {
    configureHost();
    auto loaded = maxsdk::host::loadExternal(external, externalsDir());
    if (loaded.cls == nullptr) {
      error = loaded.error;
      return;
    }
    x_ = maxsdk::host::newObject(loaded.cls, args, error);
    if (x_ == nullptr) return;
    maxsdk::host::DspRequest request;
    request.inletCordChannels = {1};
    request.outletsConnected = true;
    chain_ = maxsdk::host::startDsp(x_, request, error);
    if (!chain_) return;
    ins_.assign(size_t(chain_->numInputs()), std::vector<double>(kBlock, 0.0));
    outs_.assign(size_t(chain_->numOutputs()), std::vector<double>(kBlock, 0.0));
    for (auto& b : ins_) inPointers_.push_back(b.data());
    for (auto& b : outs_) outPointers_.push_back(b.data());
  }
  ~Box() {
    if (chain_) {
      maxsdk::host::stopDsp(x_);
      chain_.reset();
    }
    if (x_ != nullptr) maxsdk::host::freeObject(x_);
  }
  bool ready() const { return chain_ != nullptr; }

  // One block of `in` from frame `at` (silence beyond its end); the perform call's thread CPU
  // time in microseconds.
  double block(const std::vector<double>& in, size_t at) {
    for (auto& b : ins_)
      for (int i = 0; i < kBlock; ++i) b[size_t(i)] = at + size_t(i) < in.size() ? in[at + size_t(i)] : 0.0;
    const double start = maxhostbench::clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    chain_->perform(inPointers_.data(), outPointers_.data());
    const double us = 1e6 * (maxhostbench::clockSeconds(CLOCK_THREAD_CPUTIME_ID) - start);
    if (++blocks_ % 16 == 0) maxsdk::host::serviceMainThread(); // the clocks' outlets
    return us;
  }
  const std::vector<double>& output(size_t k) const { return outs_[k]; }

private:
  t_object* x_ = nullptr;
  std::unique_ptr<maxsdk::host::DspChain> chain_;
  std::vector<std::vector<double>> ins_, outs_;
  std::vector<double*> inPointers_, outPointers_;
  long blocks_ = 0;
};

std::vector<t_atom> boxArguments(const std::string& text) {
  std::vector<t_atom> atoms;
  std::string error;
  maxsdk::host::parseText(text, atoms, error);
  return atoms;
}

// The first word of a box text, and the rest as its arguments.
std::unique_ptr<Box> makeBox(const std::string& text, std::string& error) {
  const size_t space = text.find(' ');
  const std::string external = text.substr(0, space);
  return std::make_unique<Box>(external, boxArguments(space == std::string::npos ? "" : text.substr(space + 1)), error);
}

// The older reverberator's output with a silent input, `seconds` long.
std::vector<double> reverberatorIdle(double seconds, std::string& error) {
  Box reverb("zorvoverb~", {}, error);
  std::vector<double> out;
  if (!reverb.ready()) return out;
  const std::vector<double> silence;
  for (size_t at = 0; at < size_t(seconds * kRate); at += kBlock) {
    reverb.block(silence, at);
    const std::vector<double>& o = reverb.output(0);
    out.insert(out.end(), o.begin(), o.end());
  }
  return out;
}

struct Quantiles {
  double median, p99, p999, worst, mean;
};

Quantiles quantiles(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  return {maxhostbench::quantile(times, 0.5), maxhostbench::quantile(times, 0.99), maxhostbench::quantile(times, 0.999),
          times.back(), sum / double(times.size())};
}

void nearSilence(benchmark::State& state, const std::string& box) {
  constexpr double kSeconds = 20.0, kTurn = 0.1, kWarmUp = 1.0;
  std::string error;
  const std::vector<double> idle = reverberatorIdle(kSeconds + kWarmUp, error);
  if (idle.empty()) {
    state.SkipWithError(("zorvoverb~: " + error).c_str());
    return;
  }
  const std::vector<std::vector<double>> signals = {voice(kSeconds + kWarmUp),
                                                    std::vector<double>(size_t((kSeconds + kWarmUp) * kRate), 1e-19),
                                                    decay(kSeconds + kWarmUp), idle, noise(kSeconds + kWarmUp, 1e-30)};
  const char* const names[] = {"voice", "const", "decay", "idle", "noise"};
  std::vector<std::unique_ptr<Box>> boxes;
  for (size_t s = 0; s < signals.size(); ++s) {
    boxes.push_back(makeBox(box, error));
    if (!boxes.back()->ready()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  const bool fifo = maxhostbench::enterFifoIfAsked();
  std::vector<std::vector<double>> times(signals.size());
  for (auto _ : state) {
    for (auto& t : times) t.clear();
    size_t at = 0;
    for (; at < size_t(kWarmUp * kRate); at += kBlock)
      for (size_t s = 0; s < signals.size(); ++s) boxes[s]->block(signals[s], at);
    // Turns: each signal's object runs its next 0.1 s, the order rotating from turn to turn.
    const size_t turn = size_t(kTurn * kRate);
    for (size_t t = 0; at + turn <= signals[0].size(); at += turn, ++t) {
      for (size_t k = 0; k < signals.size(); ++k) {
        const size_t s = (k + t) % signals.size();
        for (size_t f = at; f < at + turn; f += kBlock) times[s].push_back(boxes[s]->block(signals[s], f));
      }
    }
  }
  if (fifo) maxhostbench::leaveFifo();
  const Quantiles v = quantiles(times[0]);
  state.counters["voice_mean_us"] = v.mean;
  state.counters["voice_p99_us"] = v.p99;
  state.counters["voice_p999_us"] = v.p999;
  state.counters["voice_worst_us"] = v.worst;
  for (size_t s = 1; s < signals.size(); ++s) {
    const Quantiles q = quantiles(times[s]);
    state.counters[std::string(names[s]) + "_mean_x"] = q.mean / v.mean;
    state.counters[std::string(names[s]) + "_p99_x"] = q.p99 / v.p99;
    state.counters[std::string(names[s]) + "_p999_x"] = q.p999 / v.p999;
    state.counters[std::string(names[s]) + "_worst_x"] = q.worst / v.worst;
  }
}

void lowestFrequency(benchmark::State& state, const std::string& box) {
  constexpr double kSeconds = 4.0;
  std::string error;
  auto b = makeBox(box, error);
  if (!b->ready()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<double> in = voice(kSeconds + 0.5);
  const bool fifo = maxhostbench::enterFifoIfAsked();
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    for (size_t at = 0; at < size_t(0.5 * kRate); at += kBlock) b->block(in, at);
    for (size_t at = size_t(0.5 * kRate); at + kBlock <= in.size(); at += kBlock) times.push_back(b->block(in, at));
  }
  if (fifo) maxhostbench::leaveFifo();
  const Quantiles q = quantiles(times);
  state.counters["median_us"] = q.median;
  state.counters["p99_us"] = q.p99;
  state.counters["worst_us"] = q.worst;
  state.counters["worst_x_budget"] = q.worst / kBudgetUs;
  state.counters["over"] = double(std::count_if(times.begin(), times.end(), [](double t) { return t > kBudgetUs; }));
  state.counters["blocks"] = double(times.size());
}

const bool registered = [] {
  for (const char* box : {"morvi~ 50 0 700", "velqua~ 3", "tessu~"})
    benchmark::RegisterBenchmark((std::string("NearSilence/") + box).c_str(), nearSilence, std::string(box))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  for (const char* box : {"tessu~", "tessu~ 2 5", "tessu~ 0 20", "tessu~ 0 5", "tessu~ 0 5 1", "morvi~", "morvi~ 5",
                          "velqua~ 1", "velqua~ 1 2 5", "velqua~ 1 0 5"})
    benchmark::RegisterBenchmark((std::string("LowestFrequency/") + box).c_str(), lowestFrequency, std::string(box))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
