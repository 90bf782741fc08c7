#include "math/ZspScopedNoDenormals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>

namespace
{

constexpr unsigned int kFtzDaz = 0x8040;

float subnormal()
{
    std::uint32_t const bits = 0x00000400; // 2^-139
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Every test starts with both modes off and leaves the thread as it found it.
class ScopedNoDenormalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        original = _mm_getcsr();
        _mm_setcsr(original & ~kFtzDaz);
    }
    void TearDown() override { _mm_setcsr(original); }
    unsigned int original = 0;
};

TEST_F(ScopedNoDenormalsTest, SetsFlushToZeroAndDenormalsAreZeroAndGivesBackTheWordItFound)
{
    unsigned int const before = _mm_getcsr();
    ASSERT_EQ(before & kFtzDaz, 0u);
    {
        zsp::ScopedNoDenormals guard;
        EXPECT_EQ(guard.SavedControlWord(), static_cast<std::uint64_t>(before));
        EXPECT_EQ(_mm_getcsr() & kFtzDaz, kFtzDaz);
        // Only the two mode bits change.
        EXPECT_EQ(_mm_getcsr() & ~kFtzDaz & ~0x3Fu, before & ~0x3Fu);
        volatile float inexact = 1.0f / 3.0f; // raises an exception flag during the work
        (void)inexact;
    }
    // The thread is as the guard found it: modes and flags.
    EXPECT_EQ(_mm_getcsr(), before);
    // A caller that flushes already keeps flushing (the kit's mode included).
    _mm_setcsr(before | kFtzDaz);
    {
        zsp::ScopedNoDenormals guard;
    }
    EXPECT_EQ(_mm_getcsr(), before | kFtzDaz);
    static_assert(sizeof(zsp::ScopedNoDenormals) == 8);
}

TEST_F(ScopedNoDenormalsTest, SubnormalResultsAndInputsCountAsZero)
{
    volatile float tiny = FLT_MIN;
    volatile float sub = subnormal();
    volatile double small = 1e-40;
    EXPECT_NE(tiny * 0.5f, 0.0f); // gradual underflow without the guard
    EXPECT_NE(sub * 1024.0f, 0.0f);

    zsp::ScopedNoDenormals guard;
    EXPECT_EQ(tiny * 0.5f, 0.0f);              // flushed result
    EXPECT_EQ(sub * 1024.0f, 0.0f);            // input taken as zero
    EXPECT_EQ(static_cast<float>(small), 0.0f); // a conversion into the subnormal range too
}

} // namespace
#endif
