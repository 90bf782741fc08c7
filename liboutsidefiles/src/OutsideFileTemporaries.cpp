#include "OutsideFileTemporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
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
// Slots above the one taken that are looked at for stale temporaries, after the last one found.
constexpr unsigned kSlotsLookedBeyond = 8;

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

// The whole file, as its writer locks it and a later writer tests it.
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

enum class Slot
{
    Absent,
    Live,    // its writer runs, or whether it does cannot be told
    Removed, // stale, and removed
};

// Removes the temporary `name` when nobody holds its lock: its writer no longer runs. The lock
// test takes a shared lock, so that a writer that has just made the file and not yet locked it
// sees the test and leaves the name (it takes another slot).
Slot removeIfStale(int folder, std::string const& folderPath, std::string const& name,
                   std::vector<RemovedTemporary>& removed)
{
    int const descriptor = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? Slot::Absent : Slot::Live;
    Slot result = Slot::Live;
    struct stat opened{}, named{};
    struct flock test = wholeFile(F_RDLCK);
    if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && ::fcntl(descriptor, F_OFD_SETLK, &test) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev && ::unlinkat(folder, name.c_str(), 0) == 0)
    {
        removed.push_back(
            {folderPath + (folderPath == "/" ? "" : "/") + name, static_cast<std::uint64_t>(opened.st_size)});
        result = Slot::Removed;
    }
    ::close(descriptor);
    return result;
}

} // namespace

bool IsTemporaryOf(std::string const& name, std::string const& target)
{
    std::string const stem = stemOf(target);
    return name.size() == stem.size() + 2 && name.compare(0, stem.size(), stem) == 0 &&
           isHexDigit(name[stem.size()]) && isHexDigit(name[stem.size() + 1]);
}

namespace detail
{

std::string TemporaryName(std::string const& target, unsigned slot) { return stemOf(target) + hex2(slot); }

int CreateTemporary(int folder, std::string const& folderPath, std::string const& target, mode_t mode,
                    std::string& name, std::vector<RemovedTemporary>& removed)
{
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot)
    {
        std::string const candidate = TemporaryName(target, slot);
        int descriptor = -1;
        for (int attempt = 0; attempt < 2 && descriptor < 0; ++attempt)
        {
            descriptor = ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (descriptor >= 0)
                break;
            if (errno != EEXIST)
                return -1;
            // Taken: by a writer that runs (the next slot), or left by one that no longer does.
            if (attempt > 0 || removeIfStale(folder, folderPath, candidate, removed) == Slot::Live)
                break;
        }
        if (descriptor < 0)
            continue;
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(descriptor, F_OFD_SETLK, &lock) != 0 && heldByAnother(errno))
        {
            // A later writer is testing it as stale and will remove it: leave it the name.
            ::close(descriptor);
            continue;
        }
        struct stat info{};
        if (::fstat(descriptor, &info) != 0 || info.st_nlink == 0)
        {
            // Removed as stale between its making and its lock.
            ::close(descriptor);
            continue;
        }
        // The stale temporaries of the slots above, up to a run of free slots.
        for (unsigned above = slot + 1, empty = 0; above < kTemporarySlots && empty < kSlotsLookedBeyond; ++above)
        {
            bool const absent = removeIfStale(folder, folderPath, TemporaryName(target, above), removed) == Slot::Absent;
            empty = absent ? empty + 1 : 0;
        }
        name = candidate;
        return descriptor;
    }
    errno = EEXIST; // every slot held by a writer that runs
    return -1;
}

} // namespace detail

} // namespace outside
