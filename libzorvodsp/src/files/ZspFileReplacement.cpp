#include "files/ZspFileReplacement.h"

#include "common/ZspExceptions.h"

#include "outsidefiles.h"

#include <string>

namespace zsp
{

void WriteWholeFile(File const& file, Overwrite const& overwrite, std::string_view bytes)
{
    file.OverwriteIfNeeded(overwrite);
    std::string error;
    if (!outside::WriteWhole(file.GetFullPathName().GetStdString(), bytes, error))
        throw Exception(String(error), ZSP_HERE);
}

void CheckNameForWriting(File const& file)
{
    std::string error;
    if (!outside::CheckWriteTarget(file.GetFullPathName().GetStdString(), error))
        throw Exception(String(error), ZSP_HERE);
}

} // namespace zsp
