/*
 * Checks the HoaOptimization weights against hand-derived values, then the Legendre roots and
 * factorial ratios behind them, and finally the keyword table. Expected weights are written once
 * per order; perComponent() repeats them in the layout of the dimension, and expectNear() compares
 * them with the gains. Separate tests cover order 0, unsupported dimensions, and orders high
 * enough to leave the root table or overflow the factorials.
 */
#include "hoa/VortaHoaOptimization.h"

#include "spherical/ZspLegendre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using Vorta::HoaOptimization;
using OptimizationType = HoaOptimization::Type;

std::vector<double> asVector(zsp::Vector<double> const& v) { return {v.begin(), v.end()}; }

// Expands per-order weights to the component layout of the dimension.
std::vector<double> perComponent(std::vector<double> const& orderWeights, unsigned int dimension)
{
    // Needs at least the order 0 weight. {1, 0.5, 0.1} becomes 1 + 3 + 5 = 9 values in 3-D and 1 +
    // 2 + 2 = 5 in 2-D.
    std::vector<double> out{orderWeights[0]};
    for (unsigned int l = 1; l < orderWeights.size(); ++l)
        out.insert(out.end(), dimension == 2 ? 2u : 2u * l + 1u, orderWeights[l]);
    return out;
}

void expectNear(std::vector<double> const& actual, std::vector<double> const& expected, double tolerance,
                std::string const& what)
{
    // A size mismatch leaves this helper before the loop can read past the shorter vector; the
    // calling test carries on with its next case.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
}

TEST(VortaHoaOptimization, WeightTable)
{
    double const r2 = std::sqrt(2.0);
    struct Case
    {
        OptimizationType type;
        unsigned int order;
        unsigned int dimension;
        std::vector<double> orderWeights;
    };
    // The last two rows use values without an enumerator, which must act as Basic. The inverse
    // rows are reciprocals of rows above: in-phase {1, 0.5, 0.1} gives {1, 2, 10}. The 0.4 is P_2
    // at the order 2 root.
    std::vector<Case> const cases = {
        {OptimizationType::Basic, 2, 3, {1, 1, 1}},
        {OptimizationType::MaxRe, 1, 2, {1, 0.7071067811865476}},
        {OptimizationType::MaxRe, 2, 2, {1, 0.8660254037844387, 0.5000000000000001}},
        {OptimizationType::MaxRe, 1, 3, {1, 0.577350269189626}},
        {OptimizationType::MaxRe, 2, 3, {1, 0.774596669241483, 0.4}},
        {OptimizationType::InPhase, 2, 2, {1, 2.0 / 3.0, 1.0 / 6.0}},
        {OptimizationType::InPhase, 2, 3, {1, 0.5, 0.1}},
        {OptimizationType::InPhase, 1, 3, {1, 1.0 / 3.0}},
        {OptimizationType::InverseMaxRe, 1, 2, {1, r2}},
        {OptimizationType::InverseInPhase, 2, 3, {1, 2, 10}},
        {static_cast<OptimizationType>(5), 1, 2, {1, 1}},
        {static_cast<OptimizationType>(9), 2, 3, {1, 1, 1}},
    };
    for (Case const& c : cases)
    {
        // A type without a name contributes an empty string, so its message starts at the order.
        std::string const what = HoaOptimization::GetTypeName(c.type).GetStdString() + " order " +
                                 std::to_string(c.order) + " " + std::to_string(c.dimension) + "D";
        expectNear(asVector(HoaOptimization::GetGains(c.type, c.order, c.dimension)),
                   perComponent(c.orderWeights, c.dimension), 1e-12, what);
    }
}

TEST(VortaHoaOptimization, OrderZeroAndOtherDimensions)
{
    for (OptimizationType const type : {OptimizationType::Basic, OptimizationType::MaxRe, OptimizationType::InPhase, OptimizationType::InverseMaxRe, OptimizationType::InverseInPhase})
    {
        // At order 0 each type, the inverses included, must give exactly 1, hence the comparison
        // without tolerance.
        for (unsigned int d : {2u, 3u})
            EXPECT_EQ(asVector(HoaOptimization::GetGains(type, 0, d)), std::vector<double>{1.0});
        // An unsupported dimension gives an empty vector and no exception, and the inverse types
        // must cope with inverting nothing.
        EXPECT_TRUE(asVector(HoaOptimization::GetGains(type, 3, 1)).empty());
        EXPECT_TRUE(asVector(HoaOptimization::GetGains(type, 3, 4)).empty());
    }
}

