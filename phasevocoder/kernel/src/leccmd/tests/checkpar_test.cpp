/*
 * Feeds option words through the parser and then through checkpar, and compares the outcome with
 * what is expected. One test goes through a table of near-identical word lists, of which one is
 * accepted and the other refused with an exact error text. The other test looks at the fields
 * checkpar completes or corrects in the globals and at the warnings it prints. Those warnings
 * collect in a shared capture that takeCaptured reads and empties, so the order of the calls
 * matters: text left by one case would show up in the next comparison.
 */
#include <gtest/gtest.h>

#include "leccmd/checkpar.h"
#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;

namespace {

// The parse result owns the globals, so it is returned for the caller to inspect after checkpar
// has changed them. Exceptions from either step pass through.
std::unique_ptr<Parsed> checked(const std::vector<std::string>& words) {
    auto p = parseWords(words);
    checkpar(p->g.get());
    return p;
}

// Folds the exception's type, code and text into one string, so a single comparison covers all
// three. Catching the base class means that refusals raised during the parse are reported as well
// as those of checkpar.
std::string checkError(const std::vector<std::string>& words) {
    try {
        checked(words);
    } catch (const tmx_2_99_122::TMXError& e) {
        return std::to_string(e.getType()) + " " + std::to_string(e.getCode()) + ": " + e.what();
    }
    return "(none)";
}

// Builds the expected text for an error raised in checkpar itself. The last table row names
// another place, "leccmd", and therefore calls paramError directly.
std::string refused(const std::string& text) { return paramError("checkpar::\n", text); }

}  // namespace

TEST(Checkpar, EveryRefusalAndAVectorItLetsThrough) {
    // The window rows turn on step times stretch, which must stay below the window of 1024
    // samples. A step of 256 with dilation 3 gives 768 and passes, dilation 4 gives 1024 and is
    // refused. Transposition multiplies in as well: with dilation 2, 1200 cents double the stretch
    // to 4, while 1100 cents make it about 3.78, or 966 samples. In time units, 20 ms times 2
    // already fills a 40 ms window.
    struct Case {
        const char* rule;
        // Stays as close as possible to the refused list, so that the difference between the two
        // points at the rule under test.
        std::vector<std::string> accepted;
        std::vector<std::string> refusedVector;
        // The whole message, including the numbers filled in, so a change in the order or format
        // of the arguments fails the row too.
        std::string error;
    } cases[] = {
        {"1 in place", {"-inplace"}, {"-inplace", "out.wav"}, refused("leccmd:inplaceandoutputfile out.wav")},
        {"3 memory step", {"-S-", "-Inum"}, {"-Imem", "-Sin.wav"}, refused("leccmd:callbackiowfile")},
        {"4 shift type", {"-Idep", "f.txt", "128"}, {"-Ibogus", "f.txt"}, refused("leccmd:badshifttype1")},
        {"5 shift type 2", {"-idep", "f.txt"}, {"-ibogus", "f.txt"}, refused("leccmd:badshifttype2")},
        {"7 step in samples", {"-Afft", "-Z", "-I256", "-D3"}, {"-Afft", "-Z", "-I256", "-D4"},
         refused("leccmd:shift>windowsize 1024 256.000000 4.000000 256.000000")},
        {"7 step with transposition", {"-Afft", "-Z", "-I256", "-D2", "-trans", "1100"},
         {"-Afft", "-Z", "-I256", "-D2", "-trans", "1200"},
         refused("leccmd:shift>windowsize 1024 256.000000 4.000000 256.000000")},
        {"7 step in seconds", {"-Afft", "-Z", "-I10ms", "-M40ms"}, {"-Afft", "-Z", "-I20ms", "-M40ms", "-D2"},
         refused("leccmd:shifts>windowsizes 20.000000 2.000000 40.000000 20.000000")},
        {"7 stretch of the window's length", {"-Afft", "-Z", "-I1", "-D1000"}, {"-Afft", "-Z", "-I1", "-D1024"},
         refused("leccmd:stretch>windowsize 1024 1024.000000")},
        {"7 stretch beyond any number", {"-Afft", "-Z", "-I1", "-trans", "1000"}, {"-Afft", "-Z", "-I1", "-trans", "1.3e6"},
         refused("leccmd:stretchbeyond 1300000.000000 1.000000")},
        {"7 synthesis from sound", {"-Afft", "-Z"}, {"-Z"}, refused("leccmd:synthfromsnd1")},
        {"7 second input", {"-Afft", "-afft", "-Z", "-sb.wav"}, {"-Afft", "-Z", "-sb.wav"},
         refused("leccmd:synthfromsnd2")},
        {"8 data input 1", {"-isdata", "S", "-Z"}, {"-isdata", "S", "-Afft", "-Z"}, refused("leccmd:analysiswithdataU")},
        {"8 data input 2", {"-Afft", "-isdata", "s", "-Z", "-sb"}, {"-Afft", "-isdata", "s", "-afft", "-Z", "-sb"},
         refused("leccmd:analysiswithdataD")},
        {"12 sound format with data", {"-Afft", "-Z", "-Osa"}, {"-Afft", "-Osa"}, refused("leccmd:dataoutputsndrequest")},
        {"13 data with synthesis", {"-Afft", "-Z"}, {"-Afft", "-Z", "-Ob"}, refused("leccmd:sndoutputdatarequest -Ob")},
        {"13 data of an analysis with synthesis", {"-Afft", "-Z"}, {"-Z", "-Af0", "fm5000"},
         refused("leccmd:sndoutputdatarequest -Af0")},
        {"14 channel of data 1", {"-isdata", "S", "-Z"}, {"-isdata", "S", "-Z", "-C2"}, refused("leccmd:Cflagana")},
        {"14 channel of data 2", {"-Afft", "-isdata", "s", "-sb", "-Z"}, {"-Afft", "-isdata", "s", "-sb", "-Z", "-c2"},
         refused("leccmd:cflagana")},
        {"18 sound and analysis", {"-sb"}, {"-Afft", "-sb"}, refused("leccmd:mixsndandanalysis")},
        {"20 data with transposition", {"-Afft"}, {"-Afft", "-transnc", "100"}, refused("leccmd:analysedatafromaudio")},
        {"21 dilation without analysis", {"-Afft", "-Z", "-D2"}, {"-D2"}, refused("leccmd:nodilationwithanalysisdata")},
        {"22 dilation", {"-Afft", "-Z", "-D0.01"}, {"-Afft", "-Z", "-D0"}, refused("leccmd:baddilate")},
        {"23 mixer without input 2", {"-Afft", "-afft", "-sb", "-Gadd", "-Z"}, {"-Afft", "-Gadd", "-Z"},
         refused("leccmd:cannotmix")},
        {"25 dilation without synthesis", {"-Afft", "--data_frame"}, {"-Atenv", "-D2"}, refused("leccmd:dilimpossible")},
        {"28 frames and averaging", {"-Afft", "--data_frame"}, {"-Afft", "-OM1", "--data_frame"},
         paramError("leccmd::\n", "leccmd:framenoaverage")},
    };
    for (const Case& c : cases) {
        // Puts the row's label into a failure message, as every row runs through the same two
        // expectations.
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(checkError(c.accepted), "(none)");
        EXPECT_EQ(checkError(c.refusedVector), c.error);
    }
}

