// The user vocabulary of the phase-vocoder layer as a patch meets it: messages and creation
// attributes sent to the test classes, checked by what the console and the message outlet show
// and by what the record holds (values, flag bits, dirty marks, re-initialisation requests).

#include "maxtmx/maxtmx_testfixture.h"

#include "tmx/tmx_cross.h"
#include "tmx/tmx_transform_interface.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace tmx_2_99_122;

namespace {

// Adds scripted conversations to the shared fixture: a message goes in, and the lines it caused
// are compared before the next one is sent. Steps of a script act on the same object, so each one
// starts from the state its predecessors left, and moving a step can change what later ones print.
class MaxtmxVocabularyTest : public MaxtmxFixture {
protected:
    struct Step {
        std::string message;
        // An empty list is a check too: the message must print nothing at all.
        std::vector<std::string> lines;  // console and outlet lines, in order
    };
    // Sends each step's message and compares what it printed.
    void play(MaxtmxTestObject* x, const std::vector<Step>& steps)
    {
        // Drops what creation or earlier messages printed, so the first step is compared with its
        // own lines only.
        take();
        for (const Step& step : steps) {
            send(x, step.message);
            // take() empties the collection, so a line is charged to the step that caused it. A
            // mismatch is recorded and the script goes on, which can make later steps fail as a
            // consequence.
            EXPECT_EQ(take(), step.lines) << "after \"" << step.message << "\"";
        }
    }
    static std::string attrAttr(t_object* x, const char* attr, const char* name)
    {
        long ac = 0;
        t_atom* av = nullptr;
        if (object_attr_attr_getvalueof(x, gensym(attr), gensym(name), &ac, &av) != MAX_ERR_NONE)
            return "<none>";
        std::string text = maxsdk::host::formatAtoms(ac, av);
        // The host allocated the atoms for the caller, so they are released here once they have
        // been turned into text.
        sysmem_freeptr(av);
        return text;
    }
};

// A macro rather than a function, so that the prefix joins the literal at compile time. The prefix
// names the mode 4 class, so these two fit scripts played on make(4, ...) objects only.
#define MAXTMX_ERR(text) "error maxtmx.test4: " text
#define MAXTMX_WARN(text) "warn maxtmx.test4: " text

TEST_F(MaxtmxVocabularyTest, TranspositionSettersClampRefuseAndAnswerTheirQueries)
{
    MaxtmxTestObject* x = make(4, "1 256");
    ASSERT_NE(x, nullptr);
    // Clamping works on the number as given and truncation follows: 63.9 is reported as below 64,
    // while 512.7 silently becomes 512. "transpose 2000" prints no second warning because the
    // range has not changed since 6000 was reported. "maxtrans -5" changes the range to 0 .. 0, so
    // the stored 300 is reported again. The refused oversampling factors follow from the division:
    // 64 / 0.75 is 85.3333, and 48 / 0.75 is exactly the limit of 64.
    play(x, {
        // Transposition: clamped, switched by symbols, the amount kept while off. Beyond the
        // range the blocks apply its nearest end: told once per range.
        {"transpose 6000",
         {MAXTMX_ERR("argument transpose too big (set to 4800.000000)"),
          MAXTMX_WARN("transpose 4800 lies outside mintrans -1200 and maxtrans 1200: 1200 cents are applied")}},
        {"gettranspose", {"outlet 0: transpose 4800."}},
        {"transpose 2000", {}},
        {"gettranspose", {"outlet 0: transpose 2000."}},
        {"transpose off", {}},
        {"gettranspose", {"outlet 0: transpose off"}},
        {"transpose 300", {}},
        {"gettranspose", {"outlet 0: transpose off"}},
        {"getenable-transpose", {"outlet 0: enable-transpose 0"}},
        {"transpose on", {}},
        {"gettranspose", {"outlet 0: transpose 300."}},
        {"transpose foo", {MAXTMX_ERR("invalid argument for transpose")}},
        {"transpose", {MAXTMX_ERR("missing argument for transposition")}},
        {"enable-transpose maybe", {MAXTMX_ERR("missing or invalid argument for enable-transpose")}},
        {"mintrans 100", {MAXTMX_ERR("argument mintrans too big (set to 0.000000)")}},
        {"getmintrans", {"outlet 0: mintrans 0."}},
        {"mintrans foo", {MAXTMX_ERR("missing or invalid argument for mintrans")}},
        {"maxtrans -5",
         {MAXTMX_ERR("argument maxtrans too small (set to 0.000000)"),
          MAXTMX_WARN("transpose 300 lies outside mintrans 0 and maxtrans 0: 0 cents are applied")}},
        {"maxtrans 6000", {MAXTMX_ERR("argument maxtrans too big (set to 4800.000000)")}},
        {"getmaxtrans", {"outlet 0: maxtrans 4800."}},
        {"transmode freq", {}},
        {"gettransmode", {"outlet 0: transmode freq"}},
        {"transmode bar", {MAXTMX_ERR("invalid argument 'bar' for transmode")}},
        {"transmode 1", {MAXTMX_ERR("missing or invalid argument for transmode")}},
        {"gettransmode", {"outlet 0: transmode freq"}},
        // Feature switches answer "on" or "off".
        {"transients 1", {}},
        {"gettransients", {"outlet 0: transients on"}},
        {"transients maybe", {MAXTMX_ERR("missing or invalid argument for transients")}},
        {"shapeinv yes", {}},
        {"getshapeinv", {"outlet 0: shapeinv on"}},
        {"stereopres 0.7", {}},  // truncated: off
        {"getstereopres", {"outlet 0: stereopres off"}},
        {"stereopres", {MAXTMX_ERR("missing or invalid argument for stereopres")}},
        {"sinmode additive", {}},
        {"getsinmode", {"outlet 0: sinmode additive"}},
        {"sinmode foo", {MAXTMX_ERR("invalid argument 'foo' for sinusoids remix mode")}},
        {"sinmode", {MAXTMX_ERR("missing or invalid argument for remix")}},
        // The analysis geometry.
        {"fftover 2048",
         {"post maxtmx.test4: note that the FFT size argument has been changed to a frequency oversampling factor = "
          "log2(FFTsize/windowsize)",
          MAXTMX_ERR("argument frequency oversampling too big (set to 3.000000)")}},
        {"getfftover", {"outlet 0: fftover 3"}},
        {"fftover -1", {MAXTMX_ERR("argument frequency oversampling too small (set to 0.000000)")}},
        {"windowsize 63.9", {MAXTMX_ERR("argument window size too small (set to 64.000000)")}},
        {"windowsize 512.7", {}},
        {"getwindowsize", {"outlet 0: windowsize 512"}},
        {"windowsize foo", {MAXTMX_ERR("missing or invalid argument for windowsize")}},
        {"oversamp 3.5", {}},
        {"getoversamp", {"outlet 0: oversamp 3.5"}},
        // Clamped to the range, then refused: the transposing kernel takes factors up to 48.
        {"oversamp 100",
         {MAXTMX_ERR("argument oversamp too big (set to 64.000000)"),
          MAXTMX_ERR("oversamp 64 refused: option -oversamp x,syntskip accepts values from 3 to 64, not 85.3333 (the "
                     "transposing kernel's synthesis skip is oversamp / 0.75, so oversamp takes up to 48); oversamp "
                     "stays 3.5")}},
        {"oversamp 48.5",
         {MAXTMX_ERR("oversamp 48.5 refused: option -oversamp x,syntskip accepts values from 3 to 64, not 64.6667 (the "
                     "transposing kernel's synthesis skip is oversamp / 0.75, so oversamp takes up to 48); oversamp "
                     "stays 3.5")}},
        {"getoversamp", {"outlet 0: oversamp 3.5"}},
        {"oversamp 48", {}},
        {"getoversamp", {"outlet 0: oversamp 48."}},
        {"oversamp", {MAXTMX_ERR("missing or invalid argument for oversamp")}},
        // The channel count is fixed at creation.
        {"channels 4", {MAXTMX_ERR("channels are fixed at creation (1)")}},
        {"getchannels", {"outlet 0: channels 1"}},
        {"channels 300", {MAXTMX_ERR("channels are fixed at creation (1)")}},
        {"channels 1.5", {}},
        {"channels foo", {MAXTMX_ERR("missing or invalid argument for channels")}},
        {"getlatency", {"outlet 0: latency 0"}},
    });
    // Compared as a whole, so a bit left behind by a refused or switched-off message would fail as
    // well as a missing one.
    EXPECT_EQ(x->tmx.flags, CF_TRANSPOSE | CF_TRANSIENTS | CF_SHAPE | CF_VU_RES);
    EXPECT_EQ(attrAttr(&x->tmx.ob.z_ob, "transpose", "style"), "text");  // last switched on
    // The mode is stored as its place in transModes, where "freq" is entry 2 after "time" and
    // "auto".
    EXPECT_EQ(x->tmx.trans_mode, 2);
    // Still the truncated 512.7, which shows that the later "windowsize foo" was refused without
    // touching the stored size.
    EXPECT_EQ(x->tmx.window_size, 512);
    EXPECT_EQ(x->tmx.channels, 1);

    // "reset" is done by the next block.
    send(x, "reset");
    // No block runs in this test, so the request is still there. maxtmx_dsp_update would swap it
    // for 0, reset the kernel and restart the countdown from the latency.
    EXPECT_EQ(x->tmx.reset_request.load(), 1);
}

TEST_F(MaxtmxVocabularyTest, EnvelopeAndRemixSettersClampRefuseAndAnswerTheirQueries)
{
    MaxtmxTestObject* x = make(4, "1 256");
    ASSERT_NE(x, nullptr);
    // Refused lists must leave the stored one whole, which is why "getenvwarp" is asked again
    // after the run of bad "envwarp" messages. A leading (0, 0) is put in when the list lacks it,
    // so "envwarp 1000 1200" reads back as two points. In "remix 0.5 foo 2" the second place keeps
    // its 1, and the fourth and fifth keep 0 and 0.1. Values past the fifth are dropped.
    play(x, {
        {"envpres yes", {}},
        {"getenvpres", {"outlet 0: envpres on"}},
        {"envpres maybe", {MAXTMX_ERR("missing or invalid argument for envpres")}},
        {"envpres 0", {}},
        // A value after creation leaves its switch alone.
        {"envtrans 100", {}},
        {"getenvtrans", {"outlet 0: envtrans off"}},
        {"envtrans on", {}},
        {"getenvtrans", {"outlet 0: envtrans 100."}},
        {"getenvpres", {"outlet 0: envpres on"}},  // a transposed envelope is a kept one
        {"envtrans 9000", {MAXTMX_ERR("argument envtrans too big (set to 4800.000000)")}},
        {"envtrans foo", {MAXTMX_ERR("invalid argument for envtrans")}},
        {"envtrans", {MAXTMX_ERR("missing argument for envtrans")}},
        {"enable-envtrans 2", {}},
        {"enable-envtrans foo", {MAXTMX_ERR("missing or invalid argument for enable-envtrans")}},
        // Scaling: one value sets both factors, a second that is not a number keeps the second.
        {"envscale 0.5", {}},
        {"getenvscale", {"outlet 0: envscale off"}},
        {"envscale on", {}},
        {"getenvscale", {"outlet 0: envscale 0.5 0.5"}},
        {"envscale 2 foo", {}},
        {"getenvscale", {"outlet 0: envscale 2. 0.5"}},
        {"envscale 1 3", {}},
        {"getenvscale", {"outlet 0: envscale 1. 3."}},
        {"envscale foo", {MAXTMX_ERR("invalid argument for envscale")}},
        {"envscale", {MAXTMX_ERR("invalid argument for envscale")}},
        {"enable-envscale maybe", {MAXTMX_ERR("missing or invalid argument for enable-envscale")}},
        // Warp points: (0, 0) first, pairs increasing in both frequencies.
        {"envwarp 1000 1200", {}},
        {"getenvwarp", {"outlet 0: envwarp 0. 0. 1000. 1200."}},
        {"envwarp 0 0 500 400 400 600", {MAXTMX_ERR("envwarp argument list must have increasing source frequencies")}},
        {"envwarp 0 0 500 400 600 300", {MAXTMX_ERR("envwarp argument list must have increasing source frequencies")}},
        {"envwarp 5", {MAXTMX_ERR("envwarp argument list must have even number of points")}},
        {"envwarp 100 -1", {MAXTMX_ERR("envwarp argument list must be positive numbers")}},
        {"envwarp 100 200 foo 300", {MAXTMX_ERR("envwarp argument list must be positive numbers")}},
        {"envwarp foo", {MAXTMX_ERR("invalid argument for envwarp")}},
        {"envwarp on 100", {MAXTMX_ERR("invalid argument for envwarp")}},
        {"envwarp", {MAXTMX_ERR("invalid argument for envwarp")}},
        {"getenvwarp", {"outlet 0: envwarp 0. 0. 1000. 1200."}},
        {"envwarp 0 0 500 500 500 700", {}},  // equal sources pass
        {"getenvwarp", {"outlet 0: envwarp 0. 0. 500. 500. 500. 700."}},
        // Estimation: mode, maximum frequency (at least 10 Hz), LPC order.
        {"envmode lpc", {}},
        {"getenvmode", {"outlet 0: envmode lpc"}},
        {"envmode foo", {MAXTMX_ERR("invalid argument for envmode")}},
        {"envmode 3", {}},  // a first atom that is not a symbol leaves the mode
        {"getenvmode", {"outlet 0: envmode lpc"}},
        {"maxfreq 3", {MAXTMX_ERR("argument maxfreq too small (set to 10.000000)")}},
        {"getmaxfreq", {"outlet 0: maxfreq 10."}},
        {"maxfreq 812.9", {}},
        {"getmaxfreq", {"outlet 0: maxfreq 812."}},
        {"maxfreq foo", {MAXTMX_ERR("missing or invalid argument for maxfreq")}},
        {"lpcorder 2000", {MAXTMX_ERR("argument lpcorder too big (set to 1024.000000)")}},
        {"getlpcorder", {"outlet 0: lpcorder 1024"}},
        {"lpcorder 20.8", {}},
        {"getlpcorder", {"outlet 0: lpcorder 20"}},
        {"lpcorder -1", {MAXTMX_ERR("argument lpcorder too small (set to 0.000000)")}},
        {"lpcorder", {MAXTMX_ERR("missing or invalid argument for lpcorder")}},
        // Remixing: up to five values; a non-number keeps its value.
        {"remix 0.5 foo 2", {}},
        {"getremix", {"outlet 0: remix off"}},
        {"enable-remix 1", {}},
        {"getremix", {"outlet 0: remix 0.5 1. 2. 0. 0.1"}},
        {"remix 1 1 1 1 1 1 1", {}},
        {"getremix", {"outlet 0: remix 1. 1. 1. 1. 1."}},
        {"remix off", {}},
        {"getremix", {"outlet 0: remix off"}},
        {"remix foo", {MAXTMX_ERR("invalid argument for remix")}},
        {"remix", {MAXTMX_ERR("invalid argument for remix")}},
        {"enable-remix foo", {MAXTMX_ERR("missing or invalid argument for enable-remix")}},
    });
    // CF_KEEP_ENVELOPE is set although "envpres 0" was sent, because enable_envtrans holds the
    // same bit. CF_REMIX is gone since the script ended with remixing off.
    EXPECT_EQ(x->tmx.flags, CF_TRANSPOSE | CF_KEEP_ENVELOPE | CF_ENV_SCALING | CF_ENVP);
    // The accepted list was (0, 0), (500, 500), (500, 700); it already began with (0, 0), so no
    // point was added.
    EXPECT_EQ(x->tmx.env_warp_count, 3);
    // In this mode a single value is stored for the filter side as well, here 812.9 cut to 812.
    // The same holds for the LPC order below, where -1 was clamped to 0.
    EXPECT_EQ(double(x->tmx.filter_max_freq), 812);
    EXPECT_EQ(x->tmx.lpc_order, 0);
    EXPECT_EQ(x->tmx.filter_lpc_order, 0);
}

TEST_F(MaxtmxVocabularyTest, NonFiniteNumbersAreRefusedOrClamped)
{
    MaxtmxTestObject* x = make(4, "1 256");
    ASSERT_NE(x, nullptr);
    // Infinity meets two treatments. Setters such as transpose, mintrans and lpcorder clamp it to
    // the end of their range, while envscale, envwarp, maxfreq and remix do not accept it as a
    // number. NaN is not stored by any of them. As a second value, either one leaves the previous
    // entry in place and prints nothing.
    play(x, {
        {"transpose #nan", {MAXTMX_ERR("invalid argument for transpose")}},
        {"transpose #inf",
         {MAXTMX_ERR("argument transpose too big (set to 4800.000000)"),
          MAXTMX_WARN("transpose 4800 lies outside mintrans -1200 and maxtrans 1200: 1200 cents are applied")}},
        {"mintrans #-inf",
         {MAXTMX_ERR("argument mintrans too small (set to -4800.000000)"),
          MAXTMX_WARN("transpose 4800 lies outside mintrans -4800 and maxtrans 1200: 1200 cents are applied")}},
        {"maxtrans #nan", {MAXTMX_ERR("missing or invalid argument for maxtrans")}},
        {"windowsize #-inf", {MAXTMX_ERR("argument window size too small (set to 64.000000)")}},
        {"fftover #inf",
         {"post maxtmx.test4: note that the FFT size argument has been changed to a frequency oversampling factor = "
          "log2(FFTsize/windowsize)",
          MAXTMX_ERR("argument frequency oversampling too big (set to 3.000000)")}},
        {"oversamp #nan", {MAXTMX_ERR("missing or invalid argument for oversamp")}},
        {"channels #nan", {MAXTMX_ERR("missing or invalid argument for channels")}},
        {"transients #nan", {MAXTMX_ERR("missing or invalid argument for transients")}},
        {"envtrans #nan", {MAXTMX_ERR("invalid argument for envtrans")}},
        {"envscale #inf", {MAXTMX_ERR("invalid argument for envscale")}},
        {"envscale 0.5 #nan", {}},  // keeps the second factor
        {"envwarp 0 0 #inf 10", {MAXTMX_ERR("envwarp argument list must be positive numbers")}},
        {"maxfreq #inf", {MAXTMX_ERR("missing or invalid argument for maxfreq")}},
        {"lpcorder #inf", {MAXTMX_ERR("argument lpcorder too big (set to 1024.000000)")}},
        {"remix #nan", {MAXTMX_ERR("invalid argument for remix")}},
        {"remix 0.5 #inf", {}},  // keeps the noise gain
    });
    // The stored amount is the clamped 4800, not the 1200 that the blocks apply;
    // maxtmxKernelTransposition limits a copy and leaves the stored value alone.
    EXPECT_EQ(double(x->tmx.transpose), 4800);
    EXPECT_EQ(double(x->tmx.min_trans), -4800);
    EXPECT_EQ(double(x->tmx.max_trans), 1200);
    EXPECT_EQ(x->tmx.window_size, 64);
    // The oversampling of 4, the second scale factor of 1, the maximum frequency of 500 and the
    // noise gain of 1 were there from creation. Seeing them unchanged shows that the refused
    // messages wrote nothing.
    EXPECT_EQ(x->tmx.over_samp, 4);
    EXPECT_EQ(double(x->tmx.env_scale[0]), 0.5);
    EXPECT_EQ(double(x->tmx.env_scale[1]), 1);
    // The list with the infinite source was refused before anything was stored, so the object
    // still has no warp points.
    EXPECT_EQ(x->tmx.env_warp_count, 0);
    EXPECT_EQ(double(x->tmx.max_freq), 500);
    EXPECT_EQ(double(x->tmx.remix[1]), 1);
    EXPECT_EQ(x->tmx.lpc_order, 1024);
}

// Checks the rule behind maxtmx_creation_switch_on: while the box's attributes are applied, a
// value also turns its feature on, whereas the same value sent later leaves the switch alone.
TEST_F(MaxtmxVocabularyTest, CreationAttributesSwitchTheirFeaturesOn)
{
    // A value given at creation switches its feature on, even after the switch was set off.
    MaxtmxTestObject* x = make(4, "1 256 @enable-transpose 0 @transpose 700");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->tmx.enable_transpose, 1);
    EXPECT_EQ(double(x->tmx.transpose), 700);
    EXPECT_EQ(x->tmx.flags, CF_TRANSPOSE);
    // The mark has to survive creation, because the first block with a running kernel relies on it
    // to push the 700.
    EXPECT_TRUE(x->tmx.transpose_dirty.isSet());
    // If this stayed set, every later value message would go on switching its feature on.
    EXPECT_EQ(x->tmx.in_creation, 0);

