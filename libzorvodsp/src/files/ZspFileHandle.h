// Opens POSIX file descriptors and turns failures into library exceptions.
#pragma once

namespace zsp
{

class File;

class FileHandle
{
public:
    // Read-only. Throws zsp::Exception "Could not open file "<path>". Unsupported format?".
    static int OpenFileForReading(File const& file);
    // Read-write, the offset at the end of an existing file (writes append); a missing file is
    // created with permissions 0644. Throws as OpenFileForReading.
    static int OpenFileForWriting(File const& file);

    // Closes a descriptor obtained here; -1 is ignored.
    static void Close(int descriptor) noexcept;
};

} // namespace zsp
