// Bad values for every attribute and message of the transposition mode while blocks run: huge,
// negative, NaN and infinite numbers, wrong atom types and counts. Each row checks what the
// console and the message outlet show, that the output stays finite and below a stated level,
// and that the object still transposes afterwards.

#include "maxtmx/maxtmx_testfixture.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

class MaxtmxReliabilityTest : public MaxtmxFixture {
protected:
    struct Block {
        float peak = 0;
        bool finite = true;
        bool fetched = false;
    };
    // One block of a 0.5 sine at 440 Hz, continuing its phase, on every channel (the second
    // channel a quarter turn later).
    Block block(MaxtmxTestObject* x)
    {
        const size_t channels = size_t(x->tmx.channels);
        std::vector<float> in(64 * channels), out(64 * channels);
        for (size_t j = 0; j < 64; ++j, ++frame_)
            for (size_t c = 0; c < channels; ++c)
                in[j * channels + c] =
                    0.5f * float(std::sin(2 * M_PI * 440 * double(frame_) / 48000.0 + 0.5 * M_PI * double(c)));
        const long before = x->fetched_blocks;
        maxtmxTestBlock(x, in.data(), out.data(), 64);
        Block b;
        b.fetched = x->fetched_blocks != before;
        for (float v : out) {
            if (!std::isfinite(v))
                b.finite = false;
            else
                b.peak = std::max(b.peak, std::fabs(v));
        }
        return b;
    }

    long frame_ = 0;
};

#define RELY_ERR(...) "error maxtmx.test4: " __VA_ARGS__
#define RELY_WARN(...) "warn maxtmx.test4: " __VA_ARGS__
#define RELY_REINIT "outlet 0: reinitialized"

// A row: a message and the lines it gives (console errors, outlet replies, "reinitialized" once
// the main thread has re-created the kernel).
struct RelyRow {
    std::string message;
    std::vector<std::string> lines;
};

// The bad values every number setter meets, with the lines each gives.
struct RelyValues {
    std::vector<std::string> huge, negativeHuge, negative, nan, inf, negativeInf, symbol, none;
};

std::vector<RelyRow> relyRows(const std::string& attr, const RelyValues& v)
{
    return {{attr + " #huge", v.huge},        {attr + " 1e30", v.huge},        {attr + " #-huge", v.negativeHuge},
            {attr + " -1e30", v.negativeHuge}, {attr + " -5", v.negative},      {attr + " #nan", v.nan},
            {attr + " #inf", v.inf},           {attr + " #-inf", v.negativeInf}, {attr + " foo", v.symbol},
            {attr, v.none}};
}

// A switch: every number but NaN is a valid value (non-zero is on); `changed` are the lines of a
// change of its flag bit.
std::vector<RelyRow> relySwitchRows(const std::string& attr, const std::vector<std::string>& changed)
{
    const std::vector<std::string> invalid = {"error maxtmx.test4: missing or invalid argument for " + attr};
    std::vector<RelyRow> rows =
        relyRows(attr, {changed, changed, changed, invalid, changed, changed, invalid, invalid});
    rows.push_back({attr + " 1 2 3 4 5 6 7 8 9", changed});
    rows.push_back({attr + " 2 foo #nan", changed});
    return rows;
}

