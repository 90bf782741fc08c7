#pragma once
// Biquad cell designs of the older library and the high/low shelving model whose magnitude
// response the reverb control draws. Single precision, 44100 Hz.

#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

// Gain, low, mid and high gains (dB), low and high crossovers (Hz); clamped on construction.
struct HLShelfParameters {
    float gain = 0.0f;
    float lowGain = 0.0f;
    float midGain = 0.0f;
    float highGain = 0.0f;
    float lowFrequency = 250.0f;
    float highFrequency = 4000.0f;

    HLShelfParameters() = default;
    HLShelfParameters(float gain, float lowGain, float midGain, float highGain, float lowFrequency,
                      float highFrequency);
    bool operator!=(const HLShelfParameters& other) const;
    // The defaults in stream formatting joined by the separator: "0 0 0 0 250 4000".
    static String GetDefaultText(const String& separator);
    // Each field within its range; a value that is not a number becomes the lower bound.
    HLShelfParameters Clamped() const;
};

// The default shelving setting as text, values joined by the separator.
String ToString(const String& separator);

struct EqualizerCellSettings {
    float frequency = 1000.0f;
    float q = 1.0f;
    float gain = 0.0f;
    int type = 0;
};

// b0 b2, a0 a2, (b0 + b1 + b2)², b1 (b0 + b2) + 4 b0 b2, (a0 + a1 + a2)², a1 (a0 + a2) + 4 a0 a2.
struct ResponseTerms {
    float b0b2 = 0, a0a2 = 0, bSumSquared = 0, bCross = 0, aSumSquared = 0, aCross = 0;
    void Compute(const float (&b)[3], const float (&a)[3]);
    // Magnitude in dB at the frequency, without any overall gain.
    float Magnitude(float frequency, float piOverSamplerate) const;
};

class EqualizerCell {
public:
    explicit EqualizerCell(int type);
    void ComputeCoefficients();
    void SetParameters(const HLShelfParameters& parameters);
    // New rate (Hz, positive and finite) with its angular factors, then a redesign.
    void SetSamplerate(float samplerate);
    EqualizerCellSettings& Settings() { return settings_; }
    const float (&GetB() const)[3] { return b_; }
    const float (&GetA() const)[3] { return a_; }
    float GetGain() const { return shelf_.gain; }
    float GetSamplerate() const { return samplerate_; }
    float GetResponse(float frequency) const { return terms_.Magnitude(frequency, piOverSamplerate_); }

private:
    void designDoubleShelving();
    float samplerate_ = 44100.0f;
    float b_[3] = {1, 0, 0};
    float a_[3] = {1, 0, 0};
    HLShelfParameters shelf_;
    EqualizerCellSettings settings_;
    float piOverSamplerate_;
    float twoPiOverSamplerate_;
    ResponseTerms terms_;
};

class HLShelfModel {
public:
    HLShelfModel();
    void SetParameters(const HLShelfParameters& parameters);
    // Magnitude in dB, the overall gain included.
    float GetResponse(float frequency) const;

private:
    float samplerate_ = 44100.0f;
    float b_[3] = {1, 0, 0};
    float a_[3] = {1, 0, 0};
    float gain_ = 0.0f;
    float piOverSamplerate_;
    float twoPiOverSamplerate_;
    ResponseTerms terms_;
    EqualizerCell cell_;
};

}  // namespace zorvodsp
}  // namespace legacy
