#include "OutsideFileReplacement.h"
#include "OutsideFileKinds.h"

#include "OsServices.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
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
        // A link another user planted in a shared sticky folder (/tmp) is not followed, as the
        // system follows none for open() (fs.protected_symlinks), which this walk would pass by:
        // it could lead the write to any file of the writer's. One of the writer's own, or of
        // the folder's owner, is.
        struct stat folder{};
        if (::stat(folderOf(current).c_str(), &folder) == 0 &&
            (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && info.st_uid != ::geteuid() &&
            info.st_uid != folder.st_uid)
        {
            error = cannotWrite(path, EACCES,
                                (current == path ? std::string("it") : Quoted(current)) +
                                    " is a link in a shared folder that belongs to another user");
            return false;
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

// The attributes (chattr) of an open file or folder: 0 where they cannot be read.
unsigned attributesOf(int descriptor)
{
    int flags = 0;
    return descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 ? static_cast<unsigned>(flags) : 0u;
}

// The same for the file at `file` (its links already followed); one the process may not read
// keeps them to itself.
unsigned attributesOf(std::string const& file)
{
    int const descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    unsigned const attributes = attributesOf(descriptor);
    if (descriptor >= 0)
        ::close(descriptor);
    return attributes;
}

// Whether the process may rename over another user's file in a sticky folder (CAP_FOWNER).
bool mayOverrideStickyFolders()
{
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return ::geteuid() == 0;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// The target's kind and write permission, and its folder's (open as `folderDescriptor`): what
// would refuse the temporary, and what would refuse its rename over the target.
bool checkWritable(std::string const& path, Destination const& destination, int folderDescriptor, std::string& error)
{
    std::string const leadsTo = destination.throughLink ? " (it leads to " + Quoted(destination.target) + ")" : "";
    std::string const folder = folderOf(destination.target);
    if (destination.exists && !S_ISREG(destination.info.st_mode))
    {
        error = NotAFile(path, destination.info.st_mode) + leadsTo;
        return false;
    }
    int const listed = ::openat(folderDescriptor, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    unsigned const folderAttributes = attributesOf(listed);
    if (listed >= 0)
        ::close(listed);
    if ((folderAttributes & FS_IMMUTABLE_FL) != 0)
    {
        error = cannotWrite(path, EPERM, "its folder " + Quoted(folder) + " is immutable");
        return false;
    }
    if (destination.exists)
    {
        unsigned const attributes = attributesOf(destination.target);
        if ((attributes & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0)
        {
            error = cannotWrite(path, EPERM,
                                (attributes & FS_IMMUTABLE_FL) != 0 ? "it is immutable" : "it is append-only");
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
    struct stat info{};
    std::string const readOnlyFolder = "its folder " + Quoted(folder) + " is not writable";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
    {
        error = cannotWrite(path, errno, errno == EACCES ? readOnlyFolder : std::string());
        return false;
    }
    if (::fstat(folderDescriptor, &info) == 0 && (info.st_mode & 0222) == 0)
    {
        error = cannotWrite(path, EACCES, readOnlyFolder);
        return false;
    }
    // A folder that takes new files but lets none be renamed or removed.
    if ((folderAttributes & FS_APPEND_FL) != 0)
    {
        error = cannotWrite(path, EPERM,
                            "its folder " + Quoted(folder) + " is append-only: files may be added to it, not renamed");
        return false;
    }
    // In a sticky folder (/tmp, a shared 1777 folder) only the file's owner, the folder's or a
    // privileged process may replace a file, even one that others may write.
    uid_t const user = ::geteuid();
    if (destination.exists && (info.st_mode & S_ISVTX) != 0 && destination.info.st_uid != user && info.st_uid != user &&
        !mayOverrideStickyFolders())
    {
        error = cannotWrite(path, EPERM,
                            "the folder " + Quoted(folder) + " is shared (sticky) and the file belongs to another user");
        return false;
    }
    return true;
}

void flushFolder(int folder)
{
    // A folder the process may not read cannot be flushed, and some file systems cannot flush one
    // (EINVAL): the rename stands all the same.
    int const descriptor = folder >= 0 ? ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (descriptor < 0)
        return;
    (void)::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

std::string FolderNotMadeReason(std::string const& folder, int code)
{
    // The nearest folder above that exists says what stands in the way.
    std::string above = folder;
    struct stat info{};
    while (::stat(above.c_str(), &info) != 0 && above != "/" && above != ".")
        above = folderOf(above);
    auto reason = [](int error, std::string const& detail) {
        return std::string(std::strerror(error)) + (detail.empty() ? "" : " (" + detail + ")");
    };
    if (::stat(above.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        return reason(ENOTDIR, Quoted(above) + " is a file, not a folder");
    if (code == 0 || code == ENOENT)
        return reason(ENOENT, "the folder " + Quoted(folder) + " does not exist");
    if (code == EACCES || code == EPERM)
        return reason(code, "its folder " + Quoted(above) + " is not writable");
    if (code == EROFS)
        return reason(code, "");
    return reason(code, "the folder " + Quoted(folder) + " cannot be made");
}

std::string FolderNotMade(std::string const& path, std::string const& folder, int code)
{
    return Quoted(path) + " cannot be written: " + FolderNotMadeReason(folder, code);
}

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
    : path_(std::move(other.path_)), target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, std::string())), trashed_(std::move(other.trashed_)),
      removed_(std::move(other.removed_)), earlier_(other.earlier_), folder_(std::exchange(other.folder_, -1)),
      descriptor_(std::exchange(other.descriptor_, -1)), existed_(other.existed_),
      earlierNotKept_(other.earlierNotKept_), mode_(other.mode_), owner_(other.owner_), group_(other.group_)
{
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
        removed_ = std::move(other.removed_);
        earlier_ = other.earlier_;
        folder_ = std::exchange(other.folder_, -1);
        descriptor_ = std::exchange(other.descriptor_, -1);
        existed_ = other.existed_;
        earlierNotKept_ = other.earlierNotKept_;
        mode_ = other.mode_;
        owner_ = other.owner_;
        group_ = other.group_;
    }
    return *this;
}

Replacement::~Replacement() { Abandon(); }

std::string Replacement::TemporaryPath() const
{
    if (temporary_.empty())
        return {};
    std::string const folder = folderOf(target_);
    return folder == "/" ? "/" + temporary_ : folder + "/" + temporary_;
}

void Replacement::release()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

void Replacement::Abandon()
{
    release();
    if (!temporary_.empty() && folder_ >= 0)
        ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
}

bool Replacement::Begin(std::string const& path, std::string& error, Earlier earlier)
{
    Abandon();
    path_ = path;
    target_.clear();
    trashed_.clear();
    removed_.clear();
    earlierNotKept_ = false;
    earlier_ = earlier;
    Destination destination;
    if (!resolve(path, destination, error))
        return false;
    // The folder is opened once: the temporary is made, written and renamed in it, whatever
    // the length of its path (as a path only: a folder one may write but not list is written).
    std::string const folder = folderOf(destination.target);
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
    {
        int const code = errno;
        error = cannotWrite(path, code, code == EACCES ? "its folder " + Quoted(folder) + " is not writable" : "");
        return false;
    }
    if (!checkWritable(path, destination, folder_, error))
    {
        Abandon();
        return false;
    }
    target_ = inWorkingFolder(destination.target);
    existed_ = destination.exists;
    mode_ = existed_ ? destination.info.st_mode & 07777 : 0;
    owner_ = destination.info.st_uid;
    group_ = destination.info.st_gid;
    // Never more open than the file it replaces: a private file's new content is private from
    // the first byte. A new file is made as any program's, 0666 under the umask.
    mode_t const creation = existed_ ? (mode_ & 0777) : 0666;
    descriptor_ = detail::CreateTemporary(folder_, nameOf(target_), creation, temporary_);
    if (descriptor_ < 0)
    {
        int const code = errno;
        temporary_.clear();
        Abandon();
        std::string const detail =
            code == EACCES ? "its folder " + Quoted(folder) + " is not writable"
            : code == EEXIST
                ? "the " + std::to_string(detail::kTemporarySlots) + " names of its temporary files, " +
                      Quoted(detail::TemporaryName(nameOf(target_), 0)) + " to " +
                      Quoted(detail::TemporaryName(nameOf(target_), detail::kTemporarySlots - 1)) +
                      ", are all taken, by writes under way or left by writes that did not end"
                : "";
        error = cannotWrite(path, code, detail);
        return false;
    }
    error.clear();
    return true;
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
    if (descriptor_ < 0 || temporary_.empty() || folder_ < 0)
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
    // The temporary's lock is held until it has its name: a second descriptor of the same open
    // file keeps it while the writer's own is closed (and the close's error heard).
    struct CloseAtEnd
    {
        int descriptor;
        ~CloseAtEnd()
        {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    } const lockHolder{::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0)};
    int const closed = ::close(descriptor_);
    int const closeError = errno;
    descriptor_ = -1;
    if (closed != 0)
    {
        error = Failure(closeError);
        return false;
    }
    std::string const name = nameOf(target_);
    struct stat now{};
    bool const earlierThere = ::fstatat(folder_, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode);
    if (earlierThere && earlier_ == Earlier::ToTrash)
    {
        std::string reason;
        if (!osservices::KeepCopyInTrash(target_, trashed_, reason))
        {
            Abandon();
            earlierNotKept_ = true;
            error = Quoted(path_) + " was not replaced: its earlier version cannot be put in the trash (" + reason +
                    "); the earlier file is kept unchanged";
            return false;
        }
    }
    if (::renameat(folder_, temporary_.c_str(), folder_, name.c_str()) != 0)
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
    // The record of whose temporary it was does not stay with the user's file.
    if (lockHolder.descriptor >= 0)
        (void)::fremovexattr(lockHolder.descriptor, kTemporaryRecord);
    flushFolder(folder_);
    // A complete new version is in place: what earlier writers of it left goes now, not before
    // (a killed render stays until its file is written again).
    detail::RemoveStaleTemporaries(folder_, folderOf(target_), name, removed_);
    Abandon();
    if (RemovalNotice const notice = CurrentRemovalNotice())
        for (RemovedTemporary const& removed : removed_)
            notice(removed);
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
