#include "OutsideFileReplacement.h"
#include "OutsideFileKinds.h"

#include "OsServices.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace outside
{

namespace
{

using detail::NotAFile;
using detail::Quoted;

// A chain of links longer than the system's own limit (40 on Linux) is a loop.
constexpr int kMaximumLinks = 40;

std::string cannotWrite(std::string const& path, int code, std::string const& detail = {})
{
    std::string text = Quoted(path) + " cannot be written: " + std::strerror(code);
    if (!detail.empty())
        text += " (" + detail + ")";
    return text;
}

std::string folderOf(std::string const& path)
{
    std::size_t const slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(std::string const& path) { return path.substr(path.rfind('/') + 1); }

// A relative name is the working folder's, made absolute once, so that the temporary, the rename
// and the trash (which keeps only absolute paths) all name that file, whatever the working
// folder is when the file is committed. The messages keep the name as given.
std::string inWorkingFolder(std::string const& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr)
        return path;
    std::string const base(folder);
    return base == "/" ? "/" + path : base + "/" + path;
}

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why the folder that is to hold `target` cannot: it is missing, or one of its ancestors is a
// file. Empty when it is a folder.
std::string folderProblem(std::string const& path, std::string const& folder)
{
    struct stat info{};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? std::string() : cannotWrite(path, ENOTDIR, Quoted(folder) + " is a file, not a folder");
    if (errno != ENOENT && errno != ENOTDIR)
        return cannotWrite(path, errno, "its folder " + Quoted(folder));
    // The nearest ancestor that exists says which it is.
    for (std::string above = folder; above != "/" && above != ".";)
    {
        above = folderOf(above);
        if (::stat(above.c_str(), &info) == 0)
        {
            if (S_ISDIR(info.st_mode))
                break;
            return cannotWrite(path, ENOTDIR, Quoted(above) + " is a file, not a folder");
        }
    }
    return cannotWrite(path, ENOENT, "the folder " + Quoted(folder) + " does not exist");
}

// The file a path names once its symbolic links are followed: `target` (the path itself when it
// is none), whether something is there and its status. False with the refusal in `error`.
struct Destination
{
    std::string target;
    bool exists = false;
    bool throughLink = false;
    struct stat info{};
};

bool resolve(std::string const& path, Destination& destination, std::string& error)
{
    if (path.empty())
    {
        error = "\"\" cannot be written: the file name is empty";
        return false;
    }
    std::string current = path;
    for (int links = 0;; ++links)
    {
        if (links > kMaximumLinks)
        {
            error = cannotWrite(path, ELOOP);
            return false;
        }
        struct stat info{};
        if (::lstat(current.c_str(), &info) != 0)
        {
            int const code = errno;
            if (code == ENOENT || code == ENOTDIR)
            {
                std::string const problem = folderProblem(path, folderOf(current));
                if (!problem.empty() || code == ENOTDIR)
                {
                    error = problem.empty() ? cannotWrite(path, code) : problem;
                    return false;
                }
                if (current.back() == '/')
                {
                    error = cannotWrite(path, EISDIR, "a name ending in \"/\" names a folder");
                    return false;
                }
                destination.target = current;
                destination.exists = false;
                return true;
            }
            error = cannotWrite(path, code);
            return false;
        }
        if (!S_ISLNK(info.st_mode))
        {
            destination.target = current;
            destination.exists = true;
            destination.info = info;
            return true;
        }
        // Written through: the file the link leads to, relative to the link's own folder.
        std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        ssize_t const length = ::readlink(current.c_str(), text.data(), text.size());
        if (length < 0 || static_cast<std::size_t>(length) >= text.size())
        {
            error = cannotWrite(path, length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        std::string const next(text.data(), static_cast<std::size_t>(length));
        std::string const link = current;
        current = next.front() == '/' ? next : folderOf(current) + "/" + next;
        destination.throughLink = true;
        // A link of /proc (a descriptor's pipe or socket, as /dev/stdout may be) holds a text that
        // names no path ("pipe:[1234]"): what it leads to only the kernel can say.
        struct stat there{}, viaKernel{};
        if (::lstat(current.c_str(), &there) != 0 && ::stat(link.c_str(), &viaKernel) == 0 &&
            !S_ISREG(viaKernel.st_mode) && !S_ISDIR(viaKernel.st_mode))
        {
            destination.target = link;
            destination.exists = true;
            destination.throughLink = link != path;
            destination.info = viaKernel;
            return true;
        }
    }
}

// The target's kind and write permission, and its folder's.
bool checkWritable(std::string const& path, Destination const& destination, std::string& error)
{
    std::string const leadsTo = destination.throughLink ? " (it leads to " + Quoted(destination.target) + ")" : "";
    if (destination.exists)
    {
        if (!S_ISREG(destination.info.st_mode))
        {
            error = NotAFile(path, destination.info.st_mode) + leadsTo;
            return false;
        }
        std::string const protectedFile = "it is write-protected: mode " + octal(destination.info.st_mode);
        if (::access(destination.target.c_str(), W_OK) != 0)
        {
            error = cannotWrite(path, errno, errno == EACCES ? protectedFile : std::string());
            return false;
        }
        if ((destination.info.st_mode & 0222) == 0)
        {
            error = cannotWrite(path, EACCES, protectedFile);
            return false;
        }
    }
    std::string const folder = folderOf(destination.target);
    struct stat info{};
    std::string const readOnlyFolder = "its folder " + Quoted(folder) + " is not writable";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
    {
        error = cannotWrite(path, errno, errno == EACCES ? readOnlyFolder : std::string());
        return false;
    }
    if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & 0222) == 0)
    {
        error = cannotWrite(path, EACCES, readOnlyFolder);
        return false;
    }
    return true;
}

// Eight hexadecimal digits nobody else is likely to draw.
std::string randomSuffix()
{
    unsigned long long bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
    {
        static unsigned long long counter = 0;
        bits = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter;
    }
    char text[12];
    std::snprintf(text, sizeof text, "%08llx", bits & 0xffffffffULL);
    return text;
}

// A hidden sibling ".NAME.XXXXXXXX.part", cut to the system's longest name.
std::string temporaryName(std::string const& target)
{
    std::string name = nameOf(target);
    std::size_t constexpr kDecoration = 1 + 1 + 8 + 5; // ".", ".", the suffix, ".part"
    if (name.size() + kDecoration > NAME_MAX)
        name.resize(NAME_MAX - kDecoration);
    return folderOf(target) + "/." + name + "." + randomSuffix() + ".part";
}

void flushFolder(std::string const& folder)
{
    int const descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    // Some file systems cannot flush a folder (EINVAL); the rename stands all the same.
    (void)::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

bool CheckWriteTarget(std::string const& path, std::string& error)
{
    Destination destination;
    if (!resolve(path, destination, error))
    {
        // A missing folder is for the writer to report once the name is final.
        struct stat info{};
        bool const missing = ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
        if (missing && !path.empty())
            error.clear();
        return missing && !path.empty();
    }
    if (destination.exists && !S_ISREG(destination.info.st_mode))
    {
        error = NotAFile(path, destination.info.st_mode) +
                (destination.throughLink ? " (it leads to " + Quoted(destination.target) + ")" : "");
        return false;
    }
    error.clear();
    return true;
}

Replacement::Replacement(Replacement&& other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)), temporary_(std::move(other.temporary_)),
      trashed_(std::move(other.trashed_)), earlier_(other.earlier_), descriptor_(std::exchange(other.descriptor_, -1)),
      existed_(other.existed_), mode_(other.mode_), owner_(other.owner_), group_(other.group_)
{
    other.temporary_.clear();
}

Replacement& Replacement::operator=(Replacement&& other) noexcept
{
    if (this != &other)
    {
        Abandon();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, std::string());
        trashed_ = std::move(other.trashed_);
        earlier_ = other.earlier_;
        descriptor_ = std::exchange(other.descriptor_, -1);
        existed_ = other.existed_;
        mode_ = other.mode_;
        owner_ = other.owner_;
        group_ = other.group_;
    }
    return *this;
}

Replacement::~Replacement() { Abandon(); }

void Replacement::release()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

void Replacement::Abandon()
{
    release();
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool Replacement::Begin(std::string const& path, std::string& error, Earlier earlier)
{
    Abandon();
    path_ = path;
    target_.clear();
    trashed_.clear();
    earlier_ = earlier;
    Destination destination;
    if (!resolve(path, destination, error) || !checkWritable(path, destination, error))
        return false;
    target_ = inWorkingFolder(destination.target);
    existed_ = destination.exists;
    mode_ = existed_ ? destination.info.st_mode & 07777 : 0;
    owner_ = destination.info.st_uid;
    group_ = destination.info.st_gid;
    // Never more open than the file it replaces: a private file's new content is private from
    // the first byte. A new file is made as any program's, 0666 under the umask.
    mode_t const creation = existed_ ? (mode_ & 0777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string const candidate = temporaryName(target_);
        descriptor_ = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creation);
        if (descriptor_ >= 0)
        {
            temporary_ = candidate;
            error.clear();
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    int const code = errno;
    error = cannotWrite(path, code, code == EACCES ? "its folder " + Quoted(folderOf(target_)) + " is not writable" : "");
    return false;
}

std::string Replacement::Failure(int code)
{
    Abandon();
    return cannotWrite(path_, code, existed_ ? "the earlier file is kept unchanged" : "no file was left there");
}

bool Replacement::Write(void const* data, std::size_t count, std::string& error)
{
    if (descriptor_ < 0)
    {
        error = cannotWrite(path_, EBADF, "no file is being written");
        return false;
    }
    auto const* bytes = static_cast<char const*>(data);
    std::size_t done = 0;
    while (done < count)
    {
        ssize_t const n = ::write(descriptor_, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            error = Failure(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Replacement::Commit(std::string& error)
{
    if (descriptor_ < 0 || temporary_.empty())
    {
        error = cannotWrite(path_, EBADF, "no file is being written");
        return false;
    }
    if (::fsync(descriptor_) != 0)
    {
        error = Failure(errno);
        return false;
    }
    if (existed_)
    {
        // The owner can be given back only by a privileged process; the mode always.
        (void)::fchown(descriptor_, owner_, group_);
        if (::fchmod(descriptor_, mode_) != 0 && ::fchmod(descriptor_, mode_ & 0777) != 0)
        {
            error = Failure(errno);
            return false;
        }
    }
    int const closed = ::close(descriptor_);
    int const closeError = errno;
    descriptor_ = -1;
    if (closed != 0)
    {
        error = Failure(closeError);
        return false;
    }
    struct stat now{};
    bool const earlierThere = ::lstat(target_.c_str(), &now) == 0 && S_ISREG(now.st_mode);
    if (earlierThere && earlier_ == Earlier::ToTrash)
    {
        std::string reason;
        if (!osservices::KeepCopyInTrash(target_, trashed_, reason))
        {
            Abandon();
            error = Quoted(path_) + " was not replaced: its earlier version cannot be put in the trash (" + reason +
                    "); the earlier file is kept unchanged";
            return false;
        }
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
    {
        int const code = errno;
        if (!trashed_.empty())
            osservices::WithdrawFromTrash(trashed_);
        trashed_.clear();
        existed_ = earlierThere;
        error = Failure(code);
        return false;
    }
    temporary_.clear();
    flushFolder(folderOf(target_));
    error.clear();
    return true;
}

bool WriteWhole(std::string const& path, std::string_view bytes, std::string& error, Earlier earlier)
{
    Replacement replacement;
    return replacement.Begin(path, error, earlier) && replacement.Write(bytes.data(), bytes.size(), error) &&
           replacement.Commit(error);
}

} // namespace outside
