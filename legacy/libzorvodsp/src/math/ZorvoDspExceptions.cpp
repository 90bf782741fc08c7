/*
 * Builds the library's exceptions and decides when their text reaches standard error. The
 * reporting constructors first store the fields through the NoReport constructor, then call
 * report, which either prints and exits or puts the text into a Report shared by all copies. That
 * Report prints from its destructor unless it was marked. The detail functions turn a failed
 * resize or append into such exceptions.
 */
#include "math/ZorvoDspExceptions.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {
bool isSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

String SourceFileName(const char* sourcePath) {
    if (sourcePath == nullptr) return String();
    // Trimming comes first, or trailing spaces would hide the separators: "  /a/b/file.h//  "
    // becomes "/a/b/file.h", and the scan below stops at start = 5, giving "file.h".
    String path = String(sourcePath).Trimmed();
    while (path.IsNotEmpty() && isSeparator(path.GetLastCharacter())) path.RemoveEnd(1);
    int start = path.GetLength();
    while (start > 0 && !isSeparator(*path.CharPointerAt(start - 1))) --start;
    return path.Substring(start);
}

// Leaves report_ null; a constructor that delegates here must call report itself, or nothing is
// ever written.
Exception::Exception(NoReport, const String& message, const char* sourcePath, int line)
    : fileName_(SourceFileName(sourcePath)), message_(message), line_(line) {}

Exception::Exception(const String& message, const char* sourcePath, int line, bool longReport,
                     bool stop)
    : Exception(NoReport{}, message, sourcePath, line) {
    report(longReport, stop);
}

Exception::Exception(const std::exception& other, const char* sourcePath, int line,
                     bool longReport, bool stop)
    : Exception(NoReport{}, String(other.what()), sourcePath, line) {
    // Its text goes on in this one's report.
    zorvodsp::MarkReported(other);
    report(longReport, stop);
}

Exception::Exception(const Exception& other)
    : std::exception(other), fileName_(other.fileName_), message_(other.message_),
      line_(other.line_), report_(other.report_) {}

Exception::~Exception() = default;

// Adds a third line end to the two that the text already carries.
Exception::Report::~Report() {
    if (reported) return;
    std::cerr << text << '\n';
    std::cerr.flush();
}

// Can be const because only the pointed-to Report changes, so the mark holds for every copy.
void Exception::MarkReported() const noexcept {
    if (report_ != nullptr) report_->reported = true;
}

void MarkReported(const std::exception& reported) noexcept {
    // The pointer form of the cast gives null for foreign exceptions instead of throwing, as
    // noexcept needs.
    if (const auto* exception = dynamic_cast<const Exception*>(&reported)) exception->MarkReported();
}

void Exception::report(bool longReport, bool stop) {
    std::ostringstream text;
    if (longReport) {
        text << "Exception occured in : " << fileName_ << " at line " << line_ << " : " << '\n'
             << "  " << message_ << "\n\n";
    } else {
        text << "Exception occured : " << message_ << "\n\n";
    }
    if (stop) {
        // Written directly, since std::exit does not unwind the stack and no Report exists yet.
        std::cerr << text.str() << '\n';
        std::cerr.flush();
        std::exit(1);
    }
    report_ = std::make_shared<Report>();
    report_->text = text.str();
}

UnknownException::UnknownException(const char* sourcePath, int line, bool longReport, bool stop)
    : Exception(NoReport{}, String("unknown exception"), sourcePath, line) {
    report(longReport, stop);
}

UnknownException::~UnknownException() = default;

String GetCallerLocation() {
    // Entry 3 of the platform's caller list; the list is always empty here.
    return String();
}

void WriteToStandardError(const String& text) {
    std::cerr << text << "\n\n";
    std::cerr.flush();
}

namespace detail {

// standardFailure is read only when outOfMemory is false; null then means that the failure was no
// std::exception.
void ThrowResizeFailure(const std::exception* standardFailure, bool outOfMemory) {
    String message;
    if (outOfMemory) {
        message = "out of memory occured in ";
    } else if (standardFailure != nullptr) {
        message = "exception ";
        message += standardFailure->what();
        message += " occured in ";
    } else {
        message = "unknown exception occured in ";
    }
    message += GetCallerLocation();
    // No source path is passed, so the file name is empty, the line is 0 and the short report is
    // used.
    throw Exception(message, nullptr, 0, false, false);
}

void ThrowAppendFailure(const std::exception* standardFailure, bool outOfMemory,
                        const char* sourcePath, int line) {
    // Tested first, so an allocation failure gets this fixed text and its what() is not quoted.
    if (outOfMemory) throw Exception(String("out of memory occured"), sourcePath, line, true, false);
    if (standardFailure == nullptr) throw UnknownException(sourcePath, line, true, false);
    String message("exception ");
    message += standardFailure->what();
    message += " occured";
    throw Exception(message, sourcePath, line, true, false);
}

}  // namespace detail

}  // namespace zorvodsp
}  // namespace legacy
