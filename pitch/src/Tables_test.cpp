// Hann and cubic tables and the interpolated read against their closed forms.
#include "Cubic.h"
#include "Hann.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

TEST(Hann, PeriodicWindowValues) {
  std::unique_ptr<float[]> w(hanning_window(kHannTableSize));
  EXPECT_EQ(w[0], 0.0f);
  // A quarter of the way through the period: sin^2(pi / 4) = 1/2, compared exactly because float
  // holds it.
  EXPECT_EQ(w[2048], 0.5f);
  EXPECT_EQ(w[4096], 1.0f);
  EXPECT_EQ(w[6144], 0.5f);
  for (int i = 0; i < kHannTableSize; i += 37) {
    double want = std::pow(std::sin(std::numbers::pi * i / kHannTableSize), 2);
    EXPECT_NEAR(w[i], want, 1e-7) << i;
  }
  EXPECT_EQ(hanning_window(0), nullptr);
}

TEST(Hann, SharedTableComesWithTheInitialisation) {
  pitch_shared_init();
  const float* t = pitch_hann_table();
  ASSERT_NE(t, nullptr);
  pitch_shared_init();
  EXPECT_EQ(pitch_hann_table(), t); // created once
  EXPECT_EQ(t[4096], 1.0f);
}

TEST(Cubic, WeightsAreTheFourPointLagrangeWeights) {
  cubic_init();
  // At fraction 0 the whole weight sits on the second node, so a read at an integer position
  // returns the sample itself.
  const float* r0 = cubic_row(0);
  EXPECT_EQ(r0[0], 0.0f);
  EXPECT_EQ(r0[1], 1.0f);
  EXPECT_EQ(r0[2], 0.0f);
  EXPECT_EQ(r0[3], 0.0f);
  for (int i = 0; i < kCubicRows; i += 13) {
    // Row i holds the weights for the fraction i / 1024.
    double a = i / 1024.0;
    const float* w = cubic_row(i);
    // Lagrange basis on the nodes -1, 0, 1, 2 at a.
    double l0 = -(a) * (a - 1) * (a - 2) / 6, l1 = (a + 1) * (a - 1) * (a - 2) / 2,
           l2 = -(a + 1) * a * (a - 2) / 2, l3 = (a + 1) * a * (a - 1) / 6;
    EXPECT_NEAR(w[0], l0, 2e-7) << i;
    EXPECT_NEAR(w[1], l1, 2e-7) << i;
    EXPECT_NEAR(w[2], l2, 2e-7) << i;
    EXPECT_NEAR(w[3], l3, 2e-7) << i;
  }
}

TEST(Cubic, ReadReproducesCubicsAtSixBitFractions) {
  cubic_init();
  // Four-point interpolation reproduces a cubic exactly, so an error beyond float rounding points
  // to the weights or to how the fraction is cut.
  auto p = [](double t) { return 0.5 + 0.25 * t - 0.03 * t * t + 0.002 * t * t * t; };
  std::vector<float> x(16);
  for (int i = 0; i < 16; ++i) x[size_t(i)] = float(p(i));
  // 0x7fffffff >> 26 is 31, so that read lands at 5 + 31/64 and not just under 5.5; 0xffffffff
  // gives 63/64.
  for (std::uint32_t f : {0u, 1u << 26, 0x7fffffffu, 0xffffffffu, 0x9abcdef0u}) {
    double a = (f >> 26) / 64.0; // only the top six bits count
    EXPECT_NEAR(cubic_read(x.data(), 5, f), p(5 + a), 1e-5) << f;
  }
  EXPECT_EQ(cubic_read(x.data(), 5, (1u << 26) - 1), x[5]); // below 1/64: x[k] exactly
}

TEST(Cubic, FixedPointStepsCarryIntoTheIndex) {
  // The fraction counts in units of 2^-32: 0.75 is 0xC0000000. The values used here are exact in
  // binary, hence the exact comparisons.
  CubicStep s = cubic_step(1.75);
  EXPECT_EQ(s.whole, 1);
  EXPECT_EQ(s.fraction, 0xC0000000u);
  CubicPosition pos = cubic_position(2.5);
  EXPECT_EQ(pos.index, 2);
  EXPECT_EQ(pos.fraction, 0x80000000u);
  // 0.5 + 0.75 wraps the 32-bit fraction to 0.25 and carries one: 2 + 1 + 1 = 4.
  cubic_advance(pos, s); // 4.25
  EXPECT_EQ(pos.index, 4);
  EXPECT_EQ(pos.fraction, 0x40000000u);
  cubic_advance(pos, cubic_step(0.5)); // 4.75
  EXPECT_EQ(pos.index, 4);
  EXPECT_EQ(pos.fraction, 0xC0000000u);
  // Negative positions round down, keeping the fraction a forward offset: -0.25 = -1 + 0.75.
  CubicPosition neg = cubic_position(-0.25);
  EXPECT_EQ(neg.index, -1);
  EXPECT_EQ(neg.fraction, 0xC0000000u);
}

} // namespace
