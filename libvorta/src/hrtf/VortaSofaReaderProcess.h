// SOFA files are read in a child process, never in the host: netCDF and HDF5 crash, loop or ask
// for gigabytes on damaged files, and inside Max that would end the whole program. The reader
// program vorta-sofa-reader (libvorta/tools) lies in the folder bin/ beside the folder of the
// externals (build/externals -> build/bin), found from the library or program that holds this
// code, never through PATH. It runs under a processor-time and a memory limit that it sets on
// itself before it opens anything, and a wall-clock limit after which this process kills it;
// it sends the set back through a pipe (VortaSofaTransfer.h).
//
// Blocks the calling thread (the one that handles the load request, never the audio thread)
// until the child has ended. Any thread; the limits are process-wide.
#pragma once

#include "common/ZspString.h"

#include <cstddef>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VORTA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORTA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(VORTA_ADDRESS_SANITIZER) || defined(__SANITIZE_THREAD__)
#define VORTA_SHADOW_MEMORY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VORTA_SHADOW_MEMORY_SANITIZER 1
#endif
#endif

namespace Vorta
{

class SofaReaderProcess
{
public:
    struct Limits
    {
        unsigned int cpuSeconds = 20;        // processor time of the child (RLIMIT_CPU)
        unsigned int memoryMegabytes = 4096; // its address space (RLIMIT_AS)
        double wallSeconds = 30.0;           // a local file, then the child is killed
        double remoteWallSeconds = 120.0;    // a web address (the network is slower)
    };
    static Limits GetLimits();
    // Tests and fuzz targets shorten them; the defaults suit every set the reader accepts.
    static void SetLimits(Limits const& limits);

    static constexpr char const* kProgramName = "vorta-sofa-reader";
    // <folder of the library or program holding this code>/../bin/vorta-sofa-reader, resolved
    // when that library was loaded.
    static std::string GetProgramPath();
    // What the program is given: "--cpu-seconds", N, "--memory-mb", N, "--", the path or address.
    static std::vector<std::string> GetProgramArguments(Limits const& limits, std::string const& pathOrAddress);

    // A local file must pass the outside-file gate (a regular file within the SOFA limit; its
    // refusal names the fault) and carry the netCDF-4 (HDF5) signature; otherwise throws a
    // zsp::Exception naming the quoted file (classic netCDF, no signature).
    static void EnsureNetCDF4Signature(zsp::String const& path);

    // Runs the program on a resolved path or web address and returns its set reply. Its own
    // refusal is thrown with its message; a start failure, crash, time-out, limit or a malformed
    // reply throws one line beginning with the quoted file and " could not be read: ".
    static std::string ReadSet(zsp::String const& pathOrAddress);

    // The address, thread and memory sanitizers reserve terabytes of address space before main:
    // a build under one cannot limit the address space (RLIMIT_AS). Under the address sanitizer
    // the child's memory is limited through its allocator (ASAN_OPTIONS) instead.
#ifdef VORTA_ADDRESS_SANITIZER
    static constexpr bool kUnderAddressSanitizer = true;
#else
    static constexpr bool kUnderAddressSanitizer = false;
#endif
#ifdef VORTA_SHADOW_MEMORY_SANITIZER
    static constexpr bool kUnderShadowMemorySanitizer = true;
#else
    static constexpr bool kUnderShadowMemorySanitizer = false;
#endif

    // Replies above this are refused: the reader's bound on declared data plus room for the
    // points' positions and the attributes.
    static std::size_t const kMaxReplyBytes;
};

} // namespace Vorta
