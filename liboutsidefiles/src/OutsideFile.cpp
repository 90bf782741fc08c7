/*
 * Turns a path into a read-only descriptor known to lead to a regular file within a size limit,
 * then gives out its bytes, a stdio stream or the bare descriptor. Open makes the checks, and
 * ReadWhole and Check are built on it. A File owns its descriptor until it is destroyed, assigned
 * over or released; -1 marks one that owns nothing. Failures come back as a text in the error
 * argument together with an empty File, false or nullptr.
 */
#include "OutsideFile.h"
#include "OutsideFileKinds.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace outside
{

namespace
{

using detail::NotAFile;
using detail::Quoted;

std::string systemReason(std::string const& path, int code)
{
    return Quoted(path) + " cannot be opened: " + std::strerror(code);
}

// close() may overwrite errno; this keeps the value of the call that failed.
void closeKeepingErrno(int descriptor)
{
    int const saved = errno;
    ::close(descriptor);
    errno = saved;
}

} // namespace

std::string DescribeBytes(std::uint64_t bytes)
{
    struct Unit
    {
        std::uint64_t size;
        char const* name;
    };
    // Largest first, as the loop stops at the first unit that fits.
    static constexpr Unit units[] = {{1ull << 40, "TiB"}, {1ull << 30, "GiB"}, {1ull << 20, "MiB"}, {1ull << 10, "KiB"}};
    char text[64];
    for (Unit const& unit : units)
    {
        if (bytes < unit.size)
            continue;
        // The decimal is cut, not rounded: 1536 gives "1.5 KiB", and 2047 gives "1.9 KiB" (1023 *
        // 10 / 1024 = 9). The remainder stays below 2^40, so multiplying it by 10 cannot overflow.
        if (bytes % unit.size == 0)
            std::snprintf(text, sizeof text, "%" PRIu64 " %s", bytes / unit.size, unit.name);
        else // one decimal, by integers: no locale, no rounding surprises
            std::snprintf(text, sizeof text, "%" PRIu64 ".%" PRIu64 " %s", bytes / unit.size,
                          bytes % unit.size * 10 / unit.size, unit.name);
        return text;
    }
    std::snprintf(text, sizeof text, "%" PRIu64 " bytes", bytes);
    return text;
}

File::File(int descriptor, std::uint64_t size, std::string path)
    : descriptor_(descriptor), size_(size), path_(std::move(path))
{
}

// Leaves -1 in the source, so that its destructor does not close the descriptor that now belongs
// here.
File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size_(std::exchange(other.size_, 0)),
      path_(std::move(other.path_))
{
}

File& File::operator=(File&& other) noexcept
{
    // Without this test, a self-assignment would close the very descriptor it is to keep.
    if (this != &other)
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        size_ = std::exchange(other.size_, 0);
        path_ = std::move(other.path_);
    }
    return *this;
}

File::~File()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

// On failure bytes is left empty, never partly filled. An empty file skips the loop and succeeds;
// error is not touched on success.
bool File::ReadAll(std::string& bytes, std::string& error)
{
    bytes.clear();
    if (descriptor_ < 0)
    {
        error = "no file is open";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size_));
    std::size_t done = 0;
    while (done < bytes.size())
    {
        // Reads at an explicit offset and leaves the descriptor's own position alone, so a stream
        // released later does not start at the end. A short read just goes round again from done.
        ssize_t const got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = Quoted(path_) + " cannot be read: " + std::strerror(errno);
            bytes.clear();
            return false;
        }
        // End of file before size_ bytes: going on would loop forever.
        if (got == 0)
        {
            error = Quoted(path_) + " became shorter while it was read";
            bytes.clear();
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::FILE* File::ReleaseAsStream(std::string& error)
{
    if (descriptor_ < 0)
    {
        error = "no file is open";
        return nullptr;
    }
    // On success the stream owns the descriptor. On failure fdopen leaves it open, so it is closed
    // here, after the text is made from errno.
    std::FILE* const stream = ::fdopen(descriptor_, "rb");
    if (!stream)
    {
        error = Quoted(path_) + " cannot be read: " + std::strerror(errno);
        ::close(descriptor_);
    }
    // Reached on both paths, so the destructor does not close the descriptor a second time.
    descriptor_ = -1;
    return stream;
}

int File::ReleaseDescriptor() { return std::exchange(descriptor_, -1); }

File Open(std::string const& path, Format const& format, std::string& error)
{
    if (path.empty())
    {
        error = "\"\" cannot be opened: the file name is empty";
        return {};
    }
    // First by name: a folder, a fifo or a device is refused without being opened at all (opening
    // some devices does something, and a fifo's open waits for a writer).
    struct stat named;
    if (::stat(path.c_str(), &named) != 0)
    {
        error = systemReason(path, errno);
        return {};
    }
    if (!S_ISREG(named.st_mode))
    {
        error = NotAFile(path, named.st_mode);
        return {};
    }
    // Then the descriptor, without waiting should the name now lead to a fifo, and checked to be
    // the file seen above.
    int const descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
    {
        error = systemReason(path, errno);
        return {};
    }
    struct stat opened;
    if (::fstat(descriptor, &opened) != 0)
    {
        error = systemReason(path, errno);
        closeKeepingErrno(descriptor);
        return {};
    }
    // Device and inode together identify a file, so a different regular file put under the name
    // between the two calls is refused as well.
    if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
    {
        error = S_ISREG(opened.st_mode) ? Quoted(path) + " changed while it was opened" : NotAFile(path, opened.st_mode);
        ::close(descriptor);
        return {};
    }
    auto const size = static_cast<std::uint64_t>(opened.st_size);
    // A file of exactly maxBytes is accepted. The size comes from the open descriptor, not from
    // the earlier look at the name.
    if (size > format.maxBytes)
    {
        error = Quoted(path) + " is too large for " + format.article + " " + format.name + ": " +
                std::to_string(size) + " bytes (at most " + DescribeBytes(format.maxBytes) + ")";
        ::close(descriptor);
        return {};
    }
    // Reads of a regular file block as files do (O_NONBLOCK means nothing to them, but a caller's
    // stream should not meet it).
    int const flags = ::fcntl(descriptor, F_GETFL);
    // Clears this one flag and keeps the others as they were read.
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        error = systemReason(path, errno);
        closeKeepingErrno(descriptor);
        return {};
    }
    error.clear();
    return File(descriptor, size, path);
}

bool ReadWhole(std::string const& path, Format const& format, std::string& bytes, std::string& error)
{
    bytes.clear();
    File file = Open(path, format, error);
    // ReadAll runs only on an open file; otherwise its "no file is open" would replace the reason
    // Open gave.
    return file.IsOpen() && file.ReadAll(bytes, error);
}

bool Check(std::string const& path, Format const& format, std::string& error)
{
    // The temporary File closes the descriptor as the statement ends.
    return Open(path, format, error).IsOpen();
}

} // namespace outside
