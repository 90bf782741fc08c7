/*
 * Checks what an exception carries, what building one writes to the log, and when its copy reaches
 * standard error. ConsoleLogCapture records the log calls of a test so that their texts, number
 * and options can be compared. Inner, Middle and Outer form a chain of re-raises used by two
 * tests, while Rethrown runs one level for a callable of choice. The asserted call counts include
 * the constructions made earlier in the same test, so adding one there changes them.
 */
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "containers/ZspVector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <syslog.h>
#include <unistd.h>

using zsp::Exception;
using zsp::SourceLineInfo;
using zsp::String;
using zsp::testing::ConsoleLogCapture;
namespace exceptions = zsp::exceptions;

TEST(SourceLineInfo, KeepsTheFileNameAndLine)
{
    SourceLineInfo const fromPath("/work/src/ZspExceptions.cpp", 12);
    EXPECT_EQ(fromPath.GetFile(), "ZspExceptions.cpp");
    EXPECT_EQ(fromPath.GetLine(), 12u);
    // The two-argument constructor cuts only the directory, so an extension would stay, as in the
    // first check; FromSourceFile cuts both.
    EXPECT_EQ(SourceLineInfo("ZspExceptions", 12).ToString(), "\"ZspExceptions\" (line 12)");
    EXPECT_EQ(SourceLineInfo("plain", 3).GetFile(), "plain");

    SourceLineInfo const function(String("foo(int)"));
    EXPECT_EQ(function.GetLine(), 0u);
    EXPECT_EQ(function.ToString(), "\"foo(int)\"");

    SourceLineInfo const here = ZSP_HERE;
    EXPECT_EQ(here.GetFile(), "ZspExceptions_test");
    // ZSP_HERE took its line number two lines above, so the distance between these two statements
    // must stay as it is.
    EXPECT_EQ(here.GetLine(), static_cast<unsigned long>(__LINE__ - 2));
    // The directory is removed before the dot is looked for, so the one in "a.b" plays no part. A
    // name without a dot stays whole.
    EXPECT_EQ(SourceLineInfo::FromSourceFile("/a.b/ZspFile.cpp", 7).GetFile(), "ZspFile");
    EXPECT_EQ(SourceLineInfo::FromSourceFile("Makefile", 7).GetFile(), "Makefile");
}

TEST(Exception, ConstructionWritesOneLogEntry)
{
    ConsoleLogCapture log;
    Exception const located("bad value", SourceLineInfo("ZspExceptions", 12));
    EXPECT_STREQ(located.what(), "bad value");
    EXPECT_EQ(located.GetLocation().GetFile(), "ZspExceptions");

    Exception const unlocated("no place", SourceLineInfo(String()));
    // This one has a location, but postToConsole is false, so its entry must not name it.
    Exception const unposted("quiet", SourceLineInfo("ZspFile", 3), false, false);

    // handleIt ends an entry with two line breaks; the third seen here is added on the way to the
    // log.
    EXPECT_THAT(log.GetTexts(), ::testing::ElementsAre("Exception occurred in \"ZspExceptions\" (line 12): \nbad value\n\n\n",
                                                      "Exception occurred: no place\n\n\n",
                                                      "Exception occurred: quiet\n\n\n"));

    Exception const copy(located); // copies carry the text and location and log nothing
    EXPECT_STREQ(copy.what(), "bad value");
    EXPECT_EQ(copy.GetLocation().GetLine(), 12u);
    EXPECT_EQ(log.GetCalls().size(), 3u);

    // The runtime_error is a temporary that is gone by the next line; the text survives because
    // the exception keeps its own string.
    Exception const fromStandard(std::runtime_error("boom"), SourceLineInfo("X", 1));
    EXPECT_STREQ(fromStandard.what(), "boom");
}

