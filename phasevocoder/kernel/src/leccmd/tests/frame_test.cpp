/*
 * Checks the command-line parser as a whole: lenient number reading, option matching and shared
 * errors, the build-up of transposition curves, the defaults filled in after the words are read,
 * and the early scan for "-quiet" and "-logfile". Most tests hand a word list to parseWords and
 * inspect the globals it returns, or compare the text from parseError. Several touch state shared
 * by the whole process, namely the captured messages, the quiet flag, the error file and the
 * current folder. They restore or empty it themselves, so that later tests start from a known
 * state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"
#include "testsupport/tempfile.h"
#include "tmx/callbacks.h"
#include "tmx/messages.h"

using namespace pvtest;
using P = BPF::Point_t;

namespace {

std::vector<P> points(Parsed& p, BPTypeE type) { return p.g->breakPoints[type].points(); }

// Runs the body with a file of the given name and content in a fresh current folder.
template <class F>
void inTempFolder(const std::string& name, const std::string& content, F body) {
    const auto old = std::filesystem::current_path();
    // The process id in the name keeps test programs running at the same time out of each other's
    // folders.
    const auto dir = std::filesystem::temp_directory_path() / ("leccmd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the body opens the file.
    std::ofstream(dir / name) << content;
    std::filesystem::current_path(dir);
    try {
        body();
    } catch (...) {
        // The old folder is restored before the removal: a current folder cannot be deleted on
        // some systems, and later relative paths would point into nothing. The same order applies
        // on the normal way out.
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
        throw;
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

}  // namespace

TEST(LeccmdNumbers, LenientReadingSaturates) {
    using leccmd_numbers::leadingInt;
    using leccmd_numbers::leadingReal;
    // Reading skips blanks, takes at most one sign and stops at the first character that is not a
    // digit. No digits at all give 0, and values beyond the int range stick at its ends instead of
    // wrapping, so 2147483648 reads as 2147483647.
    struct { const char* text; int expected; } ints[] = {
        {"42", 42}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"12.9", 12},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN}, {"--5", 0},
    };
    for (const auto& c : ints) EXPECT_EQ(leadingInt(c.text), c.expected) << c.text;
    // "nan" and "inf" read as 0 and overflow stops at the largest double, so option code gets a
    // finite number from any of these texts. "3,4" stops at the comma, which lets comma lists be
    // read item by item without cutting the string.
    struct { const char* text; double expected; } reals[] = {
        {"1.5e2Hz", 150}, {" -.25", -0.25}, {"nan", 0}, {"inf", 0}, {"x1", 0}, {"0x10", 0},
        {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX}, {"3,4", 3},
    };
    for (const auto& c : reals) EXPECT_EQ(leadingReal(c.text), c.expected) << c.text;
    // This test looks at the characters used, not at a single number: a list with commas, blanks
    // and signs passes, a letter such as x does not.
    EXPECT_TRUE(leccmd_numbers::isNumericText("1.5e-3, +2"));
    EXPECT_FALSE(leccmd_numbers::isNumericText("1.5x"));
    // Narrowing clamps to the largest float instead of producing infinity.
    EXPECT_EQ(leccmd_numbers::toFloat(1e300), FLT_MAX);
}

TEST(LeccmdFrame, CommandAloneAndHelpStopTheParse) {
    takeCaptured();
    Globals g(0, nullptr);
    const char* alone[] = {"/usr/bin/tmx"};
    // A true result tells the caller to stop, which holds for the bare command as well as for the
    // help options below.
    EXPECT_TRUE(leccmd(1, alone, &g, false));
    EXPECT_NE(takeCaptured().find("leccmd:usagehelp"), std::string::npos);
    // Words after "-h" or "-psn" are not parsed, and the completion steps do not run.
    for (const char* stop : {"-h", "-hp", "-psn"}) {
        // "-transx" is an unknown flag, so a parse that got as far as reading it would raise an
        // error.
        auto p = parseWords({stop, "-transx"});
        EXPECT_TRUE(p->result) << stop;
        // The value -1 is the unset state; completion would have replaced it, as the defaults test
        // shows with 7.
        EXPECT_EQ(p->g->osControl.synthOversampling, -1.0) << stop;
    }
    EXPECT_EQ(parseError({"-psnx"}), unknownFlagError("-psnx"));
    auto p = parseWords({"-trans", "10"}, true);
    EXPECT_TRUE(p->result);
}

TEST(LeccmdFrame, MatchingAndSharedErrors) {
    // Covers a missing value, words that merely start like an option, and a file name that is not
    // the last word. "-resWxyz" fails exactly like "-resW" because that entry matches by prefix,
    // and it carries the type and code of a fatal message, not the parameter error's.
    struct Case { std::vector<std::string> words; std::string error; } cases[] = {
        {{"-trans"}, missingError("-trans")},
        {{"-transx", "5"}, unknownFlagError("-transx")},
        {{"-td_kscx", "1"}, unknownFlagError("-td_kscx")},
        {{"-9nosuchoption"}, unknownFlagError("-9nosuchoption")},
        {{"out", "-trans", "5"}, paramError("leccmd::\n", "leccmd:outputfilepos out")},
        {{"-resWxyz"}, "17 -42: \n*** ERROR: leccmd:reswindow\n"},
        {{"-resW"}, "17 -42: \n*** ERROR: leccmd:reswindow\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.words), c.error) << c.words[0];
    // Words longer than "-sh_rand" and "-sh_ovmod" go on to the letter s: the second input's name.
    EXPECT_STREQ(parseWords({"-sh_randx"})->g->canal2.name, "h_randx");
    EXPECT_STREQ(parseWords({"-sh_ovmodx"})->g->canal2.name, "h_ovmodx");
    auto p = parseWords({"-trans", "5", "result.wav"});
    EXPECT_STREQ(p->g->params.outputName, "result.wav");
    // Without an option for it, the thread limit is completed to the number of logical processors.
    EXPECT_EQ(p->g->params.threadLimit, get_number_of_logical_cpus());
    EXPECT_GE(get_number_of_logical_cpus(), 1);
}

TEST(LeccmdFrame, TranspositionValuesAccumulate) {
    auto p = parseWords({"-trans", "200", "-trans", "100"});
    // Repeated options add up at the same time point: 200 + 100 = 300.
    EXPECT_EQ(points(*p, BP_TRANSPOSITION), (std::vector<P>{{0, 300}}));
    EXPECT_TRUE(p->g->params.transpositionSet);
    EXPECT_TRUE(p->g->resampleOn);
    EXPECT_EQ(p->g->params.transform, 1);
    p = parseWords({"-trans", "-100"});
    EXPECT_EQ(points(*p, BP_TRANSPOSITION), (std::vector<P>{{0, -100}}));
    // "-transke" is added into the main transposition after the parse.
    p = parseWords({"-transke", "100"});
    EXPECT_EQ(points(*p, BP_ENV_TRANSPOSITION), (std::vector<P>{{0, 100}}));
    EXPECT_EQ(points(*p, BP_TRANSPOSITION), (std::vector<P>{{0, 100}}));
    EXPECT_TRUE(p->g->transEnvelope);
    p = parseWords({"-trans", "50", "-transenv", "30"});
    // "-transenv 30" adds 30 to the main curve and stores -30 in the envelope curve. The
    // completion then adds the envelope curve in, so 50 + 30 - 30 leaves the 50 of "-trans".
    EXPECT_EQ(points(*p, BP_TRANSPOSITION), (std::vector<P>{{0, 80 - 30}}));  // step 15 adds type 2 (-30)
    EXPECT_EQ(points(*p, BP_ENV_TRANSPOSITION), (std::vector<P>{{0, -30}}));
    p = parseWords({"-transnc", "7"});
    EXPECT_EQ(points(*p, BP_TRANSPOSITION_NC), (std::vector<P>{{0, 7}}));
    // This variant resamples without requesting a transformation, unlike the other transposition
    // options above.
    EXPECT_EQ(p->g->params.transform, 0);
}

TEST(LeccmdFrame, TranspositionFilesIncludingPlusSign) {
    // The file name could also be read as the number 5. The file wins, and a plain number given
    // afterwards is added to each of its points: 100 and 200 become 110 and 210.
    inTempFolder("+5", "0 100\n1 200\n", [] {
        auto p = parseWords({"-trans", "+5", "-trans", "10"});
        EXPECT_EQ(points(*p, BP_TRANSPOSITION), (std::vector<P>{{0, 110}, {1, 210}}));
        p = parseWords({"-transenv", "+5"});
        // The envelope option stores its curve with the sign turned round, for files just as for
        // numbers.
        EXPECT_EQ(points(*p, BP_ENV_TRANSPOSITION), (std::vector<P>{{0, -100}, {1, -200}}));
        EXPECT_TRUE(p->g->params.transpositionSet);
    });
    // A missing file is the break-point reader's error, not a number.
    EXPECT_NE(parseError({"-trans", "+5"}), "(none)");
}

TEST(LeccmdFrame, FileOrNumberSelectors) {
    Globals g(0, nullptr);
    fileornumber("3", 'D', &g);
    fileornumber("2", 'D', &g);
    // Dilations multiply where transpositions add: 3 * 2 = 6.
    EXPECT_EQ(g.breakPoints[BP_DILATION].points(), (std::vector<P>{{0, 6}}));
    fileornumber(" name", 'D', &g);  // a blank-led text is not read
    EXPECT_EQ(g.breakPoints[BP_DILATION].points(), (std::vector<P>{{0, 6}}));
    try {
        // For an unknown selector a number is an error, whereas other text, tried below, only
        // draws a warning.
        fileornumber("5", 'x', &g);
        FAIL();
    } catch (const tmx_2_99_122::ParameterError& e) {
        EXPECT_STREQ(e.what(), "Tramel::Parameter Error::fileornumber::\nleccmd:unexpectednumber 5");
    }
    takeCaptured();
    fileornumber("file", 'x', &g);
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:notstring\n");
}

TEST(LeccmdFrame, TranspositionModeTwo) {
    auto p = parseWords({"-trans", "100", "-transmo", "2"});
    // Mode 2 hands the transposition to the analysis, so resampling and transformation are
    // switched off again, although "-trans" had switched them on.
    EXPECT_EQ(p->g->params.transform, 0);
    EXPECT_FALSE(p->g->resampleOn);
    EXPECT_EQ(p->g->analysis1.transpositionMode, 2);
    p = parseWords({"-transnc", "100", "-transmo", "2"});
    // The separate "-transnc" curve still needs resampling, so mode 2 does not switch it off here.
    EXPECT_TRUE(p->g->resampleOn);
    for (auto [value, mode] : {std::pair{"5", 1}, {"0", 0}, {"2", 2}, {"-1", 1}})
        EXPECT_EQ(parseWords({"-transmo", value})->g->analysis1.transpositionMode, mode) << value;
}

TEST(LeccmdFrame, CompletionDefaults) {
    auto p = parseWords({"-ramp"});
    // These defaults depend on the other options: plain parsing completes the synthesis
    // oversampling to 7, while "-shape 2" below brings it to 6.
    EXPECT_EQ(p->g->osControl.synthOversampling, 7.0);
    EXPECT_EQ(p->g->synthSkipOversampling, 10.0);
    EXPECT_EQ(p->g->canal1.maxWindowSamples, 1024);
    EXPECT_EQ(points(*p, BP_WINDOW1), (std::vector<P>{{0, 0}}));
    p = parseWords({"-shape", "2"});
    EXPECT_EQ(p->g->osControl.synthOversampling, 6.0);
    // The transposition encoding: transformations need phases.
    EXPECT_EQ(parseWords({"-trans", "1"})->g->analysis1.dataType, 2048);
    EXPECT_EQ(parseWords({"-ramp"})->g->analysis1.dataType, 256);
    // Source and filter (a second input multiplied in): both analyses deliver amplitude and
    // phase, from which their envelopes are estimated; the cross mixer keeps its own rule, a
    // single input keeps the complex default.
    for (const char* mixer : {"-Gmul", "-Gamul", "-Gpmul"}) {
        auto sf = parseWords({"-Imem", "-imem", "-Afft", "-atenv", "1,2", mixer});
        EXPECT_EQ(sf->g->analysis1.dataType, 512) << mixer;
        EXPECT_EQ(sf->g->analysis2.dataType, 512) << mixer;
    }
    EXPECT_EQ(parseWords({"-Imem", "-imem", "-Gcross"})->g->analysis1.dataType, 1024);
    // The mixer option alone changes nothing; without a second input the ordinary default stays.
    EXPECT_EQ(parseWords({"-Imem", "-Afft", "-Gmul"})->g->analysis1.dataType, 256);
}

TEST(LeccmdPrescan, QuietAndLogFile) {
    const char* quiet[] = {"tmx", "-trans", "5", "-quiet"};
    leccmd_initverb(4, quiet);
    EXPECT_NE(tmx_internal::l_quiet.load(), 0);
    // The quiet flag belongs to the process, so it is cleared before it can silence later tests.
    unset_quiet();
    const std::string unknown = "Tramel::Parameter Error::leccmd_initverb::\nleccmd:unknownflag : ";
    // The early scan accepts its two options only as whole words, and "-logfile" needs a name
    // after it: both the end of the list and a following option count as a missing name.
    struct Case { std::vector<const char*> words; std::string error; } cases[] = {
        {{"tmx", "-quietly"}, unknown + "-quietly\n\n"},
        {{"tmx", "-logfiles", "x"}, unknown + "-logfiles\n\n"},
        {{"tmx", "-logfile"}, "Tramel::Parameter Error::leccmd_initverb::\nleccmd:logfile"},
        {{"tmx", "-logfile", "-trans"}, "Tramel::Parameter Error::leccmd_initverb::\nleccmd:logfile"},
    };
    for (const Case& c : cases) {
        try {
            leccmd_initverb(static_cast<int>(c.words.size()), c.words.data());
            ADD_FAILURE() << c.words[1];
        } catch (const tmx_2_99_122::ParameterError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
    // None of the refused lists may leave the quiet flag set behind it.
    EXPECT_EQ(tmx_internal::l_quiet.load(), 0);
    TempFile log("");
    const char* logged[] = {"tmx", "-logfile", log.c_str(), "-quietx-is-not-seen-as-a-value"};
    // The word after the log file's name is examined as an option of its own, and since it only
    // begins like "-quiet" it is refused.
    EXPECT_THROW(leccmd_initverb(4, logged), tmx_2_99_122::ParameterError);
    const char* good[] = {"tmx", "-logfile", log.c_str(), "out"};
    leccmd_initverb(4, good);
    // Errors go back to stderr while the temporary file still exists, before its object ends with
    // the test.
    set_errorfile("stderr");
    // The main parse skips the file name.
    auto p = parseWords({"-logfile", log.c_str(), "-quiet"});
    // The output name is still the default, which shows that the log file's name was not mistaken
    // for an output file.
    EXPECT_STREQ(p->g->params.outputName, "stdout");
}
