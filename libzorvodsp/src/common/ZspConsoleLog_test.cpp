/*
 * Checks what ConsoleLog::Print sends to each destination. Most tests install a capture and read
 * back the recorded entry, while one leaves the default table in place to exercise the real syslog
 * call. The destination is process-wide state, so the fixture resets it after each test.
 */
#include "common/ZspConsoleLog.h"
#include "common/ZspConsoleLogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <syslog.h>
#include <unistd.h>

using zsp::ConsoleLog;
using zsp::String;
using zsp::testing::ConsoleLogCapture;

namespace
{

// Restores the destination after each test.
class ConsoleLogTest : public ::testing::Test
{
protected:
    void TearDown() override { ConsoleLog::type = 0; }
};

} // namespace

TEST_F(ConsoleLogTest, SystemLogEntryIsOneOpenWriteCloseSequence)
{
    ConsoleLogCapture log;
    // The percent sequences must arrive unchanged, which shows that the text is not used as a
    // format.
    ConsoleLog::Print(String("100% sure %s %n"));
    ASSERT_EQ(log.GetCalls().size(), 1u);
    auto const& call = log.GetCalls()[0];
    EXPECT_EQ(call.identity, "zsp");
    // The value is 0x01 + 0x02 + 0x08 + 0x20, in the order of the flags on the next line.
    EXPECT_EQ(call.options, 0x2b);
    EXPECT_EQ(call.options, LOG_PID | LOG_CONS | LOG_NDELAY | LOG_PERROR);
    EXPECT_EQ(call.facility, LOG_USER);
    // LOG_NOTICE is priority 5, so the mask has bits 0 to 5 set.
    EXPECT_EQ(call.mask, 0x3f);
    EXPECT_EQ(call.priority, LOG_NOTICE);
    EXPECT_EQ(call.text, "100% sure %s %n\n");
    EXPECT_TRUE(call.closed);
}

// The default writer goes through the real syslog; LOG_PERROR copies each entry to standard
// error, which shows it without a syslog daemon.
TEST_F(ConsoleLogTest, DefaultWriterReachesSyslog)
{
    ::testing::internal::CaptureStderr();
    // No capture is alive here, so the entry goes through the default table.
    ConsoleLog::Print(String("100% real %d entry"));
    std::string const err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::HasSubstr("zsp[" + std::to_string(getpid()) + "]"));
    EXPECT_THAT(err, ::testing::HasSubstr("100% real %d entry"));
}

TEST_F(ConsoleLogTest, Destinations)
{
    ConsoleLogCapture log;

    ConsoleLog::type = 1;
    ::testing::internal::CaptureStderr();
    ConsoleLog::Print(String("to stderr"));
    // One newline is added by Print to the text and the other by the stream writer.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n\n");

    ConsoleLog::type = 2;
    ::testing::internal::CaptureStdout();
    ConsoleLog::Print(String("to stdout"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to stdout\n\n");

    ConsoleLog::type = 7;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ConsoleLog::Print(String("nowhere"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The capture stayed installed for all three destinations, so none of them touched the system
    // log.
    EXPECT_TRUE(log.GetCalls().empty());
}
