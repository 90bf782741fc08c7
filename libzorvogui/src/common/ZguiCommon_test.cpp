/*
 * Pins the justification, font, colour, SVG and string helpers to concrete values. The
 * justification cases compare plain flag numbers instead of enumerators, so they also fix the
 * numbers behind the keywords. Drawing is checked by rendering into a memory image and counting
 * painted pixels, which needs no window.
 */
#include "common/ZguiCommon.h"

#include "common/ZguiTestSupport.h"
#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

using zsp::String;

TEST(ZguiJustification, KeywordsGiveTheirFlags)
{
    struct Case
    {
        char const* keyword;
        int flags;
    };
    // Combined flags are sums of single ones: centred is 4 + 32 = 36, centred left 1 + 32 = 33 and
    // top left 1 + 8 = 9. The mixed case and the quoted entry check that lookups ignore both.
    Case const cases[] = {{"left", 1},          {"RIGHT", 2},           {"horizontally centred", 4},
                          {"bottom", 16},       {"verticallyCentred", 32}, {"horizontall justified", 64},
                          {"CENTRED", 36},      {"Center", 36},         {"\"centred\"", 36},
                          {"centered", 36},     {"centred left", 33},   {"centredRight", 34},
                          {"centred top", 12},  {"centredBottom", 20},  {"top left", 9},
                          {"topRight", 10},     {"bottom left", 17},    {"bottomRight", 18}};
    for (Case const& c : cases)
        EXPECT_EQ(static_cast<int>(zgui::GetJustificationFromString(String(c.keyword))), c.flags) << c.keyword;
    // Counts keywords, not flags: 15 flags share 28 spellings. A new synonym must raise this
    // number.
    EXPECT_EQ(zgui::JustificationHelper::getJustificationMap().Size(), 28u);
}

TEST(ZguiJustification, UnknownKeywordsRaiseWithTheQuotedWord)
{
    // "top" is unknown on its own, although "top left" and "centred top" are keywords.
    for (char const* word : {"top", "middle", "horizontally justified"})
    {
        try
        {
            zgui::GetJustificationFromString(String(word));
            // Reached only when the lookup returned instead of throwing.
            ADD_FAILURE() << word;
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_EQ(std::string(e.what()), std::string("invalid justification : \"") + word + "\"");
        }
    }
}

TEST(ZguiJustification, FlagsGiveTheirLowerCasedFirstKeyword)
{
    using J = juce::Justification;
    EXPECT_EQ(zgui::GetJustificationAsString(J::horizontallyCentred), String("horizontallycentred"));
    EXPECT_EQ(zgui::GetJustificationAsString(J::centred), String("centred"));
    EXPECT_EQ(zgui::GetJustificationAsString(J::centredLeft), String("centredleft"));
    // Flags without a keyword do not survive a round trip: top (8) becomes "centred", which reads
    // back as 36.
    EXPECT_EQ(zgui::GetJustificationAsString(J::top), String("centred"));
    EXPECT_EQ(zgui::GetJustificationAsString(static_cast<J::Flags>(0)), String("centred"));
    // "top left" -> 9 -> "topleft", itself a key.
    EXPECT_EQ(zgui::GetJustificationAsString(zgui::GetJustificationFromString(String("top left"))), String("topleft"));
    EXPECT_EQ(static_cast<int>(zgui::GetJustificationFromString(String("topleft"))), 9);
}

TEST(ZguiFont, StyleWordsPickOneStyleAndFamiliesMapToInstalledOnes)
{
    struct Case
    {
        char const* words;
        int style;
    };
    // Words that name two styles show the precedence: bold is looked for first, so it wins even
    // when written last.
    Case const cases[] = {{"plain", juce::Font::plain},       {"Bold Italic", juce::Font::bold},
                          {"italic", juce::Font::italic},     {"underlined bold", juce::Font::bold},
                          {"Underlined", juce::Font::underlined}, {"", juce::Font::plain}};
    for (Case const& c : cases)
    {
        juce::Font const font = zgui::GetFont(String("Arial"), String(c.words), 13.f);
        EXPECT_EQ(font.getStyleFlags(), c.style) << c.words;
        EXPECT_FLOAT_EQ(font.getHeight(), 13.f);
    }
    EXPECT_EQ(zgui::GetFont(String("Arial"), String("plain"), 10.f).getTypefaceName(), juce::String("Liberation Sans"));
    EXPECT_EQ(zgui::GetFont(String("Lucida Grande"), String("plain"), 10.f).getTypefaceName(),
              juce::String("DejaVu Sans"));
    // The mapped families exist, so text is drawn.
    juce::StringArray const installed = juce::Font::findAllTypefaceNames();
    // Depends on the fonts of the machine that runs the test; it fails where either family is
    // missing.
    EXPECT_TRUE(installed.contains("Liberation Sans"));
    EXPECT_TRUE(installed.contains("DejaVu Sans"));
}

