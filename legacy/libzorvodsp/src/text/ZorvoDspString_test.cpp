/*
 * Checks the library's byte string: how numbers become text, how text is searched and compared,
 * and how it is edited in place. The number tests fill tables of finished texts and compare them
 * in one loop, so the expected strings spell out the rounding, fallback and truncation rules. One
 * test switches the process-wide numeric locale and has to put it back before it ends. The editing
 * tests carry one object through several calls, so an expectation there can depend on the edits
 * above it.
 */
#include "text/ZorvoDspString.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "math/ZorvoDspExceptions.h"

namespace legacy::zorvodsp {
namespace {

TEST(LegacyStringNumbers, ConstructorTexts) {
    // Fixed decimals scale the magnitude and round half up: 12.25 * 10 = 122.5 becomes 123,
    // printed as 12.3. The sign stays even when the digits vanish, so -0.004 gives -0.00. Both
    // 1e19 * 100 and 3 with 25 decimals pass the 64-bit limit of about 9.2e18 and fall back to
    // "%.9g". For 1e30 the cut at 47 characters leaves 31 digits, the point and 15 decimals.
    struct Case {
        String text;
        const char* expected;
    } cases[] = {
        {String(0.1f), "0.100000001"},
        {String(250.0f), "250"},
        {String(0.5), "0.5"},
        {String(true), "true"},
        {String(false), "false"},
        {String(0), "0"},
        {String(-42), "-42"},
        {String(INT_MIN), "-2147483648"},
        {String(7, 3), "7"},
        {String(4294967295u), "4294967295"},
        {String(-9000000000L), "-9000000000"},
        {String(2.5f, 0), "2.5"},
        {String(2.5f, 1), "2.5"},
        {String(0.5f, 2), "0.50"},
        {String(-0.004f, 2), "-0.00"},
        {String(12.25f, 1), "12.3"},
        {String(1e20f, 2), "1.00000002e+20"},
        // 10^decimals times the value overflows a 64-bit integer: the "%.9g" text instead.
        {String(1e19f, 2), "9.99999998e+18"},
        {String(3.0f, 25), "3"},
        {String(std::nanf(""), 2), "nan"},
        {String(1.5f, "%.3f"), "1.500"},
        {String(1.5f, "gain %.1f dB"), "gain 1.5 dB"},
        {String(1.5f, "%s"), "1.5"},     // not a floating conversion: "%.9g"
        {String(1.5f, "%f %f"), "1.5"},  // two conversions
        {String(1e30f, "%.20f"), "1000000015047466219876688855040.000000000000000"},  // cut at 47
        {String::ToHexString(255u), "ff"},
        {String::ToHexString(0u), "0"},
        {String::ToHexString(-1), "ffffffff"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text.ToStdString(), c.expected);
}

TEST(LegacyStringNumbers, DecimalPointIgnoresTheUserLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the text its earlier result points to, so the name is
    // copied before the locale changes.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
        // Both failed calls left the locale as it was, so leaving the test here needs no restore.
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    EXPECT_EQ(String(0.25f).ToStdString(), "0.25");
    EXPECT_EQ(String(0.25f, "%.3f").ToStdString(), "0.250");
    EXPECT_EQ(FormatFrequency(1500000.0f).ToStdString(), "1.50 MHz");
    // The locale belongs to the whole process and would leak into later tests. The checks above
    // are EXPECT, not ASSERT, so this line is reached even after one fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LegacyStringNumbers, Labels) {
    // 1000 becomes 1 kHz, but 1500 and 22050 stay in Hz, and 999.9 drops its fraction instead of
    // rounding up to 1000. With 0 decimals FormatNumber truncates too (-6.7 gives -6) and holds
    // infinity at the largest int. Zero and NaN give a bare 0 without sign or decimals, while
    // -0.004 is not zero and keeps its sign.
    struct Case {
        String text;
        const char* expected;
    } cases[] = {
        {FormatFrequency(44100.0f), "44.1 kHz"},
        {FormatFrequency(440.7f), "440 Hz"},
        {FormatFrequency(999.9f), "999 Hz"},
        {FormatFrequency(1000.0f), "1 kHz"},
        {FormatFrequency(48000.0f), "48 kHz"},
        {FormatFrequency(1500.0f), "1500 Hz"},
        {FormatFrequency(22050.0f), "22050 Hz"},
        {FormatFrequency(1500000.0f), "1.50 MHz"},
        {FormatFrequency(2.5e9f), "2.50 GHz"},
        {FormatFrequency(std::nanf("")), "nan Hz"},
        {FormatNumber(3.25f, 1, true), "+3.3 dB"},
        {FormatNumber(-6.0f, 0, false), "-6"},
        {FormatNumber(-6.7f, 0, false), "-6"},
        {FormatNumber(0.0f, 2, true), "0 dB"},
        {FormatNumber(std::nanf(""), 2, false), "0"},
        {FormatNumber(-0.004f, 2, false), "-0.00"},
        {FormatNumber(2.5f, -1, true), "+2.5 dB"},
        {FormatNumber(0.1f, -3, false), "+0.100000001"},
        {FormatNumber(std::numeric_limits<float>::infinity(), 0, false), "+2147483647"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text.ToStdString(), c.expected);
    EXPECT_TRUE(IsInteger(3.0f));
    EXPECT_FALSE(IsInteger(3.5f));
    EXPECT_FALSE(IsInteger(std::nanf("")));
    // 1e30 has no fraction, but it lies outside the int range, so the answer is still false.
    EXPECT_FALSE(IsInteger(1e30f));
}

TEST(LegacyStringNumbers, StreamTexts) {
    // Stream texts carry 6 significant digits, so 0.1f reads 0.1 here but 0.100000001 from the
    // String constructor.
    EXPECT_EQ(ToString(0.1f).ToStdString(), "0.1");
    EXPECT_EQ(ToString(4000.0f).ToStdString(), "4000");
    EXPECT_EQ(ToString(1234567.0).ToStdString(), "1.23457e+06");
    EXPECT_EQ(ToString(12u).ToStdString(), "12");
    EXPECT_EQ(ToString(-12L).ToStdString(), "-12");
    EXPECT_EQ(RepeatToString(0.5f, 3).ToStdString(), "0.5 0.5 0.5 ");
    EXPECT_EQ(RepeatToString("x", 0).ToStdString(), "");
}

TEST(LegacyStringQueries, Predicates) {
    const String abc("abc");
    // An empty prefix or suffix does not match, unlike the usual convention that every text starts
    // and ends with the empty one.
    EXPECT_FALSE(abc.EndsWith(""));
    EXPECT_FALSE(abc.StartsWith(""));
    EXPECT_FALSE(abc.StartsWith(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(abc.StartsWith("ab"));
    EXPECT_FALSE(abc.StartsWith("abcd"));
    EXPECT_TRUE(abc.EndsWith("bc"));
    EXPECT_FALSE(abc.EndsWith("xabc"));
    EXPECT_TRUE(abc.StartsWith('a'));
    EXPECT_FALSE(String().EndsWith('a'));
    // The empty text fails this check, yet it passes ContainsOnly below.
    EXPECT_FALSE(String().ContainsOnlyWhitespace());
    EXPECT_TRUE(String(" \t\n\v\f\r").ContainsOnlyWhitespace());
    EXPECT_TRUE(String().ContainsOnly("xyz"));
    EXPECT_TRUE(abc.ContainsOnly("cba"));
    EXPECT_FALSE(abc.ContainsOnly("ab"));
    EXPECT_EQ(String("aXbx").FindFirst('x'), 3);
    EXPECT_EQ(String("aXbx").FindFirst('x', true), 1);
    EXPECT_EQ(String("xaXb").FindLast('x', true), 2);
    EXPECT_EQ(abc.FindLast('z'), -1);
    EXPECT_TRUE(String("GaIn").Equals("gain", true));
    EXPECT_FALSE(String("GaIn").Equals("gain"));
    EXPECT_EQ(String().GetLastCharacter(), '\0');
    EXPECT_LT(String("a").Compare("b"), 0);
    EXPECT_LT(String("a").Compare("ab"), 0);
    // 0xe9 counts as 233 and sorts after 'z' (122); as a signed char it would be -23 and sort
    // before it.
    EXPECT_GT(String("\xe9").Compare("z"), 0);  // unsigned bytes
    EXPECT_TRUE(String("B") < String("a"));
    // Parsing skips leading blanks and stops at the first character that cannot continue the
    // number: -12.5e1 is -125 and the x is ignored.
    EXPECT_EQ(String("  -12.5e1x").GetDoubleValue(), -125.0);
    EXPECT_EQ(String(" +42abc").GetIntValue(), 42);
    EXPECT_EQ(String("abc").GetIntValue(), 0);
    // A value too large for an int is held at INT_MAX instead of wrapping.
    EXPECT_EQ(String("99999999999").GetIntValue(), INT_MAX);
    EXPECT_EQ(String("-").GetDoubleValue(), 0.0);
}

TEST(LegacyStringEditing, SubstringsAndReplacements) {
    const String abc("abc");
    EXPECT_EQ(abc.Substring(3, 2), "");
    EXPECT_EQ(abc.Substring(5), "");
    EXPECT_EQ(abc.Substring(1, 99), "bc");
    EXPECT_EQ(String("a///").RemoveTrailing("/"), "a");
    EXPECT_EQ(String("a//").RemoveTrailing(""), "a//");
    String s("aba");
    // Inserted text is not searched again; otherwise each new "a" would match and the replacement
    // would never end.
    s.ReplaceAll("a", "aa");
    EXPECT_EQ(s, "aabaa");
    // An empty pattern or a null replacement leaves the text alone. Deleting matches takes an
    // empty replacement, which is what Remove passes.
    s.ReplaceAll("", "x");
    s.ReplaceAll("a", nullptr);
    EXPECT_EQ(s, "aabaa");
    s.Remove("b");
    EXPECT_EQ(s, "aaaa");
    s.ReplaceCharacter('a', 'c');
    EXPECT_EQ(s, "cccc");
    s.RemoveStart(1);
    // Three characters are left at this point; a count above the length empties the text.
    s.RemoveEnd(10);
    EXPECT_TRUE(s.IsEmpty());
    String padded("ab");
    padded.Resize(4);
    EXPECT_EQ(padded.GetLength(), 4);
    // Bytes added by growing are NUL and count towards the length.
    EXPECT_EQ(*padded.CharPointerAt(3), '\0');
    padded.Resize(1);
    EXPECT_EQ(padded, "a");
    String t("  x y \n");
    EXPECT_EQ(t.Trimmed(), "x y");
    t.TrimStart();
    EXPECT_EQ(t, "x y \n");
    t.TrimEnd();
    EXPECT_EQ(t, "x y");
    EXPECT_EQ(String("AbC1").ToLower(), "abc1");
    String built("n");
    built << '=' << 12;
    built += "; ";
    // The 3 is an int, so it is appended as the digit "3" and not as the byte with that code. The
    // sum is a new text; built itself stays "n=12; ".
    EXPECT_EQ(built + 'x' + 3 + "!", "n=12; x3!");
    EXPECT_EQ("<" + built, "<n=12; ");
    std::ostringstream out;
    out << built;
    EXPECT_EQ(out.str(), "n=12; ");
}

TEST(LegacyStringEditing, ByteRanges) {
    // The bytes are 'a', the two-byte sequence c3 a9, 'z', a NUL and the tail. An end at text + 2
    // falls inside the sequence and still gives exactly two bytes, so end is a hard limit.
    const char text[] = "a\xc3\xa9z\0tail";
    EXPECT_EQ(String(text, text + 4), "a\xc3\xa9z");
    EXPECT_EQ(String(text, text + 2).GetLength(), 2);  // a UTF-8 sequence is never cut...
    EXPECT_EQ(String(text, text + 3), "a\xc3\xa9");
    EXPECT_EQ(String(text, text + 9), "a\xc3\xa9z");  // ...and a NUL ends the text
    String appended("x");
    appended.Append(text + 1, text + 3);
    EXPECT_EQ(appended, "x\xc3\xa9");
}

}  // namespace
}  // namespace legacy::zorvodsp
