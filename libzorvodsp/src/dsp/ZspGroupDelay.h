// Group delay, in samples, of a cascade of biquad sections on N bins from 0 Hz to one bin short
// of half the sample rate; values at any frequency come from the nearest bin. Main thread
// (frequency-response display); not reentrant.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "math/ZspMatrix.h"

namespace zsp
{

class GroupDelay
{
public:
    // 512 bins at 44100 Hz, no section: every lookup gives 0.
    GroupDelay();

    // Both recompute from the stored sections when the value changes (a NaN rate always does).
    void SetNumFrequencyBins(unsigned int numFrequencyBins);
    void SetSamplerate(double samplerate);

    // Stores the cascade's sections and recomputes; an empty cascade empties the results and
    // keeps the stored sections. Raises the conversions' exceptions ("error in eqtflength",
    // "tf2zp failed", "zp2sos failed").
    void Process(CascadeCoefficients const& cascade);
    // Drops the sections and the results.
    void Clear();

    // Samples at the bin nearest `frequency` (Hz; the first of equal distances); 0 before any
    // section was processed.
    double GetGroupDelay(double frequency) const;
    void GetGroupDelay(Vector<double>& out, Vector<double> const& frequencies) const;

    unsigned int GetNumFrequencyBins() const noexcept { return numFrequencyBins; }
    double GetSamplerate() const noexcept { return samplerate; }
    Vector<double> const& GetFrequencies() const noexcept { return frequencies; }
    Vector<double> const& GetValues() const noexcept { return groupDelay; }

    void updateSinCosTables();
    void update();
    // One transfer function b / a, refactored into sections through its zeros and poles.
    void process(Vector<double>& out, Vector<double> const& b, Vector<double> const& a);
    // One polynomial c0 + c1 z^-1 + c2 z^-2: -dφ/dω at each bin.
    void grpSection(Vector<double>& out, double const* c) const;

private:
    unsigned int numFrequencyBins = 512;
    double samplerate = 44100.0;
    Vector<double> groupDelay;
    Vector<double> frequencies;
    Matrix<double> sections; // rows b0 b1 b2 a0 a1 a2
    Vector<double> omega;
    Vector<double> cosOmega;
    Vector<double> cos2Omega;
    Vector<double> sinOmega;
    Vector<double> sin2Omega;
};

} // namespace zsp
