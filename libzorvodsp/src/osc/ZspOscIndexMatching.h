// Numbered addresses ("/source/12/aed") resolved from the message's own index part: the items a
// prefix test against "/source/1", "/source/2", ... would select, found without building or
// looking up those texts. A literal index selects at most one item (its own decimal value, no
// leading zero); a part with wildcards is matched against each item's decimal text. Nothing here
// allocates, so receivers run it on the audio thread.
#pragma once

#include "common/ZspString.h"
#include "osc/ZspOscAddress.h"

#include <initializer_list>
#include <string_view>

namespace zsp::OscIndexMatching
{

// The value of a decimal index written as the library writes numbers (digits only, no leading
// zero, not above `largest`); 0 for anything else.
inline unsigned long CanonicalIndex(std::string_view text, unsigned long largest) noexcept
{
    if (text.empty() || text.size() > 19 || text.front() == '0')
        return 0;
    unsigned long value = 0;
    for (char const c : text)
    {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value <= largest ? value : 0;
}

// Calls visit(i) with the 0-based item i, in increasing order, for every item 1..count whose
// decimal text the pattern's part at `position` selects. Nothing when the pattern is shorter.
template <typename Visit>
void ForEachMatchingIndex(OscAddressPattern const& pattern, unsigned long position, unsigned long count,
                          Visit&& visit)
{
    if (pattern.GetNumPatterns() <= position)
        return;
    // A pattern without wildcards names one item: its index is read from the text when it can be.
    std::string_view literal;
    if (!pattern.HasWildcards() && pattern.GetPatternText(position, literal))
    {
        if (unsigned long const index = CanonicalIndex(literal, count))
            visit(index - 1);
        return;
    }
    String const& part = pattern.GetPattern(position);
    if (!pattern.HasWildcards() || !OscAddressPattern::HasWildcardCharacters(part.ToStringView()))
    {
        if (unsigned long const index = CanonicalIndex(part.ToStringView(), count))
            visit(index - 1);
        return;
    }
    for (unsigned long i = 1; i <= count; ++i)
    {
        String const text(i); // a few digits: held inside the text object
        if (OscAddressPattern::matchOscPattern(part, text))
            visit(i - 1);
    }
}

// Whether the pattern's part at `position` selects the 0-based item (as ForEachMatchingIndex).
inline bool SelectsIndex(OscAddressPattern const& pattern, unsigned long position, unsigned long count,
                         unsigned long item) noexcept
{
    if (pattern.GetNumPatterns() <= position || item >= count)
        return false;
    String const& part = pattern.GetPattern(position);
    if (!pattern.HasWildcards() || !OscAddressPattern::HasWildcardCharacters(part.ToStringView()))
        return CanonicalIndex(part.ToStringView(), count) == item + 1;
    return OscAddressPattern::matchOscPattern(part, String(item + 1));
}

// Calls visit(i) with the 0-based item i, in increasing order, for every item 1..count whose
// address "/<first>/<i>/<rest...>" the whole pattern matches, part by part (as PatternMatches
// against the address of each item would), reading the index part once: a literal index costs
// the same for any count. The words are short (held inside their text objects).
template <typename Visit>
void ForEachMatchingNumberedAddress(OscAddressPattern const& pattern, std::string_view first,
                                    std::initializer_list<std::string_view> rest, unsigned long count, Visit&& visit)
{
    if (pattern.GetNumPatterns() != 2 + rest.size())
        return;
    if (!OscAddressPattern::matchOscPattern(pattern.GetPattern(0), String(first)))
        return;
    unsigned long position = 2;
    for (std::string_view const word : rest)
        if (!OscAddressPattern::matchOscPattern(pattern.GetPattern(position++), String(word)))
            return;
    ForEachMatchingIndex(pattern, 1, count, visit);
}

} // namespace zsp::OscIndexMatching