TEST(ZguiColours, ConversionsKeepOrDropAlphaAsDocumented)
{
    juce::Colour const opaque = zgui::ZorvoColor2JuceColor(zsp::ColorRGB{1.f, 0.5f, 0.f});
    // ColorRGB carries no alpha, so the result must be fully opaque.
    EXPECT_EQ(opaque.getAlpha(), 255);
    EXPECT_EQ(opaque.getRed(), 255);
    EXPECT_EQ(opaque.getBlue(), 0);

    // JUCE packs colours as ARGB, so 0x80 is the alpha: 128 / 255, about 0.502.
    zsp::ColorRGBA const back = zgui::JuceColor2ZorvoColor(juce::Colour(0x80ff0000));
    EXPECT_FLOAT_EQ(back.red, 1.f);
    EXPECT_FLOAT_EQ(back.alpha, 128.f / 255.f);

    zsp::OscMessage m(zsp::OscAddressPattern("/color"));
    // Out-of-range numbers are sent on purpose: 2 must end as 255 and -1 as 0. With only three
    // arguments, alpha must come out as 255.
    m.Add(2.f);
    m.Add(-1.f);
    m.Add(0.5f);
    juce::Colour const fromMessage = zgui::GetJuceColorFrom(m);
    EXPECT_EQ(fromMessage.getRed(), 255);
    EXPECT_EQ(fromMessage.getGreen(), 0);
    // 0.5 lies at 127.5 on the 0..255 scale, so either neighbour is accepted.
    EXPECT_NEAR(fromMessage.getBlue(), 128, 1);
    EXPECT_EQ(fromMessage.getAlpha(), 255);

    zsp::OscMessage named(zsp::OscAddressPattern("/color"));
    named.Add("blue");
    EXPECT_EQ(zgui::GetJuceColorFrom(named).getARGB(), 0xff0000ffu);
}

TEST(ZguiSvg, InvalidTextGivesNullAndIconsDraw)
{
    EXPECT_EQ(zgui::CreateDrawableFromSVG(String("")), nullptr);
    EXPECT_EQ(zgui::CreateDrawableFromSVG(String("not xml at all")), nullptr);

    // The function returns an owning raw pointer; the unique_ptr deletes it at the end of the
    // test.
    std::unique_ptr<juce::Drawable> glass(zgui::CreateDrawableFromSVG(zsp::SvgResources::MagnifyingGlass));
    ASSERT_NE(glass, nullptr);

    // The last argument clears the image, so a painted pixel can only come from the drawing below.
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(image);
        // The height is 40 but the width is 0, which alone must be enough to draw nothing.
        zgui::drawableDrawWithinAndRotate(glass.get(), g, {0.f, 0.f, 0.f, 40.f}, juce::RectanglePlacement::centred,
                                          0.f);
    }
    EXPECT_EQ(zgui::testing::CountPaintedPixels(image), 0);
    {
        juce::Graphics g(image);
        // Goes through the quaternion overload; the identity has a yaw of 0, so the icon is fitted
        // but not turned.
        zgui::drawableDrawWithinAndRotate(glass.get(), g, {0.f, 0.f, 40.f, 40.f}, juce::RectanglePlacement::centred,
                                          zsp::Quaternion::Identity());
    }
    EXPECT_GT(zgui::testing::CountPaintedPixels(image), 0);
}

TEST(ZguiCommandManager, OneManagerForTheProcess)
{
    // Compares addresses: two calls must give the same object, not equal ones.
    EXPECT_EQ(&zgui::GetApplicationCommandManager(), &zgui::GetApplicationCommandManager());
    // The second string is not ASCII, so a conversion that did not go through UTF-8 would change
    // it.
    juce::StringArray const strings{juce::String("a"), juce::String::fromUTF8("\xc3\xa9t\xc3\xa9")};
    zsp::StringArray const converted = zgui::JuceStringArray2ZorvoStringArray(strings);
    ASSERT_EQ(converted.Size(), 2u);
    EXPECT_EQ(converted[1], String("\xc3\xa9t\xc3\xa9"));
}
