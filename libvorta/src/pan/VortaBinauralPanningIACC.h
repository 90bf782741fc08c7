// The diffuse-field binaural panner: it ignores positions, mixes its inputs into a left/right
// pair (inputs 0 and 1, then every further heard input alternately left and right) and reshapes
// the pair's interaural coherence with two fixed two-section filters, one on the sum and one on
// the difference of the ears, designed for a diffuse field at the ears of the KEMAR dummy head.
// One pair of filters per supported rate; any other rate takes the 44.1 kHz pair.
// Threads: one at a time (the panner's); processing never allocates.
#pragma once

#include "pan/VortaBinauralPanning.h"

#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspFadedFilters.h"

namespace Vorta
{

namespace BinauralPanningIACCHelper
{
// g, then x1 x2 y1 y2 of each of the two sections: H(z) = g Π (1 + x1 z⁻¹ + x2 z⁻²) / (1 + y1 z⁻¹ + y2 z⁻²).
using Table = double[9];
// The rates with a pair of their own.
inline constexpr unsigned int kRates[10] = {22050,  32000,  44100,  48000,  88200,
                                            96000, 176400, 192000, 352800, 384000};
// The sum (ISCC) and difference (IDCC) tables of the rate the sample rate selects.
Table const& SumTableFor(double samplerate) noexcept;
Table const& DifferenceTableFor(double samplerate) noexcept;
} // namespace BinauralPanningIACCHelper

class BinauralPanningIACC : public BinauralPanning
{
public:
    explicit BinauralPanningIACC(unsigned int numInputs);
    ~BinauralPanningIACC() override;

    // A panner for more than one input and two outputs; a null panner otherwise.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    Milliseconds GetInterpolationTime() const override { return Milliseconds(0.0); }
    // The cross-fade of a change of filters (on a change of rate); negative times give 0.
    void SetFilterCrossFadeTime(Milliseconds const& time) override;
    Milliseconds GetFilterCrossFadeTime() const override;
    void SetCrossFadeType(zsp::Crossfade::Type const& type) override;
    zsp::Crossfade::Type GetCrossFadeType() const override;

    // Process: silence unless every inlet and outlet is connected, else ProcessAdding into
    // cleared outputs.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    zsp::FadedCascade const& GetSumFilter() const noexcept { return sumFilter; }
    zsp::FadedCascade const& GetDifferenceFilter() const noexcept { return differenceFilter; }

protected:
    // Positions change nothing.
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    void chooseFilters(double samplerate, zsp::Immediateness const& immediateness);
    // One stretch of at most the buffers' length.
    void processChunk(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs,
                      unsigned long offset, unsigned long n);

    zsp::Vector<float> sumBuffer;
    zsp::FadedCascade sumFilter;
    zsp::Vector<float> differenceBuffer;
    zsp::FadedCascade differenceFilter;
    zsp::AudioBuffer<float> mixBuffer;
};

} // namespace Vorta
