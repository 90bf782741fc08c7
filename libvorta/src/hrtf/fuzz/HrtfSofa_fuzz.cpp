// libFuzzer target of the HRTF sets read from SOFA files (built with -DZORVO_FUZZ=ON; see
// scripts/fuzz-sofa.sh): the input is written to a ".sofa" file and goes through the whole load
// of an HRTF set and of a near-field compensation set as the host runs it: name resolution, the
// signature check, then the reader program of this build (bin/vorta-sofa-reader) in a child
// process, and the set it sends back; the sets' queries then run once. The child may crash, run
// out of time or memory: that is a refusal (zsp::Exception) like any other. A crash, sanitizer
// report or other exception of this process is a finding.
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"
#include "hrtf/VortaHrtf.h"
#include "hrtf/VortaNearfieldCompensationFilters.h"
#include "hrtf/VortaSofaReaderProcess.h"

#include "SOFAExceptions.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

std::string const& SofaInputPath()
{
    static std::string const path = [] {
        char pattern[] = "/tmp/hrtf-sofa-fuzz-XXXXXX";
        int const fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        std::remove(pattern);
        return std::string(pattern) + ".sofa";
    }();
    // Registered once the path exists, the removal runs before the path is destroyed.
    static int const removedAtExit = std::atexit([] { std::remove(path.c_str()); });
    (void)removedAtExit;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static bool const quiet = [] {
        zsp::ConsoleLog::type = 3; // every refusal writes a log entry otherwise
        sofa::Exception::LogToCerr(false);
        // Two loads an input, each well within libFuzzer's time-out (-timeout=5).
        Vorta::SofaReaderProcess::Limits limits;
        limits.cpuSeconds = 1;
        limits.wallSeconds = 2.0;
        limits.memoryMegabytes = 1024;
        Vorta::SofaReaderProcess::SetLimits(limits);
        return true;
    }();
    (void)quiet;

    std::FILE* const out = std::fopen(SofaInputPath().c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    try
    {
        Vorta::Hrtf const set{zsp::String(SofaInputPath())};
        (void)set.GetNearestHrtfPoint(zsp::Point3(1.0, 0.0, 0.0));
        (void)set.ContainsItdInformations();
    }
    catch (zsp::Exception const&)
    {
    }
    try
    {
        Vorta::NearfieldCompensationFilters const set{zsp::String(SofaInputPath())};
        (void)set.GetNearestHrtfPoint(zsp::Point3(0.3, 0.2, 0.0));
        (void)set.GetMaxDistance();
    }
    catch (zsp::Exception const&)
    {
    }
    return 0;
}
