// Biquad cascades. Each section runs the direct form I recursion of ipp.h in a fixed order of
// single-precision operations. The order puts only one multiplication and one subtraction on
// the path from y[n−1] to y[n]; the rest of a step depends on older values and overlaps it.
//
// Sections are processed in groups of up to four, one group after another over the whole call.
// Inside a group the sections run as a wavefront: at step t, section j filters sample t − j, its
// input being the output that section j − 1 produced at the previous step. The recursions of the
// group are then independent within a step, so the processor overlaps them instead of waiting on
// one section's recursion at a time; every section still sees exactly its own samples in order,
// so the results are those of running the sections one after another.
#include "ipp.h"

#include <cstddef>
#include <cstdint>

struct IppsIIRState_32f_
{
    struct Section
    {
        float b0, b1, b2, a1, a2;
    };

    // The memory of one section: its previous inputs and outputs. Inputs of section k ≥ 1 are
    // the outputs of section k − 1, but each section keeps its own copy: a group of sections
    // must still see its inputs' past after the group before it has run over the block.
    struct Memory
    {
        float x1, x2, y1, y2;
    };

    int numBq;
    Section* sections;
    Memory* memory;
};

namespace
{

using State = IppsIIRState_32f_;
using Section = State::Section;
using Memory = State::Memory;

constexpr std::size_t kAlign = 16;

std::size_t roundUp(std::size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

std::size_t stateBytes(int numBq)
{
    std::size_t const n = static_cast<std::size_t>(numBq);
    return kAlign + roundUp(sizeof(State)) + roundUp(n * sizeof(Section)) + roundUp(n * sizeof(Memory));
}

void setDelayLine(State* state, float const* delayLine)
{
    float previous1 = 0.0f;
    float previous2 = 0.0f;
    for (int k = 0; k < state->numBq; ++k)
    {
        Memory& m = state->memory[k];
        m.x1 = previous1;
        m.x2 = previous2;
        m.y1 = delayLine == nullptr ? 0.0f : delayLine[2 * k];
        m.y2 = delayLine == nullptr ? 0.0f : delayLine[2 * k + 1];
        previous1 = m.y1;
        previous2 = m.y2;
    }
}

// Sections s .. s + G − 1 over n samples from src into dst (dst may be src).
template <int G>
void runGroup(Section const* section, Memory* memory, float const* src, float* dst, long n) noexcept
{
    float x1[G], x2[G], y1[G], y2[G];
#pragma GCC unroll 8
    for (int j = 0; j < G; ++j)
    {
        x1[j] = memory[j].x1;
        x2[j] = memory[j].x2;
        y1[j] = memory[j].y1;
        y2[j] = memory[j].y2;
    }

    auto step = [&](int j, float x) noexcept {
        Section const& c = section[j];
        float const y = (c.b0 * x + ((c.b1 * x1[j] + c.b2 * x2[j]) - c.a2 * y2[j])) - c.a1 * y1[j];
        x2[j] = x1[j];
        x1[j] = x;
        y2[j] = y1[j];
        y1[j] = y;
        return y;
    };
    // Step t with only the sections whose sample t − j lies in the block (ramp-up and ramp-down).
    auto partialStep = [&](long t) noexcept {
        for (int j = G - 1; j >= 0; --j)
        {
            long const sample = t - j;
            if (sample < 0 || sample >= n)
                continue;
            float const y = step(j, j == 0 ? src[t] : y1[j - 1]);
            if (j == G - 1)
                dst[sample] = y;
        }
    };

    long const end = n + G - 1;
    long const fullStart = G - 1;
    long const fullEnd = n; // steps where every section has a sample
    long t = 0;
    for (; t < fullStart && t < end; ++t)
        partialStep(t);
    for (; t < fullEnd; ++t)
    {
        // Highest section first: each reads its predecessor's output of the previous step.
#pragma GCC unroll 8
        for (int j = G - 1; j > 0; --j)
        {
            float const y = step(j, y1[j - 1]);
            if (j == G - 1)
                dst[t - j] = y;
        }
        float const y = step(0, src[t]);
        if constexpr (G == 1)
            dst[t] = y;
    }
    for (; t < end; ++t)
        partialStep(t);

#pragma GCC unroll 8
    for (int j = 0; j < G; ++j)
        memory[j] = Memory{x1[j], x2[j], y1[j], y2[j]};
}

void run(State* state, float const* src, float* dst, long n) noexcept
{
    constexpr int kGroup = 4;
    int const numBq = state->numBq;
    for (int s = 0; s < numBq; s += kGroup)
    {
        float const* in = s == 0 ? src : dst;
        Section const* sections = state->sections + s;
        Memory* memory = state->memory + s;
        switch (numBq - s < kGroup ? numBq - s : kGroup)
        {
        case 1:
            runGroup<1>(sections, memory, in, dst, n);
            break;
        case 2:
            runGroup<2>(sections, memory, in, dst, n);
            break;
        case 3:
            runGroup<3>(sections, memory, in, dst, n);
            break;
        default:
            runGroup<4>(sections, memory, in, dst, n);
            break;
        }
    }
}

} // namespace

extern "C" {

IppStatus ippsIIRGetStateSize_BiQuad_32f(int numBq, int* pBufferSize)
{
    if (pBufferSize == nullptr)
        return ippStsNullPtrErr;
    if (numBq < 1 || numBq > (1 << 20))
        return ippStsSizeErr;
    *pBufferSize = static_cast<int>(stateBytes(numBq));
    return ippStsNoErr;
}

IppStatus ippsIIRInit_BiQuad_32f(IppsIIRState_32f** ppState, Ipp32f const* pTaps, int numBq, Ipp32f const* pDlyLine,
                                 Ipp8u* pBuf)
{
    if (ppState == nullptr || pTaps == nullptr || pBuf == nullptr)
        return ippStsNullPtrErr;
    if (numBq < 1 || numBq > (1 << 20))
        return ippStsSizeErr;
    for (int k = 0; k < numBq; ++k)
        if (pTaps[6 * k + 3] == 0.0f)
            return ippStsDivByZeroErr;

    std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pBuf);
    base = (base + kAlign - 1) / kAlign * kAlign;
    auto* state = reinterpret_cast<State*>(base);
    std::size_t const n = static_cast<std::size_t>(numBq);
    state->numBq = numBq;
    state->sections = reinterpret_cast<Section*>(base + roundUp(sizeof(State)));
    state->memory = reinterpret_cast<Memory*>(base + roundUp(sizeof(State)) + roundUp(n * sizeof(Section)));
    for (std::size_t k = 0; k < n; ++k)
    {
        float const* t = pTaps + 6 * k;
        float const a0 = t[3];
        Section& s = state->sections[k];
        if (a0 == 1.0f)
            s = Section{t[0], t[1], t[2], t[4], t[5]};
        else
            s = Section{t[0] / a0, t[1] / a0, t[2] / a0, t[4] / a0, t[5] / a0};
    }
    setDelayLine(state, pDlyLine);
    *ppState = state;
    return ippStsNoErr;
}

IppStatus ippsIIRSetDlyLine_32f(IppsIIRState_32f* pState, Ipp32f const* pDlyLine)
{
    if (pState == nullptr)
        return ippStsNullPtrErr;
    setDelayLine(pState, pDlyLine);
    return ippStsNoErr;
}

IppStatus ippsIIRGetDlyLine_32f(IppsIIRState_32f const* pState, Ipp32f* pDlyLine)
{
    if (pState == nullptr || pDlyLine == nullptr)
        return ippStsNullPtrErr;
    for (int k = 0; k < pState->numBq; ++k)
    {
        pDlyLine[2 * k] = pState->memory[k].y1;
        pDlyLine[2 * k + 1] = pState->memory[k].y2;
    }
    return ippStsNoErr;
}

IppStatus ippsIIR_32f(Ipp32f const* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState)
{
    if (pSrc == nullptr || pDst == nullptr || pState == nullptr)
        return ippStsNullPtrErr;
    if (len < 1)
        return ippStsSizeErr;
    run(pState, pSrc, pDst, len);
    return ippStsNoErr;
}

IppStatus ippsIIR_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState_32f* pState)
{
    return ippsIIR_32f(pSrcDst, pSrcDst, len, pState);
}

} // extern "C"
