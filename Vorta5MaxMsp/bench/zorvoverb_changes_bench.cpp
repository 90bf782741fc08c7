// The blocks that take a change at the largest box, per panning type: vorta5.zorvoverb~ with 64
// sources, 16 internal channels and the type's loudspeakers (64 where it takes any count), loaded
// through the host runtime, 48 kHz, 64-frame blocks, noise on every input. Each block's perform is
// timed alone in thread CPU time (what the block costs the audio thread, whatever else the machine
// runs) and set against the 1333 µs a block lasts.
//
// A case is a panning type and one change, taken in rounds on one box: the change, the blocks it
// reaches (timed), blocks left to settle (its fades and ramps), then steady blocks (timed, the
// reference of the same round). The changes:
//   start       DSP switched off and on; the first 16 blocks of the new chain
//   switch      "/panning/type" to the type from "angular" (from "vbap" for "angular"; switched to
//               before the round, untimed; the new panners are built on the sending thread); 24 blocks
//   load        "wfs": a WFS filter set of other delays loaded (two sets in turn); "binaural" and
//               "nearfieldbinaural": an HRTF set of another filter kind or size (SDIF biquad cells,
//               the built-in set, SDIF FIR filters, the built-in set, in turn), and for
//               "nearfieldbinaural" a near-field compensation set between them; 24 blocks
//   move        every source moved (the scene turned by 30° and back, every distance kept); 24 blocks
//   distance    every source moved with its distance changed (the same turns, every source 1.25
//               times farther and back); 24 blocks
//   turn        the listener turned 1° every block ("/reference/yaw"); 40 blocks
//   turn_move   the same, and every source moved every block; 40 blocks
//   clear       "/dsp/clear"; 8 blocks
//   preset      "/preset/load" of the box's own export (taken once the box is set up); 24 blocks, then
//               a third of a second to settle (a preset recalled again within the ramps and fades
//               of the one before goes over their work again)
//   recall      "/preset/recall" of the same file; 24 blocks
//   preset_switch  the same load while the box renders "angular" ("vbap" for "angular"; switched
//               to before the round, untimed): the type changed by the preset; 24 blocks
// Messages are queued between blocks as the patcher sends them (what they prepare on the sending
// thread is not timed); the block after them runs them. A preset file is read, and its lines
// queued, at the main thread's turn, which runs (untimed) before the block after the load.
//
// Counters, in µs: worst_us, p99_us and median_us of the change's blocks, over (how many of them
// took longer than budget_us), blocks (how many were timed), steady_us and steady_worst_us (the
// steady blocks' median and worst), x_steady (median over steady median). Add a change to kChanges
// and, where it needs one, a round of its own in applyChange.
// Run:
//   taskset -c N build-rel/bin/vorta5_externals_bench --benchmark_filter=ChangeBlocks
//   ... --benchmark_filter='ChangeBlocks/type:24/'  (one type: its index in kPanningCases)
#include "BlockTiming.h"
#include "PanningCases.h"
#include "ZorvoVerbBox.h"

#include "hrtf/VortaHrtfSdifSets_test.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using namespace zorvoverbbench;

constexpr long kChangeSources = 64;
constexpr long kChangeInternals = 16;

enum class Change
{
    Start,
    Switch,
    Load,
    Move,
    Turn,
    TurnMove,
    Clear,
    Preset,
    Recall,
    PresetSwitch,
    Distance
};

struct ChangeCase
{
    Change change;
    char const* name;
    long rounds;
    long reached; // blocks timed after the change (every block of them changes for the turns)
    long settling;
    long steady;
};

ChangeCase const kChanges[] = {
    {Change::Start, "start", 8, 16, 48, 32},  {Change::Switch, "switch", 8, 24, 40, 32},
    {Change::Load, "load", 12, 24, 24, 32},
    {Change::Move, "move", 16, 24, 24, 32},   {Change::Turn, "turn", 15, 40, 24, 32},
    {Change::TurnMove, "turn_move", 15, 40, 24, 32}, {Change::Clear, "clear", 16, 8, 24, 32},
    {Change::Preset, "preset", 10, 24, 240, 32}, {Change::Recall, "recall", 10, 24, 240, 32},
    {Change::PresetSwitch, "preset_switch", 8, 24, 240, 32},
    {Change::Distance, "distance", 16, 24, 24, 32},
};

bool SwitchesFirst(Change const& change) { return change == Change::Switch || change == Change::PresetSwitch; }

