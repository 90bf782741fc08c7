/*
 * Ties a file's existence to an object: the constructor writes it, the destructor deletes it.
 */
#pragma once
// A file in the temporary folder, removed at the end of the test.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace pvtest {

class TempFile {
public:
    explicit TempFile(const std::string& content, const std::string& suffix = ".txt") {
        static std::atomic<int> counter{0};
        // The process id separates concurrent test processes, the counter files within one, as in
        // pvkernel-41-0.txt.
        mPath = std::filesystem::temp_directory_path() /
                ("pvkernel-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + suffix);
        // The unnamed stream closes with this statement, so the content is flushed before a test
        // opens the path.
        std::ofstream(mPath, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(mPath); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* c_str() const { return mPath.c_str(); }
    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

}  // namespace pvtest
