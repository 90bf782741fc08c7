/*
 * Pins down how hex text turns into a ColorRGB, with expected channels written out as fractions of
 * 255, and checks the named colours against that same parser.
 */
#include "colours/ZorvoDspColors.h"

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

TEST(LegacyColours, ParsingTexts) {
    struct Case {
        const char* text;
        // The first hex pair leaves no trace in the result: 0x80ff0000 and 0xffff0000 both give
        // {1, 0, 0}.
        ColorRGB colour;
    } cases[] = {
        {"0xfff0f8ff", {240 / 255.0f, 248 / 255.0f, 1.0f}},
        {"0x80ff0000", {1, 0, 0}},
        {"0xffff0000", {1, 0, 0}},
        {"0xFFFFD700", ColorRGB(String("0xffffd700"))},
        {"0xffzz0000", {-1 / 255.0f, 0, 0}},
        {"0xff1234", {0x12 / 255.0f, 0x34 / 255.0f, -1 / 255.0f}},  // short: missing pairs invalid
        {"", {-1 / 255.0f, -1 / 255.0f, -1 / 255.0f}},
        {"ff0x00ff00", {0, 1, 0}},  // every "0x" is removed
    };
    for (const Case& c : cases) EXPECT_EQ(ColorRGB(String(c.text)), c.colour) << c.text;
    EXPECT_EQ(HexByteValue('f', 'F'), 255);
    // One bad digit spoils the whole pair; the -1 shows up above as a channel of -1 / 255.
    EXPECT_EQ(HexByteValue('0', 'g'), -1);
}

TEST(LegacyColours, NamedConstants) {
    EXPECT_EQ(Colors::aliceblue, ColorRGB(String("0xfff0f8ff")));
    EXPECT_EQ(Colors::darkgrey, ColorRGB(String("0xff555555")));
    EXPECT_EQ(Colors::grey, ColorRGB(String("0xff808080")));
    EXPECT_EQ(Colors::red, ColorRGB(String("0xffff0000")));
    EXPECT_EQ(Colors::yellowgreen, ColorRGB(String("0xff9acd32")));
    EXPECT_EQ(Colors::cyan, Colors::aqua);
    ColorRGB c;
    EXPECT_TRUE(GetNamedColor("lightgrey", c));
    EXPECT_EQ(c, ColorRGB(String("0xffd3d3d3")));
    // Lookup is case sensitive.
    EXPECT_FALSE(GetNamedColor("LightGrey", c));
    EXPECT_FALSE(GetNamedColor("gray", c));
}

}  // namespace
}  // namespace legacy::zorvodsp
