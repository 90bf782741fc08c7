// Numbers to text and text to numbers for zsp::String. Everything follows the classic "C"
// conventions ("." as decimal point, no grouping) whatever the process or thread locale.
#include "common/ZspString.h"
#include "common/ZspStringHelper.h"

#include <charconv>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <locale.h>
#include <ostream>

namespace zsp
{

namespace
{

// Created on the first call and kept for the life of the process, so the parsers and ScopedCLocale
// share one handle.
locale_t CLocale() noexcept
{
    static locale_t const locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// Switches the calling thread to the "C" locale for the printf family while it lives.
class ScopedCLocale
{
public:
    // uselocale affects the calling thread alone and returns what was set before, which the
    // destructor puts back. Nested scopes therefore unwind correctly.
    ScopedCLocale() noexcept : m_previous(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_previous); }
    ScopedCLocale(ScopedCLocale const&) = delete;
    ScopedCLocale& operator=(ScopedCLocale const&) = delete;

private:
    locale_t m_previous;
};

// Indexed by the value itself, so the entries must stay in order and reach the upper bound tested
// in IntegerText.
constexpr char const* kSmallNumbers[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9", "10",
                                         "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};

// Values from 0 to 20 come from the table; the lower bound keeps negative values from being used
// as an index.
template <typename Integer>
std::string IntegerText(Integer value) noexcept
{
    if (value >= 0 && value <= 20)
        return kSmallNumbers[value];
    // The longest 64-bit texts, such as "-9223372036854775808", have 20 characters. to_chars
    // writes no terminator, hence the explicit end pointer.
    char buffer[24];
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value); // handles the minimum value
    return std::string(buffer, result.ptr);
}

// The printf family into a 56-byte buffer (at most 55 characters), "C" locale.
template <typename Value>
std::string Formatted(char const* format, Value value) noexcept
{
    char buffer[56];
    int written;
    {
        // The inner block ends the locale switch as soon as the number is formatted.
        ScopedCLocale const cLocale;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        written = std::snprintf(buffer, sizeof buffer, format, value);
#pragma GCC diagnostic pop
    }
    // A negative result means that snprintf failed; the text is then empty.
    if (written < 0)
        return std::string();
    // snprintf returns the length the full text would have had, not what was stored. 1e60 with
    // "%.2f" reports 64, and the minimum brings that down to the 55 characters present.
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(written), sizeof buffer - 1));
}

bool IsHexDigit(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsDecimalDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The prefix must be a lower-case "0x" without a sign. "0x" alone passes, so a caller that reads
// the digits has to handle an empty digit part.
bool IsHexForm(std::string const& text) noexcept
{
    if (text.size() < 2 || text[0] != '0' || text[1] != 'x')
        return false;
    for (std::size_t i = 2; i < text.size(); ++i)
        if (!IsHexDigit(text[i]))
            return false;
    return true;
}

// An optional sign followed by decimal digits only.
bool IsPlainInteger(std::string const& text) noexcept
{
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    // Rejects both the empty text and a lone sign.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!IsDecimalDigit(text[i]))
            return false;
    return true;
}

// 2^63 is exact as a double while LLONG_MAX is not, so range checks compare against this value and
// exclude it at the top.
constexpr double kTwoPow63 = 9223372036854775808.0;

// NaN fails the comparisons and gives false. -2^63 is included because it is the minimum of long
// long.
bool IsWholeInInt64Range(double v) noexcept { return v >= -kTwoPow63 && v < kTwoPow63 && v == std::trunc(v); }

// The full double value of the longest valid beginning; 0 when there is none.
double ReadDouble(std::string const& text) noexcept
{
    char* end = nullptr;
    double const v = strtod_l(text.c_str(), &end, CLocale());
    return end == text.c_str() ? 0.0 : v;
}

// Clamps instead of letting the cast drop high bits: 99999999999 becomes INT_MAX.
int SaturateToInt(long long v) noexcept
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Expects the imaginary text without its sign, since the sign is written here; the real text
// carries its own. An imaginary part of 0 or -0 leaves the real text alone, and a real part of
// zero is dropped when there is an imaginary one: {0, -4} gives "-4.00j".
String ComplexText(Complex<double> const& value, String const& real, String const& imagMagnitude)
{
    double const re = value.re;
    double const im = value.im;
    if (im == 0.0)
        return real;
    if (im > 0.0)
    {
        if (re == 0.0)
            return imagMagnitude + "j";
        return "( " + real + " + " + imagMagnitude + "j" + " )";
    }
    // Reached for a negative imaginary part and also for NaN, which fails both tests above and so
    // takes the minus form.
    if (re == 0.0)
        return "-" + imagMagnitude + "j";
    return "( " + real + " - " + imagMagnitude + "j" + " )";
}

} // namespace

// ---- numbers to text ----

