/*
 * Checks the options that choose inputs, outputs, positions, channels and file patterns, and those
 * that only control the run. Words that do not belong to an option become the output name, so
 * several cases look at outputName to see how a word was understood. Positions exist in samples
 * and in seconds, and the way the number is written decides which of the two is set.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;

TEST(LeccmdIoOptions, OutputNamesInputsAndPositions) {
    auto p = parseWords({"-Afft", "--data_frame"});
    EXPECT_STREQ(p->g->params.outputName, "-");
    EXPECT_TRUE(p->g->wholeFrameOutput);
    EXPECT_FALSE(p->g->synthesisOn);
    EXPECT_EQ(p->g->analysis1.dataType, 1024);
    // A word starting with two dashes names the output after losing the first one: "--" gives "-",
    // and "--out" gives "-out".
    EXPECT_STREQ(parseWords({"--"})->g->params.outputName, "-");
    EXPECT_STREQ(parseWords({"--out"})->g->params.outputName, "-out");
    // "--data_frame" is recognised only as the last word; with another word behind it, it is an
    // unknown option.
    EXPECT_EQ(parseError({"--data_frame", "x"}), unknownFlagError("--data_frame"));
    // The word after "-S" is taken even if it starts with a dash, which makes such file names
    // possible. The name may also be attached, as in "-sother.wav", and naming a second input
    // switches it on.
    p = parseWords({"-S", "-in.wav", "-sother.wav"});
    EXPECT_STREQ(p->g->canal1.name, "-in.wav");
    EXPECT_STREQ(p->g->canal2.name, "other.wav");
    EXPECT_EQ(p->g->secondInputOn, 1);
    EXPECT_EQ(parseError({"-S"}), missingError("-S"));
    // A decimal point or the unit s makes the position a time. The sample field then holds
    // kTwoTo62Int instead of a position, so it must not be used as a sample number.
    p = parseWords({"-B1.5"});
    EXPECT_EQ(p->g->canal1.beginSeconds, 1.5);
    EXPECT_EQ(p->g->canal1.beginSamples, kTwoTo62Int);
    EXPECT_EQ(parseWords({"-B44100"})->g->canal1.beginSamples, 44100);
    EXPECT_EQ(parseWords({"-B2s"})->g->canal1.beginSeconds, 2.0);
    // A number too large for 64 bits is clipped to the largest value rather than refused or
    // wrapped.
    EXPECT_EQ(parseWords({"-e99999999999999999999999"})->g->canal2.endSamples, INT64_MAX);
    EXPECT_EQ(parseError({"-B2x"}), unknownFlagError("-B2x"));
    EXPECT_EQ(parseError({"-Bs"}), unknownFlagError("-Bs"));
    EXPECT_EQ(parseError({"-B"}), missingError("-B"));
}

TEST(LeccmdIoOptions, ChannelsPatternsAndRunControl) {
    // Channels count from 1 on the command line and from 0 in the fields, so "-C2" stores 1. The
    // letter k also makes it the one channel kept for the output.
    auto p = parseWords({"-C2"});
    EXPECT_EQ(p->g->canal1.processedChannel, 1);
    EXPECT_EQ(p->g->dataChannel, 1);
    EXPECT_FALSE(p->g->canal1.oneChannel);
    p = parseWords({"-Ck2"});
    EXPECT_TRUE(p->g->canal1.oneChannel);
    EXPECT_EQ(p->g->outSound.keptChannel, 1);
    // These messages carry a code and a level ahead of the text, so they are written out in full
    // and not built with the helper for parameter errors.
    EXPECT_EQ(parseError({"-C0"}), "17 -42: \n*** ERROR: leccmd:Cflagwithoutnumber\n");
    EXPECT_EQ(parseError({"-c"}), "17 -42: \n*** ERROR: leccmd:cflagwithoutnumber\n");
    EXPECT_EQ(parseWords({"-c3"})->g->canal2.processedChannel, 2);
    EXPECT_EQ(parseError({"-o"}), "17 -42: \n*** ERROR: leccmd:nooutfromchannel2\n");
    // "::" separates the patterns of the two inputs, and "=" starts a comma-separated list of
    // values. An empty value between commas is kept, a comma at the end adds none, and "x=" gives
    // no values. With nothing before "::", the first input keeps the whole text "::b".
    struct Pat { const char* text; const char* p1; std::vector<std::string> v1; const char* p2; } pats[] = {
        {"a::b", "a", {}, "b"}, {"take=1,,3", "take", {"1", "", "3"}, ""}, {"x=", "x", {}, ""},
        {"::b", "::b", {}, "b"}, {"t=1,2,", "t", {"1", "2"}, ""},
    };
    for (const Pat& c : pats) {
        p = parseWords({"-filepat", c.text});
        EXPECT_EQ(p->g->canal1.filePattern, c.p1) << c.text;
        EXPECT_EQ(p->g->canal1.filePatternValues, c.v1) << c.text;
        EXPECT_EQ(p->g->canal2.filePattern, c.p2) << c.text;
    }
    // The output pattern takes its values in the same way as the input patterns.
    p = parseWords({"-ofilepat", "o=a,b"});
    EXPECT_EQ(p->g->outSound.filePattern, "o");
    EXPECT_EQ(p->g->outSound.filePatternValues, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(parseError({"-filepatx", "a"}), unknownFlagError("-filepatx"));
    EXPECT_EQ(parseError({"-filepat"}), missingError("-filepat"));
    p = parseWords({"-memana", "-memfft"});
    EXPECT_EQ(p->g->inputDataKind, 2);
    EXPECT_TRUE(p->g->inputIsData);
    EXPECT_EQ(parseWords({"-memfullfft"})->g->inputDataKind, 1);
    EXPECT_EQ(parseWords({"-vv"})->g->verbose, 1);
    EXPECT_EQ(parseError({"-vx"}), unknownFlagError("-vx"));
    // "-v" alone prints the banner and ends with a true result, leaving verbose at 0; "-vv" is the
    // form that makes the run verbose. The capture is emptied first, so the text found can only
    // come from this parse.
    takeCaptured();
    p = parseWords({"-v"}, true);
    EXPECT_TRUE(p->result);
    EXPECT_EQ(p->g->verbose, 0);
    EXPECT_NE(takeCaptured(), "");  // the banner
    // The option is still accepted, with anything attached to it, and only prints a notice.
    parseWords({"-Jx"});
    EXPECT_EQ(takeCaptured(), "-J flag has been discontinued, will use analysis window instead\n");
}
