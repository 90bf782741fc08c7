// The configuration builders as callers meet them: processors started from their vectors, the
// slots recorded, the initial slot values, the setters, and the failures reported through the
// last-error text.

#include "tmx/tmx_env_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "tmx/tmx_cf_transform.h"
#include "tmx/tmx_processor_test.h"
#include "tmx/tmx_cross.h"
#include "tmx/tmx_resample.h"
#include "tmx/tmx_sourcefilter.h"

using namespace tmx_2_99_122;

namespace {

using EnvProcessor = pvapitest::Processor;

Globals& envKernel(const EnvProcessor& p) { return *static_cast<Globals*>(pvapitest::processorInfo(p).handle); }
double envSlot(const EnvProcessor& p, int slot) { return pvapitest::processorInfo(p).handle->rtParams[slot]; }

// The worked example: one channel, window 2048, 44100 Hz, transposition keeping the envelope.
EnvProcessor envWorkedExample(int extraFlags = 0) {
    return EnvProcessor(
        tmx_init_cf_transform_sr(1, 2048, 0, 44100, 44100, 512, 1200, 4, CF_TRANSPOSE | CF_KEEP_ENVELOPE | extraFlags, 0, 1));
}

}  // namespace

TEST(CfTransformBuilder, WorkedExampleGivesAProcessorWithTheF0maxSlot) {
    const EnvProcessor p = envWorkedExample();
    ASSERT_TRUE(p) << pvapitest::lastError();
    const TMXConfigInfo& c = pvapitest::processorInfo(p);
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(c.f0maxSlot, 0);
    for (int slot : {c.lpcOrderSlot, c.envRescaleSlot, c.envRescaleSlot2, c.envWarpSlot, c.envWarpTable, c.rdSlot,
                     c.noiseErrorSlot, c.remixSinSlot, c.trAmpFacSlot, c.env2F0maxSlot, c.crossSlots[0]})
        EXPECT_EQ(slot, -1);
    EXPECT_EQ(c.inputResampler, nullptr);
    EXPECT_EQ(envKernel(p).outputBuffer.getBufferFrames(), 512);
    EXPECT_GE(c.handle->rtParams.size(), 1);

    // The keep-envelope setters mark the processor pending; f0max goes to its slot.
    set_transpose_ke(p.get(), 300, 450);
    EXPECT_TRUE(c.pending);
    EXPECT_EQ(c.keepEnvelope, 300);
    EXPECT_EQ(envSlot(p, 0), 450);
    tmx_set_f0max(p.get(), 500);
    EXPECT_EQ(envSlot(p, 0), 500);
    tmx_set_transpose_keepenv(p.get(), -100);
    EXPECT_EQ(c.keepEnvelope, -100);
    EXPECT_EQ(envSlot(p, 0), 500);

    // The kernel sees the keep-envelope amount at the next processing call only.
    BreakPointDesc& bp = envKernel(p).breakPoints;
    const double before = bp[BP_ENV_TRANSPOSITION].front().value;
    EXPECT_NE(before, -100);
    std::vector<float> block(64, 0.0f);
    ASSERT_GE(tmx_process_f(p.get(), block.data(), 64), 0);
    EXPECT_EQ(bp[BP_ENV_TRANSPOSITION].front().value, -100);
    EXPECT_FALSE(c.pending);
}

TEST(CfTransformBuilder, EnvelopeScalingHoldsTheIdentityWarpAndItsSlots) {
    // Two channels with every feature the kernel holds: its real-time vector covers every slot.
    const EnvProcessor p(tmx_init_cf_transform_sr(2, 1024, 0, 48000, 48000, 256, 1200, 4,
                                                  CF_ICPS | CF_TRANSPOSE | CF_TRANSIENTS | CF_TRANSIENT_REMIX |
                                                      CF_KEEP_ENVELOPE | CF_ENV_SCALING | CF_ENVP | CF_PREROLL,
                                                  0, 1));
    ASSERT_TRUE(p) << pvapitest::lastError();
    const TMXConfigInfo& c = pvapitest::processorInfo(p);
    EXPECT_EQ(c.f0maxSlot, 0);
    EXPECT_EQ(c.envRescaleSlot, 1);
    EXPECT_EQ(c.envRescaleSlot2, 2);
    EXPECT_EQ(c.envWarpSlot, 3);
    EXPECT_EQ(c.envWarpTable, 0);
    EXPECT_EQ(c.trAmpFacSlot, 4);
    EXPECT_EQ(c.trRelaxToSlot, 6);
    ASSERT_GE(c.handle->rtParams.size(), 7);
    const Globals& g = envKernel(p);
    ASSERT_GE(g.envWarpControl.size(), 1);
    ASSERT_EQ(g.envWarpControl[0].size(), 4);
    EXPECT_EQ(g.envWarpControl[0][0], 0.0f);
    EXPECT_EQ(g.envWarpControl[0][1], 48000.0f);
    EXPECT_EQ(g.envWarpControl[0][2], 0.0f);
    EXPECT_EQ(g.envWarpControl[0][3], 48000.0f);
    EXPECT_EQ(envSlot(p, 3), 0.0);

    tmx_set_env_rescale(p.get(), 0.25, 0.75);
    EXPECT_EQ(envSlot(p, 1), 0.25);
    EXPECT_EQ(envSlot(p, 2), 0.75);
    tmx_setTrReMixVal(p.get(), 2, 0.1, 0.5);
    EXPECT_EQ(envSlot(p, 4), 2);
    EXPECT_EQ(envSlot(p, 5), 0.1);
    EXPECT_EQ(envSlot(p, 6), 0.5);
}

