#pragma once
// An unbuffered byte reader over a file, with 64-bit positions and typed little- and big-endian
// reads. Sizes that a format reads from a file are to be checked against GetSize() and
// GetBytesLeft() before they are trusted: the reader never reads past the size the file had when
// it was opened. Reads never throw: a short read shows in the count returned, typed reads give 0.
// One thread at a time; no locking.

#include <cstdint>
#include <istream>

#include "outsidefiles.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

class FileReader {
public:
    // Opens the file through the outside-file gate (outsidefiles.h), for the format's readers
    // (by default the older library's sound-file readers). Throws "File : <path> does not exist"
    // for an empty path or nothing at the path, and the gate's reason for anything else it
    // refuses before a byte is read: a folder, a fifo, a socket, a device, a link loop, a file
    // larger than the format takes ("\"PATH\" is a folder, not a file", "\"PATH\" cannot be
    // opened: Permission denied").
    explicit FileReader(const String& path, const outside::Format& format = outside::formats::StreamedSoundFile);
    // The copy reads through a handle of its own (duplicated) at its own position, so each of
    // the two may be closed, in any order.
    FileReader(const FileReader& other);
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // Up to `count` bytes from the position on, never past the size; returns the count read and
    // moves the position by it. 0 once closed.
    std::uint64_t Read(void* buffer, std::uint32_t count);
    std::uint8_t ReadByte();
    void Skip(std::uint64_t count);
    // 0 when fewer bytes than the value needs are left (the position still moves by those read).
    std::uint16_t ReadUInt16LittleEndian();
    std::uint16_t ReadUInt16BigEndian();
    std::uint32_t ReadUInt32LittleEndian();
    std::uint32_t ReadUInt32BigEndian();
    std::uint64_t ReadUInt64LittleEndian();

    const String& GetPath() const { return path_; }
    std::uint64_t GetSize() const { return size_; }
    std::uint64_t GetPosition() const { return position_; }
    // Bytes between the position and the end of the file.
    std::uint64_t GetBytesLeft() const { return position_ < size_ ? size_ - position_ : 0; }
    // Clamped into [0, size]; always true.
    bool SetPosition(std::int64_t position);
    bool IsExhausted() const { return position_ >= size_; }
    bool IsOpen() const { return handle_ >= 0; }
    void Close();

private:
    template <typename T, bool bigEndian>
    T readInteger();

    String path_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    int handle_ = -1;
};

// Reads one line of text: false (line untouched) when the stream is not good on entry; otherwise
// the characters up to a line feed, a carriage return when asked, or the end of the stream,
// without the terminator, and true (also for an empty last line).
bool ReadLine(std::istream& stream, String& line, bool stopAtCarriageReturn);

}  // namespace zorvodsp
}  // namespace legacy
