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

using namespace tmx_2_99_122;

namespace {

struct SeveralDeinit {
    void operator()(TMX_handleS* h) const { tmx_deinit(h); }
};
using SeveralProcessor = std::unique_ptr<TMX_handleS, SeveralDeinit>;

TMXConfigInfo& severalInfo(const SeveralProcessor& p) { return *static_cast<TMXConfigInfo*>(p.get()); }

std::string severalError() {
    char text[512];
    return getErrorMessage(text, sizeof text) ? text : "";
}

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
            << severalError();
    ASSERT_GE(tmx_finish(p.get(), 0), 0) << severalError();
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
    ASSERT_TRUE(all) << severalError();
    const TMXConfigInfo& c = severalInfo(all);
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
    ASSERT_TRUE(spectrumAlone && f0Alone && envelopeAlone) << severalError();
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
