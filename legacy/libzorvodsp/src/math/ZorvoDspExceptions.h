#pragma once
// Exceptions of the older library. Every exception writes its report to the standard error
// stream when it is created; the externals' entry points catch it and post what() to the console.

#include <exception>

#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

class Exception : public std::exception {
public:
    // longReport selects the report with the source location; stop ends the process (exit
    // code 1) right after the report.
    Exception(const String& message, const char* sourcePath, int line, bool longReport, bool stop);
    Exception(const std::exception& other, const char* sourcePath, int line, bool longReport,
              bool stop);
    Exception(const Exception& other);  // copies message, file and line; writes no report
    Exception& operator=(const Exception& other) = default;
    ~Exception() override;

    const char* what() const noexcept override { return message_.c_str(); }

    const String& GetFileName() const { return fileName_; }
    const String& GetMessage() const { return message_; }
    int GetLine() const { return line_; }

protected:
    struct NoReport {};
    Exception(NoReport, const String& message, const char* sourcePath, int line);
    void report(bool longReport, bool stop) const;

private:
    String fileName_;
    String message_;
    int line_ = 0;
};

class UnknownException : public Exception {
public:
    UnknownException(const char* sourcePath, int line, bool longReport, bool stop);
    UnknownException(const UnknownException& other) = default;
    ~UnknownException() override;
};

// The caller's location for messages; no call-stack listing exists here, so it is empty.
String GetCallerLocation();

// Writes the text followed by two line ends to the standard error stream.
void WriteToStandardError(const String& text);

// The last component of a path (both '/' and '\' separate), after trimming white space and
// dropping trailing separators.
String SourceFileName(const char* sourcePath);

}  // namespace zorvodsp
}  // namespace legacy
