/*
 * Checks name lookup in StringMap with two small enums and one map of plain numbers. Names go in
 * through Add and come back through indexOf, whose position feeds GetValueAtIndex; around that
 * path the cases cover letter case, quotes, repeated names, primary names and joined key lists.
 * Two of the cases read the same interpolation map, which is built once. A failed lookup is
 * checked by its message, its source location and the log it leaves.
 */
#include "common/ZspConsoleLogCapture.h"
#include "containers/ZspStringMap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using zsp::String;
using zsp::StringArray;
using zsp::StringMap;

namespace
{

enum class Letter
{
    A = 1,
    B = 2,
    C = 3,
};

enum class Interpolation
{
    Nearest,
    Linear,
    Lagrange3,
    Hermite3,
    Watte3,
    Bspline3,
    Parabolic,
    Allpass,
    NearestXfade,
};

// The lambda runs on the first call only; later calls return the same const object, so no test can
// change it for another.
StringMap<Interpolation> const& InterpolationMap()
{
    static StringMap<Interpolation> const map = [] {
        StringMap<Interpolation> m(zsp::Case::Insensitive, true);
        m.Add(Interpolation::Nearest, {"nearest"});
        m.Add(Interpolation::Linear, {"linear", "lin"});
        // Order inside the braces matters: the first name is the one the key lists report, here
        // "lagrange3", while the others are only accepted on lookup.
        m.Add(Interpolation::Lagrange3, {"lagrange3", "lagrange", "lagrange 3"});
        m.Add(Interpolation::Hermite3, {"hermite3", "hermite"});
        m.Add(Interpolation::Watte3, {"watte3", "watte"});
        m.Add(Interpolation::Bspline3, {"bspline3", "bspline"});
        m.Add(Interpolation::Parabolic, {"parabolic"});
        m.Add(Interpolation::Allpass, {"allpass"});
        // The one name with a capital letter, so it shows whether a key list was lowercased.
        m.Add(Interpolation::NearestXfade, {"nearestXfade"});
        return m;
    }();
    return map;
}

std::vector<std::string> MapItems(StringArray const& array)
{
    std::vector<std::string> items;
    for (String const& s : array)
        items.push_back(s.GetStdString());
    return items;
}

} // namespace

TEST(StringMap, AliasesAndRepeatedNames)
{
    StringMap<Letter> map(zsp::Case::Insensitive, true);
    map.Add(Letter::A, {"alpha", "a"});
    map.Add(Letter::B, {"beta", "A"}); // "A" repeats "a": dropped, "a" still leads to A
    // Four names were given and one was dropped, which leaves three.
    EXPECT_EQ(map.Size(), 3u);
    EXPECT_EQ(MapItems(map.GetKeys()), (std::vector<std::string>{"alpha", "a", "beta"}));
    // "A" is found at the position of "a", so the value is the one registered first and not
    // Letter::B.
    EXPECT_EQ(map.GetValueAtIndex(map.indexOf(String("A"))), Letter::A);
    EXPECT_EQ(map.GetValueAtIndex(map.indexOf(String("BETA"))), Letter::B);
    EXPECT_EQ(MapItems(map.GetUniqueListOfKeysAsStringArray(false)), (std::vector<std::string>{"alpha", "beta"}));

    EXPECT_EQ(map.GetPrimaryKey(Letter::A), "alpha");
    EXPECT_EQ(map.GetPrimaryKey(Letter::C), ""); // never registered
}

