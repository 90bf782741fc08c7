// Voiced-peak replacement: a harmonic tone with a weak, an absent and a moderately weak harmonic
// against the numpy reference (scripts/generate/pvkernel_replacement_fixture.py), two frames in a
// row so the state carried between frames takes part; the pulse time of aligned partials; frames
// that replace nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "envelope/envelope_processor.h"
#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "peaks/peak_processor.h"
#include "peaks/peak_replacement_fixture_test.h"
#include "peaks/sin_classify.h"
#include "testsupport/alloc_counter.h"
#include "tmx/exceptions.h"

namespace {

namespace rfx = pvreplace_fixture;

std::unique_ptr<DataFrameAna> replaceTestFrame(const rfx::Frame& in) {
    auto f = std::make_unique<DataFrameAna>(rfx::kN + 2, AMPFREQPS, FloatAllocator());
    f->mvOriCplx.resize(rfx::kN / 2);
    f->mvOriCplx[0] = zorevi::cplx<float>(in.re[0], in.re[rfx::kN / 2]);
    for (int k = 1; k < rfx::kN / 2; ++k) f->mvOriCplx[k] = zorevi::cplx<float>(in.re[k], in.im[k]);
    f->mPhaseLock.resize(rfx::kBins);
    f->mBinClass.resize(rfx::kBins);
    for (int k = 0; k < rfx::kBins; ++k) {
        f->mAmp[k] = in.amp[k];
        f->mPha[k] = in.pha[k];
        f->mFre[k] = in.fre[k];
        f->mPhaseLock[k] = in.lock[k];
        f->mBinClass[k] = in.cls[k];
    }
    f->fhead.mSampleRate = rfx::kSampleRate;
    f->fhead.mHop = rfx::kHop;
    f->fhead.mF0 = rfx::kF0;
    f->fhead.mVUF = rfx::kVuf;
    f->fhead.mVufAux = rfx::kCentroid;
    return f;
}

struct ReplaceSetup {
    Globals g{0, nullptr};
    std::unique_ptr<PeakProcessor> proc;
    zorevi::Container::ZorEVIVectorDC<float> env, envPha;
    explicit ReplaceSetup(const rfx::Case& c) {
        g.analysis1.vuReplaceGain = c.thresh;
        for (int n : c.set)
            if (n > 0) g.analysis1.vuReplacePartials.push_back(static_cast<float>(n));
        proc = std::make_unique<PeakProcessor>(&g, g.analysis1, 0, 0);
        proc->setSize(rfx::kN, rfx::kSampleRate);
        env.assign(c.env, c.env + rfx::kBins);
        envPha.assign(rfx::kBins, 0.0f);
    }
};

float replaceTestPhaseGap(float a, float b) {
    const float d = std::remainder(a - b, 2 * std::numbers::pi_v<float>);
    return std::fabs(d);
}

}  // namespace

TEST(PeakReplacement, HarmonicToneAgainstTheReference) {
    for (int c = 0; c < rfx::kCases; ++c) {
        const rfx::Case& ref = rfx::kCase[c];
        ReplaceSetup s(ref);
        for (int i = 0; i < rfx::kFrames; ++i) {
            SCOPED_TRACE("case " + std::to_string(c) + " frame " + std::to_string(i));
            auto f = replaceTestFrame(rfx::kFrame[i]);
            f->fhead.mEnvTransp = ref.scale;
            s.proc->replacePeaks(*f, ref.prewarp, s.env, s.envPha);
            const rfx::Result& out = ref.out[i];
            int rewritten = 0;
            for (int k = 0; k < rfx::kBins; ++k) {
                ASSERT_NEAR(f->mAmp[k], out.amp[k], 2e-5f * (1.0f + std::fabs(out.amp[k]))) << k;
                ASSERT_LT(replaceTestPhaseGap(f->mPha[k], out.pha[k]), 2e-4f) << k;
                ASSERT_NEAR(f->mFre[k], out.fre[k], 0.05f) << k;
                ASSERT_EQ(f->mPhaseLock[k], out.lock[k]) << k;
                ASSERT_EQ(f->mBinClass[k], out.cls[k]) << k;
                rewritten += f->mBinClass[k] == 255;
            }
            EXPECT_GT(rewritten, 10);
            ASSERT_EQ(s.proc->mHarmSource.size(), out.count);
            for (int h = 0; h < out.count; ++h) EXPECT_EQ(s.proc->mHarmClass[h], out.harmClass[h]) << h;
            for (int h = out.count; h < rfx::kN; ++h) ASSERT_EQ(s.proc->mHarmClass[h], SNPeakClasses::cNoise) << h;
        }
    }
}

