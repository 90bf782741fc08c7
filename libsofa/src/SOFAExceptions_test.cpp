/*
 * Checks the exception's report, its stored location and its exit flag, then the version texts and
 * the integer formatting. The report is compared by capturing standard error, and the first test
 * needs the process-wide switch to be on when it starts.
 */
#include "SOFAAPI.h"
#include "SOFAExceptions.h"
#include "SOFAString.h"
#include "SOFATestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using sofa::Exception;

TEST(SofaException, ReportsFileAndLineOnTwoLinesWhileTheSwitchIsOn)
{
    ASSERT_TRUE(Exception::IsLoggedToCerr()); // on at program start
    ::testing::internal::CaptureStderr();
    Exception const logged("m", "src/X.src", 93);
    // The report shows only the file name, while GetFile keeps the whole path.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Exception occured (in file X.src at line 93) : \n        m\n");
    EXPECT_STREQ(logged.what(), "m");
    EXPECT_EQ(logged.GetFile(), "src/X.src");
    EXPECT_EQ(logged.GetLine(), 93u);

    {
        sofa::testing::QuietExceptions quiet;
        EXPECT_FALSE(Exception::IsLoggedToCerr());
        ::testing::internal::CaptureStderr();
        Exception const silent("m", "src/X.src", 93);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_STREQ(silent.what(), "m");
    }
    // Leaving the block destroyed the guard, which turned the switch back on.
    EXPECT_TRUE(Exception::IsLoggedToCerr());
}

TEST(SofaException, ThrowsCarryTheirOwnSourceUnit)
{
    sofa::testing::QuietExceptions quiet;
    try
    {
        SOFA_THROW("boom");
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "boom");
        EXPECT_EQ(Exception::getFileName(e.GetFile()), "SOFAExceptions_test.cpp");
        // This line is six below the SOFA_THROW, so adding or removing a line between them breaks
        // the check.
        EXPECT_EQ(e.GetLine(), static_cast<std::uint64_t>(__LINE__ - 6));
    }
}

TEST(SofaException, ExitFlagEndsTheProcessAfterTheReport)
{
    // The statement runs in a child process, so its exit does not end the test run; the last
    // argument is matched against the child's standard error.
    EXPECT_EXIT(Exception("fatal", "a/B.cpp", 1, true), ::testing::ExitedWithCode(1), "fatal");
}

TEST(SofaException, FileNameIsThePartAfterTheLastSlash)
{
    EXPECT_EQ(Exception::getFileName("src/a/Reader.src"), "Reader.src");
    EXPECT_EQ(Exception::getFileName("Reader.src"), "Reader.src");
    EXPECT_EQ(Exception::getFileName("src/"), "");
    EXPECT_EQ(Exception::getFileName(""), "");
}

TEST(SofaApiInfos, IdentificationTexts)
{
    EXPECT_EQ(sofa::ApiInfos::GetAPIName().rfind("SOFA ", 0), 0u);
    EXPECT_EQ(sofa::ApiInfos::GetAPIVersion(), "2.0.0");
    EXPECT_EQ(sofa::ApiInfos::GetSpecificationsVersion(), "1.0");
}

TEST(SofaString, Int2StringWritesDecimal)
{
    EXPECT_EQ(sofa::String::Int2String(0), "0");
    EXPECT_EQ(sofa::String::Int2String(93), "93");
    EXPECT_EQ(sofa::String::Int2String(-7), "-7");
    // The smallest value has no positive counterpart in 32 bits, so a conversion that negated it
    // first would overflow.
    EXPECT_EQ(sofa::String::Int2String(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}
