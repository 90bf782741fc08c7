#pragma once
// Keyword names of the older library's enumerations, exact as users see them in the console and
// in attribute values.

#include <map>

#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

// The filter-type keywords of the biquad cells ("LowPass" 1, "Gain" 10 ...); filled once, on
// first use, and kept until the process ends. Main thread.
const std::map<String, int>& FilterTypeNames();

}  // namespace zorvodsp

namespace Vorta {

zorvodsp::String HrtfFilterTypeName(const int& type);
zorvodsp::String BinauralModeName(const int& mode);
zorvodsp::String HoaDecoderTypeName(const int& type);
zorvodsp::String HoaDecodingMethodName(const int& method);
zorvodsp::String DefaultCoordinateTypeName();
zorvodsp::String HoaNormalizationName(const int& normalization);
zorvodsp::String HoaPrecisionName(const int& precision);

}  // namespace Vorta
}  // namespace legacy
