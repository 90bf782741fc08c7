/*
 * Mixes input channels into output channels with a fixed table of gains, stored input by input.
 * Setting the gains also derives a density flag and a list of cells, and each audio block uses
 * these to choose between one matrix product and a sum over the listed cells. The product reads a
 * single-precision copy of the gains, refreshed just before each use. The replacing and the adding
 * call share both routes, but only the replacing one clears outputs and looks at inlet activity.
 */
#include "dsp/ZspStaticSignalMatrix.h"

#include "dsp/ZspMatrixMixing.h"
#include "math/ZspArray.h"

#include <algorithm>

namespace zsp
{

StaticSignalMatrix::StaticSignalMatrix(unsigned int numInputs, unsigned int numOutputs)
    : AudioProcessorWithOscInAudioInterrupt(numInputs, numOutputs), workBuffer(numOutputs, kDefaultMaxBlockSize)
{
    // Widened before multiplying, so the product is formed in unsigned long. The lists get room
    // for every cell, the most SetGains can list: 4 inputs and 3 outputs give 12.
    unsigned long const numCells = static_cast<unsigned long>(numInputs) * numOutputs;
    gains.Resize(numCells);
    floatGains.Resize(numCells);
    listedInputs.Resize(numCells);
    listedOutputs.Resize(numCells);
    listedGains.Resize(numCells);
}

StaticSignalMatrix::~StaticSignalMatrix() = default;

// Source and destination have different row strides. With 3 outputs and a 2 by 2 m, cell (1, 1) is
// read from index 3 and stored at 4, while cell (1, 2) becomes 0.
void StaticSignalMatrix::SetGains(Matrix<double> const& m)
{
    unsigned int const numInputs = GetNumInputs();
    unsigned int const numOutputs = GetNumOutputs();
    // The source is read within its own shape: a smaller matrix leaves the cells it lacks at 0
    // rather than reading past its storage.
    for (unsigned int i = 0; i < numInputs; ++i)
        for (unsigned int j = 0; j < numOutputs; ++j)
            gains[static_cast<unsigned long>(i) * numOutputs + j] =
                (i < m.GetNumRows() && j < m.GetNumColumns()) ? m.Data()[i * m.GetNumColumns() + j] : 0.0;
    // The list is built for dense gains too, because non-contiguous buffers still fall back to it.
    useMatrixProduct = MatrixMixing::IsDense(gains);
    numListedCells = MatrixMixing::ListCells(gains, numInputs, numOutputs, listedInputs.Data(), listedOutputs.Data(),
                                             listedGains.Data());
}

bool StaticSignalMatrix::productApplies(AudioBufferBase<float> const& outputs,
                                        AudioBufferBase<float> const& inputs) const noexcept
{
    return useMatrixProduct && MatrixMixing::IsContiguous(inputs) && MatrixMixing::IsContiguous(outputs);
}

void StaticSignalMatrix::addCells(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) const noexcept
{
    MatrixMixing::AddListedCells(outputs, inputs, listedInputs.Data(), listedOutputs.Data(), listedGains.Data(),
                                 numListedCells, std::min(GetNumInputs(), inputs.GetNumChannels()),
                                 std::min(GetNumOutputs(), outputs.GetNumChannels()), inputs.GetNumSamples());
}

void StaticSignalMatrix::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    unsigned int const usedOutputs = std::min(GetNumOutputs(), outputs.GetNumChannels());
    unsigned int const usedInputs = std::min(GetNumInputs(), inputs.GetNumChannels());
    if (productApplies(outputs, inputs))
    {
        Array::DoubleToSingle(floatGains.Data(), gains.Data(), gains.Size());
        MatrixMixing::MultiplyTransposed(outputs, 0, inputs, 0, floatGains.Data(), usedOutputs, usedInputs,
                                         inputs.GetNumSamples());
        // The product covers only usedOutputs channels, so the rest must be silenced here.
        for (unsigned int m = usedOutputs; m < outputs.GetNumChannels(); ++m)
            Array::Fill(outputs.GetChannel(m), 0.0f, outputs.GetNumSamples());
        return;
    }
    // Needed because addCells accumulates onto what the outputs hold.
    outputs.Zero();
    VectorBoolean const& connected = GetInletsActivityAnalyzer().GetInletConnections();
    for (unsigned int i = 0; i < GetNumInputs(); ++i)
        if (i < connected.Size() && connected.Get(i) && IsInletActive(i))
        {
            // One live inlet triggers the whole list, for all inputs; returning at once keeps it
            // from being added again for the next live inlet.
            addCells(outputs, inputs);
            return;
        }
}

void StaticSignalMatrix::ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    // A work buffer of length 0 must take this route: the loop below would never advance with a
    // chunk of 0.
    if (!productApplies(outputs, inputs) || workBuffer.GetNumSamples() == 0)
    {
        addCells(outputs, inputs);
        return;
    }
    Array::DoubleToSingle(floatGains.Data(), gains.Data(), gains.Size());
    unsigned int const rows = std::min({GetNumOutputs(), outputs.GetNumChannels(), workBuffer.GetNumChannels()});
    unsigned int const usedInputs = std::min(GetNumInputs(), inputs.GetNumChannels());
    unsigned long const numFrames = inputs.GetNumSamples();
    unsigned long const chunk = workBuffer.GetNumSamples();
    // At most the work buffer's length at a time, so that a block longer than announced still
    // fits.
    for (unsigned long offset = 0; offset < numFrames; offset += chunk)
    {
        // With a chunk of 64, 150 frames run as 64, 64 and 22.
        unsigned long const count = std::min(chunk, numFrames - offset);
        MatrixMixing::MultiplyTransposed(workBuffer, 0, inputs, offset, floatGains.Data(), rows, usedInputs, count);
        for (unsigned int m = 0; m < rows; ++m)
            Array::Add(outputs.GetChannel(m) + offset, workBuffer.GetChannel(m), count);
    }
}

void StaticSignalMatrix::setMaxBlockSize(unsigned int maxBlockSize)
{
    if (maxBlockSize != workBuffer.GetNumSamples())
        workBuffer.Resize(workBuffer.GetNumChannels(), maxBlockSize);
}

} // namespace zsp
