// Amplitude (dB) and phase (radians) of biquad sections, cascades and FIRs at any frequency (Hz),
// for the frequency-response curves of the editor; FIR taps may come from an audio file.
// Max's main thread only; no locks; the unwrapping members reuse work vectors and are not const.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspHLShelf.h"
#include "dsp/ZspPhaseUnwrap.h"
#include "files/ZspFile.h"

#include <memory>
#include <vector>

namespace zsp
{

class BiquadFrequencyResponse
{
public:
    BiquadFrequencyResponse(); // pass-through at 44100 Hz

    // Nothing when the rate is the present one.
    void SetSamplerate(double samplerate);
    double GetSamplerate() const noexcept { return samplerate; }
    void SetCoefficients(BiquadCoefficients const& coefficients);
    BiquadCoefficients const& GetCoefficients() const noexcept { return coefficients; }

    // Squared magnitudes are floored at 2^-52 before the logarithm: never minus infinity.
    double GetAmplitudeResponse(double frequency) const;
    // In (−π, π]; not a number where the denominator vanishes.
    double GetPhaseResponse(double frequency) const;

private:
    double samplerate = 44100.0;
    BiquadCoefficients coefficients;
    double piOverSamplerate = 0;
    double twoPiOverSamplerate = 0;
    // Products of the coefficients, kept by SetCoefficients.
    double b0b2 = 0, a0a2 = 0, numeratorSumSquared = 0, numeratorCross = 0, denominatorSumSquared = 0,
           denominatorCross = 0;
};

class CascadeFrequencyResponse
{
public:
    explicit CascadeFrequencyResponse(unsigned int numCascades);

    // New sections are pass-through; every section then takes the cascade's rate.
    void SetNumCascades(unsigned int numCascades);
    unsigned int GetNumCascades() const noexcept { return static_cast<unsigned int>(biquads.size()); }
    BiquadFrequencyResponse& GetSection(unsigned int i) noexcept { return *biquads[i]; }
    BiquadFrequencyResponse const& GetSection(unsigned int i) const noexcept { return *biquads[i]; }

    void SetSamplerate(double rate);
    double GetSamplerate() const noexcept { return samplerate; }

    // Sums over the sections (dB, and wrapped phases: the sum may leave (−π, π]); 0 without sections.
    double GetAmplitudeResponse(double frequency) const;
    double GetPhaseResponse(double frequency) const;

    PhaseUnwrap<double>& GetUnwrapper() noexcept { return unwrapper; }

private:
    double samplerate = 44100.0;
    std::vector<std::unique_ptr<BiquadFrequencyResponse>> biquads;
    PhaseUnwrap<double> unwrapper;
};

class FirFrequencyResponse
{
public:
    void SetSamplerate(double rate) noexcept { samplerate = rate; }
    double GetSamplerate() const noexcept { return samplerate; }
    void SetTaps(Vector<double> const& newTaps) { taps = newTaps; }
    Vector<double> const& GetTaps() const noexcept { return taps; }
    void Clear() { taps.Resize(0); }

    // Over all taps: about −313.07 dB and 0 rad without taps.
    double GetAmplitudeResponse(double frequency) const;
    double GetPhaseResponse(double frequency) const;

    // Replaces the taps by one channel of an audio file (at most 2^20 frames) and takes the file's
    // rate. False without reader (empty path). Throws "Invalid channel index "<channel + 1>" for
    // file "<path>"", "File "<path>" is too long", "Error reading file "<path>"" (a read that
    // fails) and the readers' exceptions; nothing changes then.
    bool LoadFromAudioFile(File const& file, unsigned int channel);

    PhaseUnwrap<double>& GetUnwrapper() noexcept { return unwrapper; }

private:
    // Re and Im of Σ h[i]·e^(−jωi).
    void evaluate(double frequency, double& re, double& im) const;

    double samplerate = 44100.0;
    Vector<double> taps;
    PhaseUnwrap<double> unwrapper;
};

// One cascade and one FIR; answers for whichever was set last (the cascade, one pass-through
// section, at first).
class FirOrCascadeResponse
{
public:
    FirOrCascadeResponse() = default;

    void SetSamplerate(double samplerate);
    // The active representation's rate (the FIR's is the file's after a load).
    double GetSamplerate() const noexcept;
    bool IsCascadeActive() const noexcept { return isCascade; }

    void SetHLShelfParameters(HLShelf::Parameters const& parameters);
    void SetCascadeTaps(CascadeCoefficients const& coefficients);
    CascadeCoefficients GetCoefficients() const;
    void SetFirTaps(Vector<double> const& taps);
    // The FIR becomes active only when the file loaded; exceptions pass to the caller.
    void SetFirTapsFromAudioFile(File const& file, unsigned int channel);
    // No tap, no section, the FIR active.
    void Clear();

    // One value per frequency.
    void GetAmplitudeResponse(Vector<double>& out, Vector<double> const& frequencies) const;
    void GetPhaseResponse(Vector<double>& out, Vector<double> const& frequencies, bool unwrap);
    void GetUnwrapPhaseResponse(double* out, double const* frequencies, unsigned long count);
    double GetAmplitudeResponse(double frequency) const;
    double GetPhaseResponse(double frequency) const;

    CascadeFrequencyResponse const& GetCascade() const noexcept { return cascade; }
    FirFrequencyResponse const& GetFir() const noexcept { return fir; }

private:
    CascadeFrequencyResponse cascade{1};
    FirFrequencyResponse fir;
    bool isCascade = true;
};

} // namespace zsp
