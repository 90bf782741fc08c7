// The values a filter set read from a file may hold, for every reader of both generations: HRTF
// sets (SOFA, SDIF and the older coll files), near-field compensation sets, WFS filter and
// directivity sets. A reader checks a set once it is read, before the set replaces the one in
// use, and refuses the whole set at its first value outside these limits, naming its place.
//
// The limits are generous against measured sets: the MIT KEMAR impulse responses reach taps of
// 0.82 and levels of +17 dB, the built-in biquad sets +18 dB (+32 dB between sections) with poles
// within radius 0.985, and interaural time differences stay below 1 ms. What they refuse is a
// broken or hostile file, whose output would be NaN, infinite or far above full scale.
// Plain functions of their arguments: any thread.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zsp::FilterSetLimits
{

// Sampling rates, Hz.
inline constexpr double kMinSampleRate = 1.0;
inline constexpr double kMaxSampleRate = 768000.0;
// Delays (0 to this) and time differences between the ears (either sign), seconds.
inline constexpr double kMaxDelay = 1.0;
// FIR taps, gains and the level of a biquad cascade (the peak of its magnitude response),
// linear: +60 dB.
inline constexpr double kMaxLevel = 1000.0;
// The level the signal may reach after any section of a cascade, linear: +120 dB, far from the
// single-precision range of the filters.
inline constexpr double kMaxPartialLevel = 1.0e6;
// Poles of a recursive section lie within this radius; a pole on or beyond it (unstable, on the
// unit circle, or so close to it that rounding to single precision may cross it) is refused.
inline constexpr double kMaxPoleRadius = 1.0 - 1.0e-5;

// Finite and within kMinSampleRate to kMaxSampleRate.
bool IsSampleRateWithinLimits(double hertz) noexcept;
// 0 to kMaxDelay seconds.
bool IsDelayWithinLimits(double seconds) noexcept;
// -kMaxDelay to kMaxDelay seconds.
bool IsTimeDifferenceWithinLimits(double seconds) noexcept;
// -kMaxLevel to kMaxLevel (a tap or a gain); false for NaN. Inline: readers test every tap.
inline bool IsLevelWithinLimits(double value) noexcept { return std::fabs(value) <= kMaxLevel; }
// Every one of `count` values within the level limit (so finite in single precision too): one
// pass without branches, the fast path of a reader that names the first value refused only
// when there is one.
inline bool AreLevelsWithinLimits(double const* values, std::size_t count) noexcept
{
    std::size_t k = 0;
    bool within = true;
#if defined(__SSE2__)
    // Two lanes at a time (the compiler does not vectorise the comparison: a NaN must count as
    // outside, and comparisons may trap): |v| not <= the limit, NaN included, sets a lane's mask.
    __m128d const limit = _mm_set1_pd(kMaxLevel);
    __m128d const magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    __m128d outside = _mm_setzero_pd();
    for (; k + 2 <= count; k += 2)
        outside = _mm_or_pd(outside, _mm_cmpnle_pd(_mm_and_pd(_mm_loadu_pd(values + k), magnitude), limit));
    within = _mm_movemask_pd(outside) == 0;
#endif
    for (; k < count; ++k)
        within &= std::fabs(values[k]) <= kMaxLevel;
    return within;
}

// The largest magnitude among the roots of a0 z² + a1 z + a2, that is the poles of a section
// whose denominator is a0 + a1 z⁻¹ + a2 z⁻², in closed form (the larger root taken without
// cancellation). Infinite when a0 is 0 and a1 or a2 is not; NaN for NaN input.
double LargestPoleRadius(double a0, double a1, double a2) noexcept;

// The peaks of the magnitude response over 0 to half the sampling rate after each section of
// a cascade (peaks[s]: sections 0 to s; the last is the cascade's level), linear. Sections in
// the full layout: b0 b1 b2 a0 a1 a2 each. The response is taken on a grid of 257 frequencies
// and at the angle of every section's poles, where the narrow peaks of poles near the unit
// circle lie. Meant for sections whose poles are within kMaxPoleRadius.
void PeakLevels(double const* sections, std::size_t numSections, double* peaks);

// The first reason a cascade cannot be rendered.
struct CascadeFault
{
    enum class Kind
    {
        None,
        ZeroA0,       // a0 of `section` (`value`) is 0, or below the smallest normal float
        Pole,         // a pole of `section` at radius `value`, beyond kMaxPoleRadius
        Level,        // the cascade's level `value` is above kMaxLevel
        PartialLevel, // the level `value` after `section` (not the last) is above kMaxPartialLevel
    };
    Kind kind = Kind::None;
    std::size_t section = 0;
    double value = 0.0;

    explicit operator bool() const noexcept { return kind != Kind::None; }
};

// Sections in the full layout. Values that are not finite are the caller's to refuse first.
CascadeFault CheckCascade(double const* sections, std::size_t numSections);
// The gain-first layout of the SDIF and coll sets: a gain, then b1 b2 a1 a2 per section (b0 and
// a0 are 1, the gain scales the first section's numerator); (count - 1) / 4 sections.
CascadeFault CheckGainFirstCascade(float const* values, std::size_t count);

// The refusal of a fault, `filter` naming the filter ("Data.SOS[3][1]", "the filter of point 3
// (channel 1)"): "section 2 of Data.SOS[3][1] has a pole at radius 1.5 (poles lie within
// radius 0.99999)", "... has a0 = 0", "Data.SOS[3][1] reaches +75.3 dB (filter levels lie
// within +60 dB)", "... reaches +130.0 dB after section 0 (levels between sections lie within
// +120 dB)". Empty for no fault.
std::string Describe(CascadeFault const& fault, std::string const& filter);

// "is out of range (1e+30; taps lie within -1000 to 1000)": the value ("%g", the C locale),
// then the unit when one is given ("2000 ms"), then the limits.
std::string OutOfRange(double value, char const* unit, std::string const& limits);
// The limits as the refusals state them.
std::string SampleRateLimits();              // "rates lie within 1 to 768000 Hz"
std::string LevelLimits(char const* values); // "taps lie within -1000 to 1000" for "taps"
std::string DelayLimitsInMilliseconds(char const* delays);          // "delays lie within 0 to 1000 ms"
std::string TimeDifferenceLimitsInMilliseconds(char const* values); // "ITDs lie within -1000 to 1000 ms"
// In samples at a sampling rate within limits: "delays lie within 0 to 48000 samples, 1 s".
std::string DelayLimitsInSamples(double sampleRate);

} // namespace zsp::FilterSetLimits
