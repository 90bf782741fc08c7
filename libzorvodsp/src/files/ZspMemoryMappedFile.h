// A whole file mapped into memory for reading in place (the WAV and AIFF readers). Used by one
// thread at a time; nothing here throws: a file that cannot be opened or mapped (an empty one
// included) gives an object without address.
#pragma once

#include "files/ZspFile.h"

#include <cstdint>

namespace zsp
{

class MemoryMappedFile
{
public:
    enum class AccessMode
    {
        readOnly = 0,
        readWrite = 1,
    };

    // Maps the whole file; read-write creates a missing file (permissions 0644).
    MemoryMappedFile(File const& file, AccessMode const& mode);
    ~MemoryMappedFile();
    MemoryMappedFile(MemoryMappedFile const&) = delete;
    MemoryMappedFile& operator=(MemoryMappedFile const&) = delete;

    // Null when nothing is mapped.
    void* GetData() const noexcept { return address; }
    // Bytes mapped.
    std::int64_t GetSize() const noexcept { return rangeEnd - rangeStart; }
    std::int64_t GetRangeStart() const noexcept { return rangeStart; }
    // 0 before opening, -1 after a failed open.
    int GetFileDescriptor() const noexcept { return fileDescriptor; }

private:
    void openInternal(File const& file, AccessMode const& mode);

    void* address = nullptr;
    std::int64_t rangeStart = 0; // file offsets of the mapped range
    std::int64_t rangeEnd = 0;
    int fileDescriptor = 0;
};

} // namespace zsp
