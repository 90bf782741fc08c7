/*
 * Audio passes straight through the wave-field renderer in Process, while ProcessAdding renders
 * into a scratch buffer and mixes the result into the outputs. Settings are forwarded to the
 * renderer, which also answers the getters, so the panner keeps no second copy of them. Both ways
 * of loading a set resolve the path first and end by forcing a position update, because the delays
 * and gains of a source depend on the set in use.
 */
#include "pan/VortaWfsPanning.h"

#include "common/ZspExceptions.h"
#include "math/ZspArray.h"
#include "pan/VortaNullPanning.h"

#include <algorithm>

namespace Vorta
{

// The scratch buffer starts at 512 samples and follows the maximum block size once that is set.
// The views start without samples, since ProcessAdding points them at real channels for each
// piece.
WfsPanning::WfsPanning(unsigned int numInputs, unsigned int numOutputs)
    : Pan(numInputs, numOutputs, Type::Wfs), processor(numInputs, numOutputs), work(numOutputs, 512)
{
    workView.Resize(numOutputs, 0);
    inputView.Resize(numInputs, 0);
    addSubProcessor(processor);
    processor.Configure(GetSamplerate(), GetMaxBlockSize(), true);
}

WfsPanning::~WfsPanning() = default;

Pan* WfsPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs < 8)
        return new NullPanning(numInputs, numOutputs);
    return new WfsPanning(numInputs, numOutputs);
}

void WfsPanning::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    processor.Process(outputs, inputs);
}

// Works through the block in pieces no longer than the scratch buffer: with 512 samples of buffer,
// a block of 1200 goes through as 512, 512 and 176.
void WfsPanning::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const total = outputs.GetNumSamples();
    unsigned long const chunk = std::max<unsigned long>(work.GetNumSamples(), 1);
    unsigned int const channels = std::min(outputs.GetNumChannels(), work.GetNumChannels());
    for (unsigned long offset = 0; offset < total; offset += chunk)
    {
        unsigned long const n = std::min(chunk, total - offset);
        workView.SetNumSamples(n);
        // Covers the whole scratch buffer, even when the caller's outputs have fewer channels;
        // only the channels both have are added below.
        for (unsigned int c = 0; c < work.GetNumChannels(); ++c)
            workView.SetChannel(c, work.GetChannel(c));
        if (offset == 0 && n == total)
            processor.Process(workView, inputs);
        else
        {
            // Rare: a block longer than the buffer goes through in pieces.
            inputView.SetNumSamples(n);
            // The view takes writable pointers, hence the cast; the samples are only handed on as
            // the renderer's const input.
            for (unsigned int c = 0; c < inputView.GetNumChannels() && c < inputs.GetNumChannels(); ++c)
                inputView.SetChannel(c, const_cast<float*>(inputs.GetChannel(c)) + offset);
            processor.Process(workView, inputView);
        }
        // Each piece lies at the start of the scratch buffer, so the offset applies to the outputs
        // alone.
        for (unsigned int c = 0; c < channels; ++c)
            zsp::Array::Add(outputs.GetChannel(c) + offset, work.GetChannel(c), n);
    }
}

void WfsPanning::setMaxBlockSize(unsigned int maxBlockSize)
{
    Pan::setMaxBlockSize(maxBlockSize);
    // An unchanged size keeps the buffer, which avoids a needless reallocation.
    if (work.GetNumSamples() != maxBlockSize)
        work.Resize(work.GetNumChannels(), maxBlockSize);
}

// ---- forwarded settings ----

void WfsPanning::SetInterpolationTime(Milliseconds const& time) { processor.SetInterpolationTime(time); }
Pan::Milliseconds WfsPanning::GetInterpolationTime() const { return processor.GetInterpolationTime(); }
void WfsPanning::SetInterpolationMode(zsp::Delay::InterpolationMode const& mode)
{
    processor.SetInterpolationMode(mode);
}
zsp::Delay::InterpolationMode WfsPanning::GetInterpolationMode() const { return processor.GetInterpolationMode(); }
void WfsPanning::SetRampTime(Milliseconds const& time) { processor.SetRampTime(time); }
Pan::Milliseconds WfsPanning::GetRampTime() const { return processor.GetRampTime(); }
void WfsPanning::SetDelayMode(zsp::GenericTapOutMode const& mode)
{
    // The two enums are converted by number, so their enumerators must keep matching values, here
    // and in GetDelayMode.
    processor.SetDelayMode(static_cast<zsp::GenericTapOut::Mode>(static_cast<std::int32_t>(mode)));
}
zsp::GenericTapOutMode WfsPanning::GetDelayMode() const
{
    return static_cast<zsp::GenericTapOutMode>(static_cast<std::int32_t>(processor.GetDelayMode()));
}
void WfsPanning::SetDelayScalingForWfs(double factor) { processor.SetDelayScaling(factor); }

void WfsPanning::updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                                      zsp::Immediateness const& /*immediateness*/)
{
    processor.SetSourcePosition(index, localPosition, false, zsp::Immediateness::Ramped);
}

// ---- loading ----

zsp::File WfsPanning::ResolveWfsFile(zsp::File const& file)
{
    // Anything by that name is taken (a folder, a fifo, a loop of links): the outside-file gate
    // then names what it is.
    if (file.Exists())
        return file;
    zsp::File const relocated = zsp::File::TryToRelocate(file.GetFullPathName());
    // A relocated candidate must be a regular file, a stricter test than the one for the path as
    // given.
    if (relocated.ExistsAsFile())
        return relocated;
    // The location is a fixed name and number that callers can compare, so it stays as it is when
    // lines here move.
    throw zsp::exceptions::NoSuchFile(file.GetFullPathName(), zsp::SourceLineInfo("VortaWfsPanning", 127));
}

bool WfsPanning::LoadWfsFrom(zsp::File const& file)
{
    if (file.GetFullPathName().IsEmpty())
        return true;
    bool const ok = processor.LoadFromFile(ResolveWfsFile(file));
    // A load that reports failure leaves the sources unplaced and returns false.
    if (ok)
        forceUpdate(zsp::Immediateness::Ramped);
    return ok;
}

std::unique_ptr<wfs::WFSProcessor::PreparedLoad> WfsPanning::PrepareWfsLoad(zsp::File const& file) const
{
    if (file.GetFullPathName().IsEmpty())
        return nullptr;
    return processor.PrepareLoad(ResolveWfsFile(file), nullptr);
}

void WfsPanning::InstallWfsLoad(wfs::WFSProcessor::PreparedLoad& load)
{
    // Placing is left to this method, so the forced update has to follow the installation.
    processor.InstallLoad(load, wfs::WFSProcessor::Placement::ByCaller);
    forceUpdate(zsp::Immediateness::Ramped);
}

} // namespace Vorta
