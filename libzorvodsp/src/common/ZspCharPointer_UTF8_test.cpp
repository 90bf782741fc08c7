#include "common/ZspCharPointer_UTF8.h"

#include <gtest/gtest.h>

using zsp::CharPointer_UTF8;

TEST(CharPointer_UTF8, CompareUpTo)
{
    struct Case
    {
        char const* a;
        char const* b;
        int n;
        int expected;
    };
    Case const cases[] = {
        {"abc", "abd", 2, 0},   // the first two agree
        {"abc", "abd", 3, -1},  // c < d
        {"abd", "abc", 3, 1},
        {"ab", "ab", 10, 0},    // both end together before n
        {"ab", "abc", 3, -1},   // the shorter ends first
        {"abc", "ab", 3, 1},
        {"x", "y", 0, 0},       // nothing compared
        {"x", "y", -4, 0},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA0", 2, 0}, // counts characters, not bytes
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA0", 3, 1}, // U+00E9 > U+00E0
        {"a", "\xC3\xA9", 1, -1},                         // compares code points, not bytes
    };
    for (Case const& c : cases)
        EXPECT_EQ(CharPointer_UTF8(c.a).CompareUpTo(CharPointer_UTF8(c.b), c.n), c.expected)
            << '"' << c.a << "\" vs \"" << c.b << "\" n=" << c.n;
}
