/*
 * Filters audio through a cascade of biquad sections with the IPP IIR functions, on memory the
 * object owns. Allocate sizes two buffers for a section count, Init builds the IPP state inside
 * one of them from the taps, and Process then filters, carrying the state from block to block.
 * Between Allocate and Init the state pointer is null, and the filtering methods return without
 * doing anything.
 */
#include "dsp/ZspIppBiquadKernel.h"

#include "common/ZspExceptions.h"
#include "math/ZspArray.h"

#include <ipp.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace zsp
{

IppBiquadKernel::~IppBiquadKernel() { release(); }

void IppBiquadKernel::release() noexcept
{
    ippsFree(work);
    ippsFree(delayLine);
    work = nullptr;
    delayLine = nullptr;
    // The state lies inside work, so it is reset with it and never freed by itself.
    state = nullptr;
    numSections = 0;
}

void IppBiquadKernel::Allocate(unsigned long n)
{
    release();
    if (n == 0)
        return;
    int bytes = 0;
    // The bound keeps the int casts and the doubled count in range: 2^20 sections need 2097152
    // floats.
    if (n > (1ul << 20) || ippsIIRGetStateSize_BiQuad_32f(static_cast<int>(n), &bytes) != ippStsNoErr)
        throw Exception(String("out of memory"), ZSP_HERE);
    delayLine = ippsMalloc_32f(static_cast<int>(2 * n));
    work = ippsMalloc_8u(bytes);
    if (delayLine == nullptr || work == nullptr)
    {
        release();
        throw Exception(String("out of memory"), ZSP_HERE);
    }
    numSections = n;
}

void IppBiquadKernel::Init(float const* taps)
{
    if (numSections == 0)
        return;
    ippsSet_32f(0.0f, delayLine, static_cast<int>(2 * numSections));
    ippsIIRInit_BiQuad_32f(&state, taps, static_cast<int>(numSections), delayLine, work);
}

void IppBiquadKernel::ClearDelayLine() noexcept
{
    if (state == nullptr)
        return;
    ippsSet_32f(0.0f, delayLine, static_cast<int>(2 * numSections));
    ippsIIRSetDlyLine_32f(state, delayLine);
}

bool IppBiquadKernel::MemoryIsWithin(float limit) noexcept
{
    if (state == nullptr)
        return true;
    int const count = static_cast<int>(2 * numSections);
    ippsIIRGetDlyLine_32f(state, delayLine);
    bool within = true;
    // A NaN fails the comparison, so a filter that has gone NaN reports false.
    for (int k = 0; k < count && within; ++k)
        within = std::fabs(delayLine[k]) <= limit;
    ippsSet_32f(0.0f, delayLine, count);
    return within;
}

void IppBiquadKernel::Process(float const* in, float* out, std::size_t n) noexcept
{
    if (state == nullptr)
        return;
    while (n > 0)
    {
        // IPP lengths are int, so a longer block is split; the state joins the pieces seamlessly.
        int const m = n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
        if (in == out)
            ippsIIR_32f_I(out, m, state);
        else
            ippsIIR_32f(in, out, m, state);
        in += m;
        out += m;
        n -= static_cast<std::size_t>(m);
    }
}

void IppBiquadKernel::ProcessAdding(float const* in, float* out, std::size_t n, float* scratch,
                                    std::size_t scratchSize) noexcept
{
    for (std::size_t done = 0; done < n && scratchSize > 0; done += scratchSize)
    {
        // With n = 100 and a scratch of 64 the pieces are 64 and 36 samples.
        std::size_t const m = std::min(scratchSize, n - done);
        Process(in + done, scratch, m);
        Array::Add(out + done, scratch, m);
    }
}

void IppBiquadKernel::WriteTaps(float* taps, BiquadCoefficients const& section) noexcept
{
    BiquadCoefficients const s = section.WithNormalizedDenominator();
    if (s.a0 == 0.0)
    {
        // With b0 = a0 = 1 and the rest 0, the section computes y = x.
        float const passThrough[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        std::copy_n(passThrough, 6, taps);
        return;
    }
    taps[0] = static_cast<float>(s.b0);
    taps[1] = static_cast<float>(s.b1);
    taps[2] = static_cast<float>(s.b2);
    taps[3] = static_cast<float>(s.a0);
    taps[4] = static_cast<float>(s.a1);
    taps[5] = static_cast<float>(s.a2);
}

} // namespace zsp
