#include "OutsideFileTemporaries.h"
#include "OutsideFileKinds.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace outside
{

namespace
{

// "~HHSS" after the start of the name, and the "." before it.
constexpr std::size_t kTagLength = 5;
// What is kept of a short name, and the length from which the temporary is the name's own.
constexpr std::size_t kShortStem = 8;
constexpr std::size_t kOwnLength = 1 + kShortStem + kTagLength;
// The longest name a temporary holds whole with a length no other target's temporary has (those
// of names cut short are kOwnLength bytes or more): such a temporary names its target.
constexpr std::size_t kWholeName = kOwnLength - 1 - 1 - kTagLength;
// Slots above the last one found that are looked at for stale temporaries.
constexpr unsigned kSlotsLookedBeyond = 8;
// How long a new temporary waits for its lock while a committer tests it (a few system calls).
constexpr int kLockAttempts = 200;
constexpr long kLockPauseNanoseconds = 500000;

std::atomic<RemovalNotice> g_notice{nullptr};

std::string hex2(unsigned value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02x", value & 0xffu);
    return text;
}

// Two hexadecimal digits of the whole name (FNV-1a folded to a byte).
unsigned nameDigest(std::string const& name)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char const c : name)
        hash = (hash ^ c) * 16777619u;
    return (hash ^ (hash >> 8) ^ (hash >> 16) ^ (hash >> 24)) & 0xffu;
}

// ".NAME~HH": what every temporary of the target's name starts with.
std::string stemOf(std::string const& target)
{
    std::size_t keep =
        target.size() >= kOwnLength ? target.size() - 1 - kTagLength : std::min(target.size(), kShortStem);
    // Never inside a character of several bytes (UTF-8 continuation bytes are 10xxxxxx).
    while (keep > 0 && keep < target.size() && (static_cast<unsigned char>(target[keep]) & 0xc0u) == 0x80u)
        --keep;
    return "." + target.substr(0, keep) + "~" + hex2(nameDigest(target));
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The whole file, as its writer locks it and a committer tests it.
struct flock wholeFile(short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

bool heldByAnother(int error) { return error == EAGAIN || error == EACCES; }

// Whether the temporary open as `descriptor` is certainly one of `target`'s: its record names
// that target, or, without a record (none written, or a file system without extended
// attributes), its name holds the whole target's name.
bool certainlyOf(int descriptor, std::string const& target)
{
    char recorded[512];
    ssize_t const length = ::fgetxattr(descriptor, kTemporaryRecord, recorded, sizeof recorded);
    if (length >= 0)
        return std::string_view(recorded, static_cast<std::size_t>(length)) == target;
    bool const noRecord = errno == ENODATA || errno == ENOTSUP;
    return noRecord && target.size() <= kWholeName;
}

enum class Slot
{
    Absent,
    Kept,    // its writer runs, or whether it does or whose it is cannot be told
    Removed, // stale, the target's own, and removed
};

// Removes the temporary `name` of `target` when nobody holds its lock (its writer no longer runs)
// and it is certainly the target's. The lock test takes a shared lock, so that a writer that has
// just made the file and not yet locked it waits for the test to end and then sees whether the
// file is still there.
Slot removeIfStale(int folder, std::string const& folderPath, std::string const& name, std::string const& target,
                   std::vector<RemovedTemporary>& removed)
{
    int const descriptor = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? Slot::Absent : Slot::Kept;
    Slot result = Slot::Kept;
    struct stat opened{}, named{};
    struct flock test = wholeFile(F_RDLCK);
    if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && ::fcntl(descriptor, F_OFD_SETLK, &test) == 0 &&
        certainlyOf(descriptor, target) && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev && ::unlinkat(folder, name.c_str(), 0) == 0)
    {
        removed.push_back(
            {folderPath + (folderPath == "/" ? "" : "/") + name, static_cast<std::uint64_t>(opened.st_size)});
        result = Slot::Removed;
    }
    ::close(descriptor);
    return result;
}

// Takes the writer's lock on a temporary it has just made. A committer may be testing it at that
// moment (its shared lock lasts a few system calls): waits for it, in short pauses. False where
// the lock is still held after that (a tester stopped halfway); true where the file system has no
// locks (nothing is then removed as stale).
bool lockNew(int descriptor)
{
    struct flock lock = wholeFile(F_WRLCK);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt)
    {
        if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (!heldByAnother(errno))
            return true;
        struct timespec const pause{0, kLockPauseNanoseconds};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

} // namespace

bool IsTemporaryOf(std::string const& name, std::string const& target)
{
    std::string const stem = stemOf(target);
    return name.size() == stem.size() + 2 && name.compare(0, stem.size(), stem) == 0 &&
           isHexDigit(name[stem.size()]) && isHexDigit(name[stem.size() + 1]);
}

std::string RemovalLine(RemovedTemporary const& removed)
{
    return "removed " + detail::Quoted(removed.path) + " left by an earlier write that did not end (" +
           std::to_string(removed.bytes) + " bytes)";
}

void SetRemovalNotice(RemovalNotice notice) noexcept { g_notice.store(notice); }

RemovalNotice CurrentRemovalNotice() noexcept { return g_notice.load(); }

namespace detail
{

std::string TemporaryName(std::string const& target, unsigned slot) { return stemOf(target) + hex2(slot); }

int CreateTemporary(int folder, std::string const& target, mode_t mode, std::string& name)
{
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot)
    {
        std::string const candidate = TemporaryName(target, slot);
        int const descriptor =
            ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor < 0)
        {
            // Taken, by a writer that runs or by one that did not end: the next slot. What is
            // left goes only once a complete file of the target is in place.
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat info{};
        if (!lockNew(descriptor) || ::fstat(descriptor, &info) != 0 || info.st_nlink == 0)
        {
            // Removed by a committer's test between its making and its lock, or held by one
            // that stopped halfway: another slot.
            ::close(descriptor);
            continue;
        }
        // Whose it is, for the committers that meet it if this writer does not end. A file
        // system without extended attributes keeps no record.
        (void)::fsetxattr(descriptor, kTemporaryRecord, target.data(), target.size(), 0);
        name = candidate;
        return descriptor;
    }
    errno = EEXIST;
    return -1;
}

void RemoveStaleTemporaries(int folder, std::string const& folderPath, std::string const& target,
                            std::vector<RemovedTemporary>& removed)
{
    // Writers take the lowest free slot: what is there lies below a run of free slots.
    for (unsigned slot = 0, empty = 0; slot < kTemporarySlots && empty < kSlotsLookedBeyond; ++slot)
    {
        bool const absent =
            removeIfStale(folder, folderPath, TemporaryName(target, slot), target, removed) == Slot::Absent;
        empty = absent ? empty + 1 : 0;
    }
}

} // namespace detail

} // namespace outside
