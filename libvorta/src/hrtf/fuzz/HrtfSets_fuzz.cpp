// libFuzzer target of the SDIF HRTF set loader (built with -DZORVO_FUZZ=ON; see
// scripts/fuzz-hrtf.sh). The input is written to a ".hrtf" file and loaded as an HRTF set, whose
// nearest-point query then runs once; the same bytes are then loaded as a near-field
// compensation set (a ".near" file). No input may crash, trip a sanitizer, hang or let anything
// but zsp::Exception escape the loader.
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"
#include "hrtf/VortaHrtf.h"
#include "hrtf/VortaNearfieldCompensationFilters.h"
#include "sdif/libsdif/sdif.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

std::string const& InputPath()
{
    static std::string const folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static std::string const path = folder + "/hrtf-sets-fuzz-" + std::to_string(getpid()) + ".hrtf";
    // Registered once the path exists, the removal runs before the path is destroyed.
    static int const removedAtExit = std::atexit([] { std::remove(path.c_str()); });
    (void)removedAtExit;
    return path;
}

std::string const& NearPath()
{
    static std::string const path = InputPath().substr(0, InputPath().size() - 5) + ".near";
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
        SdifStdErr = std::fopen("/dev/null", "w");
        SdifGenInitCond("");
        gSdifErrorOutputEnabled.store(0);
        return true;
    }();
    (void)quiet;

    for (std::string const* path : {&InputPath(), &NearPath()})
    {
        std::FILE* const out = std::fopen(path->c_str(), "wb");
        if (out == nullptr)
            return 0;
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    try
    {
        Vorta::Hrtf const set{zsp::String(InputPath())};
        (void)set.GetNearestHrtfPoint(zsp::Point3(1.0, 0.0, 0.0));
        (void)set.ContainsItdInformations();
    }
    catch (zsp::Exception const&)
    {
    }
    try
    {
        Vorta::NearfieldCompensationFilters const set{zsp::String(NearPath())};
        (void)set.GetNearestHrtfPoint(zsp::Point3(0.3, 0.2, 0.0));
        (void)set.GetMaxDistance();
    }
    catch (zsp::Exception const&)
    {
    }
    gSdifErrorOutputEnabled.store(0);
    return 0;
}
