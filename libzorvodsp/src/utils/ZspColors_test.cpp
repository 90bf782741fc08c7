/*
 * Checks the colour table, the lookup by name and the text forms of a colour. The table is
 * compared with a data file of CSS keywords, less the names left out on purpose and with one
 * colour that differs, so any other deviation shows up. The remaining tests cover spelling and
 * error messages, the order and uniqueness of the list of names, and truncation to bytes. Colours
 * are compared for exact float equality, which works because expected and actual values come from
 * the same single-precision operations.
 */
#include "utils/ZspColors.h"

#include "common/ZspConsoleLogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace zsp
{
namespace
{

// A keyword's components as whole numbers from 0 to 255, the way the data file writes them.
struct Rgb
{
    int r, g, b;
};

// The CSS colour keywords as published (scripts/generate/css_colour_keywords.py).
std::map<std::string, Rgb> LoadCssKeywords()
{
    std::ifstream in(std::string(ZORVO_TEST_DATA_DIR) + "/css_colour_keywords.txt");
    // Does not stop the function, as a fatal assertion cannot be used where a value is returned.
    // With a missing file the map stays empty and the caller's check for 147 entries ends the
    // test.
    EXPECT_TRUE(in.good());
    std::map<std::string, Rgb> keywords;
    std::string line;
    while (std::getline(in, line))
    {
        // Blank lines and lines starting with "#" carry no keyword.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name;
        Rgb rgb{};
        // Fields are separated by white space: the name, then red, green and blue in decimal.
        words >> name >> rgb.r >> rgb.g >> rgb.b;
        keywords[name] = rgb;
    }
    return keywords;
}

// The text names the colour in a failure message, since the checks run in loops.
void ExpectColor(ColorRGB const& c, int r, int g, int b, std::string const& what)
{
    // The same division as in ColorFromBytes, so equality holds to the last bit.
    EXPECT_EQ(c.red, static_cast<float>(r) / 255.f) << what;
    EXPECT_EQ(c.green, static_cast<float>(g) / 255.f) << what;
    EXPECT_EQ(c.blue, static_cast<float>(b) / 255.f) << what;
}

TEST(Colors, TableIsTheCssKeywordsWithTheGreySpellingsOnly)
{
    std::map<std::string, Rgb> const css = LoadCssKeywords();
    // Fatal, because with a short or empty file the loop below would pass without checking much.
    ASSERT_EQ(css.size(), 147u);
    // Seven "gray" spellings and three colours the table does not have. 147 less these 10 gives
    // the 137 entries expected below.
    std::set<std::string> const absent = {"gray",      "darkgray",       "darkslategray", "dimgray",  "lightgray",
                                          "lightslategray", "slategray", "ghostwhite",    "lawngreen", "moccasin"};
    StringMap<std::uint32_t> const& map = Colors::getColorsNameMap();
    // Together with the loop this rules out extra names: 137 keywords are found, so no room is
    // left for another.
    EXPECT_EQ(map.Size(), 137u);
    for (auto const& [name, rgb] : css)
    {
        if (absent.count(name))
        {
            EXPECT_FALSE(map.ContainsKey(String(name))) << name;
            continue;
        }
        // Fatal, as GetColor would throw for a missing name.
        ASSERT_TRUE(map.ContainsKey(String(name))) << name;
        if (name == "darkgrey")
            ExpectColor(Colors::GetColor(String(name)), 85, 85, 85, name); // darker than grey, by design
        else
            ExpectColor(Colors::GetColor(String(name)), rgb.r, rgb.g, rgb.b, name);
        // GetColor drops alpha, so the stored number is read directly; its top byte must be 255.
        EXPECT_EQ(map.GetValueAtIndex(map.indexOf(String(name))) >> 24, 255u) << name;
    }
    // The constants hold the same colours as the table.
    ExpectColor(Colors::darkgrey, 85, 85, 85, "darkgrey");
    ExpectColor(Colors::grey, 128, 128, 128, "grey");
    ExpectColor(Colors::yellowgreen, 154, 205, 50, "yellowgreen");
    ExpectColor(Colors::black, 0, 0, 0, "black");
}

TEST(Colors, LookupIgnoresCaseAndAcceptsQuotes)
{
    // One matching pair of quotes, double or single, is taken off before the comparison, and case
    // does not matter.
    for (char const* name : {"red", "Red", "RED", "\"red\"", "'red'"})
        ExpectColor(Colors::GetColor(String(name)), 255, 0, 0, name);
    ExpectColor(Colors::GetColor(String("aqua")), 0, 255, 255, "aqua");
    ExpectColor(Colors::GetColor(String("cyan")), 0, 255, 255, "cyan");
}

TEST(Colors, UnknownNamesThrowTheirQuotedName)
{
    testing::ConsoleLogCapture capture;
    struct Case
    {
        char const* name;
        char const* message;
    };
    // Spaces are significant: " red" is not red. The last case arrives already quoted, and the
    // message shows one pair of quotes, not two.
    for (Case const& c : {Case{"gray", "invalid color : \"gray\""}, Case{"moccasin", "invalid color : \"moccasin\""},
                          Case{" red", "invalid color : \" red\""}, Case{"", "invalid color : \"\""},
                          Case{"\"grey \"", "invalid color : \"grey \""}})
    {
        try
        {
            Colors::GetColor(String(c.name));
            // Reached only when no exception was thrown.
            ADD_FAILURE() << c.name;
        }
        catch (Exception const& e)
        {
            EXPECT_EQ(e.GetMessage(), String(c.message));
        }
    }
    // The table is unchanged and usable.
    EXPECT_EQ(Colors::getColorsNameMap().Size(), 137u);
    // A failed lookup must not add its name or disturb later ones.
    ExpectColor(Colors::GetColor(String("grey")), 128, 128, 128, "grey");
}

TEST(Colors, AvailableListHoldsOneNamePerColourInTableOrder)
{
    // The names are stored in lower case, so both settings must give the same list.
    for (bool lower : {false, true})
    {
        StringArray const list = Colors::GetListOfAvailableColorsAsStringArray(lower);
        // Fatal, because the fixed indices up to 134 are read afterwards.
        ASSERT_EQ(list.Size(), 135u);
        char const* first[] = {"black", "white", "blue", "grey", "green", "red", "yellow", "aliceblue"};
        for (unsigned long i = 0; i < 8; ++i)
            EXPECT_EQ(list[i], String(first[i]));
        EXPECT_EQ(list[133], String("whitesmoke"));
        EXPECT_EQ(list[134], String("yellowgreen"));
        bool hasAqua = false, hasCyan = false, hasFuchsia = false, hasMagenta = false;
        for (unsigned long i = 0; i < list.Size(); ++i)
        {
            hasAqua |= list[i] == String("aqua");
            hasCyan |= list[i] == String("cyan");
            hasFuchsia |= list[i] == String("fuchsia");
            hasMagenta |= list[i] == String("magenta");
        }
        EXPECT_TRUE(hasAqua && hasFuchsia);
        // Neither second name of a pair may appear.
        EXPECT_FALSE(hasCyan || hasMagenta);
        // "darkgrey" comes before "darkgreen".
        long darkgrey = -1, darkgreen = -1;
        for (unsigned long i = 0; i < list.Size(); ++i)
        {
            if (list[i] == String("darkgrey"))
                darkgrey = static_cast<long>(i);
            if (list[i] == String("darkgreen"))
                darkgreen = static_cast<long>(i);
        }
        // Should both names be missing, this compares -1 with 0 and still fails.
        EXPECT_EQ(darkgreen, darkgrey + 1);
    }
}

TEST(ColorRGBA, TextForms)
{
    struct Case
    {
        ColorRGBA color;
        char const* html;
        char const* svg;
    };
    // The 0.5 case tells truncation from rounding: 127.5 must give 7f, not 80. The case with alpha
    // 10/255 shows alpha leading the long form and leaving no trace in the short one.
    for (Case const& c : {Case{{1.f, 0.f, 0.f, 1.f}, "0xffff0000", "ff0000"},
                          Case{{1.f, 0.5f, 0.f, 1.f}, "0xffff7f00", "ff7f00"},
                          Case{{0.f, 0.f, 0.f, 0.f}, "0x00000000", "000000"},
                          Case{{0.f, 0.f, 1.f, 10.f / 255.f}, "0x0a0000ff", "0000ff"},
                          Case{ColorRGBA(Colors::GetColor(String("cornflowerblue"))), "0xff6495ed", "6495ed"}})
    {
        EXPECT_EQ(c.color.ToHtmlCode(), String(c.html));
        EXPECT_EQ(c.color.ToSvg(), String(c.svg));
    }
    // A component made from a byte comes back as that byte.
    for (int b = 0; b < 256; ++b)
    {
        // If the product with 255 fell even slightly below the byte, truncation would print the
        // next lower one, so all 256 values are tried.
        float const c = static_cast<float>(b) / 255.f;
        char expected[16];
        std::snprintf(expected, sizeof expected, "0xff%02x0000", b);
        EXPECT_EQ(ColorRGBA(c, 0.f, 0.f, 1.f).ToHtmlCode(), String(expected)) << b;
    }
}

TEST(ColorRGBA, DarkerScalesTheColourAndKeepsAlpha)
{
    ColorRGBA const c(0.8f, 0.4f, 0.2f, 0.5f);
    ColorRGBA const same = c.Darker(0.f);
    EXPECT_EQ(same.red, 0.8f);
    EXPECT_EQ(same.alpha, 0.5f);
    ColorRGBA const half = c.Darker(1.f);
    // Exact equality is justified: the factor is exactly 0.5, and halving a float changes only its
    // exponent, so 0.8f becomes 0.4f.
    EXPECT_EQ(half.red, 0.4f);
    EXPECT_EQ(half.green, 0.2f);
    EXPECT_EQ(half.blue, 0.1f);
    EXPECT_EQ(half.alpha, 0.5f);
    // 1 / 1.9 is not exact, so the expected value repeats the reciprocal and the product in the
    // same order as the code.
    EXPECT_EQ(c.Darker(0.9f).red, 0.8f * (1.f / 1.9f));
    // Conversion from a named colour must give full opacity.
    EXPECT_EQ(ColorRGBA(Colors::red).alpha, 1.f);
}

} // namespace
} // namespace zsp
