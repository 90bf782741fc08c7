/*
 * Splits a signal into a low and a high band with two biquads that share one denominator, for one
 * channel or for a bank of channels. A new crossover or sample rate goes through update(), which
 * designs both coefficient sets, loads them into the biquads and reports them to observers.
 * Crossovers are clamped before they are stored, so the design gets a finite value. Audio reaches
 * the biquads through Split(), which the bank calls directly after testing its own inlets.
 */
#include "hoa/VortaHoaShelvingFilter.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"
#include "utils/ZspBibliography.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vorta
{

namespace
{

double clampCrossover(double hertz) noexcept
{
    // std::clamp would hand a NaN back unchanged, since comparisons with it are false, and the NaN
    // would spread into the coefficients. Infinities need no case: they end at the nearer limit.
    if (std::isnan(hertz))
        return HoaShelvingFilter::MinCrossover;
    return std::clamp(hertz, HoaShelvingFilter::MinCrossover, HoaShelvingFilter::MaxCrossover);
}

zsp::OscMessage cascadeMessage(char const* address, zsp::BiquadCoefficients const& section)
{
    zsp::OscMessage message{zsp::OscAddressPattern(address)};
    for (double v : section.GetAsMaxMsp())
        message.Add(v);
    return message;
}

} // namespace

// ---- HoaShelvingFilter ----

HoaShelvingFilter::HoaShelvingFilter() : zsp::AudioProcessorWithOscInAudioInterrupt(1, 2)
{
    addSubProcessor(lowPass);
    addSubProcessor(highPass);
    update();
}

HoaShelvingFilter::~HoaShelvingFilter() = default;

void HoaShelvingFilter::ComputeDualBandBiquadCoefficients(zsp::BiquadCoefficients& low,
                                                          zsp::BiquadCoefficients& high, double crossover,
                                                          double samplerate) noexcept
{
    // For 700 Hz at 48 kHz, k = 0.0458 and e = 1.0938, which gives a1 = -1.8247 and a2 = 0.8323.
    double const k = std::tan(std::numbers::pi * crossover / samplerate);
    double const k2 = k * k;
    // e is (1 + k)² and the numerator of a2 is (1 - k)², so both bands have a double real pole at
    // (1 - k) / (1 + k), 0.912 in the example above.
    double const e = k2 + 2.0 * k + 1.0;
    double const a1 = 2.0 * (k2 - 1.0) / e;
    double const a2 = (k2 - 2.0 * k + 1.0) / e;
    low.SetCoefficients(k2 / e, 2.0 * k2 / e, k2 / e, 1.0, a1, a2);
    // The plain pair is half a turn apart at every frequency and would cancel at the crossover;
    // the negated numerator turns the high band round so that the two add up.
    high.SetCoefficients(-1.0 / e, 2.0 / e, -1.0 / e, 1.0, a1, a2);
}

void HoaShelvingFilter::SetCrossover(double hertz)
{
    crossover = clampCrossover(hertz);
    update();
}

void HoaShelvingFilter::update()
{
    zsp::BiquadCoefficients low;
    zsp::BiquadCoefficients high;
    ComputeDualBandBiquadCoefficients(low, high, crossover, GetSamplerate());
    lowPass.SetCoefficients(low);
    highPass.SetCoefficients(high);
    // The messages are built only when somebody listens.
    if (HasObserver())
    {
        zsp::OscBundle bundle;
        bundle.Add(cascadeMessage("/lowpass/cascades", low));
        bundle.Add(cascadeMessage("/highpass/cascades", high));
        SendToObservers(bundle);
    }
}

void HoaShelvingFilter::setSamplerate(double samplerate)
{
    zsp::AudioProcessorWithOscInAudioInterrupt::setSamplerate(samplerate);
    // The design depends on the ratio of crossover to rate, so an unchanged crossover still needs
    // new coefficients: 1000 Hz means k = tan(π/48) at 48 kHz but tan(π/96) at 96 kHz.
    update();
}

void HoaShelvingFilter::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (!isInletActive(0))
        return;
    Split(inputs.GetChannel(0), outputs.GetChannel(0), outputs.GetChannel(1), inputs.GetNumSamples());
}

