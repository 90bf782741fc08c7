/*
 * Builds the library's exceptions and logs each one as it is constructed. The constructors that
 * take a location end in handleIt, which writes the entry and, if standard error is still owed a
 * copy, keeps the text in an object shared by the exception's copies. MarkReported sets a flag
 * there, and that object's destructor writes the text if the flag is still unset. Wrapping an
 * exception marks the inner one, so a chain of re-raises owes only the outermost copy. The list
 * checks build their refusal text separately from throwing it.
 */
#include "common/ZspExceptions.h"

#include "common/ZspBoundedText.h"
#include "common/ZspConsoleLog.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace zsp
{

// ---- SourceLineInfo ----

SourceLineInfo::SourceLineInfo(char const* filePath, unsigned long line) : m_line(line)
{
    // strrchr needs a non-null path. A path without a slash is kept whole.
    char const* const slash = std::strrchr(filePath, '/');
    m_file = String(slash != nullptr ? slash + 1 : filePath);
}

SourceLineInfo::SourceLineInfo(String const& text) : m_file(text) {}

SourceLineInfo SourceLineInfo::FromSourceFile(char const* filePath, unsigned long line)
{
    SourceLineInfo location(filePath, line);
    long const dot = location.m_file.IndexOfLastOccurence('.');
    // Only the last extension goes: "a.b.cpp" gives "a.b". A dot at index 0 is left alone, since
    // cutting there would leave an empty name.
    if (dot > 0)
        location.m_file = location.m_file.SubString(0, static_cast<unsigned long>(dot));
    return location;
}

String SourceLineInfo::ToString() const
{
    String text = m_file.Quoted('"');
    if (m_line != 0)
        text << " (line " << String(m_line) << ")";
    return text;
}

// ---- Exception ----

// The standard-error copy of an exception's log entry, shared by the exception's copies and
// written by the last of them unless one was reported.
struct Exception::OwedCopy
{
    explicit OwedCopy(String entry_) : entry(std::move(entry_)) {}
    ~OwedCopy()
    {
        // Runs once per entry, when the last shared_ptr lets go. The acquire load pairs with the
        // release store in MarkReported, which may have run on another thread.
        if (!reported.load(std::memory_order_acquire))
            ConsoleLog::CopyToStandardError(entry);
    }
    // A copy would have a destructor of its own and could write the same entry twice.
    OwedCopy(OwedCopy const&) = delete;
    OwedCopy& operator=(OwedCopy const&) = delete;

    String entry;
    std::atomic<bool> reported{false};
};

Exception::Exception(String const& message, SourceLineInfo const& location, bool postToConsole,
                     bool stopAfterPosting)
    : m_message(message.GetStdString()), m_location(location)
{
    handleIt(postToConsole, stopAfterPosting);
}

Exception::Exception(std::exception const& other, SourceLineInfo const& location, bool postToConsole,
                     bool stopAfterPosting)
    : m_message(other.what()), m_location(location)
{
    // The other's text goes on in this one, and so does its report.
    zsp::MarkReported(other);
    handleIt(postToConsole, stopAfterPosting);
}

Exception::Exception(Exception const& other, SourceLineInfo const& location, bool postToConsole,
                     bool stopAfterPosting)
    : m_message(other.what()), m_location(location)
{
    other.MarkReported();
    handleIt(postToConsole, stopAfterPosting);
}

void Exception::MarkReported() const noexcept
{
    // The flag lives in the shared object, so a const exception can set it on behalf of its
    // copies. A null pointer means that no copy is owed.
    if (m_owedCopy != nullptr)
        m_owedCopy->reported.store(true, std::memory_order_release);
}

void MarkReported(std::exception const& exception) noexcept
{
    // The pointer form of dynamic_cast gives null for a foreign exception instead of throwing.
    if (auto const* library = dynamic_cast<Exception const*>(&exception))
        library->MarkReported();
}

void Exception::handleIt(bool postToConsole, bool stopAfterPosting)
{
    String const& newLine = String::NewLine();
    String entry;
    // An empty file text selects the short form even when postToConsole is true; a line number
    // without a file is then dropped.
    if (postToConsole && !m_location.GetFile().IsEmpty())
        entry << "Exception occurred in " << m_location.ToString() << ": " << newLine << m_message << newLine
              << newLine;
    else
        entry << "Exception occurred: " << m_message << newLine << newLine;
    // std::exit does not unwind the stack, so a copy left for this exception's destruction would
    // not be written. The entry therefore goes through the plain Print first, and the constructor
    // does not return.
    if (stopAfterPosting)
    {
        ConsoleLog::Print(entry);
        std::exit(1);
    }
    // False means that no copy is owed: m_owedCopy stays null and a later MarkReported does
    // nothing.
    if (!ConsoleLog::PrintWithoutStandardErrorCopy(entry))
        return;
    // Running out of memory here must not escape, or std::bad_alloc would replace the exception
    // being built.
    try
    {
        m_owedCopy = std::make_shared<OwedCopy>(entry);
    }
    catch (std::bad_alloc const&)
    {
        ConsoleLog::CopyToStandardError(entry); // nothing to keep it in: written now
    }
}

// ---- subclasses ----

namespace exceptions
{

Unknown::Unknown(SourceLineInfo const& location) : Exception("Unknown exception", location, true, false) {}

ExceptionalWarning::ExceptionalWarning(String const& message, SourceLineInfo const& location)
    : Exception(message, location, true, false)
{
}

NoSuchFile::NoSuchFile(String const& path, SourceLineInfo const& location)
    : Exception("Could not find file " + path.Quoted('"'), location, true, false)
{
}

UnsupportedFile::UnsupportedFile(String const& path, SourceLineInfo const& location)
    : Exception("Could not open file " + path.Quoted('"') + ". Unsupported format?", location, true, false)
{
}

// The wrapper type keeps a finished message apart from a path, which is also a String and would be
// quoted into the standard sentence.
NoSuchFile::NoSuchFile(InWords const& message, SourceLineInfo const& location)
    : Exception(message.text, location, true, false)
{
}

UnsupportedFile::UnsupportedFile(InWords const& message, SourceLineInfo const& location)
    : Exception(message.text, location, true, false)
{
}

ErrorReadingFile::ErrorReadingFile(String const& path, SourceLineInfo const& location)
    : Exception("Error reading file " + path.Quoted('"'), location, true, false)
{
}

} // namespace exceptions

void RethrowWithLocation(SourceLineInfo const& location)
{
    // Throwing again inside a try lets the clauses sort the exception by type. Exception derives
    // from std::exception, so its clause must come first to be reached. With no exception being
    // handled, the bare throw calls std::terminate.
    try
    {
        throw;
    }
    catch (Exception const& e)
    {
        throw Exception(e, location);
    }
    catch (std::exception const& e)
    {
        throw Exception(e, location);
    }
    catch (...)
    {
        throw exceptions::Unknown(location);
    }
}

// ---- list checks ----

namespace
{
[[noreturn]] void throwListRefusal(std::string const& reason, SourceLineInfo const& location)
{
    // The location comes from the caller, so the logged line is that of the check that refused,
    // not of this helper.
    throw Exception(String(reason), location);
}
} // namespace

bool NoteListLengthMismatch(unsigned long received, unsigned long expected, std::string_view what,
                            BoundedText& why) noexcept
{
    if (received == expected)
        return false;
    why << "invalid number of " << what << "." << " Expected " << expected << (expected > 1 ? " values " : " value ")
        << "but received " << received << " in list.";
    return true;
}

bool NotePositionCountMismatch(unsigned long received, unsigned long expected, BoundedText& why) noexcept
{
    if (received == expected)
        return false;
    why << "invalid number of coordinates in list." << " Expected " << expected
        << (expected > 1 ? " positions " : " position ") << "but received " << received << " in list.";
    return true;
}

void ThrowIfListLengthDoesNotMatch(unsigned long received, unsigned long expected, String const& what)
{
    // The text must outlive the writer built on it, so it is declared first. With equal counts
    // nothing is written to it and nothing is thrown.
    std::string reason; // grows only for a refusal
    BoundedText why(reason, true);
    if (NoteListLengthMismatch(received, expected, what.ToStringView(), why))
        throwListRefusal(reason, ZSP_HERE);
}

void ThrowIfPositionCountDoesNotMatch(unsigned long received, unsigned long expected)
{
    std::string reason; // grows only for a refusal
    BoundedText why(reason, true);
    if (NotePositionCountMismatch(received, expected, why))
        throwListRefusal(reason, ZSP_HERE);
}

} // namespace zsp
