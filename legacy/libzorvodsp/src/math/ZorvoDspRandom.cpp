/*
 * A linear congruential generator modulo 2^32 on one atomic word; Random returns bits 16 to 30 of
 * the new state.
 */
#include "math/ZorvoDspRandom.h"

#include <atomic>
#include <cstdint>

namespace legacy {
namespace zorvodsp {

namespace {
std::atomic<std::uint32_t> g_state{1};

std::uint32_t next(std::uint32_t state) { return state * 214013u + 2531011u; }
}  // namespace

void SeedRandom(unsigned seed) { g_state.store(seed, std::memory_order_relaxed); }

int Random() {
    std::uint32_t state = g_state.load(std::memory_order_relaxed);
    // A failed exchange reloads state, so the retry steps from the current value.
    while (!g_state.compare_exchange_weak(state, next(state), std::memory_order_relaxed)) {
    }
    return static_cast<int>((next(state) >> 16) & 0x7fffu);
}

}  // namespace zorvodsp
}  // namespace legacy
