#include "files/ZorvoDspFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "files/ZorvoDspFile.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

FileWriter::FileWriter(const String& path) : path_(path) {
    const File file(path);
    if (!file.IsDirectory()) {
        const File parent = file.GetParentDirectory();
        if (!parent.CreateDirectory())
            throw Exception(String("Couldnt create or write in folder : ") + parent.GetFullPathName(), __FILE__,
                            __LINE__, true, false);
    }
    handle_ = ::open(file.GetFullPathName().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (handle_ < 0) return;
    const off_t end = ::lseek(handle_, 0, SEEK_END);
    if (end < 0) {
        Close();
        return;
    }
    position_ = static_cast<std::uint64_t>(end);
}

FileWriter::~FileWriter() { Close(); }

void FileWriter::Close() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
}

bool FileWriter::Write(const void* bytes, std::size_t count) {
    if (count == 0) return true;
    if (handle_ < 0 || bytes == nullptr) return false;
    const char* p = static_cast<const char*>(bytes);
    std::size_t left = count;
    while (left > 0) {
        const ssize_t n = ::write(handle_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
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

FileWriter& FileWriter::operator<<(char c) {
    WriteByte(c);
    return *this;
}

FileWriter& FileWriter::operator<<(const char* text) {
    if (text != nullptr) Write(text, std::strlen(text));
    return *this;
}

FileWriter& FileWriter::operator<<(const String& text) {
    if (text.IsNotEmpty()) Write(text.c_str(), std::strlen(text.c_str()));
    return *this;
}

}  // namespace zorvodsp
}  // namespace legacy
