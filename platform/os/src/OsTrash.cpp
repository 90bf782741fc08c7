#include "OsServices.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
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

// ---- names in a trash ----

constexpr char kRecordExtension[] = ".trashinfo";
constexpr std::size_t kRecordExtensionLength = sizeof kRecordExtension - 1;
// The longest extension a name cut to fit keeps.
constexpr std::size_t kKeptExtension = 16;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0u) == 0x80u; }

// `name` in at most `room` bytes: the end of its stem goes, its extension stays, and no
// character of several bytes is cut.
std::string Fitted(std::string const& name, std::size_t room)
{
    if (name.size() <= room)
        return name;
    std::size_t const dot = name.rfind('.');
    bool const hasExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= kKeptExtension;
    std::string extension = hasExtension ? name.substr(dot) : std::string();
    if (extension.size() >= room)
        extension.clear();
    std::size_t keep = room - extension.size();
    while (keep > 0 && IsContinuationByte(name[keep]))
        --keep;
    return name.substr(0, keep) + extension;
}

// A trash folder: the desktop's layout (files/ and info/, a record per item) or a plain folder.
struct TrashFolder
{
    std::string path;
    bool records = true;
};

// The name of the item numbered `number` for `name` (the first keeps the name, then "NAME.2",
// "NAME.3", ...), cut so that the name and its record's name stay within the system's limit.
std::string NumberedName(TrashFolder const& trash, std::string const& name, unsigned long number)
{
    std::string const suffix = number <= 1 ? std::string() : "." + std::to_string(number);
    std::size_t const room = NAME_MAX - suffix.size() - (trash.records ? kRecordExtensionLength : 0);
    return Fitted(name, room) + suffix;
}

bool Exists(std::string const& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0;
}

bool Taken(TrashFolder const& trash, std::string const& itemName)
{
    if (!trash.records)
        return Exists(trash.path + "/" + itemName);
    return Exists(trash.path + "/files/" + itemName) ||
           Exists(trash.path + "/info/" + itemName + kRecordExtension);
}

// The number last given to each name in each trash by this process: its next version looks there
// first.
std::mutex& NumbersLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, unsigned long>& Numbers()
{
    static std::map<std::string, unsigned long> numbers;
    return numbers;
}

std::string NumberKey(TrashFolder const& trash, std::string const& name) { return trash.path + '\n' + name; }

// A number whose name is free in the trash, at or after `from` (a number known taken, or 0):
// the next one when it is free, else found by doubling steps and halving them again, as the
// numbers given are mostly a run from 1. So a name with 10 000 versions in the trash costs about
// 28 looks the first time a process saves it, and one after that, not 10 000 exclusive opens.
// 0 when none is found.
unsigned long FreeNumber(TrashFolder const& trash, std::string const& name, unsigned long from)
{
    auto const taken = [&](unsigned long number) { return Taken(trash, NumberedName(trash, name, number)); };
    unsigned long low = from;
    if (low == 0)
    {
        if (!taken(1))
            return 1;
        low = 1;
    }
    unsigned long step = 1;
    unsigned long high = low + step;
    while (taken(high))
    {
        if (step > std::numeric_limits<unsigned long>::max() / 4)
            return 0;
        low = high;
        step *= 2;
        high = low + step;
    }
    while (high - low > 1)
    {
        unsigned long const middle = low + (high - low) / 2;
        (taken(middle) ? low : high) = middle;
    }
    return high;
}

