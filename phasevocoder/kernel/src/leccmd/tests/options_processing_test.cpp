/*
 * Runs leccmd on short argument vectors and checks the Globals it fills with filters, mixer, gain,
 * dilation and resampling settings. Accepted vectors go through parseWords, refused ones through
 * parseError, which folds exception kind, code and text into one string to compare.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;
using P = BPF::Point_t;

namespace {
std::string processingKeyError(const std::string& text) { return paramError("leccmd::\n", text); }
}  // namespace

TEST(LeccmdProcessingOptions, FiltersAndAveraging) {
    // The three options append to one list in command-line order. -Ffshift takes "-200" as its
    // value despite the dash, whereas -Fbande below refuses "-x" as a file name.
    auto p = parseWords({"-Fbande", "a.txt", "-Fbande", "b.txt", "-Ffshift", "-200"});
    ASSERT_EQ(p->g->filters1.size(), 3u);
    EXPECT_EQ(p->g->filters1[0].fileName, "a.txt");
    EXPECT_EQ(p->g->filters1[1].fileName, "b.txt");
    EXPECT_EQ(p->g->filters1[2].fileName, "-200");
    EXPECT_EQ(p->g->filters1[2].typeText, "fshift");
    EXPECT_EQ(parseError({"-Fbande", "-x"}), "17 -42: \n*** ERROR: leccmd:needfilterfile1\n");
    EXPECT_EQ(parseError({"-fbande"}), "17 -42: \n*** ERROR: leccmd:needfilterfile2\n");
    EXPECT_EQ(parseError({"-Ffft", "x"}), unknownFlagError("-Ffft"));
}

TEST(LeccmdProcessingOptions, MixerValuesEffectsAndRequests) {
    auto p = parseWords({"-Gadd", "x.txt", "out"});
    EXPECT_STREQ(p->g->params.upperXFile, "x.txt");
    EXPECT_EQ(p->g->mixFileGiven, 1);
    EXPECT_EQ(p->g->params.mixerKind, 769);
    // The last word "out" is kept as the output name, so crossFile stays null.
    p = parseWords({"-Gcross", "out"});
    EXPECT_EQ(p->g->params.crossFile, nullptr);
    EXPECT_STREQ(p->g->params.outputName, "out");
    EXPECT_EQ(parseError({"-Gmul", "m.txt", "out"}), processingKeyError("leccmd:mixaddfromfile m.txt"));
    EXPECT_EQ(parseError({"-Gbogus"}), processingKeyError("leccmd:unknow_mixer bogus"));
    EXPECT_TRUE(parseWords({"-Gmul"})->g->mixRequested);
    EXPECT_EQ(parseWords({"-X0.5"})->g->params.upperXValue, 0.5);
    EXPECT_EQ(parseWords({"-x-.5"})->g->params.xValue, -0.5);
    // A leading plus is not read as a number: "+2" is stored as a file name, while "0.5" and "-.5"
    // become values.
    EXPECT_STREQ(parseWords({"-X+2"})->g->params.upperXFile, "+2");
    EXPECT_STREQ(parseWords({"-q"})->g->params.qFile, "");
    EXPECT_FLOAT_EQ(parseWords({"-ggain", "0.3"})->g->params.gainValue, 0.3f);
    p = parseWords({"-ggain", "g.txt"});
    EXPECT_STREQ(p->g->params.ampModArg, "g.txt");
    EXPECT_EQ(p->g->effectFileGiven, 1);
    p = parseWords({"-gtremolo", "scie", "t.txt"});
    EXPECT_EQ(p->g->params.tremoloType, 2);
    EXPECT_STREQ(p->g->params.ampModArg, "t.txt");
    EXPECT_EQ(p->g->ampModOn, 1);
    EXPECT_EQ(parseError({"-ggain"}), missingError("-ggain"));
    // Repeated dilations multiply into one point at time 0: 2 * 3 = 6, not a second point and not
    // the last value alone.
    p = parseWords({"-D2", "-D3"});
    EXPECT_EQ(p->g->breakPoints[BP_DILATION].points(), (std::vector<P>{{0, 6}}));
    EXPECT_EQ(p->g->params.transform, 1);
    // Dilation keeps the transformation on in spectral-domain transposition.
    EXPECT_EQ(parseWords({"-D2", "-transmo", "2"})->g->params.transform, 1);
    p = parseWords({"-H48000"});
    EXPECT_EQ(p->g->params.resampleRate, 48000);
    EXPECT_TRUE(p->g->resampleOn && p->g->resampleRequested);
    EXPECT_TRUE(parseWords({"-H48000", "-transmo", "2"})->g->resampleOn);
    EXPECT_EQ(parseError({"-Hx"}), unknownFlagError("-Hx"));
    EXPECT_EQ(parseError({"-H"}), missingError("-H"));
    EXPECT_EQ(parseWords({"-Z"})->g->synthesisOn, 1);
    EXPECT_EQ(parseError({"-Zx"}), unknownFlagError("-Zx"));
}
