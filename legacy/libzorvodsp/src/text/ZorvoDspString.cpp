/*
 * Implements a byte string over one std::string, with number formatting, parsing, searching and
 * in-place editing, plus free functions that format frequencies, levels and repeated values.
 * Integers and fixed decimals are built digit by digit; printf formats and the nine-digit fallback
 * go through formatDouble, which restores the decimal point, and ToString uses a stream in the
 * classic locale. Lengths and positions count bytes. Case folding covers ASCII letters only,
 * except in FromFirstOccurrence. An empty search pattern matches nothing, and a null one is
 * treated the same way.
 */
#include "text/ZorvoDspString.h"

#include "math/ZorvoDspComplex.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <ostream>
#include <sstream>

#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

namespace {

// A fixed set, independent of the locale and usable on negative char values, which std::isspace is
// not.
bool isStringWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes outside A-Z stay as they are, so multi-byte UTF-8 characters survive and the length does
// not change.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Digits produced from the lowest upward into a scratch buffer, then copied.
std::string unsignedText(std::uint64_t magnitude, bool negative) {
    // The largest 64-bit value has 20 digits; with a sign that makes 21 of the 24 bytes.
    char buffer[24];
    char* p = buffer + sizeof buffer;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    return std::string(p, buffer + sizeof buffer);
}

std::string signedText(std::int64_t value) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the lowest value, whose magnitude 2^63 does
    // not fit a signed 64-bit integer.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return unsignedText(magnitude, negative);
}

// printf-style formatting of one double in the "C" numeric conventions: the C library's own
// printf follows the global locale, so the decimal separator is put right afterwards.
std::string formatDouble(const char* format, double value) {
    char buffer[48];
    // Output longer than 47 characters, as from a large field width, is cut by snprintf instead of
    // running past the buffer.
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n < 0) return std::string();
    std::string text(buffer);
    const char* point = std::localeconv()->decimal_point;
    if (point != nullptr && std::strcmp(point, ".") != 0 && point[0] != '\0') {
        // The separator's length is measured because a locale may use more than one byte for it;
        // the search resumes after the point just written.
        for (std::size_t at = text.find(point); at != std::string::npos; at = text.find(point, at + 1))
            text.replace(at, std::strlen(point), ".");
    }
    return text;
}

// Nine significant digits are enough to read a float back exactly: 0.1f becomes "0.100000001",
// while the double 0.1 becomes "0.1".
std::string nineDigits(double value) { return formatDouble("%.9g", value); }

// A printf format is accepted when it holds exactly one floating conversion and otherwise only
// literal text and "%%".
bool isSingleDoubleFormat(const char* format) {
    // Keeps the format in step with the one double that snprintf receives. "%.2f Hz" passes; "%d"
    // and "%f %f" fail because their arguments would not match, and "%*f" because the star would
    // consume an extra int.
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // An l changes nothing for a floating conversion; L would ask for a long double and is
        // refused below.
        if (*p == 'l') ++p;
        // strchr also finds the terminating null, so the end of the text is tested first.
        // Otherwise a lone "%" at the end would count as a conversion and the loop would step past
        // the text.
        if (*p == '\0' || std::strchr("fFeEgGaA", *p) == nullptr) return false;
        ++conversions;
    }
    return conversions == 1;
}

void skipWhite(const std::string& text, std::size_t& at) {
    while (at < text.size() && isStringWhite(text[at])) ++at;
}

}  // namespace

String::String(const char* text) {
    if (text != nullptr) text_ = text;
}

String& String::operator=(const char* text) {
    if (text == nullptr) text_.clear();
    else text_ = text;
    return *this;
}

// Copies exactly length bytes, embedded nulls included, whereas the start/end form stops at the
// first null.
String::String(const char* text, int length) {
    if (text != nullptr && length > 0) text_.assign(text, static_cast<std::size_t>(length));
}

String::String(const char* start, const char* end) { Append(start, end); }

String::String(bool value) : text_(value ? "true" : "false") {}
String::String(int value) : text_(signedText(value)) {}
String::String(long value) : text_(signedText(static_cast<std::int64_t>(value))) {}
// The second argument is ignored: String(5, 2) gives "5", not "5.00".
String::String(int value, int /*decimals*/) : text_(signedText(value)) {}
String::String(unsigned value) : text_(unsignedText(value, false)) {}
String::String(float value) : text_(nineDigits(static_cast<double>(value))) {}
String::String(double value) : text_(nineDigits(value)) {}

