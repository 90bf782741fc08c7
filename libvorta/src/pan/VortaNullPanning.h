// The panner that renders silence. The factory hands it out whenever a request cannot be
// served, so every caller always holds a working panner; it accepts every parameter call
// without effect and reports the base's defaults.
#pragma once

#include "pan/VortaPan.h"

namespace Vorta
{

class NullPanning : public Pan
{
public:
    NullPanning(unsigned int numInputs, unsigned int numOutputs);
    ~NullPanning() override;

    // A new null panner, owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // Both clear every output.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

protected:
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
};

} // namespace Vorta
