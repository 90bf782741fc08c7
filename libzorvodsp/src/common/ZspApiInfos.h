// The library's identity (version and build texts) and its one-time start-up in a host process.
#pragma once

#include "common/ZspSoftwareVersion.h"
#include "common/ZspString.h"
#include "containers/ZspVectorSpan.h"

namespace zsp
{

class ApiInfos
{
public:
    // Once per process, on the host's main thread and before any audio thread parses addresses:
    // system information, the common OSC addresses, then the vector kit's processor dispatch
    // with every feature the processor reports. True when the kit started; denormal handling is
    // left to the processing code (ScopedNoDenormals).
    static bool InitializeLibrary();

    // Parses the common OSC addresses into the process-wide address map and token pool, so the
    // audio thread later only finds them (neither structure takes a lock).
    static void PreInitializeOscSymbols();
    // The texts it parses, in order.
    static VectorSpan<char const* const> GetPreInitializedOscAddresses() noexcept;

    static SoftwareVersion GetVersion() noexcept { return {5, 0, 2}; }
    // "libzsp v5.0.2", with withPrecision "libzsp v5.0.2 (32-bit float)".
    static String GetVersionAsString(bool withPrecision);
    // Width of the sample type inside processors: "32-bit float".
    static String GetFloatingPointPrecisionString();
    static String GetCpuWordSizeAsString(); // "x64"

    // The date and time this library was compiled, as "13 Jun 2019 11h07m33".
    static String GetBuildDateNicelyFormatted();
    // The same text from the compiler's date ("Jun 13 2019", a single-digit day padded with a
    // blank) and time ("11:07:33"). Fields that cannot be read come out as 0 or empty.
    static String FormatBuildDate(char const* compilerDate, char const* compilerTime);
};

} // namespace zsp
