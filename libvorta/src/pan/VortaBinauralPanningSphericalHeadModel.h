// A binaural panner without HRTF set: a rigid spherical head. Per source and ear a fractional
// delay from the ITD model ("larcherjot" unless the user picks another; scaled by the ITD
// adaptation) and a first-order head-shadow filter whose treble gain follows the angle between
// the ear's axis and the source (6 dB up on the axis, about 11 dB down opposite it).
// Threads: one at a time (the panner's); processing never allocates, and a source move only
// computes six coefficients and two delays.
#pragma once

#include "pan/VortaBinauralPanning.h"

#include "containers/ZspVector.h"
#include "delays/ZspDelayLine.h"
#include "dsp/ZspFadedFilters.h"
#include "geometry/ZspPoint3.h"

#include <memory>
#include <vector>

namespace Vorta
{

class BinauralPanningSphericalHeadModel : public BinauralPanning
{
public:
    struct DelayAndFilter
    {
        DelayAndFilter();
        zsp::Delay delayLine;
        zsp::FadedFirstOrder filter;
        zsp::Vector<float> buffer;
    };
    struct DelayAndFilterVoice
    {
        DelayAndFilter left;
        DelayAndFilter right;
    };

    explicit BinauralPanningSphericalHeadModel(unsigned int numInputs);
    ~BinauralPanningSphericalHeadModel() override;

    // The panner for two outputs, the null panner otherwise; the caller owns it.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // Percent scaling both ear delays, kept in [50, 200] (NaN keeps the present value).
    void SetItdAdaptation(double percent) override;
    double GetItdAdaptation() const override { return itdAdaptation; }
    // At least 1 cm; moves the ears and the filters, not the ITD model's own radius.
    void SetListenerHeadRadius(double centimetres) override;

    void SetFilterCrossFadeTime(Milliseconds const& time) override;
    Milliseconds GetFilterCrossFadeTime() const override;
    void SetCrossFadeType(zsp::Crossfade::Type const& type) override;
    zsp::Crossfade::Type GetCrossFadeType() const override;
    void SetInterpolationTime(Milliseconds const& time) override;
    Milliseconds GetInterpolationTime() const override;
    void SetInterpolationMode(zsp::Delay::InterpolationMode const& mode) override;
    zsp::Delay::InterpolationMode GetInterpolationMode() const override;

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    DelayAndFilterVoice const& GetVoice(unsigned int index) const { return *voices[index]; }
    zsp::Point3 const& GetLeftEarPosition() const noexcept { return leftEarPosition; }
    zsp::Point3 const& GetRightEarPosition() const noexcept { return rightEarPosition; }

    // Its ears' delays at exactly the delays they were given (see Pan).
    bool RendersSourceAgainAsItIs(unsigned int index) const noexcept override
    {
        return index >= voices.size() || (voices[index]->left.delayLine.RestsAtItsDelay() &&
                                          voices[index]->right.delayLine.RestsAtItsDelay());
    }

protected:
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    bool isHeard(unsigned int source) const;
    void placeEars();
    // One ear of one source: delayed, then filtered into (or added to) `out`.
    static void runEar(DelayAndFilter& ear, float* out, float const* in, unsigned long n, bool adding);

    zsp::Point3 leftEarPosition{-0.0875, 0.0, 0.0};
    zsp::Point3 rightEarPosition{0.0875, 0.0, 0.0};
    double itdAdaptation = 100.0;
    std::vector<std::unique_ptr<DelayAndFilterVoice>> voices;
};

} // namespace Vorta
