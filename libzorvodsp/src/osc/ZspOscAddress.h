// OSC addresses ('/source/3/xyz') and address patterns, which may hold the OSC wildcards
// "*?{}[]". Both keep their '/'-separated parts as pooled hashed strings and their whole text
// with its hash, so comparing parts or wildcard-free addresses is a comparison of 64-bit hashes.
// The operations call the parts "patterns" (TrimFirstPattern, GetLastPattern).
#pragma once

#include "common/ZspHashedString.h"
#include "common/ZspPooledHashedString.h"
#include "common/ZspString.h"

#include <string_view>

namespace zsp
{

// A concrete address: no wildcard, no space, ASCII 32 to 126 only.
class OscAddress
{
public:
    // Parses the text; throws "OSC format error: Character ..." for a refused character.
    // "/" is the root (no part); trailing '/' are dropped from the text.
    OscAddress(String const& text);
    OscAddress(char const* text);

    unsigned long GetNumPatterns() const noexcept { return m_parts.Size(); }
    // The pooled text of a part (index below GetNumPatterns()).
    String const& GetPattern(unsigned long index) const noexcept { return m_parts[index]; }
    // The last part; the empty text when there is none.
    String const& GetLastPattern() const noexcept { return m_parts.GetLastElement(); }
    PooledHashedStringArray const& GetPatterns() const noexcept { return m_parts; }

    HashedString const& GetHashedText() const noexcept { return m_text; }
    String const& ToString() const noexcept { return m_text.GetText(); }
    unsigned long GetHash() const noexcept { return m_text.GetHash(); }
    bool IsRoot() const noexcept;

    // Same text hash, same address.
    bool operator==(OscAddress const& other) const noexcept { return m_text == other.m_text; }
    bool operator!=(OscAddress const& other) const noexcept { return m_text != other.m_text; }

private:
    friend class OscAddressPattern;

    PooledHashedStringArray m_parts;
    HashedString m_text;
};

// An address that may hold wildcards. Parts that are runs of digits (indices) also match the
// numeric forms '[first-last]', '[k]' and '{k1,k2,...}'.
class OscAddressPattern
{
public:
    // How many leading parts the handlers may trim from a parsed pattern without a new text
    // being pooled (see the constructor).
    static constexpr unsigned long kPooledTrims = 16;

    // Parses the text; throws the refused-character error, a bracket error ("OSC format error:
    // missing ']'", ...) or, beyond OscLimits::kMaximumAddressBytes, "OSC format error: address
    // too long: ...". The address's own constructor refuses the same lengths.
    OscAddressPattern(String const& text);
    OscAddressPattern(char const* text);
    // The address's parts and text; no wildcard.
    OscAddressPattern(OscAddress const& address);
    // The same as the constructor from a String, for a text in someone else's memory.
    static OscAddressPattern FromText(std::string_view text);
    // The pattern FromText copies when the text was parsed before (the root aside); null
    // otherwise. Lock-free, allocation-free.
    static OscAddressPattern const* FindParsed(std::string_view text) noexcept;

    OscAddressPattern(OscAddressPattern const&) = default;
    OscAddressPattern(OscAddressPattern&&) noexcept = default;
    OscAddressPattern& operator=(OscAddressPattern const&) = default;
    OscAddressPattern& operator=(OscAddressPattern&&) noexcept = default;

    unsigned long GetNumPatterns() const noexcept { return m_parts.Size(); }
    String const& GetPattern(unsigned long index) const noexcept { return m_parts[index]; }
    String const& GetLastPattern() const noexcept { return m_parts.GetLastElement(); }
    PooledHashedStringArray const& GetPatterns() const noexcept { return m_parts; }

    HashedString const& GetHashedText() const noexcept { return *m_text; }
    String const& ToString() const noexcept { return m_text->GetText(); }
    unsigned long GetHash() const noexcept { return m_text->GetHash(); }
    bool HasWildcards() const noexcept { return m_hasWildcards; }
    bool IsRoot() const noexcept;

    // Same text hash.
    bool operator==(OscAddressPattern const& other) const noexcept { return *m_text == *other.m_text; }
    bool operator!=(OscAddressPattern const& other) const noexcept { return *m_text != *other.m_text; }

    // Whole-address match: without wildcards one comparison of text hashes; with wildcards the
    // same number of parts, each matched by matchOscPattern.
    bool Matches(OscAddress const& address) const noexcept;

    // Prefix and suffix tests over whole parts. Without wildcards the first (last) min(m, n)
    // parts must be equal, so a shorter pattern passes when it begins (ends) the address; with
    // wildcards the pattern needs at least as many parts as the address.
    bool StartsWith(OscAddress const& address) const noexcept;
    bool EndsWith(OscAddress const& address) const noexcept;

    // '/a/b/c' becomes '/b/c'; a single part leaves the root "/"; the root stays.
    void TrimFirstPattern();
    // What TrimFirstPattern `count` times gives, in one step: one text pooled, the parts moved
    // once (trimming a long address part by part would pool every intermediate text).
    void TrimFirstPatterns(unsigned long count);
    // The text that trimming the first `count` parts (fewer than there are) gives, when it is
    // the tail of this pattern's text, as it is for a parsed text; false when trimming has to
    // rebuild it from the parts. Looks nothing up.
    bool GetTextAfterFirstPatterns(unsigned long count, std::string_view& rest) const noexcept;
    // Whether the pattern without its first `count` parts matches the address: the answer of
    // Matches on a copy trimmed `count` times (TrimFirstPattern), read on this pattern itself
    // (no copy, no lookup, no allocation, even for a text never trimmed before).
    bool MatchesAfterFirstPatterns(unsigned long count, OscAddress const& address) const noexcept;
    // The text of the part at `index` read from this pattern's text when that is the parts
    // joined (one '/' per part, the first leading), as it is for a parsed text; false otherwise
    // (GetPattern has it). Looks nothing up.
    bool GetPatternText(unsigned long index, std::string_view& part) const noexcept;
    // '/source/3' before '/xyz' gives '/source/3/xyz'. The root changes nothing; a root pattern
    // becomes the address.
    void Prepend(OscAddress const& address);
    // The same with a prefix text parsed as a pattern (a format error propagates); the wildcard
    // flag is set when either side has wildcards.
    void Prepend(String const& prefix);

    // Whether one pattern part matches one address part (never throws; a malformed part simply
    // does not match).
    static bool matchOscPattern(String const& patternPart, String const& addressPart) noexcept;

    // Whether the text holds any of the wildcard characters "*?{}[]".
    static bool HasWildcardCharacters(std::string_view text) noexcept;

private:
    void updateWildcardFlag() noexcept;

    PooledHashedStringArray m_parts;
    // The pooled text: never freed, so copies share it and trimming only looks it up.
    HashedString const* m_text = nullptr;
    bool m_hasWildcards = false;
};

} // namespace zsp
