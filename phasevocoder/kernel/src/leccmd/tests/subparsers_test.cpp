/*
 * Tests the helpers that take apart compound option values: modulation descriptions, voice and age
 * aliases, envelope orders, window names and sound file formats. Some are reached through a full
 * parse and others called directly, which shows their result before any step that leccmd runs
 * after the last option.
 */
#include <gtest/gtest.h>

#include "leccmd/leccmd.h"
#include "leccmd/tests/parse_helpers.h"

using namespace pvtest;
using P = BPF::Point_t;

TEST(LeccmdSubparsers, ModulationDescriptions) {
    // The text is frequency,amplitude,interval, where the first two may be min-max ranges. A
    // single number fills both ends, so "5,20" gives 5, 5, 20, 20, and the interval defaults to
    // 0.2. With a real range the interval counts, so 0 is refused there. Minima must be above zero
    // and not exceed the maxima.
    struct Case {
        const char* text;
        ModulationParams expected;
        const char* error;  // null: accepted
    } cases[] = {
        {"5,20", {5, 5, 20, 20, 0.2}, nullptr},
        {"4-8,10-30,0.5", {4, 8, 10, 30, 0.5}, nullptr},
        {"5,20,0", {5, 5, 20, 20, 0.2}, nullptr},  // fixed modulation: the interval is not read
        {"4-8,10-30,0", {}, "leccmd:mdl-invalid -trmdlp"},
        {"5", {}, "leccmd:mdl-noamp -trmdlp"},
        {"8-4,10", {}, "leccmd:mdl-invalid -trmdlp"},
        {"0,10", {}, "leccmd:mdl-invalid -trmdlp"},
        {"nan,10", {}, "leccmd:mdl-invalid -trmdlp"},
        {"5,0", {}, "leccmd:mdl-invalid -trmdlp"},
        {"5,30-20", {}, "leccmd:mdl-invalid -trmdlp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.error) {
            EXPECT_EQ(parseError({"-trmdlp", c.text}), paramError("leccmd::\n", c.error));
            continue;
        }
        auto p = parseWords({"-trmdlp", c.text});
        const ModulationParams& m = p->g->params.pitchModulation;
        EXPECT_EQ(m.freqMin, c.expected.freqMin);
        EXPECT_EQ(m.freqMax, c.expected.freqMax);
        EXPECT_EQ(m.ampMin, c.expected.ampMin);
        EXPECT_EQ(m.ampMax, c.expected.ampMax);
        EXPECT_EQ(m.interval, c.expected.interval);
        // A pitch modulation also switches on transposition, resampling and the transformation,
        // although no transposition option was given.
        EXPECT_TRUE(p->g->params.transpositionSet && p->g->resampleOn && p->g->params.transform == 1);
    }
    // -trmdle fills the envelope modulation alone; the pitch modulation must stay at zero.
    auto p = parseWords({"-trmdle", "3,4"});
    EXPECT_EQ(p->g->params.envModulation.ampMax, 4);
    EXPECT_EQ(p->g->params.pitchModulation.freqMin, 0);
}

TEST(LeccmdSubparsers, VoiceAgeAliases) {
    // Each unit of -female counts as -12 for the envelope, so 2 gives -24, with an opposite +24 on
    // the plain transposition.
    auto p = parseWords({"-female", "2"});
    EXPECT_EQ(p->g->breakPoints[BP_ENV_TRANSPOSITION].points(), (std::vector<P>{{0, -24}}));
    // After the parse the envelope transposition is added into type 0: 24 - 24.
    EXPECT_EQ(p->g->breakPoints[BP_TRANSPOSITION].points(), (std::vector<P>{{0, 0}}));
    EXPECT_TRUE(p->g->resampleOn);
    // Called directly, the helper shows the two values before they are added together: -1 times
    // -12 gives 12, and the envelope gets -12.
    Globals g(0, nullptr);
    parseTransenvAlias(&g, "-age", -12.0, false, "-1");
    EXPECT_EQ(g.breakPoints[BP_TRANSPOSITION].points(), (std::vector<P>{{0, 12}}));
    EXPECT_EQ(g.breakPoints[BP_ENV_TRANSPOSITION].points(), (std::vector<P>{{0, -12}}));
    // A zero amount must switch nothing on, neither resampling nor transposition.
    p = parseWords({"-male", "0"});
    EXPECT_FALSE(p->g->resampleOn);
    EXPECT_FALSE(p->g->params.transpositionSet);
    // -male refuses a negative amount, whereas -age took -1 above. Errors about the amount itself
    // carry the place "checkpar"; an option with no word after it is reported from leccmd.
    EXPECT_EQ(parseError({"-male", "-1"}), paramError("checkpar::\n", "leccmd:badtransenv -male"));
    EXPECT_EQ(parseError({"-age", "old"}), paramError("checkpar::\n", "leccmd:parametermissing -age"));
    EXPECT_EQ(parseError({"-female"}), missingError("-female"));
}

