// The Park-Miller minimal-standard generator (multiplier 16807, modulus 2^31 - 1).
#pragma once

#include <cstdint>

void random_set_seed(std::uint32_t seed);
// Advances the process-wide generator; returns the new state, 1 .. 2^31 - 2.
int random_int();
// Advances the generator; returns 2x / (2^31 - 1) - 1, in (-1, 1].
float random_float();
// Seeds with the current time in whole seconds on its first call in the process only.
void random_init();

// One step of the generator from a given state (for generators kept per object).
std::uint32_t random_next(std::uint32_t seed);
