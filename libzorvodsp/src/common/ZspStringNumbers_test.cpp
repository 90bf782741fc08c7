/*
 * Pins the conversions between zsp::String and numbers in both directions. The first tests cover
 * number to text: integers, general notation, fixed decimals, printf formats and complex values.
 * The later ones cover the getters and the predicates that classify text. The last test repeats a
 * sample of both directions under a German locale, which it builds in a temporary directory and
 * removes again.
 */
#include "common/ZspString.h"
#include "common/ZspStringHelper.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <locale>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using zsp::Complex;
using zsp::String;

TEST(StringNumbers, Integers)
{
    EXPECT_EQ(String(0), "0");
    // 20 is the last value taken from the table of ready texts and 21 the first one formatted.
    EXPECT_EQ(String(20), "20");
    EXPECT_EQ(String(21), "21");
    EXPECT_EQ(String(-5), "-5");
    EXPECT_EQ(String(INT_MIN), "-2147483648");
    EXPECT_EQ(String(INT_MAX), "2147483647");
    EXPECT_EQ(String(LLONG_MIN), "-9223372036854775808");
    // This text holds where long has 64 bits.
    EXPECT_EQ(String(LONG_MIN), "-9223372036854775808");
    EXPECT_EQ(String(ULONG_MAX), "18446744073709551615");
    EXPECT_EQ(String(4000000000u), "4000000000");
    // The decimals argument is accepted and ignored for integers.
    EXPECT_EQ(String(7, 3u), "7");
    EXPECT_EQ(String(7u, 3u), "7");
    EXPECT_EQ(String(true), "true");
    EXPECT_EQ(String(false), "false");
}

