#pragma once
// The older library's text value: one standard byte string (UTF-8 stays in bytes). Number texts
// use the "C" numeric conventions whatever the user's locale.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace legacy {
namespace zorvodsp {

template <typename T>
struct Complex;

class String {
public:
    String() = default;
    String(const String&) = default;
    String(String&&) noexcept = default;
    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    String(const char* text);                   // null gives the empty text
    String& operator=(const char* text);
    explicit String(const std::string& text) : text_(text) {}
    String(const char* text, int length);
    // Bytes from start up to end, stopping before a NUL byte that starts a character; a UTF-8
    // sequence is taken whole, but never past end.
    String(const char* start, const char* end);
    explicit String(bool value);
    explicit String(int value);
    explicit String(long value);
    String(int value, int decimals);  // decimals have no effect on an int
    explicit String(unsigned value);
    explicit String(float value);     // "%.9g"
    explicit String(double value);    // "%.9g"
    // Fixed decimals, half-up on the magnitude; "%.9g" when decimals <= 0, the value is outside
    // (-1e20, 1e20) or the scaled value does not fit a 64-bit integer.
    String(float value, int decimals);
    // The value widened to double printed with a printf format taking one double; at most 47
    // characters. A format that is not exactly one floating conversion gives "%.9g".
    String(float value, const char* format);
    String(double value, int decimals);  // the fixed-decimals rule above, on the double value
    String(double value, const char* format);
    // The integer printed with a printf format taking one int ("%02d"); otherwise "%d".
    String(int value, const char* format);
    // Complex texts: "re", "imj", "( re + |im|j )" or "( re - |im|j )", each part formatted as
    // the double (or float) forms above.
    String(const Complex<float>& value, int decimals);
    String(const Complex<double>& value, int decimals);
    String(const Complex<float>& value, const char* format);
    String(const Complex<double>& value, const char* format);

    static String ToHexString(unsigned value);
    static String ToHexString(int value);

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    bool IsNotEmpty() const { return !text_.empty(); }
    bool ContainsOnlyWhitespace() const;
    char GetLastCharacter() const { return text_.empty() ? '\0' : text_.back(); }
    const char* CharPointerAt(int index) const { return text_.data() + index; }
    const char* c_str() const { return text_.c_str(); }
    int GetIntValue() const;
    double GetDoubleValue() const;

    bool StartsWith(char c) const { return !text_.empty() && text_.front() == c; }
    bool EndsWith(char c) const { return !text_.empty() && text_.back() == c; }
    bool StartsWith(const char* prefix) const;
    bool EndsWith(const String& suffix) const;
    bool EndsWith(const char* suffix) const;
    bool Contains(char c) const { return text_.find(c) != std::string::npos; }
    bool ContainsOnly(const String& allowed) const;
    int FindFirst(char c, bool ignoreCase = false) const;
    int FindLast(char c, bool ignoreCase = false) const;
    bool Equals(const String& other, bool ignoreCase = false) const;
    bool operator==(const String& other) const { return text_ == other.text_; }
    bool operator==(const char* other) const;
    bool operator!=(const String& other) const { return text_ != other.text_; }
    int Compare(const String& other) const;
    bool operator<(const String& other) const { return Compare(other) < 0; }

    String Substring(int start, int end) const;
    String Substring(int start) const { return Substring(start, GetLength()); }
    String ToLower() const;
    String Trimmed() const;
    String RemoveTrailing(const String& suffix) const;
    const std::string& ToStdString() const { return text_; }

    String& Append(const String& text);
    String& Append(const char* text);
    String& Append(const char* start, const char* end);
    String& AppendChar(char c);
    String& operator+=(const String& text) { return Append(text); }
    String& operator+=(const char* text) { return Append(text); }
    String& operator+=(char c) { return AppendChar(c); }
    String& operator<<(char c) { return AppendChar(c); }
    String& operator<<(int value) { return Append(String(value)); }
    void Resize(int count);
    void Clear() { text_.clear(); }
    void RemoveStart(int count);
    void RemoveEnd(int count);
    void TrimStart();
    void TrimEnd();
    void Trim();
    void ReplaceCharacter(char from, char to);
    void ReplaceAll(const char* pattern, const char* replacement);
    void Remove(const char* pattern) { ReplaceAll(pattern, ""); }
    void RemoveAll(const char* pattern) { ReplaceAll(pattern, ""); }
    // The rest of the text after the first match of the pattern (from its start when included);
    // empty when not found or the pattern is empty.
    String FromFirstOccurrence(const char* pattern, bool includePattern, bool ignoreCase) const;

    // A decimal number with an optional sign, point and exponent ("-1.5", "1e5", "+3.", "1-"), or
    // "0x" and hexadecimal digits; no blanks.
    bool IsNumber() const;
    // A number whose value is a whole number from 0 to 4294967295.
    bool IsInt() const;
    bool Contains(const char* pattern) const;
    // Occurrences of the pattern, overlapping ones included; 0 for an empty pattern.
    int CountOccurence(const char* pattern, bool ignoreCase) const;
    void RemoveLastOccurence(const char* pattern);
    // Keeps what follows the first occurrence of the pattern.
    void RemoveUpToFirstOccurence(const char* pattern);

    String operator+(const String& other) const;
    String operator+(const char* other) const;
    String operator+(char c) const;
    String operator+(int value) const;

private:
    std::string text_;
};

String operator+(const char* left, const String& right);
std::ostream& operator<<(std::ostream& stream, const String& text);

// Growable array of strings.
using StringArray = std::vector<String>;

// "44.1 kHz", "440 Hz", "48 kHz", "1.50 MHz" ... (see the implementation for the rules).
String FormatFrequency(float hertz);
// Signed label for gains and levels: "+3.3 dB", "-6", "0 dB".
String FormatNumber(float value, int decimals, bool decibelSuffix);
// True when the value equals its truncation to an int (false outside the int range).
bool IsInteger(float value);

// The number's text from a C-locale output stream with default formatting (6 significant digits).
String ToString(float value);
String ToString(double value);
String ToString(unsigned value);
String ToString(long value);
// The default-formatted text of the value (or the text) repeated count times, each followed by
// one blank; empty for count <= 0.
String RepeatToString(float value, int count);
String RepeatToString(const char* text, int count);

}  // namespace zorvodsp
}  // namespace legacy
