/*
 * A panner whose gains are computed once, in the constructor, and handed to a static matrix
 * sub-processor. Both processing calls forward to that matrix, and the position hook is empty, so
 * nothing here touches the gains afterwards.
 */
#include "pan/VortaDiffusePanning.h"

#include "pan/VortaDiffuseMixing.h"

namespace Vorta
{

DiffusePanning::DiffusePanning(unsigned int numInputs, unsigned int numOutputs)
    : Pan(numInputs, numOutputs, Type::Null), mixingMatrix(numInputs, numOutputs)
{
    SetNumInputsAndOutputs(numInputs, numOutputs);
    mixingMatrix.SetGains(ComputeReverbMixingMatrix(numInputs, numOutputs));
    addSubProcessor(mixingMatrix);
}

DiffusePanning::~DiffusePanning() = default;

Pan* DiffusePanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    return new DiffusePanning(numInputs, numOutputs);
}

zsp::Matrix<double> DiffusePanning::ComputeReverbMixingMatrix(unsigned int numInputs, unsigned int numOutputs)
{
    // The namespace qualifier is needed: without it the name would resolve to this static method,
    // which would call itself without end.
    return DiffuseMixing::ComputeReverbMixingMatrix(numInputs, numOutputs);
}

void DiffusePanning::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    mixingMatrix.Process(outputs, inputs);
}

void DiffusePanning::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    mixingMatrix.ProcessAdding(outputs, inputs);
}

void DiffusePanning::updateSourcePosition(unsigned int, zsp::Point3 const&, zsp::Immediateness const&) {}

} // namespace Vorta
