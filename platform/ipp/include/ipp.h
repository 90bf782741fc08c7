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
    ippStsDivByZeroErr = -10,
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

// ---- Cascades of biquad IIR sections ----
//
// Taps: 6 values per section, b0 b1 b2 a0 a1 a2, for
//     H(z) = (b0 + b1 z⁻¹ + b2 z⁻²) / (a0 + a1 z⁻¹ + a2 z⁻²),
// sections chained in order. Init divides a section by its a0 (in single precision) unless a0 is
// exactly 1, and refuses a0 = 0. With the normalised taps, every section computes in single
// precision, in exactly this order (no fused multiply-add):
//     y[n] = (b0·x[n] + ((b1·x[n−1] + b2·x[n−2]) − a2·y[n−2])) − a1·y[n−1]
// so the results do not depend on how a signal is cut into calls.
//
// Delay line: 2 values per section, the section's previous outputs y[n−1] then y[n−2]. A section
// reads its previous inputs from the section before it; those of the first section are part of
// the state and restart from 0 whenever a delay line is set. A null delay line means all zeros.
//
// The state lives in the caller's buffer of ippsIIRGetStateSize_BiQuad_32f bytes, which must stay
// in place while the state is used; nothing is allocated.
typedef struct IppsIIRState_32f_ IppsIIRState_32f;

// Bytes of state for numBq sections.
IppStatus ippsIIRGetStateSize_BiQuad_32f(int numBq, int* pBufferSize);
// Builds the state in pBuf (any alignment) and stores its address in *ppState.
IppStatus ippsIIRInit_BiQuad_32f(IppsIIRState_32f** ppState, Ipp32f const* pTaps, int numBq,
                                 Ipp32f const* pDlyLine, Ipp8u* pBuf);
IppStatus ippsIIRSetDlyLine_32f(IppsIIRState_32f* pState, Ipp32f const* pDlyLine);
// Writes the 2 values per section that ippsIIRSetDlyLine_32f takes.
IppStatus ippsIIRGetDlyLine_32f(IppsIIRState_32f const* pState, Ipp32f* pDlyLine);
// Filters len samples; pDst may be pSrc (the in-place form is ippsIIR_32f_I).
IppStatus ippsIIR_32f(Ipp32f const* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState);
IppStatus ippsIIR_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState_32f* pState);

} // extern "C"
