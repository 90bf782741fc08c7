// A mixing matrix set as a whole and applied at once, without ramps: the owner (the diffuse
// panner, the reverberation engine's shuffle stage) computes the whole matrix and hands it over.
// Dense matrices are mixed by one matrix product per block, sparse ones cell by cell. No OSC
// vocabulary of its own.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "math/ZspMatrix.h"

#include <cstdint>

namespace zsp
{

class StaticSignalMatrix : public AudioProcessorWithOscInAudioInterrupt
{
public:
    // All gains 0. The channel counts are fixed for the object's life.
    StaticSignalMatrix(unsigned int numInputs, unsigned int numOutputs);
    ~StaticSignalMatrix() override;

    // Gain from input i to output j = m(i, j), heard from the next block on. Cells beyond m's
    // rows or columns become 0.
    void SetGains(Matrix<double> const& m);
    double GetGain(unsigned int input, unsigned int output) const noexcept
    {
        return gains[static_cast<unsigned long>(input) * GetNumOutputs() + output];
    }
    bool IsUsingMatrixProduct() const noexcept { return useMatrixProduct; }

    // Process: the product when dense and both buffers are contiguous (connection flags are not
    // looked at), otherwise silence plus, when some inlet is connected and active, the cells.
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    // Adds the product or the cells; no flag is consulted.
    void ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;

private:
    bool productApplies(AudioBufferBase<float> const& outputs, AudioBufferBase<float> const& inputs) const noexcept;
    void addCells(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) const noexcept;

    Vector<double> gains;
    Vector<float> floatGains;
    // The cells above the negligible gain, row by row (MatrixMixing::ListCells), as SetGains
    // left them: the mix adds these and tests no other cell.
    Vector<std::uint32_t> listedInputs;
    Vector<std::uint32_t> listedOutputs;
    Vector<float> listedGains;
    unsigned long numListedCells = 0;
    AudioBuffer<float> workBuffer;
    bool useMatrixProduct = false;
};

} // namespace zsp
