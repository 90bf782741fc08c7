/*
 * Checks how CascadeCoefficients reads a list of numbers from an OSC message in each
 * representation. Accepted lists must give the expected sections and count; refused ones must
 * leave the earlier sections as they were.
 */
#include "dsp/ZspBiquadCoefficients.h"

#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

namespace zsp
{
namespace
{

using Rep = BiquadCoefficients::Representation;

OscMessage Numbers(unsigned long count)
{
    // The arguments are 1, 2, 3 and so on, so an expected coefficient shows which position it was
    // read from.
    OscMessage m(OscAddressPattern("/coefficients"));
    for (unsigned long i = 0; i < count; ++i)
        m.Add(static_cast<double>(i + 1));
    return m;
}

TEST(CascadeCoefficients, ProcessMessageChecksCountAndTypes)
{
    CascadeCoefficients c;
    c.SetNumCascades(1);
    c.GetCascade(0).SetCoefficients(9, 9, 9, 9, 9, 9);
    BiquadCoefficients const before = c.GetCascade(0);

    OscMessage const ten = Numbers(10);
    EXPECT_FALSE(c.ProcessMessage(ten, Rep::Full));
    EXPECT_FALSE(c.ProcessMessage(ten, Rep::Zorvo));
    ASSERT_EQ(c.GetNumCascades(), 1u);
    EXPECT_EQ(c.GetCascade(0), before);
    ASSERT_TRUE(c.ProcessMessage(ten, Rep::MaxMsp));
    ASSERT_EQ(c.GetNumCascades(), 2u);
    EXPECT_EQ(c.GetCascade(1), BiquadCoefficients(6, 7, 8, 1, 9, 10));

    // Nine is 1 + 4 · 2: a leading value, then b1 b2 a1 a2 for each of two sections.
    ASSERT_TRUE(c.ProcessMessage(Numbers(9), Rep::Zorvo));
    ASSERT_EQ(c.GetNumCascades(), 2u);
    EXPECT_EQ(c.GetCascade(0), BiquadCoefficients(1, 2, 3, 1, 4, 5));
    EXPECT_EQ(c.GetCascade(1), BiquadCoefficients(1, 6, 7, 1, 8, 9));

    ASSERT_TRUE(c.ProcessMessage(Numbers(12), Rep::Full));
    EXPECT_EQ(c.GetCascade(1), BiquadCoefficients(7, 8, 9, 10, 11, 12));

    // With the text there are 12 arguments, a count Full accepts above, so there only the type can
    // cause the refusal.
    OscMessage withText = Numbers(11);
    withText.Add("x");
    for (Rep r : {Rep::Full, Rep::Zorvo, Rep::MaxMsp})
        EXPECT_FALSE(c.ProcessMessage(withText, r));
    EXPECT_EQ(c.GetCascade(1), BiquadCoefficients(7, 8, 9, 10, 11, 12));
}

} // namespace
} // namespace zsp
