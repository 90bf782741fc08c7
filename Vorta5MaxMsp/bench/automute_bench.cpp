// What auto-mute saves: one box of 64 sources, as maxhost loads it, timed in alternating turns
// against a twin box in the same run (48 kHz, 64-frame blocks). In each pair the first box has
// auto-mute on (1 s attack) and every input at exact zero for 2 s before timing starts; its twin
// is the same box fed noise ("x_signal": silent over signal), the same silent box with auto-mute
// off ("x_silent_off") or the same box under "/dsp/mute" ("x_mute"). Per panning type of the
// newer vorta5.zorvoverb~ ("vbap", "nfchoa3d" and "wfs" (from the benchmarks' filter set) on 64
// loudspeakers on a horizontal ring, "binaural" on 2 ears, 16 internal channels) and for the older
// zorvoverb~ (its "automute" and "mute" attributes). The room's early reflections, cluster and
// late tail keep running on silence (a tail may still ring), so the silent box costs what the room
// costs.
//   taskset -c N build-rel/bin/vorta5_externals_bench --benchmark_filter=AutoMute
#include "PanningCases.h"
#include "TimedInTurns.h"
#include "ZorvoVerbBox.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zorvoverbbench;

constexpr long kAutoMuteSources = 64;
constexpr long kAutoMuteInternals = 16;
// Past the attack (1 s) with room: every silent inlet is inactive when timing starts.
long const kAutoMuteSilentBlocks = long(2.0 * kRate) / BlockFrames();
constexpr int kAutoMuteStretch = 200;

enum class Twin
{
    Signal,
    SilentWithoutAutoMute,
    Muted
};

PanningCase const kAutoMuteTypes[] = {{"vbap", 64, 0.0}, {"nfchoa3d", 64, 0.0}, {"binaural", 2, 0.0}, {"wfs", 64, 0.0}};

std::unique_ptr<Box> AutoMuteNewerBox(PanningCase const& c, bool autoMute)
{
    std::vector<std::string> placements;
    for (long s = 0; s < kAutoMuteSources; ++s)
        placements.push_back(SourceMove(s, kAutoMuteSources, 0.0));
    std::vector<std::string> setup{Layout(c), "/panning/type " + std::string(c.type)};
    if (std::string(c.type) == "wfs")
        setup.push_back("/load \"" + WfsSet(c.speakers) + "\"");
    if (autoMute)
        setup.push_back("/dsp/automute/attack 1");
    return std::make_unique<Box>("vorta5.zorvoverb~",
                                 "@sources " + std::to_string(kAutoMuteSources) + " @speakers " + std::to_string(c.speakers) +
                                     " @internals " + std::to_string(kAutoMuteInternals),
                                 placements, c.speakers, setup, "/panning/type \"" + std::string(c.type) + "\"");
}

std::unique_ptr<Box> AutoMuteOlderBox(bool autoMute)
{
    std::vector<std::string> placements;
    for (long s = 0; s < kAutoMuteSources; ++s)
        placements.push_back("source " + std::to_string(s + 1) + " aed " +
                             std::to_string(-180.0 + 360.0 * (double(s) + 0.5) / double(kAutoMuteSources)) + " 0 " +
                             std::to_string(1.5 + 1.5 * double(s % 4)));
    return std::make_unique<Box>("zorvoverb~",
                                 "@numsources " + std::to_string(kAutoMuteSources) + " @numspeakers 64 @numinternals " +
                                     std::to_string(kAutoMuteInternals) + " @automute " + (autoMute ? "1" : "0"),
                                 placements, 64);
}

// The silent box with auto-mute on against its twin, both rendered alike in the same turns.
template <class MakeBox>
void AutoMuteAgainstTwin(benchmark::State& state, MakeBox makeBox, Twin twin, char const* muteMessage)
{
    std::unique_ptr<Box> silent, other;
    try
    {
        silent = makeBox(true);
        other = makeBox(twin != Twin::SilentWithoutAutoMute);
    }
    catch (std::exception const& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    silent->FeedSilence();
    if (twin == Twin::SilentWithoutAutoMute)
        other->FeedSilence();
    if (twin == Twin::Muted)
        other->Send(muteMessage);
    for (long b = 0; b < kAutoMuteSilentBlocks; ++b)
    {
        silent->Render();
        other->Render();
    }
    char const* const ratio =
        twin == Twin::Signal ? "x_signal" : (twin == Twin::Muted ? "x_mute" : "x_silent_off");
    char const* const anchor = twin == Twin::Signal ? "signal" : (twin == Twin::Muted ? "mute" : "silent_off");
    maxhostbench::timeInTurns(
        state, [&] { silent->Render(); }, [&] { other->Render(); }, kAutoMuteStretch, ratio, anchor);
}

void BM_AutoMuteNewer(benchmark::State& state)
{
    PanningCase const& c = kAutoMuteTypes[state.range(0)];
    state.SetLabel(c.type);
    AutoMuteAgainstTwin(
        state, [&c](bool autoMute) { return AutoMuteNewerBox(c, autoMute); }, Twin(state.range(1)), "/dsp/mute 1");
}

void BM_AutoMuteOlder(benchmark::State& state)
{
    state.SetLabel("zorvoverb~");
    AutoMuteAgainstTwin(
        state, [](bool autoMute) { return AutoMuteOlderBox(autoMute); }, Twin(state.range(0)), "mute 1");
}

BENCHMARK(BM_AutoMuteNewer)
    ->ArgNames({"type", "twin"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoMuteOlder)->ArgName("twin")->DenseRange(0, 2)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
