#include "common/ZspThread.h"

#include <cerrno>
#include <cmath>

namespace zsp
{

timespec Thread::ToSleepInterval(std::chrono::duration<double, std::milli> const& duration) noexcept
{
    double const milliseconds = std::trunc(duration.count());
    // Negative, NaN and absurdly long durations sleep nothing rather than overflowing.
    if (!(milliseconds >= 1.0) || milliseconds > 1.0e15)
        return timespec{0, 0};
    auto const whole = static_cast<long long>(milliseconds);
    return timespec{static_cast<time_t>(whole / 1000), static_cast<long>((whole % 1000) * 1000000)};
}

void Thread::Sleep(std::chrono::duration<double, std::milli> const& duration)
{
    timespec interval = ToSleepInterval(duration);
    if (interval.tv_sec == 0 && interval.tv_nsec == 0)
        return;
    timespec remaining{};
    while (nanosleep(&interval, &remaining) != 0 && errno == EINTR)
        interval = remaining;
}

} // namespace zsp
