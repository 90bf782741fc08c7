// Address lookups and matches as message handlers make them on every message. Run:
//   build/bin/zorvodsp_bench --benchmark_filter=OscAddress
#include "osc/ZspOscAddressMap.h"
#include "osc/ZspOscMessage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// A map holding a realistic vocabulary: numbered sources and speakers, and common words.
void FillGlobalMap()
{
    static bool const filled = [] {
        zsp::OscAddressMap& map = zsp::OscAddressMap::GetGlobalSymbols();
        for (int i = 1; i <= 250; ++i)
        {
            map.Insert(zsp::String("/source/" + std::to_string(i) + "/xyz"));
            map.Insert(zsp::String("/speaker/" + std::to_string(i) + "/aed"));
        }
        for (char const* text : {"/dsp/mute", "/dsp/bypass", "/reverb/tr0", "/preset/load", "/post/state"})
            map.Insert(zsp::String(text));
        return true;
    }();
    benchmark::DoNotOptimize(filled);
}

// A known literal text: one hash of the text and one probe, no lock, no allocation.
void BM_OscAddressMapLookup(benchmark::State& state)
{
    FillGlobalMap();
    zsp::OscAddressMap& map = zsp::OscAddressMap::GetGlobalSymbols();
    for (auto _ : state)
        benchmark::DoNotOptimize(map["/source/117/xyz"].GetHash());
}
BENCHMARK(BM_OscAddressMapLookup);

// Parsing the same text instead, as a handler without the map would.
void BM_OscAddressParse(benchmark::State& state)
{
    FillGlobalMap();
    for (auto _ : state)
        benchmark::DoNotOptimize(zsp::OscAddress("/source/117/xyz").GetHash());
}
BENCHMARK(BM_OscAddressParse);

// A handler testing one literal address: the lookup and one hash comparison.
void BM_OscAddressMatchLiteral(benchmark::State& state)
{
    FillGlobalMap();
    zsp::OscMessage const message{zsp::OscAddressPattern("/source/117/xyz")};
    for (auto _ : state)
        benchmark::DoNotOptimize(message.PatternMatches("/source/117/xyz"));
}
BENCHMARK(BM_OscAddressMatchLiteral);

// A handler testing a pattern with wildcards: part by part through the matcher.
void BM_OscAddressMatchWildcards(benchmark::State& state)
{
    FillGlobalMap();
    zsp::OscMessage const message{zsp::OscAddressPattern("/source/[100-199]/{xyz,aed}")};
    for (auto _ : state)
        benchmark::DoNotOptimize(message.PatternMatches("/source/117/xyz"));
}
BENCHMARK(BM_OscAddressMatchWildcards);

} // namespace
