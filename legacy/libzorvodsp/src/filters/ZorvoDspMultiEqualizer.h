#pragma once
// Multichannel parametric equaliser: per channel, bands designed by equaliser cells, normalised
// and multiplied into one biquad cascade that is cross-faded on every change (5 ms by default).

#include <cstdint>
#include <memory>
#include <vector>

#include "filters/ZorvoDspEqualizer.h"
#include "filters/ZorvoDspFadedFilters.h"

namespace legacy {
namespace zorvodsp {

class EqualizerChannel : public SignalProcessing {
public:
    explicit EqualizerChannel(uint32_t numBands);
    ~EqualizerChannel() override;

    EqualizerCell& GetCell(uint32_t band) { return *cells_[band]; }
    FadedBiquadCascade& GetCascade() { return cascade_; }
    void UpdateCascade(bool immediate);

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override { cascade_.Reset(); }

private:
    void composeCascade();

    uint32_t numBands_;
    std::vector<std::unique_ptr<EqualizerCell>> cells_;
    FadedBiquadCascade cascade_;
    std::vector<float> cellCoefficients_;
    std::vector<float> cascadeCoefficients_;
};

class Equalizer : public SignalProcessing {
public:
    Equalizer(uint32_t numChannels, int numBands);  // numBands >= 1
    ~Equalizer() override;

    // Non-finite values are ignored; frequencies are kept within [1 Hz, 0.49 x rate], Q at or
    // above 0.001 and gains within +-200 dB so that no design divides by zero or overflows.
    void SetBandType(uint32_t channel, uint32_t band, int type, bool immediate);
    void SetBandFrequency(uint32_t channel, uint32_t band, float hertz, bool immediate);
    void SetBandQ(uint32_t channel, uint32_t band, float q, bool immediate);
    void SetBandGain(uint32_t channel, uint32_t band, float db, bool immediate);
    EqualizerChannel& GetChannel(uint32_t channel) { return *channels_[channel]; }

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;

private:
    void changed(uint32_t channel, uint32_t band, bool immediate);

    int numBands_;
    uint32_t numChannels_;
    std::vector<std::unique_ptr<EqualizerChannel>> channels_;
};

}  // namespace zorvodsp
}  // namespace legacy
