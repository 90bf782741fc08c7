// Costs of the OSC layer of a processor: a block with an empty queue (64 samples, 8 channels,
// next to the same processor without the OSC layer), and the dispatch of one message through
// a handler that tests 36 addresses in turn, at once or queued and run by the next block. Run:
//   build/bin/zorvodsp_bench --benchmark_filter=OscProcessor
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr unsigned int kChannels = 8;
constexpr unsigned int kSamples = 64;
constexpr int kAddresses = 36;

void Copy(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    for (unsigned int c = 0; c < outputs.GetNumChannels(); ++c)
        for (unsigned long i = 0; i < outputs.GetNumSamples(); ++i)
            outputs.GetChannel(c)[i] = inputs.GetChannel(c)[i];
}

class Plain : public zsp::AudioProcessorWithAutoMute
{
public:
    Plain() : AudioProcessorWithAutoMute(kChannels, kChannels) { Configure(48000, kSamples, true); }
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override
    {
        Copy(outputs, inputs);
    }
};

// "/param/1" ... "/param/36" as separate literal addresses, each holding one float.
class ManyAddresses : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    ManyAddresses() : AudioProcessorWithOscInAudioInterrupt(kChannels, kChannels)
    {
        Configure(48000, kSamples, true);
        for (int i = 0; i < kAddresses; ++i)
            m_addresses.emplace_back(zsp::String("/param" + std::to_string(i + 1)));
        m_values.assign(kAddresses, 0.0f);
    }
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override
    {
        Copy(outputs, inputs);
    }
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override
    {
        if (processCommonAndDspMessage(message, flag))
            return true;
        if (!message.CheckArgumentsFormat("n", true))
            return false;
        for (int i = 0; i < kAddresses; ++i)
            if (message.PatternMatches(m_addresses[static_cast<std::size_t>(i)]))
            {
                m_values[static_cast<std::size_t>(i)] = static_cast<float>(message.GetArgument(0).GetValueAsDouble());
                return true;
            }
        return false;
    }

private:
    std::vector<zsp::OscAddress> m_addresses;
    std::vector<float> m_values;
};

struct InterruptHostBlocks
{
    InterruptHostBlocks() : in(kChannels * kSamples, 0.5), out(kChannels * kSamples)
    {
        for (unsigned int c = 0; c < kChannels; ++c)
        {
            inPointers.push_back(in.data() + c * kSamples);
            outPointers.push_back(out.data() + c * kSamples);
        }
    }
    void Run(zsp::AudioProcessorBase& processor)
    {
        processor.Perform(outPointers.data(), kChannels, inPointers.data(), kChannels, kSamples);
    }
    std::vector<double> in, out;
    std::vector<double const*> inPointers;
    std::vector<double*> outPointers;
};

zsp::OscMessage ParameterMessage(int index)
{
    zsp::OscMessage message{zsp::OscAddressPattern(zsp::String("/param" + std::to_string(index)))};
    message.Add(0.5f);
    return message;
}

void OscProcessor_BlockWithoutOscLayer(benchmark::State& state)
{
    Plain processor;
    InterruptHostBlocks host;
    for (auto _ : state)
    {
        host.Run(processor);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(OscProcessor_BlockWithoutOscLayer);

void OscProcessor_BlockWithEmptyQueue(benchmark::State& state)
{
    ManyAddresses processor;
    InterruptHostBlocks host;
    for (auto _ : state)
    {
        host.Run(processor);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(OscProcessor_BlockWithEmptyQueue);

// Direct dispatch (audio off): the first, the middle and the last of the 36 addresses, and a
// "/dsp" message answered before them.
void OscProcessor_DispatchAtOnce(benchmark::State& state)
{
    ManyAddresses processor;
    zsp::OscMessage const message =
        state.range(0) > 0 ? ParameterMessage(static_cast<int>(state.range(0))) : zsp::OscMessage::CreateFromText("/dsp/mute 0");
    for (auto _ : state)
        benchmark::DoNotOptimize(processor.ProcessOsc(message, zsp::MessageFlag::kNotify, false));
}
BENCHMARK(OscProcessor_DispatchAtOnce)->Arg(1)->Arg(18)->Arg(36)->Arg(0);

// Audio on: the sender's copy into the queue, then the block that runs it.
void OscProcessor_DispatchQueuedThenBlock(benchmark::State& state)
{
    ManyAddresses processor;
    InterruptHostBlocks host;
    zsp::OscMessage const message = ParameterMessage(kAddresses);
    for (auto _ : state)
    {
        processor.ProcessOsc(message, zsp::MessageFlag::kNotify, true);
        host.Run(processor);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(OscProcessor_DispatchQueuedThenBlock);

} // namespace
