// The configured processor through its plain functions, as the Max layer drives it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "tmx/tmx_interface.h"

namespace {

using namespace tmx_2_99_122;

std::string configLastError() {
    char text[512];
    return tmx_getErrorMessage(text, sizeof text) ? std::string(text) : std::string("<none>");
}

// A processor over a kernel that analyses with 1024-sample windows and resynthesises.
TMXConfigInfo* makeConfig(int channels = 1, int preroll = 0, int kind = 1) {
    std::vector<std::string> words = {"tmx", "-Imem", "-M1024", "-R48000", "-numC", std::to_string(channels), "-Afft", "-Z", "--"};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    P_handle* h = nullptr;
    int delay = 0;
    if (tmxinit(static_cast<int>(argv.size()), argv.data(), &h, 256, preroll, &delay)) return nullptr;
    return new TMXConfigInfo(h, kind);
}

BreakPointDesc& configBreakPoints(TMXConfigInfo* c) {
    return static_cast<Globals*>(c->handle)->breakPoints;
}

std::vector<float> configSignal(int frames) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * 440.0 * i / 48000.0));
    v[static_cast<std::size_t>(frames / 2)] = 0.75f;
    return v;
}

// Feeds the input in blocks through tmx_process_f, reading what is ready, then drains with
// tmx_finish; the output read.
std::vector<float> configRun(TMX_handleS* h, const std::vector<float>& in, int n) {
    std::vector<float> out;
    float block[4096];
    auto take = [&] {
        for (int got; (got = tmx_getOutput_f(h, block, 4096)) > 0;) out.insert(out.end(), block, block + got);
    };
    for (std::size_t i = 0; i < in.size(); i += static_cast<std::size_t>(n)) {
        EXPECT_GE(tmx_process_f(h, in.data() + i, static_cast<int>(std::min<std::size_t>(n, in.size() - i))), 0);
        take();
    }
    while (tmx_finish(h, 512) > 0) take();
    return out;
}

}  // namespace

TEST(ConfiguredProcessor, PendingSettingsApplyAtTheNextProcessingCall) {
    TMXConfigInfo* c = makeConfig();
    ASSERT_NE(c, nullptr) << configLastError();
    BreakPointDesc& bp = configBreakPoints(c);
    // A new processor applies transposition 0, keep-envelope 0 and stretch 1 at its first call.
    bp[BP_DILATION].clear();
    bp[BP_DILATION].push_back(0.0, 3.0);
    std::vector<float> block(64, 0.0f);
    EXPECT_GE(tmx_process_f(c, block.data(), 64), 0);
    EXPECT_EQ(bp[BP_TRANSPOSITION].front().value, 0.0);
    EXPECT_EQ(bp[BP_ENV_TRANSPOSITION].front().value, 0.0);
    EXPECT_EQ(bp[BP_DILATION].front().value, 1.0);
    // Setters only store: two transpositions between blocks apply the last one, at the next call.
    tmx_set_transpose(c, 300);
    tmx_set_transpose(c, 700);
    tmx_set_stretch(c, 1.0);
    EXPECT_EQ(bp[BP_TRANSPOSITION].front().value, 0.0);
    EXPECT_GE(tmx_process_f(c, block.data(), 64), 0);
    EXPECT_EQ(bp[BP_TRANSPOSITION].size(), 1);
    EXPECT_EQ(bp[BP_TRANSPOSITION].front().value, 700.0);
    // Break-points set after a setter drop the waiting constant.
    tmx_set_transpose(c, -1200);
    const double times[2] = {0.0, 1.0};
    const double values[2] = {100.0, 200.0};
    EXPECT_TRUE(tmx_setBPFEntries(c, BP_TRANSPOSITION, 0, 2, times, values));
    EXPECT_GE(tmx_process_f(c, block.data(), 64), 0);
    EXPECT_EQ(tmx_getBPFSize(c, BP_TRANSPOSITION), -1);  // type 0 is not counted
    EXPECT_EQ(bp[BP_TRANSPOSITION].size(), 2);
    EXPECT_EQ(bp[BP_TRANSPOSITION].back().value, 200.0);
    tmx_deinit(c);
}

