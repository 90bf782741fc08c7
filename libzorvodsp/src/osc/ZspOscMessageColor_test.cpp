/*
 * Checks how float lists and colours are read from a message's arguments. Each test fills a fresh
 * message and compares the converted result, covering mixed number types, missing and surplus
 * components, clamping, NaN, colour names and arguments that cannot be converted.
 */
#include "osc/ZspOscMessage.h"

#include "common/ZspExceptions.h"
#include "utils/ZspColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using zsp::OscAddressPattern;
using zsp::OscMessage;

namespace
{

OscMessage Message() { return OscMessage(OscAddressPattern("/color")); }

void ExpectColor(zsp::ColorRGBA const& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.red, r);
    EXPECT_FLOAT_EQ(c.green, g);
    EXPECT_FLOAT_EQ(c.blue, b);
    EXPECT_FLOAT_EQ(c.alpha, a);
}

} // namespace

TEST(OscMessageColor, FloatArrayConvertsEveryNumberKindOrNothing)
{
    OscMessage m = Message();
    m.Add(1);
    // Built directly as a float64, because Add(2.5) would store a float32 and leave the 'd' case
    // untested.
    m.AddArgument(zsp::OscArgument::FromFloat64(2.5));
    // The long literal is stored as an int64 and so reaches the default branch of the conversion.
    m.Add(3L);
    zsp::Vector<float> const values = m.GetArgumentsAsFloatArray<float>();
    ASSERT_EQ(values.Size(), 3u);
    EXPECT_EQ(values[0], 1.f);
    EXPECT_EQ(values[1], 2.5f);
    EXPECT_EQ(values[2], 3.f);

    OscMessage mixed = Message();
    mixed.Add(1);
    mixed.Add("x");
    EXPECT_EQ(mixed.GetArgumentsAsFloatArray<float>().Size(), 0u);
    EXPECT_EQ(Message().GetArgumentsAsFloatArray<float>().Size(), 0u);
}

TEST(OscMessageColor, RgbaFromNumbersClampsAndFillsDefaults)
{
    struct Case
    {
        std::vector<float> args;
        float r, g, b, a;
    };
    // Each row holds the arguments, then the expected red, green, blue and alpha. The last row has
    // a fifth value, which must be ignored.
    Case const cases[] = {
        {{}, 0, 0, 0, 1},
        {{0.25f}, 0.25f, 0, 0, 1},
        {{0.25f, 0.5f}, 0.25f, 0.5f, 0, 1},
        {{2.f, -1.f, 0.5f}, 1, 0, 0.5f, 1},
        {{0.1f, 0.2f, 0.3f, 0.4f, 0.9f}, 0.1f, 0.2f, 0.3f, 0.4f},
    };
    for (Case const& c : cases)
    {
        OscMessage m = Message();
        for (float v : c.args)
            m.Add(v);
        ExpectColor(m.GetArgumentsAsRGBA(), c.r, c.g, c.b, c.a);
    }

    OscMessage nan = Message();
    nan.Add(std::numeric_limits<float>::quiet_NaN());
    // A NaN is neither above 1 nor below 0, so both clamps let it through.
    EXPECT_TRUE(std::isnan(nan.GetArgumentsAsRGBA().red));
}

TEST(OscMessageColor, RgbaFromNameOrMixedArguments)
{
    OscMessage red = Message();
    red.Add("red");
    ExpectColor(red.GetArgumentsAsRGBA(), 1, 0, 0, 1);

    OscMessage mixed = Message();
    mixed.Add(0.2f);
    mixed.Add("red");
    // With two arguments "red" is not looked up as a name, and the text also discards the 0.2, so
    // the defaults remain.
    ExpectColor(mixed.GetArgumentsAsRGBA(), 0, 0, 0, 1);

    OscMessage unknown = Message();
    unknown.Add("notacolour");
    EXPECT_THROW(unknown.GetArgumentsAsRGBA(), zsp::Exception);
}
