// The minimal-standard generator against its published sequence.
#include "Random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Random, MinimalStandardSequence) {
  random_set_seed(1);
  EXPECT_EQ(random_int(), 16807);
  EXPECT_EQ(random_int(), 282475249);
  EXPECT_EQ(random_int(), 1622650073);
  EXPECT_EQ(random_int(), 984943658);
  random_set_seed(1);
  int x = 0;
  for (int i = 0; i < 10000; ++i) x = random_int();
  EXPECT_EQ(x, 1043618065); // the check value of the minimal-standard generator
  // The largest states fold back below the modulus.
  EXPECT_EQ(random_next(2147483646u), 2147466840u); // 16807 * (m - 1) mod m = m - 16807
}

TEST(Random, FloatsAndSeeding) {
  random_set_seed(1);
  EXPECT_FLOAT_EQ(random_float(), float(2.0 * 16807 / 2147483647.0 - 1.0));
  for (int i = 0; i < 1000; ++i) {
    float f = random_float();
    EXPECT_GT(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  random_init();
  random_set_seed(42);
  random_init(); // later calls keep the seed
  EXPECT_EQ(random_int(), int(random_next(42)));
}

} // namespace
