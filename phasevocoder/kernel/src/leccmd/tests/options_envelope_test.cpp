/*
 * Checks how the envelope options cut their argument into values and spread them over the two
 * analyses. Most arguments are cut twice: "::" parts the first analysis from the second, and
 * commas part the items within each. Values mostly stay text, so the expected results are strings,
 * and an item that is not given comes out as an empty string or as a default. The second test
 * covers options whose result depends on a suffix, on another option or on whether the next word
 * can be taken as an argument.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;

TEST(LeccmdEnvelopeOptions, RecordAndItemSplits) {
    // The first half has two items, "0.8" and "1", and the second item raises glottalFlag. The
    // second half has only "1.2", so its flag stays down.
    auto p = parseWords({"-envrd", "0.8,1::1.2"});
    EXPECT_EQ(p->g->analysis1.glottisRd, "0.8");
    EXPECT_TRUE(p->g->analysis1.glottalFlag);
    EXPECT_EQ(p->g->analysis2.glottisRd, "1.2");
    EXPECT_FALSE(p->g->analysis2.glottalFlag);
    // An empty item keeps its place, so 0.04 lands in the third parameter and not in the second.
    p = parseWords({"-envgl", "0.6,,0.04"});
    EXPECT_EQ(p->g->analysis1.glottalParam1, "0.6");
    EXPECT_EQ(p->g->analysis1.glottalParam2, "");
    EXPECT_EQ(p->g->analysis1.glottalParam3, "0.04");
    EXPECT_EQ(p->g->analysis2.glottalParam1, "");
    // A repeated option overwrites only the items it brings: "z" replaces "a", while "b", "c" and
    // the flag raised by the fourth item survive. The fifth item, "extra", causes no error.
    p = parseWords({"-envgl", "a,b,c,1,extra", "-envgl", "z"});
    EXPECT_EQ(p->g->analysis1.glottalParam1, "z");
    EXPECT_EQ(p->g->analysis1.glottalParam2, "b");
    EXPECT_EQ(p->g->analysis1.glottalParam3, "c");
    EXPECT_TRUE(p->g->analysis1.glottalFlag);
    // "-envrd_par" is the exception to the cutting: its argument is kept whole, with comma and
    // "::".
    p = parseWords({"-envglnew", "1,2,3::4,5", "-envrdnew", "1.5::0.9", "-envrd_par", "a,b::c", "-envglmrk", "1"});
    EXPECT_EQ(p->g->analysis1.glottalNewParam3, "3");
    EXPECT_EQ(p->g->analysis2.glottalNewParam1, "4");
    EXPECT_EQ(p->g->analysis2.glottalNewParam2, "5");
    EXPECT_EQ(p->g->analysis1.glottalRdNew, "1.5");
    EXPECT_EQ(p->g->analysis2.glottalRdNew, "0.9");
    EXPECT_EQ(p->g->analysis1.rdEstimationParams, "a,b::c");
    EXPECT_TRUE(p->g->analysis1.gciEstimation && p->g->analysis2.gciEstimation);
    // A single value goes to both analyses. An empty first part gives the first analysis 513
    // rather than a copy of the second's 5.
    struct Mo { const char* text; int mode1, mode2; } modes[] = {{"1::5", 1, 5}, {"::5", 513, 5}, {"4", 4, 4}};
    for (const Mo& m : modes) {
        p = parseWords({"-envmo", m.text});
        EXPECT_EQ(p->g->analysis1.trueEnvMode, m.mode1) << m.text;
        EXPECT_EQ(p->g->analysis2.trueEnvMode, m.mode2) << m.text;
    }
}

TEST(LeccmdEnvelopeOptions, ScalingPhaseAndErrors) {
    // The suffix selects the scaling mode, and a number after its comma sets envScaleDl, which is
    // 700 when no number is given. Mode and number reach both analyses.
    auto p = parseWords({"-envscal-dl,350", "2"});
    EXPECT_EQ(p->g->analysis1.envScaleMode, 3);
    EXPECT_EQ(p->g->analysis2.envScaleDl, 350.0f);
    EXPECT_EQ(p->g->analysis1.envScale, "2");
    EXPECT_EQ(p->g->analysis1.envScale2, "1");  // no envelope type: completed with 1
    EXPECT_EQ(p->g->analysis2.envScale2, "1");
    EXPECT_EQ(parseWords({"-envscal-dl", "2"})->g->analysis1.envScaleDl, 700.0f);
    EXPECT_EQ(parseWords({"-envscal-ml", "2"})->g->analysis2.envScaleMode, 2);
    // Only the first analysis has an envelope type here, so its second scale is completed with 0
    // while the other still gets 1.
    p = parseWords({"-Atenv", "-envscal", "2"});
    EXPECT_EQ(p->g->analysis1.envScale2, "0");
    EXPECT_EQ(p->g->analysis2.envScale2, "1");
    // An explicit second item wins over the completion: the first analysis takes 5. With the
    // suffix "-no" the second analysis gets 0, where the run above gave it 1.
    p = parseWords({"-Atenv", "-envscal-no", "2,5"});
    EXPECT_EQ(p->g->analysis1.envScale2, "5");
    EXPECT_EQ(p->g->analysis2.envScale2, "0");
    // A suffix must match in full, so "nox" is as unknown as "xx".
    EXPECT_EQ(parseError({"-envscal-xx", "2"}), unknownFlagError("-envscal-xx"));
    EXPECT_EQ(parseError({"-envscal-nox", "2"}), unknownFlagError("-envscal-nox"));
    // The message names the option without its suffix.
    EXPECT_EQ(parseError({"-envscal-ml"}), missingError("-envscal"));
    // The argument is optional and is taken only if its parts are 0, 1 or empty. "1::2" and "2" do
    // not qualify: the option then acts as if it stood alone, switching both analyses on, and the
    // word becomes the output name. "stdout" is the name when no word is left for it.
    struct Ph { std::vector<std::string> words; bool env1, env2; std::string output; } phases[] = {
        {{"-envp"}, true, true, "stdout"},
        {{"-envp", "0"}, false, false, "stdout"},
        {{"-envp", "1::0"}, true, false, "stdout"},
        {{"-envp", "::1"}, false, true, "stdout"},
        {{"-envp", "0::"}, false, false, "stdout"},
        {{"-envp", "1::2"}, true, true, "1::2"},
        {{"-envp", "2"}, true, true, "2"},
    };
    for (const Ph& c : phases) {
        p = parseWords(c.words);
        EXPECT_EQ(p->g->analysis1.envP, c.env1) << c.words.back();
        EXPECT_EQ(p->g->analysis2.envP, c.env2) << c.words.back();
        EXPECT_STREQ(p->g->params.outputName, c.output.c_str()) << c.words.back();
    }
    // With a second input and the multiply mixer, the second analysis follows the mixer.
    p = parseWords({"-envp", "0", "-imem"});
    EXPECT_FALSE(p->g->analysis2.envP);
    EXPECT_EQ(parseError({"-envf0sc", "2.5"}),
              paramError("leccmd::\n", "leccmd:parameterrangef -envf0sc 0.000000 2.000000 2.500000"));
    // The upper limit 2 is itself allowed. Text that is no number is read as 0, which lies within
    // the range, so no error follows.
    EXPECT_EQ(parseWords({"-envf0sc", "2"})->g->analysis1.envF0Scale, 2.0f);
    EXPECT_EQ(parseWords({"-envf0sc", "abc"})->g->analysis1.envF0Scale, 0.0f);
    EXPECT_EQ(parseError({"-envpx"}), unknownFlagError("-envpx"));
    // "-envp" is left out of this list because it may stand without an argument.
    for (const char* option : {"-envglmrk", "-envglnew", "-envrd_par", "-envrdnew", "-envrd", "-envgl", "-envmo",
                               "-envf0sc"})
        EXPECT_EQ(parseError({option}), missingError(option)) << option;
}
