// Defaults shared by the spatialisation units. Each unit that includes this keeps its own copy,
// set when the library is loaded.
#pragma once

#include "geometry/ZspPoint3.h"

namespace Vorta::Default
{

// A new source starts one unit in front of the listener.
static zsp::Point3 const SourcePosition = zsp::Point3::UnitY();

} // namespace Vorta::Default