    // Reusing the variable loses nothing: the fixture keeps each object in its own list and frees
    // them all at tear-down.
    x = make(4, "1 256 @envtrans 200 @envscale 0.5 @remix 0.8 @channels 4 @windowsize 512");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->tmx.enable_envtrans, 1);
    EXPECT_EQ(x->tmx.enable_envscale, 1);
    EXPECT_EQ(x->tmx.enable_remix, 1);
    // CF_TRANSPOSE is present without any transpose attribute in the box, so transposition is on
    // by default. The other bits come from envtrans, envscale and remix, with two of them
    // belonging to envelope scaling.
    EXPECT_EQ(x->tmx.flags, CF_TRANSPOSE | CF_KEEP_ENVELOPE | CF_ENV_SCALING | CF_ENVP | CF_REMIX);
    // The attribute overrides the box's first argument, 1. This works only during creation; a
    // later "channels 4" is refused.
    EXPECT_EQ(x->tmx.channels, 4);
    EXPECT_EQ(x->tmx.window_size, 512);

    x = make(4, "@envwarp 1000 1200");
    ASSERT_NE(x, nullptr);
    // Warp points count as a value of envelope scaling, so giving them at creation turns that
    // switch on without any "envscale".
    EXPECT_EQ(x->tmx.enable_envscale, 1);
    // The pair given in the box plus the leading (0, 0).
    EXPECT_EQ(x->tmx.env_warp_count, 2);
    EXPECT_TRUE(x->tmx.env_warp_dirty.isSet());

    // Switch-off values at creation stay off.
    x = make(4, "@transpose off @envpres 1");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->tmx.enable_transpose, 0);
    // Envelope preservation sets its bit whether or not transposition is on; the default
    // transposition bit has been removed by "off".
    EXPECT_EQ(x->tmx.flags, CF_KEEP_ENVELOPE);
    // While transposition is off the attribute shows a word instead of a number, hence "enum"; the
    // first script ended switched on and expects "text".
    EXPECT_EQ(attrAttr(&x->tmx.ob.z_ob, "transpose", "style"), "enum");
    // The style is this object's own: the class keeps none.
    EXPECT_EQ(attrAttr(&make(4, "")->tmx.ob.z_ob, "transpose", "style"), "<none>");
}