namespace {
// Fixed decimals, half-up on the magnitude, built digit by digit (no locale involved).
std::string fixedDecimals(double value, int decimals) {
    // NaN fails both comparisons and so takes the "%.9g" path, as do zero or negative decimals.
    const bool fixedRule = decimals > 0 && value > -1e20 && value < 1e20;
    // 10^18 is the largest power of ten that fits the signed 64-bit scale.
    if (fixedRule && decimals <= 18) {
        std::int64_t scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        // With 1.25 and one decimal, 10 * 1.25 + 0.5 is 13, written from the right as "3", ".",
        // "1", which gives "1.3".
        const double scaled = static_cast<double>(scale) * std::fabs(value) + 0.5;
        // Beyond 2^63 the integer conversion would overflow: fall back to the "%.9g" text.
        if (scaled < 9.2e18) {
            std::uint64_t v = static_cast<std::uint64_t>(scaled);
            char buffer[48];
            char* p = buffer + sizeof buffer;
            int emitted = 0;
            // Lowest digit first; the point goes in after exactly `decimals` digits, and at least
            // one digit always precedes it.
            do {
                *--p = static_cast<char>('0' + v % 10);
                v /= 10;
                // Going on while emitted <= decimals supplies the leading zeros: 0.05 with two
                // decimals leaves v at 5 and still becomes "0.05".
                if (++emitted == decimals) *--p = '.';
            } while (emitted <= decimals || v != 0);
            if (value < 0) *--p = '-';
            return std::string(p, buffer + sizeof buffer);
        }
    }
    return nineDigits(value);
}
}  // namespace

String::String(float value, int decimals) : text_(fixedDecimals(static_cast<double>(value), decimals)) {}
String::String(double value, int decimals) : text_(fixedDecimals(value, decimals)) {}

String::String(float value, const char* format) {
    // A format that fails the test never reaches snprintf; the value is written with nine digits
    // instead.
    if (format != nullptr && isSingleDoubleFormat(format))
        text_ = formatDouble(format, static_cast<double>(value));
    else
        text_ = nineDigits(static_cast<double>(value));
}

String::String(double value, const char* format) {
    if (format != nullptr && isSingleDoubleFormat(format))
        text_ = formatDouble(format, value);
    else
        text_ = nineDigits(value);
}

namespace {
// Exactly one int conversion (d or i, no length modifier) and otherwise literal text and "%%".
bool isSingleIntFormat(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // No l is skipped here: "%ld" would read a long where an int is passed, so it fails.
        if (*p != 'd' && *p != 'i') return false;
        ++conversions;
    }
    return conversions == 1;
}

template <typename Part, typename Formatter>
std::string complexText(Part re, Part im, Formatter part) {
    // A zero part is left out. With "%.9g" parts, (3, 0) gives "3", (0, -2) gives "-2j" and (1,
    // -2) gives "( 1 - 2j )"; there the separator carries the sign, and fabs keeps it from
    // appearing twice.
    if (im == 0) return part(re);
    if (re == 0) return part(im) + "j";
    return "( " + part(re) + (im > 0 ? " + " : " - ") + part(std::fabs(im)) + "j )";
}
}  // namespace

String::String(int value, const char* format) {
    char buffer[48];
    const bool valid = format != nullptr && isSingleIntFormat(format);
    const int n = std::snprintf(buffer, sizeof buffer, valid ? format : "%d", value);
    if (n >= 0) text_ = buffer;
}

String::String(const Complex<float>& value, int decimals)
    : text_(complexText(value.re, value.im,
                        [decimals](float x) { return fixedDecimals(static_cast<double>(x), decimals); })) {}

String::String(const Complex<double>& value, int decimals)
    : text_(complexText(value.re, value.im, [decimals](double x) { return fixedDecimals(x, decimals); })) {}

String::String(const Complex<float>& value, const char* format)
    : text_(complexText(value.re, value.im, [format](float x) { return String(x, format).ToStdString(); })) {}

String::String(const Complex<double>& value, const char* format)
    : text_(complexText(value.re, value.im, [format](double x) { return String(x, format).ToStdString(); })) {}

