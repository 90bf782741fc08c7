// Band-splitting filters: each signal is split at a crossover frequency into a low and a high
// band that are in phase at every frequency and sum to an all-pass (a second-order
// Linkwitz-Riley pair with the high band's polarity inverted). HoaShelvingFilter splits one
// signal and is a complete OSC-controlled processor (output 0 low band, output 1 high band);
// MultiHoaShelvingFilter splits N signals with one HoaShelvingFilter each (outputs 2i and 2i+1
// for input i). The dual-band vector-base panner splits its sources with it.
#pragma once

#include "containers/ZspOwnedVector.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspBiquadIPP.h"

namespace Vorta
{

class HoaShelvingFilter : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    static constexpr double DefaultCrossover = 700.0;
    static constexpr double MinCrossover = 100.0;
    static constexpr double MaxCrossover = 16000.0;

    HoaShelvingFilter();
    ~HoaShelvingFilter() override;

    // K = tan(π·fc/fs), e = K² + 2K + 1; a = (1, 2(K² − 1)/e, (K² − 2K + 1)/e) for both bands,
    // low b = (K², 2K², K²)/e, high b = (−1, 2, −1)/e.
    static void ComputeDualBandBiquadCoefficients(zsp::BiquadCoefficients& low, zsp::BiquadCoefficients& high,
                                                  double crossover, double samplerate) noexcept;

    // Clamped to 100 … 16000 Hz; the coefficients follow at once.
    void SetCrossover(double hertz);
    double GetCrossover() const noexcept { return crossover; }

    // Nothing is written while inlet 0 is inactive.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    // The two bands of n samples (no activity test: the caller decides).
    void Split(float const* input, float* low, float* high, std::size_t n);

    // Common and "/dsp" messages, then "/crossover" with one number.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

    zsp::BiquadCoefficients const& GetLowPassCoefficients() const noexcept { return lowPass.GetCoefficients(); }
    zsp::BiquadCoefficients const& GetHighPassCoefficients() const noexcept { return highPass.GetCoefficients(); }

protected:
    void setSamplerate(double samplerate) override;
    zsp::OscDocumentation getOscDocumentation() const override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;

    // Recomputes both biquads for the crossover and the sample rate; observers receive the
    // coefficients ("/lowpass/cascades", "/highpass/cascades", normalised by a0).
    void update();

private:
    double crossover = DefaultCrossover;
    zsp::BiquadIPP lowPass;
    zsp::BiquadIPP highPass;
};

class MultiHoaShelvingFilter : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    explicit MultiHoaShelvingFilter(unsigned int numChannels);
    ~MultiHoaShelvingFilter() override;

    // Input i to outputs 2i (low) and 2i + 1 (high); channels of inactive inlets are not written.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    // The same on channel tables of N pointers each, n samples.
    void Process(float const* const* inputs, float* const* lowOutputs, float* const* highOutputs, unsigned long n);

    // Clamped to 100 … 16000 Hz and given to every filter.
    void SetCrossover(double hertz);
    // The first filter's crossover; without filters, the last value set (700 Hz at first).
    double GetCrossover() const noexcept;

    HoaShelvingFilter const& GetFilter(unsigned int channel) const noexcept { return *shelvingFilters[channel]; }

private:
    zsp::OwnedVector<HoaShelvingFilter> shelvingFilters;
    double crossover = HoaShelvingFilter::DefaultCrossover;
};

} // namespace Vorta