// Separates the two ways a setter can take effect. Structural settings ask for a new kernel, while
// plain values only mark themselves for the next block. Settings that are pushed in every block,
// like maxfreq and lpcorder, do neither.
TEST_F(MaxtmxVocabularyTest, StructuralChangesReinitialiseAndPushedValuesAreMarked)
{
    enum Effect { REINIT, TRANSPOSE, ENV_SCALE, ENV_WARP, REMIX, NOTHING };
    // The cases share one object and run in order. A message listed twice therefore expects REINIT
    // the first time and NOTHING the second, when the value is already stored.
    struct Case {
        const char* message;
        Effect effect;
    } cases[] = {
        {"windowsize 512", REINIT},  {"windowsize 512", NOTHING}, {"fftover 1", REINIT},
        {"oversamp 8", REINIT},      {"transients 1", REINIT},    {"transients 1", NOTHING},
        {"shapeinv 1", REINIT},      {"stereopres 1", REINIT},    {"enable-envscale 1", REINIT},
        {"enable-remix 1", REINIT},  {"sinmode additive", REINIT}, {"sinmode additive", NOTHING},
        {"transmode auto", REINIT},  {"mintrans -600", REINIT},   {"maxtrans 600", REINIT},
        {"envpres 1", REINIT},       {"envmode lpc", REINIT},     {"envmode lpc", NOTHING},
        {"transpose 700", TRANSPOSE}, {"envtrans 100", TRANSPOSE}, {"envscale 0.8", ENV_SCALE},
        {"envwarp 100 200", ENV_WARP}, {"remix 0.5", REMIX},      {"maxfreq 300", NOTHING},
        {"lpcorder 20", NOTHING},    {"channels 2", NOTHING},     {"transpose foo", NOTHING},
    };
    MaxtmxTestObject* x = make(4, "1 256");
    ASSERT_NE(x, nullptr);
    _maxtmx* t = &x->tmx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The marks stay set until a block takes them, and no block runs here. Without clearing,
        // each case would also see the marks of those before it.
        t->transpose_dirty.clear();
        t->env_scale_dirty.clear();
        t->env_warp_dirty.clear();
        t->remix_dirty.clear();
        // Compared as a difference, because the counter keeps the requests of earlier cases.
        const int64_t requests = t->reinit_requests;
        send(x, c.message);
        EXPECT_EQ(t->reinit_requests != requests, c.effect == REINIT);
        // Marks are not checked for structural changes, since those may set some too: "envpres 1"
        // requests a new kernel and also marks the transposition through maxtmxValuesKeepEnvelope.
        if (c.effect != REINIT) {
            // "envtrans 100" lands on the transposition mark and has none of its own, because the
            // block computes both kernel values from transpose and env_trans together.
            EXPECT_EQ(t->transpose_dirty.isSet(), c.effect == TRANSPOSE);
            EXPECT_EQ(t->env_scale_dirty.isSet(), c.effect == ENV_SCALE);
            EXPECT_EQ(t->env_warp_dirty.isSet(), c.effect == ENV_WARP);
            EXPECT_EQ(t->remix_dirty.isSet(), c.effect == REMIX);
        }
    }
    // Discards the errors of the refused messages, such as "transpose foo"; their wording is
    // checked in the scripts above.
    take();
}

