#include "fpstate.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>

namespace
{

// A product in the subnormal range, computed where the compiler cannot fold it.
float subnormalProduct()
{
    volatile float small = 1e-20f;
    return small * small;
}

// Every test starts from the modes a host thread has by default and leaves them so.
class ScopedFlushToZeroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        original = fpstate::readMxcsr();
        fpstate::writeMxcsr(0x1f80);
    }
    void TearDown() override { fpstate::writeMxcsr(original); }
    std::uint32_t original = 0;
};

TEST_F(ScopedFlushToZeroTest, FlushesForItsWorkOnlyAndGivesBackTheWordItFound)
{
    // Callers in other modes than the default, exception flags raised before the work among them:
    // each gets back exactly its word, flags included.
    for (std::uint32_t caller : {0x1f80u, 0x1fa0u, 0x9fc0u, 0x7f80u, 0x1f80u | fpstate::kDenormalsAreZero, 0x3f80u})
    {
        fpstate::writeMxcsr(caller);
        {
            fpstate::ScopedFlushToZero const guard;
            EXPECT_EQ(guard.found(), caller);
            std::uint32_t const inside = fpstate::readMxcsr();
            EXPECT_EQ(inside & (fpstate::kFlushToZero | fpstate::kDenormalsAreZero),
                      fpstate::kFlushToZero | fpstate::kDenormalsAreZero);
            EXPECT_EQ(inside & fpstate::kRounding, caller & fpstate::kRounding); // rounding untouched
            EXPECT_EQ(subnormalProduct(), 0.0f);
            volatile float inexact = 1.0f / 3.0f; // raises the inexact flag inside the work
            (void)inexact;
        }
        EXPECT_EQ(fpstate::readMxcsr(), caller) << std::hex << caller;
    }
}

TEST_F(ScopedFlushToZeroTest, NestedGuardsRestoreInTurnAndSubnormalsComeBackAfter)
{
    {
        fpstate::ScopedFlushToZero const outer;
        {
            fpstate::ScopedFlushToZero const inner;
            EXPECT_EQ(inner.found() & fpstate::kFlushToZero, fpstate::kFlushToZero);
        }
        EXPECT_EQ(fpstate::readMxcsr() & fpstate::kMxcsrModes, (0x1f80u | 0x8040u) & fpstate::kMxcsrModes);
    }
    EXPECT_EQ(fpstate::readMxcsr(), 0x1f80u);
    float const after = subnormalProduct();
    EXPECT_GT(after, 0.0f);
    EXPECT_LT(after, FLT_MIN);
}

TEST_F(ScopedFlushToZeroTest, X87ControlWordReadsBackWhatWasWritten)
{
    std::uint32_t const saved = fpstate::readX87ControlWord();
    fpstate::writeX87ControlWord((saved & ~0x0f00u) | 0x0200u); // 53-bit precision
    EXPECT_EQ(fpstate::readX87ControlWord() & 0x0f00u, 0x0200u);
    fpstate::writeX87ControlWord(saved);
    EXPECT_EQ(fpstate::readX87ControlWord(), saved);
}

} // namespace
