/*
 * Checks date texts against instants built from local calendar fields, so the expected strings do
 * not depend on the time zone. LocalDate converts fields to an instant and the code under test
 * converts them back. The last test reads the real clock, so it can check only lengths and
 * agreement between calls.
 */
#include "common/ZspDate.h"

#include <gtest/gtest.h>

#include <ctime>

using zsp::Date;
using zsp::String;

namespace
{

// The instant that reads as the given local calendar fields, whatever the machine's time zone.
Date LocalDate(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value makes mktime work out whether daylight saving applies on that date.
    fields.tm_isdst = -1;
    // The extra 250 ms gives the instant a fraction of a second that the text must drop.
    return Date(static_cast<std::int64_t>(std::mktime(&fields)) * 1000 + 250);
}

} // namespace

TEST(Date, ConvertToString)
{
    Date const date = LocalDate(2026, 12, 15, 19, 5, 9); // a Tuesday
    struct Row
    {
        bool withDate, withTime, withSeconds, withDayName, forFileName;
        char const* text;
    };
    Row const rows[] = {
        {true, true, true, true, false, "Tue - 15/12/2026 - 19h05m09s"},
        {true, true, true, false, false, "15/12/2026 - 19h05m09s"},
        {true, false, false, false, false, "15/12/2026"},
        {true, false, true, true, false, "Tue - 15/12/2026"},
        {false, true, false, false, false, "19:05"},
        {false, true, true, true, false, "19h05m09s"}, // no day name without the date
        {true, true, true, false, true, "15_12_2026_19h05m09s"},
        {true, true, false, true, true, "Tue_15_12_2026_19:05"},
        {false, false, true, true, true, ""},
    };
    for (auto const& row : rows)
        EXPECT_EQ(date.ConvertToString(row.withDate, row.withTime, row.withSeconds, row.withDayName, row.forFileName),
                  row.text);

    // Covers zero padding of day, month and midnight, and Sunday, the weekday numbered 0.
    EXPECT_EQ(LocalDate(2027, 1, 3, 0, 0, 0).ConvertToString(true, true, false, true, false), "Sun - 03/01/2027 - 00:00");
}

// An instant a quarter second before a full second still shows the earlier second.
TEST(Date, MillisecondsBeforeTheEpochRoundDown)
{
    // The helper's 250 ms minus 500 leaves the instant 250 ms before local midnight. In UTC that
    // is -250, which plain truncation would show as 00h00m00s.
    Date const justBefore(LocalDate(1970, 1, 1, 0, 0, 0).GetMillisecondsSinceEpoch() - 500);
    EXPECT_EQ(justBefore.ConvertToString(true, true, true, false, false), "31/12/1969 - 23h59m59s");
}

TEST(Date, Now)
{
    int const year = Date::GetCurrentYear();
    EXPECT_GE(year, 2024);
    String const today = Date::GetCurrentDate(true, false, false, false, false);
    // dd/mm/yyyy has 10 characters and its year starts at index 6; a time such as 19h05m09s has 9.
    ASSERT_EQ(today.Length(), 10u);
    EXPECT_EQ(today.SubString(6), String(year));
    EXPECT_EQ(Date::GetCurrentDate(false, true, true, false, true).Length(), 9u);
}