TEST(Exception, StopAfterPostingEndsTheProcess)
{
    // The statement runs in a child process, so neither the exit nor the changed log type reaches
    // the other tests. The empty pattern accepts whatever the child prints.
    EXPECT_EXIT(
        {
            zsp::ConsoleLog::type = 3; // keep the death test's output quiet
            Exception("fatal", SourceLineInfo("X", 1), true, true);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(Exception, SubclassTexts)
{
    ConsoleLogCapture log;
    SourceLineInfo const where("ZspFile", 9);
    // The temporary lives to the end of the full statement, which keeps the what() pointer valid
    // for the comparison. Each of the five adds one log entry.
    EXPECT_STREQ(exceptions::Unknown(where).what(), "Unknown exception");
    EXPECT_STREQ(exceptions::ExceptionalWarning("careful", where).what(), "careful");
    EXPECT_STREQ(exceptions::NoSuchFile(String("a.txt"), where).what(), "Could not find file \"a.txt\"");
    EXPECT_STREQ(exceptions::UnsupportedFile(String("b.wav"), where).what(), "Could not open file \"b.wav\". Unsupported format?");
    EXPECT_STREQ(exceptions::ErrorReadingFile(String("c.sofa"), where).what(), "Error reading file \"c.sofa\"");
    EXPECT_EQ(log.GetCalls().size(), 5u);
}

namespace
{

void Inner() { throw exceptions::ExceptionalWarning("careful", SourceLineInfo("Inner", 1)); }

void Middle()
{
    try
    {
        Inner();
    }
    catch (...)
    {
        zsp::RethrowWithLocation(SourceLineInfo("Middle", 2));
    }
}

void Outer()
{
    try
    {
        Middle();
    }
    catch (...)
    {
        zsp::RethrowWithLocation(SourceLineInfo("Outer", 3));
    }
}

// Returns the caught exception by value, so its text and location outlive the handler; the copy
// logs nothing.
template <typename Thrower>
Exception Rethrown(Thrower thrower)
{
    try
    {
        try
        {
            thrower();
        }
        catch (...)
        {
            zsp::RethrowWithLocation(SourceLineInfo("Op", 4));
        }
    }
    catch (Exception const& e)
    {
        return e;
    }
    // Reached only when the callable returns without throwing; the exception then fails the test
    // instead of yielding a made-up result.
    throw std::logic_error("nothing thrown");
}

} // namespace

TEST(Exception, RethrowWithLocation)
{
    ConsoleLogCapture log;
    try
    {
        Outer();
        FAIL();
    }
    catch (exceptions::ExceptionalWarning const&)
    {
        // This clause must precede the one for the base class, which would otherwise catch a
        // warning too and hide the difference.
        FAIL() << "a re-raised warning becomes a plain exception";
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "careful");
        EXPECT_EQ(e.GetLocation().GetFile(), "Outer");
    }
    // Innermost first: one entry per construction.
    ASSERT_EQ(log.GetCalls().size(), 3u);
    EXPECT_THAT(log.GetTexts()[0], ::testing::HasSubstr("\"Inner\""));
    EXPECT_THAT(log.GetTexts()[1], ::testing::HasSubstr("\"Middle\""));
    EXPECT_THAT(log.GetTexts()[2], ::testing::HasSubstr("\"Outer\""));

    // These calls add entries of their own, so they come after the count above. The int is not a
    // standard exception and ends in the catch-all clause, which still gives it the outer location
    // "Op".
    EXPECT_STREQ(Rethrown([] { throw std::out_of_range("range"); }).what(), "range");
    EXPECT_STREQ(Rethrown([] { throw 42; }).what(), "Unknown exception");
    EXPECT_EQ(Rethrown([] { throw 42; }).GetLocation().GetFile(), "Op");
}

// The log's copy of an entry on standard error waits for the exception's end: it is written when
// no handler reported the exception on the console, left out when one did (through any copy),
// and a re-raise under an outer location carries the inner one's report with its text.
TEST(Exception, StandardErrorCopyOnlyForWhatNoHandlerReported)
{
    ConsoleLogCapture log;
    // The expected standard-error text starts each entry with the program name and process id.
    std::string const process = "zsp[" + std::to_string(getpid()) + "]: ";
    ::testing::internal::CaptureStderr();
    {
        Exception const swallowed("lost", SourceLineInfo("X", 1));
        Exception const copy(swallowed);
        // Reading the capture also ends it, so a new one is started before the closing brace,
        // where the last copy goes and the entry is written.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "written before the exception ends";
        ::testing::internal::CaptureStderr();
    }
    {
        Exception const reported("posted", SourceLineInfo("X", 2));
        Exception const copy(reported);
        // Marking the copy must silence the original too, since both share one flag.
        copy.MarkReported();
    }
    try
    {
        // Middle and Outer mark the exceptions they wrap, and this handler marks the last one, so
        // the block writes nothing to standard error.
        Outer();
    }
    catch (std::exception const& e)
    {
        zsp::MarkReported(e);
    }
    try
    {
        // The same chain with a handler that marks nothing: the two inner entries are still
        // silenced by wrapping, and only the "Outer" one is written.
        Outer();
    }
    catch (Exception const&)
    {
    }
    // Two copies are expected, from the first and last blocks. The log itself holds 1 + 1 + 3 + 3
    // = 8 entries, as copying adds none.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              process + "Exception occurred in \"X\" (line 1): \nlost\n\n\n" + process +
                  "Exception occurred in \"Outer\" (line 3): \ncareful\n\n\n");
    // The system log has every entry, none with the log's own copy on standard error.
    ASSERT_EQ(log.GetCalls().size(), 8u);
    for (auto const& call : log.GetCalls())
        EXPECT_EQ(call.options, LOG_PID | LOG_CONS | LOG_NDELAY);
}

TEST(Exception, ListLengthChecks)
{
    ConsoleLogCapture log;
    // Building an exception would log, so the empty log also shows that equal counts build none.
    EXPECT_NO_THROW(zsp::ThrowIfListLengthDoesNotMatch(3, 3, "gains"));
    EXPECT_TRUE(log.GetCalls().empty());

    struct Row
    {
        unsigned long received, expected;
        char const* text;
    };
    // The plural starts above 1, so an expected count of 0 reads "0 value".
    Row const rows[] = {
        {2, 3, "invalid number of gains. Expected 3 values but received 2 in list."},
        {2, 1, "invalid number of gains. Expected 1 value but received 2 in list."},
        {2, 0, "invalid number of gains. Expected 0 value but received 2 in list."},
    };
    for (auto const& row : rows)
    {
        try
        {
            // ADD_FAILURE does not end the test, so a row that fails to throw still lets the later
            // rows run.
            zsp::ThrowIfListLengthDoesNotMatch(row.received, row.expected, "gains");
            ADD_FAILURE() << row.text;
        }
        catch (Exception const& e)
        {
            EXPECT_STREQ(e.what(), row.text);
            // The location names the source file of the check itself, not the code that called it.
            EXPECT_EQ(e.GetLocation().GetFile(), "ZspExceptions");
        }
    }

    // Size() is the only member the template asks of a list, so this stub is enough.
    struct Points
    {
        unsigned long Size() const { return 2; }
    };
    EXPECT_NO_THROW(zsp::ThrowIfNumberOfPositionDoesNotMatch(Points{}, 2));
    try
    {
        // A vector of one element counts as one position, hence "received 1".
        zsp::ThrowIfNumberOfPositionDoesNotMatch(zsp::Vector<double>(1), 4);
        FAIL();
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid number of coordinates in list. Expected 4 positions but received 1 in list.");
    }
    try
    {
        zsp::ThrowIfNumberOfPositionDoesNotMatch(Points{}, 1);
        FAIL();
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid number of coordinates in list. Expected 1 position but received 2 in list.");
    }
}
