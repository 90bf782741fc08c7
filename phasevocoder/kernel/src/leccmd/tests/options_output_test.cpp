/*
 * Checks the requests for an analysis type ("-A", "-a") and for data output ("-O"), along with the
 * options for envelope orders. A request sets a whole group of fields, so each case looks at the
 * ones its argument should change. The words after a request are taken only if their form fits;
 * otherwise they stay for the next option or become the output name. Some outputs depend on other
 * options, so their refusals show only once the whole command line is known. Cases that compare
 * warnings rely on the capture being empty beforehand.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;

namespace {
// Expected text of an error whose message follows a "leccmd::" line.
std::string outputKeyError(const std::string& text) { return paramError("leccmd::\n", text); }
}  // namespace

TEST(LeccmdAnalysisRequests, FftAndEnvelopeTypes) {
    // The form of the argument selects the envelope: a plain number is an LPC order, kept as text,
    // with type 260. A frequency with Hz selects the true envelope with type 267, and a "+" marks
    // the order as an addition, with an optional second parameter after the comma.
    auto p = parseWords({"-Afft", "20"});
    EXPECT_EQ(p->g->analysis1.lpcOrder, "20");
    EXPECT_EQ(p->g->analysis1.envType, 260);
    EXPECT_TRUE(p->g->analysis1.requested);
    EXPECT_EQ(p->g->analysis1.method, "fft");
    p = parseWords({"-Afft", "3000Hz"});
    EXPECT_EQ(p->g->analysis1.envMaxFreq, 3000);
    EXPECT_TRUE(p->g->analysis1.trueEnvelope);
    EXPECT_EQ(p->g->analysis1.envType, 267);
    p = parseWords({"-Afft", "+40,3"});
    EXPECT_EQ(p->g->analysis1.envOrder, 40);
    EXPECT_TRUE(p->g->analysis1.envOrderPlus);
    EXPECT_EQ(p->g->analysis1.envParam2, 3.0f);
    // The next option is not taken as an argument, so "-ramp" still works and the type is the same
    // as with a plain order.
    p = parseWords({"-Afft", "-ramp"});
    EXPECT_TRUE(p->g->params.ramp);
    EXPECT_EQ(p->g->analysis1.envType, 260);
    EXPECT_EQ(parseWords({"-Aced", "800Hz"})->g->analysis1.envMaxFreq, 800);
    p = parseWords({"-Aced", "40"});
    EXPECT_EQ(p->g->analysis1.envOrder, 40);
    EXPECT_EQ(p->g->gabaritMode, 1);
    EXPECT_EQ(p->g->analysis1.envScale2, "");
    // The default order of 30 exists for the first track only; the second needs a number.
    EXPECT_EQ(parseWords({"-Aced"})->g->analysis1.envOrder, 30);
    EXPECT_EQ(parseError({"-aced"}), outputKeyError("Invalid analysis method <ced> selected for analysis in track 2\n"));
    EXPECT_EQ(parseWords({"-aced", "20"})->g->analysis2.envOrder, 20);
    // A method that lacks its number is reported in the same words as a method that does not
    // exist.
    EXPECT_EQ(parseError({"-Afreeze"}), outputKeyError("Invalid analysis method <freeze> selected for analysis in track 1\n"));
    EXPECT_EQ(parseWords({"-Afreeze", "12"})->g->analysis1.freezeCount, 12);
    EXPECT_EQ(parseError({"-Abogus"}), outputKeyError("Invalid analysis method <bogus> selected for analysis in track 1\n"));
    // Each case of the letter fills its own analysis, so both types can stand in one command line.
    p = parseWords({"-Atenv", "50,2.5", "-alpc", "12"});
    EXPECT_TRUE(p->g->analysis1.trueEnvelope);
    EXPECT_EQ(p->g->analysis1.envOrder, 50);
    EXPECT_EQ(p->g->analysis1.envParam2, 2.5f);
    EXPECT_EQ(p->g->analysis2.lpcOrder, "12");
    EXPECT_TRUE(parseWords({"-A-"})->g->input1AsSignal);
    EXPECT_EQ(parseWords({"-Araw"})->g->rawSpectrumMode, 2);
    EXPECT_EQ(parseWords({"-Af0", "50,800"})->g->analysis1.f0Params, "50,800");
}

TEST(LeccmdAnalysisRequests, PeakAndFormantTypes) {
    // The threshold is given in decibels below full scale and stored as a factor: 60 gives
    // 10^(-60/20) = 0.001, and 0 gives 1. The words after it are known by their first letter, n
    // for the number of peaks and w for picW.
    auto p = parseWords({"-Apic", "60", "n20", "w3"});
    EXPECT_FLOAT_EQ(p->g->analysis1.picThreshold, 0.001f);
    EXPECT_EQ(p->g->peakCount, 20);
    EXPECT_EQ(p->g->analysis1.picW, 3);
    EXPECT_EQ(parseWords({"-Apic", "0"})->g->analysis1.picThreshold, 1.0f);
    EXPECT_EQ(parseWords({"-Amask", "weight"})->g->analysis1.maskType, 4);
    EXPECT_EQ(parseError({"-Amask", "nonsense"}), "(none)");  // n starts a peak count
    EXPECT_EQ(parseError({"-Amask", "bogus"}), "17 -42: \n*** ERROR: leccmd:badmasktype\n");
    // "n5" sets both the formant order and the number of peaks, and a plain number after it is the
    // envelope order.
    p = parseWords({"-Aformant_ced", "n5"});
    EXPECT_EQ(p->g->analysis1.formantOrder, 5.0f);
    EXPECT_EQ(p->g->peakCount, 5);
    p = parseWords({"-Aformant_ced", "n5", "12"});
    EXPECT_EQ(p->g->analysis1.envOrder, 12);
    p = parseWords({"-Aformant_tenv", ".5"});
    EXPECT_TRUE(p->g->analysis1.trueEnvelope);
    EXPECT_STREQ(p->g->params.outputName, ".5");  // not consumed
    EXPECT_EQ(parseWords({"-Aformant_lpc", "n4", "24"})->g->analysis1.lpcOrder, "24");
}

TEST(LeccmdDataOutput, LettersAndTheirRefusals) {
    // The mode number selects a fixed set of columns. Mode 3 includes the phase and also switches
    // envP on.
    auto p = parseWords({"-Og3"});
    EXPECT_EQ(p->g->gabaritMode, 3);
    EXPECT_EQ(p->g->dataColumns, "t,amp,phase");
    EXPECT_TRUE(p->g->analysis1.envP);
    EXPECT_TRUE(p->g->gabaritOutput);
    EXPECT_EQ(parseError({"-Og8"}), outputKeyError("leccmd:gabmodeerror -Og8 7"));
    EXPECT_EQ(parseError({"-OS"}), outputKeyError("leccmd:gabmodeerror -OS 8"));
    p = parseWords({"-OS7"});
    EXPECT_TRUE(p->g->wholeFrameOutput);
    EXPECT_EQ(p->g->dataColumns, "");
    // The word after "-Ob" is the data file and the one after that the output. "null" takes the
    // place of the file without naming one, so the pointer stays null.
    p = parseWords({"-Ob", "null", "out"});
    EXPECT_EQ(p->g->dataOutputFile, nullptr);
    EXPECT_STREQ(p->g->params.outputName, "out");
    p = parseWords({"-Ob", "data.txt", "out"});
    EXPECT_STREQ(p->g->dataOutputFile, "data.txt");
    EXPECT_EQ(parseWords({"-Ob:t,amp"})->g->dataColumns, "t,amp");
    // Empties the capture, because the warning below is compared as a whole.
    takeCaptured();
    // Columns are refused for this letter with a warning only: parsing goes on and the column list
    // stays empty.
    EXPECT_EQ(parseWords({"-Of:t"})->g->dataColumns, "");
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:gabaritformaterror\n");
    // The 24 is a sample size in bits, stored as 3 bytes. This form asks for sound, so no analysis
    // data are written, and a following option causes no warning.
    p = parseWords({"-Osa24", "-ramp", "out"});
    EXPECT_EQ(p->g->outSound.sampleSize, 3);
    EXPECT_TRUE(p->g->outSound.enabled);
    EXPECT_FALSE(p->g->analysis1.outputData);
    EXPECT_EQ(takeCaptured(), "");
    // The word straight after the option is neither an option nor the last word, so it is refused
    // by name, and a warning is printed besides the error.
    EXPECT_EQ(parseError({"-Osa", "stray", "out"}), outputKeyError("leccmd:outputfilepos stray"));
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:outputflagskipped\n");
    // The letters are read in turn: f is the number format, 40 the order and n the method. The
    // method n needs an even order, so 41 is refused.
    p = parseWords({"-OLf40n"});
    EXPECT_EQ(p->g->analysis1.lsfOrder, 40);
    EXPECT_EQ(p->g->analysis1.lsfMethod, 2);
    EXPECT_EQ(p->g->dataNumberFormat, 'f');
    EXPECT_EQ(parseError({"-OLf41n"}), outputKeyError("LSF computation: Odd order with Newton's method is not yet implemented\n\n"));
    EXPECT_EQ(parseError({"-OLf40x"}), outputKeyError("LSF computation: Unknown method 'x'\n\n"));
    // All conditions for GCI marks are met here: an F0 file, the true envelope and the algorithm
    // number 1. The marks switch the estimation on in both analyses.
    p = parseWords({"-OGc1", "-F0", "f0.txt", "-Atenv"});
    EXPECT_TRUE(p->g->dataGciMarks && p->g->analysis1.gciEstimation && p->g->analysis2.gciEstimation);
    EXPECT_EQ(p->g->analysis1.gciAlgorithm, 1);
    EXPECT_EQ(p->g->outputFormat, 10);
    EXPECT_EQ(parseError({"-OG3"}), outputKeyError("Selected GCI Algorithm is unknown '3'\n\n"));
    EXPECT_EQ(parseError({"-OGx"}), outputKeyError("Unknown Glottal Pulse estimation modifier 'x'\n\n"));
    EXPECT_EQ(parseWords({"-OGf", "-F0", "x"})->g->dataNumberFormat, 'f');
    // Glottis data need an F0 file, and GCI detection the true envelope.
    EXPECT_EQ(parseError({"-OG"}), outputKeyError("f0 file is necessary for any glottis analysis"));
    EXPECT_EQ(parseError({"-OGc", "-F0", "x"}), outputKeyError("True-env analysis is necessary for GCI detection"));
    EXPECT_EQ(parseError({"-OM3"}), outputKeyError("leccmd:parameterranged 1 2 -OM 3"));
    EXPECT_EQ(parseWords({"-OM2"})->g->averaging, 2);
    // The "-" inside the word sets the sign field to 255, and the letter after it is the number
    // format.
    p = parseWords({"-OF-d"});
    EXPECT_EQ(p->g->dataOutputSign, 255);
    EXPECT_EQ(p->g->dataNumberFormat, 'd');
    EXPECT_EQ(parseError({"-OFx"}), outputKeyError("leccmd:unknowndataformat -OFx"));
    EXPECT_EQ(parseError({"-OZ"}), outputKeyError("leccmd:unknowndataformat -OZ"));
    // The last letter is again the number format; the letters before it choose the transient
    // output mode and the data type.
    p = parseWords({"-OTEd"});
    EXPECT_EQ(p->g->transientOutputMode, 5);
    EXPECT_EQ(p->g->dataNumberFormat, 'd');
    EXPECT_EQ(p->g->analysis1.dataType, 2048);
    EXPECT_EQ(parseWords({"-ONa"})->g->outputFormat, 9);
    EXPECT_TRUE(parseWords({"-OV"})->g->analysis1.vufData);
    EXPECT_EQ(parseWords({"-Ok7"})->g->dataOutputSmallK, 7);
    // A digit after the f is the number of F0 columns, not part of the format.
    EXPECT_EQ(parseWords({"-Of3e"})->g->dataF0Columns, 3);
    // An "-A" type with data defaults after "-O" keeps what "-O" set.
    p = parseWords({"-Og3", "-Af0"});
    EXPECT_TRUE(p->g->gabaritOutput);
    EXPECT_FALSE(p->g->dataOutputText);
}

TEST(LeccmdDataOutput, EnvelopeOrderOptions) {
    // Each pair is split at "::" over the two analyses, and the orders stay text.
    auto p = parseWords({"-lpcorder", "20::30", "-envorder", "40::60", "-output_vuf", "-output_env"});
    EXPECT_EQ(p->g->analysis1.lpcOrder, "20");
    EXPECT_EQ(p->g->analysis2.lpcOrder, "30");
    EXPECT_EQ(p->g->analysis1.trueEnvOrder, "40");
    EXPECT_EQ(p->g->analysis2.trueEnvOrder, "60");
    EXPECT_TRUE(p->g->analysis1.outputVuf && p->g->analysis1.outputEnv);
    // An empty first part leaves the first analysis without an order. "-envf0max" marks its value
    // as a highest F0 rather than as an order.
    p = parseWords({"-lpcorder", "::30", "-envf0max", "300"});
    EXPECT_EQ(p->g->analysis1.lpcOrder, "");
    EXPECT_TRUE(p->g->analysis1.trueEnvOrderIsF0Max);
    for (const char* option : {"-lpcorder", "-envorder", "-envf0max"})
        EXPECT_EQ(parseError({option}), missingError(option)) << option;
}