class MaxtmxReliabilityTable : public MaxtmxReliabilityTest {
protected:
    // Each row is sent to one running object (the rows in order), followed by blocks and the main
    // thread's turn; then `restore` brings the setting back and the object must transpose again.
    // Every block's output is finite and its peak at most `limit` (the input is a 0.5 sine). The
    // output must sound again `settle` blocks after the latency.
    void check(const char* box, const std::string& restore, float limit, const std::vector<RelyRow>& rows,
               int settle = 20)
    {
        MaxtmxTestObject* x = make(4, box);
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
        for (int b = 0; b < 20; ++b) {
            if (b % 10 == 0)
                maxsdk::host::serviceMainThread();  // a derived flag may ask for a second creation
            block(x);
        }
        take();
        for (const RelyRow& row : rows) {
            send(x, row.message);
            std::vector<std::string> lines = take();
            float peak = 0;
            bool finite = true;
            for (int b = 0; b < 60; ++b) {
                if (b % 10 == 0) {
                    maxsdk::host::serviceMainThread();
                    for (std::string& l : take())
                        lines.push_back(std::move(l));
                }
                const Block r = block(x);
                peak = std::max(peak, r.peak);
                finite = finite && r.finite;
            }
            EXPECT_EQ(lines, row.lines) << "after \"" << row.message << "\"";
            EXPECT_TRUE(finite) << "after \"" << row.message << "\"";
            EXPECT_LE(peak, limit) << "after \"" << row.message << "\"";
            // Back to the setting of the box: the object transposes again.
            send(x, restore);
            maxsdk::host::serviceMainThread();
            take();
            const int latencyBlocks = maxtmx_get_latency(&x->tmx) / 64;
            int sounding = 0;
            peak = 0;
            for (int b = 0; b < latencyBlocks + settle + 10; ++b) {
                const Block r = block(x);
                finite = finite && r.finite;
                peak = std::max(peak, r.peak);
                if (b >= latencyBlocks + settle && r.fetched && r.peak > 0.05f)
                    ++sounding;
            }
            const std::string then = "after \"" + row.message + "\" and \"" + restore + "\"";
            EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY) << then;
            EXPECT_EQ(sounding, 10) << then;
            EXPECT_TRUE(finite) << then;
            EXPECT_LE(peak, limit) << then;
        }
    }
};

// The kernel's network with transposition, a kept envelope, remixing and envelope scaling.
const char* const kRelyBox = "1 256 @transpose 300 @envpres 1 @remix 1 @envscale 1";
// Output peak allowed after a bad value: the 0.5 input raised by 15.6 dB at most.
constexpr float kRelyLimit = 3.0f;

TEST_F(MaxtmxReliabilityTable, AnalysisGeometry)
{
    auto big = [](const char* name, const char* value) {
        return std::string("error maxtmx.test4: argument ") + name + " too big (set to " + value + ")";
    };
    auto small = [](const char* name, const char* value) {
        return std::string("error maxtmx.test4: argument ") + name + " too small (set to " + value + ")";
    };
    auto missing = [](const char* name) {
        return std::vector<std::string>{std::string("error maxtmx.test4: missing or invalid argument for ") + name};
    };
    // The channel count is fixed at creation: a value afterwards changes nothing, and says so.
    {
        const std::vector<std::string> fixed = {"error maxtmx.test4: channels are fixed at creation (1)"};
        const auto m = missing("channels");
        auto rows = relyRows("channels", {fixed, fixed, fixed, m, fixed, fixed, m, m});
        rows.push_back({"channels 1 2 3 4 5 6 7 8 9", {}});
        check(kRelyBox, "channels 1", kRelyLimit, rows);
    }
    {
        const std::vector<std::string> b = {big("window size", "65536.000000"), RELY_REINIT};
        const std::vector<std::string> s = {small("window size", "64.000000"), RELY_REINIT};
        const auto m = missing("windowsize");
        auto rows = relyRows("windowsize", {b, s, s, m, b, s, m, m});
        rows.push_back({"windowsize 1 2 3 4 5 6 7 8 9", s});
        check(kRelyBox, "windowsize 256", kRelyLimit, rows);
    }
    {
        const std::vector<std::string> b = {
            "post maxtmx.test4: note that the FFT size argument has been changed to a frequency oversampling factor = "
            "log2(FFTsize/windowsize)",
            big("frequency oversampling", "3.000000"), RELY_REINIT};
        const std::vector<std::string> s = {small("frequency oversampling", "0.000000")};
        auto rows = relyRows("fftover", {b, s, s, missing("fftover"), b, s, missing("fftover"), missing("fftover")});
        rows.push_back({"fftover 1 2 3 4 5 6 7 8 9", {RELY_REINIT}});
        check(kRelyBox, "fftover 0", kRelyLimit, rows);
    }
    {
        // 64 times oversampled in the analysis, the synthesis of a transposing kernel would be
        // oversampled more than the kernel accepts: the value is refused with the kernel's reason,
        // and the object goes on with the factor it had.
        const std::vector<std::string> b = {big("oversamp", "64.000000"),
                                            RELY_ERR("oversamp 64 refused: option -oversamp x,syntskip accepts values "
                                                     "from 3 to 64, not 85.3333 (the transposing kernel's synthesis "
                                                     "skip is oversamp / 0.75, so oversamp takes up to 48); oversamp "
                                                     "stays 4")};
        const std::vector<std::string> s = {small("oversamp", "3.000000"), RELY_REINIT};
        const auto m = missing("oversamp");
        auto rows = relyRows("oversamp", {b, s, s, m, b, s, m, m});
        rows.push_back({"oversamp 5 2 3 4 5 6 7 8 9", {RELY_REINIT}});
        check(kRelyBox, "oversamp 4", kRelyLimit, rows);
    }
}

