// The library's one exception type, with the source location of the code that raised it.
// Building one writes an entry to the system log (zsp::ConsoleLog), so every failure leaves a
// trace even when a caller swallows it; copying one writes nothing. The log's copy of the entry
// on standard error waits: a handler that posts the exception to the Max console says so
// (MarkReported), and the copy is written only for an exception no handler reported, when its
// last copy goes.
#pragma once

#include "common/ZspString.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace zsp
{

class BoundedText;
class File;

class SourceLineInfo
{
public:
    SourceLineInfo() = default;
    // Keeps the part of the path after its last '/', and the line.
    SourceLineInfo(char const* filePath, unsigned long line);
    // A place named by a text (typically a function name); line 0.
    SourceLineInfo(String const& text);
    // Keeps the file name without directory and extension (".../ZspFile.cpp" gives "ZspFile").
    static SourceLineInfo FromSourceFile(char const* filePath, unsigned long line);

    String const& GetFile() const noexcept { return m_file; }
    unsigned long GetLine() const noexcept { return m_line; }
    // The quoted file text, then " (line N)" when there is a line.
    String ToString() const;

private:
    String m_file;
    unsigned long m_line = 0;
};

// The location of the code that uses it: the source file's stem and the line.
#define ZSP_HERE ::zsp::SourceLineInfo::FromSourceFile(__FILE__, __LINE__)

class Exception : public std::exception
{
public:
    // postToConsole: the log entry names the location. stopAfterPosting: ends the process with
    // status 1 after the entry. The library always passes true and false.
    Exception(String const& message, SourceLineInfo const& location, bool postToConsole = true,
              bool stopAfterPosting = false);
    // Takes the other exception's text.
    Exception(std::exception const& other, SourceLineInfo const& location, bool postToConsole = true,
              bool stopAfterPosting = false);
    // Re-raise with an outer location: the text is kept, the other location dropped.
    Exception(Exception const& other, SourceLineInfo const& location, bool postToConsole = true,
              bool stopAfterPosting = false);
    Exception(Exception const&) = default; // copies log nothing
    Exception& operator=(Exception const&) = default;
    ~Exception() override = default;

    char const* what() const noexcept override { return m_message.c_str(); }
    String GetMessage() const { return String(m_message); }
    SourceLineInfo const& GetLocation() const noexcept { return m_location; }

    // The exception reached the console (its text, or a report built from it): its entry is
    // not copied to standard error. Any copy of it may say so, on any thread.
    void MarkReported() const noexcept;

private:
    void handleIt(bool postToConsole, bool stopAfterPosting);

    struct OwedCopy;
    std::string m_message;
    SourceLineInfo m_location;
    std::shared_ptr<OwedCopy> m_owedCopy; // null when nothing is owed
};

// MarkReported for a library exception; nothing for another one.
void MarkReported(std::exception const& exception) noexcept;

namespace exceptions
{

// Any failure that is not a standard exception: "Unknown exception".
class Unknown : public Exception
{
public:
    explicit Unknown(SourceLineInfo const& location);
};

// Reported as a warning, not an error, at the host boundary.
class ExceptionalWarning : public Exception
{
public:
    ExceptionalWarning(String const& message, SourceLineInfo const& location);
};

// A file exception's message in words of its own, where the file and its fault say more than the
// class's text ("\"PATH\" is a folder, not a file").
struct InWords
{
    String text;
};

// "Could not find file " + the quoted path.
class NoSuchFile : public Exception
{
public:
    NoSuchFile(String const& path, SourceLineInfo const& location);
    NoSuchFile(File const& file, SourceLineInfo const& location); // defined with zsp::File
    NoSuchFile(InWords const& message, SourceLineInfo const& location);
};

// "Could not open file " + the quoted path + ". Unsupported format?"
class UnsupportedFile : public Exception
{
public:
    UnsupportedFile(String const& path, SourceLineInfo const& location);
    UnsupportedFile(File const& file, SourceLineInfo const& location); // defined with zsp::File
    UnsupportedFile(InWords const& message, SourceLineInfo const& location);
};

// "Error reading file " + the quoted path.
class ErrorReadingFile : public Exception
{
public:
    ErrorReadingFile(String const& path, SourceLineInfo const& location);
    ErrorReadingFile(File const& file, SourceLineInfo const& location); // defined with zsp::File
};

} // namespace exceptions

// Re-raises the exception being handled with an outer location; call from a catch (...) handler.
// A library exception (any subclass) becomes a plain zsp::Exception with its text, another
// standard exception one with its what() text, anything else exceptions::Unknown. Each
// conversion writes one more log entry.
[[noreturn]] void RethrowWithLocation(SourceLineInfo const& location);

// Throws "invalid number of <what>. Expected <expected> value(s) but received <received> in
// list." when the counts differ.
void ThrowIfListLengthDoesNotMatch(unsigned long received, unsigned long expected, String const& what);

// The same check for a number of positions ("invalid number of coordinates in list. ...").
void ThrowIfPositionCountDoesNotMatch(unsigned long received, unsigned long expected);

// The two checks without throwing: true, the text written into `why` (within its capacity),
// when the counts differ. Allocate nothing (the audio thread refuses lists with them).
bool NoteListLengthMismatch(unsigned long received, unsigned long expected, std::string_view what,
                            BoundedText& why) noexcept;
bool NotePositionCountMismatch(unsigned long received, unsigned long expected, BoundedText& why) noexcept;

// For any list of points with Size() (zsp::Point3Array).
template <typename PointArray>
void ThrowIfNumberOfPositionDoesNotMatch(PointArray const& positions, unsigned long expected)
{
    ThrowIfPositionCountDoesNotMatch(positions.Size(), expected);
}

} // namespace zsp