// The messages of one round, parsed before timing starts.
struct Messages
{
    std::vector<std::vector<t_atom>> moves[2]; // every source, the scene at 0° and at 30°
    std::vector<std::vector<t_atom>> farther[2]; // the same, at 30° 1.25 times farther
    std::vector<std::vector<t_atom>> loads;    // taken in turn, one a round
    std::vector<t_atom> clear;
    std::vector<t_atom> preset; // "/preset/load" of the box's own export
    std::vector<t_atom> recall; // "/preset/recall" of it
};

// The box's state exported to a file of the temporary folder while its DSP runs: the blocks run
// until the main thread has written it.
std::unique_ptr<TemporaryFile> ExportState(Box& box, std::string const& stem)
{
    auto file = std::make_unique<TemporaryFile>();
    file->path = (std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + ".txt")).string();
    std::remove(file->path.c_str());
    box.Send("/preset/export \"" + file->path + "\"");
    for (long b = 0; b < kSettleBlocks && !std::filesystem::exists(file->path); ++b)
        box.Render();
    maxsdk::host::serviceMainThread();
    if (!std::filesystem::exists(file->path))
        throw std::runtime_error("the export was not written: " + file->path);
    return file;
}

bool TakesHrtfSets(PanningCase const& c)
{
    return std::string(c.type) == "binaural" || std::string(c.type) == "nearfieldbinaural";
}

// The HRTF sets loaded in turn, each of another filter kind or size than the one before it (so
// that each makes new stages); "nearfieldbinaural" also takes a compensation set between them.
std::vector<std::string> HrtfLoads(PanningCase const& c)
{
    static TemporaryFile const cells{
        WriteTemporary("zorvoverb_changes_bench_cells", Vorta::testing::biquadHrtfSet(16, 17).Bytes(), ".hrtf")};
    static TemporaryFile const firs{
        WriteTemporary("zorvoverb_changes_bench_firs", Vorta::testing::firHrtfSet(16, 64).Bytes(), ".hrtf")};
    static TemporaryFile const near{WriteTemporary(
        "zorvoverb_changes_bench_near",
        Vorta::testing::biquadHrtfSet(16, 17, 2, {}, "NearfieldCompensationFilter").Bytes(), ".near")};
    std::vector<std::string> loads{"/hrtf \"" + cells.path + "\"", "/hrtf kemar", "/hrtf \"" + firs.path + "\"",
                                   "/hrtf kemar"};
    if (std::string(c.type) == "nearfieldbinaural")
        loads.insert(loads.begin() + 2, "/nearfield/file \"" + near.path + "\"");
    return loads;
}