TEST_F(MaxtmxReliabilityTable, FeatureSwitches)
{
    // Every number but NaN is a switch value; a change of a flag bit re-creates the kernel.
    for (const char* name : {"transients", "shapeinv", "stereopres"})
        check(kRelyBox, std::string(name) + " 0", kRelyLimit, relySwitchRows(name, {RELY_REINIT}));
    // Switches the box already turned on (or whose flag bit another setting holds).
    for (const char* name : {"enable-transpose", "envpres", "enable-envscale", "enable-remix"})
        check(kRelyBox, std::string(name) + " 1", kRelyLimit, relySwitchRows(name, {}));
    check(kRelyBox, "enable-envtrans 0", kRelyLimit, relySwitchRows("enable-envtrans", {}));
}

TEST_F(MaxtmxReliabilityTable, TranspositionAmounts)
{
    auto line = [](const std::string& text) { return std::vector<std::string>{"error maxtmx.test4: " + text}; };
    {
        const auto b = line("argument transpose too big (set to 4800.000000)");
        const auto s = line("argument transpose too small (set to -4800.000000)");
        const auto invalid = line("invalid argument for transpose");
        const auto none = line("missing argument for transposition");
        auto rows = relyRows("transpose", {b, s, {}, invalid, b, s, invalid, none});
        rows.push_back({"transpose 1 2 3 4 5 6 7 8 9", {}});
        rows.push_back({"transpose 2 foo #nan", {}});
        // The kernel built for the whole range of the clamp, then for the default range (the
        // kernel gets the transposition limited to it; the first value beyond it is told, once).
        check("1 256 @transpose 300 @envpres 1 @remix 1 @envscale 1 @mintrans -4800 @maxtrans 4800", "transpose 300",
              kRelyLimit, rows);
        rows[0].lines.push_back(RELY_WARN("transpose 4800 lies outside mintrans -1200 and maxtrans 1200: 1200 cents are applied"));
        check(kRelyBox, "transpose 300", kRelyLimit, rows);
    }
    {
        const auto invalid = line("missing or invalid argument for transmode");
        auto rows = relyRows("transmode", {invalid, invalid, invalid, invalid, invalid, invalid,
                                           line("invalid argument 'foo' for transmode"), invalid});
        rows.push_back({"transmode freq time 3", {RELY_REINIT}});
        check(kRelyBox, "transmode time", kRelyLimit, rows);
    }
    {
        const std::vector<std::string> b = {RELY_ERR("argument mintrans too big (set to 0.000000)"), RELY_REINIT};
        const std::vector<std::string> s = {RELY_ERR("argument mintrans too small (set to -4800.000000)"), RELY_REINIT};
        const auto invalid = line("missing or invalid argument for mintrans");
        auto rows = relyRows("mintrans", {b, s, {RELY_REINIT}, invalid, b, s, invalid, invalid});
        rows.push_back({"mintrans 1 2 3 4 5 6 7 8 9", b});
        check(kRelyBox, "mintrans -1200", kRelyLimit, rows);
    }
    {
        // A range that leaves the transposition (300 cents) out is told, at each change.
        const std::vector<std::string> b = {RELY_ERR("argument maxtrans too big (set to 4800.000000)"), RELY_REINIT};
        const std::vector<std::string> s = {RELY_ERR("argument maxtrans too small (set to 0.000000)"),
                                            RELY_WARN("transpose 300 lies outside mintrans -1200 and maxtrans 0: 0 cents are applied"),
                                            RELY_REINIT};
        const auto invalid = line("missing or invalid argument for maxtrans");
        auto rows = relyRows("maxtrans", {b, s, s, invalid, b, s, invalid, invalid});
        rows.push_back({"maxtrans 1 2 3 4 5 6 7 8 9",
                        {RELY_WARN("transpose 300 lies outside mintrans -1200 and maxtrans 1: 1 cents are applied"), RELY_REINIT}});
        check(kRelyBox, "maxtrans 1200", kRelyLimit, rows);
    }
    {
        // With the envelope transposed (switched on by the creation value).
        const auto b = line("argument envtrans too big (set to 4800.000000)");
        const auto s = line("argument envtrans too small (set to -4800.000000)");
        const auto invalid = line("invalid argument for envtrans");
        auto rows = relyRows("envtrans", {b, s, {}, invalid, b, s, invalid, line("missing argument for envtrans")});
        rows.push_back({"envtrans 1 2 3 4 5 6 7 8 9", {}});
        check("1 256 @transpose 300 @envpres 1 @remix 1 @envscale 1 @envtrans 0", "envtrans 0", kRelyLimit, rows);
    }
}

