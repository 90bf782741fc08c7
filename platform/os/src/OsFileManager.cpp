#include "OsServices.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace osservices
{

bool ItemExists(std::string const& path)
{
    struct stat info{};
    return !path.empty() && lstat(path.c_str(), &info) == 0;
}

bool CopyItem(std::string const& source, std::string const& destination)
{
    namespace fs = std::filesystem;
    if (source.empty() || destination.empty() || !ItemExists(source) || ItemExists(destination))
        return false;
    std::error_code error;
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (!error)
        return true;
    // Nothing was at the destination before: what is there now is a partial copy.
    std::error_code ignored;
    fs::remove_all(destination, ignored);
    return false;
}

} // namespace osservices
