// Analysis-only processors: the vectors of each analysis network, single analyses started and
// read through the output functions, the post-processor list's real-time merge, and the
// second-envelope and voiced/unvoiced setters.

#include "tmx/tmx_multi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "tmx/tmx_cf_transform.h"
#include "tmx/tmx_processor_test.h"

using namespace tmx_2_99_122;

namespace {

using MultiProcessor = pvapitest::Processor;

using MultiWords = std::vector<std::string>;

// Whether words holds run as consecutive entries.
bool multiHasRun(const MultiWords& words, const MultiWords& run) {
    // An option and its value must be adjacent and in order, which counting or finding single
    // words would not show. An empty run matches any non-empty list, so callers pass at least one
    // word.
    return std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

AnaSyntCommonParams multiCommon(int channels = 1) {
    AnaSyntCommonParams c;
    c.windowSize = 1024;
    c.fftOversampling = 1;  // "-Np1": the FFT size is the power of two above the window
    c.inputRate = 44100;
    c.icps.numChannels = channels;
    return c;
}

// Feeds seconds of a sine (or, with click, a single click half-way) in 256-frame blocks.
void multiFeed(const MultiProcessor& p, int channels, double hz, double seconds, bool click) {
    // The fraction of a frame is cut off. Half a second gives 22050 frames, that is 86 full blocks
    // of 256 and a last one of 34, which is why n is worked out anew for each block.
    const int rate = 44100, frames = static_cast<int>(rate * seconds);
    std::vector<float> block(static_cast<std::size_t>(256 * channels));
    for (int i = 0; i < frames; i += 256) {
        const int n = std::min(256, frames - i);
        for (int k = 0; k < n; ++k) {
            const int t = i + k;
            // The click sits at the integer midpoint: with 22050 frames it is frame 11025, exactly
            // 0.25 s. The frequency argument has no effect in that case.
            const float x = click ? (t == frames / 2 ? 0.9f : 0.0f)
                                  : 0.5f * static_cast<float>(std::sin(2 * M_PI * hz * t / rate));
            // Channels are interleaved and carry the same sample, so a stereo run analyses two
            // identical signals.
            for (int c = 0; c < channels; ++c) block[static_cast<std::size_t>(k * channels + c)] = x;
        }
        // The count passed is in frames per channel, not floats. A failed assertion leaves only
        // this helper; the calling test goes on with whatever was fed so far.
        ASSERT_GE(tmx_process_f(p.get(), block.data(), n), 0) << pvapitest::lastError();
    }
}

}  // namespace

TEST(MultiAnalysisArgs, NetworkVectors) {
    const AnaSyntCommonParams common = multiCommon(2);
    const MultiWords prefixSingle{"tmx", "-nmt", "-numC", "2", "-M1024", "-Np1", "-R44100", "-oversamp", "4.000000",
                                  "-Whanning", "-Imem"};
    // Transients alone: the prefix ending in "-Imem", "-A", "-OT", the options, "--".
    {
        ArgVector v("t");
        TransDetectParams t;
        // The third argument is true where a network runs by itself. Comparing the vectors in this
        // test, true goes with "-Imem" and false with "-memfullfft" in the spectrum and envelope
        // networks.
        writeTransientAnalysisArgs(common, 4, true, t, v);
        const MultiWords w = v.words();
        // The size is asserted first because the checks below form an iterator and index words
        // past the prefix; a shorter vector would be read out of bounds.
        ASSERT_GE(w.size(), prefixSingle.size() + 3);
        EXPECT_EQ(MultiWords(w.begin(), w.begin() + static_cast<long>(prefixSingle.size())), prefixSingle);
        EXPECT_EQ(w[prefixSingle.size()], "-A");
        EXPECT_EQ(w[prefixSingle.size() + 1], "-OT");
        EXPECT_TRUE(multiHasRun(w, {"-td_thresh", "1.400000"}));
        EXPECT_EQ(w.back(), "--");
        // No "@n@" placeholder is written for this network, so it has nothing that can be changed
        // while it runs.
        EXPECT_EQ(v.slotsUsed(), 0);
        ArgVector e("t");
        // The extended form changes the output word in place, so "-OTE" is expected at the index
        // where "-OT" stood.
        t.extendedOutput = true;
        writeTransientAnalysisArgs(common, 4, true, t, e);
        EXPECT_EQ(e.words()[prefixSingle.size() + 1], "-OTE");
    }
    // Spectrum then envelope on one slot counter, both fed frames and ending in "--data_frame".
    {
        MA_EnvelopeParams env;
        env.envScaling = true;
        SpectrumParams s;
        // The parameters hold only a pointer to the envelope, so env has to live as long as s is
        // used.
        s.envelope = &env;
        RtSlotTable slots;
        ArgVector sv("s");
        writeSpectrumAnalysisArgs(common, 4, false, s, sv, slots);
        const MultiWords sw = sv.words();
        EXPECT_TRUE(multiHasRun(sw, {"-Whanning", "-memfullfft", "-Afft", "1t,2.000000"}));
        EXPECT_TRUE(multiHasRun(sw, {"-output_env", "-D1", "-P0", "--data_frame"}));
        EXPECT_EQ(slots.f0maxSlot, 0);
        EXPECT_GE(slots.envWarpSlot, 1);
        ArgVector ev("e");
        // Both networks draw on one sequence of real-time slots. The envelope's numbering starts
        // where the spectrum's ended: had the spectrum used slots 0 to n-1, the envelope's first
        // slot would be n. Starting again at 0 would make two settings share one value.
        ev.startSlotsAt(sv.slotsUsed());
        writeEnvelopeAnalysisArgs(common, 4, false, env, ev, slots);
        const MultiWords ew = ev.words();
        EXPECT_TRUE(multiHasRun(ew, {"-memfullfft", "-Atenv", "1,2.000000"}));
        EXPECT_EQ(ew.back(), "--data_frame");
        EXPECT_EQ(slots.env2F0maxSlot, sv.slotsUsed());
        EXPECT_GT(slots.env2WarpSlot, slots.env2F0maxSlot);
        EXPECT_EQ(slots.f0maxSlot, 0);  // the spectrum's slots stay

        ArgVector mv("m");
        // The mask is written in decimal: 0x1c is 28, 0x40 is 64, and together they give the "92"
        // after "-Araw".
        writeMasterAnalysisArgs(common, 4, 0x1c | 0x40, TM_FREQ, mv);
        const MultiWords mw = mv.words();
        EXPECT_TRUE(multiHasRun(mw, {"-Whanning", "-Imem", "-Araw", "92", "-transmo", "2", "--"}));
    }
    // Remix with -syntr: fixed "1,1", no remix slots; the error level slot and "-vu_res".
    {
        AnaSyntCommonParams c = multiCommon();
        c.syntr = true;
        c.remixMode = 2;
        c.transpositionMode = TM_AUTO;
        SpectrumParams s;
        s.vufValue = 3000;
        RtSlotTable slots;
        ArgVector v("r");
        writeSpectrumAnalysisArgs(c, 4, true, s, v, slots);
        const MultiWords w = v.words();
        EXPECT_TRUE(multiHasRun(w, {"-Imem", "-syntr", "-A", "-D1", "-trans", "0", "-transmo", "1", "-vu_errlev", "@0@",
                                    "-vu_remix", "1,1", "-vu_res", "1", "-P0", "-Vuf", "3000.000000", "--data_frame"}));
        // A slot of -1 means that the network has no such real-time value. Here the remix is the
        // literal "1,1", so the only slot taken ahead of it is the error level's slot 0.
        EXPECT_EQ(slots.remixSinSlot, -1);
        EXPECT_EQ(slots.remixNoiseSlot, -1);
        EXPECT_EQ(slots.noiseErrorSlot, 0);
        // Without -syntr: the remix slot pair and the transient remix triple follow.
        c.syntr = false;
        c.remixMode = 1;
        c.transientRemix = true;
        // A new table and vector make the count start again at 0: the error level takes slot 0,
        // the remix pair 1 and 2, and the transient triple 3, 4 and 5 in the order of their
        // options.
        RtSlotTable s2;
        ArgVector v2("r2");
        writeSpectrumAnalysisArgs(c, 4, true, s, v2, s2);
        EXPECT_TRUE(multiHasRun(v2.words(), {"-vu_remix", "@1@,@2@", "-P1", "-td_ampfac", "@3@", "-td_relax", "@4@",
                                             "-td_relaxto", "@5@"}));
        EXPECT_EQ(s2.remixSinSlot, 1);
        EXPECT_EQ(s2.trRelaxToSlot, 5);
    }
    // Voiced/unvoiced: its error-level slot before the options.
    {
        RtSlotTable slots;
        ArgVector v("v");
        writeVufAnalysisArgs(common, 4, true, VufParams{}, v, slots);
        // The placeholder number and the slot recorded in the table have to agree, since the table
        // is how a setter later finds the value behind "@0@".
        EXPECT_TRUE(multiHasRun(v.words(), {"-Imem", "-A", "-OV", "-vu_errlev", "@0@"}));
        EXPECT_EQ(slots.vufNoiseErrorSlot, 0);
    }
}

TEST(MultiAnalysisArgs, F0Texts) {
    F0Params f;
    f.fm = 60;
    f.fM = 800;
    f.F = 3000;
    f.sn = 50;
    f.smooth = 3;
    f.shortForm = 1;
    // The short form stops after the smoothing entry but keeps its comma. The whole string is
    // compared because the separators are part of the expected text.
    EXPECT_EQ(f0AnalysisText(f), "fm60.000000,fM800.000000,F3000.000000,sn50.000000,smooth3,");
    f.appendC = true;
    // The appended part brings its own comma, so after the short form's trailing one there are two
    // in a row. In the long form, which ends without a comma, the same ",C" gives a single one.
    EXPECT_EQ(f0AnalysisText(f), "fm60.000000,fM800.000000,F3000.000000,sn50.000000,smooth3,,C");
    f.shortForm = 0;
    f.M = 1;
    f.E = 2;
    f.cgn = 0.5;
    EXPECT_EQ(f0AnalysisText(f),
              "fm60.000000,fM800.000000,F3000.000000,sn50.000000,smooth3,M1.000000,E2.000000,cgn0.500000,C");
    f.appendC = false;
    EXPECT_EQ(f0AnalysisText(f),
              "fm60.000000,fM800.000000,F3000.000000,sn50.000000,smooth3,M1.000000,E2.000000,cgn0.500000");
}

// Failures come out in two ways: some requests return null and leave a message, others throw
// TMXError. Callers have to be ready for both.
TEST(MultiAnalysisBuilder, RefusalsAndFailures) {
    const AnaSyntCommonParams common = multiCommon();
    MA_EnvelopeParams env;
    env.type = 1;
    SpectrumParams s;
    s.envelope = &env;
    // The envelope is refused here as part of the spectrum parameters. Types 0 and 2 are accepted
    // further down when the envelope is an analysis of its own.
    EXPECT_EQ(initMultiAnalyses(common, 4, &s, nullptr, nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(pvapitest::lastError(), "envelope type is not suitable for SpectrumParams");
    TransDetectParams t;
    EXPECT_THROW(initMultiAnalyses(common, 4, nullptr, &t, nullptr, nullptr, nullptr, 1), TMXError);
    EXPECT_EQ(initMultiAnalyses(common, 4, nullptr, nullptr, nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_FALSE(pvapitest::lastError().empty());
    // Only a null processor throws here. A valid processor that has no envelope analysis gets a
    // null base instead, as the scaling test shows.
    EXPECT_THROW(getEnvScalingBase(nullptr), TMXError);
}

TEST(MultiAnalysisBuilder, TransientsAloneGiveTheirRecords) {
    TransDetectParams t;
    const MultiProcessor p(initMultiAnalyses(multiCommon(), 4, nullptr, &t, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    // The kind is a separate bit for each analysis started alone: 2 spectrum, 4 envelope, 8
    // transients, 16 voiced/unvoiced and 32 fundamental frequency.
    EXPECT_EQ(pvapitest::processorInfo(p).kind, 8);
    EXPECT_EQ(pvapitest::processorInfo(p).noiseErrorSlot, -1);
    EXPECT_EQ(pvapitest::processorInfo(p).vufNoiseErrorSlot, -1);
    multiFeed(p, 1, 0, 0.5, true);
    ASSERT_GE(tmx_finish(p.get(), 0), 0) << pvapitest::lastError();
    BufferSizes sizes;
    getOBufSizes(p.get(), sizes);
    EXPECT_GT(sizes.transients, 0);
    EXPECT_EQ(sizes.spectrum + sizes.f0 + sizes.vuf + sizes.envelope + sizes.transform, 0);
    std::vector<TransientInfo> records(static_cast<std::size_t>(sizes.transients));
    ASSERT_EQ(getOutput(p.get(), records.data(), sizes.transients), sizes.transients);
    // The click at 0.25 s is found within a hop (256 frames).
    bool found = false;
    // The hop is the 1024-frame window divided by the oversampling of 4, so the tolerance is 256 /
    // 44100, about 5.8 ms. One matching record is enough; others may exist.
    for (const TransientInfo& r : records) found = found || std::fabs(r.time - 0.25) < 256.0 / 44100;
    EXPECT_TRUE(found) << records.front().time;
}

TEST(MultiAnalysisBuilder, F0AloneReadsTheTone) {
    F0Params f;
    f.fm = 80;
    f.fM = 600;
    f.F = 4000;
    f.sn = 60;
    f.shortForm = 1;
    const MultiProcessor p(initMultiAnalyses(multiCommon(), 4, nullptr, nullptr, &f, nullptr, nullptr, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    EXPECT_EQ(pvapitest::processorInfo(p).kind, 32);
    multiFeed(p, 1, 200, 0.5, false);
    BufferSizes sizes;
    getOBufSizes(p.get(), sizes);
    // More than two records are required so that the last one, which is checked below, does not
    // come from the onset of the tone.
    ASSERT_GT(sizes.f0, 2);
    std::vector<F0Info> records(static_cast<std::size_t>(sizes.f0));
    ASSERT_EQ(getOutput(p.get(), records.data(), sizes.f0), sizes.f0);
    // The allowed error of 2 Hz is one percent of the 200 Hz tone, which lies well inside the
    // search range of 80 to 600 Hz.
    EXPECT_NEAR(records.back().values[0], 200.0, 2.0);
}

TEST(MultiAnalysisBuilder, VoicingAloneAndItsErrorLevel) {
    const VufParams vuf;
    const MultiProcessor p(initMultiAnalyses(multiCommon(), 4, nullptr, nullptr, nullptr, &vuf, nullptr, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    TMXConfigInfo& c = pvapitest::processorInfo(p);
    EXPECT_EQ(c.kind, 16);
    ASSERT_EQ(c.vufNoiseErrorSlot, 0);
    ASSERT_GE(c.handle->rtParams.size(), 1);
    // Levels are clamped to 0..1, so 2.5 is stored as 1 and -1 as 0. NaN has to become a real 0: a
    // stored NaN would compare unequal to anything and fail the check.
    for (const auto& [given, stored] : std::vector<std::pair<double, double>>{{0.4, 0.4}, {2.5, 1}, {-1, 0}, {NAN, 0}}) {
        setMVufNoiseErrorLevel(p.get(), given);
        EXPECT_EQ(c.handle->rtParams[0], stored) << given;
    }
    setMVufNoiseErrorLevel(nullptr, 0.5);  // ignored
    multiFeed(p, 1, 300, 0.3, false);
    BufferSizes sizes;
    getOBufSizes(p.get(), sizes);
    ASSERT_GT(sizes.vuf, 0);
    VufInfo r;
    EXPECT_EQ(getOutput(p.get(), &r, 1), 1);
    EXPECT_GE(r.vuFrequency, 0.0f);
}

TEST(MultiAnalysisBuilder, EnvelopeAloneWithItsSlotsAndFrames) {
    MA_EnvelopeParams env;
    env.envScaling = true;
    env.type = 2;
    const MultiProcessor p(initMultiAnalyses(multiCommon(2), 4, nullptr, nullptr, nullptr, nullptr, &env, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    TMXConfigInfo& c = pvapitest::processorInfo(p);
    EXPECT_EQ(c.kind, 4);
    EXPECT_EQ(c.env2LpcOrderSlot, 0);  // the LPC envelope has its order in real time
    EXPECT_EQ(c.env2F0maxSlot, -1);
    // The slots without "env2" belong to an envelope inside the spectrum network. With no spectrum
    // here they stay at -1, and only the second envelope's slots are filled.
    EXPECT_EQ(c.lpcOrderSlot, -1);
    EXPECT_EQ(c.envWarpSlot, -1);
    ASSERT_GE(c.env2WarpSlot, 0);
    EXPECT_EQ(c.env2WarpTable, 0);
    // The second envelope's identity warp (0, 0), (R, R) is in table 0, selected by its slot.
    const Globals& g = *static_cast<Globals*>(c.handle);
    ASSERT_GE(g.envWarpControl.size(), 1);
    // The warp slot may lie beyond the current real-time array, so it is compared with the size
    // before it is used as an index. The result expected from setMEnvWarp below depends on the
    // same condition.
    if (c.env2WarpSlot < c.handle->rtParams.size()) {
        EXPECT_EQ(c.handle->rtParams[c.env2WarpSlot], 0);
        auto table = g.envWarpControl[0];
        // Entries 1 and 3 both being the rate shows the layout: the two source frequencies come
        // first, then the two targets, giving 0, R, 0, R. Stored point by point, entry 1 would be
        // 0.
        EXPECT_EQ(table[1], 44100.0f);
        EXPECT_EQ(table[3], 44100.0f);
    }
    setMEnvF0Max(p.get(), 321);  // no such slot: nothing written
    setMEnvLPCOrder(p.get(), 24);
    ASSERT_GE(c.handle->rtParams.size(), 1);
    EXPECT_EQ(c.handle->rtParams[0], 24);
    // The warp moves 1000 Hz to 1200 Hz and keeps both ends fixed at 0 and the sample rate.
    const double from[3] = {0, 1000, 44100}, to[3] = {0, 1200, 44100};
    EXPECT_EQ(setMEnvWarp(p.get(), 3, from, to), c.env2WarpSlot < c.handle->rtParams.size() ? 0 : -1);

    // Frames per channel: three frame times asked for, at most what is queued in whole pairs.
    multiFeed(p, 2, 250, 0.3, false);
    const int queued = getOBufLevel(c.handle);
    ASSERT_GE(queued, 2);
    std::vector<std::unique_ptr<DataFrameAna>> store;
    std::vector<DataFrame*> frames;
    // Three frame times in two channels need six frame objects. The store owns them, while the
    // second vector only holds the raw pointers that the output function takes, so the store must
    // outlive the call.
    for (int i = 0; i < 6; ++i) {
        store.push_back(std::make_unique<DataFrameAna>(FloatAllocator()));
        frames.push_back(store.back().get());
    }
    // The queue counts one entry per channel, but the result counts frame times. With 5 entries
    // queued, one is left over, 4 are read and the result is 2.
    EXPECT_EQ(getEnvelopeOutput(p.get(), frames.data(), 3), std::min(6, queued - queued % 2) / 2);
    EXPECT_EQ(getSpectralOutput(p.get(), frames.data(), 3), 0);  // no spectrum in this processor
}

TEST(MultiAnalysisBuilder, PostProcessorsMergeTheirRealTimeValues) {
    TransDetectParams t;
    const MultiProcessor p(initMultiAnalyses(multiCommon(), 4, nullptr, &t, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    TMXConfigInfo& c = pvapitest::processorInfo(p);
    auto start = [](double a, double b) {
        const VufParams vuf;
        TMX_handleS* h = initMultiAnalyses(multiCommon(), 4, nullptr, nullptr, nullptr, &vuf, nullptr, 0);
        TMXConfigInfo* k = static_cast<TMXConfigInfo*>(h);
        P_handle* kernel = k->handle;
        // The pointer is cleared before the wrapper is torn down, so that tmx_deinit does not take
        // the kernel with it. From here on the caller is responsible for the returned kernel.
        k->handle = nullptr;  // handed over to the post-processor list
        tmx_deinit(h);
        kernel->rtParams.resize(2);
        // Both values are overwritten after the start, so the merge depends only on a and b. NaN
        // stands for an entry this kernel leaves unset.
        kernel->rtParams[0] = a;
        kernel->rtParams[1] = b;
        return kernel;
    };
    // Emptying the processor's own values first means that the size of 2 checked below can only
    // come from the post-processors.
    c.handle->rtParams.resize(0);
    // Entry 0 is 0.5 in both kernels and therefore agrees; entry 1 is unset in the first and 2 in
    // the second, so 2 is taken. List positions count only the non-null arguments, and the
    // argument's place decides which index is set: both kernels are voiced/unvoiced ones, yet the
    // last is recorded under f0Index.
    c.setPostProcessors(nullptr, nullptr, nullptr, start(0.5, NAN), start(0.5, 2));
    EXPECT_EQ(c.vufIndex, 0);
    EXPECT_EQ(c.f0Index, 1);
    EXPECT_EQ(c.spectrumIndex, -1);
    ASSERT_EQ(c.handle->rtParams.size(), 2);
    EXPECT_EQ(c.handle->rtParams[1], 2);
    // A different value for a set entry conflicts; an entry nobody sets is refused.
    EXPECT_THROW(c.setPostProcessors(start(0.6, 2), nullptr, nullptr, nullptr, nullptr), InternalError);
    c.handle->rtParams.resize(3);
    c.handle->rtParams[2] = NAN;
    try {
        // Even with no post-processor to add, the merged values are checked again, and the NaN
        // just placed in entry 2 is enough to be refused.
        c.setPostProcessors(nullptr, nullptr, nullptr, nullptr, nullptr);
        ADD_FAILURE() << "an unset value was accepted";
    } catch (const InternalError& e) {
        EXPECT_NE(std::string(e.what()).find("Uninitialized real-time parameter"), std::string::npos);
    }
}

TEST(MultiAnalysisBuilder, EnvelopeScalingWithTheProcessorsBase) {
    MA_EnvelopeParams env;
    env.type = 2;
    const MultiProcessor p(initMultiAnalyses(multiCommon(), 4, nullptr, nullptr, nullptr, nullptr, &env, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    multiFeed(p, 1, 250, 0.1, false);
    ASSERT_NE(getEnvScalingBase(p.get()), nullptr);
    // A 1024-frame window gives an FFT of 2048 points, and a real signal then has 2048 / 2 + 1 =
    // 1025 bins, counting both 0 Hz and half the rate.
    const int n = 1025;  // the bins of the 2048-point FFT ("-Np1": the power of two above the window)

    // A flat envelope of 0.5 has its mean level at ln 0.5 whatever the weights: scaled by
    // (v - mean)·a + mean·b it becomes b·ln 0.5 for any contrast a.
    for (const auto& [a, b] : std::vector<std::pair<double, double>>{{1, 1}, {2, 1}, {0.5, 2}, {0, 0.5}}) {
        // The vector is filled again for each pair because scaling works in place and leaves
        // logarithms where linear amplitudes were.
        std::vector<float> flat(static_cast<std::size_t>(n), 0.5f);
        EXPECT_EQ(scaleAmpEnv(p.get(), flat.data(), n, false, a, b), flat.data());
        for (float v : flat) ASSERT_NEAR(v, b * std::log(0.5), 1e-5) << a << " " << b;
    }
    // Log values are taken as they are; contrast and level 1 leave any envelope unchanged.
    std::vector<float> ramp(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) ramp[static_cast<std::size_t>(k)] = -0.01f * static_cast<float>(k);
    const std::vector<float> before = ramp;
    scaleAmpEnv(p.get(), ramp.data(), n, true, 1, 1);
    // The comparison is exact, without a tolerance, so even a rounding difference from taking the
    // mean off and adding it back would fail.
    EXPECT_EQ(ramp, before);

    // Refusals: null processor, wrong size, a processor without envelope analysis.
    try {
        scaleAmpEnv<float>(nullptr, ramp.data(), n, true, 1, 1);
        ADD_FAILURE();
    } catch (const TMXError& e) {
        EXPECT_NE(std::string(e.what()).find("you need to add envelope parameters when calling  initMultiAnalyses"),
                  std::string::npos);
    }
    try {
        // The length must equal the processor's bin count. The message gives the processor's 1025
        // first and the caller's 1024 second.
        scaleAmpEnv(p.get(), ramp.data(), n - 1, true, 1, 1);
        ADD_FAILURE();
    } catch (const TMXError& e) {
        EXPECT_NE(std::string(e.what()).find("spectral data 1025 does not fit size of envelope to be scaled 1024"),
                  std::string::npos);
    }
    F0Params f;
    f.shortForm = 1;
    const MultiProcessor noEnvelope(initMultiAnalyses(multiCommon(), 4, nullptr, nullptr, &f, nullptr, nullptr, 0));
    ASSERT_TRUE(noEnvelope) << pvapitest::lastError();
    multiFeed(noEnvelope, 1, 250, 0.1, false);
    // The missing envelope analysis shows up as a null base here, but as an exception once scaling
    // is attempted, so a caller can test the base before scaling.
    EXPECT_EQ(getEnvScalingBase(noEnvelope.get()), nullptr);
    EXPECT_THROW(scaleAmpEnv(noEnvelope.get(), ramp.data(), n, true, 1, 1), TMXError);
}

TEST(MultiAnalysisBuilder, SpectrumAloneGivesWholeFramesPerChannel) {
    const SpectrumParams spectrum;
    const MultiProcessor p(initMultiAnalyses(multiCommon(2), 4, &spectrum, nullptr, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    TMXConfigInfo& c = pvapitest::processorInfo(p);
    EXPECT_EQ(c.kind, 2);
    multiFeed(p, 2, 250, 0.2, false);
    BufferSizes sizes;
    getOBufSizes(p.get(), sizes);
    const int queued = getOBufLevel(c.handle);
    ASSERT_GE(queued, 2);
    EXPECT_EQ(sizes.spectrum, queued / 2);  // frames per channel
    std::vector<std::unique_ptr<DataFrameAna>> store;
    std::vector<DataFrame*> frames;
    for (int i = 0; i < 6; ++i) {
        store.push_back(std::make_unique<DataFrameAna>(FloatAllocator()));
        frames.push_back(store.back().get());
    }
    // This counts single-channel frames: at most three pairs, and never half a pair. The function
    // returns pairs, while the queue level falls by single frames, so the two checks below differ
    // by a factor of two.
    const int expected = std::min(6, queued - queued % 2);
    EXPECT_EQ(getSpectralOutput(p.get(), frames.data(), 3), expected / 2);
    EXPECT_EQ(getOBufLevel(c.handle), queued - expected);
    EXPECT_EQ(getEnvelopeOutput(p.get(), frames.data(), 3), 0);
}

// The true-envelope network ends with "--data_frame", whose whole frames carry amplitudes and
// frequencies: it starts and delivers, per frame, the envelope (cepstrum in the header) with each
// bin's measured frequency. A 250 Hz sine: the envelope is largest at the sine's bin, whose
// frequency is the sine's.
TEST(MultiAnalysisBuilder, TrueEnvelopeFramesCarryFrequencies) {
    MA_EnvelopeParams env;
    env.type = 0;
    const MultiProcessor p(initMultiAnalyses(multiCommon(1), 4, nullptr, nullptr, nullptr, nullptr, &env, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    TMXConfigInfo& c = pvapitest::processorInfo(p);
    multiFeed(p, 1, 250, 0.3, false);
    const int queued = getOBufLevel(c.handle);
    ASSERT_GE(queued, 4);
    std::vector<std::unique_ptr<DataFrameAna>> store;
    std::vector<DataFrame*> frames;
    // With one channel, each queue entry is one frame, so this many objects are enough to empty
    // the queue in a single call.
    for (int i = 0; i < queued; ++i) {
        store.push_back(std::make_unique<DataFrameAna>(FloatAllocator()));
        frames.push_back(store.back().get());
    }
    ASSERT_EQ(getEnvelopeOutput(p.get(), frames.data(), queued), queued);
    const DataFrame& f = *frames[static_cast<std::size_t>(queued - 1)];  // a frame well inside the tone
    EXPECT_EQ(f.fhead.mEnvCoefKind, 3);
    EXPECT_GT(f.fhead.mvEnvCoefs.size(), 0);
    ASSERT_GT(f.mAmp.size(), 100);
    // The frequencies are later read at the index of the largest amplitude, so the two arrays must
    // have equal length.
    ASSERT_EQ(f.mFre.size(), f.mAmp.size());
    int top = 0;
    for (int k = 0; k < f.mAmp.size(); ++k) {
        ASSERT_TRUE(std::isfinite(f.mAmp[k]) && f.mAmp[k] > 0.0f) << k;
        if (f.mAmp[k] > f.mAmp[top]) top = k;
    }
    // The FFT size is recovered from the bin count: 1025 bins would give 2048 points and a spacing
    // of about 21.5 Hz.
    const double binHz = 44100.0 / (2.0 * (f.mAmp.size() - 1));
    // 250 Hz falls between bins 11 (about 236.9 Hz) and 12 (about 258.4 Hz) at that spacing, so
    // the peak's position is only held to one bin.
    EXPECT_NEAR(top * binHz, 250.0, binHz);
    // Neither neighbouring bin centre is within 1 Hz of the tone, so this passes only if the frame
    // carries measured frequencies and not the centres of the bins.
    EXPECT_NEAR(f.mFre[top], 250.0, 1.0);
}
