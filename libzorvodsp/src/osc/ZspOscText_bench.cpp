// OSC messages from outside, as long as they come: a text line of N numbers (a preset line, a
// script line) and a binary message of N floats, parsed whole or refused (500 000 numbers are
// beyond the limits), and an address of N parts. The time per argument shows whether a parser's
// work grows faster than its input. Run (a refusal logs its exception to standard error):
//   build/bin/zorvodsp_bench --benchmark_filter=OscLong 2>/dev/null
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInputStream.h"
#include "osc/ZspOscMessage.h"
#include "osc/ZspOscOutputStream.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <string>
#include <vector>

namespace
{

std::string LongLine(long numbers)
{
    std::string line = "/speakers/aed";
    for (long i = 0; i < numbers; ++i)
        line += i % 2 == 0 ? " 1.5" : " -30";
    return line;
}

void BM_OscLongTextLine(benchmark::State& state)
{
    zsp::String const line(LongLine(state.range(0)));
    for (auto _ : state)
    {
        try
        {
            benchmark::DoNotOptimize(zsp::OscMessage::CreateFromText(line));
        }
        catch (std::exception const&)
        {
            // refused: the time to refuse is what is measured
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(line.Length()));
}
BENCHMARK(BM_OscLongTextLine)->Arg(1000)->Arg(8000)->Arg(64000)->Arg(500000)->Unit(benchmark::kMillisecond);

void BM_OscLongBinaryMessage(benchmark::State& state)
{
    zsp::OscMessage message{zsp::OscAddressPattern("/speakers/aed")};
    for (long i = 0; i < state.range(0); ++i)
        message.Add(1.5f);
    zsp::OscOutputStream stream;
    stream.WriteMessage(message);
    std::vector<char> const bytes(stream.GetData(), stream.GetData() + stream.GetDataSize());
    for (auto _ : state)
    {
        try
        {
            benchmark::DoNotOptimize(zsp::OscBundle::CreateFromData(bytes.data(), bytes.size()));
        }
        catch (std::exception const&)
        {
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OscLongBinaryMessage)->Arg(1000)->Arg(8000)->Arg(64000)->Arg(500000)->Unit(benchmark::kMillisecond);

// A new address each time (a parsed one is only looked up): N parts, the last one new, so that
// every text a trim would leave is new too.
void BM_OscLongAddress(benchmark::State& state)
{
    long round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::string text;
        for (long i = 1; i < state.range(0); ++i)
            text += "/a";
        text += "/r" + std::to_string(round++);
        zsp::String const address(text);
        state.ResumeTiming();
        try
        {
            benchmark::DoNotOptimize(zsp::OscAddressPattern(address));
        }
        catch (std::exception const&)
        {
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OscLongAddress)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
