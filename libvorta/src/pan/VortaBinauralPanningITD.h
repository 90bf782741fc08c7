// The light binaural panner of early reflections: per source a pair of fractional delays and a
// pair of smoothed gains, no HRTF filter. A source to the right reaches the right ear up to
// 0.35 ms earlier and louder, the left ear as much later and softer, around 1 ms and √½; the
// offset is full from 1 m on and shrinks in proportion to the distance closer in.
// Threads: one at a time (the panner's); processing never allocates.
#pragma once

#include "pan/VortaBinauralPanning.h"

#include "containers/ZspVector.h"
#include "delays/ZspDelayLine.h"
#include "dsp/ZspRamp.h"

#include <memory>
#include <vector>

namespace Vorta
{

class BinauralPanningITD : public BinauralPanning
{
public:
    struct Voice
    {
        Voice();
        zsp::Delay leftDelay;
        zsp::Delay rightDelay;
        zsp::Ramp leftGain;
        zsp::Ramp rightGain;
    };

    static constexpr zsp::Delay::InterpolationMode DefaultInterpolationModeForDelayLines =
        zsp::Delay::InterpolationMode::Allpass;
    static constexpr double kMaxOffset = 0.35; // ms of delay and linear gain, at 1 m and beyond

    explicit BinauralPanningITD(unsigned int numSources);
    ~BinauralPanningITD() override;

    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // The two delays and gains of a source at `point` (listener frame): 1 − k and 1 + k ms,
    // √½ + k and √½ − k, with k = −0.35 · x / max(distance, 1).
    static double LateralOffset(zsp::Point3 const& point) noexcept;

    // Gains (time constant) and delay glides.
    void SetInterpolationTime(Milliseconds const& time) override;
    Milliseconds GetInterpolationTime() const override;
    void SetInterpolationMode(zsp::Delay::InterpolationMode const& mode) override;
    zsp::Delay::InterpolationMode GetInterpolationMode() const override;
    Milliseconds GetFilterCrossFadeTime() const override { return Milliseconds(0.0); }

    // Process: one source writes the outputs, more sources add into cleared outputs.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    Voice const& GetVoice(unsigned int index) const { return *voices[index]; }

    // Its ears' delays and gains at exactly what they were given (see Pan).
    bool RendersSourceAgainAsItIs(unsigned int index) const noexcept override
    {
        if (index >= voices.size())
            return true;
        Voice const& v = *voices[index];
        return v.leftDelay.RestsAtItsDelay() && v.rightDelay.RestsAtItsDelay() && v.leftGain.RestsAtTarget() &&
               v.rightGain.RestsAtTarget();
    }

protected:
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    bool isHeard(unsigned int source) const;
    // One source through one ear into `out`, added; blocks longer than the work buffers go
    // through them in pieces.
    void addEar(float* out, float const* in, unsigned long n, zsp::Delay& delay, zsp::Ramp& gain);

    std::vector<std::unique_ptr<Voice>> voices;
    zsp::Vector<float> gainBuffer;
    zsp::Vector<float> signalBuffer;
    Milliseconds interpolationTime{30.0};
};

} // namespace Vorta