String::String(int value) noexcept : m_text(IntegerText(value)) {}
String::String(unsigned int value) noexcept : m_text(IntegerText(value)) {}
String::String(unsigned short value) noexcept : m_text(IntegerText(static_cast<unsigned int>(value))) {}
String::String(long value) noexcept : m_text(IntegerText(value)) {}
String::String(unsigned long value) noexcept : m_text(IntegerText(value)) {}
String::String(long long value) noexcept : m_text(IntegerText(value)) {}
String::String(unsigned long long value) noexcept : m_text(IntegerText(value)) {}
// The second argument has no effect on integers: 7 with 3 decimals is still "7".
String::String(int value, unsigned int) noexcept : m_text(IntegerText(value)) {}
String::String(unsigned int value, unsigned int) noexcept : m_text(IntegerText(value)) {}

// Zero decimals selects the stream path, that is general notation with six significant digits.
String::String(float value) noexcept : String(StringHelper::createFromDouble(value, 0)) {}
String::String(double value) noexcept : String(StringHelper::createFromDouble(value, 0)) {}
// The float is widened first, so many decimals reveal its binary value: 0.1f with 9 decimals gives
// "0.100000001".
String::String(float value, unsigned int decimals) noexcept : String(StringHelper::createFromDouble(value, decimals)) {}
String::String(double value, unsigned int decimals) noexcept : String(StringHelper::createFromDouble(value, decimals)) {}

// The format goes to snprintf with one argument, so it must hold a single conversion that fits the
// type. A float arrives as double and needs a form such as "%.2f"; the integer constructors need
// "%d" or "%u" forms.
String::String(float value, String const& format) noexcept
    : m_text(Formatted(format.c_str(), static_cast<double>(value)))
{
}
String::String(double value, String const& format) noexcept : m_text(Formatted(format.c_str(), value)) {}
String::String(int value, String const& format) noexcept : m_text(Formatted(format.c_str(), value)) {}
String::String(unsigned int value, String const& format) noexcept : m_text(Formatted(format.c_str(), value)) {}

String::String(bool value) noexcept : m_text(value ? "true" : "false") {}

// fabs removes the sign of the imaginary part, which ComplexText writes itself.
String::String(Complex<double> const& value, unsigned int decimals) noexcept
    : String(ComplexText(value, StringHelper::createFromDouble(value.re, decimals),
                         StringHelper::createFromDouble(std::fabs(value.im), decimals)))
{
}

String::String(Complex<double> const& value, String const& format) noexcept
    : String(ComplexText(value, String(value.re, format), String(std::fabs(value.im), format)))
{
}

// The cast gives "%x" the unsigned type it expects, so a negative value shows its two's complement
// bits: -1 is "ffffffff".
String String::Int2Hexa(int value, bool upperCase) noexcept
{
    return String(Formatted(upperCase ? "%X" : "%x", static_cast<unsigned int>(value)));
}

// ---- text to numbers ----

bool String::IsNumber() const noexcept
{
    if (m_text.empty())
        return false;
    if (IsHexForm(m_text))
        return true;

    // These describe the part being scanned, first the mantissa and then the exponent. Each part
    // may hold one sign, at any position, and one point, so "1-2" and "1e2.5" both pass.
    unsigned digits = 0;
    bool signSeen = false;
    bool pointSeen = false;
    bool exponentSeen = false;
    for (char const c : m_text)
    {
        if (IsDecimalDigit(c))
            ++digits;
        else if (c == '+' || c == '-')
        {
            if (signSeen)
                return false;
            signSeen = true;
        }
        else if (c == '.')
        {
            if (pointSeen)
                return false;
            pointSeen = true;
        }
        else if (c == 'e' || c == 'E')
        {
            if (exponentSeen || digits == 0)
                return false;
            exponentSeen = true;
            // Starting the count again makes the final test demand a digit after the exponent
            // letter, so "1e" is refused.
            digits = 0;
            signSeen = false;
            pointSeen = false;
        }
        else
            return false;
    }
    return digits > 0;
}

// Whole numbers are judged on the full double reading, so "2.00000001" is not an integer and a
// value beyond the 64-bit range (such as "1e39") is not one either.
bool String::IsInt() const noexcept { return IsNumber() && IsWholeInInt64Range(ReadDouble(m_text)); }

bool String::IsDigit() const noexcept
{
    // all_of is true for an empty range, hence the separate test for empty text.
    return !m_text.empty() && std::all_of(m_text.begin(), m_text.end(), IsDecimalDigit);
}

bool String::IsBoolean() const noexcept
{
    return EqualsIgnoreCase("true") || EqualsIgnoreCase("false") || m_text == "0" || m_text == "1";
}

// Text that is no boolean reads as false too; IsBoolean tells "yes" from "false".
bool String::GetBooleanValue() const noexcept { return EqualsIgnoreCase("true") || m_text == "1"; }

