// Layout and stride semantics of the matrix product stand-in.
#include "vdsp.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VdspMatrix, RowMajorProductWithUnitAndWiderStrides)
{
    // (2 × 3) · (3 × 2)
    std::vector<double> const a{1, 2, 3, 4, 5, 6};
    std::vector<double> const b{7, 8, 9, 10, 11, 12};
    std::vector<double> c(4, -1.0);
    vDSP_mmulD(a.data(), 1, b.data(), 1, c.data(), 1, 2, 2, 3);
    EXPECT_EQ(c, (std::vector<double>{58, 64, 139, 154}));

    // Every second element of interleaved storage; C written with a stride of 2.
    std::vector<float> ai, bi;
    for (double x : a)
        ai.insert(ai.end(), {static_cast<float>(x), -100.0f});
    for (double x : b)
        bi.insert(bi.end(), {static_cast<float>(x), -100.0f});
    std::vector<float> ci(8, 0.5f);
    vDSP_mmul(ai.data(), 2, bi.data(), 2, ci.data(), 2, 2, 2, 3);
    EXPECT_EQ(ci, (std::vector<float>{58, 0.5f, 64, 0.5f, 139, 0.5f, 154, 0.5f}));
}

TEST(VdspMatrix, EmptyInnerDimensionGivesZerosAndEmptyOutputsAreNotTouched)
{
    std::vector<double> c(3, 7.0);
    vDSP_mmulD(nullptr, 1, nullptr, 1, c.data(), 1, 1, 3, 0);
    EXPECT_EQ(c, std::vector<double>(3, 0.0));
    vDSP_mmulD(nullptr, 1, nullptr, 1, nullptr, 1, 0, 3, 2);
    vDSP_mmulD(nullptr, 1, nullptr, 1, nullptr, 1, 2, 0, 2);
}

TEST(VdspMatrix, SumsInInnerIndexOrder)
{
    // 1e16 + 1 − 1e16 in order is 0 (the 1 is absorbed); any other order gives 1 or 2.
    std::vector<double> const a{1e16, 1, -1e16};
    std::vector<double> const b{1, 1, 1};
    double c = -1;
    vDSP_mmulD(a.data(), 1, b.data(), 1, &c, 1, 1, 1, 3);
    EXPECT_EQ(c, 0.0);
}
