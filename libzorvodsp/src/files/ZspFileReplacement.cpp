#include "files/ZspFileReplacement.h"

#include "common/ZspExceptions.h"

#include "outsidefiles.h"

#include <string>

namespace zsp
{

namespace
{

bool notWritten(std::string const& reason, WhenNotWritten const& policy)
{
    Exception failure{String(reason), ZSP_HERE};
    if (policy == WhenNotWritten::Throws)
        throw failure;
    return false;
}

} // namespace

void WriteWholeFile(File const& file, Overwrite const& overwrite, std::string_view bytes)
{
    WriteWholeFile(file, overwrite, bytes, WhenNotWritten::Throws, WhenNotWritten::Throws);
}

bool WriteWholeFile(File const& file, Overwrite const& overwrite, std::string_view bytes, WhenNotWritten opening,
                    WhenNotWritten writing)
{
    file.OverwriteIfNeeded(overwrite);
    outside::Replacement replacement;
    std::string error;
    if (!replacement.Begin(file.GetFullPathName().GetStdString(), error))
        return notWritten(error, opening);
    if (!replacement.Write(bytes.data(), bytes.size(), error))
        return notWritten(error, writing);
    if (!replacement.Commit(error))
        return notWritten(error, replacement.EarlierVersionNotKept() ? WhenNotWritten::Throws : writing);
    return true;
}

void CheckNameForWriting(File const& file)
{
    std::string error;
    if (!outside::CheckWriteTarget(file.GetFullPathName().GetStdString(), error))
        throw Exception(String(error), ZSP_HERE);
}

} // namespace zsp