// Follows one structural change through its stages: a ready kernel, a pending state with silent
// blocks, then the rebuild on the main thread and the notice at the outlet.
TEST_F(MaxtmxVocabularyTest, AStructuralChangeWhileRunningReinitialisesTheKernel)
{
    MaxtmxTestObject* x = make(4, "1 256 @envpres 1 @transpose 700");
    ASSERT_NE(x, nullptr);
    // Stands in for the host starting audio: without it there is no kernel, and the blocks below
    // would only count idle frames.
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    ASSERT_EQ(x->tmx.state.load(), MAXTMX_READY) << ::testing::PrintToString(take());
    std::vector<float> in(64, 0.1f), out(64);
    // A single block is enough, because maxtmx_dsp_update runs before the kernel and takes the
    // mark even during the start-up countdown.
    maxtmxTestBlock(x, in.data(), out.data(), 64);
    EXPECT_FALSE(x->tmx.transpose_dirty.isSet());  // pushed by the block
    take();

    // The window over the oversampling plus the kernel's delay, in whole vectors.
    const int delay = tmx_getMaxDelay(x->tmx.handle.load(), -1200);
    // Dividing by 64.0 keeps the fraction for the rounding up. With a delay of 100 frames, for
    // example, (64 + 100) / 64 is 2.56, which gives 3 vectors or 192 frames.
    const int latency = 64 * int(std::ceil((256 / 4 + delay) / 64.0));
    play(x, {{"getlatency", {"outlet 0: latency " + std::to_string(latency)}}});
    send(x, "windowsize 512");
    // The message only announces the rebuild. It happens when the main thread is serviced, so the
    // blocks in between have to cope without a kernel.
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_PENDING);
    // Silent blocks while pending: the answer is the larger of the idle frames and the latency.
    const int silent = latency / 64 + 3;
    // Three blocks more than the latency holds, so that the idle count is certain to be the larger
    // number: with a latency of 192 this runs 6 blocks, or 384 frames.
    for (int b = 0; b < silent; ++b)
        maxtmxTestBlock(x, in.data(), out.data(), 64);
    // The exact count also shows that no idle frames had built up before the change, while the
    // first kernel was running.
    EXPECT_EQ(x->tmx.idle_frames.load(), 64 * silent);
    play(x, {{"getlatency", {"outlet 0: latency " + std::to_string(64 * silent)}}});
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY);
    // Compared as a whole list: the rebuild must send this one notice and print nothing else,
    // neither an error nor a second notice.
    EXPECT_EQ(take(), std::vector<std::string>{"outlet 0: reinitialized"});
    // A rebuilt kernel knows nothing of earlier pushes. If the mark were not set again, it would
    // run untransposed until the user next changed the value.
    EXPECT_TRUE(x->tmx.transpose_dirty.isSet());  // the new kernel gets the transposition again
}

