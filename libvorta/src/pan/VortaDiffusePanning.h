// Spreads N signals (the reverberator's internal channels) over M loudspeakers through a fixed
// mixing matrix that ignores every position: each input goes to one or a few outputs along the
// reverberator's channel permutations, every output with unit energy. The factory makes it for
// the subtype "diffuse" of every pan type that is neither binaural nor ambisonic.
#pragma once

#include "dsp/ZspStaticSignalMatrix.h"
#include "math/ZspMatrix.h"
#include "pan/VortaPan.h"

namespace Vorta
{

class DiffusePanning : public Pan
{
public:
    DiffusePanning(unsigned int numInputs, unsigned int numOutputs);
    ~DiffusePanning() override;

    // A new diffuse panner for any counts, owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // numInputs × numOutputs gains, entry (i, o) from input i to output o (see
    // Vorta::DiffuseMixing); all zeros without inputs or outputs.
    static zsp::Matrix<double> ComputeReverbMixingMatrix(unsigned int numInputs, unsigned int numOutputs);

    // The mixing matrix replaces, or adds to, the outputs.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }

    // Changes apply at once: 0 ms.
    Milliseconds GetInterpolationTime() const override { return Milliseconds(0.0); }
    bool Is2DPanner() const override { return false; }

    double GetGain(unsigned int input, unsigned int output) const noexcept
    {
        return mixingMatrix.GetGain(input, output);
    }

protected:
    // Positions never change the gains.
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;

private:
    zsp::StaticSignalMatrix mixingMatrix;
};

} // namespace Vorta
