// Opens POSIX file descriptors for writing and turns failures into library exceptions (files are
// opened for reading through the outside-file gate: FileReader).
#pragma once

namespace zsp
{

class File;

class FileHandle
{
public:
    // Read-write, the offset at the end of an existing file (writes append); a missing file is
    // created with permissions 0644. Throws zsp::Exception "Could not open file "<path>".
    // Unsupported format?".
    static int OpenFileForWriting(File const& file);

    // Closes a descriptor obtained here; -1 is ignored.
    static void Close(int descriptor) noexcept;
};

} // namespace zsp
