// Whether a path names a valid file of a convention, without throwing and without a report.
#pragma once

#include "SOFAExceptions.h"

#include <memory>
#include <string>

namespace sofa
{
namespace details
{

// Opens and validates the file as the convention, with the exception report switched off for
// the test and restored in every case; any exception while opening or validating (netCDF's, the
// reader's or another) answers null.
template <typename Convention>
std::unique_ptr<Convention> openIfValid(std::string const& path)
{
    bool const wasLogged = Exception::IsLoggedToCerr();
    Exception::LogToCerr(false);
    std::unique_ptr<Convention> file;
    try
    {
        file = std::make_unique<Convention>(path, netCDF::NcFile::read);
        if (!file->IsValid())
            file.reset();
    }
    catch (...)
    {
        file.reset();
    }
    Exception::LogToCerr(wasLogged);
    return file;
}

} // namespace details
} // namespace sofa
