/*
 * Filters a block into a member buffer, then pans or sums that buffer into the outputs. Process
 * and ProcessAdding both start with lowPassInto, which refills the shared buffer and advances the
 * filter's state, so a block should go through just one of them. With two or more outputs,
 * positions and layouts are forwarded to the inner panner, whose gains shape the result; with one
 * output they are dropped and the sum ignores them. Methods that use the inner panner test it for
 * null first.
 */
#include "pan/VortaSubwoofersPanning.h"

#include "pan/VortaAmplitudePanning.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaVbap2DPanning.h"

#include <algorithm>

namespace Vorta
{

Pan* SubwoofersPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs == 0)
        return new NullPanning(numInputs, 0);
    return new SubwoofersPanning(numInputs, numOutputs);
}

SubwoofersPanning::SubwoofersPanning(unsigned int numInputs, unsigned int numOutputs)
    : Pan(numInputs, numOutputs, Type::Subwoofers), lowPass(numInputs, 1),
      filtered(numInputs, zsp::AudioProcessorBase::kDefaultMaxBlockSize)
{
    filteredBlock.Resize(numInputs, 0); // the channel table, once: blocks only change its length
    // One subwoofer needs no panning; the inner panner then has two outputs and stays idle.
    std::unique_ptr<Pan> inner(
        Pan::Create(numInputs, numOutputs >= 3 ? numOutputs : 2, Type::Vbap2D, Pan::DefaultSubType));
    // The factory returns the base type, so the cast checks what was made. On success ownership
    // moves from the base pointer to innerPanner; on failure `inner` still owns the object and
    // deletes it, and innerPanner stays null.
    if (auto* vbap = dynamic_cast<Vbap2DPanning*>(inner.get()))
    {
        inner.release();
        innerPanner.reset(vbap);
    }
    for (unsigned int c = 0; c < numInputs; ++c)
    {
        lowPass.SetFilterType(c, 0, zsp::BiquadCookbook::Type::LowPass, zsp::Immediateness::Ramped);
        lowPass.SetQ(c, 0, CrossoverQ, zsp::Immediateness::Ramped);
        lowPass.SetdBGain(c, 0, 0.0, zsp::Immediateness::Ramped);
    }
    for (unsigned int c = 0; c < numInputs; ++c)
        lowPass.SetFreq(c, 0, CrossoverFrequency, zsp::Immediateness::Ramped);
    addSubProcessor(lowPass);
    if (innerPanner)
        addSubProcessor(innerPanner.get());
}

// Defaulted here and not in the header, because deleting innerPanner needs the complete
// Vbap2DPanning, which the header only forward-declares.
SubwoofersPanning::~SubwoofersPanning() = default;

zsp::AudioBufferBase<float> const& SubwoofersPanning::lowPassInto(zsp::AudioBufferBase<float> const& inputs)
{
    // The view may not reach past the storage: 512 input samples with room for 256 give n = 256.
    unsigned long const n = std::min(inputs.GetNumSamples(), filtered.GetNumSamples());
    filteredBlock.Resize(filtered.GetNumChannels(), n);
    // The channel pointers are taken anew on each call, since setMaxBlockSize can resize
    // `filtered` between blocks.
    filteredBlock.SetChannels(filtered.GetArrayOfChannels());
    lowPass.Process(filteredBlock, inputs);
    // The reference is to a member, so its contents last only until the next call.
    return filteredBlock;
}