TEST(LeccmdSubparsers, TrueEnvelopeOrders) {
    // Only a double colon separates the two orders, so a lone ":" stays in the first one as text.
    struct Case { const char* text; const char* order1; const char* order2; } cases[] = {
        {"40::60", "40", "60"}, {"::60", "", "60"}, {"40", "40", ""}, {"40::", "40", ""}, {":", ":", ""},
    };
    for (const Case& c : cases) {
        ParametresAnalyseur a1, a2;
        parseTrueEnvOrder(a1, a2, true, c.text);
        EXPECT_EQ(a1.trueEnvOrder, c.order1) << c.text;
        EXPECT_EQ(a2.trueEnvOrder, c.order2) << c.text;
        // The flag follows the first order alone: with "::60" it stays false even though a second
        // order is given.
        EXPECT_EQ(a1.trueEnvOrderIsF0Max, !a1.trueEnvOrder.empty()) << c.text;
    }
}

TEST(LeccmdSubparsers, WindowNames) {
    // "rect" is an alias that is expanded, while a full name comes back unchanged. Matching is
    // case-sensitive, so "Hanning" is refused below.
    EXPECT_STREQ(checkWindowName("rect"), "rectangular");
    EXPECT_STREQ(checkWindowName("hanning"), "hanning");
    for (const char* bad : {"gauss", "", "Hanning"}) {
        try {
            checkWindowName(bad);
            // Reached only when no exception was thrown, so a wrongly accepted name fails the
            // test.
            ADD_FAILURE() << bad;
        } catch (const tmx_2_99_122::ParameterError& e) {
            EXPECT_EQ(std::string(e.what()), "Tramel::Parameter Error::leccmd::\nwindow:unknown " + std::string(bad));
        }
    }
}

TEST(LeccmdSubparsers, SoundFileFormats) {
    // The first letter picks the file family in either case, and what follows picks the sample
    // format: "a24" is 24-bit integer, "ad" 64-bit float. Unknown sizes or formats do not fail;
    // they warn and fall back, "a12" to 16-bit integer and a bare "r" to 32-bit float.
    struct Case { const char* text; SampSizeE size; SampCodeE code; const char* warning; } cases[] = {
        {"a24", eSize24, eIntSamples, ""},
        {"a", eSize16, eIntSamples, ""},
        {"ad", eSize64, eFloatSamples, ""},
        {"Wfx", eSize32, eFloatSamples, ""},
        {"n8", eSize8, eIntSamples, ""},
        {"A32", eSize32, eIntSamples, ""},
        {"a12", eSize16, eIntSamples, "leccmd:SampleSizeUnknown 12 16"},
        {"i", eSize16, eIntSamples, "leccmd:FilePackUnknown  ZORVO SHORT"},
        {"is", eSize16, eIntSamples, ""},
        {"if", eSize32, eFloatSamples, ""},
        {"r", eSize32, eFloatSamples, "leccmd:FilePackUnknown  RAW FLOAT"},
        {"rs", eSize16, eIntSamples, ""},
        {"s", eSize16, eIntSamples, ""},
        {"x", eSize16, eIntSamples, "leccmd:FileFormatUnknown x"},
        {"", eSize16, eIntSamples, "leccmd:FileFormatUnknown "},
    };
    for (const Case& c : cases) {
        // Starting from 8-bit float makes the 16-bit integer fallback visible: if the function
        // left either output unwritten, those rows would fail.
        SampSizeE size = eSize8;
        SampCodeE code = eFloatSamples;
        int type = 77;
        takeCaptured();
        convertFileFormatString(c.text, &type, &size, &code);
        EXPECT_EQ(size, c.size) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
        // The type argument must come back untouched in every row, warnings included.
        EXPECT_EQ(type, 77);
        EXPECT_EQ(takeCaptured(), c.warning) << c.text;
    }
}
