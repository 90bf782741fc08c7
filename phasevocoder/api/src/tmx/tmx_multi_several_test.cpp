// Several analyses in one processor: a framing network hands its frames to one network per
// analysis. Each analysis gives the records it gives when it runs alone on the same signal.

#include "tmx/tmx_multi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "tmx/tmx_processor_test.h"
#include "testsupport/alloc_counter.h"

using namespace tmx_2_99_122;

namespace {

using SeveralProcessor = pvapitest::Processor;

AnaSyntCommonParams severalCommon(int channels = 1) {
    AnaSyntCommonParams c;
    c.windowSize = 1024;
    c.fftOversampling = 1;
    c.inputRate = 44100;
    c.icps.numChannels = channels;
    return c;
}

// A 220 Hz tone with three harmonics over a little white noise (the LPC envelope needs a full
// spectrum), and a click at 0.2 s; channel c is scaled by 1 - 0.2c.
std::vector<float> severalSignal(int channels, double seconds) {
    const int rate = 44100, frames = static_cast<int>(rate * seconds);
    std::vector<float> x(static_cast<std::size_t>(frames * channels));
    unsigned noise = 12345;
    for (int t = 0; t < frames; ++t) {
        noise = noise * 1664525u + 1013904223u;
        double v = 0.02 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5);
        for (int h = 1; h <= 3; ++h) v += 0.3 / h * std::sin(2 * M_PI * 220 * h * t / rate);
        if (t == rate / 5) v += 0.9;
        for (int c = 0; c < channels; ++c)
            x[static_cast<std::size_t>(t * channels + c)] = static_cast<float>(v * (1 - 0.2 * c));
    }
    return x;
}

// Feeds the signal in blocks and drains the processor.
void severalRun(const SeveralProcessor& p, const std::vector<float>& x, int channels, int block) {
    const int frames = static_cast<int>(x.size()) / channels;
    for (int i = 0; i < frames; i += block)
        ASSERT_GE(tmx_process_f(p.get(), x.data() + static_cast<std::size_t>(i * channels), std::min(block, frames - i)),
                  0)
            << pvapitest::lastError();
    ASSERT_GE(tmx_finish(p.get(), 0), 0) << pvapitest::lastError();
}

// Whole frames of one kind, all that are queued.
std::vector<std::unique_ptr<DataFrameAna>> severalFrames(const SeveralProcessor& p, bool envelope, int channels) {
    BufferSizes sizes;
    getOBufSizes(p.get(), sizes);
    const int times = envelope ? sizes.envelope : sizes.spectrum;
    std::vector<std::unique_ptr<DataFrameAna>> store;
    std::vector<DataFrame*> frames;
    for (int i = 0; i < times * channels; ++i) {
        store.push_back(std::make_unique<DataFrameAna>(FloatAllocator()));
        frames.push_back(store.back().get());
    }
    const int got = envelope ? getEnvelopeOutput(p.get(), frames.data(), times)
                             : getSpectralOutput(p.get(), frames.data(), times);
    EXPECT_EQ(got, times);
    return store;
}

template <class R>
std::vector<R> severalRecords(const SeveralProcessor& p, int count) {
    std::vector<R> r(static_cast<std::size_t>(std::max(count, 0)));
    EXPECT_EQ(getOutput(p.get(), r.data(), count), count);
    return r;
}