// The rewritten harmonics take the level of the new envelope; the one whose measured level is
// within the threshold keeps its own peak.
TEST(PeakReplacement, RewrittenHarmonicsFollowTheEnvelope) {
    ReplaceSetup s(rfx::kCase[0]);
    auto f = replaceTestFrame(rfx::kFrame[0]);
    s.proc->replacePeaks(*f, false, s.env, s.envPha);
    const double binHz = rfx::kSampleRate / rfx::kN;
    auto peakNear = [&](int h) {
        const int centre = static_cast<int>(std::lround(h * rfx::kF0 / binHz));
        float m = 0;
        for (int k = centre - 3; k <= centre + 3; ++k) m = std::max(m, f->mAmp[k]);
        return m;
    };
    auto envAt = [&](int h) { return s.env[static_cast<int>(std::lround(h * rfx::kF0 / binHz))]; };
    for (int h : {4, 6}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(s.proc->mHarmClass[h - 1], SNPeakClasses::cSyntheticSinusoid);
        EXPECT_GT(peakNear(h), 0.7f * envAt(h));
        EXPECT_LT(peakNear(h), 1.05f * envAt(h));
    }
    // Harmonic 9 lies 14 dB below the envelope: within the 20 dB threshold, kept.
    EXPECT_EQ(s.proc->mHarmClass[8], SNPeakClasses::cSinusoid);
    const rfx::Frame& in = rfx::kFrame[0];
    for (int k = 170; k < 190; ++k) EXPECT_EQ(f->mAmp[k], in.amp[k]) << k;
}