TEST(ConfiguredProcessor, BreakPointAccess) {
    TMXConfigInfo* c = makeConfig();
    ASSERT_NE(c, nullptr);
    const double t[3] = {0.0, 0.5, 0.5};
    const double v[3] = {1.0, 2.0, 3.0};
    EXPECT_TRUE(tmx_setBPFEntries(c, BP_DILATION, 0, 3, t, v));  // equal times are accepted
    EXPECT_EQ(tmx_getBPFSize(c, BP_DILATION), 3);
    double times[2] = {-1, -1}, values[2] = {-1, -1};
    EXPECT_TRUE(tmx_getBPFEntries(c, BP_DILATION, 1, 2, times, values));
    EXPECT_EQ(times[0], 0.5);
    EXPECT_EQ(values[0], 2.0);
    EXPECT_EQ(values[1], 3.0);
    EXPECT_TRUE(tmx_getBPFEntries(c, BP_DILATION, 0, 1, nullptr, values));
    EXPECT_EQ(values[0], 1.0);
    EXPECT_FALSE(tmx_getBPFEntries(c, BP_DILATION, 2, 2, times, values));
    EXPECT_FALSE(tmx_getBPFEntries(c, static_cast<BPTypeE>(7), 0, 0, times, values));
    EXPECT_EQ(tmx_getBPFSize(c, static_cast<BPTypeE>(7)), -1);
    // Keeping one point and appending.
    const double t2[1] = {2.0};
    const double v2[1] = {9.0};
    EXPECT_TRUE(tmx_setBPFEntries(c, BP_DILATION, 1, 1, t2, v2));
    EXPECT_EQ(tmx_getBPFSize(c, BP_DILATION), 2);
    EXPECT_FALSE(tmx_setBPFEntries(c, BP_DILATION, 5, 1, t2, v2));  // fewer points than kept
    // A point before the last one: the failure result and the push's text, never an exception;
    // the points before it stay.
    const double t3[2] = {3.0, 1.0};
    EXPECT_FALSE(tmx_setBPFEntries(c, BP_DILATION, 2, 2, t3, v));
    EXPECT_NE(configLastError().find("BPF:push_back:: try to add a breakpoint at x=1.000000 before the end x=3.000000"),
              std::string::npos);
    EXPECT_EQ(tmx_getBPFSize(c, BP_DILATION), 3);
    tmx_deinit(c);
}

TEST(ConfiguredProcessor, F0BreakPointsPerChannel) {
    TMXConfigInfo* c = makeConfig(2);
    ASSERT_NE(c, nullptr);
    MBPF& f = static_cast<Globals*>(c->handle)->f0Function[0];
    const double t[2] = {0.0, 1.0};
    const double v[2] = {100.0, 200.0};
    // Channel 1 has no list of its own: its points go to the first list, made for channel 0.
    tmx_setMBpF0(c, 1, 2, t, v);
    ASSERT_EQ(f.numLists(), 1);
    EXPECT_EQ(f.listChannel(0), 0);
    EXPECT_EQ(f.listIndex(1), 0);
    EXPECT_EQ(f.values(0), (std::vector<double>{100.0, 200.0}));
    // Successive calls extend it; an earlier time fails inside the plain function.
    const double t2[1] = {0.5};
    tmx_setMBpF0(c, 0, 1, t2, v);
    EXPECT_NE(configLastError().find("MBPF:push_back:: try to add a breakpoint at x=0.500000"), std::string::npos);
    EXPECT_EQ(f.times(0).size(), 2u);
    tmx_deinit(c);
}