TEST(Checkpar, CompletionsAndWarnings) {
    // Defaults: one sound input read in consecutive windows.
    auto p = checked({"-ramp"});
    EXPECT_EQ(p->g->canal1.kind, "num-num");
    // Without an analysis the step equals the window, so consecutive windows neither overlap nor
    // leave gaps.
    EXPECT_EQ(p->g->canal1.stepSamples, 1024);
    EXPECT_FALSE(p->g->canal1.autoIncrement);
    EXPECT_EQ(p->g->canal1.frameAnalysis, 0);
    // Analysis and synthesis: the step follows the oversampling.
    p = checked({"-Afft", "-Z"});
    // An eighth of the 1024-sample window; with "-oversamp 4" below, the step becomes 1024 / 4 =
    // 256.
    EXPECT_EQ(p->g->canal1.stepSamples, 128);
    EXPECT_TRUE(p->g->canal1.autoIncrement);
    p = checked({"-Afft", "-Z", "-oversamp", "4"});
    EXPECT_EQ(p->g->canal1.stepSamples, 256);
    p = checked({"-S-", "-Afft", "-Z"});
    EXPECT_EQ(p->g->canal1.kind, "num-mem");
    // Fields no option reaches alone.
    auto refusal = [](const std::vector<std::string>& words, auto change) {
        // Parses valid words first and then alters the globals by hand, which reaches checks that
        // no word list triggers. Only ParameterError is caught, so an exception of another type
        // fails the test instead of passing for a refusal.
        auto q = parseWords(words);
        change(*q->g);
        try {
            checkpar(q->g.get());
        } catch (const tmx_2_99_122::ParameterError& e) {
            return std::string(e.what());
        }
        return std::string("(none)");
    };
    const std::string place = "Tramel::Parameter Error::checkpar::\n";
    EXPECT_EQ(refusal({"-S-"}, [](Globals& g) { g.canal1.valueType = "pos"; }), place + "leccmd:badshifttype1");
    // The same value type was refused with "-S-" just above, so the check depends on the input as
    // well as on the type.
    EXPECT_EQ(refusal({"-ramp"}, [](Globals& g) { g.canal1.valueType = "pos"; }), "(none)");
    EXPECT_EQ(refusal({"-ramp"}, [](Globals& g) { g.canal1.valueType = "hz"; g.canal1.source = "x"; }),
              place + "leccmd:badwindowtype1");
    EXPECT_EQ(refusal({"-ramp"}, [](Globals& g) { g.canal2.valueType = "x"; }), place + "leccmd:badwindowtype2");
    EXPECT_EQ(refusal({"-Afft", "-afft", "-sb", "-Z"}, [](Globals& g) { g.analysis2.method = "mask"; }),
              place + "leccmd:nomaskch2");
    EXPECT_EQ(refusal({"-isdata", "S", "-Z"}, [](Globals& g) { g.analysis1.method = "f0"; }), place + "leccmd:synthesimp");
    EXPECT_EQ(refusal({"-Afft", "-afft", "-sb", "-Z"}, [](Globals& g) { g.params.mixerKind = 0x303; }),
              place + "leccmd:badmixtype");
    // Drops what the cases so far have printed, since the next comparison expects exactly one
    // warning.
    takeCaptured();
    // Analysis without synthesis becomes data output on the first channel.
    p = checked({"-Afft", "-C2"});
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:nosynthesis\n");
    EXPECT_TRUE(p->g->analysis1.outputData);
    // Channels count from 1 on the command line and from 0 in the field, so "-C2" is stored as 1.
    EXPECT_EQ(p->g->canal1.processedChannel, 1);  // a channel given without keep stays
    p = checked({"-Afft"});
    // With no channel option at all, checkpar chooses channel 0 and marks it as if it had been
    // given.
    EXPECT_TRUE(p->g->canal1.channelGiven);
    EXPECT_EQ(p->g->canal1.processedChannel, 0);
    takeCaptured();
    p = checked({"-Afft", "-Ck2"});
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:keepchannelana\n\n*** WARNING: leccmd:nosynthesis\n");
    // Keeping a channel makes no sense for data output, so the kept channel moves to dataChannel
    // and the sound side is reset to -1.
    EXPECT_EQ(p->g->dataChannel, 1);
    EXPECT_EQ(p->g->outSound.keptChannel, -1);
    p = parseWords({"-Afft", "-Z"});
    p->g->analysis1.method = "lpc";  // "-Alpc" also asks for data, which synthesis refuses
    checkpar(p->g.get());
    // The unusable method is replaced with a warning and the run goes on, in contrast to the
    // refusals in the table.
    EXPECT_EQ(p->g->analysis1.method, "fft");
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:nolpc\n");
    p = checked({"-Amask", "-Ob"});
    // A mask analysis written with "-Ob" switches synchronisation off for both analyses, although
    // only the first was requested; with "-OF" below, the first keeps it.
    EXPECT_TRUE(p->g->analysis1.noSync && p->g->analysis2.noSync);
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:normalistionexpected\n");
    p = checked({"-Amask", "-OF"});
    EXPECT_FALSE(p->g->analysis1.noSync);
    takeCaptured();
    // The mixer decides the analysis types.
    p = checked({"-Afft", "-alpc", "-sb", "-Gcross", "-Z"});
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:mixcrosslpc2\n");
    // The cross mixer warns about the second analysis but leaves its method alone.
    EXPECT_EQ(p->g->analysis2.method, "lpc");
    EXPECT_EQ(p->g->params.xValue, 0);
    p = checked({"-Afft", "-a", "-sb", "-Z"});
    // A bare "-a" names no method and is completed to "fft".
    EXPECT_EQ(p->g->analysis2.method, "fft");
    p = checked({"-Areasfft", "-atenv", "-sb", "-Gmul", "-Z"});
    // With "-Gmul" the first method is replaced by "fft", whereas the envelope method of the
    // second input is kept.
    EXPECT_EQ(p->g->analysis1.method, "fft");
    EXPECT_EQ(p->g->analysis2.method, "tenv");
    EXPECT_EQ(takeCaptured(), "\n*** WARNING: leccmd:mixmullpc\n");
    p = checked({"-Afft", "-afft", "-sb", "-Gadd", "-Z"});
    // An ordinary mix of two fft analyses must stay silent; the comparison works because the
    // previous case emptied the capture.
    EXPECT_EQ(takeCaptured(), "");
    p = checked({"-Afft", "-Z", "-envgl", "0.6"});
    EXPECT_EQ(takeCaptured(), "leccmd:envgl_not_used");  // the catalogue text is the format itself
    EXPECT_EQ(p->g->params.input1UFlag, 1);
    // "-U" clears a flag that is otherwise completed to 1, as the expectation before this one
    // shows.
    EXPECT_EQ(checked({"-Afft", "-Z", "-U"})->g->params.input1UFlag, 0);
}