// Frames with nothing to replace: unvoiced (no F0 or no cut-off), a cut-off at F0, no extended
// header. Only the classes are reset and the phases kept for the next frame.
TEST(PeakReplacement, FramesThatReplaceNothing) {
    struct Case {
        const char* what;
        double f0, vuf;
    } cases[] = {{"no F0", 0.0, rfx::kVuf}, {"no cut-off", rfx::kF0, -1.0}, {"cut-off at F0", rfx::kF0, rfx::kF0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaceSetup s(rfx::kCase[0]);
        s.proc->mHarmClass.fill(SNPeakClasses::cSinusoid);
        auto f = replaceTestFrame(rfx::kFrame[0]);
        f->fhead.mF0 = c.f0;
        f->fhead.mVUF = c.vuf;
        s.proc->replacePeaks(*f, false, s.env, s.envPha);
        for (int k = 0; k < rfx::kBins; ++k) {
            ASSERT_EQ(f->mAmp[k], rfx::kFrame[0].amp[k]) << k;
            ASSERT_EQ(f->mPha[k], rfx::kFrame[0].pha[k]) << k;
            ASSERT_EQ(s.proc->mPrevPhases[k], rfx::kFrame[0].pha[k]) << k;
        }
        for (int h = 0; h < rfx::kN; ++h) ASSERT_EQ(s.proc->mHarmClass[h], SNPeakClasses::cNoise) << h;
    }

    ReplaceSetup s(rfx::kCase[0]);
    auto f = replaceTestFrame(rfx::kFrame[0]);
    f->fhead.mHasExt = false;
    try {
        s.proc->replacePeaks(*f, false, s.env, s.envPha);
        ADD_FAILURE() << "no error without the extended header";
    } catch (const tmx_2_99_122::TMXError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot retrieve extended header info"), std::string::npos);
    }
    EXPECT_EQ(f->mAmp[80], rfx::kFrame[0].amp[80]);
}

// Partials whose phases are those of a pulse at time T0 give T0 back: exactly on the search grid
// (steps of maxDelay / 20), within a grid step between its points. Too few partials are an error.
TEST(PeakReplacement, PulseTimeOfAlignedPartials) {
    Globals g(0, nullptr);
    PeakProcessor proc(&g, g.analysis1, 0, 0);
    proc.setSize(1024, 16000.0);
    const double f0 = 200.0, maxDelay = 0.5 / f0, grid = maxDelay / 20;
    PeakProcessor::Vec<float> phases, freqs, weights;
    for (double t0 : {5 * grid, -3 * grid, 0.37 * maxDelay, -0.61 * maxDelay}) {
        phases.clear();
        freqs.clear();
        weights.clear();
        for (int h = 1; h <= 12; ++h) {
            const double f = h * f0 * (1 + 0.001 * h);  // slightly inharmonic
            freqs.push_back(static_cast<float>(f));
            phases.push_back(static_cast<float>(std::remainder(-2 * std::numbers::pi * f * t0, 2 * std::numbers::pi)));
            weights.push_back(h % 3 ? 1.0f : 0.25f);
        }
        const double t = proc.getPulsRefTime(phases, freqs, weights, maxDelay, 2);
        if (std::fabs(std::remainder(t0 / grid, 1.0)) < 1e-9)
            EXPECT_NEAR(t, t0, 1e-9) << t0;
        else
            EXPECT_NEAR(t, t0, grid) << t0;
    }
    phases.resize(3);
    freqs.resize(3);
    weights.resize(3);
    EXPECT_THROW(proc.getPulsRefTime(phases, freqs, weights, maxDelay, 2), tmx_2_99_122::InternalError);
}

// The envelope transformation of a voiced frame hands its complete envelope to the replacement
// when "-vu_rep" asks for it (here the reference's first case); without the analysis' peak
// processor it stops with a clear error.
TEST(PeakReplacement, CalledByTheEnvelopeTransformation) {
    Globals g(0, nullptr);
    g.analysis1.trueEnvelope = true;
    g.analysis1.vuRepSet = 1;
    tmx_internal::EnvelopeProcessor env(&g, g.analysis1, true, 0, 0);
    env.setSize(rfx::kN, rfx::kSampleRate);
    PeakProcessor peaks(&g, g.analysis1, 0, 0);
    peaks.setSize(rfx::kN, rfx::kSampleRate);
    auto voicedFrame = [] {
        auto f = replaceTestFrame(rfx::kFrame[0]);
        f->mEnv.mvValues.resize(rfx::kBins);
        for (int k = 0; k < rfx::kBins; ++k) f->mEnv.mvValues[k] = std::log(rfx::kCase[0].env[k]);
        f->mEnv.mCont = 15;
        f->mEnv.mLog = 1;
        f->mExSourceFilAmp.mvValues.assign(rfx::kBins, 0.0f);
        f->mExSourceFilAmp.mCont = 0;
        f->mExSourceFilAmp.mLog = 1;
        f->mExSourcePha.mvValues.assign(rfx::kBins, 0.0f);
        f->mExSourcePha.mCont = 0;
        f->mEnerNormFact = 0.375f;
        return f;
    };
    auto f = voicedFrame();
    env.transformEnvelope(f.get(), &peaks, false, false);
    const rfx::Result& out = rfx::kCase[0].out[0];
    for (int k = 0; k < rfx::kBins; ++k) {
        ASSERT_NEAR(f->mAmp[k], out.amp[k], 1e-4f * (1.0f + std::fabs(out.amp[k]))) << k;
        ASSERT_EQ(f->mBinClass[k], out.cls[k]) << k;
    }

    auto g2 = voicedFrame();
    try {
        env.transformEnvelope(g2.get(), nullptr, false, false);
        ADD_FAILURE() << "no error without the peak processor";
    } catch (const tmx_2_99_122::InternalError& e) {
        EXPECT_NE(std::string(e.what()).find("needs the analysis' peak processor"), std::string::npos) << e.what();
    }
}

namespace {

// A hand-made frame of N = 256 at 8 kHz (31.25 Hz bins), F0 = 4 bins, cut-off 700 Hz (harmonics
// 1 .. 5): magnitudes 0.01 everywhere (real spectrum, phases 0), and for each given harmonic a
// peak at bin 4h of height `level` falling to 0.1 at +-2 bins, phase-locked over +-1 bin.
struct ReplaceHandFrame {
    static constexpr int kN = 256;
    static constexpr double kRate = 8000.0;
    std::unique_ptr<DataFrameAna> f;
    explicit ReplaceHandFrame(std::initializer_list<std::pair<int, float>> harmonics) {
        f = std::make_unique<DataFrameAna>(kN + 2, AMPFREQPS, FloatAllocator());
        const int bins = kN / 2 + 1;
        f->mvOriCplx.assign(kN / 2, zorevi::cplx<float>(0.01f, 0.0f));
        f->mPhaseLock.assign(bins, 5);  // locked to something outside: no candidate peak
        f->mBinClass.assign(bins, SNPeakClasses::cSinusoid);
        for (auto [h, level] : harmonics) {
            const int p = 4 * h;
            const float shape[5] = {0.1f, 0.5f, 1.0f, 0.5f, 0.1f};
            for (int d = -2; d <= 2; ++d) f->mvOriCplx[p + d] = zorevi::cplx<float>(level * shape[d + 2], 0.0f);
            f->mPhaseLock[p - 1] = 1;
            f->mPhaseLock[p] = 0;
            f->mPhaseLock[p + 1] = -1;
        }
        for (int k = 0; k < bins; ++k) {
            f->mAmp[k] = k > 0 && k < kN / 2 ? f->mvOriCplx[k].real() : 0.01f;
            f->mPha[k] = 0.0f;
            f->mFre[k] = static_cast<float>(k * kRate / kN);
        }
        f->fhead.mSampleRate = kRate;
        f->fhead.mHop = 64;
        f->fhead.mF0 = 4 * kRate / kN;
        f->fhead.mVUF = 700.0;
    }
};

}  // namespace

// A low harmonic copied from a lobe whose frequency lies far above it: the target range would
// start below bin 0 and is clipped there. A neighbour whose envelope bin lies outside the envelope
// is no source, however strong.
TEST(PeakReplacement, TargetsAndSourcesStayInsideTheirVectors) {
    Globals g(0, nullptr);
    PeakProcessor proc(&g, g.analysis1, 0, 0);
    proc.setSize(ReplaceHandFrame::kN, ReplaceHandFrame::kRate);
    const int bins = ReplaceHandFrame::kN / 2 + 1;
    PeakProcessor::Vec<float> env(bins, 1.0f), envPha(bins, 0.0f);

    {
        // Harmonic 1 has no peak; harmonic 2's lobe (bins 6 .. 10) reads 16 bins: moved to
        // harmonic 1, shifted by -8 bins, its lower bins fall below bin 0.
        ReplaceHandFrame h({{2, 1.0f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}});
        h.f->mFre[8] = static_cast<float>(16 * ReplaceHandFrame::kRate / ReplaceHandFrame::kN);
        proc.replacePeaks(*h.f, false, env, envPha);
        EXPECT_EQ(proc.mHarmSource[0], 1);
        ASSERT_GE(proc.mHarmTargetRange.size(), 1u);
        EXPECT_EQ(proc.mHarmTargetRange[0].first, 0);
        EXPECT_EQ(proc.mHarmTargetRange[0].last, 2);
        for (int k = 0; k <= 2; ++k) {
            EXPECT_EQ(h.f->mBinClass[k], 255) << k;
            EXPECT_TRUE(std::isfinite(h.f->mAmp[k]) && std::isfinite(h.f->mPha[k]) && std::isfinite(h.f->mFre[k])) << k;
        }
        // The bins of the source lobe that landed at 0 .. 2 are its upper ones (8 .. 10), scaled
        // to the envelope over the lobe's maximum: 1, 0.5, 0.1.
        EXPECT_NEAR(h.f->mAmp[0], 1.0f, 1e-5f);
        EXPECT_NEAR(h.f->mAmp[1], 0.5f, 1e-5f);
        EXPECT_NEAR(h.f->mAmp[2], 0.1f, 1e-5f);
    }
    {
        // Harmonic 2 is absent; harmonic 3 is the strongest neighbour but its envelope bin (12)
        // lies outside an envelope of 11 bins: harmonic 1 replaces it.
        ReplaceHandFrame h({{1, 0.5f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}});
        PeakProcessor::Vec<float> shortEnv(11, 1.0f);
        proc.replacePeaks(*h.f, false, shortEnv, envPha);
        ASSERT_GE(proc.mHarmSource.size(), 2);
        EXPECT_EQ(proc.mHarmSource[1], 0);
    }
    {
        // The same with the whole envelope: the stronger harmonic 3 replaces it.
        ReplaceHandFrame h({{1, 0.5f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}});
        proc.replacePeaks(*h.f, false, env, envPha);
        EXPECT_EQ(proc.mHarmSource[1], 2);
    }
}

// Extreme frames leave the frame finite and inside its vectors: a silent voiced frame, a very low
// and a very high F0, a non-finite F0 or cut-off, a cut-off far above Nyquist with prewarping by a
// tiny scale, an all-zero envelope.
TEST(PeakReplacement, ExtremeFramesStayFinite) {
    struct Case {
        const char* what;
        double f0, vuf, scale;
        bool silent, zeroEnv;
    } cases[] = {
        {"silent", rfx::kF0, rfx::kVuf, 1.0, true, false},
        {"F0 10 Hz", 10.0, rfx::kVuf, 1.0, false, false},
        {"F0 above Nyquist", 9000.0, 20000.0, 1.0, false, false},
        {"F0 NaN", std::nan(""), rfx::kVuf, 1.0, false, false},
        {"cut-off infinite", rfx::kF0, INFINITY, 1.0, false, false},
        {"tiny scale", rfx::kF0, rfx::kVuf, 1e-3, false, false},
        {"zero envelope", rfx::kF0, rfx::kVuf, 1.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaceSetup s(rfx::kCase[0]);
        if (c.zeroEnv) s.env.fill(0.0f);
        for (int i = 0; i < rfx::kFrames; ++i) {
            auto f = replaceTestFrame(rfx::kFrame[i]);
            f->fhead.mF0 = c.f0;
            f->fhead.mVUF = c.vuf;
            f->fhead.mEnvTransp = c.scale;
            if (c.silent) {
                f->mvOriCplx.fill(zorevi::cplx<float>());
                for (int k = 0; k < rfx::kBins; ++k) f->mAmp[k] = 0.0f;
            }
            s.proc->replacePeaks(*f, true, s.env, s.envPha);
            for (int k = 0; k < rfx::kBins; ++k)
                ASSERT_TRUE(std::isfinite(f->mAmp[k]) && std::isfinite(f->mPha[k]) && std::isfinite(f->mFre[k])) << k;
            EXPECT_LE(s.proc->mHarmSource.size(), rfx::kN);
        }
    }
}

// Once the processor is sized and has seen a frame, a frame's replacement allocates nothing.
TEST(PeakReplacement, SteadyStateAllocatesNothing) {
    ReplaceSetup s(rfx::kCase[1]);
    std::unique_ptr<DataFrameAna> frames[2] = {replaceTestFrame(rfx::kFrame[0]), replaceTestFrame(rfx::kFrame[1])};
    for (auto& f : frames) f->fhead.mEnvTransp = rfx::kCase[1].scale;
    s.proc->replacePeaks(*frames[0], true, s.env, s.envPha);
    pvtest::AllocationScope scope;
    s.proc->replacePeaks(*frames[1], true, s.env, s.envPha);
    s.proc->replacePeaks(*frames[0], true, s.env, s.envPha);
    EXPECT_EQ(scope.count(), 0u);
}