// Looks at the class rather than at an object for most of its checks, since the inspector's
// labels, order and styles are registered once per class.
TEST_F(MaxtmxVocabularyTest, TranspositionClassRegistersItsVocabularyWithInspectorSettings)
{
    t_class* c = maxtmxTestClass(4);
    auto classAttr = [c](const char* attr, const char* name) {
        long ac = 0;
        t_atom* av = nullptr;
        if (class_attr_attr_getvalueof(c, gensym(attr), gensym(name), &ac, &av) != MAX_ERR_NONE)
            return std::string("<none>");
        std::string text = maxsdk::host::formatAtoms(ac, av);
        sysmem_freeptr(av);
        return text;
    };
    struct Case {
        const char* attr;
        const char* name;
        const char* value;
    } cases[] = {
        {"channels", "invisible", "1"},
        {"windowsize", "label", "\"Window Size\""},
        {"windowsize", "order", "2"},
        {"oversamp", "order", "4"},
        {"transients", "style", "onoff"},
        {"transients", "order", "100"},
        {"enable-transpose", "paint", "1"},
        {"transpose", "paint", "1"},
        {"transpose", "order", "201"},
        {"transpose", "style", "<none>"},
        {"transmode", "style", "enum"},
        {"transmode", "enumvals", "time auto freq"},
        {"envpres", "label", "\"Enable Envelope Preservation\""},
        {"enable-envscale", "label", "\"Enable Envelope Scaling\""},
        {"enable-envscale", "paint", "1"},
        {"envmode", "enumvals", "trueenv lpc"},
        {"sinmode", "enumvals", "vocoder additive"},
        {"sinmode", "order", "402"},
    };
    // Uses EXPECT and names the attribute in the message, so one run lists every setting that
    // differs.
    for (const Case& k : cases)
        EXPECT_EQ(classAttr(k.attr, k.name), k.value) << k.attr << " " << k.name;
    // Types and storage as the host sees them.
    EXPECT_EQ(static_cast<t_symbol*>(object_method(class_attr_get(c, gensym("envpres")), gensym("gettype"))),
              gensym("atom_long"));
    // The mode is held as an index in the record but shown to the host as a symbol, so the
    // registered type has to be the symbol one.
    EXPECT_EQ(static_cast<t_symbol*>(object_method(class_attr_get(c, gensym("transmode")), gensym("gettype"))),
              gensym("symbol"));
    // The transposition class has neither the stored-sound nor the playback nor the other modes'
    // attributes.
    for (const char* other : {"audio", "bufferindex", "stretch", "speed", "scaling", "source", "morph"})
        EXPECT_EQ(class_attr_get(c, gensym(other)), nullptr) << other;

    // The attribute getters read the stored values.
    MaxtmxTestObject* x = make(4, "1 256 @transpose 250 @envwarp 100 150");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getfloat(&x->tmx.ob.z_ob, gensym("transpose")), 250);
    // Not given in the box: the creation value "@envwarp" switched it on.
    EXPECT_EQ(object_attr_getlong(&x->tmx.ob.z_ob, gensym("enable-envscale")), 1);
    EXPECT_EQ(object_attr_getsym(&x->tmx.ob.z_ob, gensym("transmode")), gensym("time"));
    // A zero count and a null pointer ask the getter to allocate the atoms, which makes this test
    // their owner until sysmem_freeptr.
    long ac = 0;
    t_atom* av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(&x->tmx.ob.z_ob, gensym("envwarp"), &ac, &av), MAX_ERR_NONE);
    EXPECT_EQ(maxsdk::host::formatAtoms(ac, av), "0. 0. 100. 150.");
    sysmem_freeptr(av);

    // One neutral line per class: its name and version.
    take();
    // The test classes printed their lines during the suite's set-up, before any line was
    // collected. A fresh class is needed to see one; it is never registered or instantiated, so it
    // can do without a constructor.
    t_class* fresh = class_new("maxtmx.welcome", (method) nullptr, (method) nullptr, sizeof(MaxtmxTestObject),
                               nullptr, A_GIMME, 0);
    EXPECT_EQ(maxtmx_class_init(fresh, 4), 1);
    const std::vector<std::string> lines = take();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests for a prefix only, which leaves the version text that follows
    // free to change.
    EXPECT_EQ(lines[0].rfind("post : maxtmx.welcome version ", 0), 0u) << lines[0];
}

