// A spaced microphone pair onto two channels: besides a level difference, each source reaches
// the two channels with a time difference (±0.25 ms around 1 ms at the sides), so every source
// runs through two delay lines and two gain ramps of its own.
#pragma once

#include "delays/ZspDelayLine.h"
#include "dsp/ZspRamp.h"
#include "pan/VortaPan.h"

#include <memory>
#include <vector>

namespace Vorta
{

class StereoABPanning : public Pan
{
public:
    static constexpr Milliseconds DefaultRampTime{30.0};

    // The delay lines and gain ramps of one source.
    struct Voice
    {
        Voice();
        zsp::Delay leftDelay;
        zsp::Delay rightDelay;
        zsp::Ramp leftGain;
        zsp::Ramp rightGain;
    };

    // 2 outputs: the panner; any other count: a null panner. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // Two outputs; gain targets stay 0 until the sources are positioned.
    explicit StereoABPanning(unsigned int numInputs);
    ~StereoABPanning() override;

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }

    // Both ramps' time constants and both delay lines' interpolation times of every voice.
    void SetInterpolationTime(Milliseconds const& time) override;
    // Both delay lines of every voice.
    void SetInterpolationMode(zsp::Delay::InterpolationMode const& mode) override;
    // Read from the first voice; without a source, the values every voice starts with
    // (30 ms, allpass).
    Milliseconds GetInterpolationTime() const override;
    zsp::Delay::InterpolationMode GetInterpolationMode() const override;

    Voice const& GetVoice(unsigned int source) const { return *voices[source]; }

    // Its delays and gains at exactly what they were given (see Pan).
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
    // Whether a source is heard: its inlet is active and it is not muted.
    bool takesPart(unsigned int source) const;
    // delayed × ramp of one side of a voice, into out (replacing).
    void renderSide(zsp::Delay& delay, zsp::Ramp& ramp, float* out, float const* in, unsigned long n);

    std::vector<std::unique_ptr<Voice>> voices; // one per source, owned
    zsp::Vector<float> delayBuffer;
    zsp::Vector<float> gainBuffer;
};

} // namespace Vorta
