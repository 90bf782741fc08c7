/*
 * Pins the exact texts that StringFormatting gives for rates, frequencies, milliseconds, ordinals,
 * durations and decibels. Most tests walk a table of inputs and expected texts, and stream the
 * input into the failure message so that the failing row can be found. The rows sit mainly at the
 * limits where the unit, the rounding or the suffix changes. The last test also covers String
 * built from an unsigned short.
 */
#include "common/ZspStringFormatting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using zsp::String;
using zsp::StringFormatting;

TEST(StringFormatting, HumanReadableSamplerate)
{
    struct Row
    {
        double rate;
        char const* text;
    };
    // 44100.7 truncates to 44100 and takes the fixed name, while 44099.9 truncates to 44099, which
    // has no name, and is printed as a number. 1234567 shows the limit of six significant digits.
    Row const rows[] = {
        {8000, "8 kHz"},           {16000, "16 kHz"},     {22050, "22.05 kHz"},    {32000, "32 kHz"},
        {44100, "44.1 kHz"},       {44100.7, "44.1 kHz"}, {48000, "48 kHz"},       {88200, "88.2 kHz"},
        {96000, "96 kHz"},         {128000, "128 kHz"},   {176400, "176.4 kHz"},   {192000, "192 kHz"},
        {256000, "256 kHz"},       {352800, "352.8 kHz"}, {384000, "384 kHz"},     {12345, "12345 Hz"},
        {100.5, "100.5 Hz"},       {44099.9, "44099.9 Hz"}, {1234567, "1.23457e+06 Hz"}, {0, "0 Hz"},
        {std::numeric_limits<double>::quiet_NaN(), "nan Hz"},
    };
    for (auto const& row : rows)
        EXPECT_EQ(StringFormatting::MakeHumanReadableSamplerate(row.rate), row.text) << row.rate;
}

TEST(StringFormatting, FrequencyToString)
{
    struct Row
    {
        double frequency;
        char const* withSpace;
        char const* withoutSpace;
    };
    // Whole thousands such as 2000 and common rates such as 44100 turn into kHz, but 1500 and
    // 44100.5 stay in Hz with the fraction cut. -0.5 truncates to zero and shows no minus sign.
    Row const rows[] = {
        {44100, "44.1 kHz", "44.1k"},     {48000, "48 kHz", "48k"},        {96000, "96 kHz", "96k"},
        {22050, "22.05 kHz", "22.05k"},   {88200, "88.2 kHz", "88.2k"},    {176400, "176.4 kHz", "176.4k"},
        {352800, "352.8 kHz", "352.8k"},  {440, "440 Hz", "440"},          {999.9, "999 Hz", "999"},
        {-0.5, "0 Hz", "0"},              {1500, "1500 Hz", "1500"},       {2000, "2 kHz", "2k"},
        {32000, "32 kHz", "32k"},         {44100.5, "44100 Hz", "44100"},  {999999, "999999 Hz", "999999"},
        {1.5e6, "1.50 MHz", "1.50M"},     {1.0e6, "1.00 MHz", "1.00M"},    {2.5e9, "2.50 GHz", "2.50G"},
        {1.0e9, "1.00 GHz", "1.00G"},
    };
    for (auto const& row : rows)
    {
        EXPECT_EQ(StringFormatting::FrequencyToString(row.frequency, true), row.withSpace) << row.frequency;
        EXPECT_EQ(StringFormatting::FrequencyToString(row.frequency, false), row.withoutSpace) << row.frequency;
    }
    // Float and int arguments go through the template's cast to double and must give the same
    // texts.
    EXPECT_EQ(StringFormatting::FrequencyToString<float>(48000.0f, true), "48 kHz");
    EXPECT_EQ(StringFormatting::FrequencyToString(250, true), "250 Hz");
    EXPECT_EQ(StringFormatting::FrequencyToString(4000, true), "4 kHz");
}

