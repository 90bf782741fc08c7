#include "OsServices.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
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

bool WriteAll(int descriptor, std::string_view text)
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

// Copies the regular file `from` to the new file `to` (its bytes and permission bits), flushed;
// the reason of a failure in `reason`, and nothing left at `to`.
bool CopyBytes(std::string const& from, std::string const& to, std::string& reason)
{
    int const source = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0)
    {
        reason = from + ": " + std::strerror(errno);
        return false;
    }
    struct stat info{};
    int const copy = fstat(source, &info) == 0 && S_ISREG(info.st_mode)
                         ? open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                         : -1;
    if (copy < 0)
    {
        reason = to + ": " + std::strerror(S_ISREG(info.st_mode) ? errno : EINVAL);
        close(source);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool copied = true;
    for (;;)
    {
        ssize_t const got = read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            copied = got == 0;
            if (!copied)
                reason = from + ": " + std::strerror(errno);
            break;
        }
        if (!WriteAll(copy, std::string_view(buffer.data(), static_cast<std::size_t>(got))))
        {
            copied = false;
            reason = to + ": " + std::strerror(errno);
            break;
        }
    }
    if (copied && (fchmod(copy, info.st_mode & 0777) != 0 || fsync(copy) != 0))
    {
        copied = false;
        reason = to + ": " + std::strerror(errno);
    }
    if (close(copy) != 0 && copied)
    {
        copied = false;
        reason = to + ": " + std::strerror(errno);
    }
    close(source);
    if (!copied)
        unlink(to.c_str());
    return copied;
}

// How an item reaches files/<name> once its record reserves the name: false with errno set (or
// `reason` filled) when it does not.
using Placement = bool (*)(std::string const& item, std::string const& filesPath, std::string& reason);

// Reserves a name in the trash with the item's record, then places the item there; `trashed`
// receives where it went. Nothing already in the trash is replaced.
bool PlaceInTrash(std::string const& path, Placement place, std::string& trashed, std::string& reason)
{
    if (!IsAbsolute(path.c_str()))
    {
        reason = path + ": not an absolute path";
        return false;
    }
    std::string item = path;
    while (item.size() > 1 && item.back() == '/')
        item.pop_back();
    std::string const name = item.substr(item.rfind('/') + 1);
    struct stat info{};
    if (name.empty() || name == "." || name == ".." || lstat(item.c_str(), &info) != 0)
    {
        reason = item + ": " + std::strerror(name.empty() || name == "." || name == ".." ? EINVAL : errno);
        return false;
    }

    std::string const trash = HomeTrashFolder();
    if (trash.empty())
    {
        reason = "no home folder is known for the trash";
        return false;
    }
    // The trash's folders are made as needed, but never a home folder that does not exist.
    if (!IsAbsolute(std::getenv("XDG_DATA_HOME")) && !IsFolder(HomeFolder()))
    {
        reason = "the home folder " + HomeFolder() + " does not exist";
        return false;
    }
    for (char const* folder : {"/files", "/info"})
        if (!MakeFolders(trash + folder))
        {
            reason = trash + folder + ": " + std::strerror(errno);
            return false;
        }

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
            reason = infoPath + ": " + std::strerror(errno);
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
        int const writeError = errno;
        bool const closed = close(descriptor) == 0;
        if (!written || !closed)
        {
            reason = infoPath + ": " + std::strerror(written ? errno : writeError);
            unlink(infoPath.c_str());
            return false;
        }
        reason.clear();
        if (place(item, filesPath, reason))
        {
            trashed = filesPath;
            return true;
        }
        if (reason.empty())
            reason = filesPath + ": " + std::strerror(errno);
        unlink(infoPath.c_str());
        return false;
    }
    reason = trash + "/files: every name for " + name + " is taken";
    return false;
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
    std::string trashed, reason;
    return PlaceInTrash(
        path, [](std::string const& item, std::string const& filesPath, std::string&) { return RenameNoReplace(item, filesPath); },
        trashed, reason);
}

bool KeepCopyInTrash(std::string const& path, std::string& trashed, std::string& reason)
{
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        reason = path + ": " + (S_ISREG(info.st_mode) ? std::strerror(errno) : "not a regular file");
        return false;
    }
    return PlaceInTrash(
        path,
        [](std::string const& item, std::string const& filesPath, std::string& why) {
            // A second name costs nothing; another file system, or one without links, gets a copy.
            if (link(item.c_str(), filesPath.c_str()) == 0)
                return true;
            return CopyBytes(item, filesPath, why);
        },
        trashed, reason);
}

void WithdrawFromTrash(std::string const& trashed)
{
    std::size_t const slash = trashed.rfind('/');
    if (trashed.empty() || slash == std::string::npos || slash < 6 || trashed.compare(slash - 6, 6, "/files") != 0)
        return;
    std::string const trash = trashed.substr(0, slash - 6);
    unlink(trashed.c_str());
    unlink((trash + "/info/" + trashed.substr(slash + 1) + ".trashinfo").c_str());
}

} // namespace osservices
