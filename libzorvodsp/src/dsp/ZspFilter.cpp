/*
 * Routes buffer-level calls to the pointer-level overloads that derived filters implement, once
 * connection and channel counts allow it.
 */
#include "dsp/ZspFilter.h"

namespace zsp
{

Filter::Filter() : AudioProcessorWithOscInAudioInterrupt(1, 1) {}

Filter::~Filter() = default;

void Filter::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    if (IsChannelConnected(0) && outputs.GetNumChannels() > 0 && inputs.GetNumChannels() > 0)
        Process(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
    else
        outputs.Zero();
}

void Filter::ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    // No else branch is needed: a disconnected filter contributes nothing to a sum.
    if (IsChannelConnected(0) && outputs.GetNumChannels() > 0 && inputs.GetNumChannels() > 0)
        ProcessAdding(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
}

} // namespace zsp
