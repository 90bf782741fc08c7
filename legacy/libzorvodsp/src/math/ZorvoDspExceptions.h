#pragma once
// Exceptions of the older library. Every exception composes its report when it is created and
// writes it to the standard error stream when its last copy ends, unless a handler posted it to
// the console first and said so (MarkReported): a failure that a caller swallows leaves a trace,
// one that the console shows leaves no copy on standard error. The externals' entry points catch
// it and post what() to the console.

#include <exception>
#include <memory>
#include <string>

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
    Exception(const Exception& other);  // copies message, file and line; shares the one report
    Exception& operator=(const Exception& other) = default;
    ~Exception() override;

    const char* what() const noexcept override { return message_.c_str(); }
    // The report was posted to the console: no copy goes to standard error.
    void MarkReported() const noexcept;

    const String& GetFileName() const { return fileName_; }
    const String& GetMessage() const { return message_; }
    int GetLine() const { return line_; }

protected:
    struct NoReport {};
    Exception(NoReport, const String& message, const char* sourcePath, int line);
    // Composes the report (and with `stop` writes it and ends the process).
    void report(bool longReport, bool stop);

private:
    // Shared by the copies; written when the last goes, unless reported.
    struct Report {
        std::string text;
        bool reported = false;
        ~Report();
    };
    String fileName_;
    String message_;
    int line_ = 0;
    std::shared_ptr<Report> report_;
};

// MarkReported when the exception is one of the older library's; nothing otherwise.
void MarkReported(const std::exception& reported) noexcept;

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
