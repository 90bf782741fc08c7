#include "common/ZspStringFormatting.h"

#include <cmath>

namespace zsp
{

namespace
{

// The value truncated toward zero, in decimal. Values beyond the 64-bit range (and the
// non-finite ones) are written from the truncated double, where a conversion to an integer
// would be undefined.
String TruncatedText(double value)
{
    double const truncated = std::trunc(value) + 0.0; // + 0.0 turns −0 into 0
    if (std::isfinite(truncated) && std::fabs(truncated) < 9.0e18)
        return String(static_cast<long long>(truncated));
    return String(truncated, String("%.0f"));
}

struct NamedRate
{
    long long rate;
    char const* text;
};

constexpr NamedRate kSamplerates[] = {
    {8000, "8 kHz"},       {16000, "16 kHz"},   {22050, "22.05 kHz"}, {32000, "32 kHz"},
    {44100, "44.1 kHz"},   {48000, "48 kHz"},   {88200, "88.2 kHz"},  {96000, "96 kHz"},
    {128000, "128 kHz"},   {176400, "176.4 kHz"}, {192000, "192 kHz"}, {256000, "256 kHz"},
    {352800, "352.8 kHz"}, {384000, "384 kHz"},
};

// Tested before any range rule: exact values only.
constexpr NamedRate kExactFrequencies[] = {
    {44100, "44.1 kHz"}, {48000, "48 kHz"},   {96000, "96 kHz"},      {22050, "22.05 kHz"},
    {88200, "88.2 kHz"}, {176400, "176.4 kHz"}, {352800, "352.8 kHz"},
};

} // namespace

String StringFormatting::MakeHumanReadableSamplerate(double rate)
{
    if (std::isfinite(rate) && std::fabs(rate) < 1.0e9)
    {
        long long const whole = static_cast<long long>(rate);
        for (NamedRate const& named : kSamplerates)
            if (named.rate == whole)
                return String(named.text);
    }
    return String(rate) + " Hz";
}

String StringFormatting::frequencyToString(double frequency, bool withUnitSpace)
{
    String text;
    bool named = false;
    for (NamedRate const& exact : kExactFrequencies)
        if (frequency == static_cast<double>(exact.rate))
        {
            text = String(exact.text);
            named = true;
            break;
        }
    if (!named)
    {
        if (frequency < 1000.0)
            text = TruncatedText(frequency) + " Hz";
        else if (frequency >= 1.0e9)
            text = String(frequency / 1.0e9, String("%.2f")) + " GHz";
        else if (frequency >= 1.0e6)
            text = String(frequency / 1.0e6, String("%.2f")) + " MHz";
        else if (double const kilo = frequency / 1000.0; kilo == std::trunc(kilo))
            text = TruncatedText(kilo) + " kHz";
        else
            text = TruncatedText(frequency) + " Hz";
    }
    if (!withUnitSpace)
    {
        text.RemoveLastOccurence(String("Hz"), Case::Sensitive);
        text.RemoveAllOccurence(' ');
    }
    return text;
}

String StringFormatting::msecToString(double milliseconds, int decimals, bool withUnit)
{
    String text;
    if (decimals == 0)
        text = TruncatedText(milliseconds);
    else
        text = String(milliseconds, decimals > 0 ? static_cast<unsigned int>(decimals) : 0u);
    if (withUnit)
        text += String(" ms");
    return text;
}

String StringFormatting::msecToString(std::chrono::duration<double, std::milli> const& time, int decimals,
                                      bool withUnit)
{
    return msecToString(time.count(), decimals, withUnit);
}

String StringFormatting::MakeHumanReadableDuration(double milliseconds)
{
    double const seconds = milliseconds / 1000.0;
    if (seconds < 1.0)
    {
        if (milliseconds < 100.0)
            return String(milliseconds, 1u) + String(" ms");
        return TruncatedText(milliseconds) + String(" ms");
    }
    if (seconds <= 30.0)
        return String(seconds, 2u) + String(" sec");

    if (!std::isfinite(seconds))
        return TruncatedText(milliseconds) + String(" ms");
    // Whole numbers held in doubles: no integer conversion can overflow for huge durations.
    double h = std::floor(seconds / 3600.0);
    double m = std::floor((seconds - 3600.0 * h) / 60.0);
    double t = std::round(seconds) - 3600.0 * h - 60.0 * m;
    if (t == 60.0)
    {
        m += 1.0;
        t = 0.0;
    }
    if (m == 60.0)
    {
        h += 1.0;
        m = 0.0;
    }
    String text;
    auto append = [&text](double value, char const* unit) {
        if (text.IsNotEmpty())
            text.Append(' ');
        text.Append(TruncatedText(value));
        text.Append(String(unit));
    };
    if (h != 0)
        append(h, " h");
    if (m != 0 || (h != 0 && t != 0))
        append(m, " min");
    if (t != 0)
        append(t, " sec");
    return text;
}

String StringFormatting::IntToNth(unsigned int n)
{
    char const* suffix;
    if (n == 11 || n == 12 || n == 13)
        suffix = "th";
    else if (n % 10 == 1)
        suffix = "st";
    else if (n % 10 == 2)
        suffix = "nd";
    else if (n % 10 == 3)
        suffix = "rd";
    else
        suffix = "th";
    return String(n) + suffix;
}

} // namespace zsp