void BM_ZorvoVerbChangeBlocks(benchmark::State& state)
{
    PanningCase const& c = kPanningCases[state.range(0)];
    ChangeCase const& k = kChanges[state.range(1)];
    state.SetLabel(std::string(c.type) + " " + k.name);
    std::unique_ptr<Box> box;
    Messages messages;
    std::unique_ptr<TemporaryFile> exported;
    try
    {
        std::vector<std::string> placements;
        for (long s = 0; s < kChangeSources; ++s)
            placements.push_back(SourceMove(s, kChangeSources, 0.0));
        std::vector<std::string> setup{Layout(c), "/panning/type " + std::string(c.type)};
        if (IsWfs(c))
            setup.push_back("/load \"" + WfsSceneSet(c.speakers, 0) + "\"");
        box = std::make_unique<Box>("vorta5.zorvoverb~",
                                    "@sources " + std::to_string(kChangeSources) + " @speakers " +
                                        std::to_string(c.speakers) + " @internals " + std::to_string(kChangeInternals),
                                    placements, c.speakers, setup, "/panning/type \"" + std::string(c.type) + "\"");
        for (int turn = 0; turn < 2; ++turn)
            for (long s = 0; s < kChangeSources; ++s)
            {
                messages.moves[turn].push_back(Parse(SourceMove(s, kChangeSources, 30.0 * turn)));
                messages.farther[turn].push_back(
                    Parse(SourceMove(s, kChangeSources, 30.0 * turn, turn == 1 ? 1.25 : 1.0)));
            }
        if (IsWfs(c))
            for (int v = 0; v < 2; ++v)
                messages.loads.push_back(Parse("/load \"" + WfsSceneSet(c.speakers, v) + "\""));
        if (TakesHrtfSets(c))
            for (std::string const& load : HrtfLoads(c))
                messages.loads.push_back(Parse(load));
        messages.clear = Parse("/dsp/clear");
        if (k.change == Change::Preset || k.change == Change::Recall || k.change == Change::PresetSwitch)
        {
            exported = ExportState(*box, "zorvoverb_changes_bench_state");
            messages.preset = Parse("/preset/load \"" + exported->path + "\"");
            messages.recall = Parse("/preset/recall \"" + exported->path + "\"");
        }
    }
    catch (std::exception const& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    double const budget = double(BlockFrames()) / kRate;
    std::vector<double> reached, steady;
    long yaw = 0;
    auto timedBlock = [&box] {
        double const start = maxhostbench::clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        box->Perform();
        double const elapsed = maxhostbench::clockSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        Box::Advance();
        return elapsed;
    };
    bool fifo = false;
    for (auto _ : state)
    {
        fifo = maxhostbench::enterFifoIfAsked();
        reached.clear();
        steady.clear();
        for (long round = 0; round < k.rounds; ++round)
        {
            int const turn = int(round % 2) == 0 ? 1 : 0; // the scene away from where it stands, then back
            if (SwitchesFirst(k.change))
            {
                box->Send(std::string("/panning/type ") + (std::string(c.type) == "angular" ? "vbap" : "angular"));
                for (long b = 0; b < k.settling; ++b)
                    timedBlock();
            }
            for (long b = 0; b < k.reached; ++b)
            {
                switch (k.change)
                {
                case Change::Start:
                    if (b == 0)
                        box->RestartDsp();
                    break;
                case Change::Switch:
                    if (b == 0)
                        box->Send("/panning/type " + std::string(c.type));
                    break;
                case Change::Load:
                    if (b == 0)
                        box->Send(messages.loads[std::size_t(round) % messages.loads.size()]);
                    break;
                case Change::Move:
                    if (b == 0)
                        for (auto const& atoms : messages.moves[turn])
                            box->Send(atoms);
                    break;
                case Change::Turn:
                case Change::TurnMove:
                    box->Send("/reference/yaw " + std::to_string(++yaw % 360));
                    if (k.change == Change::TurnMove)
                        for (auto const& atoms : messages.moves[b % 2])
                            box->Send(atoms);
                    break;
                case Change::Clear:
                    if (b == 0)
                        box->Send(messages.clear);
                    break;
                case Change::Distance:
                    if (b == 0)
                        for (auto const& atoms : messages.farther[turn])
                            box->Send(atoms);
                    break;
                case Change::Preset:
                case Change::PresetSwitch:
                case Change::Recall:
                    if (b == 0)
                    {
                        box->Send(k.change == Change::Recall ? messages.recall : messages.preset);
                        // The file read and its lines queued, as the main thread does before
                        // the audio thread's next block.
                        while (maxsdk::host::mainThreadWorkDue())
                            maxsdk::host::serviceMainThread();
                    }
                    break;
                }
                reached.push_back(timedBlock());
            }
            for (long b = 0; b < k.settling; ++b)
                timedBlock();
            for (long b = 0; b < k.steady; ++b)
                steady.push_back(timedBlock());
        }
        if (fifo)
            maxhostbench::leaveFifo();
        benchmark::DoNotOptimize(box->Output(0));
    }
    std::sort(reached.begin(), reached.end());
    std::sort(steady.begin(), steady.end());
    state.counters["worst_us"] = 1e6 * reached.back();
    state.counters["p99_us"] = 1e6 * maxhostbench::quantile(reached, 0.99);
    state.counters["median_us"] = 1e6 * maxhostbench::quantile(reached, 0.5);
    state.counters["over"] = double(reached.end() - std::upper_bound(reached.begin(), reached.end(), budget));
    state.counters["blocks"] = double(reached.size());
    state.counters["steady_us"] = 1e6 * maxhostbench::quantile(steady, 0.5);
    state.counters["steady_worst_us"] = 1e6 * steady.back();
    state.counters["x_steady"] = maxhostbench::quantile(reached, 0.5) / maxhostbench::quantile(steady, 0.5);
    state.counters["budget_us"] = 1e6 * budget;
    state.counters["fifo"] = fifo ? 1.0 : 0.0;
}

// Every type with every change it takes ("load": the types that render from sets).
void ChangeCases(benchmark::internal::Benchmark* b)
{
    for (long t = 0; t < long(std::size(kPanningCases)); ++t)
        for (long k = 0; k < long(std::size(kChanges)); ++k)
            if (kChanges[k].change != Change::Load || IsWfs(kPanningCases[t]) || TakesHrtfSets(kPanningCases[t]))
                b->Args({t, k});
}

BENCHMARK(BM_ZorvoVerbChangeBlocks)
    ->ArgNames({"type", "change"})
    ->Apply(ChangeCases)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