// Returns the text from the first match on, or just what follows the match: for "gain=3" and "=",
// that is "=3" or "3". No match gives an empty String.
String String::FromFirstOccurrence(const char* pattern, bool includePattern, bool ignoreCase) const {
    if (pattern == nullptr || *pattern == '\0') return String();
    const std::size_t length = std::strlen(pattern);
    std::size_t at = std::string::npos;
    if (!ignoreCase) {
        at = text_.find(pattern);
    } else {
        // std::tolower is defined only for unsigned char values and EOF, hence the casts; unlike
        // lowerAscii it follows the C locale.
        const auto lower = [](unsigned char c) { return std::tolower(c); };
        // Adding length to i, rather than subtracting it from the size, keeps a pattern longer
        // than the text from wrapping the unsigned bound.
        for (std::size_t i = 0; i + length <= text_.size() && at == std::string::npos; ++i) {
            std::size_t k = 0;
            while (k < length && lower(static_cast<unsigned char>(text_[i + k])) ==
                                     lower(static_cast<unsigned char>(pattern[k])))
                ++k;
            if (k == length) at = i;
        }
    }
    if (at == std::string::npos) return String();
    return String(text_.substr(includePattern ? at : at + length));
}

// Writes the lowest digit first, with no prefix or padding: 255 gives "ff" and 0 gives "0".
String String::ToHexString(unsigned value) {
    static const char digits[] = "0123456789abcdef";
    char buffer[16];
    char* p = buffer + sizeof buffer;
    do {
        *--p = digits[value & 0xf];
        value >>= 4;
    } while (value != 0);
    return String(p, static_cast<int>(buffer + sizeof buffer - p));
}

// A negative value shows its two's complement bits: -1 gives "ffffffff" with a 32-bit int.
String String::ToHexString(int value) { return ToHexString(static_cast<unsigned>(value)); }

bool String::ContainsOnlyWhitespace() const {
    // An empty text does not count as whitespace; all_of alone would say that it does.
    return !text_.empty() && std::all_of(text_.begin(), text_.end(), isStringWhite);
}

