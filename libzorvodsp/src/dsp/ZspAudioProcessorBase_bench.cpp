// Per-block cost of the processor base around a processor that does nothing: the conversions
// from and to the host's doubles, the per-block decisions and the auto-mute bookkeeping.
// 64 samples, 8 channels in and out. Run:
//   build/bin/zorvodsp_bench --benchmark_filter=ProcessorBase
#include "dsp/ZspAudioProcessorWithAutoMute.h"
#include "math/ZspArray.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{

constexpr unsigned int kBaseChannels = 8;
constexpr unsigned int kBaseSamples = 64;

class Idle : public zsp::AudioProcessorWithAutoMute
{
public:
    Idle() : AudioProcessorWithAutoMute(kBaseChannels, kBaseChannels) { Configure(48000, kBaseSamples, true); }
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const&) override
    {
        benchmark::DoNotOptimize(outputs.GetChannel(0));
    }
};

struct HostBlocks
{
    // Contiguous: one block per side, as most hosts hand them; otherwise one vector per channel.
    HostBlocks(bool contiguous, double value)
    {
        in.assign(contiguous ? 1 : kBaseChannels, std::vector<double>(contiguous ? kBaseChannels * kBaseSamples : kBaseSamples, value));
        out.assign(contiguous ? 1 : kBaseChannels, std::vector<double>(contiguous ? kBaseChannels * kBaseSamples : kBaseSamples));
        for (unsigned int c = 0; c < kBaseChannels; ++c)
        {
            inPointers.push_back(contiguous ? in[0].data() + c * kBaseSamples : in[c].data());
            outPointers.push_back(contiguous ? out[0].data() + c * kBaseSamples : out[c].data());
        }
    }
    std::vector<std::vector<double>> in, out;
    std::vector<double const*> inPointers;
    std::vector<double*> outPointers;
};

void Run(benchmark::State& state, Idle& processor, HostBlocks& host)
{
    for (auto _ : state)
    {
        processor.Perform(host.outPointers.data(), kBaseChannels, host.inPointers.data(), kBaseChannels, kBaseSamples);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBaseChannels * kBaseSamples);
}

void ProcessorBase_Perform(benchmark::State& state)
{
    Idle processor;
    HostBlocks host(true, 0.5);
    Run(state, processor, host);
}
BENCHMARK(ProcessorBase_Perform);

void ProcessorBase_PerformSeparateHostChannels(benchmark::State& state)
{
    Idle processor;
    HostBlocks host(false, 0.5);
    Run(state, processor, host);
}
BENCHMARK(ProcessorBase_PerformSeparateHostChannels);

// The input conversion alone (one contiguous host block of 8 channels), plain and with the guard
// that Perform applies (non-finite samples read as 0, the others held within kLargestInput).
template <void (*Convert)(float*, double const*, unsigned long)>
void ProcessorBase_Conversion(benchmark::State& state)
{
    HostBlocks host(true, 0.5);
    std::vector<float> converted(kBaseChannels * kBaseSamples);
    for (auto _ : state)
    {
        Convert(converted.data(), host.inPointers[0], kBaseChannels * kBaseSamples);
        benchmark::DoNotOptimize(converted.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBaseChannels * kBaseSamples);
}
BENCHMARK(ProcessorBase_Conversion<zsp::Array::DoubleToSingle>)->Name("ProcessorBase_InputConversion");
void GuardedConversion(float* d, double const* s, unsigned long n)
{
    zsp::Array::DoubleToSingleWithin(d, s, n, zsp::AudioProcessorBase::kLargestInput);
}
BENCHMARK(ProcessorBase_Conversion<GuardedConversion>)->Name("ProcessorBase_InputConversionGuarded");

// Auto-mute on: signal stops each scan at the first sample, silence reads every sample.
void ProcessorBase_PerformAutoMuteSignal(benchmark::State& state)
{
    Idle processor;
    processor.SetAutoMuteThreshold(std::chrono::duration<double>(20.0));
    HostBlocks host(true, 0.5);
    Run(state, processor, host);
}
BENCHMARK(ProcessorBase_PerformAutoMuteSignal);

void ProcessorBase_PerformAutoMuteSilence(benchmark::State& state)
{
    Idle processor;
    processor.SetAutoMuteThreshold(std::chrono::duration<double>(20.0));
    HostBlocks host(true, 0.0);
    Run(state, processor, host);
}
BENCHMARK(ProcessorBase_PerformAutoMuteSilence);

void ProcessorBase_PerformMuted(benchmark::State& state)
{
    Idle processor;
    processor.MuteDsp(true);
    HostBlocks host(true, 0.5);
    Run(state, processor, host);
}
BENCHMARK(ProcessorBase_PerformMuted);

void ProcessorBase_PerformBypassed(benchmark::State& state)
{
    Idle processor;
    processor.BypassDsp(true);
    HostBlocks host(true, 0.5);
    Run(state, processor, host);
}
BENCHMARK(ProcessorBase_PerformBypassed);

} // namespace