TEST_F(MaxtmxReliabilityTable, EnvelopeSettings)
{
    auto line = [](const std::string& text) { return std::vector<std::string>{"error maxtmx.test4: " + text}; };
    {
        // Any finite factor is stored and reaches the kernel, which bounds what it does: the
        // envelope raised by 24 dB at most (the limit here: 0.5 x 16).
        const auto invalid = line("invalid argument for envscale");
        auto rows = relyRows("envscale", {{}, {}, {}, invalid, invalid, invalid, invalid, invalid});
        for (const char* m : {"envscale 1 2 3 4 5 6 7 8 9", "envscale 2 foo #nan", "envscale 1e30 -1e30",
                              "envscale -1e30 1e30", "envscale 0", "envscale -1", "envscale 20", "envscale -20 20",
                              "envscale 1 -30"})
            rows.push_back({m, {}});
        check(kRelyBox, "envscale 1", 8.0f, rows);
        // Without remixing, with a longer window.
        check("1 1024 @transpose 300 @envpres 1 @envscale 1", "envscale 1", 8.0f, rows);
        // The LPC envelope scales through its own path. Its unscaled output peaks at 0.61 here;
        // with the envelope raised 24 dB at most, overlapping frames reach 12.2 (limit 14). After
        // a huge factor the LPC output takes about 50 ms to come back to its level.
        check("1 256 @transpose 300 @envpres 1 @remix 1 @envscale 1 @envmode lpc", "envscale 1", 14.0f, rows, 60);
    }
    {
        const auto odd = line("envwarp argument list must have even number of points");
        const auto invalid = line("invalid argument for envwarp");
        const auto positive = line("envwarp argument list must be positive numbers");
        const auto increasing = line("envwarp argument list must have increasing source frequencies");
        auto rows = relyRows("envwarp", {odd, odd, odd, odd, odd, odd, invalid, invalid});
        for (const RelyRow& r : std::vector<RelyRow>{{"envwarp 1 2 3 4 5 6 7 8 9", odd},
                                                     {"envwarp 0 0 1e30 1e30", {}},
                                                     {"envwarp 100 1e30", {}},
                                                     {"envwarp 1e30 100", {}},
                                                     {"envwarp 100 #huge", {}},
                                                     {"envwarp 100 #inf", positive},
                                                     {"envwarp 100 #nan", positive},
                                                     {"envwarp 100 -1e30", positive},
                                                     {"envwarp 100 200 foo 300", positive},
                                                     {"envwarp 0 0 500 400 400 600", increasing}})
            rows.push_back(r);
        check(kRelyBox, "envwarp 0 0 1000 1000", kRelyLimit, rows);
    }
    {
        // A first atom that is not a symbol leaves the mode without a message.
        const auto invalid = line("invalid argument for envmode");
        auto rows = relyRows("envmode", {{}, {}, {}, {}, {}, {}, invalid, invalid});
        rows.push_back({"envmode 2 foo #nan", invalid});
        rows.push_back({"envmode lpc 1e30", {RELY_REINIT}});
        check(kRelyBox, "envmode trueenv", kRelyLimit, rows);
    }
    {
        const auto invalid = line("missing or invalid argument for maxfreq");
        const auto small = line("argument maxfreq too small (set to 10.000000)");
        auto rows = relyRows("maxfreq", {{}, small, small, invalid, invalid, invalid, invalid, invalid});
        rows.push_back({"maxfreq 1 2 3 4 5 6 7 8 9", {small[0], small[0]}});
        check(kRelyBox, "maxfreq 500", kRelyLimit, rows);
    }
    {
        // With the LPC envelope, whose order the values reach.
        const auto b = line("argument lpcorder too big (set to 1024.000000)");
        const auto s = line("argument lpcorder too small (set to 0.000000)");
        const auto invalid = line("missing or invalid argument for lpcorder");
        auto rows = relyRows("lpcorder", {b, s, s, invalid, b, s, invalid, invalid});
        rows.push_back({"lpcorder 1 2 3 4 5 6 7 8 9", {}});
        check("1 256 @transpose 300 @envpres 1 @remix 1 @envscale 1 @envmode lpc", "lpcorder 12", kRelyLimit, rows);
    }
}

