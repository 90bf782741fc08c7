/*
 * Convolves one channel with double-precision taps that may be moving towards new values. Each
 * call picks one of two paths: a sample-by-sample loop that advances the ramp as it goes, or, when
 * nothing is ramping, a faster pass over a linear copy of the history. Both round in the same
 * places and leave the ring and write index in a form the other can continue from, so switching
 * between calls is not audible. The tap count, the history and the linear buffer have to change
 * size together. The multichannel class forwards to one such filter per channel.
 */
#include "dsp/ZspFirXfadingTaps.h"

#include "dsp/ZspFirTimeDomain.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zsp
{

// ---- FirXfadingTaps ----

FirXfadingTaps::FirXfadingTaps(unsigned int order)
    : AudioProcessorWithOscInAudioInterrupt(1, 1), taps(order + 1)
{
    history.Resize(static_cast<unsigned long>(order) + 1);
    // Equals (taps − 1) + SteadyPass: order 1 gives a history of 2 and a linear buffer of 257.
    linear.Resize(static_cast<unsigned long>(order) + SteadyPass);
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
    // A list of the same length leaves the history and the buffers as they are, so only a change
    // of length resizes.
    if (coefficients.Size() != taps.GetNumRamps())
        SetNumCoefficients(static_cast<unsigned int>(coefficients.Size()));
    taps.SetValues(coefficients, immediateness);
}

void FirXfadingTaps::SetNumCoefficients(unsigned int n)
{
    taps.SetNumRamps(n);
    FirTimeDomain::ResizeHistory(history, writeIndex, n);
    // Without the test for 0, n − 1 would wrap round to a huge unsigned size.
    linear.Resize((n == 0 ? 0 : n - 1) + SteadyPass);
}

void FirXfadingTaps::TakeStateOf(FirXfadingTaps const& other) noexcept
{
    Vector<double> const& values = other.taps.GetCurrentValues();
    taps.SetValuesAtOnceKeepingCount(VectorSpan<double const>(values.Data(), values.Size()));
    // As FirTimeDomain::ResizeHistory orders them: the newest last, the next write after it.
    unsigned long const n = history.Size();
    // The history is zeroed before the copy, so other must be a different object. The linear
    // buffer is not taken over, because processSteady refills it from the history on every call.
    unsigned long const old = other.history.Size();
    unsigned long const kept = std::min(old, n);
    std::fill(history.begin(), history.end(), 0.0f);
    for (unsigned long k = 0; k < kept; ++k) // k = 0 is the newest
        history[kept - 1 - k] = other.history[(other.writeIndex + old - 1 - k) % old];
    writeIndex = n == 0 ? 0 : static_cast<std::uint32_t>(kept % n);
}

void FirXfadingTaps::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    // The sample count comes from the inputs, so the output channel must hold at least as many
    // samples.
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
    // A filter resized to 0 taps ends here; further on, the ring has no slot to write and length −
    // 1 would wrap.
    if (length == 0)
    {
        if constexpr (!adding)
            std::fill_n(out, n, 0.0f);
        return;
    }
    // Tested once per call: a glide that ends midway is finished by the loop below, and the steady
    // path takes over from the next call.
    if (!taps.IsRamping())
    {
        processSteady<adding>(out, in, n);
        return;
    }
    // Fetched once although Advance changes the values during the loop, so this relies on them
    // staying at the same address.
    double const* h = taps.GetCurrentValues().Data();
    float* x = history.Data();
    std::uint32_t w = writeIndex;
    for (unsigned long i = 0; i < n; ++i)
    {
        // The count restarts with each call, so a call of 7 samples advances at 0, 3 and 6, which
        // moves the glide by 9 samples.
        if (i % 3 == 0 && taps.IsRamping())
            taps.Advance(3);
        std::uint32_t const newest = w;
        x[newest] = in[i];
        w = newest + 1 == length ? 0 : newest + 1;

        // h[0 .. newest] against the history backwards from the newest sample, then the rest
        // against the end of the history.
        float y = 0.0f;
        unsigned long k = 0;
        // j is signed so that it can step below 0 and end the loop. The cast back to float after
        // each addition is part of the result: a sum kept in double would no longer match the
        // steady path to the bit.
        for (long j = newest; j >= 0; --j, ++k)
            y = static_cast<float>(static_cast<double>(y) + h[k] * static_cast<double>(x[j]));
        // k ends this loop, after the slots from length − 1 down to newest + 1, so the unsigned j
        // never passes 0.
        for (unsigned long j = length - 1; k < length; --j, ++k)
            y = static_cast<float>(static_cast<double>(y) + h[k] * static_cast<double>(x[j]));

        if constexpr (adding)
            out[i] += y;
        else
            out[i] = y;
    }
    writeIndex = w;
}

