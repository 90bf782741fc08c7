/*
 * Checks the name tables, the channel arithmetic and the channel orderings against expected
 * values. Cases are mostly loops over small tables that stream the input into the failure message.
 * Orders and degrees start from -9, which no tested channel yields, so that a result left
 * untouched shows.
 */
#include "harmonics/ZorvoDspHoaConventions.h"

#include <string>

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

TEST(LegacyHoaConventions, Names) {
    struct Case {
        const char* name;
        int32_t normalization;
    } cases[] = {{"sn3d", SN3D}, {"SchmidtSeminormalized3D", SN3D}, {"Sn3d", SN3D}, {"n2d", N2D},
                 {"FUMA", FuMa}, {"realorthonormal", RONB}, {"Unnormalized", Unnormalized}, {"", SN3D}};
    // "Sn3d" matches no entry and gets its SN3D from the fallback, as names are case-sensitive.
    for (const Case& c : cases) EXPECT_EQ(NormalizationFromString(c.name), c.normalization) << c.name;
    EXPECT_EQ(PrecisionFromString("Precise"), PrecisePrecision);
    EXPECT_EQ(PrecisionFromString("fast"), FastPrecision);
    EXPECT_EQ(PrecisionFromString("FAST"), PrecisePrecision);

    // The loop runs one code past each end of the enumeration, 0 to 6, so unknown codes are
    // covered too.
    for (int n = -1; n <= 7; ++n) {
        EXPECT_EQ(IsNormalizationValidFor2D(n), n == 0 || n == 2 || n == 4 || n == 5 || n == 6) << n;
        EXPECT_EQ(IsNormalizationValidFor3D(n), n == 0 || n == 1 || n == 3 || n == 5 || n == 6) << n;
    }
}

TEST(LegacyHoaConventions, ChannelArithmetic) {
    EXPECT_EQ(HoaNumChannels(3, 3), 16);
    EXPECT_EQ(HoaNumChannels(3, 2), 7);
    EXPECT_EQ(HoaNumChannels(3, 4), 0);
    struct Count {
        int count, dimension, order;
    } counts[] = {{16, 3, 3}, {7, 2, 3}, {8, 3, -1}, {1, 3, 0}, {1, 2, 0}, {1, 4, -1}, {2, 2, -1},
                  {0, 2, -1}, {-3, 2, -1}, {4, 3, 1}, {3, 2, 1}, {9, 3, 2}};
    // A count of 1 in dimension 4 passes the validity test yet has no order, hence -1; -3 in
    // dimension 2 fails because its order would be -2.
    for (const Count& c : counts) EXPECT_EQ(HoaOrderFromNumChannels(c.count, c.dimension), c.order) << c.count;
    EXPECT_FALSE(IsValidHoaChannelCount(2, 2));
    EXPECT_FALSE(IsValidHoaChannelCount(0, 2));
    EXPECT_TRUE(IsValidHoaChannelCount(1, 4));
    EXPECT_FALSE(IsNonNegativeInteger(-1.0f));
    EXPECT_TRUE(IsNonNegativeInteger(3.0f));
    EXPECT_FALSE(IsNonNegativeInteger(2.5f));

    // Three dimensions: increasing degrees are k - l(l + 1); alternate ones l, -l, ..., 0.
    const int alternate[] = {0, 1, -1, 0, 2, -2, 1, -1, 0, 3, -3, 2, -2, 1, -1, 0};
    for (int k = 0; k < 16; ++k) {
        int order = -9, degree = -9;
        HoaChannelToOrderDegree(k, 3, IncreasingDegrees, order, degree);
        // l comes from the channel ranges 0, 1 to 3, 4 to 8 and 9 to 15, independently of the
        // square root in the tested function.
        const int l = k < 1 ? 0 : (k < 4 ? 1 : (k < 9 ? 2 : 3));
        EXPECT_EQ(order, l) << k;
        EXPECT_EQ(degree, k - l * (l + 1)) << k;
        HoaChannelToOrderDegree(k, 3, AlternateDegrees, order, degree);
        EXPECT_EQ(degree, alternate[k]) << k;
    }
    const int increasing2[] = {0, -1, 1, -2, 2}, alternate2[] = {0, 1, -1, 2, -2};
    for (int k = 0; k < 5; ++k) {
        int order = -9, degree = -9;
        HoaChannelToOrderDegree(k, 2, IncreasingDegrees, order, degree);
        EXPECT_EQ(order, (k + 1) / 2);
        EXPECT_EQ(degree, increasing2[k]) << k;
        HoaChannelToOrderDegree(k, 2, AlternateDegrees, order, degree);
        EXPECT_EQ(degree, alternate2[k]) << k;
    }
    // Dimension 5 leaves the fresh values alone; ordering 7 then sets the order, as the root of 3
    // rounds down to 1, but not the degree.
    int order = -9, degree = -9;
    HoaChannelToOrderDegree(3, 5, IncreasingDegrees, order, degree);
    EXPECT_EQ(order, -9);  // no such dimension
    HoaChannelToOrderDegree(3, 3, 7, order, degree);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(degree, -9);  // no such ordering

    EXPECT_EQ(HoaChannelName(1, 3, IncreasingDegrees), "Y(1,-1)");
    // Channel 8 is the last of order 2: 8 - 2 * 3 = 2.
    EXPECT_EQ(HoaChannelName(8, 3, IncreasingDegrees), "Y(2,2)");
    EXPECT_EQ(HoaChannelName(4, 2, AlternateDegrees), "Y(2,-2)");
}

}  // namespace
}  // namespace legacy::zorvodsp
