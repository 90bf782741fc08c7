// The SOFA reader's error type: a message with the source file and line that raised it. While
// the process-wide switch is on, a new exception writes a two-line report to standard error.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace sofa
{

class Exception : public std::exception
{
public:
    // file: the source path of the throwing unit (__FILE__); exitProgram: end the process with
    // status 1 after the report. The reader itself always passes false.
    Exception(std::string const& message, std::string const& file, std::uint64_t line, bool exitProgram = false);
    ~Exception() override = default;

    char const* what() const noexcept override { return m_message.c_str(); }

    std::string const& GetFile() const noexcept { return m_file; }
    std::uint64_t GetLine() const noexcept { return m_line; }

    // The reporting switch (on at program start). Atomic: the file tests flip it around a test
    // while another thread may raise an exception.
    static void LogToCerr(bool on) noexcept;
    static bool IsLoggedToCerr() noexcept;

    // The part of a path after its last '/', or the whole path when it has none.
    static std::string getFileName(std::string const& path);

private:
    std::string m_file;
    std::string m_message;
    std::uint64_t m_line;
};

} // namespace sofa

// Throws a sofa::Exception located at the throw, never ending the process.
#define SOFA_THROW(message) throw ::sofa::Exception((message), __FILE__, __LINE__, false)
