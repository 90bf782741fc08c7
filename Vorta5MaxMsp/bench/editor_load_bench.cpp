// The editor vorta5.zorvoverb's preset load against its export, as maxhost runs them: a box whose
// scene holds N anchors (about twelve state messages each) exports its preset to a text file,
// and a new box loads it; both through the host's main-thread queue. Anchor: the export of the
// same state in the same run, in alternating turns. `load_per_export` is the median over the
// turns of load time over export time; the Big-O rows fit the load time over N (a linear load
// gives N, with a small RMS). With ZORVO_BENCH_LARGEST_STATE=1, also the largest state the editor
// saves (every element kind at its largest count: about 2.6 million messages, 120 MB of text and
// 7 GB of memory a box), one turn. Needs an X display (xvfb-run -a).
#include "ZorvoVerbBox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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
    EditorBox()
    {
        std::string error;
        object = maxsdk::host::newObject(ExternalClass("vorta5.zorvoverb"), Parse(""), error);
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

void BM_EditorPresetLoadAgainstExport(benchmark::State& state)
{
    long const anchors = long(state.range(0));
    std::string posts;
    maxsdk::host::setLineSink([&posts](std::string_view line) {
        if (line.find("error") != std::string_view::npos)
            posts += std::string(line) + "\n";
    });
    std::filesystem::path const folder =
        std::filesystem::temp_directory_path() / ("editor_load_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string const file = (folder / "anchors.txt").string();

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
    maxsdk::host::setLineSink([](std::string_view) {});
    std::filesystem::remove_all(folder);
    if (!posts.empty())
    {
        state.SkipWithError(("the editor posted errors: " + posts.substr(0, 400)).c_str());
        return;
    }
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

// Every element kind of the scene at its largest count, as the reference pages give them.
std::vector<std::string> const kLargestScene{
    "/viewer/source/number 512",       "/viewer/stereo/number 512",    "/viewer/speaker/number 2048",
    "/viewer/subwoofer/number 32",     "/viewer/hoa/number 512",       "/viewer/phone/number 2048",
    "/viewer/eigenmike/number 128",    "/viewer/microphone/number 512", "/viewer/anchor/number 32768",
    "/viewer/multi/number 512",        "/viewer/multi/*/numchannels 256", "/viewer/area/number 512",
    "/viewer/area/*/vertex/number 256"};

void BM_EditorLargestStateLoadAgainstExport(benchmark::State& state)
{
    std::string posts;
    maxsdk::host::setLineSink([&posts](std::string_view line) {
        if (line.find("error") != std::string_view::npos)
            posts += std::string(line) + "\n";
    });
    std::filesystem::path const folder =
        std::filesystem::temp_directory_path() / ("editor_largest_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string const file = (folder / "largest.txt").string();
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
    maxsdk::host::setLineSink([](std::string_view) {});
    state.counters["file_MB"] = double(std::filesystem::file_size(file)) / 1e6;
    std::filesystem::remove_all(folder);
    if (!posts.empty())
    {
        state.SkipWithError(("the editor posted errors: " + posts.substr(0, 400)).c_str());
        return;
    }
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
