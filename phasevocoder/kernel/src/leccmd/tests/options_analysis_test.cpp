/*
 * Parses short command lines and checks what the voicing and analysis options leave in the two
 * analysis records, or the exact error text they give. parseWords() returns the parser's state for
 * words that should be accepted, and parseError() the message for words that should be refused.
 * Each call works on a parse of its own, so options influence each other only when they stand in
 * the same word list. Many options write to both analyses, and "::" in an argument separates the
 * value of the first from that of the second.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;

namespace {
// Expected text of an error whose message follows a "leccmd::" line; missingError() is used
// instead where an option lacks a usable argument.
std::string keyError(const std::string& text) { return paramError("leccmd::\n", text); }
}  // namespace

TEST(LeccmdAnalysisOptions, VoicingLists) {
    // Commas separate items and "a:b" is a range with both ends included, so "1,3:5" gives 1, 3,
    // 4, 5.
    auto p = parseWords({"-vu_repset", "1,3:5"});
    EXPECT_EQ(p->g->analysis1.vuReplacePartials, (std::vector<float>{1, 3, 4, 5}));
    EXPECT_EQ(p->g->analysis1.vuRepSet, 1);
    // A later list replaces the earlier one, and the descending range "4:2" holds no numbers, so
    // the list ends up empty. The flag is raised by a list with members and is not lowered again;
    // with "4:2" alone it stays 0.
    p = parseWords({"-vu_repset", "2", "-vu_repset", "4:2"});
    EXPECT_TRUE(p->g->analysis1.vuReplacePartials.empty());
    EXPECT_EQ(p->g->analysis1.vuRepSet, 1);  // left as the first list set it
    EXPECT_EQ(parseWords({"-vu_repset", "4:2"})->g->analysis1.vuRepSet, 0);
    EXPECT_EQ(parseError({"-vu_repset", "0"}), keyError("-vu_repset:: partial numbers need to be >=1"));
    EXPECT_EQ(parseError({"-vu_repset", "3:"}), keyError("-vu_repset::range specification error"));
    // The range end does not fit an int and is clipped to 2147483647 before the check against 1 to
    // 65536, which is why the message shows that number and not the one typed.
    EXPECT_EQ(parseError({"-vu_repset", "1:99999999999"}),
              keyError("leccmd:parameterranged 1 65536 -vu_repset 2147483647"));
    // The argument 0 means the neutral gain 1 and does not raise vuRepSet, whereas 6 does.
    EXPECT_FLOAT_EQ(parseWords({"-vu_rep", "0"})->g->analysis1.vuReplaceGain, 1.0f);
    EXPECT_EQ(parseWords({"-vu_rep", "0"})->g->analysis1.vuRepSet, 0);
    EXPECT_EQ(parseWords({"-vu_rep", "6"})->g->analysis1.vuRepSet, 1);
    // With one value the upper limit is the larger of 12000 and 1.01 times the lower: 11000 gives
    // 11110, so 12000 is used, while 13000 gives 13130. A second value below the first is replaced
    // by 1.01 times the first: "6000,5000" gives 6060.
    struct Fr { const char* text; float low, high; } frs[] = {
        {"13000", 13000, 13130}, {"12000", 12000, 12120}, {"11000", 11000, 12000}, {"3000,5000", 3000, 5000},
        {"6000,5000", 6000, 6060},
    };
    for (const Fr& f : frs) {
        p = parseWords({"-vu_fr", f.text});
        EXPECT_FLOAT_EQ(p->g->analysis1.vuRthPar1, f.low) << f.text;
        EXPECT_FLOAT_EQ(p->g->analysis1.vuRthPar2, f.high) << f.text;
    }
    // The numbers 4 to 7 lie within the allowed 0 to 11 but contain the bit of value 4, which is
    // refused on its own account.
    for (int n : {4, 5, 6, 7})
        EXPECT_EQ(parseError({"-vu_dem", std::to_string(n)}),
                  keyError("invalid parameter bit 4 set in -vu_dem " + std::to_string(n) + "\n"));
    for (int n : {0, 3, 8, 11}) EXPECT_EQ(parseWords({"-vu_dem", std::to_string(n)})->g->analysis1.vuDemod, n);
    // 12 is 8 + 4 and so has the refused bit as well, but the range check comes first and its
    // message is the one seen.
    EXPECT_EQ(parseError({"-vu_dem", "12"}), keyError("leccmd:parameterranged 0 11 -vu_dem 12"));
    // These arguments are stored as text. "-vu_f0lim" is cut at the comma into two fields, while
    // "-vu_errlev" keeps its comma and stays whole.
    p = parseWords({"-vu_f0lim", "100,0.5", "-vu_errlev", "@2@,0.1"});
    EXPECT_EQ(p->g->analysis1.vuF0Limit, "100");
    EXPECT_EQ(p->g->analysis1.vuF0Limit2, "0.5");
    EXPECT_EQ(p->g->analysis1.vuErrLev, "@2@,0.1");
}

TEST(LeccmdAnalysisOptions, RangesAndFlags) {
    // The messages for float ranges list option, low, high and value, unlike the integer ones,
    // which list low, high, option and value. Text after a number ("5x") and a following option
    // ("-t" after "-keepUV") count as a missing argument, not as a range error.
    struct Case { std::vector<std::string> words; std::string error; } cases[] = {
        {{"-vu_nument", "1"}, keyError("leccmd:parameterrangef -vu_nument 2.000000 44000.000000 1.000000")},
        {{"-vu_fac", "-1"}, keyError("leccmd:parameterrangef -vu_fac 0.000000 40000.000000 -1.000000")},
        {{"-vu_rth", "1.5"}, keyError("leccmd:parameterrangef -vu_rth 0.000000 1.000000 1.500000")},
        {{"-pd_minmax", "0.5"}, keyError("leccmd:parameterrangef -pd_minmax 1.000000 inf 0.500000")},
        {{"-filterFreqLimFac", "-3"},
         keyError("leccmd:parameterrangef -filterFreqLimFac -2.000000 10000000000.000000 -3.000000")},
        {{"-vu_nument", "5x"}, missingError("-vu_nument")},
        {{"-keepUV", "x"}, missingError("-keepUV")},
        {{"-keepUV", "-t"}, missingError("-keepUV")},
        {{"-envpl", "a"}, missingError("-envpl")},
        {{"-envpl"}, missingError("-envpl")},
        {{"-tr_filt"}, missingError("-tr_filt")},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.words), c.error) << c.words[0];
    // The lower limit itself is accepted; the table above shows -3 refused.
    EXPECT_FLOAT_EQ(parseWords({"-filterFreqLimFac", "-2"})->g->filterFreqLimFac, -2.0f);
    // All options stand in one command line, so an option that took a word too many or too few
    // would upset the ones after it.
    auto p = parseWords({"-keepUV", "dt", "-ns", "-truelpc", "-td_psa", "-tr_vure", "0.5,2", "-envtr", "500Hz",
                         "-envpl", "1::0", "-envwarp", "a.txt::b.txt", "-vu_nument", "8", "-vu_rth", "0.5"});
    const ParametresAnalyseur& a = p->g->analysis1;
    // The letters of "-keepUV" may be combined: "dt" switches on both dilation and transposition.
    EXPECT_TRUE(a.keepUvTransposition && a.keepUvDilation);
    EXPECT_TRUE(a.noSync && p->g->analysis2.noSync);
    EXPECT_EQ(p->g->analysis2.trueLpc, 1);
    EXPECT_EQ(a.tdInt, 0);
    EXPECT_EQ(a.tdHoff, 0.0f);
    EXPECT_EQ(a.minMaxFactor, 1.5f);
    EXPECT_EQ(a.trVure[0], 0.5f);
    EXPECT_EQ(a.trVure[1], 2.0f);
    EXPECT_EQ(a.envTrValue, 500.0f);
    EXPECT_TRUE(a.envTr);
    EXPECT_TRUE(a.envPl);
    EXPECT_FALSE(p->g->analysis2.envPl);
    EXPECT_EQ(a.envWarp, "a.txt");
    EXPECT_EQ(p->g->analysis2.envWarp, "b.txt");
    EXPECT_EQ(a.vuNBand, 8.0f);
    EXPECT_EQ(a.vuRth, 0.5f);
    // The option takes effect only for a number with its unit. "500" without Hz and "Hz" without a
    // number are both accepted, yet leave envTr off.
    EXPECT_FALSE(parseWords({"-envtr", "500"})->g->analysis1.envTr);
    EXPECT_FALSE(parseWords({"-envtr", "Hz"})->g->analysis1.envTr);
    // An empty part before "::" leaves the first analysis off and sets only the second.
    p = parseWords({"-envpl", "::1"});
    EXPECT_FALSE(p->g->analysis1.envPl);
    EXPECT_TRUE(p->g->analysis2.envPl);
}