// Places the item under a free name of the trash (with its record in the desktop's layout,
// which is made first and exclusively: it reserves the name); `trashed` receives where it went.
// Nothing already in the trash is replaced.
bool PlaceIn(TrashFolder const& trash, std::string const& item, std::string const& name, Placement place,
             std::string& trashed, std::string& reason)
{
    std::string const key = NumberKey(trash, name);
    unsigned long from = 0;
    {
        std::lock_guard<std::mutex> const guard(NumbersLock());
        auto const found = Numbers().find(key);
        if (found != Numbers().end())
            from = found->second;
    }
    std::string const record = "[Trash Info]\nPath=" + Escaped(item) + "\nDeletionDate=" + DeletionDate() + "\n";
    // A name taken between the look and the reservation (another writer) sends it on.
    for (int round = 0; round < 64; ++round)
    {
        unsigned long const number = FreeNumber(trash, name, from);
        if (number == 0)
            break;
        from = number;
        std::string const trashedName = NumberedName(trash, name, number);
        std::string const filesPath = trash.path + (trash.records ? "/files/" : "/") + trashedName;
        std::string infoPath;
        if (trash.records)
        {
            infoPath = trash.path + "/info/" + trashedName + kRecordExtension;
            int const descriptor = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (descriptor < 0)
            {
                if (errno == EEXIST)
                    continue;
                reason = infoPath + ": " + std::strerror(errno);
                return false;
            }
            if (Exists(filesPath))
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
        }
        std::string why;
        if (place(item, filesPath, why))
        {
            trashed = filesPath;
            std::lock_guard<std::mutex> const guard(NumbersLock());
            Numbers()[key] = number;
            return true;
        }
        int const code = errno;
        if (trash.records)
            unlink(infoPath.c_str());
        if (code == EEXIST && Exists(filesPath))
            continue;
        reason = why.empty() ? filesPath + ": " + std::strerror(code) : why;
        return false;
    }
    reason = trash.path + ": no free name for " + name;
    return false;
}

// ---- the places an item may go ----

// The folders of the desktop's layout in `trash`, made as needed (private).
bool MakeTrashFolders(std::string const& trash, std::string& reason)
{
    for (char const* folder : {"/files", "/info"})
        if (!MakeFolders(trash + folder))
        {
            reason = trash + folder + ": " + std::strerror(errno);
            return false;
        }
    return true;
}

