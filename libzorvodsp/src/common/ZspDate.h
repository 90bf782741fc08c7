// An instant, as milliseconds since 1 January 1970 00:00 UTC, shown in the machine's local time.
#pragma once

#include "common/ZspString.h"

#include <cstdint>

namespace zsp
{

class Date
{
public:
    explicit Date(std::int64_t millisecondsSinceEpoch = 0) noexcept : m_milliseconds(millisecondsSinceEpoch) {}

    // The present instant from the system clock, to the millisecond.
    static Date Now() noexcept;

    std::int64_t GetMillisecondsSinceEpoch() const noexcept { return m_milliseconds; }

    // Parts in order: day name, date (dd/mm/yyyy), time (hh:mm, or hhhmmmsss with seconds),
    // joined by " - "; forFileName joins with "_" and writes the date as dd_mm_yyyy.
    // "Tue - 15/12/2026 - 19h05m09s". Fields that cannot be computed read as zero (00/01/1900).
    String ConvertToString(bool withDate, bool withTime, bool withSeconds, bool withDayName, bool forFileName) const;

    static String GetCurrentDate(bool withDate, bool withTime, bool withSeconds, bool withDayName, bool forFileName);
    // 1900 when the local time cannot be computed.
    static int GetCurrentYear();

private:
    std::int64_t m_milliseconds;
};

} // namespace zsp
