/*
 * Covers synthesis and averaging options: inter-channel phase lists, cross-fade limits, filter
 * averaging and peak slopes. Range errors are compared as full text, so the order of limits and
 * the six-decimal number format are part of what is fixed here.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;

namespace {
std::string synthesisKeyError(const std::string& text) { return paramError("leccmd::\n", text); }
}  // namespace

TEST(LeccmdSynthesisOptions, IcpsChannels) {
    // The first number is the frequency and the rest are channels, counted from one on the command
    // line and from zero in the list: 1,3 becomes 0,2.
    auto p = parseWords({"-icps", "600,1,3"});
    EXPECT_EQ(p->g->params.icpsFrequency, 600);
    EXPECT_EQ(p->g->params.icpsChannels, (std::vector<int>{0, 2}));
    p = parseWords({"-icps", "-ramp"});
    EXPECT_EQ(p->g->params.icpsFrequency, 1200);
    EXPECT_TRUE(p->g->params.ramp);
    // Channel 0 is refused because the command line counts from 1; stored, it would become -1.
    EXPECT_EQ(parseError({"-icps", "600,0"}), synthesisKeyError("leccmd:parameterrangei 1 10000 -icps channel list 0"));
    EXPECT_EQ(parseError({"-icps", "20000"}), synthesisKeyError("leccmd:parameterrangef -icps 0.000000 10000.000000 20000.000000"));
    // A word that does not start with a number is not taken as the value: the frequency stays at
    // 1200 and ",2" becomes the output name.
    p = parseWords({"-icps", ",2"});
    EXPECT_EQ(p->g->params.icpsFrequency, 1200);
    EXPECT_STREQ(p->g->params.outputName, ",2");
    // A second use appends its channels; the first use's stay as given (zero-based once).
    p = parseWords({"-icps", "600,1,3", "-icps", "500,2"});
    EXPECT_EQ(p->g->params.icpsChannels, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(p->g->params.icpsFrequency, 500);
}

TEST(LeccmdSynthesisOptions, ValuesRangesAndAveraging) {
    EXPECT_EQ(parseError({"-ps_cross", "0.6"}), synthesisKeyError("leccmd:parameterrangef -ps_cross 0.000000 0.500000 0.600000"));
    EXPECT_EQ(parseError({"-cross_ps", "0.6"}), synthesisKeyError("leccmd:parameterrangef -cross_ps 0.000000 0.500000 0.600000"));
    // The two spellings share one option. A missing value is reported under -ps_cross, while the
    // range error above repeats the spelling that was typed.
    EXPECT_EQ(parseError({"-cross_ps"}), missingError("-ps_cross"));
    EXPECT_EQ(parseWords({"-cross_ps", "0.5"})->g->params.crossPs, 0.5f);
    EXPECT_EQ(parseWords({"-synsub", "100"})->g->params.synthSubdivision, 100);
    EXPECT_NE(parseError({"-synsub", "101"}), "(none)");
    EXPECT_EQ(parseError({"-synsub", "-1"}), synthesisKeyError("leccmd:parameterranged 0 100 -synsub -1"));
    EXPECT_EQ(parseWords({"-ps_fac", "0.9"})->g->analysis1.psFactor, 0.9f);
    EXPECT_NE(parseError({"-ps_fac", "0.91"}), "(none)");
    EXPECT_EQ(parseError({"-avgamma", "3"}), synthesisKeyError("leccmd:parameterranged 1 2 -avgamma 3"));
    // Averaging options reach the filters of both lists even when they come after them, and the
    // last use wins: -avsfac 1 precedes the filters, yet both end with "2".
    auto p = parseWords({"-avsfac", "1", "-Fbande", "a.txt", "-fbande", "b.txt", "-avsfac", "2", "-avgamma", "2",
                         "-avdet", "@1@"});
    for (const auto* filters : {&p->g->filters1, &p->g->filters2}) {
        EXPECT_EQ((*filters)[0].avSFac, "2");
        EXPECT_EQ((*filters)[0].avGamma, 2);
        EXPECT_EQ((*filters)[0].avDet, "@1@");
        EXPECT_EQ((*filters)[0].avAlpha, "");
    }
    // The text is count/slope/exponent. An omitted count gives 200 and an omitted slope 5. The
    // exponent n is stored as 2^n, so 3 gives 8 and 0 gives 1; when omitted the factor is 2, and
    // -4 gives 1.
    struct Peak { const char* text; int count; double value; int pow2; } peaks[] = {
        {"/7", 200, 7.0, 2}, {"10/2.5/0", 10, 2.5, 1}, {"300//3", 300, 5.0, 8}, {"1/1/30", 1, 1, 1 << 30},
        {"1/1/-4", 1, 1, 1},
    };
    for (const Peak& c : peaks) {
        p = parseWords({"-vu_peakst", c.text});
        EXPECT_EQ(p->g->analysis1.vuPeakSlNumSlopes, c.count) << c.text;
        EXPECT_EQ(p->g->analysis1.vuPeakSlMaxSlope, c.value) << c.text;
        EXPECT_EQ(p->g->analysis1.vuPeakSlLenFactor, c.pow2) << c.text;
    }
    // 2^31 and beyond do not fit the 32-bit power.
    EXPECT_EQ(parseError({"-vu_peakst", "1/1/31"}), synthesisKeyError("leccmd:parameterranged 0 30 -vu_peakst 31"));
    p = parseWords({"-vu_remix", "1,0.5,V", "-vu_res", "1", "-syntr", "-cross_exp", "@3@"});
    EXPECT_EQ(p->g->analysis1.vuRemix, "1,0.5,V");
    EXPECT_TRUE(p->g->analysis1.vuRes && p->g->analysis1.synTrans);
    EXPECT_EQ(p->g->params.crossExp, "@3@");
    EXPECT_EQ(p->g->analysis1.dataType, 2048);  // a remix needs phases
}
