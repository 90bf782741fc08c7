/*
 * Checks single sections, cascades, their list layouts and the step-down stability test on inputs
 * small enough to work out by hand. Most layout checks use halves and quarters, so dividing by a0
 * or b0 is exact and whole lists can be compared with == instead of a tolerance. TwoSections
 * supplies the cascade that the layout and stability tests start from, and ToStd turns the
 * library's lists into a type that gtest compares and prints. The last two tests leave the
 * sections aside and feed polynomials straight to the recursion.
 */
#include "dsp/ZspBiquadCoefficients.h"

#include "common/ZspExceptions.h"
#include "dsp/ZspDurbinStepDownRecursion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zsp
{
namespace
{

using Rep = BiquadCoefficients::Representation;

// Copies the elements, so a list can be compared with a braced std::vector and a mismatch prints
// both lists.
std::vector<double> ToStd(Vector<double> const& v)
{
    return std::vector<double>(v.begin(), v.end());
}

// Both sections have a0 = 2, so a layout that forgot to divide by a0 would give different numbers.
CascadeCoefficients TwoSections()
{
    CascadeCoefficients c;
    c.SetNumCascades(2);
    // Divided by a0 this is b = (2, 2, 1), a = (1, 0.5, 0.25); with b0 taken out as well, a gain
    // of 2 times (1, 1, 0.5).
    c.GetCascade(0).SetCoefficients(4, 4, 2, 2, 1, 0.5);
    c.GetCascade(1).SetCoefficients(4, 4, 2, 2, 1, 0.5);
    return c;
}

TEST(BiquadCoefficients, DefaultIsPassThroughAndSettersFollowTheirLayouts)
{
    BiquadCoefficients s;
    EXPECT_EQ(s, BiquadCoefficients(1, 0, 0, 1, 0, 0));
    s.SetFromMaxMsp(1, 2, 3, 4, 5);
    EXPECT_EQ(s, BiquadCoefficients(1, 2, 3, 1, 4, 5));
    // The gain multiplies the two ratios too: b = 2·(1, 3, 4) = (2, 6, 8).
    s.SetFromZorvo(2, 3, 4, 5, 6);
    EXPECT_EQ(s, BiquadCoefficients(2, 6, 8, 1, 5, 6));
    s.MakePassThrough();
    EXPECT_EQ(s, BiquadCoefficients());
    EXPECT_EQ(BiquadCoefficients::CreatePassThrough(), BiquadCoefficients());
}

TEST(BiquadCoefficients, MaxMspLayoutDividesByA0UnlessZero)
{
    BiquadCoefficients s;
    s.SetCoefficients(4, 4, 2, 2, 1, 0.5);
    EXPECT_EQ(ToStd(s.GetAsMaxMsp()), (std::vector<double>{2, 2, 1, 0.5, 0.25}));
    // The five values have no place for a0, so a list taken from a section with a0 = 0 looks the
    // same as one with a0 = 1.
    s.SetCoefficients(4, 4, 2, 0, 1, 0.5);
    EXPECT_EQ(ToStd(s.GetAsMaxMsp()), (std::vector<double>{4, 4, 2, 1, 0.5}));
}

TEST(BiquadCoefficients, NormalizeDenominator)
{
    BiquadCoefficients s(4, 4, 2, 2, 1, 0.5);
    EXPECT_EQ(s.WithNormalizedDenominator(), BiquadCoefficients(2, 2, 1, 1, 0.5, 0.25));
    // The const variant works on a copy; s must still have a0 = 2.
    EXPECT_EQ(s, BiquadCoefficients(4, 4, 2, 2, 1, 0.5));
    BiquadCoefficients zero(4, 4, 2, 0, 1, 0.5);
    zero.NormalizeDenominator();
    EXPECT_EQ(zero, BiquadCoefficients(4, 4, 2, 0, 1, 0.5));
}

TEST(BiquadCoefficients, OnlyGainLooksAtTheFourDelayedTerms)
{
    // Neither b0 nor a0 has to be 1: this section is a plain gain of 3/2.
    EXPECT_TRUE(BiquadCoefficients(3, 0, 0, 2, 0, 0).IsOnlyGain());
    // The comparison with 0 is exact, so even 1e-30 counts as a delayed term.
    EXPECT_FALSE(BiquadCoefficients(3, 1e-30, 0, 2, 0, 0).IsOnlyGain());
    EXPECT_FALSE(BiquadCoefficients(3, 0, 1, 2, 0, 0).IsOnlyGain());
    EXPECT_FALSE(BiquadCoefficients(3, 0, 0, 2, 1, 0).IsOnlyGain());
    EXPECT_FALSE(BiquadCoefficients(3, 0, 0, 2, 0, 1).IsOnlyGain());
    EXPECT_FALSE(BiquadCoefficients(3, 0, 0, 2, 0, std::nan("")).IsOnlyGain());
}

TEST(CascadeCoefficients, SectionCountAndCopies)
{
    CascadeCoefficients c;
    c.SetNumCascades(3);
    c.GetCascade(0).SetCoefficients(1, 2, 3, 4, 5, 6);
    // Distinct values in the last section, so that regrowing after the shrink would show them if
    // they were kept.
    c.GetCascade(2).SetCoefficients(6, 5, 4, 3, 2, 1);
    c.SetNumCascades(1);
    // ASSERT rather than EXPECT, because GetCascade does not check its index and the lines below
    // would read past the end.
    ASSERT_EQ(c.GetNumCascades(), 1u);
    EXPECT_EQ(c.GetCascade(0), BiquadCoefficients(1, 2, 3, 4, 5, 6));
    // Sections 1 and 2 are new ones here; section 2 must not come back as 6 5 4 3 2 1.
    c.SetNumCascades(3);
    EXPECT_EQ(c.GetCascade(1), BiquadCoefficients());
    EXPECT_EQ(c.GetCascade(2), BiquadCoefficients());

    CascadeCoefficients copy(c);
    ASSERT_EQ(copy.GetNumCascades(), 3u);
    // Indexing the cascade gives the owned pointers, so this compares addresses; the next line
    // compares the values behind them.
    EXPECT_NE(copy[0], c[0]); // a deep copy
    EXPECT_EQ(copy.GetCascade(0), c.GetCascade(0));
    copy.MakePassThrough();
    EXPECT_EQ(copy.GetNumCascades(), 3u);
    EXPECT_EQ(copy.GetCascade(0), BiquadCoefficients());

    CascadeCoefficients const& shared = CascadeCoefficients::CreatePassThrough();
    ASSERT_EQ(shared.GetNumCascades(), 1u);
    EXPECT_EQ(shared.GetCascade(0), BiquadCoefficients());
}

TEST(CascadeCoefficients, LayoutsOfTwoSections)
{
    CascadeCoefficients const c = TwoSections();
    EXPECT_EQ(ToStd(c.GetCoefficients()), (std::vector<double>{4, 4, 2, 2, 1, 0.5, 4, 4, 2, 2, 1, 0.5}));
    EXPECT_EQ(ToStd(c.GetAsMaxMsp()), (std::vector<double>{2, 2, 1, 0.5, 0.25, 2, 2, 1, 0.5, 0.25}));
    // Each section has the gain 4/2 = 2, so the overall gain is 2·2 = 4. The groups that follow
    // hold 4/4, 2/4, 1/2 and 0.5/2.
    std::vector<double> const zorvo{4, 1, 0.5, 0.5, 0.25, 1, 0.5, 0.5, 0.25};
    EXPECT_EQ(ToStd(c.GetAsZorvo()), zorvo);
    EXPECT_EQ(ToStd(c.GetAs64f(Rep::Zorvo)), zorvo);
    // The enumeration has a fixed underlying type, so casting a value without a name is well
    // defined and reaches the branch for unknown layouts.
    EXPECT_TRUE(c.GetAs64f(static_cast<Rep>(7)).IsEmpty());

    // The round trip keeps the response of the cascade but not its sections: the gain of 4 lands
    // in section 0, section 1 is left with b0 = 1, and a0 comes back as 1 in both. Comparing back
    // with c would therefore fail.
    CascadeCoefficients const back = CascadeCoefficients::FromZorvo(c.GetAsZorvo());
    ASSERT_EQ(back.GetNumCascades(), 2u);
    EXPECT_EQ(back.GetCascade(0), BiquadCoefficients(4, 4, 2, 1, 0.5, 0.25));
    EXPECT_EQ(back.GetCascade(1), BiquadCoefficients(1, 1, 0.5, 1, 0.5, 0.25));

    Vector<double> const maxmsp{2, 2, 1, 0.5, 0.25, 9, 9}; // trailing partial group ignored
    CascadeCoefficients const fromMax = CascadeCoefficients::FromMaxMsp(maxmsp);
    ASSERT_EQ(fromMax.GetNumCascades(), 1u);
    EXPECT_EQ(fromMax.GetCascade(0), BiquadCoefficients(2, 2, 1, 1, 0.5, 0.25));
}

TEST(CascadeCoefficients, EmptyAndDegenerateLayouts)
{
    CascadeCoefficients c;
    // The overall gain is a product over the sections, and over no sections it is 1, so this
    // layout is not empty for an empty cascade.
    EXPECT_EQ(ToStd(c.GetAsZorvo()), (std::vector<double>{1}));
    EXPECT_TRUE(c.GetAsMaxMsp().IsEmpty());
    EXPECT_TRUE(c.GetCoefficients().IsEmpty());
    EXPECT_TRUE(c.IsStable());
    // The count is unsigned, so (0 − 1)/4 would wrap round to a huge number; an empty list has to
    // give no sections.
    EXPECT_EQ(CascadeCoefficients::FromZorvo(Vector<double>()).GetNumCascades(), 0u);

    c.SetNumCascades(2);
    // With b0 = 0 the ratios b1/b0 and b2/b0 do not exist. They are written as 0, so b1 = 1 and b2
    // = 2 are lost in this layout.
    c.GetCascade(0).SetCoefficients(0, 1, 2, 1, 0, 0);
    c.GetCascade(1).SetCoefficients(2, 1, 2, 1, 0, 0);
    // The gain is 0·2 = 0 for the whole cascade, yet section 1 still writes its own ratios 1/2 and
    // 2/2.
    EXPECT_EQ(ToStd(c.GetAsZorvo()), (std::vector<double>{0, 0, 0, 0, 0, 0.5, 1, 0, 0}));
}

TEST(CascadeCoefficients, CountRules)
{
    // A valid count needs at least one whole section: 1 would be 4·0 + 1 but is refused. Count 5
    // suits both Zorvo and MaxMsp, so the layout cannot be told from the count and is passed along
    // with it.
    struct Case
    {
        unsigned long count;
        bool full, zorvo, maxmsp;
    };
    for (Case const& k : {Case{0, false, false, false}, Case{1, false, false, false},
                          Case{5, false, true, true}, Case{6, true, false, false},
                          Case{9, false, true, false}, Case{10, false, false, true},
                          Case{12, true, false, false}})
    {
        EXPECT_EQ(CascadeCoefficients::IsValidNumberOfCoefficientsForThisRepresentation(k.count, Rep::Full), k.full);
        EXPECT_EQ(CascadeCoefficients::IsValidNumberOfCoefficientsForThisRepresentation(k.count, Rep::Zorvo), k.zorvo);
        EXPECT_EQ(CascadeCoefficients::IsValidNumberOfCoefficientsForThisRepresentation(k.count, Rep::MaxMsp), k.maxmsp);
    }
    EXPECT_FALSE(CascadeCoefficients::IsValidNumberOfCoefficientsForThisRepresentation(6, static_cast<Rep>(3)));
    EXPECT_EQ(CascadeCoefficients::NumberOfCoefficientsToNumberOfCascades(12, Rep::Full), 2u);
    EXPECT_EQ(CascadeCoefficients::NumberOfCoefficientsToNumberOfCascades(9, Rep::Zorvo), 2u);
    EXPECT_EQ(CascadeCoefficients::NumberOfCoefficientsToNumberOfCascades(0, Rep::Zorvo), 0u);
    EXPECT_EQ(CascadeCoefficients::NumberOfCoefficientsToNumberOfCascades(10, Rep::MaxMsp), 2u);
    EXPECT_EQ(CascadeCoefficients::NumberOfCoefficientsToNumberOfCascades(10, static_cast<Rep>(3)), 0u);
    // No sections need 0 values here, not 4·0 + 1 = 1, although GetAsZorvo writes one value for an
    // empty cascade.
    EXPECT_EQ(CascadeCoefficients::NumberOfCascadesToNumberOfCoefficients(0, Rep::Zorvo), 0u);
    EXPECT_EQ(CascadeCoefficients::NumberOfCascadesToNumberOfCoefficients(2, Rep::Full), 12u);
    EXPECT_EQ(CascadeCoefficients::NumberOfCascadesToNumberOfCoefficients(2, Rep::Zorvo), 9u);
    EXPECT_EQ(CascadeCoefficients::NumberOfCascadesToNumberOfCoefficients(2, Rep::MaxMsp), 10u);
    EXPECT_EQ(CascadeCoefficients::NumberOfCascadesToNumberOfCoefficients(2, static_cast<Rep>(3)), 0u);
}

TEST(CascadeCoefficients, NaNInfAndStability)
{
    CascadeCoefficients c = TwoSections();
    EXPECT_FALSE(c.ContainsNaNOrInf());
    EXPECT_TRUE(c.IsStable());
    // Only the last coefficient of the last section is spoilt, so the scan has to reach the very
    // end to find it.
    c.GetCascade(1).a2 = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(c.ContainsNaNOrInf());
    // 1 + z⁻² has its poles at ±i, on the unit circle. That counts as unstable, and one such
    // section makes the cascade unstable though section 0 is stable.
    c.GetCascade(1).SetCoefficients(1, 0, 0, 1, 0, 1);
    EXPECT_FALSE(c.ContainsNaNOrInf());
    EXPECT_FALSE(c.IsStable());
}

TEST(DurbinStepDownRecusion, StabilityOfPolynomials)
{
    // p holds the coefficients of 1, z⁻¹, z⁻² and so on. It is stable when each reflection
    // coefficient stays below 1 in magnitude. For 1, 0.5, −1, −0.5 the last one is k3 = −0.5,
    // which passes; stepping down gives (0.5 − 0.5)/0.75 = 0 and (−1 + 0.25)/0.75 = −1, so it
    // fails one order lower. Empty and all-zero lists count as stable, lists with a NaN as
    // unstable.
    struct Case
    {
        std::vector<double> p;
        bool stable;
    };
    double const nan = std::nan("");
    for (Case const& k : std::vector<Case>{
             {{}, true},
             {{0, 0, 0}, true},
             {{1, 0, 0}, true},
             {{2, 1}, true},
             {{1, -1}, false},
             {{1, -1.8, 0.81}, true},  // double pole at 0.9
             {{1, 0, 1}, false},       // poles at ±i
             {{0, 1, -0.5, 0}, true},  // zeros around the list are dropped
             {{1, -2.5, 1}, false},    // poles 2 and 0.5
             {{1, -0.9, 0.2, -0.03}, true},
             {{1, -3, 3, -1}, false},  // triple pole at 1
             {{1, 0.5, -1, -0.5}, false}, // roots ±1 and −0.5: |k| = 1 at an inner order
             {{1, 0.5, nan}, false},
             {{1, nan, 0.5}, false},
             {{1, 0, 0, 0, 0.999}, true},
         })
    {
        Vector<double> p;
        for (double v : k.p)
            p.PushBack(v);
        EXPECT_EQ(DurbinStepDownRecusion<double>::IsStablePrecise(p), k.stable) << ::testing::PrintToString(k.p);
    }
}

TEST(DurbinStepDownRecusion, ReflectionCoefficients)
{
    // (1 − 0.5 z⁻¹)(1 − 0.25 z⁻¹) = 1 − 0.75 z⁻¹ + 0.125 z⁻²: k2 = 0.125, k1 = −0.75/1.125.
    Poly2RC<double> k;
    // This is the polynomial above times 2; the leading coefficient is divided out, so the result
    // is the same. k[0] belongs to order 1 and k[1] to order 2.
    k.Process(Vector<double>{2, -1.5, 0.25});
    ASSERT_EQ(k.Size(), 2u);
    EXPECT_DOUBLE_EQ(k[1], 0.125);
    EXPECT_DOUBLE_EQ(k[0], -0.75 / 1.125);

    // A leading 0 cannot be divided out.
    EXPECT_THROW(k.Process(Vector<double>{0, 1}), Exception);
    Vector<double> out;
    double error = 0;
    // The last coefficient −1 makes 1 − k² = 0, by which the step down would divide.
    EXPECT_THROW(DurbinStepDownRecusion<double>::levinsonRecursion(out, error, Vector<double>{1, 0.5, -1}, 1.0),
                 Exception);
    // One step down with k = 0.5: the coefficient becomes (0.5 − 0.5·0.5)/(1 − 0.25), and the
    // error grows from 2 to 2/0.75, since the lower order predicts less well.
    DurbinStepDownRecusion<double>::levinsonRecursion(out, error, Vector<double>{1, 0.5, 0.5}, 2.0);
    ASSERT_EQ(out.Size(), 2u);
    EXPECT_DOUBLE_EQ(out[1], (0.5 - 0.25) / 0.75);
    EXPECT_DOUBLE_EQ(error, 2.0 / 0.75);
}

} // namespace
} // namespace zsp