TEST_F(MaxtmxVocabularyTest, StoredSoundAndPlaybackModesTakeTheirSourceAndStretch)
{
    // The variable hides the fixture's play() within this test, so the script below has to be
    // started with this->play.
    MaxtmxTestObject* play = make(0, "snd 1 256");
    ASSERT_NE(play, nullptr);
    take();
    // Stretch and speed are one setting seen from two sides: maxtmx_set_stretch stores 1 / stretch
    // as the speed. "speed 4" therefore reads back as stretch 0.25, and "speed 0" ends at the
    // longest stretch, 100, which is speed 0.01. That limit is silent, whereas an out-of-range
    // "stretch" is reported. A buffer index below 1 becomes 1, and 3.7 is cut to 3.
    const std::vector<Step> steps = {
        {"audio voice", {}},
        {"getaudio", {"outlet 0: audio voice"}},
        {"audio 3", {"error maxtmx.test0: missing or invalid argument for audio"}},
        {"bufferindex 0", {}},
        {"getbufferindex", {"outlet 0: bufferindex 1"}},
        {"bufferindex 3.7", {}},
        {"getbufferindex", {"outlet 0: bufferindex 3"}},
        {"bufferindex foo", {"error maxtmx.test0: missing or invalid argument for bufferindex attribute"}},
        {"set", {"error maxtmx.test0: missing or invalid argument for set"}},
        {"set other", {}},
        {"stretch 1000", {"error maxtmx.test0: argument stretch too big (set to 100.000000)"}},
        {"getstretch", {"outlet 0: stretch 100."}},
        {"stretch 0", {"error maxtmx.test0: argument stretch too small (set to 0.010000)"}},
        {"stretch foo", {"error maxtmx.test0: missing or invalid argument for stretch"}},
        {"speed 0", {}},
        {"getstretch", {"outlet 0: stretch 100."}},
        {"getspeed", {"outlet 0: speed 0.01"}},
        {"speed 4", {}},
        {"getstretch", {"outlet 0: stretch 0.25"}},
        {"speed", {"error maxtmx.test0: missing or invalid argument for speed"}},
    };
    // Creation may have left the mark set; clearing it makes the check after the script prove that
    // the messages set it.
    play->tmx.stretch_dirty.clear();
    this->play(play, steps);
    // "notify" is the host's (forwarded to the buffer~ reference), not a patch's message.
    EXPECT_EQ(object_method(&play->tmx.ob.z_ob, gensym("notify"), gensym("buffer~"), gensym("free"), nullptr,
                            nullptr),
              nullptr);
    send(play, "notify");
    const std::vector<std::string> notifyLines = take();
    // Stops the test here when nothing was printed, since the next line reads the first entry.
    ASSERT_EQ(notifyLines.size(), 1u);
    EXPECT_NE(notifyLines[0].find("notify"), std::string::npos) << notifyLines[0];
    // "audio 3" came after "audio voice" and was refused, so the name is still the earlier one.
    EXPECT_EQ(play->tmx.source.trackName, gensym("voice"));
    // "audio" and "set" store into separate fields: the track name above is untouched by "set
    // other", which replaced the buffer name given in the box.
    EXPECT_EQ(play->tmx.source.bufferName, gensym("other"));
    EXPECT_EQ(play->tmx.speed, 4);
    EXPECT_TRUE(play->tmx.stretch_dirty.isSet());

    // Which of stretch and speed the inspector shows, and which modes have the source.
    auto classAttr = [](int mode, const char* attr, const char* name) {
        // Same calling convention as above: the host fills in the count and the atoms, and the
        // caller frees them.
        long ac = 0;
        t_atom* av = nullptr;
        if (class_attr_attr_getvalueof(maxtmxTestClass(mode), gensym(attr), gensym(name), &ac, &av) != MAX_ERR_NONE)
            return std::string("<none>");
        std::string text = maxsdk::host::formatAtoms(ac, av);
        sysmem_freeptr(av);
        return text;
    };
    // Modes 0 and 3 both register stretch and speed and differ in which one is shown: mode 0
    // displays stretch and hides speed, mode 3 does the reverse. The hidden one still answers
    // messages.
    EXPECT_EQ(classAttr(0, "stretch", "order"), "1000");
    EXPECT_EQ(classAttr(0, "speed", "invisible"), "1");
    EXPECT_EQ(classAttr(3, "speed", "order"), "1000");
    EXPECT_EQ(classAttr(3, "stretch", "invisible"), "1");
    EXPECT_EQ(classAttr(1, "audio", "order"), "900");
    EXPECT_EQ(classAttr(1, "bufferindex", "label"), "\"Tesk Audio Buffer Index\"");
    // A null attribute means that the class never registered the name, which is stricter than an
    // attribute that is merely invisible.
    EXPECT_EQ(class_attr_get(maxtmxTestClass(1), gensym("stretch")), nullptr);
    EXPECT_EQ(class_attr_get(maxtmxTestClass(3), gensym("audio")), nullptr);
    EXPECT_NE(class_attr_get(maxtmxTestClass(2), gensym("transpose")), nullptr);
}

