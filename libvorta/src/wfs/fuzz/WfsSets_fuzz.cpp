// libFuzzer target of the WFS set loaders (built with -DZORVO_FUZZ=ON; see scripts/fuzz-wfs.sh).
// The input is written to a file and loaded as a filter set, as a directivity set, through the
// data-type probes and by the processor's file load (8 and 2 speakers, the seeds' counts), which
// then renders a block with a source moved into the set. No input may crash, trip a sanitizer,
// hang or let anything but zsp::Exception escape a loader.
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"
#include "files/ZspFile.h"
#include "sdif/libsdif/sdif.h"
#include "dsp/ZspAudioBuffer.h"
#include "wfs/WFSProcessor.h"
#include "wfs/WFSSdifParser.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

std::string const& InputPath()
{
    static std::string const folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static std::string const path = folder + "/wfs-sets-fuzz-" + std::to_string(getpid()) + ".sdif";
    // Registered once the path exists, the removal runs before the path is destroyed.
    static int const removedAtExit = std::atexit([] { std::remove(path.c_str()); });
    (void)removedAtExit;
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

constexpr unsigned kFuzzBlock = 64;

// One processor per speaker count, kept across inputs as a patch keeps its object across loads.
void LoadIntoProcessor(zsp::File const& file, unsigned speakers)
{
    static std::unique_ptr<wfs::WFSProcessor> processors[2];
    std::unique_ptr<wfs::WFSProcessor>& p = processors[speakers == 8 ? 0 : 1];
    if (!p)
    {
        p = std::make_unique<wfs::WFSProcessor>(2, speakers);
        p->Configure(44100.0, kFuzzBlock, true);
    }
    try
    {
        p->LoadFromFile(file);
    }
    catch (zsp::Exception const&)
    {
    }
    gSdifErrorOutputEnabled.store(0);
    p->SetSourcePosition(0, {0.5, 1.5, 0.0}, true, zsp::Immediateness::Immediate);
    p->SetSourcePosition(1, {-3.0, 2.0, 0.0}, true, zsp::Immediateness::Immediate);
    static zsp::AudioBuffer<float> in(2, kFuzzBlock), out(8, kFuzzBlock), out2(2, kFuzzBlock);
    in.Zero();
    in.GetChannel(0)[0] = 1.0f;
    in.GetChannel(1)[3] = -0.5f;
    p->Process(speakers == 8 ? out : out2, in);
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
    LoadIntoProcessor(file, 8);
    LoadIntoProcessor(file, 2);
    return 0;
}
