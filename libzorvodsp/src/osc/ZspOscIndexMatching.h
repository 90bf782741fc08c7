// Numbered addresses ("/source/12/aed") resolved from the message's own index part: the items a
// prefix test against "/source/1", "/source/2", ... would select, found without building or
// looking up those texts. A literal index selects at most one item (its own decimal value, no
// leading zero); a part with wildcards is matched against each item's decimal text. Nothing here
// allocates, so receivers run it on the audio thread.
#pragma once

#include "common/ZspString.h"
#include "osc/ZspOscAddress.h"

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

} // namespace zsp::OscIndexMatching
