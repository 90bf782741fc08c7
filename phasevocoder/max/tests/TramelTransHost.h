// Helpers of the tests of tramel.trans~: maxhost runs in a folder of their own with generated WAV
// files, the external loaded in this process by the host runtime (its perform driven block by
// block, its exported layer functions called by name), and measurements independent of the
// external (delay of a click, frequency of a tone, spectral peaks).
#pragma once

#include "AudioFiles.h"
#include "MaxhostRunner.h"
#include "maxsdk_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <dlfcn.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace tramel {

using maxhosttest::Result;

constexpr double kRate = 48000.0;
constexpr const char* kClass = "tramel.trans~";

inline std::vector<float> sine(double hz, size_t frames, double amplitude = 0.5, double rate = kRate) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
  return x;
}

// Interleaved frames of `channels` channels, channel c a copy of `mono` scaled by (c + 1) / channels.
inline std::vector<float> spread(const std::vector<float>& mono, int channels) {
  std::vector<float> x(mono.size() * size_t(channels));
  for (size_t j = 0; j < mono.size(); ++j)
    for (int c = 0; c < channels; ++c) x[j * size_t(channels) + size_t(c)] = mono[j] * float(c + 1) / float(channels);
  return x;
}

inline std::vector<float> channel(const std::vector<float>& interleaved, int channels, int c) {
  std::vector<float> x(interleaved.size() / size_t(channels));
  for (size_t j = 0; j < x.size(); ++j) x[j] = interleaved[j * size_t(channels) + size_t(c)];
  return x;
}

inline size_t peakIndex(const std::vector<float>& x) {
  size_t best = 0;
  for (size_t i = 1; i < x.size(); ++i)
    if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
  return best;
}

inline double rms(const std::vector<float>& x, size_t from, size_t to) {
  double s = 0;
  to = std::min(to, x.size());
  for (size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
  return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

// Frequency of the strongest sinusoid of x[from, from + n) between lo and hi Hz: the Hann-windowed
// DFT magnitude scanned in half-bin steps, then refined by a golden-section search around the
// coarse peak. Independent of the kernel's FFT.
inline double dominantFrequency(const std::vector<float>& x, size_t from, size_t n, double lo, double hi,
                                double rate = kRate) {
  std::vector<double> w(n);
  for (size_t i = 0; i < n; ++i) w[i] = double(x[from + i]) * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n)));
  auto magnitude = [&](double hz) {
    // A rotating phasor (double precision over a few ten thousand steps: far below the cent).
    std::complex<double> s = 0, z = 1;
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
    for (size_t i = 0; i < n; ++i, z *= step) s += w[i] * z;
    return std::abs(s);
  };
  const double bin = rate / double(n);
  double best = 0, bestMag = -1;
  for (double hz = lo; hz <= hi; hz += bin / 2) {
    const double m = magnitude(hz);
    if (m > bestMag) bestMag = m, best = hz;
  }
  lo = best - bin / 2;
  hi = best + bin / 2;
  const double g = (std::sqrt(5.0) - 1) / 2;
  for (int k = 0; k < 60; ++k) {
    const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    if (magnitude(a) > magnitude(b))
      hi = b;
    else
      lo = a;
  }
  return (lo + hi) / 2;
}

inline double cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

