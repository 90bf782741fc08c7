// Runs N independent instances of a mono block, one per channel: input channel i goes through
// instance i to output channel i. The Multi* blocks derive from it and add the setters that
// reach the instances (all alike or per channel).
//
// Requirements on T: an audio processor with one input and one output, default-constructible
// unless the derived class overrides createNewProcessor(), offering the per-channel block routine
//     void Process(float* output, float const* input, unsigned long numFrames);
// which runs on raw sample pointers so that no per-channel buffer objects are built in the
// audio thread.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

#include <algorithm>
#include <cstring>

namespace zsp
{

template <typename T>
class MultichannelProcessor : public AudioProcessorWithOscInAudioInterrupt
{
public:
    explicit MultichannelProcessor(unsigned int numChannels)
        : AudioProcessorWithOscInAudioInterrupt(numChannels, numChannels)
    {
        // Virtual dispatch is still the template's here: derived constructors adjust the
        // instances afterwards.
        MultichannelProcessor::SetNumChannels(numChannels);
    }

    ~MultichannelProcessor() override { deleteFrom(0); }

    virtual void SetNumChannels(unsigned int numChannels)
    {
        unsigned long const current = processors.Size();
        if (numChannels > current)
        {
            processors.Resize(numChannels);
            for (unsigned long j = current; j < numChannels; ++j)
            {
                delete processors[j];
                processors[j] = nullptr;
                processors[j] = createNewProcessor();
            }
            double const rate = GetSamplerate() > 0.0 ? GetSamplerate() : 44100.0;
            unsigned int const blockSize = GetMaxBlockSize() != 0 ? GetMaxBlockSize() : 512u;
            for (unsigned long j = current; j < numChannels; ++j)
            {
                processors[j]->SetSamplerate(rate);
                processors[j]->SetMaxBlockSize(blockSize);
                processors[j]->Clear();
            }
        }
        else if (numChannels < current)
        {
            deleteFrom(numChannels);
            processors.Resize(numChannels);
        }
        SetNumInputs(numChannels);
        SetNumOutputs(numChannels);
        numChannelsChanged();
    }

    unsigned int GetNumChannels() const noexcept { return static_cast<unsigned int>(processors.Size()); }
    // Channel index below GetNumChannels().
    T& GetChannelProcessor(unsigned int channel) noexcept { return *processors[channel]; }

    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override
    {
        unsigned long const numChannels =
            std::min<unsigned long>({processors.Size(), outputs.GetNumChannels(), inputs.GetNumChannels()});
        unsigned long const numFrames = inputs.GetNumSamples();
        for (unsigned int i = 0; i < numChannels; ++i)
        {
            T& processor = *processors[i];
            float* out = outputs.GetChannel(i);
            float const* in = inputs.GetChannel(i);
            if (processor.IsMuted() || !IsChannelConnected(i) || (skipsInactiveInlets() && !IsInletActive(i)))
            {
                if (outputs.GetNumSamples() != 0)
                    std::memset(out, 0, outputs.GetNumSamples() * sizeof(float));
            }
            else if (processor.IsBypassed())
            {
                if (out != in && numFrames != 0)
                    std::memmove(out, in, numFrames * sizeof(float));
            }
            else
            {
                processor.Process(out, in, numFrames);
            }
        }
    }

protected:
    // True for blocks whose output dies out with their input (filters whose state decays within
    // the auto-mute attack time): an inlet that auto-mute holds inactive, having carried only
    // zeros for that time, is skipped and its output is silence. False (the default) for blocks
    // that go on sounding or counting after their input stops (delays, ramps).
    virtual bool skipsInactiveInlets() const noexcept { return false; }

    // A new instance owned by the caller, with the block's default parameters.
    virtual T* createNewProcessor() { return new T(); }

    // Called at the end of every SetNumChannels.
    virtual void numChannelsChanged() {}

    void setSamplerate(double samplerate) override
    {
        for (unsigned long i = 0; i < processors.Size(); ++i)
            processors[i]->SetSamplerate(samplerate);
    }

    void setMaxBlockSize(unsigned int maxBlockSize) override
    {
        for (unsigned long i = 0; i < processors.Size(); ++i)
            processors[i]->SetMaxBlockSize(maxBlockSize);
    }

    void clearState() override
    {
        for (unsigned long i = 0; i < processors.Size(); ++i)
            processors[i]->Clear();
    }

    // The slowest instance; instances are not aligned against each other.
    unsigned int getLatencyInSamples() const override
    {
        unsigned int latency = 0;
        for (unsigned long i = 0; i < processors.Size(); ++i)
            latency = std::max(latency, processors[i]->GetLatencyInSamples());
        return latency;
    }

    // One instance per channel, in channel order, owned by this processor.
    Vector<T*> processors;

private:
    void deleteFrom(unsigned long first)
    {
        for (unsigned long j = first; j < processors.Size(); ++j)
        {
            delete processors[j];
            processors[j] = nullptr;
        }
    }
};

} // namespace zsp