TEST(VortaHoaOptimization, MaxReRootsAreTheLargestLegendreRoots)
{
    // Tabulated orders: P_(N+1) vanishes at the root; beyond 15 the asymptotic formula.
    for (unsigned int n = 1; n <= 15; ++n)
        EXPECT_NEAR(zsp::LegendrePolynomials::Evaluate<double>(n + 1, HoaOptimization::LargestLegendreRoot(n)), 0.0,
                    1e-12)
            << n;
    // Order 16 is the first one past the table, so this value comes from the asymptotic formula.
    EXPECT_NEAR(HoaOptimization::LargestLegendreRoot(16), 0.9905463627197899, 1e-15);
    zsp::Vector<double> const w = HoaOptimization::GetMaxReGains(16, 3);
    // Order 16 in 3-D has 17² = 289 components; the size is asserted because index 256 is read
    // below.
    ASSERT_EQ(w.Size(), 17u * 17u);
    EXPECT_NEAR(w[1], 0.9905463627197899, 1e-15); // P_1(x) = x
    // Index 16² = 256 is the first component of order 16, the highest order, so its weight is P_16
    // at the same root.
    EXPECT_NEAR(w[16 * 16], zsp::LegendrePolynomials::Evaluate<double>(16, 0.9905463627197899), 1e-15);
}

TEST(VortaHoaOptimization, InPhaseClosedFormsAtHighOrders)
{
    // 2-D: (N!)² / ((N+l)!(N−l)!) = C(2N, N−l) / C(2N, N); beyond 150! through the gamma function.
    EXPECT_NEAR(HoaOptimization::InPhaseGain2D(3, 1), 3.0 / 4.0, 1e-15);
    // 3! · 4! / (7! · 0!) = 144 / 5040, about 0.0286.
    EXPECT_NEAR(HoaOptimization::InPhaseGain3D(3, 3), 6.0 * 24.0 / (5040.0 * 1.0), 1e-15);
    // 100!² / (101! · 99!) reduces to 100/101, although 100!² itself does not fit in a double.
    EXPECT_NEAR(HoaOptimization::InPhaseGain2D(100, 1), 100.0 / 101.0, 1e-12);
    // 80! · 81! / (82! · 79!) reduces to 80/82.
    EXPECT_NEAR(HoaOptimization::InPhaseGain3D(80, 1), 80.0 / 82.0, 1e-12);
    // l = 0 returns early, so the result is exactly 1 with no rounding from factorials.
    EXPECT_EQ(HoaOptimization::InPhaseGain2D(7, 0), 1.0);
}

TEST(VortaHoaOptimization, Names)
{
    EXPECT_EQ(HoaOptimization::GetTypeName(OptimizationType::Basic), "basic");
    // The table spells it "maxRe"; the name comes back in lower case.
    EXPECT_EQ(HoaOptimization::GetTypeName(OptimizationType::MaxRe), "maxre");
    EXPECT_EQ(HoaOptimization::GetTypeName(OptimizationType::InPhase), "in-phase");
    EXPECT_EQ(HoaOptimization::GetTypeName(OptimizationType::InverseMaxRe), "inv-maxre");
    EXPECT_EQ(HoaOptimization::GetTypeName(OptimizationType::InverseInPhase), "inv-in-phase");
    // 7 has no entry in the table, and the name is then empty.
    EXPECT_EQ(HoaOptimization::GetTypeName(static_cast<OptimizationType>(7)), "");
    auto const& map = HoaOptimization::getTypeMap();
    // Lookup ignores letter case and surrounding double quotes, and accepts secondary spellings as
    // well as the first one.
    EXPECT_EQ(map.GetValueOrThrow("MAX RE", "", zsp::SourceLineInfo("x", 1)), OptimizationType::MaxRe);
    EXPECT_EQ(map.GetValueOrThrow("\"none\"", "", zsp::SourceLineInfo("x", 1)), OptimizationType::Basic);
    EXPECT_EQ(map.GetValueOrThrow("inv-inphase", "", zsp::SourceLineInfo("x", 1)), OptimizationType::InverseInPhase);
}

} // namespace
