// Rules shared by the SimpleFreeField conventions.
#pragma once

#include "SOFAFile.h"

#include <string>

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

// Why a file that declares one of the SimpleFreeField conventions in "SOFAConventions" does not
// pass it: the convention's name and the message of the first rule it breaks (such as
// "Missing 'DatabaseName' global attribute"). Both empty for a file that passes, that declares
// another convention or none, or that cannot be read. Never throws, writes no report.
struct BrokenConvention
{
    std::string convention;
    std::string rule;
};
BrokenConvention DescribeBrokenSimpleFreeFieldRule(std::string const& path);

} // namespace sofa
