/*
 * Answers processor feature queries through cpuid, switches the calling thread's
 * denormals-are-zero bit, and hands out and fills 64-byte aligned arrays. ippInit stores the
 * detected features in one process-wide atomic mask, which ippSetCpuFeatures replaces and
 * ippGetEnabledCpuFeatures reads; until one of the two writers has run, the mask is 0. The typed
 * allocators share one helper that takes its blocks from the C heap, so ippsFree can release them
 * with std::free.
 */
#include "ipp.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#endif

namespace
{
constexpr std::size_t kAlignment = 64;
std::atomic<Ipp64u> gEnabledFeatures{0};

void* alignedAlloc(int len, std::size_t elementSize)
{
    if (len < 1)
        return nullptr;
    std::size_t bytes = static_cast<std::size_t>(len) * elementSize;
    // The size handed to aligned_alloc is kept a multiple of the alignment: 3 floats are 12 bytes,
    // and (12 + 63) / 64 * 64 gives 64.
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    return std::aligned_alloc(kAlignment, bytes);
}
} // namespace

extern "C" {

IppStatus ippInit(void)
{
    Ipp64u mask = 0;
    ippGetCpuFeatures(&mask, nullptr);
    gEnabledFeatures.store(mask);
    return ippStsNoErr;
}

IppStatus ippGetCpuFeatures(Ipp64u* featuresMask, Ipp32u cpuidInfoRegs[4])
{
    if (featuresMask == nullptr)
        return ippStsNullPtrErr;
    Ipp64u mask = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d))
    {
        if (cpuidInfoRegs != nullptr)
        {
            cpuidInfoRegs[0] = a;
            cpuidInfoRegs[1] = b;
            cpuidInfoRegs[2] = c;
            cpuidInfoRegs[3] = d;
        }
        if (d & bit_MMX) mask |= ippCPUID_MMX;
        if (d & bit_SSE) mask |= ippCPUID_SSE;
        if (d & bit_SSE2) mask |= ippCPUID_SSE2;
        if (c & bit_SSE3) mask |= ippCPUID_SSE3;
        if (c & bit_SSSE3) mask |= ippCPUID_SSSE3;
        if (c & bit_MOVBE) mask |= ippCPUID_MOVBE;
        if (c & bit_SSE4_1) mask |= ippCPUID_SSE41;
        if (c & bit_SSE4_2) mask |= ippCPUID_SSE42;
        if (c & bit_AES) mask |= ippCPUID_AES;
        if (c & bit_PCLMUL) mask |= ippCPUID_CLMUL;
        if (c & bit_F16C) mask |= ippCPUID_F16C;
        if (c & bit_AVX) mask |= ippCPUID_AVX | ippAVX_ENABLEDBYOS;
    }
    else if (cpuidInfoRegs != nullptr)
    {
        std::memset(cpuidInfoRegs, 0, 4 * sizeof(Ipp32u));
    }
    // AVX2 and AVX-512F are reported in EBX of leaf 7. This query reuses a to d, so the leaf 1
    // values must have been tested and copied out before it.
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d))
    {
        if (b & bit_AVX2) mask |= ippCPUID_AVX2;
        if (b & bit_AVX512F) mask |= ippCPUID_AVX512F;
    }
#else
    if (cpuidInfoRegs != nullptr)
        std::memset(cpuidInfoRegs, 0, 4 * sizeof(Ipp32u));
#endif
    *featuresMask = mask;
    return ippStsNoErr;
}

IppStatus ippSetCpuFeatures(Ipp64u features)
{
    gEnabledFeatures.store(features);
    return ippStsNoErr;
}

Ipp64u ippGetEnabledCpuFeatures(void)
{
    return gEnabledFeatures.load();
}

IppStatus ippSetDenormAreZeros(int value)
{
#if defined(__SSE__) || defined(__x86_64__)
    // The denormals-are-zero bit of MXCSR. Only this bit is changed, so the thread keeps its
    // rounding mode, exception masks and flush-to-zero setting.
    constexpr unsigned int kDaz = 0x0040;
    unsigned int csr = _mm_getcsr();
    _mm_setcsr(value != 0 ? (csr | kDaz) : (csr & ~kDaz));
#else
    (void)value;
#endif
    return ippStsNoErr;
}

Ipp8u* ippsMalloc_8u(int len)
{
    return static_cast<Ipp8u*>(alignedAlloc(len, sizeof(Ipp8u)));
}

Ipp32f* ippsMalloc_32f(int len)
{
    return static_cast<Ipp32f*>(alignedAlloc(len, sizeof(Ipp32f)));
}

Ipp64f* ippsMalloc_64f(int len)
{
    return static_cast<Ipp64f*>(alignedAlloc(len, sizeof(Ipp64f)));
}

void ippsFree(void* ptr)
{
    std::free(ptr);
}

IppStatus ippsSet_32f(Ipp32f val, Ipp32f* dst, int len)
{
    if (dst == nullptr)
        return ippStsNullPtrErr;
    if (len < 1)
        return ippStsSizeErr;
    for (int i = 0; i < len; ++i)
        dst[i] = val;
    return ippStsNoErr;
}

} // extern "C"