TEST(CfTransformBuilder, SettersWriteOnlyValidSlotsAndClampLevels) {
    const EnvProcessor p = envWorkedExample();
    ASSERT_TRUE(p) << pvapitest::lastError();
    TMXConfigInfo& c = pvapitest::processorInfo(p);
    const int size = c.handle->rtParams.size();
    // The kernel of this vector has no noise level: borrow slot 0 to see the clamp.
    c.noiseErrorSlot = 0;
    struct Case {
        double level, stored;
    };
    for (const Case k : {Case{2.5, 1}, Case{-1, 0}, Case{0.3, 0.3}, Case{std::nan(""), 0},
                         Case{INFINITY, 1}, Case{-INFINITY, 0}}) {
        set_noise_err(p.get(), k.level);
        EXPECT_EQ(envSlot(p, 0), k.stored) << k.level;
    }
    setSNReMixVal(p.get(), 0.5, 0.5, 7);
    EXPECT_EQ(envSlot(p, 0), 1.0);

    // Slots unset or outside the vector: nothing happens.
    tmx_set_noise_err(p.get(), 0.5);
    c.noiseErrorSlot = size;
    tmx_set_noise_err(p.get(), 0.25);
    EXPECT_EQ(envSlot(p, 0), 0.5);
    EXPECT_EQ(c.handle->rtParams.size(), size);
    c.noiseErrorSlot = -1;
    set_lpcorder(p.get(), 12);
    setTrReMixVal(p.get(), 1, 2, 3);
    set_env_rescale(p.get(), 1, 2);
    set_tenv_filter_f0max(p.get(), 1);
    EXPECT_EQ(envSlot(p, 0), 0.5);

    // A null processor is ignored by every setter.
    for (auto call : {+[] { tmx_set_env_rescale(nullptr, 1, 1); }, +[] { tmx_set_f0max(nullptr, 1); },
                      +[] { tmx_set_lpcorder(nullptr, 1); }, +[] { tmx_set_noise_err(nullptr, 1); },
                      +[] { tmx_setSNReMixVal(nullptr, 1, 1, 1); }, +[] { tmx_setTrReMixVal(nullptr, 1, 1, 1); },
                      +[] { tmx_set_transpose_ke(nullptr, 1, 1); }, +[] { tmx_set_transpose_keepenv(nullptr, 1); },
                      +[] { tmx_set_crossx_params(nullptr, 1, 1, 1, 1, 1, 1); },
                      +[] { tmx_set_tenv_filter_f0max(nullptr, 1); }, +[] { tmx_set_filter_env_rescale(nullptr, 1, 1); },
                      +[] { tmx_set_lpc_filter_order(nullptr, 1); }})
        call();
}

TEST(CfTransformBuilder, OlderFormWithAChannelList) {
    ICPSParams icps;
    icps.numChannels = 2;
    icps.channelList = {1, 2};
    const EnvProcessor p(init_cf_transform(icps, 1024, 1, 44100, 0, 1200, OSControlParams{}, 256,
                                           CF_ICPS | CF_TRANSPOSE | CF_KEEP_ENVELOPE | CF_TRANSIENT_REMIX, TM_TIME));
    ASSERT_TRUE(p) << pvapitest::lastError();
    EXPECT_EQ(pvapitest::processorInfo(p).f0maxSlot, 0);
    EXPECT_EQ(pvapitest::processorInfo(p).trAmpFacSlot, 1);
    EXPECT_EQ(pvapitest::processorInfo(p).trRelaxToSlot, 3);
    EXPECT_EQ(pvapitest::processorInfo(p).channelCount(), 2);
}

