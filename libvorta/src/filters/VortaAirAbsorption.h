// Sound travelling through air loses its high frequencies in proportion to the distance: a
// high shelf whose attenuation grows with the distance and with the square of the roll-off
// frequency, −0.002 dB per metre at 1 kHz (distances above 100 m count as 100 m). Each line of
// the late reverberation network owns one, its distance set from the line's delay.
#pragma once

#include "common/ZspImmediateness.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspHLShelf.h"

namespace Vorta
{

// The filter itself: one channel through a cross-faded shelving biquad.
class AirAbsorptionSecondOrder : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    static constexpr double kDefaultRolloffFrequency = 10000.0; // Hz
    static constexpr double kMinimumRolloffFrequency = 100.0;   // Hz
    static constexpr double kDistanceLimit = 100.0;             // metres

    AirAbsorptionSecondOrder();
    ~AirAbsorptionSecondOrder() override;

    // The absolute value counts.
    void SetDistance(double metres, zsp::Immediateness const& immediateness);
    // Limited to 100 Hz .. sample rate / √10.
    void SetRolloffFrequency(double hertz, zsp::Immediateness const& immediateness);
    double GetRolloffFrequency() const noexcept { return parameters.fh; }
    double GetDistance() const noexcept { return distance; }
    // The set last sent to the filter.
    zsp::HLShelf::Parameters const& GetParameters() const noexcept { return parameters; }

    // The high-band gain in dB for a distance and a roll-off frequency: −0.002 dB per metre at
    // 1 kHz, with the square of the frequency.
    static double HighGain(double metres, double rolloffFrequency) noexcept;

    // In place allowed.
    void Process(float* output, float const* input, unsigned long numFrames);
    // Channel 0 into channel 0; silence while input 0 is not connected.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

protected:
    // The roll-off limit follows the rate, and the shelf is designed for it.
    void setSamplerate(double samplerate) override;

private:
    void computeGains();
    void send(zsp::Immediateness const& immediateness);

    zsp::FadedHLShelf shelf;
    zsp::HLShelf::Parameters parameters;
    double distance = 0.0;
};

// The distance-driven form used by the reverberation network.
class AirAbsorption : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    // The argument is not used (the network passes 2).
    explicit AirAbsorption(unsigned int unused = 2);
    ~AirAbsorption() override;

    void SetDistance(double metres, zsp::Immediateness const& immediateness)
    {
        filter.SetDistance(metres, immediateness);
    }
    void SetRolloffFrequency(double hertz, zsp::Immediateness const& immediateness)
    {
        filter.SetRolloffFrequency(hertz, immediateness);
    }
    double GetRolloffFrequency() const noexcept { return filter.GetRolloffFrequency(); }
    double GetDistance() const noexcept { return filter.GetDistance(); }
    zsp::HLShelf::Parameters const& GetParameters() const noexcept { return filter.GetParameters(); }

    // One block; output and input may be the same memory.
    void Process(float* output, float const* input, unsigned long numFrames)
    {
        filter.Process(output, input, numFrames);
    }
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

private:
    AirAbsorptionSecondOrder filter;
};

} // namespace Vorta
