/*
 * Checks how envelope components are merged, taken apart and compared, for amplitudes in linear
 * and log form and for phases. Each test builds components from short vectors, then looks at the
 * values and the content mask together, since an operation has to change both or neither when it
 * is refused by the mask check. Refusals are compared by their full text through one helper.
 */
#include "envelope/env_component.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
using AmpComp = tmx_2_99_122::EnvComponent<float, false>;
using PhaComp = tmx_2_99_122::EnvComponent<float, true>;
using CompVec = zorevi::Container::ZorEVIVectorDC<float>;

// Runs f and returns the text of the TMXError it throws, after checking its type and code. An
// empty string means nothing was thrown, and any other exception passes through and fails the
// test.
std::string componentErrorText(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const tmx_2_99_122::TMXError& e)
    {
        EXPECT_EQ(e.getType(), tmx_2_99_122::eTMXError);
        EXPECT_EQ(e.getCode(), -1);
        return e.what();
    }
    return "";
}

} // namespace

// Masks 5 and 10 share no bits, so they can be combined to 15 and separated again. The third value
// runs 3, then 3 · 2 = 6, then 6 / 3 = 2.
TEST(EnvComponents, MaskArithmetic)
{
    AmpComp c;
    const CompVec source{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    const CompVec filter{0.5f, 0.5f, 2.0f, 2.0f, 1.0f};
    c.addComponent(source, 5);
    EXPECT_EQ(c.mCont, 5);
    c.addComponent(filter, 10);
    EXPECT_EQ(c.mCont, 15);
    EXPECT_FLOAT_EQ(c.mvValues[2], 6.0f); // linear: multiplied
    c.remComponent(source, 5, "test");
    EXPECT_EQ(c.mCont, 10);
    EXPECT_FLOAT_EQ(c.mvValues[2], 2.0f);
    // The content is 10 here, which already holds bit 8 and lacks bit 4, so both calls are
    // refused.
    EXPECT_EQ(componentErrorText([&] { c.addComponent(source, 8); }),
              "EnvComponent<IS_PHASE==false>::addComponent:: cannot add component that exists already \n");
    EXPECT_EQ(componentErrorText([&] { c.remComponent(source, 4, "x"); }),
              "EnvComponent<IS_PHASE==false>::remComponent:: cannot remove component that is not present\n");
    EXPECT_EQ(c.mCont, 10);
    EXPECT_FLOAT_EQ(c.mvValues[2], 2.0f); // refused before anything changed

    AmpComp s;
    s.addComponent(source, 5);
    EXPECT_NE(componentErrorText([&] { s.addComponent(source, 4); }), "");
    // Removing mask 0 always passes and still divides.
    s.remComponent(filter, 0, "x");
    EXPECT_FLOAT_EQ(s.mvValues[0], 2.0f);
    EXPECT_EQ(s.mCont, 5);
    // Removing the last part leaves the values in place.
    s.remComponent(filter, 5, "x");
    // The first value was divided by 0.5 twice, going from 1 to 2 to 4, although the second
    // removal emptied the mask.
    EXPECT_EQ(s.mCont, 0);
    EXPECT_FLOAT_EQ(s.mvValues[0], 4.0f);
}

TEST(EnvComponents, EmptyComponentCopiesTheSource)
{
    AmpComp c;
    c.mvValues = CompVec{9.0f, 9.0f};
    // Adding mask 0 copies the values but leaves the content empty, so the next add replaces them
    // instead of multiplying.
    c.addComponent(CompVec{1.0f, 2.0f, 3.0f}, 0);
    EXPECT_EQ(c.mCont, 0);
    ASSERT_EQ(c.mvValues.size(), 3);
    EXPECT_EQ(c.mvValues[1], 2.0f);
    CompVec row{7.0f};
    row.setColumn(false);
    c.addComponent(row, 1);
    EXPECT_FALSE(c.mvValues.isColumn());
    EXPECT_EQ(c.mvValues.size(), 1);
}

// Six values are used so that the first four go through the fast conversions and the last two
// through the library functions.
TEST(EnvComponents, RepresentationsConvertWhenCombining)
{
    const CompVec logValues{0.1f, -0.2f, 0.3f, 1.0f, -1.5f, 2.0f};
    AmpComp lin, log;
    lin.addComponent(CompVec(6, 2.0f), 1);
    log.mLog = 1;
    log.addComponent(logValues, 4);
    lin.addComponent(log); // linear × exp(log)
    EXPECT_EQ(lin.mCont, 5);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(lin.mvValues[i], 2.0f * std::exp(logValues[i]), 1e-5f * lin.mvValues[i]);

    AmpComp target;
    target.mLog = 1;
    target.addComponent(CompVec(6, 0.5f), 10);
    AmpComp linear;
    linear.addComponent(CompVec{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, 5);
    target.addComponent(linear); // log + log(linear)
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(target.mvValues[i], 0.5f + std::log(i + 1.0f), 1e-6f);
    // linear is converted to logarithms once more on removal, which brings the values back to 0.5
    // within rounding.
    target.remComponent(linear, "x");
    EXPECT_EQ(target.mCont, 10);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(target.mvValues[i], 0.5f, 1e-6f);
}

TEST(EnvComponents, AssignChecksTheEnergyFactor)
{
    AmpComp c;
    // 0, -1 and 1e-8 lie below the float epsilon, and 1 is refused because it stands for a factor
    // that was never set.
    for (float bad : {0.0f, -1.0f, 1.0f, 1e-8f})
    {
        EXPECT_EQ(componentErrorText([&] { c.assignComponent(CompVec{1.0f}, 15, true, bad); }),
                  "EnvComponent<IS_PHASE==false>::assignComponent::enerNormFact not initialized")
            << bad;
        EXPECT_EQ(c.mCont, 15); // stored before the check
    }
    c.assignComponent(CompVec{1.0f, 2.0f}, 10, false, 0.5f);
    EXPECT_EQ(c.enerNormFact, 0.5f);
    c.assignComponent(CompVec{1.0f}, 15, true, std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(c.enerNormFact, std::nextafter(1.0f, 2.0f));
    EXPECT_TRUE(c.isLog());
    // The factor travels with copies; adding and removing leave it alone.
    AmpComp copy;
    copy = c;
    EXPECT_EQ(copy.enerNormFact, c.enerNormFact);
    // The content is 15, so removing mask 5 is allowed and leaves 10.
    copy.remComponent(CompVec{1.0f}, 5, "x");
    EXPECT_EQ(copy.enerNormFact, c.enerNormFact);
}

TEST(EnvComponents, PhasesAndDifferences)
{
    PhaComp p;
    p.addComponent(CompVec{1.0f, 2.0f}, 5);
    p.addComponent(CompVec{0.5f, 0.5f}, 10);
    EXPECT_FLOAT_EQ(p.mvValues[1], 2.5f);
    EXPECT_EQ(componentErrorText([&] { p.addComponent(CompVec{0.0f, 0.0f}, 1); }),
              "EnvComponent<true>::addComponent:: cannot add component that exists already \n");
    EXPECT_EQ(componentErrorText([&] { PhaComp q; q.remComponent(CompVec{0.0f}, 1, "x"); }),
              "EnvComponent<IS_PHASE==true>::remComponent:: cannot remove component that is not present\n");

    AmpComp a, b;
    // Minus infinity is the log of a zero amplitude; both sides hold it in the first place to show
    // that the difference is 0 and not NaN.
    const float ninf = -std::numeric_limits<float>::infinity();
    a.assignComponent(CompVec{ninf, 1.0f}, 15, true, 0.5f);
    b.assignComponent(CompVec{ninf, 3.0f}, 15, true, 0.5f);
    const CompVec d = a - b;
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], -2.0f);
    b.mCont = 10;
    EXPECT_EQ(componentErrorText([&] { (void)(a - b); }),
              "EnvComponent::remComponent:: cannot subtract envelope components that do not match\n");
    // The mask check comes first, so the content has to match again before the representation
    // check can be reached.
    b.mCont = 15;
    b.mLog = 0;
    EXPECT_EQ(componentErrorText([&] { (void)(a - b); }),
              "operator-(const EnvComponent&, const EnvComponent&) can only be applied to amplitude components in log "
              "representation\n");
}
