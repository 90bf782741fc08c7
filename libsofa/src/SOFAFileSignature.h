// What a file is by its first bytes, read before netCDF opens it: SOFA files are netCDF-4 files,
// that is HDF5 files, whose superblock signature lies at offset 0 or, after a user block, at
// 512, 1024, 2048, ... bytes. netCDF's classic formats are not SOFA and are refused by signature,
// so that netCDF's classic reader never sees them. Reads a few bytes; no netCDF call; any thread.
#pragma once

#include <string>

namespace sofa
{

enum class FileSignature
{
    HDF5,          // HDF5 superblock signature at 0, 512, 1024, 2048, ... (netCDF-4)
    NetCDFClassic, // "CDF" followed by 1, 2 or 5 at offset 0 (classic, 64-bit offset, 64-bit data)
    Other,         // a regular file with neither signature
    NotAFile,      // a folder, device, pipe or socket: nothing is read from it
    Unreadable,    // missing or not readable (the reason is in errno)
};

FileSignature ReadFileSignature(std::string const& path);

} // namespace sofa
