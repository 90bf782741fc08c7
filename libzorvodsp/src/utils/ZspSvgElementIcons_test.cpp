/*
 * Checks the element icons by their finished SVG text: one document is compared whole, the others
 * are searched for fragments or have their root children counted. Fragments that span line breaks
 * also fix nesting and paint order, for instance that a mute bar comes last. The expected strings
 * depend on attribute order, number formatting and line endings, so a harmless-looking change in
 * the drawing code can fail here.
 */
#include "utils/ZspColors.h"
#include "utils/ZspSvgResources.h"

#include "common/ZspTextPatternTestSupport.h"
#include "utils/ZspXmlElement.h"

#include <gtest/gtest.h>

#include <string>

using zsp::ColorRGBA;
using zsp::SvgResources;

namespace
{

// The header comment carries the creation date, which would make a whole-document comparison fail
// from day to day; masking turns it into the fixed word DATE.
std::string Text(zsp::String const& s)
{
    return zsp::test::MaskCreatedByDate(s.GetStdString());
}

bool Contains(std::string const& text, std::string const& part)
{
    return text.find(part) != std::string::npos;
}

// Children of the root: the lines indented by exactly two blanks.
int CountRootChildren(std::string const& text)
{
    int count = 0;
    // The pattern is five characters long, so text[i + 5] is the one after the opening bracket. A
    // slash there marks a closing tag, which keeps an element with children from being counted
    // twice. Deeper lines have a blank where the bracket is expected and do not match.
    for (std::size_t i = text.find("\r\n  <"); i != std::string::npos; i = text.find("\r\n  <", i + 1))
        if (text[i + 5] != '/' && text[i + 5] != ' ')
            ++count;
    return count;
}

TEST(SvgElementIcons, SourceDocument)
{
    // The full comparison also fixes the two-blank indentation, the CRLF line ends and the break
    // in the long root tag before xml:space.
    EXPECT_EQ(Text(SvgResources::GetSvgForSource(ColorRGBA(1.f, 0.f, 0.f, 1.f), true, false)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "\r\n"
              "<!-- created by libzsp v5.0.2 - DATE -->\r\n"
              "\r\n"
              "<svg version=\"1.1\" id=\"Layer_1\" xmlns=\"http://www.w3.org/2000/svg\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"71\" height=\"71\" "
              "viewBox=\"0 0 71 71\" overflow=\"visible\" enable-background=\"new 0 0 71 71\"\r\n"
              "     xml:space=\"preserve\">\r\n"
              "  <radialGradient id=\"XMLID_2_\" cx=\"8.0615\" cy=\"5.5581\" r=\"77.9149\" gradientUnits=\"userSpaceOnUse\">\r\n"
              "    <stop offset=\"0\" style=\"stop-color:#ff0000\"/>\r\n"
              "    <stop offset=\"1\" style=\"stop-color:#860000\"/>\r\n"
              "  </radialGradient>\r\n"
              "  <circle fill=\"url(#XMLID_2_)\" fill-opacity=\"1\" stroke=\"#000000\" stroke-width=\"1\" cx=\"35.5\" "
              "cy=\"35.5\" r=\"33\"/>\r\n"
              "</svg>\r\n");
}

TEST(SvgElementIcons, MutedSourcesAndMultis)
{
    std::string const muted = Text(SvgResources::GetSvgForSource(ColorRGBA(1.f, 0.f, 0.f, 1.f), false, true));
    // The square is chosen by disc = false, and the opacity is the full alpha of 1 halved.
    EXPECT_TRUE(Contains(muted, "<rect fill=\"url(#XMLID_2_)\" fill-opacity=\"0.5\" stroke=\"#000000\" stroke-width=\"1\" "
                                "width=\"70\" height=\"70\"/>"));
    std::string const line = "<line x1=\"67\" y1=\"4\" x2=\"4\" y2=\"67\" stroke-width=\"7\" stroke-linecap=\"round\" "
                             "stroke=\"black\"/>\r\n</svg>";
    // The fragment ends with the closing root tag, so it matches only if nothing follows the bar.
    EXPECT_TRUE(Contains(muted, "  " + line)) << muted; // last child of the root

    // An alpha of 0.8 halves to 0.4. The group's closing tag before the bar shows that the bar is
    // not rotated with the diamond.
    std::string const multi = Text(SvgResources::GetSvgForMulti(ColorRGBA(0.f, 0.f, 1.f, 0.8f), true));
    EXPECT_TRUE(Contains(multi, "<g transform=\"translate(0 35) rotate(-45)\">\r\n"
                                "    <rect fill=\"url(#XMLID_2_)\" fill-opacity=\"0.4\" stroke=\"#000000\" "
                                "stroke-width=\"1\" width=\"50\" height=\"50\"/>\r\n"
                                "  </g>\r\n  " +
                                    line))
        << multi;
    EXPECT_TRUE(Contains(multi, "stop-color:#000086"));
    EXPECT_FALSE(Contains(Text(SvgResources::GetSvgForMulti(ColorRGBA(0.f, 0.f, 1.f, 0.8f), false)), "<line"));
}

TEST(SvgElementIcons, AlphaReachesOnlyTheIconsWithAnOpacity)
{
    // With alpha 0 the colour must still be written in full. The green part of 0.5 becomes 7f,
    // which gives 007fff.
    ColorRGBA const transparent(0.f, 0.5f, 1.f, 0.f);
    for (std::string const& text :
         {Text(SvgResources::GetSvgForLoudspeaker(transparent)), Text(SvgResources::GetSvgForSubwoofer(transparent)),
          Text(SvgResources::GetSvgForSource(transparent, true, false)),
          Text(SvgResources::GetSvgForMulti(transparent, false))})
    {
        EXPECT_TRUE(Contains(text, "fill-opacity=\"0\"")) << text;
        // Sources and multis carry the colour in a gradient stop rather than in the shape's fill,
        // so the search is for the bare digits.
        EXPECT_TRUE(Contains(text, "007fff")) << text;
    }
    for (std::string const& text :
         {Text(SvgResources::GetSvgForMicrophone(transparent)), Text(SvgResources::GetSvgForEigenmikeTop(transparent)),
          Text(SvgResources::GetSvgForSmartphone(transparent, false))})
    {
        // These icons ignore the alpha, so not even the attribute's name may appear, while the
        // colour itself must.
        EXPECT_FALSE(Contains(text, "opacity")) << text;
        EXPECT_TRUE(Contains(text, "007fff")) << text;
    }
    // A small alpha keeps six-digit colours.
    EXPECT_TRUE(Contains(Text(SvgResources::GetSvgForSubwoofer(ColorRGBA(0.f, 0.f, 0.f, 0.02f))), "fill:#000000"));
}

TEST(SvgElementIcons, LoudspeakerLayout)
{
    std::string const text = Text(SvgResources::GetSvgForLoudspeaker(ColorRGBA(zsp::Colors::red)));
    EXPECT_TRUE(Contains(text, "width=\"112.333\" height=\"151.667\""));
    // Five gradients, the cabinet path and six circles. The stops are nested one level deeper and
    // are not counted.
    EXPECT_EQ(CountRootChildren(text), 12);
    for (char const* part :
         {"<radialGradient id=\"XMLID_6_\" cx=\"-4.8335\" cy=\"-8.1675\" r=\"110.0157\" gradientUnits=\"userSpaceOnUse\">",
          "<stop offset=\"0\" style=\"stop-color:#ff0000\"/>",
          "<path fill=\"url(#XMLID_6_)\" fill-opacity=\"1\" stroke=\"#000000\" stroke-width=\"5\" "
          "d=\"M109.833,137.167c0,6.627-5.373,12-12,12H14.5",
          "<circle fill=\"url(#XMLID_10_)\" stroke=\"#000000\" cx=\"55.167\" cy=\"33.833\" r=\"7.999\"/>",
          "<stop offset=\"0\" style=\"stop-color:#4F4F4F\"/>"})
        EXPECT_TRUE(Contains(text, part)) << part;
}

TEST(SvgElementIcons, SphericalArrayViews)
{
    std::string const top = Text(SvgResources::GetSvgForEigenmikeTop(ColorRGBA(0.f, 1.f, 0.f, 1.f)));
    std::string const rear = Text(SvgResources::GetSvgForEigenmikeBehind(ColorRGBA(0.f, 1.f, 0.f, 1.f)));
    // Sphere and twelve capsules make 13; the shaft and the head of the arrow add two in the top
    // view.
    EXPECT_EQ(CountRootChildren(top), 15);
    EXPECT_EQ(CountRootChildren(rear), 13);
    EXPECT_TRUE(Contains(top, "<circle cx=\"150\" cy=\"150\" r=\"100\" fill=\"#00ff00\"/>"));
    EXPECT_TRUE(Contains(top, "<polygon points=\"150 0, 130 20, 170 20\"/>"));
    EXPECT_FALSE(Contains(rear, "<polygon"));
    // The centre 114.1632 is shortened to 114.163, while 13.1315 already fits in six digits.
    EXPECT_TRUE(Contains(top, "<ellipse cx=\"150\" cy=\"114.163\" rx=\"15\" ry=\"13.1315\" stroke=\"#4b6c0b\" "
                              "fill=\"#C9CECD\" transform=\"rotate(91 150 150)\"/>"));
    // The same capsule stands at 91 degrees in the top view; 91 + 90 = 181 is written as -179.
    EXPECT_TRUE(Contains(rear, "transform=\"rotate(-179 150 150)\""));
    EXPECT_TRUE(Contains(top, "transform=\"rotate(-135 150 150)\""));

    // The ellipse is never attached to a tree, so the test has to own it.
    std::unique_ptr<zsp::XmlElement> ellipse(SvgResources::createEllipse(1, 2, 3, 4, "", "", ""));
    EXPECT_EQ(ellipse->GetStringAttribute("transform"), zsp::String(""));
    // A whole number is written without a decimal point.
    EXPECT_EQ(ellipse->GetStringAttribute("cy"), zsp::String("2"));
}

TEST(SvgElementIcons, SmartphoneMutedStrokeInsideTheGroup)
{
    std::string const muted = Text(SvgResources::GetSvgForSmartphone(ColorRGBA(1.f, 1.f, 0.f, 1.f), true));
    EXPECT_TRUE(Contains(muted, "width=\"210mm\" height=\"297mm\" viewBox=\"0 0 21000 29700\" xml:space=\"preserve\">"));
    // The default header would add an overflow attribute; its absence shows that the phone writes
    // its own root.
    EXPECT_FALSE(Contains(muted, "overflow"));
    // The band directly before the bar and the closing group tag directly after it prove that the
    // bar is inside the group and painted last.
    EXPECT_TRUE(Contains(muted, "<rect fill=\"#ffff00\" stroke=\"none\" x=\"4100\" y=\"22500\" width=\"12550\" "
                                "height=\"3600\"/>\r\n"
                                "    <line x1=\"20000\" y1=\"1000\" x2=\"1000\" y2=\"28700\" stroke=\"#000000\" "
                                "stroke-width=\"600\" stroke-linecap=\"round\"/>\r\n  </g>"))
        << muted;
    EXPECT_FALSE(Contains(Text(SvgResources::GetSvgForSmartphone(ColorRGBA(1.f, 1.f, 0.f, 1.f), false)), "<line"));
}

TEST(SvgElementIcons, SameArgumentsSameDocument)
{
    ColorRGBA const c(0.2f, 0.4f, 0.6f, 0.7f);
    EXPECT_EQ(SvgResources::GetSvgForMicrophone(c), SvgResources::GetSvgForMicrophone(c));
    EXPECT_EQ(SvgResources::GetSvgForSubwoofer(c), SvgResources::GetSvgForSubwoofer(c));
    // The float 0.7 has no exact binary value, so this also checks that the text is rounded to the
    // short form.
    EXPECT_TRUE(Contains(Text(SvgResources::GetSvgForSubwoofer(c)), "fill-opacity=\"0.7\""));
}

} // namespace
