#pragma once
// Air absorption: a two-band shelving filter whose high band loses -0.002 dB per metre per kHz²
// of the roll-off frequency (distance up to 100 m, roll-off up to samplerate / sqrt(10), low
// crossover = roll-off / sqrt(1000)). Main-thread setters; Process/ProcessMono on the audio thread.

#include "filters/ZorvoDspHLShelf.h"
#include "processing/ZorvoDspSignalProcessing.h"

namespace legacy {
namespace Vorta {

class AirAbsorptionSecondOrder : public zorvodsp::SignalProcessing {
public:
    AirAbsorptionSecondOrder();
    ~AirAbsorptionSecondOrder() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void Reset() override;
    // Clamped to 0..samplerate / sqrt(10).
    void SetFrequency(float hertz);
    void SetDistance(float metres);
    void Update();
    void ProcessMono(float* out, const float* in, uint32_t n) { shelf_.ProcessMono(out, in, n); }

    float GetFrequency() const { return parameters_[5]; }
    float GetLowCrossover() const { return parameters_[4]; }
    float GetHighBandGain() const { return parameters_[3]; }
    float GetDistance() const { return distance_; }

private:
    zorvodsp::HLShelf shelf_;
    float parameters_[6];  // gain, low, mid, high (dB), low and high crossover (Hz)
    float distance_ = 0.0f;
};

class AirAbsorption : public zorvodsp::SignalProcessing {
public:
    explicit AirAbsorption(int order);
    ~AirAbsorption() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void Reset() override;
    // In place allowed.
    void ProcessMono(float* out, const float* in, uint32_t n) { filter_.ProcessMono(out, in, n); }
    // The absolute value, at most 100 m.
    void SetDistance(float metres);
    void SetFrequency(float hertz) { filter_.SetFrequency(hertz); }
    const AirAbsorptionSecondOrder& GetFilter() const { return filter_; }
    int GetOrder() const { return order_; }

private:
    int order_;
    AirAbsorptionSecondOrder filter_;
};

}  // namespace Vorta
}  // namespace legacy
