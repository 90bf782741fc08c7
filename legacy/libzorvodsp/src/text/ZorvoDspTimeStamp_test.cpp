/*
 * Checks the texts of complex numbers, formatted numbers and time stamps, along with substring
 * search and tokenizing. Most cases compare a temporary String with a literal. The time stamp test
 * depends on the process time zone, so it sets TZ to UTC first and puts the old value back
 * afterwards.
 */
#include "text/ZorvoDspTimeStamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "math/ZorvoDspComplex.h"

namespace legacy::zorvodsp {
namespace {

TEST(LegacyTextFormats, ComplexTexts) {
    struct Case {
        float re, im;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, 2.0f, "( 1.00 + 2.00j )"}, {1.0f, -2.0f, "( 1.00 - 2.00j )"}, {0.0f, 0.0f, "0.00"},
        {0.0f, -1.5f, "-1.50j"},          {-3.25f, 0.0f, "-3.25"},
    };
    for (const Case& c : cases) EXPECT_EQ(String(Complex<float>(c.re, c.im), 2), c.text);
    // 0.25 * 10 = 2.5 rounds half up to 3, where printf's "%.1f" would give 0.2 for this exact
    // tie.
    EXPECT_EQ(String(Complex<double>(0.5, 0.25), 1), "( 0.5 + 0.3j )");
    EXPECT_EQ(String(Complex<float>(1.0f, -0.5f), "%.1f"), "( 1.0 - 0.5j )");
    EXPECT_EQ(String(Complex<double>(0.0, 2.0), "%g"), "2j");
    EXPECT_EQ(String(2.5, "%.2f"), "2.50");
    EXPECT_EQ(String(7, "%02d"), "07");
    EXPECT_EQ(String(7, "%s"), "7");  // not an int conversion
    EXPECT_EQ(String(0.125, 2), "0.13");
}

TEST(LegacyTextFormats, Substrings) {
    const String text("abcabc");
    EXPECT_EQ(text.FromFirstOccurrence("b", false, false), "cabc");
    EXPECT_EQ(text.FromFirstOccurrence("b", true, false), "bcabc");
    EXPECT_EQ(text.FromFirstOccurrence("B", false, false), "");
    EXPECT_EQ(text.FromFirstOccurrence("CA", true, true), "cabc");
    EXPECT_EQ(text.FromFirstOccurrence("", true, false), "");
    EXPECT_EQ(text.FromFirstOccurrence(nullptr, true, false), "");
    String removed("xabyabz");
    removed.RemoveAll("ab");
    EXPECT_EQ(removed, "xyz");
}

TEST(LegacyTextFormats, TimeStampsAndTokens) {
    const char* old = std::getenv("TZ");
    // setenv may invalidate the pointer from getenv, so the value is copied first.
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    // localtime_r need not look at TZ by itself; tzset makes the change take effect.
    tzset();
    const int64_t christmas = 1419512709000LL;  // 2014-12-25 13:05:09 UTC, a Thursday
    EXPECT_EQ(TimeStamp(christmas, true, true, true, false, false), "25/12/2014 - 13h05m09s");
    EXPECT_EQ(TimeStamp(christmas, true, false, false, true, true), "Thu_25_12_2014");
    EXPECT_EQ(TimeStamp(christmas, false, true, false, false, false), "13:05");
    // The letters and weekday flags add nothing without time or date.
    EXPECT_EQ(TimeStamp(christmas, false, false, true, true, false), "");
    EXPECT_EQ(TimeStamp(christmas, true, true, false, true, false), "Thu - 25/12/2014 - 13:05");
    EXPECT_EQ(TimeStamp(-500, true, true, true, false, true), "31_12_1969_23h59m59s");
    // An unset TZ is removed again rather than set to an empty text, which is a different setting.
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
    EXPECT_EQ(GetPlatformName(), "Windows");

    std::vector<String> tokens{String("stale")};
    char text[] = "a\nb\n\nc\n";
    Tokenize(tokens, text, "\n");
    // The double newline and the trailing one give no empty tokens, and "stale" is gone, so three
    // remain.
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], "a");
    EXPECT_EQ(tokens[2], "c");
    char empty[] = ",,";
    Tokenize(tokens, empty, ",");
    EXPECT_TRUE(tokens.empty());
}

}  // namespace
}  // namespace legacy::zorvodsp