TEST(StringMap, LookupCaseAndQuotes)
{
    // The default map is expected to ignore case and to accept quoted names, as the rows below
    // show.
    StringMap<Letter> map;
    map.Add(Letter::A, {"alpha"});
    map.Add(Letter::B, {"Beta"});

    struct Row
    {
        char const* key;
        long index;
    };
    // Matching quotes come off even when nested, so "'beta'" inside double quotes still finds
    // position 1. A lone quote, a mismatched pair and an empty quoted text all give -1.
    Row const rows[] = {
        {"alpha", 0},     {"ALPHA", 0},      {"\"Alpha\"", 0}, {"'alpha'", 0},  {"\"'beta'\"", 1},
        {"alphas", -1},   {"", -1},          {"\"", -1},       {"'alpha\"", -1}, {"\"\"", -1},
    };
    for (auto const& row : rows)
    {
        EXPECT_EQ(map.indexOf(String(row.key)), row.index) << row.key;
        EXPECT_EQ(map.ContainsKey(String(row.key)), row.index >= 0) << row.key;
    }

    // With the second argument false, quotes stay part of the text, so the quoted name is not
    // found.
    StringMap<Letter> exact(zsp::Case::Sensitive, false);
    exact.Add(Letter::A, {"alpha"});
    EXPECT_EQ(exact.indexOf(String("alpha")), 0);
    EXPECT_EQ(exact.indexOf(String("Alpha")), -1);
    EXPECT_EQ(exact.indexOf(String("\"alpha\"")), -1);
}

TEST(StringMap, DocumentedListOfKeys)
{
    StringMap<Interpolation> const& map = InterpolationMap();
    // The flag lowercases the result: nearestxfade here, nearestXfade in the call below.
    EXPECT_EQ(map.GetUniqueListOfKeys(String(", "), true),
              "nearest, linear, lagrange3, hermite3, watte3, bspline3, parabolic, allpass, nearestxfade");
    EXPECT_EQ(map.GetUniqueListOfKeys(String(" "), false),
              "nearest linear lagrange3 hermite3 watte3 bspline3 parabolic allpass nearestXfade");

    // All fifteen names, in any case, with or without quotes.
    char const* const names[] = {"nearest",  "linear",  "lin",     "lagrange3", "lagrange",
                                 "lagrange 3", "hermite3", "hermite", "watte3",    "watte",
                                 "bspline3", "bspline", "parabolic", "allpass",   "nearestXfade"};
    EXPECT_EQ(map.Size(), 15u);
    for (char const* name : names)
    {
        std::string upper(name);
        // The cast to unsigned char is required because std::toupper has undefined behaviour for
        // negative values other than EOF.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(map.ContainsKey(String(name)));
        EXPECT_TRUE(map.ContainsKey(String(name).Quoted('\'')));
        EXPECT_TRUE(map.ContainsKey(String(upper).Quoted('"'))) << upper;
    }
    EXPECT_EQ(map.GetValueAtIndex(map.indexOf(String("Lagrange 3"))), Interpolation::Lagrange3);
    EXPECT_EQ(map.GetPrimaryKey(Interpolation::NearestXfade), "nearestXfade");
}

TEST(StringMap, OwnerParsingThrowsWithTheQuotedKey)
{
    // Created before both lookups, so the single text expected at the end covers the successful
    // one as well as the failing one.
    zsp::testing::ConsoleLogCapture log;
    StringMap<Interpolation> const& map = InterpolationMap();
    EXPECT_EQ(map.GetValueOrThrow(String("HERMITE"), String("invalid interpolation mode : "), ZSP_HERE),
              Interpolation::Hermite3);
    try
    {
        map.GetValueOrThrow(String("cubic"), String("invalid interpolation mode : "), ZSP_HERE);
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid interpolation mode : \"cubic\"");
        // ZSP_HERE is written at the call, so the location names this test and not the map's own
        // source.
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspStringMap_test");
    }
    EXPECT_EQ(log.GetTexts().size(), 1u);
}

// A map of plain numbers, as the layouts use.
TEST(StringMap, UnsignedValues)
{
    StringMap<unsigned int> map;
    map.Add(5, {"5.0", "surround"});
    map.Add(2, {"stereo", "2.0"});
    // A second Add for 5 only contributes another name; "5.0" came first and remains the listed
    // one.
    map.Add(5, {"5"});
    EXPECT_EQ(map.GetUniqueListOfKeys(String("|"), true), "5.0|stereo");
    EXPECT_EQ(map.GetValueAtIndex(map.indexOf(String("5"))), 5u);
}
