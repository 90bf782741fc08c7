// Test aids of the SDIF tests: temporary files from the test writer, the library's printed
// output, and an open file record read up to its first frame.
#pragma once

#include "sdif/libsdif/sdif.h"
#include "sdif/testing/ZspSdifTestWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>
#include <string>

namespace zsp::testing
{

// A file removed at the end of the scope.
class TemporarySdifFile
{
public:
    explicit TemporarySdifFile(std::string const& bytes, std::string const& suffix = ".sdif")
    {
        static std::atomic<int> counter{0};
        m_path = (std::filesystem::temp_directory_path() /
                  ("zsp-sdif-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + suffix))
                     .string();
        FILE* const f = std::fopen(m_path.c_str(), "wb");
        if (f != nullptr)
        {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    explicit TemporarySdifFile(SdifTestWriter const& writer) : TemporarySdifFile(writer.Bytes()) {}
    ~TemporarySdifFile()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    TemporarySdifFile(TemporarySdifFile const&) = delete;
    TemporarySdifFile& operator=(TemporarySdifFile const&) = delete;

    std::string const& Path() const { return m_path; }

private:
    std::string m_path;
};

// Collects what the library prints to SdifStdErr during its lifetime.
class SdifOutputCapture
{
public:
    SdifOutputCapture()
    {
        m_previous = SdifStdErr;
        m_stream = open_memstream(&m_buffer, &m_size);
        SdifStdErr = m_stream;
    }
    ~SdifOutputCapture()
    {
        SdifStdErr = m_previous;
        std::fclose(m_stream);
        std::free(m_buffer);
    }
    SdifOutputCapture(SdifOutputCapture const&) = delete;
    SdifOutputCapture& operator=(SdifOutputCapture const&) = delete;

    std::string Text()
    {
        std::fflush(m_stream);
        return std::string(m_buffer, m_size);
    }

private:
    std::FILE* m_previous = nullptr;
    std::FILE* m_stream = nullptr;
    char* m_buffer = nullptr;
    std::size_t m_size = 0;
};

// Test fixture: the library initialised, its output captured.
class SdifTest : public ::testing::Test
{
protected:
    SdifTest() { SdifGenInitCond(""); }

    // Opens the bytes for reading (the file lives as long as the fixture).
    sdif::SdifFileS* Open(SdifTestWriter const& writer)
    {
        m_files.emplace_back(std::make_unique<TemporarySdifFile>(writer));
        return SdifFOpen(m_files.back()->Path().c_str(), sdif::eReadFile);
    }
    // Opens, reads the general header and the ASCII chunks.
    sdif::SdifFileS* OpenAtFirstFrame(SdifTestWriter const& writer)
    {
        sdif::SdifFileS* const file = Open(writer);
        if (file != nullptr)
        {
            SdifFReadGeneralHeader(file);
            SdifFReadAllASCIIChunks(file);
        }
        return file;
    }
    static std::string LastErrorText(sdif::SdifFileS* file)
    {
        sdif::SdifErrorS const* const e = SdifFLastError(file);
        return e != nullptr ? e->UserMess : "";
    }
    static int LastErrorTag(sdif::SdifFileS* file)
    {
        sdif::SdifErrorS const* const e = SdifFLastError(file);
        return e != nullptr ? int(e->Tag) : -1;
    }

    SdifOutputCapture output;

private:
    std::vector<std::unique_ptr<TemporarySdifFile>> m_files;
};

} // namespace zsp::testing
