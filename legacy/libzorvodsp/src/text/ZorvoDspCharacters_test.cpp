/*
 * Checks hits and misses for the character helpers, with both overloads of HexDigitValue; '\xff'
 * covers a byte that can be negative as a plain char.
 */
#include "text/ZorvoDspCharacters.h"

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

TEST(LegacyCharacters, Classes) {
    EXPECT_EQ(HexDigitValue('g'), -1);
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue(L'B'), 11);
    EXPECT_EQ(HexDigitValue('\xff'), -1);
    EXPECT_TRUE(IsDigit('0'));
    EXPECT_FALSE(IsDigit('a'));
    EXPECT_TRUE(IsAlphaNumeric(L'z'));
    EXPECT_FALSE(IsAlphaNumeric(L'-'));
    EXPECT_EQ(ToUpper(L'q'), L'Q');
}

}  // namespace
}  // namespace legacy::zorvodsp
