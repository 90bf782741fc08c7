#pragma once
// Three-band tone filter (low, mid and high gains in dB between two crossovers in Hz, plus an
// overall gain in dB): one biquad built from two first-order prewarped shelving sections, single
// precision throughout. Coefficient vector: gain, low, mid, high, lowFrequency, highFrequency.

#include <vector>

#include "filters/ZorvoDspFilter.h"

namespace legacy {
namespace zorvodsp {

class HLShelf : public Filter {
public:
    HLShelf();
    ~HLShelf() override;

    void SetSamplerate(float samplerate) override;
    void Reset() override;
    void ProcessMono(float* out, const float* in, uint32_t n) override;
    // a.ProcessMono(outA, in, n) and b.ProcessMono(outB, in, n), bit for bit, in one loop: the
    // two recursions are independent and overlap (the cost of a cross-fade's two copies).
    static void ProcessPair(HLShelf& a, float* outA, HLShelf& b, float* outB, const float* in, uint32_t n);
    void SetCoefficients(const float* parameters) override;
    void CopyState(const Filter& other) override;
    void SetOrder(int) override {}
    void ClearCoefficients() override;
    bool CheckStability() const override;
    bool CheckMinimumPhase() const override;
    // Writes the six parameters into the first six elements (the array must hold six).
    void GetCoefficients(std::vector<float>& parameters) const override;
    int GetOrder() const override { return 2; }
    int GetNumCoefficients() const override { return 6; }
    // A parameter that is no finite number keeps its previous value.
    virtual void SetParameters(float gain, float low, float mid, float high, float lowFrequency, float highFrequency);
    virtual void CopyParameters(const HLShelf& other);

    bool IsFlat() const { return isFlat_; }
    float GetLinearGain() const { return linearGain_; }

private:
    void design();

    float linearGain_ = 0.0f;
    float b0_ = 0.0f, b1_ = 0.0f, b2_ = 0.0f, a1_ = 0.0f, a2_ = 0.0f;
    bool isFlat_ = false;
};

}  // namespace zorvodsp
}  // namespace legacy