void HoaShelvingFilter::Split(float const* input, float* low, float* high, std::size_t n)
{
    // The high band reads input after low has been written, so low must not share memory with
    // input.
    lowPass.Process(low, input, n);
    highPass.Process(high, input, n);
}

bool HoaShelvingFilter::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;
    // The argument count is tested first, so GetArgument(0) is not reached for a message without
    // arguments.
    if (message.GetNumArguments() != 1 || !message.GetArgument(0).IsNumber() || !message.PatternMatches("/crossover"))
        return false;
    SetCrossover(message.GetArgument(0).GetValueAsDouble());
    return true;
}

zsp::OscBundle HoaShelvingFilter::getCurrentStateAsOscBundle() const
{
    zsp::OscBundle bundle;
    bundle.AddNewMessage("/crossover", crossover);
    return bundle;
}

zsp::OscDocumentation HoaShelvingFilter::getOscDocumentation() const
{
    zsp::OscDocumentation doc;
    doc.Add(zsp::OscAddressPattern("/crossover"), zsp::String("n"), "set crossover frequency (in Hz)", "");
    return doc;
}

zsp::MaxMspDocumentation HoaShelvingFilter::GetMaxMspDocumentation() const
{
    using B = zsp::Bibliography;
    zsp::MaxMspDocumentation doc;
    doc.digest = "Ambisonic band-splitting filters";
    doc.description = "The shelving object computes phase-matched, band-splitting shelving filters for an "
                      "Ambisonic decoder.";
    doc.seeAlso = "vorta5.hoa.decoder~, vorta5.hoa.scope~, vorta5.mc.connect~";
    doc.references = B::Get({static_cast<B::Type>(29), static_cast<B::Type>(30), static_cast<B::Type>(18),
                             static_cast<B::Type>(37)});
    return doc;
}

// ---- MultiHoaShelvingFilter ----

MultiHoaShelvingFilter::MultiHoaShelvingFilter(unsigned int numChannels)
    : zsp::AudioProcessorWithOscInAudioInterrupt(numChannels, 2 * numChannels)
{
    // Filter i serves input i and yields two bands, hence twice as many outputs as inputs.
    shelvingFilters.Reserve(numChannels);
    for (unsigned int i = 0; i < numChannels; ++i)
    {
        shelvingFilters.PushBack(new HoaShelvingFilter());
        addSubProcessor(shelvingFilters[i]);
    }
}

MultiHoaShelvingFilter::~MultiHoaShelvingFilter() = default;

void MultiHoaShelvingFilter::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = inputs.GetNumSamples();
    // The activity tested is that of the bank's inlet i, not that of the filter's own inlet.
    for (unsigned int i = 0; i < shelvingFilters.Size(); ++i)
        if (isInletActive(i))
            shelvingFilters[i]->Split(inputs.GetChannel(i), outputs.GetChannel(2 * i), outputs.GetChannel(2 * i + 1), n);
}

// Table entries of inactive inlets are not read.
void MultiHoaShelvingFilter::Process(float const* const* inputs, float* const* lowOutputs,
                                     float* const* highOutputs, unsigned long n)
{
    for (unsigned int i = 0; i < shelvingFilters.Size(); ++i)
        if (isInletActive(i))
            shelvingFilters[i]->Split(inputs[i], lowOutputs[i], highOutputs[i], n);
}

void MultiHoaShelvingFilter::SetCrossover(double hertz)
{
    // Clamped here as well as in each filter, so that a bank without filters reads back a value in
    // range.
    crossover = clampCrossover(hertz);
    for (HoaShelvingFilter* filter : shelvingFilters)
        filter->SetCrossover(crossover);
}

double MultiHoaShelvingFilter::GetCrossover() const noexcept
{
    return shelvingFilters.IsEmpty() ? crossover : shelvingFilters[0]->GetCrossover();
}

} // namespace Vorta
