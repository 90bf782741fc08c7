/*
 * Renders silence: both processing calls ignore their inputs and mute the outputs, and a source
 * move computes nothing.
 */
#include "pan/VortaNullPanning.h"

namespace Vorta
{

NullPanning::NullPanning(unsigned int numInputs, unsigned int numOutputs) : Pan(numInputs, numOutputs, Type::Null)
{
}

NullPanning::~NullPanning() = default;

Pan* NullPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    return new NullPanning(numInputs, numOutputs);
}

void NullPanning::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& /*inputs*/)
{
    Mute(outputs);
}

void NullPanning::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& /*inputs*/)
{
    // Muting replaces the buffer's content, so what the outputs held before the call is not kept
    // as in a mix.
    Mute(outputs);
}

void NullPanning::updateSourcePosition(unsigned int /*index*/, zsp::Point3 const& /*localPosition*/,
                                       zsp::Immediateness const& /*immediateness*/)
{
}

} // namespace Vorta