TEST(StringFormatting, Milliseconds)
{
    using Ms = std::chrono::duration<double, std::milli>;
    struct Row
    {
        double ms;
        int decimals;
        bool withUnit;
        char const* text;
    };
    // The same 12.9 runs through the three decimals modes: 0 cuts to "12", 2 pads to "12.90", -1
    // gives "12.9". 5e12 needs more than 32 bits as a whole number.
    Row const rows[] = {
        {12.9, 0, true, "12 ms"},   {12.9, 0, false, "12"},     {-12.9, 0, true, "-12 ms"},
        {12.9, -1, false, "12.9"},  {12.9, 2, true, "12.90 ms"}, {1.0 / 3.0, 3, false, "0.333"},
        {1234567.0, -1, false, "1.23457e+06"}, {5e12, 0, false, "5000000000000"},
    };
    for (auto const& row : rows)
    {
        // The chrono overload and the plain double overload must agree on each row.
        EXPECT_EQ(StringFormatting::msecToString(Ms(row.ms), row.decimals, row.withUnit), row.text) << row.ms;
        EXPECT_EQ(StringFormatting::msecToString(row.ms, row.decimals, row.withUnit), row.text) << row.ms;
    }
}

TEST(StringFormatting, Ordinals)
{
    struct Row
    {
        unsigned int n;
        char const* text;
    };
    // Zero takes "th", and the last row is the largest 32-bit unsigned value.
    Row const rows[] = {
        {0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {11, "11th"},
        {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"},   {101, "101st"},
        {111, "111st"}, {112, "112nd"}, {113, "113rd"}, {4294967295u, "4294967295th"},
    };
    for (auto const& row : rows)
        EXPECT_EQ(StringFormatting::IntToNth(row.n), row.text) << row.n;
}

TEST(StringFormatting, HumanReadableDurations)
{
    struct Case
    {
        double milliseconds;
        char const* text;
    };
    // The unit is chosen before rounding, so 99.96 stays in milliseconds as "100.0 ms". Above 30 s
    // the value is rounded to whole seconds first and then split: 59700 ms becomes 60 s and
    // carries to "1 min", and 3599600 ms becomes 3600 s, "1 h".
    for (Case const& c : {Case{12.5, "12.5 ms"}, Case{0.0, "0.0 ms"}, Case{99.96, "100.0 ms"}, Case{523.7, "523 ms"},
                          Case{999.9, "999 ms"}, Case{1000.0, "1.00 sec"}, Case{2500.0, "2.50 sec"},
                          Case{30000.0, "30.00 sec"}, Case{30400.0, "30 sec"}, Case{59700.0, "1 min"},
                          Case{90000.0, "1 min 30 sec"}, Case{3600000.0, "1 h"}, Case{3605000.0, "1 h 0 min 5 sec"},
                          Case{7260000.0, "2 h 1 min"}, Case{3599600.0, "1 h"}, Case{-2.25, "-2.3 ms"}})
        EXPECT_EQ(StringFormatting::MakeHumanReadableDuration(c.milliseconds), String(c.text)) << c.milliseconds;
    // Endless or undefined durations still give a text.
    for (double odd : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300,
                       -std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(StringFormatting::MakeHumanReadableDuration(odd).IsNotEmpty()) << odd;
}

TEST(StringFormatting, UnsignedShortText)
{
    // 20 and 21 lie on either side of the end of the small-number table.
    for (unsigned short v : {0, 7, 20, 21, 65535})
        EXPECT_EQ(String(v), String(std::to_string(v).c_str()));
    // 6.02 at one decimal gives "6.0" and the sign is put in front; zero ignores the decimals
    // count.
    EXPECT_EQ(StringFormatting::dBToString<float>(-6.02f, 1, true), String("-6.0 dB"));
    EXPECT_EQ(StringFormatting::dBToString<float>(3.7f, 0, false), String("+3"));
    EXPECT_EQ(StringFormatting::dBToString<float>(0.f, 1, true), String("0 dB"));
}
