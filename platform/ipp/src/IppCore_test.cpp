/*
 * Checks the allocators, the fill, the feature mask and the denormals flag through the public
 * functions, reading MXCSR directly to see the flag, which ties these tests to x86 with SSE.
 */
#include "ipp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <xmmintrin.h>

TEST(IppCore, AllocationIsAlignedAndRefusesEmptyLengths)
{
    // 1 and 3 floats need the byte count rounded up to 64, while 16 floats are 64 bytes already
    // and must stay so.
    for (int len : {1, 3, 16, 1000})
    {
        Ipp32f* f = ippsMalloc_32f(len);
        Ipp8u* b = ippsMalloc_8u(len);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
        EXPECT_EQ(ippsSet_32f(2.5f, f, len), ippStsNoErr);
        for (int i = 0; i < len; ++i)
            ASSERT_EQ(f[i], 2.5f);
        ippsFree(f);
        ippsFree(b);
    }
    EXPECT_EQ(ippsMalloc_32f(0), nullptr);
    EXPECT_EQ(ippsMalloc_8u(-5), nullptr);
    ippsFree(nullptr);
}

TEST(IppCore, SetRefusesBadArguments)
{
    float x = 1.0f;
    EXPECT_EQ(ippsSet_32f(0.0f, nullptr, 1), ippStsNullPtrErr);
    EXPECT_EQ(ippsSet_32f(0.0f, &x, 0), ippStsSizeErr);
    // A refused call must not have written to the destination.
    EXPECT_EQ(x, 1.0f);
}

TEST(IppCore, StartUpReportsTheFeaturesItEnables)
{
    EXPECT_EQ(ippInit(), ippStsNoErr);
    Ipp64u mask = 0;
    Ipp32u regs[4] = {0, 0, 0, 0};
    EXPECT_EQ(ippGetCpuFeatures(&mask, regs), ippStsNoErr);
    EXPECT_NE(mask & ippCPUID_SSE2, 0u); // every x86-64 processor has it
    EXPECT_EQ(ippSetCpuFeatures(mask), ippStsNoErr);
    EXPECT_EQ(ippGetEnabledCpuFeatures(), mask);
    EXPECT_EQ(ippGetCpuFeatures(nullptr, regs), ippStsNullPtrErr);
}

TEST(IppCore, DenormalsAreZeroModeTogglesTheThreadFlag)
{
    // The flag outlives the test on its thread, so the whole register is saved here and put back
    // at the end.
    const unsigned int saved = _mm_getcsr();
    ippSetDenormAreZeros(1);
    EXPECT_NE(_mm_getcsr() & 0x0040u, 0u);
    ippSetDenormAreZeros(0);
    EXPECT_EQ(_mm_getcsr() & 0x0040u, 0u);
    _mm_setcsr(saved);
}
