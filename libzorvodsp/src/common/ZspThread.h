// Sleeping the calling thread.
#pragma once

#include <chrono>
#include <ctime>

namespace zsp
{

class Thread
{
public:
    // Sleeps the whole number of milliseconds of `duration` (the fraction is dropped; nothing
    // for a duration below 1 ms).
    static void Sleep(std::chrono::duration<double, std::milli> const& duration);

    // The interval Sleep waits: whole seconds and the remaining whole milliseconds.
    static timespec ToSleepInterval(std::chrono::duration<double, std::milli> const& duration) noexcept;
};

} // namespace zsp
