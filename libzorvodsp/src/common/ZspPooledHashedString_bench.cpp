// Pooled token lookups, as the audio thread makes them on every OSC message. Run:
//   build/bin/zorvodsp_bench --benchmark_filter=Pooled
#include "common/ZspPooledHashedString.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// A pool holding a realistic vocabulary: common words and numbered sources and speakers.
void FillGlobalPool()
{
    static bool const filled = [] {
        for (int i = 1; i <= 250; ++i)
            zsp::PooledHashedStringArray::TokeniseOsc(zsp::String("/source/" + std::to_string(i) + "/xyz"));
        zsp::PooledHashedStringArray::TokeniseOsc(zsp::String("/speaker/aed/reverb/tr0/early/cluster/direct/room/air"));
        return true;
    }();
    benchmark::DoNotOptimize(filled);
}

// The text of every token of a parsed address, through the pool.
void BM_PooledLookup(benchmark::State& state)
{
    FillGlobalPool();
    zsp::PooledHashedStringArray const address = zsp::PooledHashedStringArray::TokeniseOsc(zsp::String("/source/117/xyz"));
    for (auto _ : state)
        for (unsigned long i = 0; i < address.Size(); ++i)
            benchmark::DoNotOptimize(address[i].Length());
    state.SetItemsProcessed(state.iterations() * static_cast<long>(address.Size()));
}
BENCHMARK(BM_PooledLookup);

// Appending an already pooled token: one hash and one probe, no pool insertion.
void BM_PooledPushBackKnownToken(benchmark::State& state)
{
    FillGlobalPool();
    zsp::PooledHashedStringArray list;
    list.Reserve(64);
    for (auto _ : state)
    {
        list.Clear();
        list.PushBack("source");
        list.PushBack("117");
        list.PushBack("xyz");
        benchmark::DoNotOptimize(list.GetHashes().Data());
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_PooledPushBackKnownToken);

// Parsing an address whose tokens are all pooled (the list's own allocation included).
void BM_PooledTokeniseKnownAddress(benchmark::State& state)
{
    FillGlobalPool();
    zsp::String const text("/source/117/xyz");
    for (auto _ : state)
        benchmark::DoNotOptimize(zsp::PooledHashedStringArray::TokeniseOsc(text).Size());
}
BENCHMARK(BM_PooledTokeniseKnownAddress);

} // namespace
