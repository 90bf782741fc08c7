// Test aids of the audio processor's message queue: a gain processor that records what its
// messages saw, and a host that runs it block by block with 64-bit buffers.
#pragma once

#include "common/ZspExceptions.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace zsp::testing
{

// Output k = input k × gain. "/gain" sets the gain; "/fail" throws; "/panic" throws a value
// that is not a standard exception. Records per block the gain seen at the start and the end
// of Process and the activity of inlet 0, and for each "/value" the block it ran before and
// whether Process was running then.
class GainProcessor : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    GainProcessor(unsigned int channels = 2) : AudioProcessorWithOscInAudioInterrupt(channels, channels)
    {
        values.reserve(100000);
        activity.reserve(100000);
    }

    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override
    {
        inProcess = true;
        float const g = gain;
        activity.push_back(IsInletActive(0));
        for (unsigned int c = 0; c < outputs.GetNumChannels(); ++c)
            for (unsigned long i = 0; i < outputs.GetNumSamples(); ++i)
                outputs.GetChannel(c)[i] = inputs.GetChannel(c)[i] * g;
        if (g != gain)
            ++changedInsideBlock;
        ++blocks;
        inProcess = false;
    }

    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override
    {
        if (processCommonAndDspMessage(message, flag))
            return true;
        if (message.PatternMatches(m_gain) && message.CheckArgumentsFormat("n", true))
        {
            gain = static_cast<float>(message.GetArgument(0).GetValueAsDouble());
            return true;
        }
        if (message.PatternMatches(m_value) && message.CheckArgumentsFormat("i", true))
        {
            values.push_back({message.GetArgument(0).GetInt32(), blocks.load(), inProcess.load(),
                              std::this_thread::get_id()});
            return true;
        }
        if (message.PatternMatches("/fail"))
            throw zsp::Exception(String("no such thing"), ZSP_HERE);
        if (message.PatternMatches("/panic"))
            throw 42;
        return false;
    }

    zsp::OscDocumentation getOscDocumentation() const override
    {
        zsp::OscDocumentation documentation;
        documentation.Add(zsp::OscAddressPattern("/gain"), 'n', "the gain", "gain");
        return documentation;
    }
    OscBundle getCurrentStateAsOscBundle() const override
    {
        OscBundle state;
        state.AddNewMessage(m_gain, static_cast<double>(gain));
        return state;
    }
    bool supportsOscDspMessages() const override { return withDsp; }
    unsigned int getLatencyInSamples() const override { return latency; }
    void clearState() override { ++clears; }

    struct Value
    {
        int value;
        long block;
        bool duringProcess;
        std::thread::id thread;
    };

    float gain = 1;
    unsigned int latency = 0;
    bool withDsp = true;
    int clears = 0;
    std::atomic<long> blocks{0};
    std::atomic<bool> inProcess{false};
    long changedInsideBlock = 0;
    std::vector<bool> activity;
    std::vector<Value> values;

private:
    zsp::OscAddress const m_gain{"/gain"};
    zsp::OscAddress const m_value{"/value"};
};

// The host's 64-bit blocks, one vector per channel.
struct InterruptHost
{
    InterruptHost(unsigned int channels, unsigned int samples)
        : in(channels, std::vector<double>(samples)), out(channels, std::vector<double>(samples)), numSamples(samples)
    {
        for (unsigned int c = 0; c < channels; ++c)
        {
            inPointers.push_back(in[c].data());
            outPointers.push_back(out[c].data());
        }
    }
    void Run(zsp::AudioProcessorBase& processor, double value)
    {
        for (auto& channel : in)
            std::fill(channel.begin(), channel.end(), value);
        processor.Perform(outPointers.data(), static_cast<unsigned int>(out.size()), inPointers.data(),
                          static_cast<unsigned int>(in.size()), numSamples);
    }
    double Out(unsigned int channel = 0, unsigned int sample = 0) const { return out[channel][sample]; }

    std::vector<std::vector<double>> in, out;
    std::vector<double const*> inPointers;
    std::vector<double*> outPointers;
    unsigned int numSamples;
};

} // namespace zsp::testing