TEST(ConfiguredProcessor, PlainFunctionsRoundTripAndReset) {
    // Through the plain functions the input comes back whole (no pre-roll: no delay); after
    // tmx_finish, tmx_reset starts the kernel over and the same input gives the same output.
    TMXConfigInfo* c = makeConfig();
    ASSERT_NE(c, nullptr);
    const std::vector<float> in = configSignal(8000);
    const std::vector<float> first = configRun(c, in, 64);
    ASSERT_EQ(first.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(first[i], in[i], 0.75e-5) << i;
    EXPECT_EQ(tmx_isUnderflow(c), 0);
    tmx_reset(c);
    EXPECT_EQ(tmx_getOBufSize(c), 0);
    EXPECT_EQ(configRun(c, in, 100), first);
    tmx_deinit(c);
    tmx_deinit(nullptr);
}

TEST(ConfiguredProcessor, InputResamplerFeedsTheKernel) {
    // A processor run in front hands its output frames to the kernel through the scratch
    // vector; the drain empties both. Both kernels give their input back, so the output is the
    // input, and the delays add up.
    TMXConfigInfo* c = makeConfig();
    ASSERT_NE(c, nullptr);
    c->inputResampler = makeConfig();
    ASSERT_NE(c->inputResampler, nullptr);
    const std::vector<float> in = configSignal(8000);
    float block[64] = {};
    for (int i = 0; i < 2000; i += 64) tmx_process_f(c, in.data() + i, 64);
    EXPECT_EQ(tmx_getDelay(c), tmx_getDelay(c->inputResampler) + getCurrDelay(c->handle));
    EXPECT_GE(c->scratch.capacity(), 3u * 64);
    tmx_reset(c);
    const std::vector<float> out = configRun(c, in, 64);
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i], 1.5e-5) << i;
    // Whole frames cannot go through a resampler.
    EXPECT_EQ(tmx_process_frame_f(c, block, 64, 0.0), -1);
    EXPECT_EQ(configLastError(),
              "process_frame is not supported when the input sample rate and the processing sample rate are different, "
              "considering resampling on output instead");
    // Without its sample rates the required-frames formula cannot run: the plain function fails
    // with the text instead of throwing.
    c->handle->sampleRate = 0;
    EXPECT_EQ(tmx_getRequiredSampleFrames(c, 0), -1);
    EXPECT_NE(configLastError().find("getRequiredFrames no sample rate info in resampler\n"), std::string::npos);
    tmx_deinit(c);
}

TEST(ConfiguredProcessor, SpectrumAndEnvelopeKindsCountPerChannel) {
    TMXConfigInfo* c = makeConfig(2, 10, 2);
    ASSERT_NE(c, nullptr);
    const int frames = getOBufLevel(c->handle);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(tmx_getOBufSize(c), frames / 2);
    c->kind = 1;
    EXPECT_EQ(tmx_getOBufSize(c), frames);
    tmx_deinit(c);
}

TEST(ConfiguredProcessor, SlotsRefuseWhatTheBuildersDidNotHandOut) {
    TMXConfigInfo* c = makeConfig();
    ASSERT_NE(c, nullptr);
    Globals* g = static_cast<Globals*>(c->handle);
    const double from[2] = {0.0, 1000.0};
    const double to[2] = {0.0, 1200.0};
    EXPECT_EQ(tmx_set_env_warp_array(c, 2, from, to), -1);  // no warp slot
    c->envWarpSlot = 0;
    c->envWarpTable = 0;
    EXPECT_EQ(tmx_set_env_warp_array(c, 2, from, to), -1);  // no such slot or table in the kernel
    g->rtParams.resize(1);
    g->envWarpControl.append(nullptr, 0);
    EXPECT_EQ(tmx_set_env_warp_array(c, 2, from, to), 0);
    EXPECT_EQ(g->rtParams[0], 0.0);
    ASSERT_EQ(g->envWarpControl[0].size(), 4);
    EXPECT_EQ(g->envWarpControl[0][1], 1000.0f);
    EXPECT_EQ(g->envWarpControl[0][3], 1200.0f);
    // n = 0 empties the table and still selects it.
    g->rtParams[0] = 5;
    EXPECT_EQ(tmx_set_env_warp_array(c, 0, from, to), 0);
    EXPECT_EQ(g->envWarpControl[0].size(), 0);
    EXPECT_EQ(g->rtParams[0], 0.0);
    // The glottis slot is written only when it exists.
    tmx_set_glottis_Rd(c, 1.5);
    EXPECT_EQ(g->rtParams[0], 0.0);
    c->rdSlot = 0;
    tmx_set_glottis_Rd(c, 1.5);
    EXPECT_EQ(g->rtParams[0], 1.5);
    c->rdSlot = 1;
    tmx_set_glottis_Rd(c, 2.5);
    EXPECT_EQ(g->rtParams[0], 1.5);
    tmx_deinit(c);
}

TEST(ConfiguredProcessor, RecordsOfAMissingAnalysisGiveNothing) {
    TMXConfigInfo* c = makeConfig();
    ASSERT_NE(c, nullptr);
    // With post-processors but none of the kind asked for, nothing is read.
    c->postProcessors.push_back({nullptr, 32});
    TransientInfo t[2];
    F0Info f[2];
    EXPECT_EQ(getOutput(c, t, 2), 0);
    EXPECT_EQ(getOutput(c, f, 2), 0);
    c->postProcessors.clear();
    // A sample network queues no records.
    EXPECT_EQ(getOutput(c, f, 2), 0);
    tmx_deinit(c);
    char text[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(tmx_getErrorMessage(text, 0), 0);
    EXPECT_EQ(text[0], 'x');
}