// Reads blanks, an optional sign and digits, then ignores the rest: " -7dB" gives -7, and a text
// with no digits at that place gives 0.
int String::GetIntValue() const {
    std::size_t at = 0;
    skipWhite(text_, at);
    bool negative = false;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
    std::int64_t value = 0;
    while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9') {
        value = value * 10 + (text_[at++] - '0');
        // The cap is INT_MAX + 1 so that "-2147483648" still comes out exactly; a positive value
        // is brought down to INT_MAX by the clamp below. Capping after each digit also keeps the
        // next multiplication far inside 64 bits.
        if (value > std::int64_t(INT_MAX) + 1) value = std::int64_t(INT_MAX) + 1;  // saturate
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

double String::GetDoubleValue() const {
    std::size_t at = 0;
    skipWhite(text_, at);
    bool negative = false;
    // from_chars takes neither leading blanks nor a plus sign, so both are consumed beforehand.
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
    // A second sign is refused here, since from_chars would accept the minus left over in "--5".
    if (at >= text_.size() || text_[at] == '-' || text_[at] == '+') return 0.0;
    double value = 0.0;
    // from_chars ignores the locale and stops at the first character that does not belong to the
    // number, so "1.5dB" gives 1.5.
    const auto result = std::from_chars(text_.data() + at, text_.data() + text_.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (result.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

bool String::StartsWith(const char* prefix) const {
    if (prefix == nullptr || *prefix == '\0') return false;
    return text_.compare(0, std::strlen(prefix), prefix) == 0 && text_.size() >= std::strlen(prefix);
}

bool String::EndsWith(const String& suffix) const { return EndsWith(suffix.c_str()); }

bool String::EndsWith(const char* suffix) const {
    if (suffix == nullptr) return false;
    const std::size_t n = std::strlen(suffix);
    // This test has to come before the subtraction below, which would wrap for a suffix longer
    // than the text.
    if (n == 0 || n > text_.size()) return false;
    return text_.compare(text_.size() - n, n, suffix) == 0;
}

// True for an empty text, whatever is allowed.
bool String::ContainsOnly(const String& allowed) const {
    return std::all_of(text_.begin(), text_.end(), [&](char c) { return allowed.Contains(c); });
}

int String::FindFirst(char c, bool ignoreCase) const {
    const std::string& haystack = ignoreCase ? ToLower().text_ : text_;
    const std::size_t at = haystack.find(ignoreCase ? lowerAscii(c) : c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int String::FindLast(char c, bool ignoreCase) const {
    // Held in a named object because haystack refers into it; when case matters, haystack refers
    // to text_ itself and nothing is copied.
    const String lowered = ignoreCase ? ToLower() : String();
    const std::string& haystack = ignoreCase ? lowered.text_ : text_;
    const std::size_t at = haystack.rfind(ignoreCase ? lowerAscii(c) : c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

bool String::Equals(const String& other, bool ignoreCase) const {
    if (!ignoreCase) return text_ == other.text_;
    if (text_.size() != other.text_.size()) return false;
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (lowerAscii(text_[i]) != lowerAscii(other.text_[i])) return false;
    return true;
}

// A null pointer equals nothing, not even an empty String.
bool String::operator==(const char* other) const { return other != nullptr && text_ == other; }

// Orders by unsigned byte value and puts the shorter text first when it begins the other: "ab"
// against "abc" gives -1. Rely on the sign alone, as memcmp promises no particular magnitude.
int String::Compare(const String& other) const {
    const std::size_t n = std::min(text_.size(), other.text_.size());
    const int c = n == 0 ? 0 : std::memcmp(text_.data(), other.text_.data(), n);  // unsigned bytes
    if (c != 0) return c;
    if (text_.size() == other.text_.size()) return 0;
    return text_.size() < other.text_.size() ? -1 : 1;
}

// end is exclusive and is cut to the length: for "abcdef", 2 and 4 give "cd", 4 and 99 give "ef".
String String::Substring(int start, int end) const {
    const int length = GetLength();
    const int stop = std::min(end, length);
    if (start >= stop || start >= length) return String();
    return String(text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(stop - start)));
}

String String::ToLower() const {
    String copy(*this);
    for (char& c : copy.text_) c = lowerAscii(c);
    return copy;
}

String String::Trimmed() const {
    String copy(*this);
    copy.Trim();
    return copy;
}

// Strips repeated copies of the suffix, not just one: "1.5000" without trailing "0" becomes "1.5".
String String::RemoveTrailing(const String& suffix) const {
    String copy(*this);
    if (suffix.IsEmpty()) return copy;
    while (copy.EndsWith(suffix)) copy.RemoveEnd(suffix.GetLength());
    return copy;
}

String& String::Append(const String& text) {
    // An allocation or length failure leaves here as the library's own Exception, built from the
    // standard one with this file and line.
    try {
        text_.append(text.text_);
    } catch (const std::exception& failure) {
        throw Exception(failure, __FILE__, __LINE__, true, false);
    }
    return *this;
}

String& String::Append(const char* text) {
    if (text == nullptr) return *this;
    try {
        text_.append(text);
    } catch (const std::exception& failure) {
        throw Exception(failure, __FILE__, __LINE__, true, false);
    }
    return *this;
}

// Copies from start up to end or the first null, whichever comes first, moving one UTF-8 character
// at a time.
String& String::Append(const char* start, const char* end) {
    if (start == nullptr || end == nullptr) return *this;
    const char* p = start;
    while (p < end && *p != '\0') {
        const unsigned char lead = static_cast<unsigned char>(*p);
        int length = 1;
        if ((lead & 0xe0) == 0xc0) length = 2;
        else if ((lead & 0xf0) == 0xe0) length = 3;
        else if ((lead & 0xf8) == 0xf0) length = 4;
        int taken = 1;
        // The bound is tested before the byte is read, so nothing at or beyond end is touched. A
        // character cut short by end, or by a byte that does not continue it, is copied as far as
        // it goes.
        while (taken < length && p + taken < end &&
               (static_cast<unsigned char>(p[taken]) & 0xc0) == 0x80)
            ++taken;
        p += taken;
    }
    return Append(String(std::string(start, p)));
}

String& String::AppendChar(char c) {
    try {
        text_.push_back(c);
    } catch (const std::exception& failure) {
        throw Exception(failure, __FILE__, __LINE__, true, false);
    }
    return *this;
}

void String::Resize(int count) {
    try {
        // A negative count empties the text; growth is filled with null bytes.
        text_.resize(static_cast<std::size_t>(std::max(count, 0)), '\0');
    } catch (const std::exception& failure) {
        throw Exception(failure, __FILE__, __LINE__, true, false);
    }
}

void String::RemoveStart(int count) {
    if (count <= 0) return;
    text_.erase(0, std::min<std::size_t>(static_cast<std::size_t>(count), text_.size()));
}

void String::RemoveEnd(int count) {
    if (count <= 0) return;
    // Capping the count at the size keeps the unsigned subtraction from wrapping; a larger count
    // simply empties the text.
    text_.resize(text_.size() - std::min<std::size_t>(static_cast<std::size_t>(count), text_.size()));
}

void String::TrimStart() {
    std::size_t n = 0;
    while (n < text_.size() && isStringWhite(text_[n])) ++n;
    text_.erase(0, n);
}

void String::TrimEnd() {
    while (!text_.empty() && isStringWhite(text_.back())) text_.pop_back();
}

void String::Trim() {
    // The end goes first, which leaves fewer bytes for the erase at the front to move.
    TrimEnd();
    TrimStart();
}

void String::ReplaceCharacter(char from, char to) { std::replace(text_.begin(), text_.end(), from, to); }

void String::ReplaceAll(const char* pattern, const char* replacement) {
    if (pattern == nullptr || *pattern == '\0' || replacement == nullptr) return;
    const std::size_t patternLength = std::strlen(pattern);
    const std::size_t replacementLength = std::strlen(replacement);
    // The search resumes after the inserted text, so turning "a" into "aa" comes to an end. A
    // match formed by closing a gap is not revisited either: removing "ab" from "aabb" leaves
    // "ab".
    for (std::size_t at = text_.find(pattern); at != std::string::npos;
         at = text_.find(pattern, at + replacementLength)) {
        text_.replace(at, patternLength, replacement);
    }
}

String String::operator+(const String& other) const { return String(*this).Append(other); }
String String::operator+(const char* other) const { return String(*this).Append(other); }
String String::operator+(char c) const { return String(*this).AppendChar(c); }
String String::operator+(int value) const { return String(*this).Append(String(value)); }

String operator+(const char* left, const String& right) { return String(left).Append(right); }

std::ostream& operator<<(std::ostream& stream, const String& text) {
    return stream << text.ToStdString();
}

bool IsInteger(float value) {
    // This test comes first because converting a float outside the int range is undefined. Inside
    // it, 2.5 becomes 2 and then 2.0, which differs, so the answer is false.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return false;  // NaN and beyond int
    return value == static_cast<float>(static_cast<int>(value));
}

namespace {
// Truncation toward zero, saturated to the int range (0 for NaN).
int truncatedInt(float value) {
    if (std::isnan(value)) return 0;
    // 2147483647 has no exact float and rounds to 2^31, so the comparison catches just the values
    // too large for an int.
    if (value >= 2147483647.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}
}  // namespace

String FormatFrequency(float hertz) {
    // 44.1 is not a whole number of kilohertz, so the steps below would give "44100 Hz".
    if (hertz == 44100.0f) return String("44.1 kHz");
    if (std::isnan(hertz)) return String(hertz) + " Hz";
    if (hertz < 1000.0f) return String(truncatedInt(hertz)) + " Hz";
    // The larger unit is tested first, since a value from 1e9 up would also pass the MHz test.
    if (hertz >= 1e9f) return String(formatDouble("%.2f", static_cast<double>(hertz / 1e9f))) + " GHz";
    if (hertz >= 1e6f) return String(formatDouble("%.2f", static_cast<double>(hertz / 1e6f))) + " MHz";
    const float kilo = hertz / 1000.0f;
    // Kilohertz are used for whole values only: 48000 gives "48 kHz", 22050 stays "22050 Hz".
    if (IsInteger(kilo)) return String(truncatedInt(kilo)) + " kHz";
    return String(truncatedInt(hertz)) + " Hz";
}

// The sign is written apart from the magnitude, so a positive value carries a plus. For 2.75, one
// decimal gives "+2.8", zero decimals truncate to "+2", and a negative count gives the nine-digit
// text "+2.75".
String FormatNumber(float value, int decimals, bool decibelSuffix) {
    String text;
    if (value > 0.0f || value < 0.0f) {
        const float magnitude = std::fabs(value);
        text = value > 0.0f ? "+" : "-";
        if (decimals > 0) text += String(magnitude, decimals);
        else if (decimals < 0) text += String(magnitude, 0);
        else text += String(truncatedInt(magnitude));
    } else {
        // Reached by both zeros and by NaN, which is neither above nor below zero.
        text = "0";
    }
    if (decibelSuffix) text += " dB";
    return text;
}

namespace {
template <typename T>
String streamText(T value) {
    std::ostringstream stream;
    // The classic locale gives a decimal point and no digit grouping. The stream's default
    // precision is six significant digits, so 0.1234567 becomes "0.123457", shorter than the nine
    // digits of the String constructor.
    stream.imbue(std::locale::classic());
    stream << value;
    return String(stream.str());
}
}  // namespace

String ToString(float value) { return streamText(value); }
String ToString(double value) { return streamText(value); }
String ToString(unsigned value) { return streamText(value); }
String ToString(long value) { return streamText(value); }

String RepeatToString(float value, int count) { return RepeatToString(ToString(value).c_str(), count); }

// A space follows each copy, the last one included: "1.5" three times gives "1.5 1.5 1.5 ". A
// count of zero or less gives an empty String.
String RepeatToString(const char* text, int count) {
    String result;
    for (int i = 0; i < count; ++i) result.Append(text).AppendChar(' ');
    return result;
}

namespace {

bool StringIsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool String::IsNumber() const {
    if (text_.empty()) return false;
    // A bare "0x" passes. With anything but hex digits after the prefix, the text falls through to
    // the scan below, which fails on the x.
    if (text_.size() >= 2 && text_[0] == '0' && text_[1] == 'x') {
        std::size_t i = 2;
        while (i < text_.size() && StringIsHexDigit(text_[i])) ++i;
        if (i == text_.size()) return true;
    }
    // Every character that would make the text invalid ends the scan at once, so a text scanned
    // to its end is a number when it holds a digit (after the last exponent).
    bool sign = false, point = false, exponent = false;
    // Restarts at an exponent, so "1e" fails for want of digits after the e.
    int digits = 0;
    for (const char c : text_) {
        if (c == '+' || c == '-') {
            if (sign) return false;
            sign = true;
        } else if (c == '.') {
            if (point) return false;
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else if ((c == 'e' || c == 'E') && !exponent && digits > 0) {
            digits = 0;
            // The exponent may bring a sign of its own, as in "1.5e-3".
            sign = point = false;
            exponent = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

bool String::IsInt() const {
    if (!IsNumber()) return false;
    const double value = std::atof(text_.c_str());
    // Refuses negative numbers and keeps the casts below in range. The limit is the largest
    // unsigned 32-bit value, so a caller that needs an int has to check further.
    if (!(value >= 0.0 && value <= 4294967295.0)) return false;
    // The casts drop any fraction: 2.5 becomes 2 and no longer matches, while "3.0" does.
    return value == static_cast<double>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)));
}

bool String::Contains(const char* pattern) const {
    // std::string::find would report an empty pattern at position 0; here it counts as not
    // contained.
    return pattern != nullptr && *pattern != '\0' && text_.find(pattern) != std::string::npos;
}

int String::CountOccurence(const char* pattern, bool ignoreCase) const {
    if (pattern == nullptr || *pattern == '\0') return 0;
    const std::string text = ignoreCase ? ToLower().text_ : text_;
    const std::string wanted = ignoreCase ? String(pattern).ToLower().text_ : std::string(pattern);
    int count = 0;
    // Advancing by one byte rather than by the pattern's length counts overlapping matches, so
    // "--" occurs twice in "---".
    for (std::size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) ++count;
    return count;
}

void String::RemoveLastOccurence(const char* pattern) {
    if (pattern == nullptr || *pattern == '\0') return;
    // Takes out the last match alone: "a]b]c" becomes "a]bc".
    const std::size_t at = text_.rfind(pattern);
    if (at != std::string::npos) text_.erase(at, std::strlen(pattern));
}

void String::RemoveUpToFirstOccurence(const char* pattern) {
    if (pattern == nullptr || *pattern == '\0') return;
    const std::size_t at = text_.find(pattern);
    // The pattern goes along with everything before it, so "a]bc" cut at "]" leaves "bc".
    if (at != std::string::npos) text_.erase(0, at + std::strlen(pattern));
}

}  // namespace zorvodsp
}  // namespace legacy
