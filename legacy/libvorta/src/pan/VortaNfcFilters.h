#pragma once
// Near-field compensation of ambisonic orders: per order l, the bilinear transform of the ratio
// of the source-distance and loudspeaker-radius Bessel terms (gain (R/rho)^l at 0 Hz, 1 at
// Nyquist), and the Butterworth high-pass of order l whose cutoff follows the source distance.
// Distances in metres, raised to at least 0.2 m; speed of sound 343.2 m/s. Setters run between
// blocks (the owner serialises them with processing); they compute taps and hand them to
// cross-faded biquad cascades, which pick them up at their next block.

#include <memory>
#include <vector>

#include "filters/ZorvoDspFadedFilters.h"
#include "processing/ZorvoDspSignalProcessing.h"

namespace legacy {
namespace Vorta {

// Cutoff factor k of the high-pass of an order: fc = k c / (2 pi d); 0 in another dimension.
float NFCHOAHighPassCutoffFactor(unsigned order, unsigned dimension);
// fc in Hz for a distance in metres (not clamped here).
float NFCHOAHighPassCutoff(unsigned order, unsigned dimension, float distance);

class NFCHOAFilterModeling {
public:
    explicit NFCHOAFilterModeling(unsigned order);
    // Rebuilds the dirty sections and, when one was dirty, the taps.
    void Update();
    void computeSecondOrderCoefficients(std::vector<double>& sections, double k) const;
    void updateCascadeTaps(std::vector<double>& taps, const std::vector<double>& numerator,
                           const std::vector<double>& denominator) const;

    unsigned order;
    bool numeratorDirty = true;
    bool denominatorDirty = true;
    double sourceDistance = 1.0;
    double speakerRadius = 1.5;
    double samplerate = 44100.0;
    double numeratorConstant = 0.0;
    double denominatorConstant = 0.0;
    std::vector<double> rootRealParts;
    std::vector<double> rootSquaredMagnitudes;
    std::vector<double> denominatorSections;
    std::vector<double> numeratorSections;
    std::vector<float> taps;
    std::vector<double> tapsDouble;
};

// One input to N + 1 outputs: order 0 copied, order l through its compensation filter.
class NFCHOAFilterBank : public zorvodsp::SignalProcessing {
public:
    explicit NFCHOAFilterBank(unsigned order);
    ~NFCHOAFilterBank() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetSourceDistance(float distance, bool immediate);
    void SetSpeakerRadius(float radius, bool immediate);
    void updateFilters(bool immediate);

    const NFCHOAFilterModeling& GetModel(unsigned l) const { return *models_[l]; }
    zorvodsp::FadedBiquadCascade& GetCascade(unsigned l) { return *cascades_[l]; }

private:
    unsigned order_;
    std::vector<std::unique_ptr<NFCHOAFilterModeling>> models_;
    std::vector<std::unique_ptr<zorvodsp::FadedBiquadCascade>> cascades_;
};

class NFCHOAHighPass : public zorvodsp::SignalProcessing {
public:
    NFCHOAHighPass(unsigned order, unsigned dimension);
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    // Also redesigns the filter for the new samplerate at once.
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    // Designs the high-pass at the cutoff (Hz) and hands it to the cascade.
    void updateTaps(float cutoff, bool immediate);
    // Filters one channel without the activity check (the bank's path).
    void ProcessChannel(float* out, const float* in, uint32_t n);

    unsigned GetOrder() const { return order_; }
    float GetDistance() const { return distance_; }
    void SetDistanceValue(float distance) { distance_ = distance; }
    const std::vector<float>& GetTaps() const { return taps_; }
    zorvodsp::FadedBiquadCascade& GetCascade() { return cascade_; }

private:
    unsigned dimension_;
    unsigned order_;
    zorvodsp::FadedBiquadCascade cascade_;
    float distance_ = 1.0f;
    float cutoff_ = 0.0f;
    std::vector<float> taps_;
};

class NFCHOAHighPassFilterBank : public zorvodsp::SignalProcessing {
public:
    NFCHOAHighPassFilterBank(unsigned order, unsigned dimension);
    ~NFCHOAHighPassFilterBank() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetDistance(float distance, bool immediate);
    NFCHOAHighPass& GetHighPass(unsigned l) { return *highPasses_[l]; }

private:
    unsigned order_;
    unsigned dimension_;
    std::vector<std::unique_ptr<NFCHOAHighPass>> highPasses_;
};

}  // namespace Vorta
}  // namespace legacy
