// Numbers as the texts shown to users: sample rates, frequencies, durations and ordinals.
// Stateless; "." as decimal point and no grouping whatever the process locale.
#pragma once

#include "common/ZspString.h"

#include <chrono>

namespace zsp
{

class StringFormatting
{
public:
    // A fixed name for the common rates ("44.1 kHz"), chosen by the rate truncated to an
    // integer; any other rate as the number (six significant digits) and " Hz".
    static String MakeHumanReadableSamplerate(double rate);

    // A frequency with a unit chosen by its size: "44.1 kHz", "440 Hz", "2 kHz", "1.50 MHz".
    // Without withUnitSpace the last "Hz" and every space are removed ("44.1k", "440").
    template <typename T>
    static String FrequencyToString(T frequency, bool withUnitSpace)
    {
        return frequencyToString(static_cast<double>(frequency), withUnitSpace);
    }

    // Decibels: "+" or "-" before the magnitude (nothing else for 0 and NaN, which give "0"); the
    // magnitude truncated to an integer for 0 decimals, with that many decimals for a positive
    // count, rounded to no decimals for a negative one; " dB" appended with withUnit.
    template <typename T>
    static String dBToString(T value, int numDecimals, bool withUnit)
    {
        return decibelsToString(static_cast<double>(value), numDecimals, withUnit);
    }

    // Milliseconds: decimals 0 truncates to a whole number, a positive count gives fixed
    // notation with that many decimals, a negative one six significant digits; " ms" appended
    // with withUnit.
    static String msecToString(std::chrono::duration<double, std::milli> const& time, int decimals, bool withUnit);
    static String msecToString(double milliseconds, int decimals, bool withUnit);

    // A duration for sliders: "12.5 ms" below 100 ms (one decimal), "523 ms" below a second
    // (rounded down), "2.50 sec" up to 30 s, then "1 h 0 min 5 sec" (whole seconds, zero parts
    // left out except minutes between hours and seconds).
    static String MakeHumanReadableDuration(double milliseconds);

    // The English ordinal: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st; only 11, 12 and 13
    // themselves take "th" (111 gives 111st).
    static String IntToNth(unsigned int n);

private:
    static String frequencyToString(double frequency, bool withUnitSpace);
    static String decibelsToString(double value, int numDecimals, bool withUnit);
};

} // namespace zsp
