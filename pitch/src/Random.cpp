/*
 * Steps one process-wide state shared by seeding and drawing, while random_next is a pure step on
 * a state its caller keeps.
 */
#include "Random.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<std::uint32_t> state{1};
std::atomic<bool> initialised{false};
} // namespace

std::uint32_t random_next(std::uint32_t seed) {
  // 16807 * seed in 32-bit arithmetic, split in 16-bit halves; bits above bit 30 fold back
  // in because 2^31 = 1 modulo 2^31 - 1.
  std::uint32_t lo = 16807u * (seed & 0xFFFFu);
  std::uint32_t hi = 16807u * (seed >> 16);
  // Both terms are below 2^31, so the sum cannot wrap; the bits of hi from 15 up weigh 2^31 and
  // are added as units below.
  std::uint32_t x = lo + ((hi & 0x7FFFu) << 16);
  if (x & 0x80000000u) x = (x & 0x7FFFFFFFu) + 1u;
  x += hi >> 15;
  if (x & 0x80000000u) x = (x & 0x7FFFFFFFu) + 1u;
  return x;
}

void random_set_seed(std::uint32_t seed) { state.store(seed, std::memory_order_relaxed); }

int random_int() {
  std::uint32_t x = random_next(state.load(std::memory_order_relaxed));
  state.store(x, std::memory_order_relaxed);
  return int(x);
}

float random_float() { return float(2.0 * random_int() / 2147483647.0 - 1.0); }

void random_init() {
  // The exchange lets one caller seed even when several arrive together.
  if (initialised.exchange(true)) return;
  random_set_seed(std::uint32_t(std::time(nullptr)));
}
