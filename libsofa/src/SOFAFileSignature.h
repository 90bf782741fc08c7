// What a file is by its first bytes, read before netCDF opens it: SOFA files are netCDF-4 files,
// that is HDF5 files, whose superblock signature lies at offset 0 or, after a user block, at
// 512, 1024, 2048, ... bytes. netCDF's classic formats are not SOFA and are refused by signature,
// so that netCDF's classic reader never sees them. Reads a few bytes of a regular file that the
// caller opened (through the outside-file gate, which refuses fifos, devices, folders and files
// beyond the SOFA limit); no netCDF call; any thread.
#pragma once

#include <cstdint>

namespace sofa
{

enum class FileSignature
{
    HDF5,          // HDF5 superblock signature at 0, 512, 1024, 2048, ... (netCDF-4)
    NetCDFClassic, // "CDF" followed by 1, 2 or 5 at offset 0 (classic, 64-bit offset, 64-bit data)
    Other,         // neither signature (a short or unreadable file included)
};

// The signature of the regular file open on `descriptor`, `size` bytes long (read with pread:
// the descriptor's offset is left alone).
FileSignature ReadFileSignature(int descriptor, std::uint64_t size);

} // namespace sofa
