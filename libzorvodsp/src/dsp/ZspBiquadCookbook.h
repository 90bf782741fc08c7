// One biquad section designed from a type, a frequency, a quality factor and a gain by the Audio
// EQ Cookbook formulas, with this library's conventions: the low-pass, high-pass, band-pass and
// notch designs take the gain as a plain factor on the numerator, the all-pass ignores it, the
// shelves read their slope S from the Q field, and three types are added (the three-band shelving
// filter, a plain gain and pass-through).
#pragma once

#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspHLShelf.h"

#include <cstdint>

namespace zsp
{

class BiquadCookbook
{
public:
    enum class Type : std::int32_t
    {
        DoubleShelving = 0, // HLShelf::ComputeTaps of the shelving record
        LowPass = 1,
        HighPass = 2,
        BandPass = 3,     // 0 dB at the peak (before the gain)
        BandPassPeak = 4, // constant skirt gain, peak gain Q (before the gain)
        Notch = 5,
        AllPass = 6,
        PeakingEQ = 7,
        LowShelf = 8,
        HighShelf = 9,
        Gain = 10,
        Null = 11, // pass-through, as every value above it
    };

    // The defaults below, designed (pass-through).
    BiquadCookbook();

    // Designs the section from the fields and stores the result in `coefficients`.
    void updateBiquadCookbook();
    // Whoever changes the sample rate calls this (it also keeps 2π / rate) and redesigns.
    void SetSamplerateField(double rate);

    // One design each, from the current fields, not stored (a0 left as the formulas give it).
    BiquadCoefficients updateLowPassCoefficients() const;
    BiquadCoefficients updateHighPassCoefficients() const;
    BiquadCoefficients updateBandPassCoefficients() const;
    BiquadCoefficients updateBandPassPeakCoefficients() const;
    BiquadCoefficients updateNotchCoefficients() const;
    BiquadCoefficients updatePeakingEQCoefficients() const;
    BiquadCoefficients updateLowShelfCoefficients() const;
    BiquadCoefficients updateHighShelfCoefficients() const;

    double samplerate = 44100.0;
    BiquadCoefficients coefficients;
    HLShelf::Parameters shelving;
    Type type = Type::Null;
    double frequency = 1000.0; // Hz
    double Q = 1.0;            // the slope S for the shelves
    double gain = 0.0;         // dB
    double twoPiOverSamplerate;

private:
    // w0 = 2π·f / fs, with its cosine and sine.
    struct Angle
    {
        double cosine;
        double sine;
    };
    Angle angle() const;
    double linearGain() const;
};

} // namespace zsp
