#include "SOFAFileSignature.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace sofa
{

namespace
{

constexpr unsigned char kHdf5Signature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};

// The eight bytes at offset, when the file holds them all.
bool readSignatureAt(int fd, off_t offset, unsigned char (&bytes)[8])
{
    std::size_t done = 0;
    while (done < sizeof bytes)
    {
        ssize_t const got = pread(fd, bytes + done, sizeof bytes - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

FileSignature ReadFileSignature(int fd, std::uint64_t fileSize)
{
    auto const size = static_cast<off_t>(fileSize);
    unsigned char bytes[8];
    if (!readSignatureAt(fd, 0, bytes))
        return FileSignature::Other;
    if (std::memcmp(bytes, "CDF", 3) == 0 && (bytes[3] == 1 || bytes[3] == 2 || bytes[3] == 5))
        return FileSignature::NetCDFClassic;
    // HDF5 looks at 0, then at every power of two from 512 up within the file.
    for (off_t offset = 0; offset + 8 <= size; offset = offset == 0 ? 512 : offset * 2)
    {
        if (offset != 0 && !readSignatureAt(fd, offset, bytes))
            break;
        if (std::memcmp(bytes, kHdf5Signature, sizeof kHdf5Signature) == 0)
            return FileSignature::HDF5;
    }
    return FileSignature::Other;
}

} // namespace sofa
