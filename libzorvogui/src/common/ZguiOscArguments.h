// Argument forms of the windows' OSC vocabularies. A boolean is one T, F or integer argument (an
// integer is true only when it equals 1), or the word "true" or "false" in any case; a number is
// one int32, int64, float32 or float64 argument; a string is one s argument. A message whose
// arguments do not fit gives nothing.
#pragma once

#include "osc/ZspOscMessage.h"

#include <optional>

namespace zgui::oscargs
{

bool IsNumberType(char type) noexcept;
std::optional<bool> Boolean(zsp::OscMessage const& message);
// Non-finite numbers are refused: windows and fonts are measured in whole pixels.
std::optional<double> FiniteNumber(zsp::OscMessage const& message);
std::optional<zsp::String> Text(zsp::OscMessage const& message);
// Exactly `count` numbers, all finite.
bool FiniteNumbers(zsp::OscMessage const& message, unsigned long count, double* values);

} // namespace zgui::oscargs