TEST_F(MaxtmxVocabularyTest, CrossSynthesisSetters)
{
    MaxtmxTestObject* x = make(5, "1 256");
    ASSERT_NE(x, nullptr);
    _maxtmx* t = &x->tmx;
    // Taken after creation, so that requests made while the object was being built are not counted
    // below.
    const int64_t requests = t->reinit_requests;
    // The four weights are two pairs, one per input. "balance 0.25" puts 1 - 0.25 = 0.75 in the
    // first pair and 0.25 in the second; "cross 0.25" works the other way round and gives the
    // first pair the value itself. One to three "cross" values are limited to 0 .. 1 for the
    // weights, so -3 counts as 0, and a third one is the q factor. Six values set the weights
    // directly, then qfactor and qexp.
    play(x, {
        {"transients 1", {}},
        {"gettransients", {"outlet 0: transients on"}},
        {"scaling 0.25 foo 0.5", {}},
        {"getscaling", {"outlet 0: scaling 0.25 1. 0.5 0."}},
        {"scaling foo", {"error maxtmx.test5: missing or invalid argument for scaling"}},
        {"balance 0.25", {}},
        {"getscaling", {"outlet 0: scaling 0.75 0.75 0.25 0.25"}},
        {"balance 0.25 0.5", {}},
        {"getscaling", {"outlet 0: scaling 0.75 0.5 0.25 0.5"}},
        {"balance", {}},
        {"getscaling", {"outlet 0: scaling 1. 1. 0. 0."}},
        {"balance #inf", {"error maxtmx.test5: missing or invalid argument for balance"}},
        {"cross 1.5", {}},
        {"getscaling", {"outlet 0: scaling 1. 1. 0. 0."}},
        {"cross 0.25 -3", {}},
        {"getscaling", {"outlet 0: scaling 0.25 0. 0.75 1."}},
        {"cross 0.5 0.5 3", {}},
        {"getqfactor", {"outlet 0: qfactor 3."}},
        {"cross 1 2 3 4 5 6", {}},
        {"getscaling", {"outlet 0: scaling 1. 2. 3. 4."}},
        {"getqexp", {"outlet 0: qexp 6."}},
        {"cross foo", {"error maxtmx.test5: missing or invalid argument for cross"}},
        {"params 0.5",
         {"post maxtmx.test5: WARNING: the message 'params' has been deprecated (please use 'cross' instead)"}},
        {"getscaling", {"outlet 0: scaling 0.5 0.5 0.5 0.5"}},
        {"qfactor 2", {}},
        {"getqfactor", {"outlet 0: qfactor 2."}},
        {"qfactor", {"error maxtmx.test5: missing or invalid argument for qfactor"}},
        {"qexp #nan", {"error maxtmx.test5: missing or invalid argument for qexp"}},
        {"phasesync 0.25", {}},
        {"getphasesync", {"outlet 0: phasesync 0.25"}},
        {"phasesync foo", {}},  // ignored
        {"phasesync", {"error maxtmx.test5: missing argument for phasesync"}},
        {"phasesync #nan", {"error maxtmx.test5: invalid argument for phasesync"}},
    });
    EXPECT_EQ(t->flags, CX_TRANSIENTS | CX_PHASE_SYNC);
    // The weights and the two q values are pushed by the next block through this one mark and need
    // no new kernel, so none of those messages counts as a request below.
    EXPECT_TRUE(t->cross_dirty.isSet());
    // transients, the phase-sync switch and its threshold: three structural changes.
    EXPECT_EQ(t->reinit_requests - requests, 3);
    send(x, "phasesync off");
    // Switching off clears the bit but keeps the threshold, so that switching on again can return
    // to 0.25.
    EXPECT_EQ(t->flags, CX_TRANSIENTS);
    EXPECT_EQ(t->phase_sync, 0.25);
}

