/*
 * Checks the text functions from three sides: text into atoms, atoms into text and back, and the
 * two C calls with the memory they hand out. Parsed atoms are compared as one string built by
 * describe, so a failing case shows types and values together.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using maxsdk::host::formatAtoms;
using maxsdk::host::formatFloat;
using maxsdk::host::parseText;

// Marks each atom with its type and ends it with a blank: a long 2 gives "L2 " and a float 2 gives
// "F2. ". The expected strings therefore end in a blank unless no atom is expected.
std::string describe(const std::vector<t_atom>& atoms) {
  std::string out;
  for (const t_atom& a : atoms) {
    switch (a.a_type) {
      case A_LONG: out.append("L").append(std::to_string(a.a_w.w_long)); break;
      case A_FLOAT: out.append("F").append(formatFloat(a.a_w.w_float)); break;
      case A_SYM: out += std::string("S[") + a.a_w.w_sym->s_name + "]"; break;
      case A_COMMA: out += ","; break;
      case A_SEMI: out += ";"; break;
      case A_DOLLAR: out.append("$").append(std::to_string(a.a_w.w_long)); break;
      case A_DOLLSYM: out += std::string("D[") + a.a_w.w_sym->s_name + "]"; break;
      default: out += "?";
    }
    out += ' ';
  }
  return out;
}

TEST(Text, ParsesMessageBoxSyntax) {
  struct {
    const char* text;
    const char* atoms;
  } cases[] = {
      {"/reverb/tr0 2.5", "S[/reverb/tr0] F2.5 "},
      {"/source/1/aed 30 0 2", "S[/source/1/aed] L30 L0 L2 "},
      {"-3 +4 1. .5 -2e3 1E-2 5e", "L-3 L4 F1. F0.5 F-2000. F0.01 S[5e] "},
      {"\"a b\" \"x\\\"y\" \"\" 12\"3\"", "S[a b] S[x\"y] S[] S[123] "},
      {"a,b ;c", "S[a] , S[b] ; S[c] "},
      {"\\, \\1 $1 $2x $", "S[,] S[1] $1 D[$2x] D[$] "},
      {"99999999999999999999 1e999 inf nan", "F1e+20 Finf S[inf] S[nan] "},
      {"  \t ", ""},
  };
  for (auto& c : cases) {
    std::vector<t_atom> atoms;
    std::string error;
    ASSERT_TRUE(parseText(c.text, atoms, error)) << c.text;
    EXPECT_EQ(describe(atoms), c.atoms) << c.text;
  }
  std::vector<t_atom> atoms;
  std::string error;
  EXPECT_FALSE(parseText("a \"open", atoms, error));
  EXPECT_EQ(error, "unterminated double quote");
}

TEST(Text, FormatsSoThatTextReadsBackAsTheSameAtoms) {
  EXPECT_EQ(formatFloat(2.0), "2.");
  EXPECT_EQ(formatFloat(0.1), "0.1");
  EXPECT_EQ(formatFloat(1e-7), "1e-07");
  EXPECT_EQ(formatFloat(-0.0), "-0.");
  // Widening a float to double keeps its rounding, so the shortest text for that double needs more
  // digits than 0.1.
  EXPECT_EQ(formatFloat(double(0.1f)), "0.10000000149011612");
  EXPECT_EQ(formatFloat(-INFINITY), "-inf");
  // Already in the form formatAtoms writes, with blanks around separators and quotes only where
  // needed, so the written text can be compared with it directly.
  const char* text = "a 1 -2. 0.25 \"b c\" \"12\" \"\" \"q\\\"\" , ; $3 \"$1\"";
  std::vector<t_atom> atoms, again;
  std::string error;
  ASSERT_TRUE(parseText(text, atoms, error));
  std::string written = formatAtoms(long(atoms.size()), atoms.data());
  EXPECT_EQ(written, text);
  ASSERT_TRUE(parseText(written, again, error));
  EXPECT_EQ(describe(again), describe(atoms));
}

TEST(Text, AtomCallsAllocateAndConvert) {
  long ac = 0;
  t_atom* av = nullptr;
  ASSERT_EQ(atom_setparse(&ac, &av, "x 2 3.5"), MAX_ERR_NONE);
  ASSERT_EQ(ac, 3);
  // The conversion drops the fraction: 3.5 reads as 3.
  EXPECT_EQ(atom_getlong(av + 2), 3);
  EXPECT_EQ(atom_getfloat(av + 1), 2.0);
  EXPECT_STREQ(atom_getsym(av + 1)->s_name, "");
  char* text = nullptr;
  long size = 0;
  ASSERT_EQ(atom_gettext(ac, av, &size, &text, 0), MAX_ERR_NONE);
  EXPECT_STREQ(text, "x 2 3.5");
  sysmem_freeptr(text);
  sysmem_freeptr(av);
  t_atom big;
  atom_setfloat(&big, 1e300);
  // Far beyond a long, so the result stops at the upper limit.
  EXPECT_EQ(atom_getlong(&big), LONG_MAX);
  EXPECT_EQ(gensym("same"), gensym("same"));
}

} // namespace