namespace
{

// y = Σ h[k]·x[−k] over k = 0 … length − 1, each product in double precision and the running sum
// rounded to single precision after each addition, for the outputs at x[0], x[1], …
float firSteadySum(double const* h, unsigned long length, float const* x) noexcept
{
    // Reads backwards from x, so length − 1 earlier samples must lie directly before it in memory.
    float y = 0.0f;
    for (unsigned long k = 0; k < length; ++k)
        y = static_cast<float>(static_cast<double>(y) + h[k] * static_cast<double>(x[-static_cast<long>(k)]));
    return y;
}

#if defined(__SSE2__)
// Eight outputs side by side: every lane goes through the scalar sum's steps, so the results are
// the scalar ones to the bit (the sum is kept in double lanes, rounded through single precision
// after each addition).
inline __m128d roundedToSingle(__m128d v) noexcept { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

// Reads from x − (length − 1) up to x + 7, and gives y[0 … 7] for the outputs at x[0 … 7].
void firSteadySums8(double const* h, unsigned long length, float const* x, float* y) noexcept
{
    __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    for (unsigned long k = 0; k < length; ++k)
    {
        float const* xk = x - static_cast<long>(k);
        // xk moves by a single float per tap, so the loads cannot assume alignment. Lane m holds
        // x[m − k], the sample output m needs for tap k.
        __m128 const a = _mm_loadu_ps(xk), b = _mm_loadu_ps(xk + 4);
        __m128d const hk = _mm_set1_pd(h[k]);
        s0 = roundedToSingle(_mm_add_pd(s0, _mm_mul_pd(hk, _mm_cvtps_pd(a))));
        // The conversion to double takes only the two low floats, so movehl first brings the upper
        // pair down.
        s1 = roundedToSingle(_mm_add_pd(s1, _mm_mul_pd(hk, _mm_cvtps_pd(_mm_movehl_ps(a, a)))));
        s2 = roundedToSingle(_mm_add_pd(s2, _mm_mul_pd(hk, _mm_cvtps_pd(b))));
        s3 = roundedToSingle(_mm_add_pd(s3, _mm_mul_pd(hk, _mm_cvtps_pd(_mm_movehl_ps(b, b)))));
    }
    // The lanes already hold single-precision values, so this narrowing loses nothing.
    _mm_storeu_ps(y, _mm_movelh_ps(_mm_cvtpd_ps(s0), _mm_cvtpd_ps(s1)));
    _mm_storeu_ps(y + 4, _mm_movelh_ps(_mm_cvtpd_ps(s2), _mm_cvtpd_ps(s3)));
}
#endif

} // namespace

template <bool adding>
void FirXfadingTaps::processSteady(float* out, float const* in, unsigned long n) noexcept
{
    unsigned long const length = history.Size(); // >= 1
    // The oldest sample is left out because the first new output no longer needs it. With length 3
    // and writeIndex 1, lin gets history[2] and then history[0], and history[1] is skipped.
    unsigned long const kept = length - 1;
    double const* h = taps.GetCurrentValues().Data();
    float* lin = linear.Data();
    // The ring holds the oldest sample at writeIndex: the newest kept ones follow it.
    for (unsigned long k = 0; k < kept; ++k)
        lin[k] = history[(writeIndex + 1 + k) % length];
    unsigned long done = 0;
    while (done < n)
    {
        // A call of 300 samples runs as passes of 256 and 44; with SSE2 the second is five groups
        // of eight and four single sums. With n = 0 the loop is not entered and the history stays
        // untouched.
        unsigned long const pass = std::min(SteadyPass, n - done);
        // Copied before any output of the pass is written: out may be in.
        std::memcpy(lin + kept, in + done, pass * sizeof(float));
        float const* newest = lin + kept;
        float* y = out + done;
        unsigned long i = 0;
#if defined(__SSE2__)
        float sums[8];
        for (; i + 8 <= pass; i += 8)
        {
            firSteadySums8(h, length, newest + i, sums);
            for (unsigned long j = 0; j < 8; ++j)
            {
                if constexpr (adding)
                    y[i + j] += sums[j];
                else
                    y[i + j] = sums[j];
            }
        }
#endif
        for (; i < pass; ++i)
        {
            float const sum = firSteadySum(h, length, newest + i);
            if constexpr (adding)
                y[i] += sum;
            else
                y[i] = sum;
        }
        done += pass;
        // Moves the last kept samples to the front as the past of the next pass. With more than
        // 256 kept samples the two ranges overlap, hence memmove.
        if (done < n)
            std::memmove(lin, lin + pass, kept * sizeof(float));
        else
        {
            // The newest `length` samples, oldest first; the next write replaces the oldest.
            std::memcpy(history.Data(), lin + kept + pass - length, length * sizeof(float));
            // The ring now starts with its oldest sample, so slot 0 is the next to be replaced.
            writeIndex = 0;
        }
    }
}

void FirXfadingTaps::setSamplerate(double samplerate) { taps.SetSamplerate(samplerate); }

void FirXfadingTaps::clearState()
{
    // The linear buffer needs no clearing, since the steady path rewrites what it reads from the
    // history and the input.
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
    // Always glides; a jump needs a cross-fade time of 0 or a call on the channel itself. The
    // index is used as given, so it must be below the number of channels.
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
