/*
 * Computes amplitude in dB and phase in radians of biquads, cascades and FIRs directly from their
 * coefficients, one frequency at a time. A cascade adds up the results of its sections, while an
 * FIR sums over its taps. The holder at the end keeps one of each and sends a query to the one its
 * flag selects; setting coefficients switches that flag. Curves are filled point by point through
 * the single-frequency calls, and the unwrapped phase is a second pass over the wrapped one. Each
 * representation has its own sample rate, and they can differ after a file load.
 */
#include "dsp/ZspFrequencyResponse.h"

#include "audiofiles/ZspAudioFileReader.h"
#include "common/ZspExceptions.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace zsp
{

namespace
{
constexpr double kFloor = 2.220446049250313e-16; // 2^-52
}

// ---------------------------------------------------------------------------------------------

BiquadFrequencyResponse::BiquadFrequencyResponse()
{
    // The factors are worked out here because SetSamplerate returns early for the rate already
    // held, which would leave them at zero. SetCoefficients is given the member itself, just to
    // fill in the products.
    piOverSamplerate = std::numbers::pi / samplerate;
    twoPiOverSamplerate = 2.0 * std::numbers::pi / samplerate;
    SetCoefficients(coefficients);
}

void BiquadFrequencyResponse::SetSamplerate(double rate)
{
    if (rate == samplerate)
        return;
    samplerate = rate;
    piOverSamplerate = std::numbers::pi / samplerate;
    twoPiOverSamplerate = 2.0 * std::numbers::pi / samplerate;
}

void BiquadFrequencyResponse::SetCoefficients(BiquadCoefficients const& c)
{
    coefficients = c;
    b0b2 = c.b0 * c.b2;
    a0a2 = c.a0 * c.a2;
    double const bSum = c.b0 + c.b1 + c.b2;
    double const aSum = c.a0 + c.a1 + c.a2;
    numeratorSumSquared = bSum * bSum;
    numeratorCross = c.b1 * (c.b0 + c.b2) + 4.0 * c.b0 * c.b2;
    denominatorSumSquared = aSum * aSum;
    denominatorCross = c.a1 * (c.a0 + c.a2) + 4.0 * c.a0 * c.a2;
}

double BiquadFrequencyResponse::GetAmplitudeResponse(double frequency) const
{
    double const s = std::sin(frequency * piOverSamplerate);
    // With φ = 4·sin²(ω/2), the squared magnitude of b0 + b1 z⁻¹ + b2 z⁻² is (b0+b1+b2)² −
    // φ·(b1(b0+b2) + 4·b0·b2) + φ²·b0·b2, so one sine serves both polynomials. Example: b = (1, 1,
    // 0) at half the sample rate has φ = 4, a sum squared of 4 and a cross term of 1, giving 4·(0
    // − 1) + 4 = 0.
    double const phi = 4.0 * s * s;
    double const n = phi * (phi * b0b2 - numeratorCross) + numeratorSumSquared;
    double const d = phi * (phi * a0a2 - denominatorCross) + denominatorSumSquared;
    // These are squared magnitudes, hence 10 and not 20. The floor stands for about −156.5 dB, and
    // it also bounds the gain where the denominator vanishes.
    return 10.0 * std::log10(std::max(n, kFloor)) - 10.0 * std::log10(std::max(d, kFloor));
}

double BiquadFrequencyResponse::GetPhaseResponse(double frequency) const
{
    double const w = frequency * twoPiOverSamplerate;
    BiquadCoefficients const& c = coefficients;
    // z⁻¹ is cos ω − j·sin ω, which gives the imaginary parts their minus signs.
    std::complex<double> const b(c.b0 + c.b1 * std::cos(w) + c.b2 * std::cos(2.0 * w),
                                 -c.b1 * std::sin(w) - c.b2 * std::sin(2.0 * w));
    std::complex<double> const a(c.a0 + c.a1 * std::cos(w) + c.a2 * std::cos(2.0 * w),
                                 -c.a1 * std::sin(w) - c.a2 * std::sin(2.0 * w));
    std::complex<double> const q = b * std::conj(a) / std::norm(a);
    return std::atan2(q.imag(), q.real());
}

// ---------------------------------------------------------------------------------------------

CascadeFrequencyResponse::CascadeFrequencyResponse(unsigned int numCascades) { SetNumCascades(numCascades); }

void CascadeFrequencyResponse::SetNumCascades(unsigned int numCascades)
{
    if (numCascades == biquads.size())
        return;
    if (numCascades < biquads.size())
    {
        // Shrinking drops sections from the end; the ones that stay keep their coefficients.
        biquads.resize(numCascades);
        return;
    }
    while (biquads.size() < numCascades)
        biquads.push_back(std::make_unique<BiquadFrequencyResponse>());
    // New sections start at 44100 Hz and need the cascade's rate; for those that already have it
    // the call does nothing.
    for (auto& section : biquads)
        section->SetSamplerate(samplerate);
}

void CascadeFrequencyResponse::SetSamplerate(double rate)
{
    // Kept here as well, for sections added later.
    samplerate = rate;
    for (auto& section : biquads)
        section->SetSamplerate(rate);
}

double CascadeFrequencyResponse::GetAmplitudeResponse(double frequency) const
{
    double sum = 0.0;
    for (auto const& section : biquads)
        sum += section->GetAmplitudeResponse(frequency);
    return sum;
}

double CascadeFrequencyResponse::GetPhaseResponse(double frequency) const
{
    double sum = 0.0;
    for (auto const& section : biquads)
        sum += section->GetPhaseResponse(frequency);
    return sum;
}

// ---------------------------------------------------------------------------------------------

void FirFrequencyResponse::evaluate(double frequency, double& re, double& im) const
{
    // A direct sum, so the cost per frequency grows with the number of taps. Each angle is
    // computed from i and not by repeated addition, which would pile up rounding errors. Taps {0,
    // 1} at a quarter of the rate give ω = π/2, re = 0 and im = −1.
    double const w = frequency * 2.0 * std::numbers::pi / samplerate;
    re = 0.0;
    im = 0.0;
    double const* const h = taps.Data();
    for (unsigned long i = 0; i < taps.Size(); ++i)
    {
        double const angle = w * static_cast<double>(i);
        re += h[i] * std::cos(angle);
        im -= h[i] * std::sin(angle);
    }
}

double FirFrequencyResponse::GetAmplitudeResponse(double frequency) const
{
    double re, im;
    evaluate(frequency, re, im);
    return 20.0 * std::log10(std::max(std::sqrt(re * re + im * im), kFloor));
}

double FirFrequencyResponse::GetPhaseResponse(double frequency) const
{
    double re, im;
    evaluate(frequency, re, im);
    return std::atan2(im, re);
}

bool FirFrequencyResponse::LoadFromAudioFile(File const& file, unsigned int channel)
{
    std::unique_ptr<AudioFileReader> const reader = AudioFileReader::CreateReaderFor(file);
    if (reader == nullptr)
        return false;
    // The index counts from 0, but the message counts from 1.
    if (channel >= reader->GetNumChannels())
        throw Exception("Invalid channel index " + String(channel + 1) + " for file "
                            + file.GetFullPathName().Quoted('"'),
                        ZSP_HERE);
    unsigned long long const length = reader->GetLengthInSamples();
    // The readers open a file whose samples they cannot decode (A-law, mu-law, ADPCM, ...) with
    // no frames, as an empty one: taps of nothing would be a silent filter without a word.
    if (length == 0)
        throw Exception("File " + file.GetFullPathName().Quoted('"')
                            + " holds no samples that can be read: it holds none, or A-law, mu-law or compressed ones, "
                              "which are not read (an audio file of integer (PCM) or floating-point samples is needed)",
                        ZSP_HERE);
    // 2^20 frames still pass. The check comes before the buffer is allocated and before the length
    // is narrowed to unsigned long.
    if (length > 1048576)
        throw Exception("File " + file.GetFullPathName().Quoted('"') + " is too long", ZSP_HERE);
    AudioBuffer<double> buffer(1, static_cast<unsigned long>(length));
    // A failed read is an error, never taps of zeros where the samples were missing.
    if (!reader->ReadSamples(buffer, 0, 0, length, channel, 0))
        throw exceptions::ErrorReadingFile(file, ZSP_HERE);
    // Members are written from here on, after the checks that can refuse the file, so a refused
    // file leaves the old taps and rate in place.
    samplerate = reader->GetSamplerate();
    taps.Resize(static_cast<unsigned long>(length));
    std::copy(buffer.GetChannel(0), buffer.GetChannel(0) + length, taps.Data());
    return true;
}

// ---------------------------------------------------------------------------------------------

void FirOrCascadeResponse::SetSamplerate(double samplerate)
{
    // Both take the rate, whichever is active; a later file load changes the FIR's alone.
    cascade.SetSamplerate(samplerate);
    fir.SetSamplerate(samplerate);
}

double FirOrCascadeResponse::GetSamplerate() const noexcept
{
    return isCascade ? cascade.GetSamplerate() : fir.GetSamplerate();
}

void FirOrCascadeResponse::SetHLShelfParameters(HLShelf::Parameters const& parameters)
{
    BiquadCoefficients const coefficients = HLShelf::ComputeTaps(parameters, GetSamplerate());
    cascade.SetNumCascades(1);
    cascade.GetSection(0).SetCoefficients(coefficients);
    isCascade = true;
}

void FirOrCascadeResponse::SetCascadeTaps(CascadeCoefficients const& coefficients)
{
    auto const n = static_cast<unsigned int>(coefficients.GetNumCascades());
    // The count must be set first, since GetSection does not check its index.
    cascade.SetNumCascades(n);
    for (unsigned int i = 0; i < n; ++i)
        cascade.GetSection(i).SetCoefficients(coefficients.GetCascade(i));
    isCascade = true;
}

CascadeCoefficients FirOrCascadeResponse::GetCoefficients() const
{
    CascadeCoefficients result;
    // Reads the cascade even while the FIR is active, so its sections can be fetched and set again
    // to switch back.
    result.SetNumCascades(cascade.GetNumCascades());
    for (unsigned int i = 0; i < cascade.GetNumCascades(); ++i)
        result.SetCascade(i, cascade.GetSection(i).GetCoefficients());
    return result;
}

void FirOrCascadeResponse::SetFirTaps(Vector<double> const& taps)
{
    // The FIR keeps its rate, which may be that of a file loaded earlier.
    fir.SetTaps(taps);
    isCascade = false;
}

void FirOrCascadeResponse::SetFirTapsFromAudioFile(File const& file, unsigned int channel)
{
    if (fir.LoadFromAudioFile(file, channel))
        isCascade = false;
}

void FirOrCascadeResponse::Clear()
{
    fir.Clear();
    cascade.SetNumCascades(0);
    // An FIR without taps reads as silence, whereas a cascade without sections would read as 0 dB.
    // Both sample rates are kept.
    isCascade = false;
}

double FirOrCascadeResponse::GetAmplitudeResponse(double frequency) const
{
    return isCascade ? cascade.GetAmplitudeResponse(frequency) : fir.GetAmplitudeResponse(frequency);
}

double FirOrCascadeResponse::GetPhaseResponse(double frequency) const
{
    return isCascade ? cascade.GetPhaseResponse(frequency) : fir.GetPhaseResponse(frequency);
}

void FirOrCascadeResponse::GetAmplitudeResponse(Vector<double>& out, Vector<double> const& frequencies) const
{
    out.Resize(frequencies.Size());
    for (unsigned long i = 0; i < frequencies.Size(); ++i)
        out.Data()[i] = GetAmplitudeResponse(frequencies.Data()[i]);
}

void FirOrCascadeResponse::GetPhaseResponse(Vector<double>& out, Vector<double> const& frequencies, bool unwrap)
{
    out.Resize(frequencies.Size());
    if (unwrap)
    {
        GetUnwrapPhaseResponse(out.Data(), frequencies.Data(), frequencies.Size());
        return;
    }
    for (unsigned long i = 0; i < frequencies.Size(); ++i)
        out.Data()[i] = GetPhaseResponse(frequencies.Data()[i]);
}

void FirOrCascadeResponse::GetUnwrapPhaseResponse(double* out, double const* frequencies, unsigned long count)
{
    if (count == 0)
        return;
    // The wrapped phases go to out first and are then unwrapped in place. Frequencies should be in
    // order and close together: a step of more than π between neighbours is taken for a wrap, so
    // 3.0 followed by −3.0 becomes 3.0 followed by about 3.283.
    for (unsigned long i = 0; i < count; ++i)
        out[i] = GetPhaseResponse(frequencies[i]);
    PhaseUnwrap<double>& unwrapper = isCascade ? cascade.GetUnwrapper() : fir.GetUnwrapper();
    unwrapper.Process(out, out, count, std::numbers::pi);
}

} // namespace zsp
