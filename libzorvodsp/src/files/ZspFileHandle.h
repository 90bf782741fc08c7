// Opens POSIX file descriptors and turns failures into library exceptions. Reading goes through
// the outside-file gate (files/ZspOutsideFile.h); a user's file is written whole through
// files/ZspFileReplacement.h, not through a descriptor opened here.
#pragma once

#include "outsidefiles.h"

namespace zsp
{

class File;

class FileHandle
{
public:
    // Read-only, through the outside-file gate within the format's limit (a file of no particular
    // format: the general limit, outside::formats::AnyFile). Throws a plain zsp::Exception with
    // OpenOutsideFile's text ("Could not find file "PATH"", or the gate's refusal, which names the
    // file and its fault).
    static int OpenFileForReading(File const& file, outside::Format const& format);
    static int OpenFileForReading(File const& file);

    // Read-write, the offset at the end of an existing file (writes append); a missing file is
    // created with permissions 0644. Throws zsp::Exception "Could not open file "<path>".
    // Unsupported format?".
    static int OpenFileForWriting(File const& file);

    // Closes a descriptor obtained here; -1 is ignored.
    static void Close(int descriptor) noexcept;
};

} // namespace zsp
