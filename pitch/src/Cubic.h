// Four-point cubic (Lagrange) interpolation weights and the fixed-point interpolated read.
#pragma once

#include <cstdint>

constexpr int kCubicRows = 1024;

// Fills the table once per process; later calls do nothing.
void cubic_init();
// Row i holds the weights of x[k-1], x[k], x[k+1], x[k+2] for the fraction i / 1024.
const float* cubic_row(int i);

// One interpolated value at integer index k and 32-bit fraction f: the fraction is cut to its
// top 6 bits, so every 16th row is read. Reads x[k-1] .. x[k+2].
inline float cubic_read(const float* x, long k, std::uint32_t f) {
  const float* w = cubic_row(int(16u * (f >> 26)));
  return x[k - 1] * w[0] + x[k] * w[1] + x[k + 1] * w[2] + x[k + 2] * w[3];
}

// A read position advanced by a ratio in fixed point: integer index and 32-bit fraction.
struct CubicPosition {
  long index;
  std::uint32_t fraction;
};
struct CubicStep {
  long whole;
  std::uint32_t fraction;
};
// Integer step floor(ratio), fractional step (ratio - floor(ratio)) * 2^32 truncated.
CubicStep cubic_step(double ratio);
// Splits a non-negative position into its integer part and 32-bit fraction.
CubicPosition cubic_position(double position);
inline void cubic_advance(CubicPosition& p, CubicStep s) {
  std::uint32_t before = p.fraction;
  p.fraction += s.fraction;
  p.index += s.whole + (p.fraction < before ? 1 : 0);
}
