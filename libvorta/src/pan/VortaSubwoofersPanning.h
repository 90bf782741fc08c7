// Feeds one or more subwoofers: every source is low-passed at 125 Hz, then the filtered sources
// are panned over the subwoofers by an inner planar vector-base panner; a single subwoofer gets
// the plain sum of the filtered sources.
#pragma once

#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspEqualizer.h"
#include "pan/VortaPan.h"

#include <memory>

namespace Vorta
{

class Vbap2DPanning;

class SubwoofersPanning : public Pan
{
public:
    static constexpr double CrossoverFrequency = 125.0; // hertz
    static constexpr double CrossoverQ = 0.7;

    // At least one output: the panner; none: a null panner. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    SubwoofersPanning(unsigned int numInputs, unsigned int numOutputs);
    ~SubwoofersPanning() override;

    // Low-pass, then the inner panner's gains (two or more outputs) or the sum (one output;
    // silence without a source).
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }

    // The inner panner's gain ramp, clamped to 0 .. 30000 ms.
    void SetInterpolationTime(Milliseconds const& time) override;
    Milliseconds GetInterpolationTime() const override;
    bool Is2DPanner() const override { return true; }

    // The panner of the filtered sources (null only if the factory could not make it).
    Vbap2DPanning const* GetInnerPanner() const noexcept { return innerPanner.get(); }

protected:
    // Two or more outputs: the position goes to the inner panner (unchanged ones skipped).
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
    // Two or more outputs: the layout goes to the inner panner.
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    // The inner panner takes the prepared inner panner's layout.
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override;

private:
    // The low-passed block in `filtered`, viewed with the block's length.
    zsp::AudioBufferBase<float> const& lowPassInto(zsp::AudioBufferBase<float> const& inputs);

    zsp::MultiEqualizer lowPass;
    std::unique_ptr<Vbap2DPanning> innerPanner;
    zsp::AudioBuffer<float> filtered;
    zsp::AudioBufferReference<float> filteredBlock; // `filtered` cut to the block's length
};

} // namespace Vorta
