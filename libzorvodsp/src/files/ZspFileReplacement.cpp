/*
 * Puts a file in place through outside::Replacement: overwrite rule, folder if asked for, Begin,
 * Write, Commit, ending at the first step that fails. The steps after the rule leave their reason
 * in one error string, and notWritten turns it into an exception or a false return by the policy
 * of that phase. The overload without policies passes Throws for both, so the result it drops can
 * only be true.
 */
#include "files/ZspFileReplacement.h"

#include "common/ZspExceptions.h"

#include "outsidefiles.h"

#include <cerrno>
#include <string>

namespace zsp
{

namespace
{

bool notWritten(std::string const& reason, WhenNotWritten const& policy)
{
    // Made before the policy is looked at, because making the exception is what logs the reason on
    // the path that returns false.
    Exception failure{String(reason), ZSP_HERE};
    if (policy == WhenNotWritten::Throws)
        throw failure;
    return false;
}

// The folder that is to hold `file`.
std::string folderOf(File const& file) { return file.getPathUpToLastSlash().GetStdString(); }

// File::CreateDirectoryFor, and why it could not make the folder (errno of the attempt).
bool makeFolder(File const& file, int& code)
{
    // Cleared first, so that a failure that sets no errno gives 0 and not a leftover of an earlier
    // call.
    errno = 0;
    if (file.CreateDirectoryFor())
        return true;
    code = errno;
    return false;
}

} // namespace

bool MakeFolderFor(File const& file, std::string& error)
{
    int code = 0;
    if (makeFolder(file, code))
        return true;
    error = outside::FolderNotMade(file.GetFullPathName().GetStdString(), folderOf(file), code);
    return false;
}

void WriteWholeFile(File const& file, Overwrite const& overwrite, std::string_view bytes, Folders folders)
{
    WriteWholeFile(file, overwrite, bytes, WhenNotWritten::Throws, WhenNotWritten::Throws, folders);
}

bool WriteWholeFile(File const& file, Overwrite const& overwrite, std::string_view bytes, WhenNotWritten opening,
                    WhenNotWritten writing, Folders folders)
{
    file.OverwriteIfNeeded(overwrite);
    std::string error;
    // Comes after the overwrite rule, so that a refused export leaves no new folder behind.
    if (folders == Folders::Made && !MakeFolderFor(file, error))
        return notWritten(error, opening);
    outside::Replacement replacement;
    if (!replacement.Begin(file.GetFullPathName().GetStdString(), error))
        return notWritten(error, opening);
    if (!replacement.Write(bytes.data(), bytes.size(), error))
        return notWritten(error, writing);
    // Losing the earlier version throws even where the caller asked for false; other commit
    // failures follow `writing`.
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