// Peaks (Hz, ascending, between lo and hi) of the all-pole envelope of x[from, from + n): Hann
// window, autocorrelation, Levinson-Durbin recursion of the given order, |1 / A(f)| sampled every
// 5 Hz. Independent of the kernel's envelope estimators.
inline std::vector<double> lpcPeaks(const std::vector<float>& x, size_t from, size_t n, int order, double lo,
                                    double hi, double rate = kRate) {
  std::vector<double> w(n), r(size_t(order) + 1, 0.0);
  for (size_t i = 0; i < n; ++i)
    w[i] = double(x[from + i]) * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n)));
  for (int k = 0; k <= order; ++k)
    for (size_t i = size_t(k); i < n; ++i) r[size_t(k)] += w[i] * w[i - size_t(k)];
  r[0] *= 1.0 + 1e-9;
  std::vector<double> a(size_t(order) + 1, 0.0), previous;
  a[0] = 1.0;
  double error = r[0];
  for (int i = 1; i <= order; ++i) {
    double acc = r[size_t(i)];
    for (int j = 1; j < i; ++j) acc += a[size_t(j)] * r[size_t(i - j)];
    const double k = -acc / error;
    previous = a;
    for (int j = 1; j < i; ++j) a[size_t(j)] = previous[size_t(j)] + k * previous[size_t(i - j)];
    a[size_t(i)] = k;
    error *= 1 - k * k;
  }
  auto envelope = [&](double hz) {
    std::complex<double> s = 0;
    for (int j = 0; j <= order; ++j) s += a[size_t(j)] * std::polar(1.0, -2 * std::numbers::pi * hz * j / rate);
    return 1.0 / std::abs(s);
  };
  std::vector<double> peaks;
  for (double hz = lo + 5; hz < hi - 5; hz += 5)
    if (envelope(hz) > envelope(hz - 5) && envelope(hz) >= envelope(hz + 5)) peaks.push_back(hz);
  return peaks;
}

// The peak of `peaks` nearest to hz (0 when there is none).
inline double nearestPeak(const std::vector<double>& peaks, double hz) {
  double best = 0;
  for (double p : peaks)
    if (best == 0 || std::fabs(p - hz) < std::fabs(best - hz)) best = p;
  return best;
}

// The integer value of the first "outlet K: SELECTOR N" line, or -1.
inline long outletValue(const std::string& out, const std::string& prefix) {
  size_t at = out.find(prefix);
  if (at == std::string::npos) return -1;
  return std::strtol(out.c_str() + at + prefix.size(), nullptr, 10);
}

// maxhost runs of tramel.trans~ in a test folder of their own, with WAV files in and out.
class HostTest : public maxhosttest::HostFolderTest {
protected:
  HostTest() : HostFolderTest("tramel_trans_test_", false) {}

  Result script(const std::vector<std::string>& lines, const std::vector<std::string>& box,
                const std::vector<std::string>& options = {}) const {
    return HostFolderTest::script(kClass, lines, box, options);
  }

  // The console's error lines.
  static std::vector<std::string> errors(const std::string& out) {
    std::vector<std::string> found;
    for (const std::string& line : lines(out))
      if (line.rfind("error ", 0) == 0) found.push_back(line);
    return found;
  }

  std::string writeWav(const std::string& name, int channels, const std::vector<float>& interleaved,
                       double rate = kRate) const {
    return HostFolderTest::writeWav(name, channels, interleaved, rate);
  }

  // Renders mono `input` through maxhost (box `box`, vector size `vs`, script lines before the
  // whole file is rendered) and returns the mono output.
  std::vector<float> render(const std::vector<float>& input, const std::vector<std::string>& box, long vs,
                            const std::vector<std::string>& lines = {}, Result* result = nullptr) const {
    writeWav("in.wav", 1, input);
    Result r = script(lines, box, {"--in", path("in.wav"), "--out", path("out.wav"), "--vs", std::to_string(vs)});
    EXPECT_EQ(r.status, 0) << r.err;
    if (result) *result = r;
    int channels = 0;
    std::vector<float> out = readWav("out.wav", channels);
    EXPECT_EQ(channels, 1);
    return out;
  }
};

// tramel.trans~ loaded into this process: one object, its DSP chain started, blocks run on the
// calling thread marked as the audio thread. The layer's exported functions are called by name.
class InProcess {
public:
  // Loads the external and creates the object from `box` at `rate` and `block` frames.
  bool open(const std::string& box, long block, double rate = kRate) {
    maxsdk::host::Settings settings;
    settings.sampleRate = rate;
    settings.blockSize = block;
    maxsdk::host::configure(settings);
    maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
    block_ = block;
    const maxsdk::host::LoadedClass loaded = maxsdk::host::loadExternal(kClass, ZORVO_BINARY_DIR "/externals");
    if (loaded.cls == nullptr) return fail(loaded.error);
    library_ = dlopen(ZORVO_BINARY_DIR "/externals/tramel.trans~.so", RTLD_NOW | RTLD_NOLOAD);
    if (library_ == nullptr) return fail("the external is not loaded");
    std::vector<t_atom> atoms;
    if (!maxsdk::host::parseText(box, atoms, error)) return false;
    object = maxsdk::host::newObject(loaded.cls, atoms, error);
    if (object == nullptr) return false;
    if (!startChain(maxsdk::host::dspLayout(object).signalInlets)) return false;
    channels = int(chain->numInputs());
    return true;
  }

