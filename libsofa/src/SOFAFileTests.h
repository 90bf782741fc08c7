// Whether a path names a valid file of a convention, without throwing and without a report.
#pragma once

#include "SOFAExceptions.h"

#include <exception>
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

// The message of the first rule of the convention that the file breaks, under the same switch;
// empty when it passes. A file that cannot be opened gives the text of what refused it.
template <typename Convention>
std::string brokenRuleOf(std::string const& path)
{
    bool const wasLogged = Exception::IsLoggedToCerr();
    Exception::LogToCerr(false);
    std::string rule;
    try
    {
        Convention const file(path, netCDF::NcFile::read);
        if (!file.IsValid())
            rule = "not a netCDF file";
    }
    catch (std::exception const& e)
    {
        rule = e.what();
    }
    catch (...)
    {
        rule = "unknown exception";
    }
    Exception::LogToCerr(wasLogged);
    return rule;
}

} // namespace details
} // namespace sofa
