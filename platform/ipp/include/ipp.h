// Linux stand-in for the subset of the performance-primitives kit that the library calls.
// Same function names and argument conventions; plain portable implementations.
#pragma once

#include <cstdint>

typedef unsigned char Ipp8u;
typedef unsigned int Ipp32u;
typedef std::uint64_t Ipp64u;
typedef float Ipp32f;
typedef double Ipp64f;
typedef int IppStatus;

enum : IppStatus
{
    ippStsNoErr = 0,
    ippStsNullPtrErr = -8,
    ippStsSizeErr = -6,
    ippStsNoMemErr = -4,
};

// CPU feature bits reported by ippGetCpuFeatures.
enum : Ipp64u
{
    ippCPUID_MMX = 0x00000001,
    ippCPUID_SSE = 0x00000002,
    ippCPUID_SSE2 = 0x00000004,
    ippCPUID_SSE3 = 0x00000008,
    ippCPUID_SSSE3 = 0x00000010,
    ippCPUID_MOVBE = 0x00000020,
    ippCPUID_SSE41 = 0x00000040,
    ippCPUID_SSE42 = 0x00000080,
    ippCPUID_AVX = 0x00000100,
    ippAVX_ENABLEDBYOS = 0x00000200,
    ippCPUID_AES = 0x00000400,
    ippCPUID_CLMUL = 0x00000800,
    ippCPUID_F16C = 0x00004000,
    ippCPUID_AVX2 = 0x00008000,
    ippCPUID_AVX512F = 0x00010000,
};

extern "C" {

// Selects the code path for the processor at hand; always succeeds here.
IppStatus ippInit(void);

// Writes the processor's feature mask; cpuidInfoRegs (may be null) receives EAX..EDX of leaf 1.
IppStatus ippGetCpuFeatures(Ipp64u* featuresMask, Ipp32u cpuidInfoRegs[4]);

// Restricts the enabled features to the given mask; the mask is kept and returned by
// ippGetEnabledCpuFeatures.
IppStatus ippSetCpuFeatures(Ipp64u features);
Ipp64u ippGetEnabledCpuFeatures(void);

// Sets (value != 0) or clears the denormals-are-zero mode of the calling thread.
IppStatus ippSetDenormAreZeros(int value);

// 64-byte aligned allocation; null for a length below 1 or when memory is exhausted.
Ipp8u* ippsMalloc_8u(int len);
Ipp32f* ippsMalloc_32f(int len);
Ipp64f* ippsMalloc_64f(int len);
void ippsFree(void* ptr);

// Writes val into len consecutive elements.
IppStatus ippsSet_32f(Ipp32f val, Ipp32f* dst, int len);

} // extern "C"
