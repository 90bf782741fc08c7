// Which children of a numbered container ("/anchor/<n>", "/multi/<n>/channel/<c>",
// "/area/<n>/vertex/<v>") a message can reach, read from the index part of its address. A literal
// index ("/anchor/812/aed") can only reach the children numbered so: they are found in one step
// instead of offering the message to every child, which made a state of N elements take N times
// N tests to load. An index part with wildcards ("/source/*/xyz", "/source/[1-4]/xyz",
// "/source/{1,3}/mute"), or an address with no part there, may reach any child: each is offered
// the message in turn. The children still test the whole address themselves, so a message
// reaches exactly the children it reached when every child was offered it, in the same order.
// JUCE message thread only.
#pragma once

#include "osc/ZspOscAddress.h"
#include "osc/ZspOscIndexMatching.h"

#include <limits>
#include <vector>

namespace viewer
{

class NumberedChildren
{
public:
    // `indexOf(position)` is the number of the child at that position, for `count` children in
    // container order. Numbers may repeat (every child of a number is kept, in order); 0 names
    // none (no address writes it).
    template <typename IndexOf>
    void Rebuild(unsigned long count, IndexOf&& indexOf)
    {
        firstOfIndex.clear();
        nextOfSameIndex.assign(count, none);
        std::vector<long> lastOfIndex;
        for (unsigned long position = 0; position < count; ++position)
        {
            unsigned long const index = indexOf(position);
            if (index == 0)
                continue;
            if (index >= firstOfIndex.size())
            {
                firstOfIndex.resize(index + 1, none);
                lastOfIndex.resize(index + 1, none);
            }
            if (firstOfIndex[index] == none)
                firstOfIndex[index] = long(position);
            else
                nextOfSameIndex[size_t(lastOfIndex[index])] = long(position);
            lastOfIndex[index] = long(position);
        }
    }

    // Calls visit(position), in increasing order, for every child that the address part at
    // `part` of the pattern may name: with a literal part, the children whose number is written
    // so (decimal, no leading zero); otherwise every child.
    template <typename Visit>
    void ForEachNamedBy(zsp::OscAddressPattern const& pattern, unsigned long part, Visit&& visit) const
    {
        unsigned long const count = nextOfSameIndex.size();
        if (part < pattern.GetNumPatterns())
        {
            zsp::String const& text = pattern.GetPattern(part);
            if (!pattern.HasWildcards() || !zsp::OscAddressPattern::HasWildcardCharacters(text.ToStringView()))
            {
                unsigned long const index = zsp::OscIndexMatching::CanonicalIndex(
                    text.ToStringView(), std::numeric_limits<unsigned long>::max());
                if (index == 0 || index >= firstOfIndex.size())
                    return;
                for (long position = firstOfIndex[index]; position != none; position = nextOfSameIndex[size_t(position)])
                    visit(static_cast<unsigned long>(position));
                return;
            }
        }
        for (unsigned long position = 0; position < count; ++position)
            visit(position);
    }

private:
    static constexpr long none = -1;
    std::vector<long> firstOfIndex;    // by number: the first position of that number, or none
    std::vector<long> nextOfSameIndex; // by position: the next position of the same number, or none
};

} // namespace viewer
