/*
 * Writes bytes straight to a descriptor, which is either opened here by path or borrowed from an
 * outside::Replacement. Text, typed values and single bytes all pass through Write(), which tracks
 * the position and records the first failure. Failures stay recorded, so a caller may write a
 * whole series and ask HasFailed() once, after Close(), since closing can fail too.
 */
#include "files/ZorvoDspFileWriter.h"

#include <cerrno>
#include <cstring>
#include <type_traits>
#include <fcntl.h>
#include <unistd.h>

#include "files/ZorvoDspFile.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

FileWriter::FileWriter(const String& path) : path_(path) {
    const File file(path);
    // A path that is itself a folder skips the creation of parents and then fails to open below.
    if (!file.IsDirectory()) {
        const File parent = file.GetParentDirectory();
        if (!parent.CreateDirectory())
            throw Exception(String("Couldnt create or write in folder : ") + parent.GetFullPathName(), __FILE__,
                            __LINE__, true, false);
    }
    handle_ = ::open(file.GetFullPathName().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (handle_ < 0) return;
    // Existing content is kept and writing starts behind it. O_APPEND would not do: it sends each
    // write to the end, whatever SetPosition() chose.
    const off_t end = ::lseek(handle_, 0, SEEK_END);
    if (end < 0) {
        Close();
        return;
    }
    position_ = static_cast<std::uint64_t>(end);
}

FileWriter::FileWriter(outside::Replacement& replacement)
    : path_(replacement.Path()), handle_(replacement.Descriptor()), owned_(false) {
    if (handle_ < 0) {
        failed_ = true;
        // No system call has failed here to set errno, so the code is given by hand.
        failureCode_ = EBADF;
        return;
    }
    // Continues where the replacement's descriptor stands, without moving it.
    const off_t at = ::lseek(handle_, 0, SEEK_CUR);
    position_ = at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

FileWriter::~FileWriter() { Close(); }

void FileWriter::Close() {
    // A borrowed descriptor is only forgotten, never closed. EINTR is not counted as a failure.
    if (handle_ >= 0 && owned_ && ::close(handle_) != 0 && errno != EINTR) {
        // An earlier failure keeps its code, as it is the first cause.
        if (!failed_) failureCode_ = errno;
        failed_ = true;
    }
    handle_ = -1;
}

bool FileWriter::Write(const void* bytes, std::size_t count) {
    // Nothing to write succeeds even on a closed writer and records no failure.
    if (count == 0) return true;
    if (handle_ < 0 || bytes == nullptr) {
        if (!failed_) failureCode_ = EBADF;
        failed_ = true;
        return false;
    }
    const char* p = static_cast<const char*>(bytes);
    std::size_t left = count;
    while (left > 0) {
        // The system may take fewer bytes than asked, so the loop goes on with the rest. After a
        // failure position_ still includes the bytes that were taken.
        const ssize_t n = ::write(handle_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of zero sets no errno, so it is reported as a full device.
            if (!failed_) failureCode_ = n < 0 ? errno : ENOSPC;
            failed_ = true;
            return false;
        }
        position_ += static_cast<std::uint64_t>(n);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileWriter::WriteRepeatedByte(char byte, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!WriteByte(byte)) return false;
    return true;
}

namespace {
template <typename T>
bool writeOrdered(FileWriter& writer, T value, bool bigEndian) {
    using Unsigned = std::make_unsigned_t<T>;
    // Works on the unsigned pattern, so negative values split into plain bytes: -2 becomes
    // 0xfffffffe, written fe ff ff ff in little-endian order.
    const Unsigned bits = static_cast<Unsigned>(value);
    unsigned char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[bigEndian ? sizeof(T) - 1 - i : i] = static_cast<unsigned char>(bits >> (8 * i));
    return writer.Write(bytes, sizeof(T));
}
}  // namespace

bool FileWriter::WriteUInt16LittleEndian(std::uint16_t value) { return writeOrdered(*this, value, false); }
bool FileWriter::WriteUInt16BigEndian(std::uint16_t value) { return writeOrdered(*this, value, true); }
bool FileWriter::WriteInt32LittleEndian(std::int32_t value) { return writeOrdered(*this, value, false); }
bool FileWriter::WriteInt32BigEndian(std::int32_t value) { return writeOrdered(*this, value, true); }
bool FileWriter::WriteInt64LittleEndian(std::int64_t value) { return writeOrdered(*this, value, false); }

bool FileWriter::WriteDouble(double value) {
    std::uint64_t bits = 0;
    // Copies the bit pattern without converting the number: 1.0 gives 0x3ff0000000000000.
    std::memcpy(&bits, &value, sizeof bits);
    return writeOrdered(*this, bits, false);
}

bool FileWriter::SetPosition(std::uint64_t position) {
    if (position == position_) return true;
    if (handle_ < 0) return false;
    const off_t moved = ::lseek(handle_, static_cast<off_t>(position), SEEK_SET);
    if (moved < 0) return false;
    position_ = static_cast<std::uint64_t>(moved);
    return position_ == position;
}

FileWriter& FileWriter::operator<<(char c) {
    WriteByte(c);
    return *this;
}

FileWriter& FileWriter::operator<<(const char* text) {
    // A null pointer writes nothing and is not recorded as a failure.
    if (text != nullptr) Write(text, std::strlen(text));
    return *this;
}

FileWriter& FileWriter::operator<<(const String& text) {
    if (text.IsNotEmpty()) Write(text.c_str(), std::strlen(text.c_str()));
    return *this;
}

}  // namespace zorvodsp
}  // namespace legacy