TEST_F(MaxtmxReliabilityTable, RemixValues)
{
    auto line = [](const std::string& text) { return std::vector<std::string>{"error maxtmx.test4: " + text}; };
    const auto invalid = line("invalid argument for remix");
    auto rows = relyRows("remix", {{}, {}, {}, invalid, invalid, invalid, invalid, invalid});
    for (const char* m : {"remix 2 foo #nan", "remix 1 1e30", "remix 1 -1e30", "remix -1 -1"})
        rows.push_back({m, {}});
    // The fifth value, the noise error level, is clamped to 0..1 with a note.
    const auto levelBig = line("argument remix noise error level too big (set to 1.000000)");
    for (const char* m : {"remix 1 2 3 4 5 6 7 8 9", "remix 1 1 1e30 1e30 1e30", "remix 1 1 1 0 #huge"})
        rows.push_back({m, levelBig});
    rows.push_back({"remix 1 1 -1e30 -1e30 -1e30",
                    {"error maxtmx.test4: argument remix noise error level too small (set to 0.000000)",
                     "warn maxtmx.test4: remix noise error level 0: every peak counts as noise (the sinusoid gain "
                     "has no effect)"}});
    // With transient remixing (transients on), which the third and fourth values reach. The
    // sinusoid and noise gains reach the kernel bounded to 24 dB (the limit here: 0.5 x 16).
    check("1 256 @transpose 300 @envpres 1 @remix 1 @envscale 1 @transients 1", "remix 1 1 1 0 0.1", 8.0f, rows);
    const auto mode = line("missing or invalid argument for remix");
    auto sinRows = relyRows("sinmode", {mode, mode, mode, mode, mode, mode,
                                        line("invalid argument 'foo' for sinusoids remix mode"), mode});
    sinRows.push_back({"sinmode additive 1e30", {RELY_REINIT}});
    check(kRelyBox, "sinmode vocoder", kRelyLimit, sinRows);
}

