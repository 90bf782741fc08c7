/*
 * Takes the size from the path, opens the file and maps it shared, all within construction; the
 * destructor releases the mapping and then the descriptor. The two range offsets carry the length
 * from the size lookup to mmap and later to munmap, so they must not change while address is set.
 */
#include "files/ZspMemoryMappedFile.h"

#include "common/ZspSystemInfos.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zsp
{

MemoryMappedFile::MemoryMappedFile(File const& file, AccessMode const& mode)
{
    openInternal(file, mode);
}

MemoryMappedFile::~MemoryMappedFile()
{
    // munmap must get the same length that mmap was given.
    if (address != nullptr)
        munmap(address, static_cast<size_t>(rangeEnd - rangeStart));
    if (fileDescriptor > 0)
        close(fileDescriptor);
}

void MemoryMappedFile::openInternal(File const& file, AccessMode const& mode)
{
    address = nullptr;
    rangeStart = 0;
    rangeEnd = 0;
    fileDescriptor = 0;

    String const& path = file.GetFullPathName();
    struct stat info{};
    // The size is read before open, so a file that open creates below counts as length 0.
    if (path.IsNotEmpty() && stat(path.c_str(), &info) == 0 && info.st_size > 0)
        rangeEnd = static_cast<std::int64_t>(info.st_size);

    if (rangeStart > 0)
    {
        std::int64_t const page = SystemInfos::GetPageSize();
        rangeStart -= rangeStart % page;
        if (rangeEnd < rangeStart)
            rangeEnd = rangeStart;
    }

    fileDescriptor = mode == AccessMode::readWrite ? open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)
                                                   : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fileDescriptor == -1)
        return;

    size_t const length = static_cast<size_t>(rangeEnd - rangeStart);
    int const protection = mode == AccessMode::readWrite ? PROT_READ | PROT_WRITE : PROT_READ;
    // mmap refuses a length of 0, so an empty range goes straight to the failure branch. The
    // descriptor stays open there until destruction.
    void* const mapped = length == 0 ? MAP_FAILED
                                     : mmap(nullptr, length, protection, MAP_SHARED, fileDescriptor,
                                            static_cast<off_t>(rangeStart));
    if (mapped == MAP_FAILED)
    {
        rangeStart = 0;
        rangeEnd = 0;
        return;
    }
    address = mapped;
    // Only a read-ahead hint: the mapping works without it, so the result is not checked.
    madvise(address, length, MADV_SEQUENTIAL);
}

} // namespace zsp
