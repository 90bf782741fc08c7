/*
 * Exercises the -td_ options, from single strengths and limits to comma lists and values kept as
 * text. Whether a limit itself is accepted differs from option to option, so tests sit on or right
 * beside the boundary. A "::" in a value splits it between the first and second analysis.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;

namespace {
std::string transientsKeyError(const std::string& text) { return paramError("leccmd::\n", text); }
}  // namespace

TEST(LeccmdTransientOptions, RangesAndStrengths) {
    // Accepted strengths form a set with gaps, not a plain interval: 2 and 4 pass but 3 does not.
    // The error still quotes 0 to 50, so the message alone does not tell which values are allowed.
    for (int n : {0, 1, 2, 4, 5, 6, 8, 16, 17, 18, 50})
        EXPECT_EQ(parseWords({"-td_evstre", std::to_string(n)})->g->analysis1.trEvalStrength, n);
    for (int n : {3, 7, 24, 51, -1})
        EXPECT_EQ(parseError({"-td_evstre", std::to_string(n)}),
                  transientsKeyError("leccmd:parameterranged 0 50 -td_evstre " + std::to_string(n)));
    // Both ends are excluded: 0 and 10 are refused, 9.99 passes.
    EXPECT_EQ(parseError({"-td_G", "10"}), transientsKeyError("leccmd:parameterrangef -td_G 0.000000 10.000000 10.000000"));
    EXPECT_EQ(parseError({"-td_G", "0"}), transientsKeyError("leccmd:parameterrangef -td_G 0.000000 10.000000 0.000000"));
    EXPECT_FLOAT_EQ(parseWords({"-td_G", "9.99"})->g->analysis1.tdG, 9.99f);
    // -td_conf writes the same field as -td_G, after turning a two-sided confidence into a normal
    // quantile: 0.95 gives about 1.96. The tolerance allows for rounding in the inverse error
    // function.
    EXPECT_NEAR(parseWords({"-td_conf", "0.95"})->g->analysis1.tdG, 1.959964, 1e-5);
    EXPECT_EQ(parseError({"-td_conf", "0"}), transientsKeyError("leccmd:parameterrangef -td_conf 0.000000 1.000000 0.000000"));
    EXPECT_EQ(parseError({"-td_conf", "1"}), transientsKeyError("leccmd:parameterrangef -td_conf 0.000000 1.000000 1.000000"));
    // A negative confidence raises a different exception kind and code than the range errors for 0
    // and 1, so the two paths must stay distinct.
    EXPECT_EQ(parseError({"-td_conf", "-0.8"}), "17 -42: erfinv not defined for negative confidence");
    EXPECT_EQ(parseError({"-td_minoff", "100.5"}),
              transientsKeyError("leccmd:parameterrangef -td_minoff 0.000000 100.000000 100.500000"));
    // Here the upper limit is included: 100 passes and 100.5 does not.
    EXPECT_EQ(parseWords({"-td_minoff", "100"})->g->analysis1.tdMinOffset, 100.0f);
    struct Case { const char* option; const char* value; } fails[] = {
        {"-td_hoff", "21"}, {"-td_durfac", "2.1"}, {"-td_act", "-1"}, {"-td_his", "-2"}, {"-td_nument", "1"},
        {"-td_thresh", "0.5"},
    };
    // Searches for the option's range message only, so the limits and the printed value are not
    // fixed by these rows.
    for (const Case& c : fails)
        EXPECT_NE(parseError({c.option, c.value}).find("leccmd:parameterrangef " + std::string(c.option)),
                  std::string::npos) << c.option;
}

TEST(LeccmdTransientOptions, ListsAndTexts) {
    EXPECT_EQ(parseError({"-td_band", "200,100"}), transientsKeyError("leccmd:parameter_tdband 200.000000 100.000000"));
    // An upper edge of -1 is exempt from the ordering rule that rejects 200,100.
    EXPECT_EQ(parseWords({"-td_band", "200,-1"})->g->analysis1.tdBand[1], -1.0f);
    EXPECT_EQ(parseWords({"-td_band", "200"})->g->analysis1.tdBand[0], 200.0f);
    EXPECT_EQ(parseWords({"-td_harmbd", "5"})->g->analysis1.harmTrBandsNumParts, 5);
    // Each list is valid up to its last entry, so the error names the position under test; the
    // labels in the messages are not uniform and are matched literally.
    EXPECT_EQ(parseError({"-td_harmbd", "5,11"}),
              transientsKeyError("leccmd:parameterrangef  td_harmbd:2 bwfac 0.000000 10.000000 11.000000"));
    EXPECT_EQ(parseError({"-td_harmbd", "5,1,0.5"}),
              transientsKeyError("leccmd:parameterrangef  -td_harmbd:3 thresh  -1.000000 20.000000 0.500000"));
    EXPECT_EQ(parseError({"-td_harmbd", "101"}), transientsKeyError("leccmd:parameterranged 0 100  -td_harmbd::1  101"));
    EXPECT_EQ(parseError({"-td_harmbd", "5,1,2,2"}), transientsKeyError("leccmd:parameterranged 0 1  -td_harmbd:4 criterion  2"));
    EXPECT_EQ(parseError({"-td_harmbd", "5,1,2,1,1"}),
              transientsKeyError("leccmd:parameterrangef  -td_harmbd:5 coverage  0.000000 1.000000 1.000000"));
    EXPECT_EQ(parseError({"-td_harmbd", "5,1,2,1,0.5,-1"}),
              transientsKeyError("leccmd:parameterrangef  -td_harmbd:6 integration  0.000000 inf -1.000000"));
    // Storage order differs from text order: the numbers 0.2, 0.03 and 4 land in slots 1, 2 and 0.
    auto p = parseWords({"-td_beatpos", "f.txt,0.2,0.03,4"});
    EXPECT_EQ(p->g->analysis1.transParamFile, "f.txt");
    EXPECT_EQ(p->g->analysis1.tdBeatPosValues[0], 4.0f);
    EXPECT_EQ(p->g->analysis1.tdBeatPosValues[1], 0.2f);
    EXPECT_EQ(p->g->analysis1.tdBeatPosValues[2], 0.03f);
    // The text after "::" belongs to the second analysis, so 0.3 goes there while the first keeps
    // its default of 0.1.
    p = parseWords({"-td_beatpos", "f.txt::g.txt,0.3"});
    EXPECT_EQ(p->g->analysis2.transParamFile, "g.txt");
    EXPECT_EQ(p->g->analysis2.tdBeatPosValues[1], 0.3f);
    EXPECT_EQ(p->g->analysis1.tdBeatPosValues[1], 0.1f);
    EXPECT_TRUE(parseWords({"-td_ksc", "1"})->g->analysis1.tdKsc);
    EXPECT_EQ(parseError({"-td_kscx", "1"}), unknownFlagError("-td_kscx"));
    // -td_relax accepts "-1" as a value despite its dash. The relax, minimum and amplitude
    // settings are kept as text, while -td_int, -td_declick and -td_maxkeep are converted to
    // numbers.
    p = parseWords({"-td_relax", "-1", "-td_relaxto", "@2@", "-td_mina", "0.1", "-td_minren", "2", "-td_ampfac", "f",
                    "-td_nosync", "-td_forcerelax", "-td_int", "3", "-td_declick", "0.01", "-td_maxkeep", "0.5"});
    const ParametresAnalyseur& a = p->g->analysis1;
    EXPECT_EQ(a.tdRelax, "-1");
    EXPECT_EQ(a.tdRelaxTo, "@2@");
    EXPECT_EQ(a.tdMinA, "0.1");
    EXPECT_EQ(a.tdMinRen, "2");
    EXPECT_EQ(a.tdAmpFac, "f");
    EXPECT_TRUE(a.tdNoSync && a.tdForceRelax);
    EXPECT_EQ(a.tdInt, 3);
    EXPECT_EQ(a.trClickLen, 0.01f);
    EXPECT_EQ(a.tdMaxKeep, 0.5);
}
