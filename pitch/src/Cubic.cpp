/*
 * Builds one table of four-point weights and splits ratios and positions into an integer and a
 * 32-bit fraction. Rows read as zero until cubic_init has run.
 */
#include "Cubic.h"

#include <atomic>
#include <cmath>

namespace {
float table[kCubicRows][4];
std::atomic<bool> filled{false};
} // namespace

void cubic_init() {
  if (filled.load(std::memory_order_acquire)) return;
  for (int i = 0; i < kCubicRows; ++i) {
    float a = float(i) / 1024.0f;
    float oneMinus = 1.0f - a, twoMinus = 2.0f - a, onePlus = 1.0f + a;
    // The factor is the literal -0.1666667 of the original tables, not -1/6.
    table[i][0] = float(-0.1666667 * a * double(oneMinus) * double(twoMinus));
    // At a = 0.5 the row is about -0.0625, 0.5625, 0.5625, -0.0625.
    table[i][1] = float(double(oneMinus) * double(onePlus) * double(twoMinus) * 0.5);
    table[i][2] = float(double(a) * double(onePlus) * double(twoMinus) * 0.5);
    table[i][3] = float(-0.1666667 * double(onePlus) * a * double(oneMinus));
  }
  // Stored last, so a caller that returns early above sees every weight.
  filled.store(true, std::memory_order_release);
}

const float* cubic_row(int i) { return table[i]; }

CubicStep cubic_step(double ratio) {
  double whole = std::floor(ratio);
  // Flooring keeps the fraction non-negative: -0.25 gives whole -1 and fraction 0.75 * 2^32 =
  // 3221225472.
  return {long(whole), std::uint32_t((ratio - whole) * 4294967296.0)};
}

CubicPosition cubic_position(double position) {
  double whole = std::floor(position);
  return {long(whole), std::uint32_t((position - whole) * 4294967296.0)};
}
