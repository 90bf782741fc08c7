/*
 * Reads typed values from OSC messages, checking the argument count before touching an argument
 * and the type before converting it. A misfit yields an empty optional or false, so callers can
 * tell it from a real value such as 0 or false.
 */
#include "common/ZguiOscArguments.h"

#include <cmath>

namespace zgui::oscargs
{

bool IsNumberType(char type) noexcept { return type == 'i' || type == 'h' || type == 'f' || type == 'd'; }

std::optional<bool> Boolean(zsp::OscMessage const& message)
{
    if (message.GetNumArguments() != 1)
        return std::nullopt;
    zsp::OscArgument const& argument = message.GetArgument(0);
    switch (argument.GetType())
    {
    case 'T': return true;
    case 'F': return false;
    case 'i': return argument.GetInt32() == 1;
    case 'h': return argument.GetInt64() == 1;
    case 's': // "true" or "false" as a state's text writes them
        return argument.IsBooleanWord() ? std::optional<bool>(argument.GetValueAsBool()) : std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<double> FiniteNumber(zsp::OscMessage const& message)
{
    double value = 0.0;
    if (!FiniteNumbers(message, 1, &value))
        return std::nullopt;
    return value;
}

// The array must have room for count values and is meaningful only on true: with 1, 2 and NaN, all
// three slots are written before the result is false.
bool FiniteNumbers(zsp::OscMessage const& message, unsigned long count, double* values)
{
    if (message.GetNumArguments() != count)
        return false;
    for (unsigned long i = 0; i < count; ++i)
    {
        zsp::OscArgument const& argument = message.GetArgument(i);
        if (!IsNumberType(argument.GetType()))
            return false;
        values[i] = argument.GetValueAsDouble();
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

std::optional<zsp::String> Text(zsp::OscMessage const& message)
{
    // The count test comes first so that argument 0 is read only when it exists.
    if (message.GetNumArguments() != 1 || message.GetArgument(0).GetType() != 's')
        return std::nullopt;
    return message.GetArgument(0).GetValueAsString();
}

} // namespace zgui::oscargs
