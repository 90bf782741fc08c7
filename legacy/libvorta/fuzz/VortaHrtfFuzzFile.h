#pragma once
// The fuzz input as a file the HRTF loaders open by name: a memory file reached through a link
// whose name carries the extension that selects the reader (made once per process).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

class HrtfFuzzFile {
public:
    explicit HrtfFuzzFile(const std::string& extension) {
        memory_ = ::memfd_create("legacy-hrtf-fuzz", MFD_CLOEXEC);
        path_ = "/tmp/legacy-hrtf-fuzz-" + std::to_string(::getpid()) + "." + extension;
        ::unlink(path_.c_str());
        if (memory_ >= 0) ok_ = ::symlink(("/proc/self/fd/" + std::to_string(memory_)).c_str(), path_.c_str()) == 0;
    }
    ~HrtfFuzzFile() {
        ::unlink(path_.c_str());
        if (memory_ >= 0) ::close(memory_);
    }
    // The path holding exactly the bytes, or "" when they cannot be written.
    std::string Fill(const std::uint8_t* data, std::size_t size) {
        if (!ok_ || ::ftruncate(memory_, 0) != 0) return "";
        if (size > 0 && ::pwrite(memory_, data, size, 0) != static_cast<ssize_t>(size)) return "";
        return path_;
    }

private:
    int memory_ = -1;
    bool ok_ = false;
    std::string path_;
};
