// libFuzzer target of the WFS set loaders (built with -DZORVO_FUZZ=ON; see scripts/fuzz-wfs.sh).
// The input is written to a file and loaded as a filter set, as a directivity set, through the
// data-type probes and by a renderer of 8 speakers, which then renders a block. No input may crash, trip a sanitizer, hang or let anything but zsp::Exception
// escape a loader.
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"
#include "files/ZspFile.h"
#include "sdif/libsdif/sdif.h"
#include "wfs/WFSProcessor.h"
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

// A loaded set is installed, every source placed and a block rendered; the renderer lives on,
// so that sets also replace one another.
void RenderWith(zsp::File const& file)
{
    static wfs::WFSProcessor* const processor = [] {
        auto* p = new wfs::WFSProcessor(2, 8);
        p->Configure(48000.0, 64, true);
        return p;
    }();
    try
    {
        processor->LoadFromFile(file);
    }
    catch (zsp::Exception const&)
    {
    }
    gSdifErrorOutputEnabled.store(0);
    processor->SetSourcePosition(0, {0.5, 2.0, 0.0}, false, zsp::Immediateness::Ramped);
    processor->SetSourcePosition(1, {-3.0, 7.0, 0.0}, true, zsp::Immediateness::Immediate);
    static zsp::AudioBuffer<float> in(2, 64), out(8, 64);
    in.GetChannel(0)[0] = 1.0f;
    in.GetChannel(1)[5] = 0.5f;
    processor->Process(out, in);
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
    RenderWith(file);
    return 0;
}
