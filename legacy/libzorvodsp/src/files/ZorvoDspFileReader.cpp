/*
 * Gives random-access reads over a descriptor that outside::Open has checked. The constructor
 * settles the size once, and every read goes through Read(), which clamps to that size and
 * advances position_. Typed reads, ReadByte() and Skip() build on it, so the end-of-file and
 * closed-handle rules live in one place. Copies share no position, because the offset is kept in
 * the object and not in the descriptor.
 */
#include "files/ZorvoDspFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "files/ZorvoDspFile.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

FileReader::FileReader(const String& path, const outside::Format& format) : path_(path) {
    const File file(path);
    // Absence is tested before the gate is asked, so a missing file gets this message and not the
    // gate's refusal.
    if (file.IsEmpty() || file.IsAbsent())
        throw Exception(String("File : ") + path + " does not exist", __FILE__, __LINE__, true, false);
    std::string refusal;
    outside::File opened = outside::Open(file.GetFullPathName().ToStdString(), format, refusal);
    if (!opened.IsOpen()) throw Exception(String(refusal), __FILE__, __LINE__, true, false);
    size_ = opened.Size();
    // From here the reader holds the descriptor, and Close() must release it.
    handle_ = opened.ReleaseDescriptor();
}

FileReader::FileReader(const FileReader& other)
    : path_(other.path_), size_(other.size_), position_(other.position_) {
    // A duplicated descriptor shares its OS file offset with the original; that does no harm
    // because Read() uses pread with position_. If the source is closed or the duplication fails,
    // the copy is a closed reader.
    if (other.handle_ >= 0) handle_ = ::fcntl(other.handle_, F_DUPFD_CLOEXEC, 0);
}

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
    if (handle_ >= 0) ::close(handle_);
    // Marks the reader closed, so the destructor or a second Close() does not close a reused
    // descriptor number.
    handle_ = -1;
}

std::uint64_t FileReader::Read(void* buffer, std::uint32_t count) {
    if (handle_ < 0 || buffer == nullptr) return 0;
    // Positioned reads: no shared OS file pointer to move, and nothing past the opened size.
    std::uint64_t wanted = count;
    if (wanted > GetBytesLeft()) wanted = GetBytesLeft();
    char* p = static_cast<char*>(buffer);
    std::uint64_t done = 0;
    while (done < wanted) {
        const ssize_t n = ::pread(handle_, p + done, static_cast<std::size_t>(wanted - done),
                                  static_cast<off_t>(position_ + done));
        // A signal interrupted the call before any byte came: try again.
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file has shrunk since it was opened; the bytes gathered so far still
        // count.
        if (n <= 0) break;
        done += static_cast<std::uint64_t>(n);
    }
    position_ += done;
    return done;
}

std::uint8_t FileReader::ReadByte() {
    std::uint8_t byte = 0;
    return Read(&byte, 1) == 1 ? byte : 0;
}

void FileReader::Skip(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count && !IsExhausted(); ++i) ReadByte();
}

template <typename T, bool bigEndian>
T FileReader::readInteger() {
    unsigned char bytes[sizeof(T)] = {};
    if (Read(bytes, sizeof(T)) != sizeof(T)) return 0;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // For bytes 01 02, big-endian shifts by 8 then 0 and gives 0x0102; little-endian shifts by
        // 0 then 8 and gives 0x0201.
        const std::size_t shift = 8 * (bigEndian ? sizeof(T) - 1 - i : i);
        value = static_cast<T>(value | static_cast<T>(static_cast<T>(bytes[i]) << shift));
    }
    return value;
}

std::uint16_t FileReader::ReadUInt16LittleEndian() { return readInteger<std::uint16_t, false>(); }
std::uint16_t FileReader::ReadUInt16BigEndian() { return readInteger<std::uint16_t, true>(); }
std::uint32_t FileReader::ReadUInt32LittleEndian() { return readInteger<std::uint32_t, false>(); }
std::uint32_t FileReader::ReadUInt32BigEndian() { return readInteger<std::uint32_t, true>(); }
std::uint64_t FileReader::ReadUInt64LittleEndian() { return readInteger<std::uint64_t, false>(); }

bool FileReader::SetPosition(std::int64_t position) {
    // Negative values are caught before the cast, which would turn -5 into a huge number and clamp
    // it to the end.
    std::uint64_t clamped = position < 0 ? 0 : static_cast<std::uint64_t>(position);
    if (clamped > size_) clamped = size_;
    position_ = clamped;
    return true;
}

bool ReadLine(std::istream& stream, String& line, bool stopAtCarriageReturn) {
    if (!stream.good()) return false;
    std::string text;
    // The character stays an int until it is compared, so a 0xFF byte is not mistaken for the end
    // of the stream.
    for (int c = stream.get(); c != std::char_traits<char>::eof(); c = stream.get()) {
        if (c == '\n' || (stopAtCarriageReturn && c == '\r')) break;
        text.push_back(static_cast<char>(c));
    }
    line = String(text);
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
