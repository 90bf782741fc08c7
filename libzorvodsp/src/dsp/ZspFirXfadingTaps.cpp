#include "dsp/ZspFirXfadingTaps.h"

#include "dsp/ZspFirTimeDomain.h"

#include <algorithm>

namespace zsp
{

// ---- FirXfadingTaps ----

FirXfadingTaps::FirXfadingTaps(unsigned int order)
    : AudioProcessorWithOscInAudioInterrupt(1, 1), taps(order + 1)
{
    history.Resize(static_cast<unsigned long>(order) + 1);
    Clear();
    clearTaps();
    taps.SetTimeConstant(Milliseconds(DefaultCrossFadeTime));
}

FirXfadingTaps::~FirXfadingTaps() = default;

void FirXfadingTaps::clearTaps()
{
    Vector<double> const zeros(taps.GetNumRamps());
    taps.SetValues(zeros, Immediateness::Immediate);
}

void FirXfadingTaps::SetCoefficients(VectorSpan<double const> coefficients, Immediateness const& immediateness)
{
    if (coefficients.Size() != taps.GetNumRamps())
        SetNumCoefficients(static_cast<unsigned int>(coefficients.Size()));
    taps.SetValues(coefficients, immediateness);
}

void FirXfadingTaps::SetNumCoefficients(unsigned int n)
{
    taps.SetNumRamps(n);
    FirTimeDomain::ResizeHistory(history, writeIndex, n);
}

void FirXfadingTaps::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    if (IsChannelConnected(0) && outputs.GetNumChannels() > 0 && inputs.GetNumChannels() > 0)
        Process(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
    else if (outputs.GetNumChannels() > 0 && outputs.GetNumSamples() > 0)
        std::fill_n(outputs.GetChannel(0), outputs.GetNumSamples(), 0.0f);
}

void FirXfadingTaps::ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    if (IsChannelConnected(0) && outputs.GetNumChannels() > 0 && inputs.GetNumChannels() > 0)
        ProcessAdding(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
}

void FirXfadingTaps::Process(float* out, float const* in, unsigned long n) noexcept { process<false>(out, in, n); }

void FirXfadingTaps::ProcessAdding(float* out, float const* in, unsigned long n) noexcept
{
    process<true>(out, in, n);
}

template <bool adding>
void FirXfadingTaps::process(float* out, float const* in, unsigned long n) noexcept
{
    unsigned long const length = history.Size();
    if (length == 0)
    {
        if constexpr (!adding)
            std::fill_n(out, n, 0.0f);
        return;
    }
    double const* h = taps.GetCurrentValues().Data();
    float* x = history.Data();
    std::uint32_t w = writeIndex;
    for (unsigned long i = 0; i < n; ++i)
    {
        if (i % 3 == 0 && taps.IsRamping())
            taps.Advance(3);
        std::uint32_t const newest = w;
        x[newest] = in[i];
        w = newest + 1 == length ? 0 : newest + 1;

        // h[0 .. newest] against the history backwards from the newest sample, then the rest
        // against the end of the history.
        float y = 0.0f;
        unsigned long k = 0;
        for (long j = newest; j >= 0; --j, ++k)
            y = static_cast<float>(static_cast<double>(y) + h[k] * static_cast<double>(x[j]));
        for (unsigned long j = length - 1; k < length; --j, ++k)
            y = static_cast<float>(static_cast<double>(y) + h[k] * static_cast<double>(x[j]));

        if constexpr (adding)
            out[i] += y;
        else
            out[i] = y;
    }
    writeIndex = w;
}

void FirXfadingTaps::setSamplerate(double samplerate) { taps.SetSamplerate(samplerate); }

void FirXfadingTaps::clearState()
{
    writeIndex = 0;
    std::fill(history.begin(), history.end(), 0.0f);
}

// ---- MultiFirXfadingTaps ----

MultiFirXfadingTaps::MultiFirXfadingTaps(unsigned int numChannels) : MultichannelProcessor<FirXfadingTaps>(numChannels)
{
}

MultiFirXfadingTaps::~MultiFirXfadingTaps() = default;

void MultiFirXfadingTaps::SetCoefficients(unsigned int channel, VectorSpan<double const> coefficients)
{
    processors[channel]->SetCoefficients(coefficients, Immediateness::Ramped);
}

void MultiFirXfadingTaps::SetNumCoefficients(unsigned int channel, unsigned int n)
{
    processors[channel]->SetNumCoefficients(n);
}

void MultiFirXfadingTaps::SetCrossFadeTime(FirXfadingTaps::Milliseconds const& time)
{
    for (FirXfadingTaps* channel : processors)
        channel->SetCrossFadeTime(time);
}

FirXfadingTaps::Milliseconds MultiFirXfadingTaps::GetCrossFadeTime() const
{
    return processors.IsEmpty() ? FirXfadingTaps::Milliseconds(FirXfadingTaps::DefaultCrossFadeTime)
                                : processors[0]->GetCrossFadeTime();
}

} // namespace zsp
