/*
 * Checks -oversamp and the shape and random-phase options of the synthesis. Oversampling runs from
 * a table in which a row either names the expected error or lists the resulting values. The
 * remaining tests take one value at a time, at the limits and just past them.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;

TEST(LeccmdTranspositionOptions, Oversampling) {
    // The text reads analysis/start,synthesis/start,skip. A missing start copies its own
    // oversampling, so "8,4" starts at 8 and 4; a missing synthesis part copies the analysis pair,
    // so "8/4" gives 8, 4, 8, 4. The default skip follows the analysis value: 10.64 for 8, even
    // with synthesis at 4, and 6 for 4. "nan" is read as 0 and fails the lower limit.
    struct Case {
        const char* text;
        double a, start, synth, synthStart, skip;
        std::string error;
    } cases[] = {
        {"8", 8, 8, 8, 8, 10.64, ""},
        {"8/4", 8, 4, 8, 4, 10.64, ""},
        {"4", 4, 4, 4, 4, 6.0, ""},
        {"8/4,,12", 8, 4, 8, 4, 12, ""},
        {"8,4", 8, 8, 4, 4, 10.64, ""},
        {"8/4,4/2,5", 8, 4, 4, 2, 5, ""},
        {"8,1.5,3", 8, 8, 1.5, 1.5, 3, ""},
        {"8,16", 0, 0, 0, 0, 0, "refused to set synthesizer oversampling larger than analyzer oversampling"},
        {"1", 0, 0, 0, 0, 0, "leccmd:parameterrangef -oversamp 2.000000 64.000000 1.000000"},
        {"65", 0, 0, 0, 0, 0, "leccmd:parameterrangef -oversamp 2.000000 64.000000 65.000000"},
        {"nan", 0, 0, 0, 0, 0, "leccmd:parameterrangef -oversamp 2.000000 64.000000 0.000000"},
        {"8/9", 0, 0, 0, 0, 0,
         "refuse to set analyzer oversampling for startup larger than standard analyzer oversampling"},
        {"8,1.4", 0, 0, 0, 0, 0, "leccmd:parameterrangef -oversamp x,minsynt,x 1.500000 64.000000 1.400000"},
        {"8/8,4/5", 0, 0, 0, 0, 0,
         "refuse to set synthesizer oversampling for startup larger than standard  synthesizer oversampling"},
        {"8,,2.9", 0, 0, 0, 0, 0, "leccmd:parameterrangef -oversamp x,syntskip 3.000000 64.000000 2.900000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // In refused rows the numeric columns are placeholders; skipping on keeps them from being
        // compared.
        if (!c.error.empty()) {
            EXPECT_EQ(parseError({"-oversamp", c.text}), paramError("leccmd::\n", c.error));
            continue;
        }
        auto p = parseWords({"-oversamp", c.text});
        const Globals::OSControl& os = p->g->osControl;
        EXPECT_EQ(os.oversampling, c.a);
        EXPECT_EQ(os.startOversampling, c.start);
        EXPECT_EQ(os.synthOversampling, c.synth);
        EXPECT_EQ(os.synthStartOversampling, c.synthStart);
        EXPECT_DOUBLE_EQ(p->g->synthSkipOversampling, c.skip);
    }
}

TEST(LeccmdTranspositionOptions, SynthesisValuesAndRanges) {
    // Zero, powers of two and negative numbers are accepted. 1073741824 is 2^30, the largest power
    // of two a 32-bit int can hold.
    for (const char* ok : {"0", "1", "2", "4", "8", "-5", "1073741824"})
        EXPECT_EQ(parseWords({"-shape", ok})->g->params.shape, leccmd_numbers::leadingInt(ok)) << ok;
    // Positive numbers that are not powers of two are refused. The expected text goes through
    // leadingInt as well, so the test does not depend on how 99999999999, too big for 32 bits, is
    // converted.
    for (const char* bad : {"3", "6", "12", "1073741825", "2147483647", "99999999999"})
        EXPECT_EQ(parseError({"-shape", bad}),
                  paramError("leccmd::\n", "leccmd:parametershape " + std::to_string(leccmd_numbers::leadingInt(bad))))
            << bad;
    for (int n : {0, 3}) EXPECT_EQ(parseWords({"-sh_ovmod", std::to_string(n)})->g->params.shOvMod, n);
    EXPECT_EQ(parseError({"-sh_ovmod", "-1"}), paramError("leccmd::\n", "leccmd:parameterranged 0 3 -sh_ovmod -1"));
    EXPECT_EQ(parseError({"-sh_ovmod", "4"}), paramError("leccmd::\n", "leccmd:parameterranged 0 3 -sh_ovmod 4"));
    EXPECT_EQ(parseWords({"-sh_ampsumth", "1"})->g->params.shAmpSumTh, 1.0f);
    EXPECT_EQ(parseError({"-sh_ampsumth", "1.5"}),
              paramError("leccmd::\n", "leccmd:parameterrangef -sh_ampsumth 0.000000 1.000000 1.500000"));
    // The value is scaled by 1000 when stored: 11.025 becomes 11025.
    EXPECT_EQ(parseWords({"-rnd_ff", "11.025"})->g->params.randomMaxFreq, 11025.0f);
    takeCaptured();
    // The older option writes the same field on another scale, 0.5 giving 11025, and it also
    // prints a warning, which the next check looks for.
    EXPECT_EQ(parseWords({"-rnd_nfbp", "0.5"})->g->params.randomMaxFreq, 11025.0f);
    EXPECT_NE(takeCaptured().find("-rnd_nfbp will soon be removed"), std::string::npos);
    // The whole word must be a number: "0.3x" counts as a missing value, while "1e-1" is accepted.
    EXPECT_EQ(parseError({"-rnd_stval", "0.3x"}), missingError("-rnd_stval"));
    EXPECT_EQ(parseWords({"-rnd_stval", "1e-1"})->g->params.randomStartValue, 0.1f);
    EXPECT_EQ(parseError({"-rnd_vufke", "yes"}), missingError("-rnd_vufke"));
    // An explicit 0 for -rnd_vufke leaves the switch false but still sets randomVufKeGiven, which
    // lets later code tell it from an absent option. -resM takes a negative value.
    auto p = parseWords({"-rnd_vufke", "0", "-sh_rand", "@3@", "-resS", "90", "-resM", "-200", "-rnd_sin", "0.5",
                         "-rnd_voi", "0.25", "-rnd_calcpoly", "-rnd_force", "-force_orig_phases", "-ramp",
                         "-sh_intth", "0.5"});
    const Parametres& r = p->g->params;
    EXPECT_FALSE(r.randomVufKe);
    EXPECT_TRUE(r.randomVufKeGiven);
    EXPECT_STREQ(r.shapeRand, "@3@");
    EXPECT_EQ(r.resS, 90);
    EXPECT_EQ(r.resM, -200);
    EXPECT_EQ(r.rndSin, 0.5f);
    EXPECT_EQ(r.rndVoi, 0.25f);
    EXPECT_TRUE(r.rndCalcPoly && r.rndForce && r.forceOrigPhases && r.ramp);
    EXPECT_EQ(r.shIntTh, 0.5f);
    for (const char* option : {"-resS", "-resM", "-rnd_sin", "-rnd_voi", "-sh_rand", "-transmo", "-oversamp"})
        EXPECT_EQ(parseError({option}), missingError(option)) << option;
}