TEST_F(MaxtmxReliabilityTable, TwoChannels)
{
    // Extremes of the settings that treat the channels together or each alike, on a stereo object
    // with transients kept and remixed.
    const char* box = "2 256 @transpose 300 @envpres 1 @remix 1 @envscale 1 @transients 1";
    check(box, "envscale 1", 8.0f, {{"envscale 1e30", {}}, {"envscale -1e30", {}}, {"envscale 0", {}}});
    check(box, "remix 1 1 1 0 0.1", 8.0f,
          {{"remix 1e30 -1e30", {}},
           {"remix 1 1 1e30 1e30 1e30",
            {"error maxtmx.test4: argument remix noise error level too big (set to 1.000000)"}}});
    check(box, "transpose 300", kRelyLimit,
          {{"transpose #-huge",
            {RELY_ERR("argument transpose too small (set to -4800.000000)"),
             RELY_WARN("transpose -4800 lies outside mintrans -1200 and maxtrans 1200: -1200 cents are applied")}},
           {"transpose #inf", {RELY_ERR("argument transpose too big (set to 4800.000000)")}}});
    check(box, "stereopres 0", kRelyLimit, {{"stereopres 1e30", {RELY_REINIT}}, {"stereopres -5", {RELY_REINIT}}});
    check(box, "windowsize 256", kRelyLimit,
          {{"windowsize -1e30", {RELY_ERR("argument window size too small (set to 64.000000)"), RELY_REINIT}},
           {"reset #nan", {}}});
}

TEST_F(MaxtmxReliabilityTable, MessagesIgnoreTheirArguments)
{
    std::vector<RelyRow> rows;
    for (const char* args : {" #huge", " #nan", " #-inf", " foo", " 1 2 3 4 5 6 7 8 9", ""}) {
        rows.push_back({std::string("reset") + args, {}});
        rows.push_back({std::string("getlatency") + args, {"outlet 0: latency 640"}});
        rows.push_back({std::string("gettranspose") + args, {"outlet 0: transpose 300."}});
        rows.push_back({std::string("getenvscale") + args, {"outlet 0: envscale 1. 1."}});
        rows.push_back({std::string("getremix") + args, {"outlet 0: remix 1. 1. 1. 0. 0.1"}});
        rows.push_back({std::string("getwindowsize") + args, {"outlet 0: windowsize 256"}});
    }
    // Every other query of the mode, with arguments it has no use for.
    for (const RelyRow& r : std::vector<RelyRow>{
             {"getchannels #nan foo", {"outlet 0: channels 1"}},
             {"getfftover 1e30", {"outlet 0: fftover 0"}},
             {"getoversamp #-inf", {"outlet 0: oversamp 4."}},
             {"gettransients foo", {"outlet 0: transients off"}},
             {"getshapeinv 1 2 3", {"outlet 0: shapeinv off"}},
             {"getstereopres #huge", {"outlet 0: stereopres off"}},
             {"gettransmode #nan", {"outlet 0: transmode time"}},
             {"getmintrans -1e30", {"outlet 0: mintrans -1200."}},
             {"getmaxtrans foo bar", {"outlet 0: maxtrans 1200."}},
             {"getenvpres #inf", {"outlet 0: envpres on"}},
             {"getenvtrans 7", {"outlet 0: envtrans off"}},
             {"getenvmode 1e30", {"outlet 0: envmode trueenv"}},
             {"getmaxfreq #nan", {"outlet 0: maxfreq 500."}},
             {"getlpcorder foo", {"outlet 0: lpcorder 12"}},
             {"getsinmode #-huge", {"outlet 0: sinmode vocoder"}}})
        rows.push_back(r);
    check(kRelyBox, "reset", kRelyLimit, rows);
}

#undef RELY_ERR
#undef RELY_REINIT

} // namespace
