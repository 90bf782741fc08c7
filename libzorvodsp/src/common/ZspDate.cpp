/*
 * Turns an instant into local calendar text. Now reads the clock, LocalFields brings the
 * milliseconds down to whole seconds and splits them into calendar fields, and ConvertToString
 * joins the requested parts. The two static shortcuts chain these steps, so they share the same
 * rounding and the same all-zero fallback.
 */
#include "common/ZspDate.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zsp
{

namespace
{

// Local calendar fields of an instant; all zero when they cannot be computed.
std::tm LocalFields(std::int64_t milliseconds) noexcept
{
    std::int64_t seconds = milliseconds / 1000;
    // Division truncates toward zero: -500 gives quotient 0 and remainder -500, so the step down
    // yields -1. An exact -1000 has remainder 0 and stays at -1.
    if (milliseconds % 1000 < 0)
        --seconds; // floor: an instant just before 1970 belongs to 1969
    std::time_t const time = static_cast<std::time_t>(seconds);
    std::tm fields{};
    if (localtime_r(&time, &fields) == nullptr)
        fields = std::tm{};
    return fields;
}

String TwoDigits(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return String(buffer);
}

} // namespace

Date Date::Now() noexcept
{
    auto const sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

String Date::ConvertToString(bool withDate, bool withTime, bool withSeconds, bool withDayName,
                             bool forFileName) const
{
    static char const* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::tm const fields = LocalFields(m_milliseconds);
    String const partSeparator(forFileName ? "_" : " - ");
    String const dateSeparator(forFileName ? "_" : "/");

    String text;
    if (withDate)
    {
        // The day name is nested in the date branch, so withDayName alone adds nothing. The double
        // modulo keeps the index within 0 to 6 even for a negative weekday.
        if (withDayName)
            text << kDayNames[(fields.tm_wday % 7 + 7) % 7] << partSeparator;
        // tm_mon counts from 0 and tm_year from 1900: December 2026 is held as 11 and 126.
        text << TwoDigits(fields.tm_mday) << dateSeparator << TwoDigits(fields.tm_mon + 1) << dateSeparator
             << String(fields.tm_year + 1900);
        if (withTime)
            text << partSeparator;
    }
    if (withTime)
    {
        text << TwoDigits(fields.tm_hour);
        if (withSeconds)
            text << "h" << TwoDigits(fields.tm_min) << "m" << TwoDigits(fields.tm_sec) << "s";
        else
            text << ":" << TwoDigits(fields.tm_min);
    }
    return text;
}

String Date::GetCurrentDate(bool withDate, bool withTime, bool withSeconds, bool withDayName, bool forFileName)
{
    return Now().ConvertToString(withDate, withTime, withSeconds, withDayName, forFileName);
}

int Date::GetCurrentYear()
{
    return LocalFields(Now().GetMillisecondsSinceEpoch()).tm_year + 1900;
}

} // namespace zsp
