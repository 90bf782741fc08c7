// Argument forms of the scene viewer's OSC vocabularies. A number is one finite int32, int64,
// float32 or float64 (NaN and infinities are refused, so none reaches a position, a zoom or a
// drawing); a boolean is one T, F, int32 or int64, an integer counting as true only when it
// equals 1, or the word "true" or "false" (any case) as a state's text writes it; a whole number
// is one integer of at least 0 or one float holding such a value; a colour is four finite numbers
// or one colour name.
#pragma once

#include "osc/ZspOscMessage.h"

#include <cmath>

namespace viewer::args
{

inline bool IsBoolean(zsp::OscMessage const& m)
{
    if (m.GetNumArguments() != 1)
        return false;
    char const t = m.GetArgument(0).GetType();
    return t == 'i' || t == 'h' || m.GetArgument(0).IsBooleanWord();
}

inline bool GetBoolean(zsp::OscMessage const& m)
{
    zsp::OscArgument const& a = m.GetArgument(0);
    switch (a.GetType())
    {
    case 'T': return true;
    case 'i': return a.GetInt32() == 1;
    case 'h': return a.GetInt64() == 1;
    case 's': return a.GetValueAsBool(); // the word "true"
    default: return false;
    }
}

inline bool IsNumber(zsp::OscMessage const& m)
{
    // Read as float: a double beyond the float range would become an infinity, so it is refused too.
    return m.GetNumArguments() == 1 && m.GetArgument(0).IsNumber() &&
           std::isfinite(static_cast<float>(m.GetArgument(0).GetValueAsDouble()));
}

inline float GetNumber(zsp::OscMessage const& m) { return static_cast<float>(m.GetArgument(0).GetValueAsDouble()); }

inline bool IsWholeNumber(zsp::OscMessage const& m)
{
    if (!IsNumber(m))
        return false;
    double const v = m.GetArgument(0).GetValueAsDouble();
    return v >= 0.0 && std::floor(v) == v;
}

// Saturates at the largest 32-bit value; callers clamp further.
inline unsigned int GetWholeNumber(zsp::OscMessage const& m)
{
    double const v = m.GetArgument(0).GetValueAsDouble();
    return v >= 4294967295.0 ? 4294967295u : static_cast<unsigned int>(v);
}

inline bool IsString(zsp::OscMessage const& m)
{
    return m.GetNumArguments() == 1 && m.GetArgument(0).GetType() == 's';
}

inline bool IsColour(zsp::OscMessage const& m)
{
    if (IsString(m))
        return true;
    return m.GetNumArguments() == 4 && m.AllArgumentsAreNumbers() && !m.HasNonFiniteNumber();
}

} // namespace viewer::args
