// The library's text value: an owned UTF-8 byte string. Lengths and positions count bytes, −1
// means "not found", and no operation throws (an allocation failure ends the process).
// Case, letter, digit and white-space rules are ASCII-only.
#pragma once

#include "common/ZspCase.h"
#include "common/ZspCharPointer_UTF8.h"
#include "containers/ZspVector.h"
#include "math/ZspComplex.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace zsp
{

class String
{
public:
    // ---- construction (text) ----
    String() noexcept = default;
    String(char const* text) noexcept;                       // must not be null
    String(std::string_view text) noexcept;
    String(std::string const& text) noexcept;
    String(std::string&& text) noexcept;
    String(CharPointer_UTF8 start, CharPointer_UTF8 end) noexcept; // [start, end)
    String(CharPointer_UTF8 start, unsigned long numBytes) noexcept;
    explicit String(CharPointer_UTF8 text) noexcept;
    String(String const&) noexcept = default;
    String(String&&) noexcept = default;
    String& operator=(String const&) noexcept = default;
    String& operator=(String&&) noexcept = default;
    ~String() = default;

    // A single character would otherwise promote to int and print its code.
    String(char) = delete;
    static String FromCharacter(char c) noexcept;

    // ---- construction (numbers as text, classic conventions whatever the locale) ----
    explicit String(int value) noexcept;
    explicit String(unsigned int value) noexcept;
    explicit String(unsigned short value) noexcept;
    explicit String(long value) noexcept;
    explicit String(unsigned long value) noexcept;
    explicit String(long long value) noexcept;
    explicit String(unsigned long long value) noexcept;
    String(int value, unsigned int decimalsIgnored) noexcept;
    String(unsigned int value, unsigned int decimalsIgnored) noexcept;
    explicit String(float value) noexcept;                   // %g-like, 6 significant digits
    explicit String(double value) noexcept;
    String(float value, unsigned int decimals) noexcept;     // fixed notation with decimals
    String(double value, unsigned int decimals) noexcept;
    String(float value, String const& printfFormat) noexcept; // one value, "C" locale, ≤ 55 chars
    String(double value, String const& printfFormat) noexcept;
    String(int value, String const& printfFormat) noexcept;
    String(unsigned int value, String const& printfFormat) noexcept;
    explicit String(bool value) noexcept;                    // "true" / "false"
    String(Complex<double> const& value, unsigned int decimals) noexcept;
    String(Complex<double> const& value, String const& printfFormat) noexcept;

    // Hexadecimal digits of the value read as unsigned 32-bit, no prefix, no leading zeros.
    static String Int2Hexa(int value, bool upperCase) noexcept;

    // ---- shared constants (created on first use) ----
    static String const& Empty() noexcept;
    static String const& NewLine() noexcept; // one line feed
    static String const& Slash() noexcept;   // "/"

    // ---- accessors ----
    unsigned long Length() const noexcept { return m_text.size(); }
    bool IsEmpty() const noexcept { return m_text.empty(); }
    bool IsNotEmpty() const noexcept { return !m_text.empty(); }
    char const* c_str() const noexcept { return m_text.c_str(); }
    char const* GetCharPointer() const noexcept { return m_text.c_str(); }
    CharPointer_UTF8 GetCharPointerUTF8() const noexcept { return CharPointer_UTF8(m_text.c_str()); }
    std::string const& GetStdString() const noexcept { return m_text; }
    std::string& GetStdString() noexcept { return m_text; }
    std::string_view ToStringView() const noexcept { return m_text; }
    char operator[](unsigned long position) const noexcept { return m_text[position]; }
    char& operator[](unsigned long position) noexcept { return m_text[position]; }
    char GetLastCharacter() const noexcept { return m_text.empty() ? '\0' : m_text.back(); }

    // ---- comparison ----
    bool IsEqual(String const& other, Case const& caseMode = Case::Sensitive) const noexcept;
    bool EqualsIgnoreCase(char const* other) const noexcept;
    int CompareIgnoreCase(String const& other) const noexcept;
    // Skips leading bytes that are neither letters nor digits before comparing.
    int CompareLexicographically(String const& other, Case const& caseMode = Case::Sensitive) const noexcept;

    bool operator==(String const& other) const noexcept { return m_text == other.m_text; }
    bool operator!=(String const& other) const noexcept { return m_text != other.m_text; }
    bool operator==(char const* other) const noexcept { return m_text == other; }
    bool operator!=(char const* other) const noexcept { return m_text != other; }
    bool operator<(String const& other) const noexcept { return m_text < other.m_text; }

    // ---- search (an empty pattern never matches) ----
    bool Contains(char c) const noexcept;
    bool Contains(String const& pattern) const noexcept;
    bool ContainsAnyOf(char const* characters) const noexcept;
    bool ContainsOnly(String const& characters) const noexcept;
    bool ContainsLetter() const noexcept;
    bool ContainsNonWhitespaceCharacters() const noexcept;
    long IndexOfFirstOccurence(char c, Case const& caseMode = Case::Sensitive) const noexcept;
    long IndexOfFirstOccurence(String const& pattern, Case const& caseMode = Case::Sensitive) const noexcept;
    long IndexOfLastOccurence(char c, Case const& caseMode = Case::Sensitive) const noexcept;
    long IndexOfLastOccurence(String const& pattern, Case const& caseMode = Case::Sensitive) const noexcept;
    unsigned long CountOccurence(char c, Case const& caseMode = Case::Sensitive) const noexcept;
    // Start of every occurrence, overlapping ones included, in increasing order.
    Vector<unsigned long> GetAllOccurences(String const& pattern, Case const& caseMode = Case::Sensitive) const noexcept;
    bool StartsWith(String const& prefix) const noexcept;
    bool EndsWith(char c) const noexcept;
    bool EndsWith(String const& suffix) const noexcept;
    bool EndsWithIgnoreCase(String const& suffix) const noexcept;
    bool EndsWithIgnoreCase(char const* suffix) const noexcept;
    bool IsQuoted() const noexcept;

    // ---- extraction (new texts) ----
    String SubString(unsigned long start, unsigned long end) const noexcept;
    String SubString(unsigned long start) const noexcept;
    String FromFirstOccurrenceOf(String const& pattern, bool includeIt, Case const& caseMode = Case::Sensitive) const noexcept;
    String FromFirstOccurrenceOf(char c, bool includeIt, Case const& caseMode = Case::Sensitive) const noexcept;
    String UpToFirstOccurrenceOf(char c, bool includeIt, Case const& caseMode = Case::Sensitive) const noexcept;
    String GetFirstQuotedSubString(char quote) const noexcept;
    String Trimmed() const noexcept;
    String TrimCharactersAtEnd(char c) const noexcept;           // at most one byte
    String TrimCharactersAtEnd(String const& suffix) const noexcept; // every repetition
    String PaddedWith(unsigned long width, String const& pad) const noexcept;
    String Replacing(String const& from, String const& to) const noexcept;
    String Replacing(char from, char to) const noexcept;
    String ToLowerCase() const noexcept;
    String Quoted(char quote = '"') const noexcept;
    String Unquoted() const noexcept;

    // ---- editing in place ----
    void Append(char c) noexcept;
    void Append(wchar_t c) noexcept; // low 8 bits, no encoding
    void Append(String const& text) noexcept;
    void AppendCharPointer(CharPointer_UTF8 text) noexcept;
    void Prepend(char c) noexcept;
    void Prepend(String const& text) noexcept;
    void Clear() noexcept;
    void RemoveFirstCharacters(unsigned int count) noexcept;
    void RemoveLastCharacters(unsigned int count) noexcept;
    void RemoveLastCharacter() noexcept;
    void RemoveFirstAndLastCharacter() noexcept;
    void RemoveFirstOccurence(String const& pattern, Case const& caseMode = Case::Sensitive) noexcept;
    void RemoveLastOccurence(String const& pattern, Case const& caseMode = Case::Sensitive) noexcept;
    void RemoveAllOccurence(char c) noexcept;
    void Replace(String const& from, String const& to) noexcept;
    void Replace(char from, char to) noexcept;
    void MakeLowerCase() noexcept;
    void RemoveLeadingSpaces() noexcept;
    void RemoveTrailingSpaces() noexcept;
    void RemoveLeadingAndTrailingSpaces() noexcept;

    String& operator+=(String const& text) noexcept { Append(text); return *this; }
    String& operator+=(char c) noexcept { Append(c); return *this; }

    // ---- text to numbers (classic conventions whatever the locale) ----
    // A number word (IsNumber) gives its value truncated toward zero ("1e3" gives 1000, "0x10"
    // gives 16, "2.5" gives 2); any other text its leading base-10 integer ("12abc" gives 12), 0
    // when there is none. Out-of-range values saturate to the int range instead of reading 0.
    int GetIntValue() const noexcept;
    // Same rules with the signed 64-bit range.
    long long GetInt64Value() const noexcept;
    // Longest valid beginning read as float; 0 when there is none; ±inf beyond the float range.
    float GetFloatValue() const noexcept;
    // The float reading widened to double (digits beyond single precision are lost).
    double GetDoubleValue() const noexcept;
    bool GetBooleanValue() const noexcept; // "true" (any case) or "1"
    bool IsNumber() const noexcept;
    bool IsInt() const noexcept;           // a number whose value is whole and fits 64 bits
    bool IsDigit() const noexcept;         // not empty, digits 0-9 only
    bool IsBoolean() const noexcept;       // "true"/"false" (any case), "0" or "1"

private:
    std::string m_text;
};

// Appends to the left operand and returns it, so appends chain: s << a << b.
String& operator<<(String& left, String const& right) noexcept;
String& operator<<(String& left, char const* right) noexcept;
String& operator<<(String& left, std::string const& right) noexcept;
std::ostream& operator<<(std::ostream& stream, String const& text);

String operator+(String const& left, String const& right) noexcept;
String operator+(String const& left, char const* right) noexcept;
String operator+(char const* left, String const& right) noexcept;
String operator+(String const& left, char right) noexcept;

} // namespace zsp

template <>
struct std::hash<zsp::String>
{
    std::size_t operator()(zsp::String const& text) const noexcept
    {
        return std::hash<std::string_view>{}(text.ToStringView());
    }
};
