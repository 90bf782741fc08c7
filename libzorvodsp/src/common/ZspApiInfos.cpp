/*
 * Starts the library in a host process and builds its version and build texts. InitializeLibrary
 * prepares system information and OSC addresses before it touches IPP, while the text functions
 * keep no state and can be called in any order.
 */
#include "common/ZspApiInfos.h"

#include "common/ZspSystemInfos.h"

#include <ipp.h>

#include <cstdio>

namespace zsp
{

bool ApiInfos::InitializeLibrary()
{
    SystemInfos::InitializeSystemInfos();
    PreInitializeOscSymbols();

    IppStatus const status = ippInit();
    // Enable exactly what the processor reports, whatever ippInit chose.
    Ipp64u features = 0;
    Ipp32u processorInfo[4] = {0, 0, 0, 0};
    ippGetCpuFeatures(&features, processorInfo);
    ippSetCpuFeatures(features);
    // Only the status of ippInit decides the result; the two feature calls do not influence it.
    return status == ippStsNoErr;
}

String ApiInfos::GetVersionAsString(bool withPrecision)
{
    String text("libzsp v");
    text << GetVersion().ToString();
    if (withPrecision)
        text << " (" << GetFloatingPointPrecisionString() << ")";
    return text;
}

String ApiInfos::GetFloatingPointPrecisionString()
{
    // Processors work on float blocks whatever the host hands them.
    String text(static_cast<int>(sizeof(float) * 8));
    text << "-bit float";
    return text;
}

String ApiInfos::GetCpuWordSizeAsString()
{
    return "x64";
}

String ApiInfos::GetBuildDateNicelyFormatted()
{
    return FormatBuildDate(__DATE__, __TIME__);
}

String ApiInfos::FormatBuildDate(char const* compilerDate, char const* compilerTime)
{
    // Holds the 15 characters that %15s admits plus the terminator. The zeros set here remain for
    // fields that a scan does not reach.
    char month[16] = {};
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (compilerDate != nullptr)
        std::sscanf(compilerDate, "%15s %d %d", month, &day, &year);
    if (compilerTime != nullptr)
        std::sscanf(compilerTime, "%d:%d:%d", &hour, &minute, &second);

    // Two-digit padding turns day 3 into "03"; the year is printed as it is.
    String text(day, String("%02d"));
    text << " " << month << " " << String(year) << " " << String(hour, String("%02d")) << "h"
         << String(minute, String("%02d")) << "m" << String(second, String("%02d"));
    return text;
}

} // namespace zsp
