// The built-in KEMAR set's constant tables (generated, see scripts/generate/kemar_tables.py).
// Index d = 0 … 709: rings of constant elevation from −40 to 90 degrees; inside a ring the
// azimuth runs from 0 toward −180 degrees, then from 180 − step down to step (clockwise
// azimuths, negative on the left). Data: MIT Media Lab KEMAR measurements, Copyright 1994 by
// the MIT Media Laboratory, free with no restrictions on use provided the authors (Bill Gardner,
// Keith Martin) are cited when the data is used in any research or commercial application.
#pragma once

#include <cstdint>

namespace Vorta::KemarHrtf
{

inline constexpr unsigned int kNumDirections = 710;
// Six sections of five values a0 a1 a2 b1 b2 (y = a0 x + a1 x₋₁ + a2 x₋₂ − b1 y₋₁ − b2 y₋₂).
inline constexpr unsigned int kRowLength = 30;

extern double const kemarAzimuths[kNumDirections];          // degrees, clockwise
extern std::int16_t const kemarElevations[kNumDirections];  // degrees
// ms, left minus right delay; the interaural delay does not depend on the rate: one table
// under both names.
extern double const itd_kemar_2b_biquads_44100[kNumDirections];
inline constexpr double const (&itd_kemar_2b_biquads_48000)[kNumDirections] = itd_kemar_2b_biquads_44100;
extern double const hrtf_kemar_2b_biquads_44100[kNumDirections][kRowLength]; // left ear
extern double const hrtf_kemar_2b_biquads_48000[kNumDirections][kRowLength];

} // namespace Vorta::KemarHrtf