  ~InProcess() { close(); }

  // DSP off, then on again at another vector size (as when the host's settings change).
  bool restart(long block, double rate = kRate) {
    chain.reset();
    maxsdk::host::stopDsp(object);
    maxsdk::host::Settings settings = maxsdk::host::settings();
    settings.sampleRate = rate;
    settings.blockSize = block;
    maxsdk::host::configure(settings);
    block_ = block;
    return startChain(channels);
  }

  void close() {
    chain.reset();
    if (object != nullptr) {
      maxsdk::host::stopDsp(object);
      maxsdk::host::freeObject(object);
    }
    object = nullptr;
    if (library_ != nullptr) dlclose(library_);  // the reference of RTLD_NOLOAD
    library_ = nullptr;
    maxsdk::host::setLineSink([](std::string_view) {});
  }

  // A function the external exports, or null.
  template <class F>
  F exported(const char* name) const {
    return reinterpret_cast<F>(dlsym(library_, name));
  }

  // A message to the left inlet, from this thread (the main thread), in message-box syntax.
  bool send(const std::string& text) {
    std::vector<t_atom> atoms;
    std::string parseError;
    return maxsdk::host::parseText(text, atoms, parseError) && maxsdk::host::sendAtoms(object, 0, atoms);
  }

  // One block: ins already filled; perform on this thread as the audio thread, then the main
  // thread's due work.
  void runBlock() {
    maxsdk::host::setAudioThread(true);
    chain->perform(inPointers.data(), outPointers.data());
    maxsdk::host::setAudioThread(false);
    maxsdk::host::advanceSamples(block_);
    if (maxsdk::host::mainThreadWorkDue()) maxsdk::host::serviceMainThread();
  }

  // Runs `input` (mono, the same on every channel) block by block; returns channel 0's output.
  std::vector<float> run(const std::vector<float>& input) {
    std::vector<float> out;
    for (size_t at = 0; at + size_t(block_) <= input.size(); at += size_t(block_)) {
      for (auto& v : ins)
        for (long j = 0; j < block_; ++j) v[size_t(j)] = input[at + size_t(j)];
      runBlock();
      for (long j = 0; j < block_; ++j) out.push_back(float(outs[0][size_t(j)]));
    }
    return out;
  }

  // The layer's latency (frames), through its exported function.
  int latency() const {
    auto f = exported<int (*)(t_object*)>("maxtmx_get_latency");
    return f ? f(object) : -1;
  }

  std::string error;
  t_object* object = nullptr;
  int channels = 0;
  std::unique_ptr<maxsdk::host::DspChain> chain;
  std::vector<std::vector<double>> ins, outs;
  std::vector<double*> inPointers, outPointers;
  std::vector<std::string> lines;

private:
  // The DSP chain with one cord on each of `inlets` signal inlets and every outlet connected,
  // and zeroed buffers of one block for its inputs and outputs.
  bool startChain(long inlets) {
    maxsdk::host::DspRequest request;
    request.inletCordChannels.assign(size_t(inlets), 1);
    request.outletsConnected = true;
    chain = maxsdk::host::startDsp(object, request, error);
    if (!chain) return false;
    ins.assign(size_t(chain->numInputs()), std::vector<double>(size_t(block_), 0.0));
    outs.assign(size_t(chain->numOutputs()), std::vector<double>(size_t(block_), 0.0));
    inPointers.clear();
    outPointers.clear();
    for (auto& v : ins) inPointers.push_back(v.data());
    for (auto& v : outs) outPointers.push_back(v.data());
    return true;
  }
  bool fail(const std::string& why) {
    error = why;
    return false;
  }
  void* library_ = nullptr;
  long block_ = 64;
};

} // namespace tramel
