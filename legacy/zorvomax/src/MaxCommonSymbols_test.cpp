/*
 * Checks the symbol record against a text file, entry by entry, and checks that a second
 * initialisation changes nothing.
 */
#include "MaxCommonSymbols.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace legacy::zorvomax {
namespace {

TEST(LegacyCommonSymbols, RecordHoldsTheFourHundredTextsInOrder) {
    std::ifstream file(ZORVO_TEST_DATA_DIR "/common_symbols.txt");
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);) expected.push_back(line);
    // Stops here on a wrong count, as the loop below indexes expected without a bound of its own.
    ASSERT_EQ(expected.size(), 400u);

    CommonSymbols* table = zorvomax_common_symbols_init();
    ASSERT_EQ(table, g_common_symbols);
    // Reads the record as an array of pointers, which fits because it holds nothing but t_symbol
    // pointers.
    auto* const* fields = reinterpret_cast<t_symbol* const*>(table);
    for (int i = 0; i < kNumberOfCommonSymbols; ++i) {
        EXPECT_EQ(fields[i]->s_name, expected[i]) << "entry " << i;
        EXPECT_EQ(fields[i], gensym(expected[i].c_str())) << "entry " << i;
    }
}

TEST(LegacyCommonSymbols, EntriesAreTheInternedSymbols) {
    CommonSymbols* first = zorvomax_common_symbols_init();
    // Both calls return the same address, so only a copy taken in between can show a changed
    // entry.
    const CommonSymbols copy = *first;
    CommonSymbols* second = zorvomax_common_symbols_init();
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::memcmp(&copy, second, sizeof copy), 0);
    EXPECT_EQ(second->s_windowtitle, gensym("windowtitle"));
    EXPECT_EQ(second->s_empty, gensym(""));
    EXPECT_EQ(second->s_comma, gensym(","));
    EXPECT_NE(second->s_G0, second->s_g0);
    EXPECT_NE(second->s_kemar, second->s_KEMAR);
    EXPECT_EQ(second->s_dist_mul, gensym("dist*="));
    ASSERT_NE(g_host_common_symbols, nullptr);
    EXPECT_EQ(g_host_common_symbols->s_dumpout, gensym("dumpout"));
}

}  // namespace
}  // namespace legacy::zorvomax