void SubwoofersPanning::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    zsp::AudioBufferBase<float> const& block = lowPassInto(inputs);
    if (GetNumOutputs() >= 2)
    {
        // Process has to overwrite the outputs, so without an inner panner it writes zeros itself.
        if (innerPanner)
            innerPanner->Process(outputs, block);
        else
            outputs.Zero();
        return;
    }
    if (outputs.GetNumChannels() == 0)
        return;
    // One subwoofer: the sum of the filtered sources; without a source, silence.
    float* out = outputs.GetChannel(0);
    unsigned long const n = std::min(block.GetNumSamples(), outputs.GetNumSamples());
    // Must come before the copy below, which reads channel 0.
    if (block.GetNumChannels() == 0)
    {
        std::fill(out, out + outputs.GetNumSamples(), 0.0f);
        return;
    }
    // Copying the first source replaces the old output, so adding starts at source 1. Settled
    // inputs of 1, 0.5 and 0.25 give 1 + 0.5 + 0.25 = 1.75.
    std::copy(block.GetChannel(0), block.GetChannel(0) + n, out);
    for (unsigned int c = 1; c < block.GetNumChannels(); ++c)
    {
        float const* in = block.GetChannel(c);
        for (unsigned long k = 0; k < n; ++k)
            out[k] += in[k];
    }
}

void SubwoofersPanning::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    zsp::AudioBufferBase<float> const& block = lowPassInto(inputs);
    if (GetNumOutputs() >= 2)
    {
        // Adding nothing is already silence, so a missing inner panner needs no other branch.
        if (innerPanner)
            innerPanner->ProcessAdding(outputs, block);
        return;
    }
    if (outputs.GetNumChannels() == 0)
        return;
    float* out = outputs.GetChannel(0);
    unsigned long const n = std::min(block.GetNumSamples(), outputs.GetNumSamples());
    // Starts at source 0, unlike Process, because the existing output is kept; with no sources the
    // output stays as it was.
    for (unsigned int c = 0; c < block.GetNumChannels(); ++c)
    {
        float const* in = block.GetChannel(c);
        for (unsigned long k = 0; k < n; ++k)
            out[k] += in[k];
    }
}

void SubwoofersPanning::SetInterpolationTime(Milliseconds const& time)
{
    // A request of 50000 ms becomes 30000 and one of -3 becomes 0. Without an inner panner the
    // request is dropped and the getter reports 0.
    if (innerPanner)
        innerPanner->SetInterpolationTime(
            std::clamp(time, Milliseconds(0.0), AmplitudePanning::MaxInterpolationTime));
}

Pan::Milliseconds SubwoofersPanning::GetInterpolationTime() const
{
    return innerPanner ? innerPanner->GetInterpolationTime() : Milliseconds(0.0);
}

void SubwoofersPanning::updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                                             zsp::Immediateness const& immediateness)
{
    // With one output the inner panner is never processed, so updating it would have no effect.
    if (GetNumOutputs() < 2 || !innerPanner)
        return;
    // The position is already relative to the listener, as are the speakers passed on below, so
    // the inner panner is given no listener position of its own.
    innerPanner->SetSourcePosition(index, localPosition, immediateness, false);
}

void SubwoofersPanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                               zsp::Immediateness const& immediateness)
{
    if (GetNumOutputs() < 2 || !innerPanner)
        return;
    innerPanner->SetLoudspeakerPositions(localSpeakers, immediateness);
}

void SubwoofersPanning::adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness)
{
    // The cast is unchecked: `prepared` must be a SubwoofersPanning.
    auto& other = static_cast<SubwoofersPanning&>(prepared);
    if (GetNumOutputs() < 2 || !innerPanner)
        return;
    // The null test comes first to guard the dereference. If there is no prepared inner panner, or
    // it is refused, the layout is set afresh from this panner's own local speakers.
    if (other.innerPanner == nullptr || !innerPanner->AdoptLayoutFrom(*other.innerPanner, immediateness))
        innerPanner->SetLoudspeakerPositions(speakers.local, immediateness);
}

void SubwoofersPanning::setMaxBlockSize(unsigned int maxBlockSize)
{
    Pan::setMaxBlockSize(maxBlockSize);
    // Resizes only on a real change. filteredBlock keeps its old channel pointers until the next
    // lowPassInto.
    if (filtered.GetNumSamples() != maxBlockSize)
        filtered.Resize(filtered.GetNumChannels(), maxBlockSize);
}

} // namespace Vorta
