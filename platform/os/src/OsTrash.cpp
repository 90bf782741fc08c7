#include "OsServices.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace osservices
{

namespace
{

bool IsAbsolute(char const* text) { return text != nullptr && text[0] == '/'; }

std::string HomeFolder()
{
    char const* const home = std::getenv("HOME");
    if (IsAbsolute(home))
        return home;
    long const suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        IsAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

bool IsFolder(std::string const& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p with private permissions for the folders it creates.
bool MakeFolders(std::string const& path)
{
    if (IsFolder(path))
        return true;
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        std::string const prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return IsFolder(path);
}

// The path as the trash-info record writes it: URL escaping of everything but the unreserved
// characters and '/'.
std::string Escaped(std::string const& path)
{
    static char const hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char const c : path)
    {
        bool const plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain)
            escaped += static_cast<char>(c);
        else
        {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

std::string DeletionDate()
{
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    char text[32] = {};
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int descriptor, std::string const& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        ssize_t const n = write(descriptor, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Moves without replacing anything at `to`.
bool RenameNoReplace(std::string const& from, std::string const& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace flag: the info record already reserves the name.
    struct stat info{};
    return lstat(to.c_str(), &info) != 0 && rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

std::string HomeTrashFolder()
{
    char const* const data = std::getenv("XDG_DATA_HOME");
    if (IsAbsolute(data))
        return std::string(data) + "/Trash";
    std::string const home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share/Trash";
}

bool MoveToTrash(std::string const& path)
{
    if (!IsAbsolute(path.c_str()))
        return false;
    std::string item = path;
    while (item.size() > 1 && item.back() == '/')
        item.pop_back();
    std::string const name = item.substr(item.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    struct stat info{};
    if (lstat(item.c_str(), &info) != 0)
        return false;

    std::string const trash = HomeTrashFolder();
    if (trash.empty() || !MakeFolders(trash + "/files") || !MakeFolders(trash + "/info"))
        return false;

    std::string const record = "[Trash Info]\nPath=" + Escaped(item) + "\nDeletionDate=" + DeletionDate() + "\n";
    for (unsigned attempt = 1; attempt <= 10000; ++attempt)
    {
        std::string const trashedName = attempt == 1 ? name : name + "." + std::to_string(attempt);
        std::string const infoPath = trash + "/info/" + trashedName + ".trashinfo";
        std::string const filesPath = trash + "/files/" + trashedName;
        // The record is created first and exclusively: it reserves the name.
        int const descriptor = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        struct stat taken{};
        if (lstat(filesPath.c_str(), &taken) == 0)
        {
            // A trashed item without a record: keep it, try the next name.
            close(descriptor);
            unlink(infoPath.c_str());
            continue;
        }
        bool const written = WriteAll(descriptor, record);
        bool const closed = close(descriptor) == 0;
        if (written && closed && RenameNoReplace(item, filesPath))
            return true;
        unlink(infoPath.c_str());
        return false;
    }
    return false;
}

} // namespace osservices
