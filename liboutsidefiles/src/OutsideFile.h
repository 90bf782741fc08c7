// The gate every reader of an outside file goes through (main thread or a loader's thread; never
// the audio thread). A user may name anything: a fifo that blocks open() and read() forever, a
// device that never ends (/dev/zero), a folder, a sparse file of terabytes, a loop of symbolic
// links. Open() refuses all of these in bounded time, before a byte is read, with a text that
// quotes the path and says what it is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace outside
{

// A format as its readers name it in messages ("preset", "SDIF HRTF set"), the largest file they
// take, in bytes (OutsideFileFormats.h holds every one, with the reason for its figure), and the
// article the refusal puts before the name ("too large for an audio file").
struct Format
{
    char const* name;
    std::uint64_t maxBytes;
    char const* article = "a";
};

// A regular file open for reading (blocking reads, close-on-exec). Moves; closes when destroyed.
class File
{
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(File const&) = delete;
    File& operator=(File const&) = delete;
    ~File();

    bool IsOpen() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    // Bytes, as the file was when it was opened (within the format's limit).
    std::uint64_t Size() const { return size_; }
    std::string const& Path() const { return path_; }

    // The whole file, as large as it was when opened: a file that grows meanwhile is read to that
    // size, one that shrinks is refused ("\"PATH\" became shorter while it was read").
    bool ReadAll(std::string& bytes, std::string& error);

    // Hands the descriptor over as a stdio stream opened "rb" (the caller fcloses it); this File
    // is empty afterwards. nullptr with `error` when the stream cannot be made.
    std::FILE* ReleaseAsStream(std::string& error);
    // Hands the descriptor over (the caller closes it); this File is empty afterwards.
    int ReleaseDescriptor();

private:
    friend File Open(std::string const& path, Format const& format, std::string& error);
    File(int descriptor, std::uint64_t size, std::string path);

    int descriptor_ = -1;
    std::uint64_t size_ = 0;
    std::string path_;
};

// Opens `path` for reading. Symbolic links are resolved by the system once (a loop is refused with
// its reason); then, before any byte is read, refused with the reason in `error` (an empty File
// returned):
//   "PATH" cannot be opened: <the system's reason>       (missing, no permission, a link loop)
//   "PATH" is a folder, not a file                      (also: a named pipe (fifo), a socket,
//                                                         a character device, a block device)
//   "PATH" is too large for a preset: N bytes (at most M MiB)
// The check on the path and the open descriptor agree (a file swapped for a fifo in between is
// refused too), and open() itself never waits (O_NONBLOCK, cleared once the file is known regular).
File Open(std::string const& path, Format const& format, std::string& error);

// Open() and ReadAll() in one.
bool ReadWhole(std::string const& path, Format const& format, std::string& bytes, std::string& error);

// The same refusals for a reader that can only be handed a path (a library that opens the file
// itself): opens and closes the file. The path could be replaced between this check and the
// library's open; callers whose library takes a descriptor or bytes use Open() instead.
bool Check(std::string const& path, Format const& format, std::string& error);

// "12 MiB", "1.5 GiB", "640 bytes": how the limits read in messages.
std::string DescribeBytes(std::uint64_t bytes);

} // namespace outside
