/*
 * Checks the options that steer a run: data input, overlap segments, vector support, threads,
 * normalisation and per-channel settings. Many cases pin down whether the word after an option is
 * its value, the next option or the output name, since that choice decides what the rest of the
 * command line means.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;

TEST(LeccmdRunOptions, ValuesAndRefusals) {
    // The first letter alone selects the input, and its case matters: "Sxyz" marks the first input
    // as data, "s" the second.
    EXPECT_TRUE(parseWords({"-isdata", "Sxyz"})->g->inputIsData);
    EXPECT_TRUE(parseWords({"-isdata", "s"})->g->secondInputIsData);
    EXPECT_EQ(parseError({"-isdata", "x"}), paramError("leccmd::\n", "leccmd:isdataerror"));
    EXPECT_EQ(parseError({"-isdata"}), paramError("leccmd::\n", "leccmd:isdataerror"));
    for (int n : {1, 128}) EXPECT_EQ(parseWords({"-parover", std::to_string(n)})->g->canal2.subSegments, n);
    EXPECT_EQ(parseError({"-parover", "0"}), paramError("leccmd::\n", "leccmd:parameterranged 1 128 -parover 0"));
    EXPECT_EQ(parseError({"-parover", "129"}), paramError("leccmd::\n", "leccmd:parameterranged 1 128 -parover 129"));
    struct Vec { const char* n; bool sse, sse2, simple, simple2; } vecs[] = {
        {"3", false, false, false, false}, {"2", false, false, true, true}, {"1", true, true, false, false},
        {"0", true, true, true, true}};
    for (const Vec& v : vecs) {
        // Starting from level 3, which clears the four flags, shows that a later -nvec switches
        // flags back on: level 0 must end with all four true.
        auto p = parseWords({"-nvec", "3", "-nvec", v.n});
        EXPECT_EQ(p->g->sseSupport, v.sse) << v.n;
        EXPECT_EQ(p->g->sse2Support, v.sse2) << v.n;
        EXPECT_EQ(p->g->sseSimple, v.simple) << v.n;
        EXPECT_EQ(p->g->sse2Simple, v.simple2) << v.n;
    }
    EXPECT_EQ(parseWords({"-mt", "3"})->g->params.threadLimit, 3);
    // "-ramp" is not swallowed as a thread count; -mt falls back to the number of logical CPUs and
    // -ramp is still parsed.
    auto p = parseWords({"-mt", "-ramp"});
    EXPECT_EQ(p->g->params.threadLimit, get_number_of_logical_cpus());
    EXPECT_TRUE(p->g->params.ramp);
    EXPECT_EQ(parseWords({"-mt", "3", "-nmt"})->g->params.threadLimit, 1);
    p = parseWords({"-norm", "0.5"});
    EXPECT_EQ(p->g->outSound.normalize, 1);
    EXPECT_EQ(p->g->outSound.normLevel, 0.5f);
    // The level is optional. "out.wav" is not a number, so it is left over as the output name and
    // the level is 0.
    p = parseWords({"-norm", "out.wav"});
    EXPECT_EQ(p->g->outSound.normLevel, 0.0f);
    EXPECT_STREQ(p->g->params.outputName, "out.wav");
    // Drops output captured so far, so that the comparison below sees just the -nn warning.
    takeCaptured();
    EXPECT_EQ(parseWords({"-norm", "-nn"})->g->outSound.normalize, 0);
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:nnFlag\n");
    EXPECT_EQ(parseError({"-dup", "x"}),
              paramError("leccmd::\n", "-dup effect not supported in this version of tmx, need to replace >> stringstream"));
    EXPECT_EQ(parseError({"-dup", "-x"}), missingError("-dup"));
    EXPECT_EQ(parseError({"-F0.5"}), unknownFlagError("-F0.5"));
    // The mix list splits at its first comma: "a,b,c" gives "a" to the first channel and "b,c" to
    // the second. -F0 fills the first channel, -vuf the second, and -sync_pc both.
    p = parseWords({"-mixlist", "a,b,c", "-F0", "f0.txt", "-vuf", "2000", "-sync_pc", "1", "-numC", "2", "-tirel",
                    "t", "-info", "0", "-meta", "1", "-inplace", "-fCombineMax", "-xp_pipe_anything"});
    EXPECT_EQ(p->g->canal1.mixList, "a");
    EXPECT_EQ(p->g->canal2.mixList, "b,c");
    EXPECT_EQ(p->g->canal1.f0File, "f0.txt");
    EXPECT_EQ(p->g->canal2.vufText, "2000");
    EXPECT_TRUE(p->g->canal1.syncParamChanges && p->g->canal2.syncParamChanges);
    EXPECT_EQ(p->g->channelCount, 2);
    EXPECT_STREQ(p->g->outSound.tirel, "t");
    EXPECT_FALSE(p->g->outSound.info);
    EXPECT_TRUE(p->g->outSound.meta);
    EXPECT_EQ(p->g->outSound.inplace, 1);
    EXPECT_EQ(p->g->combineMode2, 1);
    EXPECT_EQ(parseError({"-sync_pc", "-1"}), missingError("-sync_pc"));
    // Naming a segment file also switches on averaging and text data output, with no further
    // option.
    p = parseWords({"-avseg", "seg.txt"});
    EXPECT_EQ(p->g->averagingSegmentsFile, "seg.txt");
    EXPECT_TRUE(p->g->dataOutput && p->g->dataOutputText);
    EXPECT_EQ(p->g->averaging, 1);
    for (const char* option : {"-numC", "-nvec", "-F0", "-f0", "-Vuf", "-vuf", "-parover", "-mixlist", "-avseg",
                               "-tirel", "-info", "-meta", "-logfile", "-sync_pc"})
        EXPECT_EQ(parseError({option}), missingError(option)) << option;
}
