// libFuzzer target of the WFS set loaders (built with -DZORVO_FUZZ=ON; see scripts/fuzz-wfs.sh).
// The input is written to a file and loaded as a filter set, as a directivity set and through the
// data-type probes. No input may crash, trip a sanitizer, hang or let anything but zsp::Exception
// escape a loader.
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"
#include "files/ZspFile.h"
#include "sdif/libsdif/sdif.h"
#include "wfs/WFSSdifParser.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

std::string const& InputPath()
{
    static std::string const folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static std::string const path = folder + "/wfs-sets-fuzz-" + std::to_string(getpid()) + ".sdif";
    return path;
}

template <typename Set>
void Load(zsp::File const& file)
{
    try
    {
        Set const set(file);
        (void)set.GetPositions();
    }
    catch (zsp::Exception const&)
    {
    }
    gSdifErrorOutputEnabled.store(0);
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

    std::FILE* const out = std::fopen(InputPath().c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    zsp::File const file(InputPath().c_str());
    Load<wfs::WfsFilterSet>(file);
    Load<wfs::WfsDirectivitySet>(file);
    wfs::WfsSdifParser::ContainsThisTypeOfData(file, wfs::DataType::WfsFilters);
    gSdifErrorOutputEnabled.store(0);
    return 0;
}
