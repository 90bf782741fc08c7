#pragma once
// An unbuffered byte writer that appends to a file and creates its missing folders.

#include <cstdint>

#include "outsidefiles.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

class FileWriter {
public:
    // Throws "Couldnt create or write in folder : " when the folder cannot be made; a file that
    // cannot be opened leaves a writer that writes nothing.
    explicit FileWriter(const String& path);
    // Writes into the temporary file of a replacement (outside::Replacement: the file is then put
    // in place, or abandoned, by its owner); the descriptor stays the replacement's.
    explicit FileWriter(outside::Replacement& replacement);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool IsOpen() const { return handle_ >= 0; }
    // True once a write or the closing failed (no file open, a full disk or device): what was
    // written may be incomplete.
    bool HasFailed() const { return failed_; }
    // The system's error of the first failure (0 when none, or none was reported).
    int FailureCode() const { return failureCode_; }
    std::uint64_t GetPosition() const { return position_; }
    bool Write(const void* bytes, std::size_t count);
    bool WriteByte(char byte) { return Write(&byte, 1); }
    bool WriteRepeatedByte(char byte, std::size_t count);
    // Typed writes; true only when every byte was written.
    bool WriteUInt16LittleEndian(std::uint16_t value);
    bool WriteUInt16BigEndian(std::uint16_t value);
    bool WriteInt32LittleEndian(std::int32_t value);
    bool WriteInt32BigEndian(std::int32_t value);
    bool WriteInt64LittleEndian(std::int64_t value);
    bool WriteDouble(double value);  // the IEEE-754 bytes, little-endian
    // Moves the write position (from the file's start); true when the file is there now.
    bool SetPosition(std::uint64_t position);
    void Close();

    FileWriter& operator<<(char c);
    FileWriter& operator<<(const char* text);
    FileWriter& operator<<(const String& text);

private:
    String path_;
    std::uint64_t position_ = 0;
    int handle_ = -1;
    bool owned_ = true;
    bool failed_ = false;
    int failureCode_ = 0;
};

}  // namespace zorvodsp
}  // namespace legacy