// The file system a path is on (that of its nearest existing ancestor when it is not there).
bool DeviceOf(std::string path, dev_t& device)
{
    struct stat info{};
    while (stat(path.c_str(), &info) != 0)
    {
        if (path.empty() || path == "/")
            return false;
        std::size_t const slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    device = info.st_dev;
    return true;
}

// The top folder of the file system that holds `folder` (where it is mounted).
std::string TopFolderOf(std::string const& folder, dev_t device)
{
    std::string top = folder;
    while (top != "/")
    {
        std::size_t const slash = top.rfind('/');
        std::string const above = slash == 0 ? "/" : top.substr(0, slash);
        struct stat info{};
        if (stat(above.c_str(), &info) != 0 || info.st_dev != device)
            break;
        top = above;
    }
    return top;
}

bool IsOwnPrivateFolder(std::string const& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

// The trash of the file system that holds `item`, as the desktop's trash layout names it: the
// administrator's "TOP/.Trash/UID" (a sticky folder that is not a link) or the user's own
// "TOP/.Trash-UID", made as needed. Empty, with the reason, when it cannot be had.
std::string VolumeTrashFor(std::string const& item, dev_t device, std::string& reason)
{
    std::string const folder = item.substr(0, item.rfind('/'));
    std::string const top = TopFolderOf(folder.empty() ? "/" : folder, device);
    std::string const base = top == "/" ? std::string() : top;
    std::string const uid = std::to_string(getuid());
    struct stat shared{};
    std::string const administrators = base + "/.Trash";
    if (lstat(administrators.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) != 0)
    {
        std::string const own = administrators + "/" + uid;
        if ((mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && IsOwnPrivateFolder(own))
            return own;
    }
    std::string const own = base + "/.Trash-" + uid;
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
    {
        reason = own + ": " + std::strerror(errno);
        return {};
    }
    if (!IsOwnPrivateFolder(own))
    {
        reason = own + ": not a folder of this user";
        return {};
    }
    return own;
}

// The item's checks: an absolute path naming something, not "." or "..". Its name in `name`.
bool TrashableItem(std::string const& path, std::string& item, std::string& name, std::string& reason)
{
    if (!IsAbsolute(path.c_str()))
    {
        reason = path + ": not an absolute path";
        return false;
    }
    item = path;
    while (item.size() > 1 && item.back() == '/')
        item.pop_back();
    name = item.substr(item.rfind('/') + 1);
    struct stat info{};
    if (name.empty() || name == "." || name == ".." || lstat(item.c_str(), &info) != 0)
    {
        reason = item + ": " + std::strerror(name.empty() || name == "." || name == ".." ? EINVAL : errno);
        return false;
    }
    return true;
}

// The home trash (freedesktop.org layout), made as needed, but never a home folder that does not
// exist.
bool HomeTrash(TrashFolder& trash, std::string& reason)
{
    trash.path = HomeTrashFolder();
    trash.records = true;
    if (trash.path.empty())
    {
        reason = "no home folder is known for the trash";
        return false;
    }
    if (!IsAbsolute(std::getenv("XDG_DATA_HOME")) && !IsFolder(HomeFolder()))
    {
        reason = "the home folder " + HomeFolder() + " does not exist";
        return false;
    }
    return MakeTrashFolders(trash.path, reason);
}

// Puts the item into the home trash; false with the reason, the item left in place.
bool PlaceInTrash(std::string const& path, Placement place, std::string& trashed, std::string& reason)
{
    std::string item, name;
    TrashFolder trash;
    return TrashableItem(path, item, name, reason) && HomeTrash(trash, reason) &&
           PlaceIn(trash, item, name, place, trashed, reason);
}

// Puts the item where an earlier version is kept: the home trash; where it cannot take it (full,
// read-only, on a full disk while the item is on another), the trash of the item's own file
// system; and last the plain folder "~/.Trash". False with every place's reason when none can.
bool PlaceEarlierVersion(std::string const& path, Placement place, std::string& trashed, std::string& reason)
{
    std::string item, name;
    if (!TrashableItem(path, item, name, reason))
        return false;
    TrashFolder home;
    if (HomeTrash(home, reason) && PlaceIn(home, item, name, place, trashed, reason))
        return true;
    // The home trash's own words when no home folder is there at all: nowhere else is the user's.
    if (!IsAbsolute(std::getenv("XDG_DATA_HOME")) && !IsFolder(HomeFolder()))
        return false;
    std::vector<std::string> reasons{reason};

    dev_t itemDevice = 0, homeDevice = 0;
    bool const otherFileSystem =
        DeviceOf(item, itemDevice) && (home.path.empty() || !DeviceOf(home.path, homeDevice) || homeDevice != itemDevice);
    if (otherFileSystem)
    {
        std::string why;
        TrashFolder volume{VolumeTrashFor(item, itemDevice, why), true};
        if (!volume.path.empty() && MakeTrashFolders(volume.path, why) &&
            PlaceIn(volume, item, name, place, trashed, why))
            return true;
        reasons.push_back(why);
    }

    std::string const homeFolder = HomeFolder();
    if (IsFolder(homeFolder))
    {
        TrashFolder plain{homeFolder + "/.Trash", false};
        std::string why;
        if (!MakeFolders(plain.path))
            why = plain.path + ": " + std::strerror(errno);
        else if (PlaceIn(plain, item, name, place, trashed, why))
            return true;
        reasons.push_back(why);
    }
    reason.clear();
    for (std::string const& each : reasons)
        reason += (reason.empty() ? "" : "; ") + each;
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
        path,
        [](std::string const& item, std::string const& filesPath, std::string&) {
            return RenameNoReplace(item, filesPath);
        },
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
    return PlaceEarlierVersion(
        path,
        [](std::string const& item, std::string const& filesPath, std::string& why) {
            // A second name costs nothing; another file system, or one without links, gets a copy.
            if (link(item.c_str(), filesPath.c_str()) == 0)
                return true;
            if (errno == EEXIST)
                return false;
            return CopyBytes(item, filesPath, why);
        },
        trashed, reason);
}

void WithdrawFromTrash(std::string const& trashed)
{
    std::size_t const slash = trashed.rfind('/');
    if (trashed.empty() || slash == std::string::npos)
        return;
    std::string const folder = trashed.substr(0, slash);
    std::string const home = HomeFolder();
    if (!home.empty() && folder == home + "/.Trash")
    {
        unlink(trashed.c_str());
        return;
    }
    if (slash < 6 || trashed.compare(slash - 6, 6, "/files") != 0)
        return;
    std::string const trash = trashed.substr(0, slash - 6);
    unlink(trashed.c_str());
    unlink((trash + "/info/" + trashed.substr(slash + 1) + kRecordExtension).c_str());
}

std::string FreeTrashName(std::string const& folder, std::string const& name)
{
    TrashFolder const plain{folder, false};
    unsigned long from = 0;
    std::string const key = NumberKey(plain, name);
    {
        std::lock_guard<std::mutex> const guard(NumbersLock());
        auto const found = Numbers().find(key);
        if (found != Numbers().end())
            from = found->second;
    }
    unsigned long const number = FreeNumber(plain, name, from);
    if (number == 0)
        return {};
    std::lock_guard<std::mutex> const guard(NumbersLock());
    Numbers()[key] = number;
    return folder + "/" + NumberedName(plain, name, number);
}

} // namespace osservices
