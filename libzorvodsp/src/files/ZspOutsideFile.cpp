#include "files/ZspOutsideFile.h"

#include "common/ZspExceptions.h"

#include <string>

namespace zsp
{

outside::File OpenOutsideFile(File const& file, outside::Format const& format)
{
    // A name that leads nowhere keeps the library's own words; a dangling link or a loop of
    // links is there (lstat) and gets the system's reason from the gate.
    if (!file.Exists())
        throw exceptions::NoSuchFile(file, ZSP_HERE);
    std::string refusal;
    outside::File opened = outside::Open(file.GetFullPathName().GetStdString(), format, refusal);
    if (!opened.IsOpen())
        throw Exception(String(refusal), ZSP_HERE);
    return opened;
}

void CheckOutsideFile(File const& file, outside::Format const& format) { (void)OpenOutsideFile(file, format); }

exceptions::NoSuchFile NoFileAt(File const& file, SourceLineInfo const& location)
{
    std::string refusal;
    if (!file.Exists() || outside::Check(file.GetFullPathName().GetStdString(), outside::formats::AnyFile, refusal))
        return exceptions::NoSuchFile(file, location);
    return exceptions::NoSuchFile(exceptions::InWords{String(refusal)}, location);
}

} // namespace zsp