template <class A, class B>
float severalMaxDiff(const A& a, const B& b) {
    if (a.size() != b.size()) return INFINITY;
    float d = 0;
    for (int i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

}  // namespace

// Spectrum, F0 and LPC envelope of a two-channel signal at once, against each run alone. The
// spectrum frames and the F0 records are bit-identical: the framing network computes the same
// windowed FFT with the same phase history as a spectrum network's own. The LPC network alone
// windows its frames itself in double precision, while the framing network's frames hold the
// windowed samples as floats: its coefficients agree within 1e-5 and its envelopes within
// 0.01 dB.
TEST(SeveralAnalyses, SpectrumF0AndEnvelopeAsEachAlone) {
    const int channels = 2;
    const std::vector<float> x = severalSignal(channels, 0.5);
    const AnaSyntCommonParams common = severalCommon(channels);
    const SpectrumParams spectrum;
    F0Params f0;
    f0.fm = 150;  // above the sub-octave 110 Hz that the even harmonics share
    f0.fM = 600;
    f0.shortForm = 1;
    MA_EnvelopeParams envelope;
    envelope.type = 2;

    const SeveralProcessor all(initMultiAnalyses(common, 4, &spectrum, nullptr, &f0, nullptr, &envelope, 0));
    ASSERT_TRUE(all) << pvapitest::lastError();
    const TMXConfigInfo& c = pvapitest::processorInfo(all);
    EXPECT_EQ(c.kind, 64);
    ASSERT_EQ(c.postProcessors.size(), 3u);
    EXPECT_EQ(c.spectrumIndex, 0);
    EXPECT_EQ(c.envelopeIndex, 1);
    EXPECT_EQ(c.f0Index, 2);
    EXPECT_EQ(c.transientIndex, -1);
    EXPECT_EQ(c.vufIndex, -1);
    // The master frames the input with what the analyses read: amplitudes, phases and
    // frequencies for the spectrum, the windowed signal for F0 and LPC.
    EXPECT_EQ(c.handle->frameContentMask(0) & 0x1d, 0x1du);
    severalRun(all, x, channels, 256);

    const SeveralProcessor spectrumAlone(initMultiAnalyses(common, 4, &spectrum, nullptr, nullptr, nullptr, nullptr, 0));
    const SeveralProcessor f0Alone(initMultiAnalyses(common, 4, nullptr, nullptr, &f0, nullptr, nullptr, 0));
    const SeveralProcessor envelopeAlone(initMultiAnalyses(common, 4, nullptr, nullptr, nullptr, nullptr, &envelope, 0));
    ASSERT_TRUE(spectrumAlone && f0Alone && envelopeAlone) << pvapitest::lastError();
    severalRun(spectrumAlone, x, channels, 256);
    severalRun(f0Alone, x, channels, 256);
    severalRun(envelopeAlone, x, channels, 256);

    BufferSizes a, s, f, e;
    getOBufSizes(all.get(), a);
    getOBufSizes(spectrumAlone.get(), s);
    getOBufSizes(f0Alone.get(), f);
    getOBufSizes(envelopeAlone.get(), e);
    EXPECT_GT(a.spectrum, 50);  // 0.5 s in hops of 256
    EXPECT_EQ(a.spectrum, s.spectrum);
    EXPECT_EQ(a.f0, f.f0);
    EXPECT_EQ(a.envelope, e.envelope);
    EXPECT_EQ(a.transients + a.vuf + a.transform, 0);
    EXPECT_EQ(getOBufSize(all.get()), a.spectrum + a.envelope + a.f0);

    const auto f0All = severalRecords<F0Info>(all, a.f0);
    const auto f0One = severalRecords<F0Info>(f0Alone, f.f0);
    ASSERT_EQ(f0All.size(), f0One.size());
    for (std::size_t i = 0; i < f0All.size(); ++i) {
        ASSERT_EQ(f0All[i].channel, f0One[i].channel) << i;
        ASSERT_EQ(f0All[i].time, f0One[i].time) << i;
        for (int v = 0; v < 4; ++v) ASSERT_EQ(f0All[i].values[v], f0One[i].values[v]) << i << " " << v;
    }
    EXPECT_NEAR(f0All[f0All.size() / 2].values[0], 220.0, 2.0);

    const auto spAll = severalFrames(all, false, channels);
    const auto spOne = severalFrames(spectrumAlone, false, channels);
    ASSERT_EQ(spAll.size(), spOne.size());
    for (std::size_t i = 0; i < spAll.size(); ++i) {
        ASSERT_EQ(spAll[i]->fhead.mInTime, spOne[i]->fhead.mInTime) << i;
        ASSERT_GT(spAll[i]->mAmp.size(), 0) << i;
        ASSERT_EQ(severalMaxDiff(spAll[i]->mAmp, spOne[i]->mAmp), 0.0f) << i;
        ASSERT_EQ(severalMaxDiff(spAll[i]->mFre, spOne[i]->mFre), 0.0f) << i;
    }

    const auto enAll = severalFrames(all, true, channels);
    const auto enOne = severalFrames(envelopeAlone, true, channels);
    ASSERT_EQ(enAll.size(), enOne.size());
    double worstDb = 0;
    float worstCoef = 0;
    for (std::size_t i = 0; i < enAll.size(); ++i) {
        const DataFrame& u = *enAll[i];
        const DataFrame& w = *enOne[i];
        ASSERT_EQ(u.fhead.mInTime, w.fhead.mInTime) << i;
        ASSERT_EQ(u.fhead.mvEnvCoefs.size(), 31) << i;  // order 30
        worstCoef = std::max(worstCoef, severalMaxDiff(u.fhead.mvEnvCoefs, w.fhead.mvEnvCoefs));
        ASSERT_EQ(u.mAmp.size(), w.mAmp.size()) << i;
        for (int k = 0; k < u.mAmp.size(); ++k) {
            ASSERT_TRUE(std::isfinite(u.mAmp[k]) && u.mAmp[k] > 0) << i << " " << k;
            worstDb = std::max(worstDb, std::fabs(20.0 * std::log10(static_cast<double>(u.mAmp[k]) / w.mAmp[k])));
        }
    }
    EXPECT_LT(worstCoef, 1e-5f);
    EXPECT_LT(worstDb, 0.01);
}

// Transients and spectrum (spectral-domain transposition mode, which the framing network is
// given too) at once, fed in 100-frame blocks, against the transient analysis alone in
// 256-frame blocks: the same transient records (bit-identical), read through the processor's
// transient post-processor.
TEST(SeveralAnalyses, TransientsAndSpectrumAtOnce) {
    const int channels = 1;
    const std::vector<float> x = severalSignal(channels, 0.4);
    AnaSyntCommonParams common = severalCommon(channels);
    common.transpositionMode = TM_FREQ;
    const SpectrumParams spectrum;
    const TransDetectParams transients;

    const SeveralProcessor both(initMultiAnalyses(common, 4, &spectrum, &transients, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(both) << pvapitest::lastError();
    EXPECT_EQ(pvapitest::processorInfo(both).transientIndex, 1);
    severalRun(both, x, channels, 100);
    const SeveralProcessor alone(initMultiAnalyses(common, 4, nullptr, &transients, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(alone) << pvapitest::lastError();
    severalRun(alone, x, channels, 256);

    BufferSizes b, t;
    getOBufSizes(both.get(), b);
    getOBufSizes(alone.get(), t);
    ASSERT_GT(t.transients, 0);
    EXPECT_EQ(b.transients, t.transients);
    EXPECT_GT(b.spectrum, 30);
    // Records of analyses the processor does not run: none.
    F0Info f0;
    VufInfo vuf;
    EXPECT_EQ(getOutput(both.get(), &f0, 1), 0);
    EXPECT_EQ(getOutput(both.get(), &vuf, 1), 0);
    const auto rb = severalRecords<TransientInfo>(both, b.transients);
    const auto rt = severalRecords<TransientInfo>(alone, t.transients);
    ASSERT_EQ(rb.size(), rt.size());
    bool click = false;
    for (std::size_t i = 0; i < rb.size(); ++i) {
        EXPECT_EQ(rb[i].time, rt[i].time) << i;
        EXPECT_EQ(rb[i].start, rt[i].start) << i;
        EXPECT_EQ(rb[i].end, rt[i].end) << i;
        EXPECT_EQ(rb[i].value1, rt[i].value1) << i;
        EXPECT_EQ(rb[i].value2, rt[i].value2) << i;
        click = click || std::fabs(rb[i].time - 0.2) < 256.0 / 44100;
    }
    EXPECT_TRUE(click) << rb.front().time;
}

// The analyses read the framing network's real-time vector, which the setters write: the LPC
// order set through the processor reaches the envelope network with the next frames. The
// voiced/unvoiced error level slot follows the envelope's on one counter.
TEST(SeveralAnalyses, SettersReachTheAnalysisNetworks) {
    const AnaSyntCommonParams common = severalCommon(1);
    const VufParams vuf;
    MA_EnvelopeParams envelope;
    envelope.type = 2;
    const SeveralProcessor p(initMultiAnalyses(common, 4, nullptr, nullptr, nullptr, &vuf, &envelope, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    TMXConfigInfo& c = pvapitest::processorInfo(p);
    EXPECT_EQ(c.envelopeIndex, 0);  // the list's order: envelope before voicing
    EXPECT_EQ(c.vufIndex, 1);
    EXPECT_EQ(c.vufNoiseErrorSlot, 0);
    EXPECT_EQ(c.env2LpcOrderSlot, 1);
    EXPECT_EQ(c.rdSlot, -1);  // an envelope network's own Rd slot is not kept
    // Every slot handed out has its value in the framing network's vector after the merge.
    ASSERT_GE(c.handle->rtParams.size(), 2);
    for (int i = 0; i < c.handle->rtParams.size(); ++i) EXPECT_FALSE(std::isnan(c.handle->rtParams[i])) << i;
    EXPECT_EQ(c.env2WarpSlot, -1);
    EXPECT_EQ(c.envWarpSlot, -1);

    const std::vector<float> x = severalSignal(1, 0.3);
    const int half = static_cast<int>(x.size()) / 2;
    ASSERT_GE(tmx_process_f(p.get(), x.data(), half), 0) << pvapitest::lastError();
    setMEnvLPCOrder(p.get(), 12);
    setMVufNoiseErrorLevel(p.get(), 0.25);
    EXPECT_EQ(c.handle->rtParams[c.env2LpcOrderSlot], 12);
    EXPECT_EQ(c.handle->rtParams[c.vufNoiseErrorSlot], 0.25);
    ASSERT_GE(tmx_process_f(p.get(), x.data() + half, static_cast<int>(x.size()) - half), 0) << pvapitest::lastError();
    ASSERT_GE(tmx_finish(p.get(), 0), 0) << pvapitest::lastError();
    const auto frames = severalFrames(p, true, 1);
    ASSERT_GT(frames.size(), 10u);
    EXPECT_EQ(frames.front()->fhead.mvEnvCoefs.size(), 31);
    EXPECT_EQ(frames.back()->fhead.mvEnvCoefs.size(), 13);
    BufferSizes sizes;
    getOBufSizes(p.get(), sizes);
    EXPECT_GT(sizes.vuf, 10);
}

// Draining: tmx_finish with a minimum returns once that many records are ready, and a full
// drain afterwards gives every record of the tail; after tmx_reset the processor analyses a
// new stream as the first time.
TEST(SeveralAnalyses, DrainToTheEndAndReset) {
    const AnaSyntCommonParams common = severalCommon(1);
    const TransDetectParams transients;
    F0Params f0;
    f0.fm = 150;
    f0.shortForm = 1;
    const SeveralProcessor p(initMultiAnalyses(common, 4, nullptr, &transients, &f0, nullptr, nullptr, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    const std::vector<float> x = severalSignal(1, 0.3);
    auto feed = [&] {
        for (std::size_t i = 0; i < x.size(); i += 256)
            ASSERT_GE(tmx_process_f(p.get(), x.data() + i, static_cast<int>(std::min<std::size_t>(256, x.size() - i))), 0);
    };
    feed();
    const int fed = getOBufSize(p.get());
    const int early = tmx_finish(p.get(), fed + 1);
    EXPECT_GE(early, fed + 1);
    const int all = tmx_finish(p.get(), 0);
    EXPECT_GT(all, early);
    EXPECT_EQ(tmx_finish(p.get(), 0), all);  // nothing more once drained
    BufferSizes first;
    getOBufSizes(p.get(), first);
    const auto f0First = severalRecords<F0Info>(p, first.f0);
    const auto trFirst = severalRecords<TransientInfo>(p, first.transients);

    tmx_reset(p.get());
    feed();
    ASSERT_EQ(tmx_finish(p.get(), 0), all);
    BufferSizes second;
    getOBufSizes(p.get(), second);
    ASSERT_EQ(second.f0, first.f0);
    ASSERT_EQ(second.transients, first.transients);
    const auto f0Second = severalRecords<F0Info>(p, second.f0);
    for (std::size_t i = 0; i < f0First.size(); ++i) {
        EXPECT_EQ(f0Second[i].time, f0First[i].time) << i;
        EXPECT_EQ(f0Second[i].values[0], f0First[i].values[0]) << i;
    }
    const auto trSecond = severalRecords<TransientInfo>(p, second.transients);
    for (std::size_t i = 0; i < trFirst.size(); ++i) EXPECT_EQ(trSecond[i].time, trFirst[i].time) << i;
}

TEST(SeveralAnalyses, Refusals) {
    AnaSyntCommonParams common = severalCommon(1);
    const TransDetectParams transients;
    F0Params f0;
    f0.shortForm = 1;
    // An envelope type the spectrum analysis cannot carry: nothing is started.
    MA_EnvelopeParams tenvInverse;
    tenvInverse.type = 1;
    SpectrumParams spectrum;
    spectrum.envelope = &tenvInverse;
    EXPECT_EQ(initMultiAnalyses(common, 4, &spectrum, &transients, nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(pvapitest::lastError(), "envelope type is not suitable for SpectrumParams");
    // A kernel refusing a network: null, with the kernel's text.
    common.fftOversampling = 0;
    setErrorMessage("");
    EXPECT_EQ(initMultiAnalyses(common, 4, nullptr, &transients, &f0, nullptr, nullptr, 0), nullptr);
    EXPECT_NE(pvapitest::lastError().find("FFT size"), std::string::npos) << pvapitest::lastError();
    // A network refused after others were started: null with its text; the started networks
    // are shut down (the leak checker of the sanitized build sees any left).
    common.fftOversampling = 1;
    F0Params badF0;
    badF0.fm = 1000;
    badF0.fM = 100;
    badF0.shortForm = 1;
    const SpectrumParams plain;
    EXPECT_EQ(initMultiAnalyses(common, 4, &plain, &transients, &badF0, nullptr, nullptr, 0), nullptr);
    EXPECT_NE(pvapitest::lastError().find("must be above the lowest f0"), std::string::npos) << pvapitest::lastError();
    // A pool is refused before anything is started.
    common.fftOversampling = 1;
    EXPECT_THROW(initMultiAnalyses(common, 4, nullptr, &transients, &f0, nullptr, nullptr, 1), TMXError);
    // Frames cannot be handed in one by one when an input resampler runs in front.
    common.kernelRate = 48000;
    const SeveralProcessor resampled(initMultiAnalyses(common, 4, nullptr, &transients, &f0, nullptr, nullptr, 0));
    ASSERT_TRUE(resampled) << pvapitest::lastError();
    ASSERT_NE(pvapitest::processorInfo(resampled).inputResampler, nullptr);
    std::vector<float> frame(1024, 0.0f);
    EXPECT_EQ(tmx_process_frame_f(resampled.get(), frame.data(), 1024, 0), -1);
    EXPECT_NE(pvapitest::lastError().find("process_frame is not supported"), std::string::npos);
}

// Behind an input resampler (44.1 kHz in, 48 kHz analysed) the analyses run as well: the
// transient records find the click at 0.2 s within two hops (the resampler's delay included).
TEST(SeveralAnalyses, BehindAnInputResampler) {
    AnaSyntCommonParams common = severalCommon(1);
    common.kernelRate = 48000;
    const TransDetectParams transients;
    F0Params f0;
    f0.fm = 150;
    f0.shortForm = 1;
    const SeveralProcessor p(initMultiAnalyses(common, 4, nullptr, &transients, &f0, nullptr, nullptr, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    severalRun(p, severalSignal(1, 0.4), 1, 256);
    BufferSizes sizes;
    getOBufSizes(p.get(), sizes);
    ASSERT_GT(sizes.transients, 0);
    ASSERT_GT(sizes.f0, 10);
    // The tone after the click: its F0 in Hz whatever the analysis rate.
    std::vector<float> after;
    for (const F0Info& r : severalRecords<F0Info>(p, sizes.f0))
        if (r.time > 0.25 && r.time < 0.35) after.push_back(r.values[0]);
    ASSERT_GT(after.size(), 5u);
    std::nth_element(after.begin(), after.begin() + after.size() / 2, after.end());
    EXPECT_NEAR(after[after.size() / 2], 220.0, 2.0);
    bool click = false;
    for (const TransientInfo& r : severalRecords<TransientInfo>(p, sizes.transients))
        click = click || std::fabs(r.time - 0.2) < 2 * 256.0 / 48000;
    EXPECT_TRUE(click);
}

// All five analyses at once, with true envelopes in the spectrum frames and in the envelope
// network: each gives what it gives alone (spectrum, envelope and voicing bit-identical).
TEST(SeveralAnalyses, AllFiveAtOnce) {
    const AnaSyntCommonParams common = severalCommon(1);
    MA_EnvelopeParams tenv;
    tenv.type = 0;
    SpectrumParams spectrum;
    spectrum.envelope = &tenv;
    const TransDetectParams transients;
    const VufParams vuf;
    F0Params f0;
    f0.fm = 150;
    f0.shortForm = 1;
    const std::vector<float> x = severalSignal(1, 0.3);

    const SeveralProcessor all(initMultiAnalyses(common, 4, &spectrum, &transients, &f0, &vuf, &tenv, 0));
    ASSERT_TRUE(all) << pvapitest::lastError();
    EXPECT_EQ(pvapitest::processorInfo(all).postProcessors.size(), 5u);
    EXPECT_GE(pvapitest::processorInfo(all).f0maxSlot, 0);       // the spectrum's true envelope
    EXPECT_GT(pvapitest::processorInfo(all).env2F0maxSlot, pvapitest::processorInfo(all).f0maxSlot);
    severalRun(all, x, 1, 256);
    const SeveralProcessor spectrumAlone(initMultiAnalyses(common, 4, &spectrum, nullptr, nullptr, nullptr, nullptr, 0));
    const SeveralProcessor envelopeAlone(initMultiAnalyses(common, 4, nullptr, nullptr, nullptr, nullptr, &tenv, 0));
    const SeveralProcessor vufAlone(initMultiAnalyses(common, 4, nullptr, nullptr, nullptr, &vuf, nullptr, 0));
    ASSERT_TRUE(spectrumAlone && envelopeAlone && vufAlone) << pvapitest::lastError();
    severalRun(spectrumAlone, x, 1, 256);
    severalRun(envelopeAlone, x, 1, 256);
    severalRun(vufAlone, x, 1, 256);

    BufferSizes a, v;
    getOBufSizes(all.get(), a);
    getOBufSizes(vufAlone.get(), v);
    EXPECT_GT(a.transients, 0);
    EXPECT_GT(a.f0, 0);
    ASSERT_EQ(a.vuf, v.vuf);
    const auto vAll = severalRecords<VufInfo>(all, a.vuf);
    const auto vOne = severalRecords<VufInfo>(vufAlone, v.vuf);
    for (std::size_t i = 0; i < vAll.size(); ++i) {
        ASSERT_EQ(vAll[i].time, vOne[i].time) << i;
        ASSERT_EQ(vAll[i].vuFrequency, vOne[i].vuFrequency) << i;
    }
    for (const bool envelope : {false, true}) {
        const auto fAll = severalFrames(all, envelope, 1);
        const auto fOne = severalFrames(envelope ? envelopeAlone : spectrumAlone, envelope, 1);
        ASSERT_EQ(fAll.size(), fOne.size()) << envelope;
        ASSERT_GT(fAll.size(), 20u);
        for (std::size_t i = 0; i < fAll.size(); ++i) {
            ASSERT_EQ(fAll[i]->fhead.mInTime, fOne[i]->fhead.mInTime) << i;
            ASSERT_EQ(severalMaxDiff(fAll[i]->mAmp, fOne[i]->mAmp), 0.0f) << envelope << " " << i;
            ASSERT_EQ(severalMaxDiff(fAll[i]->mEnv.mvValues, fOne[i]->mEnv.mvValues), 0.0f) << envelope << " " << i;
            ASSERT_EQ(severalMaxDiff(fAll[i]->fhead.mvEnvCoefs, fOne[i]->fhead.mvEnvCoefs), 0.0f) << envelope << " " << i;
        }
        // The frames do carry an envelope.
        const DataFrameAna& last = *fAll.back();
        EXPECT_GT(last.mEnv.mvValues.size() + last.fhead.mvEnvCoefs.size(), 0) << envelope;
    }
}

// Whole frames handed in one by one (at a hop of 256 frames) are analysed by every network at
// once as well.
TEST(SeveralAnalyses, FramesHandedInOneByOne) {
    const AnaSyntCommonParams common = severalCommon(1);
    const SpectrumParams spectrum;
    F0Params f0;
    f0.fm = 150;
    f0.shortForm = 1;
    const SeveralProcessor p(initMultiAnalyses(common, 4, &spectrum, nullptr, &f0, nullptr, nullptr, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    const std::vector<float> x = severalSignal(1, 0.5);
    int level = 0;
    for (std::size_t start = 0; start + 1024 <= x.size(); start += 256) {
        const int r = tmx_process_frame_f(p.get(), x.data() + start, 1024, static_cast<double>(start));
        ASSERT_GE(r, level) << pvapitest::lastError();
        level = r;
    }
    BufferSizes sizes;
    getOBufSizes(p.get(), sizes);
    EXPECT_GT(sizes.spectrum, 20);
    EXPECT_GT(sizes.f0, 20);
    EXPECT_EQ(level, sizes.spectrum + sizes.f0);
    std::vector<float> after;
    for (const F0Info& r : severalRecords<F0Info>(p, sizes.f0))
        if (r.time > 0.3) after.push_back(r.values[0]);
    ASSERT_GT(after.size(), 5u);
    std::nth_element(after.begin(), after.begin() + after.size() / 2, after.end());
    EXPECT_NEAR(after[after.size() / 2], 220.0, 2.0);
    // A frame of the wrong size is refused.
    EXPECT_EQ(tmx_process_frame_f(p.get(), x.data(), 1000, 0), -1);
}

// Once started up, a block through the framing network and its analyses allocates nothing
// when the caller reads the records as they come.
TEST(SeveralAnalyses, SteadyProcessingAllocatesNothing) {
    const AnaSyntCommonParams common = severalCommon(1);
    const SpectrumParams spectrum;
    const TransDetectParams transients;
    const VufParams vuf;
    F0Params f0;
    f0.fm = 150;
    f0.shortForm = 1;
    const SeveralProcessor p(initMultiAnalyses(common, 4, &spectrum, &transients, &f0, &vuf, nullptr, 0));
    ASSERT_TRUE(p) << pvapitest::lastError();
    const std::vector<float> x = severalSignal(1, 1.0);
    std::vector<std::unique_ptr<DataFrameAna>> store;
    std::vector<DataFrame*> frames;
    for (int i = 0; i < 8; ++i) {
        store.push_back(std::make_unique<DataFrameAna>(FloatAllocator()));
        frames.push_back(store.back().get());
    }
    std::vector<F0Info> f0s(8);
    std::vector<VufInfo> vufs(8);
    std::vector<TransientInfo> trs(8);
    std::size_t allocations = 0;
    for (std::size_t i = 0; i + 256 <= x.size(); i += 256) {
        pvtest::AllocationScope scope;
        ASSERT_GE(tmx_process_f(p.get(), x.data() + i, 256), 0);
        getSpectralOutput(p.get(), frames.data(), 8);
        getOutput(p.get(), f0s.data(), 8);
        getOutput(p.get(), vufs.data(), 8);
        getOutput(p.get(), trs.data(), 8);
        if (i >= x.size() / 2) allocations += scope.count();
    }
    EXPECT_EQ(allocations, 0u);
}

// Envelopes with envelope scaling (rescale pair and warp slot) and a glottal Rd slot, in the
// envelope network and in the spectrum's frames: the processor starts with every slot's starting
// value in the framing network's vector, and the envelope network gives what it gives alone,
// before and after a rescale set half-way through (LPC as in SpectrumF0AndEnvelopeAsEachAlone,
// the true envelope bit-identical).
TEST(SeveralAnalyses, ScaledEnvelopesAsEachAlone) {
    const AnaSyntCommonParams common = severalCommon(1);
    const std::vector<float> x = severalSignal(1, 0.3);
    const int half = static_cast<int>(x.size()) / 2;
    MA_EnvelopeParams spectrumEnvelope;
    spectrumEnvelope.envScaling = true;
    spectrumEnvelope.envRd = true;
    SpectrumParams spectrum;
    spectrum.envelope = &spectrumEnvelope;
    for (const int type : {2, 0}) {
        SCOPED_TRACE(type == 2 ? "LPC" : "true envelope");
        MA_EnvelopeParams envelope;
        envelope.type = type;
        envelope.envScaling = true;
        envelope.envRd = true;
        auto run = [&](const SeveralProcessor& p) {
            ASSERT_GE(tmx_process_f(p.get(), x.data(), half), 0) << pvapitest::lastError();
            setMEnvRescale(p.get(), 0.5, 1.5);
            ASSERT_GE(tmx_process_f(p.get(), x.data() + half, static_cast<int>(x.size()) - half), 0) << pvapitest::lastError();
            ASSERT_GE(tmx_finish(p.get(), 0), 0) << pvapitest::lastError();
        };
        const SeveralProcessor all(initMultiAnalyses(common, 4, &spectrum, nullptr, nullptr, nullptr, &envelope, 0));
        ASSERT_TRUE(all) << pvapitest::lastError();
        const TMXConfigInfo& c = pvapitest::processorInfo(all);
        EXPECT_GE(c.envRescaleSlot, 0);
        EXPECT_GE(c.rdSlot, 0);
        EXPECT_GT(c.env2RescaleSlot, c.envRescaleSlot);
        EXPECT_GE(c.env2WarpSlot, 0);
        ASSERT_GT(c.handle->rtParams.size(), c.env2RescaleSlot2);
        for (int i = 0; i < c.handle->rtParams.size(); ++i) EXPECT_TRUE(std::isfinite(c.handle->rtParams[i])) << i;
        EXPECT_EQ(c.handle->rtParams[c.env2RescaleSlot], 1.0);
        EXPECT_EQ(c.handle->rtParams[c.env2RescaleSlot2], 1.0);
        run(all);
        EXPECT_EQ(c.handle->rtParams[c.env2RescaleSlot], 0.5);
        const SeveralProcessor alone(initMultiAnalyses(common, 4, nullptr, nullptr, nullptr, nullptr, &envelope, 0));
        ASSERT_TRUE(alone) << pvapitest::lastError();
        run(alone);
        const SeveralProcessor unscaled(initMultiAnalyses(common, 4, nullptr, nullptr, nullptr, nullptr, &envelope, 0));
        ASSERT_TRUE(unscaled) << pvapitest::lastError();
        severalRun(unscaled, x, 1, half);

        const auto fAll = severalFrames(all, true, 1);
        const auto fOne = severalFrames(alone, true, 1);
        const auto fPlain = severalFrames(unscaled, true, 1);
        ASSERT_EQ(fAll.size(), fOne.size());
        ASSERT_GT(fAll.size(), 20u);
        double worstDb = 0;
        float worstCoef = 0;
        for (std::size_t i = 0; i < fAll.size(); ++i) {
            const DataFrame& u = *fAll[i];
            const DataFrame& w = *fOne[i];
            ASSERT_EQ(u.fhead.mInTime, w.fhead.mInTime) << i;
            ASSERT_EQ(u.mAmp.size(), w.mAmp.size()) << i;
            ASSERT_GT(u.mAmp.size(), 0) << i;
            worstCoef = std::max(worstCoef, severalMaxDiff(u.fhead.mvEnvCoefs, w.fhead.mvEnvCoefs));
            for (int k = 0; k < u.mAmp.size(); ++k) {
                ASSERT_TRUE(std::isfinite(u.mAmp[k]) && u.mAmp[k] > 0) << i << " " << k;
                worstDb = std::max(worstDb, std::fabs(20.0 * std::log10(static_cast<double>(u.mAmp[k]) / w.mAmp[k])));
            }
        }
        if (type == 2) {
            EXPECT_LT(worstCoef, 1e-5f);
            EXPECT_LT(worstDb, 0.01);
        } else {
            EXPECT_EQ(worstCoef, 0.0f);
            EXPECT_EQ(worstDb, 0.0);
        }
        // The rescale did reach the envelope network: its last envelopes are not the unscaled ones.
        ASSERT_EQ(fPlain.size(), fOne.size());
        EXPECT_GT(severalMaxDiff(fOne.back()->mAmp, fPlain.back()->mAmp), 0.0f);
        EXPECT_EQ(severalMaxDiff(fOne.front()->mAmp, fPlain.front()->mAmp), 0.0f);
    }
}

// The LPC envelope of tones made only of sinusoids (no noise), alone and beside the spectrum and
// F0 analyses: every envelope value finite and positive, and the envelope peaks at each sinusoid
// (its largest bin within 5 % of the frequency at least 12 dB above its bins an octave
// away). Before, the order-30 recursion met prediction errors of 0 or below on these frames and
// gave non-finite amplitudes.
TEST(SeveralAnalyses, LpcEnvelopeOfPureTones) {
    const AnaSyntCommonParams common = severalCommon(1);
    const SpectrumParams spectrum;
    F0Params f0;
    f0.fm = 150;
    f0.shortForm = 1;
    MA_EnvelopeParams envelope;
    envelope.type = 2;
    struct Tone {
        const char* name;
        double f1, a1, f2, a2;
    } tones[] = {{"sine", 440, 0.5, 0, 0}, {"two sines", 220, 0.5, 1330, 0.2}};
    for (const Tone& tone : tones) {
        std::vector<float> x(44100 / 4);
        for (std::size_t t = 0; t < x.size(); ++t)
            x[t] = static_cast<float>(tone.a1 * std::sin(2 * M_PI * tone.f1 * t / 44100) +
                                      tone.a2 * std::sin(2 * M_PI * tone.f2 * t / 44100));
        for (const bool together : {false, true}) {
            SCOPED_TRACE(std::string(tone.name) + (together ? " with spectrum and F0" : " alone"));
            const SeveralProcessor p(together
                                         ? initMultiAnalyses(common, 4, &spectrum, nullptr, &f0, nullptr, &envelope, 0)
                                         : initMultiAnalyses(common, 4, nullptr, nullptr, nullptr, nullptr, &envelope, 0));
            ASSERT_TRUE(p) << pvapitest::lastError();
            severalRun(p, x, 1, 256);
            const auto frames = severalFrames(p, true, 1);
            ASSERT_GT(frames.size(), 20u);
            int checked = 0;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const DataFrame& f = *frames[i];
                ASSERT_EQ(f.mAmp.size(), 1025) << i;
                for (float c : f.fhead.mvEnvCoefs) ASSERT_TRUE(std::isfinite(c)) << i;
                for (int k = 0; k < f.mAmp.size(); ++k)
                    ASSERT_TRUE(std::isfinite(f.mAmp[k]) && f.mAmp[k] > 0) << i << " " << k;
                // Frames that lie wholly inside the tone.
                if (f.fhead.mInTime < 0.03 || f.fhead.mInTime > 0.2) continue;
                auto db = [&](double hz) { return 20.0 * std::log10(static_cast<double>(f.mAmp[static_cast<int>(std::lround(hz / 44100 * 2048))])); };
                for (const double hz : {tone.f1, tone.f2}) {
                    if (hz == 0) continue;
                    double top = -INFINITY;
                    for (double g = 0.95 * hz; g <= 1.05 * hz; g += 44100.0 / 2048) top = std::max(top, db(g));
                    EXPECT_GT(top - 12, std::max(db(hz / 2), db(hz * 2))) << i << " " << hz;
                }
                ++checked;
            }
            EXPECT_GT(checked, 10);
        }
    }
}
