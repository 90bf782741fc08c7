#include "osc/ZspOscAddress.h"

#include "common/ZspExceptions.h"
#include "osc/ZspOscLimits.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace zsp
{

namespace
{

unsigned long RootHash() noexcept
{
    static unsigned long const hash = HashedString::Hash("/");
    return hash;
}

bool IsRefusedInAddress(char32_t c) noexcept
{
    return c < 32 || c > 126 || std::strchr(" #*,/?[]{}", static_cast<int>(c)) != nullptr;
}

bool IsRefusedInPattern(char32_t c) noexcept { return c < 32 || c > 126 || c == ' ' || c == '#' || c == '/'; }

struct BracketFlags
{
    bool openSquare = false;
    bool closeSquare = false;
    bool openCurly = false;
    bool closeCurly = false;
    bool comma = false;
    unsigned dashes = 0;
};

// Only which of the bracket and separator characters occur in a part counts, not their order.
void CheckBrackets(BracketFlags const& part)
{
    char const* message = nullptr;
    if (part.openSquare && !part.closeSquare)
        message = "OSC format error: missing ']'";
    else if (part.closeSquare && !part.openSquare)
        message = "OSC format error: missing '['";
    else if (part.openCurly && !part.closeCurly)
        message = "OSC format error: missing '}'";
    else if (part.closeCurly && !part.openCurly)
        message = "OSC format error: missing '{'";
    else if (part.comma && !part.openCurly && !part.openSquare)
        message = "OSC format error: anormal ','";
    else if (part.openSquare && part.closeSquare && part.dashes >= 2)
        message = "OSC format error: too many '-'";
    else if (part.openSquare && part.closeSquare && part.comma)
        message = "OSC format error: use curly brackets for ',' separator";
    else if (part.openCurly && part.closeCurly && part.dashes > 0)
        message = "OSC format error: use square brackets for '-' separator";
    if (message != nullptr)
        throw Exception(message, ZSP_HERE);
}

// The parts are the text after its first character (never examined), cut at '/'. They are
// checked in one walk over the text, in order: every character of a part, then, for a pattern,
// the part's brackets. A byte from 0x80 up is refused whatever follows it, so malformed UTF-8
// cannot slip through as ASCII. A text longer than any address is refused before.
void CheckParts(String const& input, bool isPattern)
{
    std::string_view const text = input.ToStringView();
    if (text.size() > OscLimits::kMaximumAddressBytes)
        throw Exception("OSC format error: address too long: " + String(static_cast<unsigned long>(text.size())) +
                            " bytes (at most " + String(OscLimits::kMaximumAddressBytes) + ") in " +
                            OscLimits::Preview(text),
                        ZSP_HERE);
    BracketFlags part;
    for (std::size_t i = 1; i < text.size();)
    {
        auto const byte = static_cast<unsigned char>(text[i]);
        if (byte == '/')
        {
            if (isPattern)
                CheckBrackets(part);
            part = BracketFlags();
            ++i;
            continue;
        }
        std::size_t size = 1;
        char32_t c = byte;
        if (byte >= 0x80)
        {
            size = CharPointer_UTF8(text.data() + i).GetCharacterSize();
            c = 0x80;
        }
        if (isPattern ? IsRefusedInPattern(c) : IsRefusedInAddress(c))
            throw Exception("OSC format error: Character " + String(text.substr(i, size)).Quoted() +
                                " not allowed in address pattern " + input.Quoted(),
                            ZSP_HERE);
        switch (byte)
        {
        case '[':
            part.openSquare = true;
            break;
        case ']':
            part.closeSquare = true;
            break;
        case '{':
            part.openCurly = true;
            break;
        case '}':
            part.closeCurly = true;
            break;
        case ',':
            part.comma = true;
            break;
        case '-':
            ++part.dashes;
            break;
        default:
            break;
        }
        i += size;
    }
    if (isPattern)
        CheckBrackets(part);
}

bool IsRootText(String const& text) noexcept { return text.Length() == 1 && text[0] == '/'; }

std::string_view WithoutTrailingSlashes(String const& text) noexcept
{
    std::string_view view = text.ToStringView();
    while (!view.empty() && view.back() == '/')
        view.remove_suffix(1);
    return view;
}

// The pattern texts live in the process-wide pool: a pattern is copied, trimmed and compared
// without allocating once its texts have been seen.
HashedString const* Pooled(std::string_view text) noexcept { return &PooledHashedString::GetGlobalPool().Intern(text); }

// "/b/c" from "/a/b/c" whose first part is "a": what follows the first "/a" of the text.
// Negative when the text has no "/" followed by the part (a text without its leading '/').
long EndOfFirstPart(std::string_view text, std::string_view first) noexcept
{
    for (std::size_t slash = text.find('/'); slash != std::string_view::npos; slash = text.find('/', slash + 1))
        if (text.substr(slash + 1).starts_with(first))
            return static_cast<long>(slash + 1 + first.size());
    return -1;
}

} // namespace

// ---- parsed patterns ----

// The patterns parsed so far, by their full text: a text seen before (every message a peer or a
// patch repeats) is copied instead of checked and cut again. Readers take no lock and allocate
// nothing: they probe an open-addressed table whose slots are published with release stores; a
// grown table replaces the old one with one atomic store, and old tables stay alive. Insertions
// are serialised by a mutex. Entries are never removed; past kMaximumEntries nothing more is
// stored, so a peer sending ever new addresses cannot grow it without bound.
namespace
{

class ParsedPatterns
{
public:
    // The table's own hash of a key: eight bytes at a time, inline, which costs a packet's
    // lookup less than the library's byte-stream hash (the patterns keep HashedString's hash).
    static unsigned long KeyHash(std::string_view text) noexcept
    {
        char const* bytes = text.data();
        std::size_t left = text.size();
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ left;
        auto const mix = [&hash](std::uint64_t word) {
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        };
        for (; left >= 8; bytes += 8, left -= 8)
        {
            std::uint64_t word;
            std::memcpy(&word, bytes, 8);
            mix(word);
        }
        if (left > 0)
        {
            // The last bytes: from the final eight when the text has them, else one by one.
            std::uint64_t word = 0;
            if (text.size() >= 8)
            {
                std::memcpy(&word, text.data() + text.size() - 8, 8);
                word >>= 8 * (8 - left);
            }
            else
                for (std::size_t i = 0; i < left; ++i)
                    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
            mix(word);
        }
        return hash;
    }

    // Whether the key is the text, compared eight bytes at a time inline (a library call costs
    // more than the comparison of an address).
    static bool SameText(std::string const& key, std::string_view text) noexcept
    {
        std::size_t const size = text.size();
        if (key.size() != size)
            return false;
        char const* const a = key.data();
        char const* const b = text.data();
        if (size < 8)
        {
            for (std::size_t i = 0; i < size; ++i)
                if (a[i] != b[i])
                    return false;
            return true;
        }
        std::uint64_t x;
        std::uint64_t y;
        for (std::size_t i = 0; i + 8 <= size; i += 8)
        {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        // The last eight bytes (overlapping what was compared when the size is no multiple of 8).
        std::memcpy(&x, a + size - 8, 8);
        std::memcpy(&y, b + size - 8, 8);
        return x == y;
    }

    static ParsedPatterns& Get()
    {
        static ParsedPatterns* const instance = new ParsedPatterns(); // never destroyed
        return *instance;
    }

    OscAddressPattern const* Find(std::string_view text, unsigned long hash) const noexcept
    {
        Table const* const table = m_table.load(std::memory_order_acquire);
        unsigned long const mask = table->capacity - 1;
        for (unsigned long i = table->Home(hash);; i = (i + 1) & mask)
        {
            Entry const* const entry = table->slots[i].load(std::memory_order_acquire);
            if (entry == nullptr)
                return nullptr;
            if (entry->hash == hash && SameText(entry->key, text))
                return &entry->pattern;
        }
    }

    void Insert(std::string_view text, unsigned long hash, OscAddressPattern const& pattern)
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (m_count >= kMaximumEntries || Find(text, hash) != nullptr)
            return;
        Table* table = m_table.load(std::memory_order_relaxed);
        if (2 * (m_count + 1) > table->capacity)
        {
            auto grown = std::make_unique<Table>(table->log2Capacity + 1);
            for (unsigned long i = 0; i < table->capacity; ++i)
                if (Entry const* entry = table->slots[i].load(std::memory_order_relaxed))
                    Place(*grown, entry);
            m_retired.emplace_back(table); // readers may still probe it
            table = grown.release();
            m_table.store(table, std::memory_order_release);
        }
        Place(*table, new Entry{std::string(text), hash, pattern});
        ++m_count;
    }

private:
    static constexpr unsigned long kMaximumEntries = 1ul << 16;

    struct Entry
    {
        std::string key;
        unsigned long hash;
        OscAddressPattern pattern;
    };
    struct Table
    {
        explicit Table(unsigned int log2)
            : log2Capacity(log2), capacity(1ul << log2), slots(new std::atomic<Entry const*>[capacity])
        {
            for (unsigned long i = 0; i < capacity; ++i)
                slots[i].store(nullptr, std::memory_order_relaxed);
        }
        // Fibonacci hashing spreads the hash whatever its low bits look like.
        unsigned long Home(unsigned long hash) const noexcept
        {
            return (hash * 0x9E3779B97F4A7C15ul) >> (64 - log2Capacity);
        }

        unsigned int log2Capacity;
        unsigned long capacity;
        std::unique_ptr<std::atomic<Entry const*>[]> slots;
    };

    ParsedPatterns() : m_table(new Table(10)) {}

    static void Place(Table& table, Entry const* entry) noexcept
    {
        unsigned long i = table.Home(entry->hash);
        while (table.slots[i].load(std::memory_order_relaxed) != nullptr)
            i = (i + 1) & (table.capacity - 1);
        table.slots[i].store(entry, std::memory_order_release);
    }

    std::atomic<Table*> m_table;
    std::mutex m_mutex;
    unsigned long m_count = 0;     // guarded by m_mutex
    std::vector<Table*> m_retired; // guarded by m_mutex
};

} // namespace

// ---- addresses ----

OscAddress::OscAddress(String const& text)
{
    if (IsRootText(text))
    {
        m_text = HashedString(text);
        return;
    }
    CheckParts(text, false);
    m_parts = PooledHashedStringArray::TokeniseOsc(text);
    m_text = HashedString(String(WithoutTrailingSlashes(text)));
}

OscAddress::OscAddress(char const* text) : OscAddress(String(text)) {}

bool OscAddress::IsRoot() const noexcept { return m_text.GetHash() == RootHash(); }

// ---- patterns ----

OscAddressPattern::OscAddressPattern(String const& text)
{
    if (IsRootText(text))
    {
        m_text = Pooled(text.ToStringView());
        return;
    }
    std::string_view const full = text.ToStringView();
    unsigned long const hash = ParsedPatterns::KeyHash(full);
    if (OscAddressPattern const* parsed = ParsedPatterns::Get().Find(full, hash))
    {
        *this = *parsed;
        return;
    }
    CheckParts(text, true);
    m_parts = PooledHashedStringArray::TokeniseOsc(text);
    m_text = Pooled(WithoutTrailingSlashes(text));
    // The texts that trimming its first parts leaves ("/b/c" and "/c" of "/a/b/c") are pooled
    // here too, on the parsing thread: the handlers that trim it (on the audio thread) then only
    // find them. Handlers trim a few parts ("/source/3/..."), "/set" prefixes one each: the texts
    // after the first kPooledTrims parts are pooled, so that a long address pools a few times
    // its own length, never its length times its parts.
    std::string_view const pooled = m_text->GetText().ToStringView();
    unsigned long trims = 0;
    for (std::size_t slash = pooled.find('/', 1); slash != std::string_view::npos && trims < kPooledTrims;
         slash = pooled.find('/', slash + 1), ++trims)
        (void)Pooled(pooled.substr(slash));
    updateWildcardFlag();
    ParsedPatterns::Get().Insert(full, hash, *this);
}

OscAddressPattern::OscAddressPattern(char const* text) : OscAddressPattern(String(text)) {}

OscAddressPattern const* OscAddressPattern::FindParsed(std::string_view text) noexcept
{
    if (text.size() == 1 && text[0] == '/')
        return nullptr;
    return ParsedPatterns::Get().Find(text, ParsedPatterns::KeyHash(text));
}

OscAddressPattern OscAddressPattern::FromText(std::string_view text)
{
    // A text parsed before is copied without making a String of it.
    if (OscAddressPattern const* parsed = FindParsed(text))
        return *parsed;
    return OscAddressPattern(String(text));
}

OscAddressPattern::OscAddressPattern(OscAddress const& address)
    : m_parts(address.m_parts), m_text(Pooled(address.m_text.GetText().ToStringView()))
{
}

bool OscAddressPattern::IsRoot() const noexcept { return m_text->GetHash() == RootHash(); }

// A plain loop: the standard find_first_of makes one library call per character.
bool OscAddressPattern::HasWildcardCharacters(std::string_view text) noexcept
{
    for (char const c : text)
        if (c == '*' || c == '?' || c == '{' || c == '}' || c == '[' || c == ']')
            return true;
    return false;
}

void OscAddressPattern::updateWildcardFlag() noexcept
{
    m_hasWildcards = HasWildcardCharacters(m_text->GetText().ToStringView());
}

bool OscAddressPattern::Matches(OscAddress const& address) const noexcept
{
    if (!m_hasWildcards)
        return *m_text == address.m_text;
    unsigned long const count = m_parts.Size();
    if (count != address.m_parts.Size())
        return false;
    for (unsigned long i = 0; i < count; ++i)
        if (!matchOscPattern(m_parts[i], address.m_parts[i]))
            return false;
    return true;
}

bool OscAddressPattern::StartsWith(OscAddress const& address) const noexcept
{
    unsigned long const m = m_parts.Size();
    unsigned long const n = address.m_parts.Size();
    if (m == 0)
        return n == 0;
    if (!m_hasWildcards)
    {
        unsigned long const common = m < n ? m : n;
        for (unsigned long i = 0; i < common; ++i)
            if (m_parts.GetHash(i) != address.m_parts.GetHash(i))
                return false;
        return true;
    }
    if (m < n)
        return false;
    for (unsigned long i = 0; i < n; ++i)
        if (!matchOscPattern(m_parts[i], address.m_parts[i]))
            return false;
    return true;
}

bool OscAddressPattern::EndsWith(OscAddress const& address) const noexcept
{
    unsigned long const m = m_parts.Size();
    unsigned long const n = address.m_parts.Size();
    if (m == 0)
        return n == 0;
    if (!m_hasWildcards)
    {
        unsigned long const common = m < n ? m : n;
        for (unsigned long i = 1; i <= common; ++i)
            if (m_parts.GetHash(m - i) != address.m_parts.GetHash(n - i))
                return false;
        return true;
    }
    if (m < n)
        return false;
    for (unsigned long i = 1; i <= n; ++i)
        if (!matchOscPattern(m_parts[m - i], address.m_parts[n - i]))
            return false;
    return true;
}

void OscAddressPattern::TrimFirstPattern()
{
    unsigned long const count = m_parts.Size();
    if (count == 0)
        return;
    if (count == 1)
    {
        m_parts.Clear();
        m_text = Pooled("/");
        m_hasWildcards = false;
        return;
    }
    std::string_view const text = m_text->GetText().ToStringView();
    long const end = EndOfFirstPart(text, m_parts[0].ToStringView());
    if (end >= 0)
        m_text = Pooled(text.substr(static_cast<std::size_t>(end)));
    else
    {
        String rest; // a text without its leading '/'
        for (unsigned long i = 1; i < count; ++i)
            rest << "/" << m_parts[i];
        m_text = Pooled(rest.ToStringView());
    }
    m_parts.Remove(0);
    updateWildcardFlag();
}

void OscAddressPattern::TrimFirstPatterns(unsigned long count)
{
    unsigned long const parts = m_parts.Size();
    if (count == 0 || parts == 0)
        return;
    if (count >= parts)
    {
        m_parts.Clear();
        m_text = Pooled("/");
        m_hasWildcards = false;
        return;
    }
    if (count == 1)
    {
        TrimFirstPattern();
        return;
    }
    std::string_view rest;
    if (GetTextAfterFirstPatterns(count, rest))
        m_text = Pooled(rest);
    else
    {
        String joined; // the remaining parts, as a trim that cannot cut the text rebuilds it
        for (unsigned long i = count; i < parts; ++i)
            joined << "/" << m_parts[i];
        m_text = Pooled(joined.ToStringView());
    }
    m_parts.RemoveFirst(count);
    updateWildcardFlag();
}

bool OscAddressPattern::GetTextAfterFirstPatterns(unsigned long count, std::string_view& rest) const noexcept
{
    if (count == 0 || count >= m_parts.Size())
        return false;
    std::string_view text = m_text->GetText().ToStringView();
    // A text with one '/' per part, the first leading, is the parts joined: each part ends at
    // the next '/', where TrimFirstPattern cuts. Found without reading the pooled parts.
    if (!text.empty() && text[0] == '/' &&
        static_cast<unsigned long>(std::count(text.begin(), text.end(), '/')) == m_parts.Size())
    {
        std::size_t slash = 0;
        for (unsigned long i = 0; i < count; ++i)
            slash = text.find('/', slash + 1);
        rest = text.substr(slash);
        return true;
    }
    // Otherwise TrimFirstPattern's steps, on views of the text.
    for (unsigned long i = 0; i < count; ++i)
    {
        long const end = EndOfFirstPart(text, m_parts[i].ToStringView());
        if (end < 0)
            return false;
        text = text.substr(static_cast<std::size_t>(end));
    }
    rest = text;
    return true;
}

bool OscAddressPattern::MatchesAfterFirstPatterns(unsigned long count, OscAddress const& address) const noexcept
{
    if (count == 0)
        return Matches(address);
    unsigned long const parts = m_parts.Size();
    // Trimming every part leaves the root, which has no wildcard.
    if (count >= parts)
        return address.IsRoot();
    unsigned long const rest = parts - count;
    std::string_view text;
    if (GetTextAfterFirstPatterns(count, text))
    {
        // The trimmed copy's text: its hash decides without wildcards, as in Matches.
        if (!HasWildcardCharacters(text))
            return HashedString::Hash(text) == address.GetHash();
    }
    else
    {
        // Trimming rebuilds the text from the parts: "/" before each of them.
        bool wildcards = false;
        for (unsigned long i = count; i < parts && !wildcards; ++i)
            wildcards = HasWildcardCharacters(m_parts[i].ToStringView());
        if (!wildcards)
        {
            if (rest != address.m_parts.Size())
                return false;
            for (unsigned long i = 0; i < rest; ++i)
                if (m_parts.GetHash(count + i) != address.m_parts.GetHash(i))
                    return false;
            return true;
        }
    }
    if (rest != address.m_parts.Size())
        return false;
    for (unsigned long i = 0; i < rest; ++i)
        if (!matchOscPattern(m_parts[count + i], address.m_parts[i]))
            return false;
    return true;
}

bool OscAddressPattern::GetPatternText(unsigned long index, std::string_view& part) const noexcept
{
    std::size_t const parts = m_parts.Size();
    if (index >= parts)
        return false;
    std::string_view const text = m_text->GetText().ToStringView();
    if (text.empty() || text[0] != '/')
        return false;
    // Part k runs from the k-th '/' (counted from 0) to the next one or the end; the text is the
    // parts joined when it holds one '/' per part. One pass finds both ends (every numbered
    // message reads its index here).
    char const* const data = text.data();
    std::size_t const size = text.size();
    std::size_t begin = 0;
    std::size_t end = size;
    std::size_t slashes = 1;
    for (std::size_t i = 1; i < size; ++i)
    {
        if (data[i] != '/')
            continue;
        if (slashes == index)
            begin = i;
        else if (slashes == index + 1)
            end = i;
        if (++slashes > parts)
            return false;
    }
    if (slashes != parts)
        return false;
    part = text.substr(begin + 1, end - begin - 1);
    return true;
}

void OscAddressPattern::Prepend(OscAddress const& address)
{
    if (address.IsRoot())
        return;
    if (IsRoot())
    {
        m_parts = address.m_parts;
        m_text = Pooled(address.m_text.GetText().ToStringView());
        m_hasWildcards = false;
        return;
    }
    m_parts.PushFront(address.m_parts);
    m_text = Pooled((address.m_text.GetText() + m_text->GetText()).ToStringView());
}

void OscAddressPattern::Prepend(String const& prefix)
{
    OscAddressPattern const head(prefix);
    if (head.m_text->GetText().Length() == 1)
        return;
    if (IsRoot())
    {
        *this = head;
        return;
    }
    m_parts.PushFront(head.m_parts);
    m_text = Pooled((head.m_text->GetText() + m_text->GetText()).ToStringView());
    m_hasWildcards = m_hasWildcards || head.m_hasWildcards;
}

} // namespace zsp
