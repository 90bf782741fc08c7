// Rules shared by the SimpleFreeField conventions.
#pragma once

#include "SOFAFile.h"

namespace sofa
{
namespace details
{

// The stricter listener rules: I of length 1, C of length 3, at least one measurement, a valid
// listener, and a position, an up and a view vector each of shape (1, 3) or (M, 3). Returns the
// message of the first rule broken, or nullptr; the convention throws it from its own unit.
char const* brokenListenerRule(File const& file, netCDF::NcVar const& position, netCDF::NcVar const& up,
                               netCDF::NcVar const& view);

} // namespace details
} // namespace sofa
