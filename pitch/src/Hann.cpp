#include "Hann.h"

#include "Cubic.h"
#include "Random.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace {
// Created once and never freed: instances on audio threads read it for the life of the process.
std::atomic<const float*> sharedHann{nullptr};
} // namespace

float* hanning_window(int n) {
  if (n <= 0) return nullptr;
  float* w = new float[size_t(n)];
  for (int i = 0; i < n; ++i) {
    w[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));
  }
  return w;
}

const float* pitch_hann_table() { return sharedHann.load(std::memory_order_acquire); }

void pitch_shared_init() {
  cubic_init();
  random_init();
  if (sharedHann.load(std::memory_order_acquire) == nullptr) {
    sharedHann.store(hanning_window(kHannTableSize), std::memory_order_release);
  }
}
