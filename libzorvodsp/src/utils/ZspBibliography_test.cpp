/*
 * Checks the citation lookup over its whole range of kinds, just outside both ends of it, and for
 * lists. The expected list texts are built from single lookups, so rewording a citation does not
 * break them.
 */
#include "utils/ZspBibliography.h"

#include <gtest/gtest.h>

using zsp::Bibliography;
using zsp::String;

TEST(Bibliography, EveryKindHasOneLineOfText)
{
    // The bound follows the enumeration, so a new kind without a text fails here.
    for (int kind = 0; kind < Bibliography::kNumTypes; ++kind)
    {
        String const citation = Bibliography::Get(static_cast<Bibliography::Type>(kind));
        EXPECT_TRUE(citation.IsNotEmpty()) << kind;
        EXPECT_FALSE(citation.Contains('\n')) << kind;
    }
    // 55 equals kNumTypes, the first value past the end; a new kind makes it valid and this number
    // must then grow.
    EXPECT_TRUE(Bibliography::Get(static_cast<Bibliography::Type>(55)).IsEmpty());
    EXPECT_TRUE(Bibliography::Get(static_cast<Bibliography::Type>(-1)).IsEmpty());
}

TEST(Bibliography, ListsAreSeparatedByTwoLineBreaks)
{
    Bibliography::Type const first = Bibliography::kVectorBaseAmplitudePanning;
    Bibliography::Type const second = Bibliography::kPeriphony;
    EXPECT_EQ(Bibliography::Get(std::vector<Bibliography::Type>{first, second}),
              Bibliography::Get(first) + " <br/><br/> " + Bibliography::Get(second));
    // No kinds means no separator either.
    EXPECT_TRUE(Bibliography::Get(std::vector<Bibliography::Type>{}).IsEmpty());
    // A kind outside the table gives nothing, but its separator stays.
    EXPECT_EQ(Bibliography::Get(std::vector<Bibliography::Type>{first, static_cast<Bibliography::Type>(99)}),
              Bibliography::Get(first) + " <br/><br/> ");
}
