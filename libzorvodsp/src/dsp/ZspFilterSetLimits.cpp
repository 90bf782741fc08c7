#include "dsp/ZspFilterSetLimits.h"

#include "common/ZspString.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace zsp::FilterSetLimits
{

namespace
{

// The response grid: 0 to π in 256 steps.
constexpr std::size_t kLevelGridSteps = 256;

struct LevelFrequency
{
    double c1, s1, c2, s2; // cos ω, sin ω, cos 2ω, sin 2ω
};

LevelFrequency levelFrequencyAt(double omega) noexcept
{
    return {std::cos(omega), std::sin(omega), std::cos(2.0 * omega), std::sin(2.0 * omega)};
}

std::array<LevelFrequency, kLevelGridSteps + 1> const& levelGrid()
{
    static std::array<LevelFrequency, kLevelGridSteps + 1> const grid = [] {
        std::array<LevelFrequency, kLevelGridSteps + 1> g{};
        double const pi = std::acos(-1.0);
        for (std::size_t k = 0; k <= kLevelGridSteps; ++k)
            g[k] = levelFrequencyAt(pi * static_cast<double>(k) / static_cast<double>(kLevelGridSteps));
        return g;
    }();
    return grid;
}

// Squared magnitudes of every section at one frequency, multiplied in filtering order; each
// product raises its peak. B and A are evaluated as complex sums (not as squared-magnitude
// polynomials in cos ω), so that a denominator near a pole keeps its relative precision. A peak
// that became NaN stays NaN.
void raisePeaks(double const* sections, std::size_t numSections, LevelFrequency const& f, double* squaredPeaks)
{
    double product = 1.0;
    for (std::size_t i = 0; i < numSections; ++i)
    {
        double const* x = sections + 6 * i;
        double const br = x[0] + x[1] * f.c1 + x[2] * f.c2;
        double const bi = x[1] * f.s1 + x[2] * f.s2;
        double const ar = x[3] + x[4] * f.c1 + x[5] * f.c2;
        double const ai = x[4] * f.s1 + x[5] * f.s2;
        product *= (br * br + bi * bi) / (ar * ar + ai * ai);
        if (!(product <= squaredPeaks[i]) && !std::isnan(squaredPeaks[i]))
            squaredPeaks[i] = product;
    }
}

std::string limitsNumber(double value, char const* format = "%g")
{
    return String(value, String(format)).GetStdString();
}

// A limit to the dB.
std::string decibels(double linear, char const* format)
{
    return limitsNumber(20.0 * std::log10(linear), format) + " dB";
}

// A level found above a limit, to a tenth of a dB or, where that would read as the limit or
// below it (+60.009 dB as +60.0), to as many more decimals as show the excess.
std::string decibelsAbove(double linear, double limit)
{
    double const level = 20.0 * std::log10(linear);
    double const bound = 20.0 * std::log10(limit);
    std::string text;
    for (int decimals = 1; decimals <= 15; ++decimals)
    {
        char format[16];
        std::snprintf(format, sizeof format, "%%+.%df", decimals);
        text = limitsNumber(level, format);
        double shown = 0.0;
        char const* const digits = text.c_str() + (text[0] == '+' ? 1 : 0);
        if (std::from_chars(digits, text.c_str() + text.size(), shown).ec == std::errc() && shown > bound)
            break;
    }
    return text + " dB";
}

// The sections as the filters run them: divided by a0 in double precision, then rounded to
// single precision (zsp::IppBiquadKernel::WriteTaps). Rounding moves poles: a double pole at
// radius 0.99999 splits by about the square root of the rounding, to beyond 1.0002. A value
// beyond the float range is kept as it is, to be refused by its level.
std::vector<double> asPlayed(double const* sections, std::size_t numSections)
{
    double const floatMax = static_cast<double>(std::numeric_limits<float>::max());
    std::vector<double> played(sections, sections + 6 * numSections);
    for (std::size_t i = 0; i < numSections; ++i)
    {
        double* x = played.data() + 6 * i;
        double const a0 = x[3];
        if (std::fabs(a0) < static_cast<double>(std::numeric_limits<float>::min()))
            continue; // refused for its a0
        for (std::size_t k = 0; k < 6; ++k)
        {
            double const normalized = k == 3 ? 1.0 : x[k] / a0;
            x[k] = std::fabs(normalized) <= floatMax ? static_cast<double>(static_cast<float>(normalized)) : normalized;
        }
    }
    return played;
}

} // namespace

bool IsSampleRateWithinLimits(double hertz) noexcept
{
    return hertz >= kMinSampleRate && hertz <= kMaxSampleRate;
}

bool IsDelayWithinLimits(double seconds) noexcept
{
    return seconds >= 0.0 && seconds <= kMaxDelay;
}

bool IsTimeDifferenceWithinLimits(double seconds) noexcept
{
    return std::fabs(seconds) <= kMaxDelay;
}

double LargestPoleRadius(double a0, double a1, double a2) noexcept
{
    if (std::isnan(a0) || std::isnan(a1) || std::isnan(a2))
        return std::numeric_limits<double>::quiet_NaN();
    if (a0 == 0.0)
        return std::numeric_limits<double>::infinity();
    // z² + p z + q: a complex pair has |z|² = q; of two real roots the larger in magnitude is
    // (|p| + √(p² − 4q)) / 2, a sum of two terms of one sign.
    double const p = a1 / a0;
    double const q = a2 / a0;
    double const discriminant = p * p - 4.0 * q;
    if (discriminant < 0.0)
        return std::sqrt(q);
    return 0.5 * (std::fabs(p) + std::sqrt(discriminant));
}

void PeakLevels(double const* sections, std::size_t numSections, double* peaks)
{
    for (std::size_t i = 0; i < numSections; ++i)
        peaks[i] = 0.0;
    for (LevelFrequency const& f : levelGrid())
        raisePeaks(sections, numSections, f, peaks);
    // A complex pole pair z = (−p ± i√(4q − p²)) / 2 lies at the angle of its upper root.
    for (std::size_t i = 0; i < numSections; ++i)
    {
        double const* x = sections + 6 * i;
        if (x[3] == 0.0)
            continue;
        double const p = x[4] / x[3];
        double const q = x[5] / x[3];
        double const discriminant = p * p - 4.0 * q;
        if (discriminant < 0.0)
            raisePeaks(sections, numSections, levelFrequencyAt(std::atan2(std::sqrt(-discriminant), -p)), peaks);
    }
    for (std::size_t i = 0; i < numSections; ++i)
        peaks[i] = std::sqrt(peaks[i]);
}

CascadeFault CheckCascade(double const* sections, std::size_t numSections)
{
    if (numSections == 0)
        return {};
    std::vector<double> const played = asPlayed(sections, numSections);
    for (std::size_t i = 0; i < numSections; ++i)
    {
        double const* a = sections + 6 * i + 3;
        // The filters divide by a0 in single precision: below its smallest normal number a0 is
        // 0 there, or nearly so.
        if (std::fabs(a[0]) < static_cast<double>(std::numeric_limits<float>::min()))
            return {CascadeFault::Kind::ZeroA0, i, a[0]};
        double const* p = played.data() + 6 * i + 3;
        double const radius = std::max(LargestPoleRadius(a[0], a[1], a[2]), LargestPoleRadius(p[0], p[1], p[2]));
        if (!(radius <= kMaxPoleRadius))
            return {CascadeFault::Kind::Pole, i, radius};
    }
    std::vector<double> peaks(numSections);
    PeakLevels(played.data(), numSections, peaks.data());
    if (!(peaks.back() <= kMaxLevel))
        return {CascadeFault::Kind::Level, numSections - 1, peaks.back()};
    for (std::size_t i = 0; i + 1 < numSections; ++i)
        if (!(peaks[i] <= kMaxPartialLevel))
            return {CascadeFault::Kind::PartialLevel, i, peaks[i]};
    return {};
}

CascadeFault CheckGainFirstCascade(float const* values, std::size_t count)
{
    std::size_t const numSections = count == 0 ? 0 : (count - 1) / 4;
    std::vector<double> full(6 * numSections);
    for (std::size_t i = 0; i < numSections; ++i)
    {
        float const* cell = values + 1 + 4 * i;
        double const gain = i == 0 ? static_cast<double>(values[0]) : 1.0;
        double* section = full.data() + 6 * i;
        section[0] = gain;
        section[1] = gain * static_cast<double>(cell[0]);
        section[2] = gain * static_cast<double>(cell[1]);
        section[3] = 1.0;
        section[4] = static_cast<double>(cell[2]);
        section[5] = static_cast<double>(cell[3]);
    }
    return CheckCascade(full.data(), numSections);
}

std::string Describe(CascadeFault const& fault, std::string const& filter)
{
    std::string const section = "section " + std::to_string(fault.section) + " of " + filter;
    switch (fault.kind)
    {
    case CascadeFault::Kind::None:
        break;
    case CascadeFault::Kind::ZeroA0:
        if (fault.value != 0.0)
            return section + " has a0 = " + limitsNumber(fault.value) + " (0 in single precision)";
        return section + " has a0 = 0";
    case CascadeFault::Kind::Pole:
        return section + " has a pole at radius " + limitsNumber(fault.value, "%.9g") + " (poles lie within radius " +
               limitsNumber(kMaxPoleRadius, "%.9g") + ")";
    case CascadeFault::Kind::Level:
        return filter + " reaches " + decibelsAbove(fault.value, kMaxLevel) + " (filter levels lie within " +
               decibels(kMaxLevel, "%+.0f") + ")";
    case CascadeFault::Kind::PartialLevel:
        return filter + " reaches " + decibelsAbove(fault.value, kMaxPartialLevel) + " after section " +
               std::to_string(fault.section) +
               " (levels between sections lie within " + decibels(kMaxPartialLevel, "%+.0f") + ")";
    }
    return {};
}

std::string OutOfRange(double value, char const* unit, std::string const& limits)
{
    std::string text = "is out of range (" + limitsNumber(value);
    if (unit != nullptr && *unit != '\0')
        text += std::string(" ") + unit;
    return text + "; " + limits + ")";
}

std::string SampleRateLimits()
{
    return "rates lie within " + limitsNumber(kMinSampleRate) + " to " + limitsNumber(kMaxSampleRate) + " Hz";
}

std::string LevelLimits(char const* values)
{
    return std::string(values) + " lie within " + limitsNumber(-kMaxLevel) + " to " + limitsNumber(kMaxLevel);
}

std::string DelayLimitsInMilliseconds(char const* delays)
{
    return std::string(delays) + " lie within 0 to " + limitsNumber(1000.0 * kMaxDelay) + " ms";
}

std::string TimeDifferenceLimitsInMilliseconds(char const* values)
{
    return std::string(values) + " lie within " + limitsNumber(-1000.0 * kMaxDelay) + " to " +
           limitsNumber(1000.0 * kMaxDelay) + " ms";
}

std::string DelayLimitsInSamples(double sampleRate)
{
    return "delays lie within 0 to " + limitsNumber(sampleRate * kMaxDelay) + " samples, " +
           limitsNumber(kMaxDelay) + " s";
}

} // namespace zsp::FilterSetLimits
