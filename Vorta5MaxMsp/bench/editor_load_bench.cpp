// The editor vorta5.zorvoverb's preset load against its export, as maxhost runs them: a box whose
// scene holds N anchors (about twelve state messages each) exports its preset to a text file,
// and a new box loads it; both through the host's main-thread queue. Anchor: the export of the
// same state in the same run, in alternating turns. `load_per_export` is the median over the
// turns of load time over export time; the Big-O rows fit the load time over N (a linear load
// gives N, with a small RMS). Then the patcher's save and reopening against the same export.
// With ZORVO_BENCH_LARGEST_STATE=1, also the largest state the editor
// saves (every element kind at its largest count: about 2.6 million messages, 120 MB of text and
// 7 GB of memory a box), one turn. Needs an X display (xvfb-run -a).
#include "ZorvoVerbBox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace
{

using zorvoverbbench::ExternalClass;
using zorvoverbbench::Parse;
using zorvoverbbench::Send;

// One editor box, freed with its window at the end of its scope.
class EditorBox
{
public:
    // `saved`: the box dictionary of an earlier box, as a patcher reopened hands it over.
    explicit EditorBox(std::string const& text = "", t_dictionary* saved = nullptr)
    {
        std::string error;
        object = maxsdk::host::newObject(ExternalClass("vorta5.zorvoverb"), Parse(text), error, saved);
        if (object == nullptr)
            throw std::runtime_error(error);
        Pump(); // the creation's deferred bang
    }
    ~EditorBox() { maxsdk::host::freeObject(object); }
    EditorBox(EditorBox const&) = delete;
    EditorBox& operator=(EditorBox const&) = delete;

    // The message, then the main-thread work it queued (a preset's file work is done there).
    void Run(std::string const& text) const
    {
        Send(object, text);
        Pump();
    }
    // The patcher saved: the box dictionary the object fills (the caller frees it).
    t_dictionary* Save() const
    {
        t_dictionary* const box = dictionary_new();
        object_method(object, gensym("appendtodictionary"), box);
        return box;
    }
    static void Pump()
    {
        while (maxsdk::host::serviceMainThread() > 0)
        {
        }
    }

private:
    t_object* object = nullptr;
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// A benchmark's files and the editor's error lines: a folder of its own for the files (removed at
// the end), and every console line that says "error" kept, so that a run the editor refused is
// reported as such rather than timed.
class BenchFiles
{
public:
    explicit BenchFiles(std::string const& name)
        : folder(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        maxsdk::host::setLineSink([this](std::string_view line) {
            if (line.find("error") != std::string_view::npos)
                posts += std::string(line) + "\n";
        });
        std::filesystem::create_directories(folder);
    }
    ~BenchFiles() { Close(); }
    BenchFiles(BenchFiles const&) = delete;
    BenchFiles& operator=(BenchFiles const&) = delete;

    std::string File(std::string const& name) const { return (folder / name).string(); }
    // Ends the run's files; false (the benchmark skipped with the editor's errors) when it posted any.
    bool Close(benchmark::State* state = nullptr)
    {
        if (closed)
            return true;
        closed = true;
        maxsdk::host::setLineSink([](std::string_view) {});
        std::filesystem::remove_all(folder);
        if (posts.empty())
            return true;
        if (state != nullptr)
            state->SkipWithError(("the editor posted errors: " + posts.substr(0, 400)).c_str());
        return false;
    }

private:
    std::filesystem::path folder;
    std::string posts;
    bool closed = false;
};

void BM_EditorPresetLoadAgainstExport(benchmark::State& state)
{
    long const anchors = long(state.range(0));
    BenchFiles files("editor_load_bench");
    std::string const file = files.File("anchors.txt");

    EditorBox source;
    source.Run("/viewer/anchor/number " + std::to_string(anchors));
    std::vector<double> loads, exports, ratios;
    bool exportFirst = true;
    for (auto _ : state)
    {
        double exportSeconds = 0.0;
        double loadSeconds = 0.0;
        auto timeExport = [&] {
            auto const start = std::chrono::steady_clock::now();
            source.Run("/preset/export " + file);
            exportSeconds = Seconds(start);
        };
        auto timeLoad = [&] {
            EditorBox target;
            auto const start = std::chrono::steady_clock::now();
            target.Run("/preset/load " + file);
            loadSeconds = Seconds(start);
        };
        if (exportFirst)
        {
            timeExport();
            timeLoad();
        }
        else
        {
            // The file of the earlier turn is loaded, then written again.
            timeLoad();
            timeExport();
        }
        exportFirst = !exportFirst;
        state.SetIterationTime(loadSeconds);
        loads.push_back(loadSeconds);
        exports.push_back(exportSeconds);
        ratios.push_back(loadSeconds / exportSeconds);
    }
    if (!files.Close(&state))
        return;
    state.counters["load_ms"] = Median(loads) * 1e3;
    state.counters["export_ms"] = Median(exports) * 1e3;
    state.counters["load_per_export"] = Median(ratios);
    state.SetComplexityN(anchors);
}
BENCHMARK(BM_EditorPresetLoadAgainstExport)
    ->RangeMultiplier(2)
    ->Range(1024, 8192)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The patcher's form of the same state ("@embed 1"): the save into the box dictionary, and the
// reopening, a new box made from that dictionary (its state restored, the queue run), against the
// export of the same run. The box freed before a reopening is timed apart (`free_ms`).
void BM_EditorReopenAgainstExport(benchmark::State& state)
{
    long const anchors = long(state.range(0));
    BenchFiles files("editor_reopen_bench");
    std::string const file = files.File("anchors.txt");
    EditorBox source("@embed 1");
    source.Run("/viewer/anchor/number " + std::to_string(anchors));
    std::vector<double> exports, saves, reopens, frees, ratios;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        source.Run("/preset/export " + file);
        double const exportSeconds = Seconds(start);
        start = std::chrono::steady_clock::now();
        t_dictionary* const box = source.Save();
        double const saveSeconds = Seconds(start);
        start = std::chrono::steady_clock::now();
        auto reopened = std::make_unique<EditorBox>("@embed 1", box);
        double const reopenSeconds = Seconds(start);
        start = std::chrono::steady_clock::now();
        reopened.reset();
        double const freeSeconds = Seconds(start);
        maxsdk::host::freeDictionaryTree(box);
        state.SetIterationTime(reopenSeconds);
        exports.push_back(exportSeconds);
        saves.push_back(saveSeconds);
        reopens.push_back(reopenSeconds);
        frees.push_back(freeSeconds);
        ratios.push_back(reopenSeconds / exportSeconds);
    }
    if (!files.Close(&state))
        return;
    state.counters["export_ms"] = Median(exports) * 1e3;
    state.counters["save_ms"] = Median(saves) * 1e3;
    state.counters["reopen_ms"] = Median(reopens) * 1e3;
    state.counters["free_ms"] = Median(frees) * 1e3;
    state.counters["reopen_per_export"] = Median(ratios);
    state.SetComplexityN(anchors);
}
BENCHMARK(BM_EditorReopenAgainstExport)
    ->RangeMultiplier(2)
    ->Range(1024, 8192)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Every element kind of the scene at its largest count, as the reference pages give them.
std::vector<std::string> const kLargestScene{
    "/viewer/source/number 512",       "/viewer/stereo/number 512",    "/viewer/speaker/number 2048",
    "/viewer/subwoofer/number 32",     "/viewer/hoa/number 512",       "/viewer/phone/number 2048",
    "/viewer/eigenmike/number 128",    "/viewer/microphone/number 512", "/viewer/anchor/number 32768",
    "/viewer/multi/number 512",        "/viewer/multi/*/numchannels 256", "/viewer/area/number 512",
    "/viewer/area/*/vertex/number 256"};

void BM_EditorLargestStateLoadAgainstExport(benchmark::State& state)
{
    BenchFiles files("editor_largest_bench");
    std::string const file = files.File("largest.txt");
    double exportSeconds = 0.0;
    double loadSeconds = 0.0;
    for (auto _ : state)
    {
        {
            EditorBox source;
            for (std::string const& message : kLargestScene)
                source.Run(message);
            auto const start = std::chrono::steady_clock::now();
            source.Run("/preset/export " + file);
            exportSeconds = Seconds(start);
        } // one box at a time: each holds about 7 GB
        EditorBox target;
        auto const start = std::chrono::steady_clock::now();
        target.Run("/preset/load " + file);
        loadSeconds = Seconds(start);
        state.SetIterationTime(loadSeconds);
    }
    state.counters["file_MB"] = double(std::filesystem::file_size(file)) / 1e6;
    if (!files.Close(&state))
        return;
    state.counters["load_s"] = loadSeconds;
    state.counters["export_s"] = exportSeconds;
    state.counters["load_per_export"] = loadSeconds / exportSeconds;
}

bool const largestRegistered = [] {
    char const* const wanted = std::getenv("ZORVO_BENCH_LARGEST_STATE");
    if (wanted != nullptr && std::string(wanted) == "1")
        benchmark::RegisterBenchmark("BM_EditorLargestStateLoadAgainstExport", BM_EditorLargestStateLoadAgainstExport)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    return true;
}();

} // namespace
