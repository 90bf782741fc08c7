/*
 * Runs ParseIndexList over a table of accepted and refused texts with the default capacity of 250,
 * then checks the String predicates and editors, several of which the parser is built on.
 */
#include "text/ZorvoDspIndexList.h"

#include <gtest/gtest.h>

namespace legacy {
namespace zorvodsp {
namespace {

TEST(ZorvoDspIndexList, RangesListsAndRefusals) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> indexes;
    } const cases[] = {
        {"[2-5]", true, {2, 3, 4, 5}},
        {"[ 1 / 3 / 7 ]", true, {1, 3, 7}},
        {"[1//3]", true, {1, 3}},
        {"[1/3]", true, {1, 3}},
        {"[0/300]", true, {0, 300}},  // lists are not range-checked here: the handler reports
        {"[3]", false, {}},
        {"[5-2]", false, {}},
        {"[1-1]", false, {}},
        {"[0-2]", false, {}},
        {"[1-2-3]", false, {}},
        {"[1/x]", false, {}},
        {"[1/-2]", false, {}},
        {"1-3", false, {}},
        {"[1/2.5]", false, {}},
        {"[]", false, {}},
        // Numbers beyond a 32-bit int fail instead of wrapping.
        {"[1/4294967295]", false, {}},
        {"[1-3000000000]", false, {}},
        // Ranges stop at the capacity; one that starts beyond it keeps its first index.
        {"[248-2000000000]", true, {248, 249, 250}},
        {"[300-400]", true, {300}},
    };
    for (const Case& c : cases) {
        // Starts with a stale entry, so a refused text also shows that the result was emptied.
        std::vector<int> result{99};
        EXPECT_EQ(ParseIndexList(result, String(c.text)), c.ok) << c.text;
        EXPECT_EQ(result, c.indexes) << c.text;
    }
}

TEST(ZorvoDspIndexList, StringPredicatesAndEditors) {
    // A sign at the end and a bare "0x" count as numbers: IsNumber limits how many signs there
    // are, not where they stand, and asks for no digits after the hex prefix.
    for (const char* yes : {"12", "-1.5", "1e5", "+3.", "1-", "0x1f", "0x", "3.0"}) EXPECT_TRUE(String(yes).IsNumber()) << yes;
    for (const char* no : {"", "1e", "1.2.3", "+-1", " 1", "1x", "e5", "."}) EXPECT_FALSE(String(no).IsNumber()) << no;
    // IsInt covers the unsigned 32-bit range, so 4294967295 passes and 4294967296 does not; "3.0"
    // passes because its value is whole.
    for (const char* yes : {"4294967295", "3.0", "0", "7"}) EXPECT_TRUE(String(yes).IsInt()) << yes;
    for (const char* no : {"-1", "2.5", "4294967296", "1e30", "x"}) EXPECT_FALSE(String(no).IsInt()) << no;
    // Matches may overlap: "--" is found at 0 and again at 1.
    EXPECT_EQ(String("---").CountOccurence("--", false), 2);
    EXPECT_EQ(String("aAa").CountOccurence("a", true), 3);
    EXPECT_EQ(String("aAa").CountOccurence("", true), 0);
    EXPECT_TRUE(String("abc").Contains("bc"));
    EXPECT_FALSE(String("abc").Contains(""));
    EXPECT_FALSE(String("abc").Contains(static_cast<const char*>(nullptr)));
    String text("a]b]c");
    text.RemoveLastOccurence("]");
    EXPECT_EQ(text, String("a]bc"));
    text.RemoveUpToFirstOccurence("]");
    EXPECT_EQ(text, String("bc"));
    // An absent pattern leaves the text as it was.
    text.RemoveUpToFirstOccurence("zz");
    EXPECT_EQ(text, String("bc"));
}

}  // namespace
}  // namespace zorvodsp
}  // namespace legacy
