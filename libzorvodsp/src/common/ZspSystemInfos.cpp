#include "common/ZspSystemInfos.h"
#include "common/ZspSystemCommand.h"

#include <unistd.h>

namespace zsp
{

void SystemInfos::InitializeSystemInfos() {}

String SystemInfos::GetFullpathOfTheCurrentProcess()
{
    // The command text is fixed but for the process id. readlink is part of every Linux base
    // system, where ps may be missing and names only the first 15 bytes of the command.
    return SystemCommand::Execute(String("readlink /proc/") + String(static_cast<long>(getpid())) + "/exe");
}

bool SystemInfos::IsRunningInsideAbletonLive() { return IsAbletonLiveProcessPath(GetFullpathOfTheCurrentProcess()); }

bool SystemInfos::IsAbletonLiveProcessPath(String const& processPath)
{
    String path(processPath);
    if (path.EndsWith('\n'))
        path.RemoveLastCharacter();
    return path.Contains(String("Ableton Live")) || path.EndsWith(String("Live")) || path.Contains(String("Ableton"));
}

long SystemInfos::GetPageSize()
{
    return sysconf(_SC_PAGESIZE);
}

} // namespace zsp
