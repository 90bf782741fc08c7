#include "common/ZspString.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace zsp
{

namespace
{

constexpr auto npos = std::string::npos;

// ASCII only, whatever the process locale.
constexpr char Lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool IsLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigitByte(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool IsWhite(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool Folds(Case const& caseMode) noexcept { return caseMode != Case::Sensitive; }

std::string Lowered(std::string text) noexcept
{
    for (char& c : text)
        c = Lower(c);
    return text;
}

// strcmp / strcasecmp with ASCII folding: stops at the first NUL of either text.
int CompareUpToNul(char const* a, char const* b, bool fold) noexcept
{
    for (;; ++a, ++b)
    {
        auto const ca = static_cast<unsigned char>(fold ? Lower(*a) : *a);
        auto const cb = static_cast<unsigned char>(fold ? Lower(*b) : *b);
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

// Byte-wise three-way comparison; on an equal common part the shorter text orders first.
int CompareBytes(std::string const& a, std::string const& b) noexcept
{
    std::size_t const common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        auto const ca = static_cast<unsigned char>(a[i]);
        auto const cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

long ToPosition(std::size_t p) noexcept { return p == npos ? -1 : static_cast<long>(p); }

std::string DropLeadingNonAlphanumeric(std::string const& text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && !IsLetter(text[i]) && !IsDigitByte(text[i]))
        ++i;
    return text.substr(i);
}

} // namespace

// ---- construction ----

String::String(char const* text) noexcept : m_text(text) {}
String::String(std::string_view text) noexcept : m_text(text) {}
String::String(std::string const& text) noexcept : m_text(text) {}
String::String(std::string&& text) noexcept : m_text(std::move(text)) {}

String::String(CharPointer_UTF8 start, CharPointer_UTF8 end) noexcept
{
    auto const distance = static_cast<int>(end.GetAddress() - start.GetAddress());
    if (distance > 0)
        m_text.assign(start.GetAddress(), static_cast<std::size_t>(distance));
}

String::String(CharPointer_UTF8 start, unsigned long numBytes) noexcept : m_text(start.GetAddress(), numBytes) {}

String::String(CharPointer_UTF8 text) noexcept : m_text(text.GetAddress()) {}

String String::FromCharacter(char c) noexcept
{
    String s;
    s.m_text.assign(1, c);
    return s;
}

String const& String::Empty() noexcept
{
    // Never destroyed: callers may hold the reference until the module is unloaded.
    static String const* const instance = new String();
    return *instance;
}

String const& String::NewLine() noexcept
{
    static String const* const instance = new String("\n");
    return *instance;
}

String const& String::Slash() noexcept
{
    static String const* const instance = new String("/");
    return *instance;
}

// ---- comparison ----

bool String::IsEqual(String const& other, Case const& caseMode) const noexcept
{
    if (m_text.size() != other.m_text.size())
        return false;
    return CompareUpToNul(m_text.c_str(), other.m_text.c_str(), Folds(caseMode)) == 0;
}

bool String::EqualsIgnoreCase(char const* other) const noexcept
{
    return CompareUpToNul(m_text.c_str(), other, true) == 0;
}

int String::CompareIgnoreCase(String const& other) const noexcept
{
    return CompareBytes(Lowered(m_text), Lowered(other.m_text));
}

int String::CompareLexicographically(String const& other, Case const& caseMode) const noexcept
{
    std::string const a = DropLeadingNonAlphanumeric(m_text);
    std::string const b = DropLeadingNonAlphanumeric(other.m_text);
    if (Folds(caseMode))
        return CompareBytes(Lowered(a), Lowered(b));
    return CompareBytes(a, b);
}

// ---- search ----

bool String::Contains(char c) const noexcept { return m_text.find(c) != npos; }

bool String::Contains(String const& pattern) const noexcept
{
    return !pattern.m_text.empty() && m_text.find(pattern.m_text) != npos;
}

bool String::ContainsAnyOf(char const* characters) const noexcept
{
    return *characters != 0 && m_text.find_first_of(characters) != npos;
}

bool String::ContainsOnly(String const& characters) const noexcept
{
    return m_text.find_first_not_of(characters.m_text) == npos;
}

bool String::ContainsLetter() const noexcept { return std::any_of(m_text.begin(), m_text.end(), IsLetter); }

bool String::ContainsNonWhitespaceCharacters() const noexcept
{
    return std::any_of(m_text.begin(), m_text.end(), [](char c) { return !IsWhite(c); });
}

long String::IndexOfFirstOccurence(char c, Case const& caseMode) const noexcept
{
    if (Folds(caseMode))
        return ToPosition(Lowered(m_text).find(Lower(c)));
    return ToPosition(m_text.find(c));
}

long String::IndexOfFirstOccurence(String const& pattern, Case const& caseMode) const noexcept
{
    if (pattern.m_text.empty())
        return -1;
    if (Folds(caseMode))
        return ToPosition(Lowered(m_text).find(Lowered(pattern.m_text)));
    return ToPosition(m_text.find(pattern.m_text));
}

long String::IndexOfLastOccurence(char c, Case const& caseMode) const noexcept
{
    if (Folds(caseMode))
        return ToPosition(Lowered(m_text).rfind(Lower(c)));
    return ToPosition(m_text.rfind(c));
}

long String::IndexOfLastOccurence(String const& pattern, Case const& caseMode) const noexcept
{
    if (pattern.m_text.empty() || m_text.empty())
        return -1;
    if (Folds(caseMode))
        return ToPosition(Lowered(m_text).rfind(Lowered(pattern.m_text)));
    return ToPosition(m_text.rfind(pattern.m_text));
}

unsigned long String::CountOccurence(char c, Case const& caseMode) const noexcept
{
    if (Folds(caseMode))
    {
        char const folded = Lower(c);
        return static_cast<unsigned long>(
            std::count_if(m_text.begin(), m_text.end(), [folded](char b) { return Lower(b) == folded; }));
    }
    return static_cast<unsigned long>(std::count(m_text.begin(), m_text.end(), c));
}

Vector<unsigned long> String::GetAllOccurences(String const& pattern, Case const& caseMode) const noexcept
{
    Vector<unsigned long> positions;
    if (pattern.m_text.empty())
        return positions;
    bool const fold = Folds(caseMode);
    std::string const text = fold ? Lowered(m_text) : m_text;
    std::string const needle = fold ? Lowered(pattern.m_text) : pattern.m_text;
    for (std::size_t p = text.find(needle); p != npos; p = text.find(needle, p + 1))
        positions.PushBack(p);
    return positions;
}

bool String::StartsWith(String const& prefix) const noexcept
{
    return !prefix.m_text.empty() && m_text.starts_with(prefix.m_text);
}

bool String::EndsWith(char c) const noexcept { return !m_text.empty() && m_text.back() == c; }

bool String::EndsWith(String const& suffix) const noexcept
{
    return !suffix.m_text.empty() && m_text.ends_with(suffix.m_text);
}

bool String::EndsWithIgnoreCase(String const& suffix) const noexcept
{
    return !suffix.m_text.empty() && Lowered(m_text).ends_with(Lowered(suffix.m_text));
}

bool String::EndsWithIgnoreCase(char const* suffix) const noexcept { return EndsWithIgnoreCase(String(suffix)); }

bool String::IsQuoted() const noexcept
{
    if (m_text.empty())
        return false;
    char const first = m_text.front();
    char const last = m_text.back();
    return (first == '"' && last == '"') || (first == '\'' && last == '\'');
}

// ---- extraction ----

String String::SubString(unsigned long start, unsigned long end) const noexcept
{
    end = std::min<unsigned long>(end, m_text.size());
    if (start >= end)
        return String();
    return String(m_text.substr(start, end - start));
}

String String::SubString(unsigned long start) const noexcept { return SubString(start, m_text.size()); }

String String::FromFirstOccurrenceOf(String const& pattern, bool includeIt, Case const& caseMode) const noexcept
{
    long const p = IndexOfFirstOccurence(pattern, caseMode);
    if (p < 0)
        return String();
    return SubString(static_cast<unsigned long>(p) + (includeIt ? 0 : pattern.Length()));
}

String String::FromFirstOccurrenceOf(char c, bool includeIt, Case const& caseMode) const noexcept
{
    long const p = IndexOfFirstOccurence(c, caseMode);
    if (p < 0)
        return String();
    return SubString(static_cast<unsigned long>(p) + (includeIt ? 0 : 1));
}

String String::UpToFirstOccurrenceOf(char c, bool includeIt, Case const& caseMode) const noexcept
{
    long const p = IndexOfFirstOccurence(c, caseMode);
    if (p < 0)
        return String();
    return SubString(0, static_cast<unsigned long>(p) + (includeIt ? 1 : 0));
}

String String::GetFirstQuotedSubString(char quote) const noexcept
{
    std::size_t const first = m_text.find(quote);
    if (first == npos)
        return String();
    std::size_t const second = m_text.find(quote, first + 1);
    if (second == npos)
        return String();
    return SubString(first, second + 1);
}

String String::Trimmed() const noexcept
{
    String copy(*this);
    copy.RemoveLeadingAndTrailingSpaces();
    return copy;
}

String String::TrimCharactersAtEnd(char c) const noexcept
{
    String copy(*this);
    if (copy.EndsWith(c))
        copy.m_text.pop_back();
    return copy;
}

String String::TrimCharactersAtEnd(String const& suffix) const noexcept
{
    String copy(*this);
    while (copy.EndsWith(suffix))
        copy.m_text.resize(copy.m_text.size() - suffix.m_text.size());
    return copy;
}

String String::PaddedWith(unsigned long width, String const& pad) const noexcept
{
    String copy(*this);
    if (m_text.size() > width || pad.m_text.empty())
        return copy;
    unsigned long const repeats = (width - m_text.size()) / pad.m_text.size();
    for (unsigned long i = 0; i < repeats; ++i)
        copy.m_text += pad.m_text;
    return copy;
}

String String::Replacing(String const& from, String const& to) const noexcept
{
    String copy(*this);
    copy.Replace(from, to);
    return copy;
}

String String::Replacing(char from, char to) const noexcept
{
    String copy(*this);
    copy.Replace(from, to);
    return copy;
}

String String::ToLowerCase() const noexcept { return String(Lowered(m_text)); }

String String::Quoted(char quote) const noexcept
{
    if (IsQuoted())
        return *this;
    String quoted;
    quoted.m_text.reserve(m_text.size() + 2);
    quoted.m_text += quote;
    quoted.m_text += m_text;
    quoted.m_text += quote;
    return quoted;
}

String String::Unquoted() const noexcept
{
    String copy(*this);
    if (IsQuoted())
        copy.RemoveFirstAndLastCharacter();
    return copy;
}

// ---- editing in place ----

void String::Append(char c) noexcept { m_text += c; }
void String::Append(wchar_t c) noexcept { m_text += static_cast<char>(c & 0xFF); }
void String::Append(String const& text) noexcept { m_text.append(text.m_text); }
void String::AppendCharPointer(CharPointer_UTF8 text) noexcept { m_text.append(text.GetAddress()); }
void String::Prepend(char c) noexcept { m_text.insert(m_text.begin(), c); }
void String::Prepend(String const& text) noexcept { m_text.insert(0, text.m_text); }
void String::Clear() noexcept { m_text.clear(); }

void String::RemoveFirstCharacters(unsigned int count) noexcept
{
    m_text.erase(0, std::min<std::size_t>(count, m_text.size()));
}

void String::RemoveLastCharacters(unsigned int count) noexcept
{
    m_text.resize(m_text.size() - std::min<std::size_t>(count, m_text.size()));
}

void String::RemoveLastCharacter() noexcept
{
    if (!m_text.empty())
        m_text.pop_back();
}

void String::RemoveFirstAndLastCharacter() noexcept
{
    RemoveFirstCharacters(1);
    RemoveLastCharacter();
}

void String::RemoveFirstOccurence(String const& pattern, Case const& caseMode) noexcept
{
    long const p = IndexOfFirstOccurence(pattern, caseMode);
    if (p >= 0)
        m_text.erase(static_cast<std::size_t>(p), pattern.m_text.size());
}

void String::RemoveLastOccurence(String const& pattern, Case const& caseMode) noexcept
{
    long const p = IndexOfLastOccurence(pattern, caseMode);
    if (p >= 0)
        m_text.erase(static_cast<std::size_t>(p), pattern.m_text.size());
}

void String::RemoveAllOccurence(char c) noexcept { std::erase(m_text, c); }

void String::Replace(String const& from, String const& to) noexcept
{
    if (from.m_text.empty())
        return;
    // Copies guard against `from` or `to` being this very text.
    std::string const pattern = from.m_text;
    std::string const replacement = to.m_text;
    for (std::size_t p = m_text.find(pattern); p != npos; p = m_text.find(pattern, p + replacement.size()))
        m_text.replace(p, pattern.size(), replacement);
}

void String::Replace(char from, char to) noexcept { std::replace(m_text.begin(), m_text.end(), from, to); }

void String::MakeLowerCase() noexcept
{
    for (char& c : m_text)
        c = Lower(c);
}

void String::RemoveLeadingSpaces() noexcept
{
    auto const first = std::find_if(m_text.begin(), m_text.end(), [](char c) { return !IsWhite(c); });
    m_text.erase(m_text.begin(), first);
}

void String::RemoveTrailingSpaces() noexcept
{
    auto const last = std::find_if(m_text.rbegin(), m_text.rend(), [](char c) { return !IsWhite(c); });
    m_text.erase(last.base(), m_text.end());
}

void String::RemoveLeadingAndTrailingSpaces() noexcept
{
    RemoveLeadingSpaces();
    RemoveTrailingSpaces();
}

// ---- operators ----

String& operator<<(String& left, String const& right) noexcept
{
    left.Append(right);
    return left;
}

String& operator<<(String& left, char const* right) noexcept
{
    left.GetStdString().append(right);
    return left;
}

String& operator<<(String& left, std::string const& right) noexcept
{
    left.GetStdString().append(right);
    return left;
}

std::ostream& operator<<(std::ostream& stream, String const& text)
{
    return stream.write(text.GetCharPointer(), static_cast<std::streamsize>(text.Length()));
}

String operator+(String const& left, String const& right) noexcept
{
    String result(left);
    result.Append(right);
    return result;
}

String operator+(String const& left, char const* right) noexcept
{
    String result(left);
    result.GetStdString().append(right);
    return result;
}

String operator+(char const* left, String const& right) noexcept
{
    String result(left);
    result.Append(right);
    return result;
}

String operator+(String const& left, char right) noexcept
{
    String result(left);
    result.Append(right);
    return result;
}

} // namespace zsp