TEST(CfTransformBuilder, InputResamplerAndWarpControl) {
    const EnvProcessor p(tmx_init_cf_transform_sr(1, 2048, 0, 44100, 48000, 256, 1200, 4, CF_TRANSPOSE | CF_KEEP_ENVELOPE, 0, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    ASSERT_NE(pvapitest::processorInfo(p).inputResampler, nullptr);
    EXPECT_EQ(pvapitest::processorInfo(p).inputResampler->kind, 1);
    // The kernel runs at 48000 Hz behind a resampler from 44100 Hz.
    EXPECT_EQ(envKernel(p).sampleRate, 48000.0);
    EXPECT_EQ(pvapitest::processorInfo(p).inputResampler->handle->sampleRate, 44100.0);

    TMXConfigInfo& c = pvapitest::processorInfo(p);
    c.setEnvWarpRTCtrl(0, 2, -1, -1);
    EXPECT_EQ(envKernel(p).envWarpControl.size(), 3);
    c.setEnvWarpRTCtrl(0, 0, 0, 1);
    EXPECT_EQ(envKernel(p).envWarpControl.size(), 3);  // never shrinks
    try {
        c.setEnvWarpRTCtrl(0, -1, -1, -1);
        ADD_FAILURE() << "accepted";
    } catch (const TMXError& e) {
        EXPECT_STREQ(e.what(), "setEnvWarpRTCtrl::inconsistent init for realtime control indices.");
    }
}

TEST(CfTransformBuilder, FailuresGiveNullAndTheLastError) {
    // Past the vector's capacity: Rd slot and glottal marks on top of every feature.
    CfTransformRecords r = cfTransformRecords(2, 1024, 0, 48000, 44100, 1200,
                                              CF_ICPS | CF_TRANSPOSE | CF_TRANSIENTS | CF_TRANSIENT_REMIX | CF_REMIX |
                                                  CF_VU_RES | CF_SHAPE | CF_KEEP_ENVELOPE | CF_ENV_SCALING | CF_ENVP,
                                              TM_AUTO, true);
    r.envelope.envRd = r.envelope.glottalMarks = true;
    EXPECT_EQ(init_cf_transform(r.basic, OSControlParams{}, &r.transpose, &r.transients, &r.vuf, &r.envelope, 256,
                                false),
              nullptr);
    EXPECT_EQ(pvapitest::lastError(), "init_cf_transform::argument vector exceeds its capacity of 100 entries\n");

    MA_EnvelopeParams inverse;
    inverse.type = 1;
    EXPECT_EQ(init_cf_transform(BasicProcessingParams{}, OSControlParams{}, nullptr, nullptr, nullptr, &inverse, 256, false),
              nullptr);
    EXPECT_EQ(pvapitest::lastError(), "envelope type is not suitable for SpectrumParams");

    // The domain error reaches namespace callers and becomes the plain entry's failure.
    EXPECT_THROW(init_cf_transform(1, 1024, 0, 44100, 44100, 1200, OSControlParams{}, 256, CF_TRANSPOSE, TM_NONE, true),
                 TMXError);
    EXPECT_EQ(tmx_init_cf_transform(1, 1024, 0, 44100, 44100, 256, 1200, 4, CF_TRANSPOSE, 5), nullptr);
    EXPECT_EQ(pvapitest::lastError(), "init_cf_transform::unknown transposition domain selection");
    EXPECT_EQ(tmx_init_cf_transform(154, 1024, 0, 44100, 44100, 256, 1200, 4, CF_ICPS, 0), nullptr);
    EXPECT_EQ(pvapitest::lastError(), "addICPSArg::interchannel string storage exhausted\n");

    // The kernel refuses a vector without sample rate: its own text is kept.
    EXPECT_EQ(tmx_init_cf_transform(1, 1024, 0, 0, 0, 256, 1200, 4, 0, 0), nullptr);
    EXPECT_NE(pvapitest::lastError(), "init_cf_transform::unknown transposition domain selection");
}

TEST(CrossXBuilder, MixingValuesGoToTheFixedSlots) {
    const EnvProcessor p(tmx_init_crossX(1, 1024, 1024, 0, 44100, 256, 4, 1, 0.5, 0.25, 0.125, 1, 2, 0.3, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    TMXConfigInfo& c = pvapitest::processorInfo(p);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.crossSlots[i], i);
    // Values go only into slots the kernel's real-time vector holds.
    const int size = c.handle->rtParams.size();
    tmx_set_crossx_params(p.get(), 0, 1, 0, 1, 0.5, 3);
    EXPECT_EQ(c.handle->rtParams.size(), size);
    const double values[6] = {0, 1, 0, 1, 0.5, 3};
    for (int i = 0; i < std::min(size, 6); ++i) EXPECT_EQ(envSlot(p, i), values[i]);
}

TEST(SourceFilterBuilder, InitialValuesAndFilterSetters) {
    SourceRescalingParams source;
    source.trueEnvelope = false;
    source.lpcOrder = 30;
    source.rescale1 = 0.5;
    source.rescale2 = 0.7;
    EnvelopeParams filter;
    filter.f0max = 300;
    const EnvProcessor p(tmx_init_source_filter(1, 1024, 1024, 1, 44100, 2, 4, &source, filter, nullptr, 256, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    const TMXConfigInfo& c = pvapitest::processorInfo(p);
    EXPECT_EQ(c.lpcOrderSlot, 0);
    EXPECT_EQ(c.env2F0maxSlot, 1);
    EXPECT_EQ(c.env2RescaleSlot, 2);
    EXPECT_EQ(c.env2RescaleSlot2, 3);
    EXPECT_EQ(c.envRescaleSlot, 4);
    EXPECT_EQ(c.envRescaleSlot2, 5);
    // The kernel's real-time vector holds every slot the vector references, the rescale pairs
    // included (the source's pair set at creation).
    ASSERT_EQ(c.handle->rtParams.size(), 6);
    EXPECT_EQ(envSlot(p, 0), 30);
    EXPECT_EQ(envSlot(p, 1), 300);
    EXPECT_EQ(envSlot(p, 4), 0.5);
    EXPECT_EQ(envSlot(p, 5), 0.7);

    tmx_set_tenv_filter_f0max(p.get(), 250);
    tmx_set_filter_env_rescale(p.get(), 2, 3);
    tmx_set_lpc_filter_order(p.get(), 99);  // the filter is a true envelope: no order slot
    tmx_set_lpcorder(p.get(), 24);
    EXPECT_EQ(envSlot(p, 0), 24);
    EXPECT_EQ(envSlot(p, 1), 250);
    EXPECT_EQ(envSlot(p, 2), 2);
    EXPECT_EQ(envSlot(p, 3), 3);
    EXPECT_EQ(c.handle->rtParams.size(), 6);

    // Without source, with factors and an LPC filter.
    EnvelopeParams lpc;
    lpc.trueEnvelope = false;
    lpc.lpcOrder = 16;
    const RescalingFactors factors{0.9, 1.1};
    const EnvProcessor q(init_source_filter(1, 1024, 1024, 1, 44100, 4, FFS_AMUL, nullptr, lpc, &factors, 256, false));
    ASSERT_TRUE(q) << pvapitest::lastError();
    EXPECT_EQ(pvapitest::processorInfo(q).env2LpcOrderSlot, 0);
    EXPECT_EQ(pvapitest::processorInfo(q).env2RescaleSlot, 1);
    EXPECT_EQ(pvapitest::processorInfo(q).lpcOrderSlot, -1);
    ASSERT_GE(pvapitest::processorInfo(q).handle->rtParams.size(), 1);
    EXPECT_EQ(envSlot(q, 0), 16);
    set_lpc_filter_order(q.get(), 20);
    EXPECT_EQ(envSlot(q, 0), 20);
}

TEST(ResampleBuilder, StartsAResamplingKernel) {
    const EnvProcessor p(initResample(2, 512, 44100, 48000, 50));
    ASSERT_TRUE(p) << pvapitest::lastError();
    EXPECT_EQ(pvapitest::processorInfo(p).kind, 1);
    EXPECT_EQ(envKernel(p).outputBuffer.getBufferFrames(), 512);
    EXPECT_EQ(initResample(2, 512, 0, 48000, 50), nullptr);
    EXPECT_FALSE(pvapitest::lastError().empty());
}

namespace {

// Feeds `seconds` of a sine of `hz` (amplitude 0.5) in 512-frame blocks and returns what comes out.
std::vector<float> envTransposedSine(const EnvProcessor& p, int rate, double hz, double seconds) {
    const int frames = static_cast<int>(rate * seconds);
    std::vector<float> in(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) in[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    std::vector<float> out;
    float block[4096];
    for (int i = 0; i < frames; i += 512) {
        EXPECT_GE(tmx_process_f(p.get(), in.data() + i, std::min(512, frames - i)), 0) << pvapitest::lastError();
        for (int got; (got = tmx_getOutput_f(p.get(), block, 4096)) > 0;) out.insert(out.end(), block, block + got);
    }
    return out;
}

// Frequency from the upward zero crossings of the last two thirds (the start-up skipped); 0 when
// fewer than 10 crossings or a non-finite sample are met.
double envCrossingHz(const std::vector<float>& out, int rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = out.size() / 3 + 1; i < out.size(); ++i) {
        if (!std::isfinite(out[i])) return 0;
        if (out[i - 1] < 0 && out[i] >= 0) {
            const double t = static_cast<double>(i - 1) + out[i - 1] / (out[i - 1] - out[i]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings < 10 ? 0 : (crossings - 1) * rate / (last - first);
}

}  // namespace

TEST(CfTransformBuilder, ProcessorTransposesASine) {
    // The worked example's processor, fed 0.6 s of a 220 Hz sine in 512-frame blocks at +700 cents:
    // the output's upward zero crossings give 220 x 2^(7/12) = 329.63 Hz.
    const EnvProcessor p = envWorkedExample();
    ASSERT_TRUE(p) << pvapitest::lastError();
    tmx_set_transpose(p.get(), 700);
    const std::vector<float> out = envTransposedSine(p, 44100, 220.0, 0.6);
    ASSERT_GT(out.size(), 8000u);
    EXPECT_NEAR(envCrossingHz(out, 44100), 220.0 * std::pow(2.0, 7.0 / 12.0), 1.0);
}

TEST(CfTransformBuilder, TranspositionWithoutEnvelopeStartsAndTransposes) {
    // Without envelope preservation the vector asks for the analysis with "-A" alone: the kernel
    // builds the plain STFT analysis for it. 440 Hz at +700 cents gives 659.26 Hz within 1 cent.
    const int rate = 48000;
    const EnvProcessor p(tmx_init_cf_transform_sr(1, 2048, 0, rate, rate, 512, 1200, 4, CF_TRANSPOSE, 0, 1));
    ASSERT_TRUE(p) << pvapitest::lastError();
    EXPECT_TRUE(envKernel(p).analysis1.requested);
    EXPECT_TRUE(envKernel(p).analysis1.method.empty());
    tmx_set_transpose(p.get(), 700);
    const std::vector<float> out = envTransposedSine(p, rate, 440.0, 0.6);
    ASSERT_GT(out.size(), 9000u);
    const double hz = envCrossingHz(out, rate);
    ASSERT_GT(hz, 0);
    EXPECT_NEAR(1200 * std::log2(hz / 659.2551), 0.0, 1.0) << hz << " Hz";
}

TEST(CfTransformBuilder, NonNumberRemixValuesReachTheKernelAsZero) {
    // Remix gains and transient remix values written through the setters: a NaN is stored as 0,
    // as the noise level is, and the transposed output stays finite.
    const EnvProcessor p = envWorkedExample(CF_REMIX | CF_TRANSIENTS | CF_TRANSIENT_REMIX);
    ASSERT_TRUE(p) << pvapitest::lastError();
    const TMXConfigInfo& c = pvapitest::processorInfo(p);
    const int slots[] = {c.remixSinSlot, c.remixNoiseSlot, c.noiseErrorSlot, c.trAmpFacSlot, c.trRelaxSlot,
                         c.trRelaxToSlot};
    for (int slot : slots) {
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, c.handle->rtParams.size());
    }
    tmx_setSNReMixVal(p.get(), std::nan(""), std::nan(""), std::nan(""));
    tmx_setTrReMixVal(p.get(), std::nan(""), std::nan(""), std::nan(""));
    for (int slot : slots) EXPECT_EQ(envSlot(p, slot), 0.0) << slot;
    tmx_set_transpose(p.get(), 700);
    const std::vector<float> out = envTransposedSine(p, 44100, 220.0, 0.6);
    ASSERT_GT(out.size(), 8000u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
    // Numbers are stored as given.
    tmx_setSNReMixVal(p.get(), 1.5, 0.25, 0.5);
    tmx_setTrReMixVal(p.get(), 2, 0.1, 1);
    const double expected[] = {1.5, 0.25, 0.5, 2, 0.1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(envSlot(p, slots[i]), expected[i]) << i;
}
