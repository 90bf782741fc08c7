// The filter grammar with atoms that text cannot produce: not-a-number and infinite floats.
#include "ZorvoVerbControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace legacy {
namespace {

TEST(FilterGrammar, NonFiniteValuesMeetTheClamps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    t_atom atoms[7];
    atom_setsym(&atoms[0], gensym("params"));
    const float values[6] = {nan, inf, -inf, nan, inf, nan};
    for (int i = 0; i < 6; ++i) atom_setfloat(&atoms[i + 1], values[i]);
    zorvodsp::HLShelfParameters p;
    ASSERT_TRUE(vorta_parse_hlshelf_message(p, 7, atoms));
    EXPECT_EQ(p.gain, -60.0f);
    EXPECT_EQ(p.lowGain, 30.0f);
    EXPECT_EQ(p.midGain, -30.0f);
    EXPECT_EQ(p.highGain, -30.0f);
    EXPECT_EQ(p.lowFrequency, 20000.0f);
    EXPECT_EQ(p.highFrequency, 20.0f);

    // A power ratio that is not a number reads as 0, that is the floor.
    atom_setsym(&atoms[0], gensym("gl"));
    atom_setfloat(&atoms[1], nan);
    ASSERT_TRUE(vorta_parse_hlshelf_message(p, 2, atoms));
    EXPECT_EQ(p.lowGain, -30.0f);
    // A wrong keyword in a matching pattern writes nothing.
    atom_setsym(&atoms[0], gensym("freqs"));
    for (int i = 1; i < 7; ++i) atom_setlong(&atoms[i], 1000);
    const zorvodsp::HLShelfParameters before = p;
    EXPECT_FALSE(vorta_parse_hlshelf_message(p, 7, atoms));
    EXPECT_FALSE(p != before);
}

}  // namespace
}  // namespace legacy
