// Facts about the host process.
#pragma once

#include "common/ZspString.h"

namespace zsp
{

class SystemInfos
{
public:
    // First step of the library's start-up; nothing to prepare at present.
    static void InitializeSystemInfos();

    // The executable path of this process followed by a line feed, as the shell prints it.
    static String GetFullpathOfTheCurrentProcess();

    // Whether the host is Ableton Live (asked once at start-up: it starts a process).
    static bool IsRunningInsideAbletonLive();

    // The test behind IsRunningInsideAbletonLive, on an executable path (a trailing line feed
    // is ignored): it contains "Ableton Live" or "Ableton", or ends with "Live".
    static bool IsAbletonLiveProcessPath(String const& processPath);

    // The size of a memory page of the host, in bytes.
    static long GetPageSize();
};

} // namespace zsp