// Tries the hexadecimal form, then number words with a point or exponent, then a leading integer.
// Plain integers bypass the double reading because a double cannot hold each 64-bit value:
// 9007199254740993 would lose its last unit.
long long String::GetInt64Value() const noexcept
{
    if (m_text.empty())
        return 0;
    if (IsHexForm(m_text))
    {
        if (m_text.size() == 2)
            return 0;
        unsigned long long const v = strtoull_l(m_text.c_str() + 2, nullptr, 16, CLocale()); // saturates
        // Values above LLONG_MAX are clamped rather than wrapped to negative numbers.
        return v > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(v);
    }
    if (IsNumber() && !IsPlainInteger(m_text))
    {
        // A number word reads as its value ("1e3" is 1000), truncated toward zero and saturated.
        double const v = ReadDouble(m_text);
        // Both bounds are tested before the cast, because converting an out-of-range double to an
        // integer is undefined.
        if (v >= kTwoPow63)
            return LLONG_MAX;
        if (v < -kTwoPow63)
            return LLONG_MIN;
        return static_cast<long long>(v);
    }
    // Leading base-10 integer ("12abc" is 12); strtoll saturates out-of-range values.
    return strtoll_l(m_text.c_str(), nullptr, 10, CLocale());
}

// "0xFFFFFFFF" is read as 4294967295 and then clamped to INT_MAX; it does not become -1.
int String::GetIntValue() const noexcept { return SaturateToInt(GetInt64Value()); }

float String::GetFloatValue() const noexcept
{
    if (m_text.empty())
        return 0.0f;
    char* end = nullptr;
    float const v = strtof_l(m_text.c_str(), &end, CLocale());
    // Beyond the float range strtof gives ±inf: kept, rather than a silent 0.
    return end == m_text.c_str() ? 0.0f : v;
}

// Reads through float, so the result has float precision and range: "0.1" gives the double value
// of 0.1f, and "1e39" gives infinity.
double String::GetDoubleValue() const noexcept { return static_cast<double>(GetFloatValue()); }

} // namespace zsp

// ---- floating point to text ----

namespace StringHelper
{

namespace
{

std::locale const& classicLocale()
{
    static std::locale const locale = std::locale::classic();
    return locale;
}

constexpr double kTwoPow64 = 18446744073709551616.0;

// Decimal digits of a whole, non-negative double (up to about 1e26 here), exact.
std::string WholeDigits(double v)
{
    // Below 2^64 the conversion to unsigned long long is defined and exact for whole values.
    if (v < kTwoPow64)
    {
        char buffer[24];
        auto const result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned long long>(v));
        return std::string(buffer, result.ptr);
    }
    // The largest input, just under 1e20 scaled by 10^6, has about 27 digits and fits.
    char buffer[48];
    int written;
    {
        zsp::ScopedCLocale const cLocale;
        written = std::snprintf(buffer, sizeof buffer, "%.0f", v);
    }
    return std::string(buffer, static_cast<std::size_t>(std::max(written, 0)));
}

} // namespace

// The array must hold kCapacity characters and outlive this object. No terminator is written, so
// readers need the returned length.
StackArrayStream::StackArrayStream(char* buffer)
{
    setp(buffer, buffer + kCapacity);
    pubimbue(classicLocale());
}

unsigned StackArrayStream::WriteDouble(double x, int decimals)
{
    std::ostream stream(this);
    // A new ostream starts with the global locale, so it has to be given the classic one before it
    // formats.
    stream.imbue(classicLocale());
    if (decimals > 0)
        stream << std::fixed << std::setprecision(decimals);
    stream << x;
    // Counts from the start of the array, so a second call on the same object appends and returns
    // the combined length.
    return static_cast<unsigned>(pptr() - pbase());
}

// The direct path scales to a whole number, rounds by adding 0.5 and puts the point back as text:
// 2.675 with 2 decimals becomes 267.5, then 268, then "2.68". NaN and infinities fail the range
// test and go to the stream.
zsp::String createFromDouble(double x, unsigned int decimals) noexcept
{
    if (x > -1e20 && x < 1e20 && decimals >= 1 && decimals <= 6)
    {
        double const scaled = std::fabs(x) * std::pow(10.0, static_cast<double>(decimals)) + 0.5;
        std::string digits = WholeDigits(std::trunc(scaled));
        // Pads so that at least one digit stands before the point: 0.001 with 6 decimals gives
        // "1000", padded to "0001000", then "0.001000".
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
        // The sign follows the input, not the rounded digits, so -0.001 with 2 decimals is
        // "-0.00". -0.0 is not below zero and gets no sign.
        if (x < 0)
            digits.insert(0, 1, '-');
        return zsp::String(std::move(digits));
    }
    char buffer[StackArrayStream::kCapacity];
    StackArrayStream stream(buffer);
    unsigned const length = stream.WriteDouble(x, static_cast<int>(decimals));
    return zsp::String(std::string_view(buffer, length));
}

} // namespace StringHelper
