/*
 * Filters by direct summation over a circular delay line that always has as many slots as there
 * are coefficients. Both public processing calls share one template, which stores each input at
 * the write position and then sums in two runs split there. The line and the write position form
 * one state: the next write replaces the oldest sample, and clearing, skipping and resizing each
 * update both together.
 */
#include "dsp/ZspFirTimeDomain.h"

#include "math/ZspArray.h"

#include <algorithm>

namespace zsp
{

FirTimeDomain::FirTimeDomain(unsigned int order)
{
    coefficients.Resize(static_cast<unsigned long>(order) + 1);
    delayLine.Resize(static_cast<unsigned long>(order) + 1);
}

FirTimeDomain::~FirTimeDomain() = default;

void FirTimeDomain::Process(float* out, float const* in, std::size_t n) { process<false>(out, in, n); }

void FirTimeDomain::ProcessAdding(float* out, float const* in, std::size_t n) { process<true>(out, in, n); }

template <bool adding>
void FirTimeDomain::process(float* out, float const* in, std::size_t n) noexcept
{
    unsigned long const length = coefficients.Size();
    float const* h = coefficients.Data();
    float* d = delayLine.Data();
    std::uint32_t w = writePosition;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::uint32_t const newest = w;
        // The input is stored before out[i] is written, so out and in may be the same buffer.
        d[newest] = in[i];
        w = newest + 1 == length ? 0 : newest + 1;

        // h[0 .. newest] against the delay line read backwards from the newest sample, then the
        // wrapped part h[newest + 1 .. N − 1] against the end of the line, four products a step.
        float y = ArrayWithStride::DotProd(h, 1, d + newest, -1, newest + 1ul);
        float wrapped = 0.0f;
        unsigned long j = newest + 1ul;
        // With length 4 and newest 1, the first run took h[0]·d[1] + h[1]·d[0]; this one starts at
        // d[3] and adds h[2]·d[3] + h[3]·d[2].
        float const* past = d + length - 1;
        for (; j + 4 <= length; j += 4, past -= 4)
            wrapped += h[j] * past[0] + h[j + 1] * past[-1] + h[j + 2] * past[-2] + h[j + 3] * past[-3];
        for (; j < length; ++j, --past)
            wrapped += h[j] * past[0];
        y += wrapped;

        if constexpr (adding)
            out[i] += y;
        else
            out[i] = y;
    }
    writePosition = w;
}

void FirTimeDomain::SetCoefficients(VectorSpan<double const> values)
{
    unsigned long const length = coefficients.Size();
    unsigned long const count = std::min(length, values.Size());
    Array::DoubleToSingle(coefficients.Data(), values.Data(), count);
    std::fill(coefficients.begin() + static_cast<long>(count), coefficients.end(), 0.0f);
}

void FirTimeDomain::SetState(Filter const& other)
{
    auto const* source = dynamic_cast<FirTimeDomain const*>(&other);
    if (source == nullptr || source == this || source->delayLine.Size() < delayLine.Size())
        return;
    std::copy_n(source->delayLine.Data(), delayLine.Size(), delayLine.Data());
    writePosition = source->writePosition < delayLine.Size() ? source->writePosition : 0;
}

void FirTimeDomain::SkipSamples(unsigned long n) noexcept
{
    unsigned long const length = delayLine.Size();
    if (length == 0)
        return;
    // Zeroing each slot once is enough, however long the skip.
    unsigned long const written = std::min(n, length);
    for (unsigned long k = 0, w = writePosition; k < written; ++k, w = w + 1 == length ? 0 : w + 1)
        delayLine[w] = 0.0f;
    // Reducing n first keeps the sum from overflowing. Length 4, position 3 and n = 6 give (3 + 2)
    // % 4 = 1.
    writePosition = static_cast<std::uint32_t>((writePosition + n % length) % length);
}

void FirTimeDomain::SetNumCoefficients(unsigned long n)
{
    // process writes a slot before it tests for the wrap, so the line must never be empty.
    n = std::max(n, 1ul);
    if (n == coefficients.Size())
        return;
    coefficients.Resize(n);
    ResizeHistory(delayLine, writePosition, n);
}

void FirTimeDomain::ResizeHistory(Vector<float>& history, std::uint32_t& writePosition, unsigned long n)
{
    unsigned long const old = history.Size();
    unsigned long const kept = std::min(old, n);
    Vector<float> ordered(n);
    std::fill(ordered.begin(), ordered.end(), 0.0f);
    // Adding old before subtracting keeps the unsigned index from going below zero. With old 4,
    // position 1 and n 2, slot 0 goes to ordered[1] and slot 3 to ordered[0], and the next write
    // is at 2 % 2 = 0. An empty history gives kept = 0, so the modulo by old is never reached.
    for (unsigned long k = 0; k < kept; ++k) // k = 0 is the newest
        ordered[kept - 1 - k] = history[(writePosition + old - 1 - k) % old];
    history = std::move(ordered);
    writePosition = n == 0 ? 0 : static_cast<std::uint32_t>(kept % n);
}

void FirTimeDomain::clearState()
{
    writePosition = 0;
    std::fill(delayLine.begin(), delayLine.end(), 0.0f);
}

} // namespace zsp
