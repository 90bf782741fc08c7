// Whether a path names a valid file of a convention, without throwing and without a report.
#pragma once

#include "SOFAExceptions.h"

#include <string>

namespace sofa
{
namespace details
{

// Switches the exception report off for the test and restores the switch in every case; any
// exception while opening or validating (netCDF's, the reader's or another) answers false.
template <typename Convention>
bool isValid(std::string const& path)
{
    bool const wasLogged = Exception::IsLoggedToCerr();
    Exception::LogToCerr(false);
    bool result = false;
    try
    {
        Convention const file(path, netCDF::NcFile::read);
        result = file.IsValid();
    }
    catch (...)
    {
        result = false;
    }
    Exception::LogToCerr(wasLogged);
    return result;
}

} // namespace details
} // namespace sofa