TEST(StringNumbers, GeneralNotation)
{
    struct Row
    {
        double value;
        char const* text;
    };
    // General notation switches to an exponent from 1e6 upwards and below 1e-4, so 1e5 stays
    // "100000". Unlike the fixed form, it keeps the sign of -0.0.
    Row const rows[] = {
        {0.1, "0.1"},       {1e-5, "1e-05"},         {1.5e6, "1.5e+06"}, {2.5e-7, "2.5e-07"},
        {123.456789, "123.457"}, {1e5, "100000"},   {1e6, "1e+06"},     {-0.0, "-0"},
        {1.0, "1"},         {-3.25, "-3.25"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (auto const& row : rows)
        EXPECT_EQ(String(row.value), row.text) << row.text;
    // The widened float is slightly above 0.1, but six significant digits hide the difference.
    EXPECT_EQ(String(0.1f), "0.1");
}

TEST(StringNumbers, FixedDecimals)
{
    struct Row
    {
        double value;
        unsigned decimals;
        char const* text;
    };
    // 99.995 checks the carry into a new integer digit: scaled and rounded it is 10000, hence
    // "100.00". The rows with 0 or 8 decimals, 1e20 and NaN take the stream path; the others are
    // formatted directly.
    Row const rows[] = {
        {3.14159, 2, "3.14"},
        {0.5, 2, "0.50"},
        {0.125, 2, "0.13"}, // half rounds up on the direct path
        {2.675, 2, "2.68"},
        {99.995, 2, "100.00"},
        {-0.001, 2, "-0.00"},
        {-0.0, 2, "0.00"},
        {-2.5, 3, "-2.500"},
        {0.001, 6, "0.001000"},
        {7.0, 1, "7.0"},
        {1e19, 1, "10000000000000000000.0"},
        {12345.678, 0, "12345.7"}, // 0 decimals: general notation
        {1.0 / 3.0, 8, "0.33333333"},
        {1e20, 2, "100000000000000000000.00"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
    };
    for (auto const& row : rows)
        EXPECT_EQ(String(row.value, row.decimals), row.text) << row.text;

    // 43 integer digits, the point and 6 decimals would be 50 characters: cut after 48.
    std::string const expected = "1000000000000000044885712678075916785549312.0000";
    EXPECT_EQ(String(1e42, 6u), expected);
    EXPECT_EQ(String(1e42, 6u).Length(), 48u);

    EXPECT_EQ(String(2.5f, 2u), "2.50");
}

TEST(StringNumbers, StackArrayStreamCutsAt48)
{
    char buffer[64];
    // The array is larger than the stream's capacity and filled with a marker, so a write past the
    // limit would show up at index 48.
    std::fill(buffer, buffer + sizeof buffer, '#');
    StringHelper::StackArrayStream stream(buffer);
    // The full text would have 61 digits, a point and 3 decimals, 65 characters in all; the
    // returned count covers what was stored.
    EXPECT_EQ(stream.WriteDouble(1e60, 3), 48u);
    EXPECT_EQ(buffer[48], '#'); // nothing written past the put area
}

TEST(StringNumbers, FormatForms)
{
    EXPECT_EQ(String(3.14159, String("%.2f")), "3.14");
    EXPECT_EQ(String(0.5f, String("%.6f")), "0.500000");
    EXPECT_EQ(String(7, String("%02d")), "07");
    EXPECT_EQ(String(7u, String("%03u")), "007");
    // Longer output keeps 55 characters.
    EXPECT_EQ(String(1e60, String("%.2f")).Length(), 55u);
    // The flag chooses the case of the letters; no "0x" prefix or padding is added.
    EXPECT_EQ(String::Int2Hexa(255, true), "FF");
    EXPECT_EQ(String::Int2Hexa(255, false), "ff");
    EXPECT_EQ(String::Int2Hexa(-1, false), "ffffffff");
    EXPECT_EQ(String::Int2Hexa(0, true), "0");
}

TEST(StringNumbers, Complex)
{
    struct Row
    {
        Complex<double> value;
        char const* text;
    };
    // The rows cover the signs of both parts and a zero in either. An imaginary part of -0.0
    // counts as zero, so just "2.00" remains.
    Row const rows[] = {
        {{3, 4}, "( 3.00 + 4.00j )"}, {{0, 4}, "4.00j"},   {{0, -4}, "-4.00j"},
        {{3, -4}, "( 3.00 - 4.00j )"}, {{-3, -4}, "( -3.00 - 4.00j )"}, {{2, 0}, "2.00"},
        {{2, -0.0}, "2.00"},          {{0, 0}, "0.00"},
    };
    for (auto const& row : rows)
    {
        // The decimals form and the format form share the same layout and must agree.
        EXPECT_EQ(String(row.value, 2u), row.text) << row.text;
        EXPECT_EQ(String(row.value, String("%.2f")), row.text) << row.text;
    }
    // NaN is neither above, below nor equal to zero: as imaginary part it lands in the minus form,
    // and as real part it is kept rather than dropped as zero.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(String(Complex<double>(1, nan), 1u), "( 1.0 - nanj )");
    EXPECT_EQ(String(Complex<double>(nan, 1), 1u), "( nan + 1.0j )");
}

TEST(StringNumbers, Getters)
{
    struct IntRow
    {
        char const* text;
        int value;
    };
    // "  42" is not a number word, but the leading-integer reading skips the spaces. "1e" is
    // refused as a number for its missing exponent digits and falls back to the leading 1.
    // "2.5e-1" is 0.25 and truncates to 0.
    IntRow const ints[] = {
        {"  42", 42}, {"42abc", 42}, {"+42", 42}, {"-7", -7}, {"abc", 0}, {"", 0},
        // Words that IsInt accepts read as their whole value.
        {"1e3", 1000}, {"0x10", 16}, {"0x", 0}, {"3.0", 3}, {"-2.5e1", -25}, {"1.5e3", 1500},
        // Out of range saturates rather than reading 0.
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"1e12", INT_MAX},
        {"2.5", 2}, {"1e", 1}, {"2.5e-1", 0}, {"1e39", INT_MAX}, {"0xFFFFFFFF", INT_MAX}, {"-1e39", INT_MIN},
    };
    for (auto const& row : ints)
        EXPECT_EQ(String(row.text).GetIntValue(), row.value) << '"' << row.text << '"';

    // This is 2^53 + 1, the first positive integer that a double cannot hold.
    EXPECT_EQ(String("9007199254740993").GetInt64Value(), 9007199254740993LL); // beyond double precision
    EXPECT_EQ(String("1e18").GetInt64Value(), 1000000000000000000LL);
    EXPECT_EQ(String("99999999999999999999").GetInt64Value(), LLONG_MAX);
    // Exactly the largest value, reached without clamping; the next row is clamped to it.
    EXPECT_EQ(String("0x7fffffffffffffff").GetInt64Value(), LLONG_MAX);
    EXPECT_EQ(String("0xFFFFFFFFFFFFFFFFFF").GetInt64Value(), LLONG_MAX);

    EXPECT_EQ(String("1.5e3").GetFloatValue(), 1500.0f);
    EXPECT_EQ(String("abc").GetFloatValue(), 0.0f);
    EXPECT_EQ(String("").GetFloatValue(), 0.0f);
    // strtof skips leading space and knows hexadecimal floats: 0x1p4 is 1 times 2^4.
    EXPECT_EQ(String(" 0x1p4").GetFloatValue(), 16.0f);
    EXPECT_TRUE(std::isnan(String("nan").GetFloatValue()));
    EXPECT_EQ(String("1e39").GetFloatValue(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(String("-1e39").GetFloatValue(), -std::numeric_limits<float>::infinity());
    // The double getter reads through float, so the expected value is the widened 0.1f and not
    // 0.1.
    EXPECT_EQ(String("0.1").GetDoubleValue(), static_cast<double>(0.1f));

    for (char const* t : {"TRUE", "true", "1"})
        EXPECT_TRUE(String(t).GetBooleanValue()) << t;
    for (char const* t : {"yes", "0", "false", ""})
        EXPECT_FALSE(String(t).GetBooleanValue()) << t;
    for (char const* t : {"False", "0", "1", "tRuE"})
        EXPECT_TRUE(String(t).IsBoolean()) << t;
    // "01" fails because the digit forms are compared as whole texts, not as numbers.
    for (char const* t : {"01", "yes", ""})
        EXPECT_FALSE(String(t).IsBoolean()) << t;
}

TEST(StringNumbers, Tests)
{
    // A sign is accepted at any place in its part, and the exponent may hold a point of its own,
    // hence "1-2" and "1e2.5".
    for (char const* t : {"12", "-1.5", "+.5", "5.", "1e5", "1.5E-3", "0x1F", "0x", "1-2", "1e2.5", "-1e-5"})
        EXPECT_TRUE(String(t).IsNumber()) << t;
    // Spaces are refused on either side, unlike in the getters, which skip leading ones. The
    // hexadecimal prefix must have a small x.
    for (char const* t : {"", ".", "-", "e5", "1e", "1e5e6", "1..2", "--1", " 12", "0X1F", "0x1G", "1f", "12 "})
        EXPECT_FALSE(String(t).IsNumber()) << t;

    for (char const* t : {"3", "3.0", "1e3", "0x10", "-4", "1e18", "0"})
        EXPECT_TRUE(String(t).IsInt()) << t;
    // 1e30 is whole but outside the 64-bit range. 2.00000001 would round to 2 as a float, so it
    // shows that the test reads a double.
    for (char const* t : {"2.5", "abc", "1e39", "1e30", "2.00000001", ""})
        EXPECT_FALSE(String(t).IsInt()) << t;

    EXPECT_TRUE(String("0123").IsDigit());
    for (char const* t : {"", "-1", "1.5"})
        EXPECT_FALSE(String(t).IsDigit()) << t;
}

// Numbers keep "." and no grouping under a locale with a decimal comma.
TEST(StringNumbers, ClassicConventionsWhateverTheLocale)
{
    // The process id keeps test processes running at the same time out of each other's directory.
    std::filesystem::path const dir = std::filesystem::temp_directory_path() / ("zsp-locale-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string const command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // A non-zero exit status counts as failure only when no locale was written.
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8"))
    {
        // GTEST_SKIP returns from the test, so the directory has to go first.
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "cannot build a de_DE locale";
    }
    // glibc looks for locales under LOCPATH, so it must be set before setlocale asks for the new
    // one.
    setenv("LOCPATH", dir.c_str(), 1);
    char const* set;
    std::locale previous;
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler const glibcKeepsTheLocalePath; // a small allocation glibc never frees
#endif
        // setlocale switches the C functions, and std::locale::global sets what new C++ streams
        // start with. Both must change, because the conversions use printf-style functions as well
        // as streams.
        set = std::setlocale(LC_ALL, "de_DE.UTF-8");
        ASSERT_NE(set, nullptr);
        previous = std::locale::global(std::locale("de_DE.UTF-8"));
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5"); // the locale is really active

    // The samples run through the different paths: stream output, direct digits, snprintf formats
    // and the strto family for reading.
    EXPECT_EQ(String(1.5), "1.5");
    EXPECT_EQ(String(1234567.0, 2u), "1234567.00");
    EXPECT_EQ(String(1e20, 2u), "100000000000000000000.00");
    EXPECT_EQ(String(1.0 / 3.0, 8u), "0.33333333");
    EXPECT_EQ(String(2.25, String("%.2f")), "2.25");
    EXPECT_EQ(String(Complex<double>(1.5, 2.5), String("%.1f")), "( 1.5 + 2.5j )");
    EXPECT_EQ(String("1.5").GetFloatValue(), 1.5f);
    EXPECT_EQ(String("2.5e1").GetIntValue(), 25);
    EXPECT_TRUE(String("3.0").IsInt());

    // The locale and the environment belong to the whole process, so they are reset for the tests
    // that run afterwards.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
}
