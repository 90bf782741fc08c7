/*
 * Checks the options that set up the analysis frames: FFT size, window, step, sample rate, clock
 * and transient handling. An upper-case letter addresses the first input and its lower-case twin
 * the second, and the value may often be attached to the letter or follow as the next word. A time
 * is stored either as samples or as seconds depending on its unit, and the field not used stays 0.
 * Some cases combine options, because the second input can take over settings of the first.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"
#include "testsupport/tempfile.h"

using namespace pvtest;
using P = BPF::Point_t;

namespace {
// Expected text of an error whose message follows a "leccmd::" line.
std::string framesKeyError(const std::string& text) { return paramError("leccmd::\n", text); }
}  // namespace

TEST(LeccmdFrameOptions, FftSizes) {
    auto p = parseWords({"-N", "2048"});
    EXPECT_EQ(p->g->analysis1.fftSize, 2048);
    EXPECT_EQ(p->g->analysis1.fftOversampling, -1);
    EXPECT_EQ(p->g->analysis2.fftOversampling, -1);
    // A negative size is accepted when attached to the letter. As a word of its own, "-5" looks
    // like an option, so "-N" is then reported as lacking its argument.
    EXPECT_EQ(parseWords({"-N-5"})->g->analysis1.fftSize, -5);
    // "-Np" sets the oversampling for both analyses and leaves the size at 0, while "-N" with a
    // size leaves the oversampling at -1.
    p = parseWords({"-Np2"});
    EXPECT_EQ(p->g->analysis1.fftOversampling, 2);
    EXPECT_EQ(p->g->analysis2.fftOversampling, 2);
    EXPECT_EQ(p->g->analysis1.fftSize, 0);
    EXPECT_EQ(parseWords({"-n512"})->g->analysis2.fftSize, 512);
    // A given size of input 1 is copied to a second input without its own.
    EXPECT_EQ(parseWords({"-N1024", "-Imem"})->g->analysis2.fftSize, 0);
    EXPECT_EQ(parseWords({"-N1024", "-imem"})->g->analysis2.fftSize, 1024);
    EXPECT_EQ(parseWords({"-isdata", "S"})->g->analysis1.fftSize, -1);
    // A refused size is quoted as it was typed: the whole word "-N0" when attached, and just "0"
    // when it came as a separate word.
    struct Case { std::vector<std::string> words; std::string error; } cases[] = {
        {{"-N", "-5"}, missingError("-N")},
        {{"-N"}, missingError("-N")},
        {{"-N0"}, framesKeyError("leccmd:wrongfftsize -N0")},
        {{"-Nx"}, framesKeyError("leccmd:wrongfftsize -Nx")},
        {{"-N", "0"}, framesKeyError("leccmd:wrongfftsize 0")},
        {{"-Np-1"}, framesKeyError("leccmd:wrongfftsize -Np-1")},
        {{"-Np", "x"}, missingError("-Np")},
        {{"-n0"}, framesKeyError("leccmd:wrongfftsize -n0")},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.words), c.error) << c.words[0];
}

TEST(LeccmdFrameOptions, WindowSizes) {
    // A plain number is a count of samples. With the unit s or ms it is a time in seconds, so
    // "0.04s" and "40ms" give the same window.
    struct Case { const char* word; double samples, seconds; } cases[] = {
        {"-M2048", 2048, 0}, {"-M0.04s", 0, 0.04}, {"-M40ms", 0, 0.04}, {"-M.5s", 0, 0.5},
    };
    for (const Case& c : cases) {
        auto p = parseWords({c.word});
        EXPECT_DOUBLE_EQ(p->g->canal1.windowSeconds, c.seconds) << c.word;
        EXPECT_EQ(p->g->canal1.windowSamples, c.samples) << c.word;
        // Without a file the window function holds the seconds.
        EXPECT_EQ(p->g->breakPoints[BP_WINDOW1].points().back().value, p->g->canal1.windowSeconds);
    }
    // The word after "auto" is optional: another option is left alone and the parameters stay
    // empty, while "lo,hi" is stored as it stands.
    auto p = parseWords({"-Mauto", "-ramp"});
    EXPECT_EQ(p->g->canal1.autoWindow, 1);
    EXPECT_EQ(p->g->canal1.autoWindowParams, "");
    p = parseWords({"-mauto", "lo,hi"});
    EXPECT_EQ(p->g->canal2.autoWindowParams, "lo,hi");
    // Text that is neither a size nor "auto" names a file of time and value pairs, here a window
    // growing from 0.02 to 0.08 seconds. The largest value, 0.08, becomes maxWindowSeconds.
    TempFile file("0 0.02\n1 0.08\n");
    p = parseWords({std::string("-M") + file.c_str()});
    EXPECT_EQ(p->g->breakPoints[BP_WINDOW1].points(), (std::vector<P>{{0, 0.02}, {1, 0.08}}));
    EXPECT_EQ(p->g->canal1.windowSamples, 0);  // the function's maximum is above 0
    EXPECT_EQ(p->g->canal1.maxWindowSeconds, 0.08);
    // parseError() gives "(none)" when parsing succeeds, so this asks for some error without
    // fixing its wording.
    EXPECT_NE(parseError({"-Mno-such-file"}), "(none)");
}

TEST(LeccmdFrameOptions, Steps) {
    // A step given in samples switches the automatic increment off; "-Inum" without a number,
    // further down, falls back to 32 samples with the increment on.
    auto p = parseWords({"-I256"});
    EXPECT_EQ(p->g->canal1.stepSamples, 256);
    EXPECT_EQ(p->g->canal1.stepSeconds, 0);
    EXPECT_FALSE(p->g->canal1.autoIncrement);
    EXPECT_DOUBLE_EQ(parseWords({"-I10ms"})->g->canal1.stepSeconds, 0.01);
    EXPECT_EQ(parseWords({"-Inum", "128"})->g->canal1.stepSamples, 128);
    p = parseWords({"-Inum", "-ramp"});
    EXPECT_EQ(p->g->canal1.stepSamples, 32);
    EXPECT_TRUE(p->g->canal1.autoIncrement);
    // An input from memory has no file, so its name becomes "-" and the field source tells where
    // the data come from.
    p = parseWords({"-Imem", "64"});
    EXPECT_STREQ(p->g->canal1.name, "-");
    EXPECT_EQ(p->g->canal1.source, "mem");
    p = parseWords({"-imem", "5ms"});
    EXPECT_EQ(p->g->secondInputOn, 1);
    EXPECT_DOUBLE_EQ(p->g->canal2.stepSeconds, 0.005);
    // The shift file is followed by an optional step, which must be a whole number of samples.
    p = parseWords({"-Idep", "shift.txt", "128"});
    EXPECT_EQ(p->g->canal1.source, "dep");
    EXPECT_EQ(p->g->canal1.shiftFile, "shift.txt");
    EXPECT_EQ(p->g->canal1.stepSamples, 128);
    EXPECT_EQ(p->g->canal1.beginSeconds, 0);  // a shift file spans the whole input
    p = parseWords({"-Idep", "shift.txt", "1.5"});  // 1.5 is not taken: it becomes the output name
    EXPECT_EQ(p->g->canal1.stepSamples, 0);
    EXPECT_STREQ(p->g->params.outputName, "1.5");
    // The digit at the end of the key tells the input, 1 for "-I" and 2 for "-i". A step of zero
    // is refused with or without a unit, and a word starting with "-" or "+" is not accepted as a
    // shift file.
    struct Case { std::vector<std::string> words; std::string error; } cases[] = {
        {{"-I0"}, framesKeyError("leccmd:zshift1")},
        {{"-i0ms"}, framesKeyError("leccmd:zshift2")},
        {{"-Inum", "0"}, framesKeyError("leccmd:zshift1")},
        {{"-Idep", "-x"}, framesKeyError("leccmd:shift1")},
        {{"-idep", "+x"}, framesKeyError("leccmd:shift2")},
        {{"-idep"}, framesKeyError("leccmd:shift2")},
        {{"-I"}, framesKeyError("leccmd:shift1")},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.words), c.error) << c.words[0];
}

TEST(LeccmdFrameOptions, RatesClocksWindowsAndTransients) {
    auto p = parseWords({"-R44100", "-r22050"});
    EXPECT_EQ(p->g->canal1.sampleRate, 44100);
    EXPECT_TRUE(p->g->input1RateGiven && p->g->input2RateGiven);
    // The two refusals differ: 0.5 is reported as a missing argument, while 1e-3 is read as 0.001
    // and fails the lower limit of 1.
    EXPECT_EQ(parseError({"-R0.5"}), missingError("-R"));
    EXPECT_EQ(parseError({"-r1e-3"}), framesKeyError("leccmd:parameterrangef -r 1.000000 768000.000000 0.001000"));
    // Without a number, and also with 0, the clock falls back to 0.1. A unit is not accepted here,
    // so "-t2s" is an unknown option.
    EXPECT_DOUBLE_EQ(parseWords({"-t"})->g->canal1.clockValue, 0.1);
    EXPECT_DOUBLE_EQ(parseWords({"-t2"})->g->canal1.clockValue, 2.0);
    EXPECT_DOUBLE_EQ(parseWords({"-t0"})->g->canal1.clockValue, 0.1);
    EXPECT_FLOAT_EQ(parseWords({"-T0.5"})->g->outSound.clockValue, 0.5f);
    EXPECT_EQ(parseError({"-t2s"}), unknownFlagError("-t2s"));
    EXPECT_FALSE(parseWords({"-U"})->g->canal1.centreOnStart);
    EXPECT_FALSE(parseWords({"-u"})->g->canal2.centreOnStart);
    EXPECT_EQ(parseError({"-Ux"}), unknownFlagError("-Ux"));
    // A short form is stored as the full window name. In the error the name appears without the
    // option letter.
    EXPECT_EQ(parseWords({"-Wrect"})->g->analysis1.windowName, "rectangular");
    EXPECT_EQ(parseWords({"-wblackman"})->g->analysis2.windowName, "blackman");
    EXPECT_EQ(parseError({"-Wgauss"}), framesKeyError("window:unknown gauss"));
    // "-P0" switches the preservation off again, whereas "-Pn" leaves what an earlier "-P3" set.
    EXPECT_TRUE(parseWords({"-P3"})->g->analysis1.preserveTrans);
    EXPECT_FALSE(parseWords({"-P3", "-P0"})->g->analysis1.preserveTrans);
    EXPECT_TRUE(parseWords({"-P3", "-Pn"})->g->analysis1.preserveTrans);
    EXPECT_EQ(parseError({"-Px"}), framesKeyError("leccmd:notnumber -Px"));
    // The transient switch chooses the encoding of a transformation's analysis.
    EXPECT_EQ(parseWords({"-trans", "5", "-Pn"})->g->analysis1.dataType, 1024);
    // The argument is read as an integer, so reading stops at the "e" and "1e3" gives 1, not 1000.
    EXPECT_EQ(parseWords({"-winn", "1e3"})->g->winnValue1, 1);
    EXPECT_EQ(parseError({"-winn", "0"}), framesKeyError("leccmd:parameterranged 1 0 -winn 0"));
    EXPECT_EQ(parseError({"-winn", "abc"}), missingError("-winn"));
    EXPECT_EQ(parseError({"-winnx"}), framesKeyError("window:unknown innx"));  // the letter w takes longer words
}