TEST_F(MaxtmxVocabularyTest, SourceFilterSetters)
{
    MaxtmxTestObject* x = make(6, "1 256");
    ASSERT_NE(x, nullptr);
    _maxtmx* t = &x->tmx;
    // "morph" writes both sides at once: the source gets 1 - m and the filter m. With 0.25 that is
    // 0.75 and 0.25, and the missing second value counts as 0, giving 1 and 0. Values are limited
    // first, so "morph 2 -1" acts like "morph 1 0". After "envmode lpc foo" the first word is
    // already applied although the second is refused. A missing or non-numeric second frequency or
    // order follows the first.
    play(x, {
        {"source 0.5", {}},
        {"getsource", {"outlet 0: source 0.5 1."}},
        {"filter 0.25 0.75", {}},
        {"getfilter", {"outlet 0: filter 0.25 0.75"}},
        {"source foo", {"error maxtmx.test6: missing or invalid argument for source"}},
        {"morph 0.25", {}},
        {"getsource", {"outlet 0: source 0.75 1."}},
        {"getfilter", {"outlet 0: filter 0.25 0."}},
        {"morph 2 -1", {}},
        {"getsource", {"outlet 0: source 0. 1."}},
        {"getfilter", {"outlet 0: filter 1. 0."}},
        {"envmode lpc trueenv", {}},
        {"getenvmode", {"outlet 0: envmode lpc trueenv"}},
        {"envmode trueenv", {}},
        {"getenvmode", {"outlet 0: envmode trueenv trueenv"}},
        {"envmode lpc foo", {"error maxtmx.test6: invalid argument for envmode"}},
        {"getenvmode", {"outlet 0: envmode lpc trueenv"}},
        {"maxfreq 3 400", {"error maxtmx.test6: argument maxfreq too small (set to 10.000000)"}},
        {"getmaxfreq", {"outlet 0: maxfreq 10. 400."}},
        {"maxfreq 600 foo", {}},
        {"getmaxfreq", {"outlet 0: maxfreq 600. 600."}},
        {"lpcorder 10 20", {}},
        {"getlpcorder", {"outlet 0: lpcorder 10 20"}},
        {"lpcorder 30", {}},
        {"getlpcorder", {"outlet 0: lpcorder 30 30"}},
    });
    // The source weights travel in the field that holds the envelope scaling in other modes, so
    // they share its mark; the filter weights have their own. maxtmxUpdateSourceFilter takes each
    // separately.
    EXPECT_TRUE(t->env_scale_dirty.isSet());
    EXPECT_TRUE(t->filter_dirty.isSet());
    // None of these settings works through flag bits in mode 6.
    EXPECT_EQ(t->flags, 0);
    // A change of either envelope mode re-creates the kernel.
    const int64_t requests = t->reinit_requests;
    // The modes stood at lpc and trueenv, so only the filter side changes, and that alone must
    // cause exactly one request.
    send(x, "envmode lpc lpc");
    EXPECT_EQ(t->reinit_requests, requests + 1);
    // Repeating the same pair must not cost another rebuild, which would interrupt the sound for
    // nothing.
    send(x, "envmode lpc lpc");
    EXPECT_EQ(t->reinit_requests, requests + 1);
}

TEST_F(MaxtmxVocabularyTest, SetsFromAnotherThreadRunOnTheMainThread)
{
    MaxtmxTestObject* x = make(4, "1 256");
    ASSERT_NE(x, nullptr);
    const int64_t requests = x->tmx.reinit_requests;
    // Plays the part of the scheduler thread. Joining it before any check means the message has
    // been fully sent, and the reads below cannot race with it.
    std::thread scheduler([x] { send(x, "windowsize 512"); });
    scheduler.join();
    EXPECT_EQ(x->tmx.window_size, 256);  // not yet: deferred to the main thread
    // Runs the deferred setter on this thread, which is the main one; only now are the size stored
    // and the request made.
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(x->tmx.window_size, 512);
    EXPECT_EQ(x->tmx.reinit_requests, requests + 1);
}

TEST_F(MaxtmxVocabularyTest, WarpPointsAboveHalfTheSampleRateKeepTheKernelRunning)
{
    // A target (or source) above sr/2: the point added for sr/2 must not make the pushed list
    // decrease, or the kernel refuses it and the object falls silent.
    struct Case {
        const char* message;
        // In the first case sr/2 is above the last source, 10, so a point is added: its source is
        // 24000, and its target is raised to the existing 30000 so that the targets do not fall.
        // In the third, both last values lie below 24000 and the added point is (24000, 24000).
        std::vector<double> sources, targets;  // pushed, sr/2 = 24000
    } cases[] = {
        {"envwarp 10 30000", {0, 10, 24000}, {0, 30000, 30000}},
        {"envwarp 30000 10", {0, 30000}, {0, 10}},  // the map ends above sr/2 already
        {"envwarp 1000 1200", {0, 1000, 24000}, {0, 1200, 24000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // (With remixing on, this kernel's network has the warp slot: the points reach it.)
        MaxtmxTestObject* x = make(4, "1 256 @envpres 1 @envscale 1 @remix 1 @transpose 300");
        ASSERT_NE(x, nullptr);
        // The kernel is started before the warp message, so the points have to arrive by way of a
        // block's push into a kernel that already exists.
        ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
        send(x, c.message);
        // Repeats until nothing is left, because serving one piece of deferred work may queue
        // another.
        while (maxsdk::host::serviceMainThread() > 0) {
        }
        std::vector<float> in(64), out(64);
        // 150 blocks are 9600 frames, a fifth of a second: long enough to pass the start-up
        // countdown and hear the kernel after the push.
        for (int b = 0; b < 150; ++b) {
            for (int j = 0; j < 64; ++j)
                in[size_t(j)] = 0.5f * float(std::sin(2 * M_PI * 440 * (b * 64 + j) / 48000.0));
            // The block counter is part of the sine's phase, so the tone runs on without a jump
            // from one block to the next.
            maxtmxTestBlock(x, in.data(), out.data(), 64);
            for (float v : out)
                ASSERT_TRUE(std::isfinite(v));
        }
        // A refused list would have shown up here as a state other than ready; the collected lines
        // are added to say why.
        EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY) << ::testing::PrintToString(take());
        // Finite output alone proves little, since silent blocks are finite too. This shows that
        // some of it came from the kernel.
        EXPECT_GT(x->fetched_blocks, 0);
        // maxtmxPushWarp keeps the copy it pushed until the next warp change calls it again, so
        // after the blocks it still holds the points as the kernel received them, including the
        // added one.
        const MaxtmxWarpList* pushed = x->tmx.warp_held;
        ASSERT_NE(pushed, nullptr);
        const size_t n = c.sources.size();
        // The arrays are compared over the first n entries, n being the number of points the case
        // lists.
        EXPECT_EQ(std::vector<double>(pushed->source, pushed->source + n), c.sources);
        EXPECT_EQ(std::vector<double>(pushed->target, pushed->target + n), c.targets);
    }
}

} // namespace
