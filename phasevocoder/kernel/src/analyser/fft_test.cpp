// The STFT analyser: set-up from the parameter record, frame filling for every coding, the queue
// protocol with the stages of later parts standing in as position movers, the transient overlap
// table and phase locking of hand-built regions.
#include "analyser/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>
#include <random>
#include <vector>

#include "analyser/raw_fft.h"
#include "fft_interface.h"
#include "globals/globals.h"
#include "modules/later_modules.h"
#include "peaks/sin_classify.h"
#include "testsupport/capture.h"
#include "tmx/messages.h"
#include "tmx/exceptions.h"

namespace {

constexpr double kFftTestPi = 3.14159265358979323846;

// Input frames, the raw FFT module and the analysis module of channel 0, track 0.
struct AnalyserRig {
    Globals g{0, nullptr};
    DataFrame src;
    std::unique_ptr<Fft_Module> raw;
    std::unique_ptr<Module_Analyseur> m;
    Fft* fft = nullptr;
    double position = 0;

    // track 1: the analysis of the second input.
    explicit AnalyserRig(int W, int N = 1024, double sr = 48000.0, void (*configure)(Globals&) = nullptr,
                         int track = 0)
        : src(W, SIGNAL, true, FloatAllocator()) {
        BPF& w = g.breakPoints[track == 0 ? BP_WINDOW1 : BP_WINDOW2];
        w.clear();
        w.push_back(0.0, W / sr);
        ParametresAnalyseur& a = track == 0 ? g.analysis1 : g.analysis2;
        a.fftSize = N;
        g.channelCount = 1;
        (track == 0 ? g.ffts1 : g.ffts2).assign(1, nullptr);
        if (configure) configure(g);
        src.fhead.mSampleRate = sr;
        src.fhead.mWindowLength = W;
        m.reset(new_analyseur(&a, &g, 0, track, eFFT));
        fft = new Fft(m.get(), 0);
        m->algorithm = fft;
        fft->init(&a);
        raw = std::make_unique<Fft_Module>(&g, 0, track, N, false);
        raw->connect(&src);
        m->connect(raw->mOut);
    }
    // The next frame of arbitrary samples, hop samples on.
    std::int32_t stepWith(const std::vector<float>& x, double hop) {
        bool zero = true;
        for (int n = 0; n < src.fhead.mWindowLength; ++n) {
            src.mBD[n] = x[static_cast<std::size_t>(n)];
            zero = zero && x[static_cast<std::size_t>(n)] == 0.0f;
        }
        src.mIsZero = zero;
        src.fhead.mDisplacement = src.fhead.mHop = hop;
        src.fhead.mInTime = position / 48000.0;
        position += hop;
        EXPECT_EQ(raw->run(true), kRunDelivered);
        return m->run(true);
    }
    // The next frame of a cosine of f Hz, hop samples on.
    std::int32_t step(double f, double hop, bool silent = false) {
        const int W = src.fhead.mWindowLength;
        for (int n = 0; n < W; ++n)
            src.mBD[n] = silent ? 0.0f : static_cast<float>(0.5 * std::cos(2 * kFftTestPi * f * (position + n) / 48000.0));
        src.mIsZero = silent;
        src.fhead.mDisplacement = src.fhead.mHop = hop;
        src.fhead.mInTime = position / 48000.0;
        position += hop;
        EXPECT_EQ(raw->run(true), kRunDelivered);
        return m->run(true);
    }
    std::int32_t end() {
        src.fhead.mEndOfStream = true;
        raw->run(true);
        return m->run(true);
    }
    AnaFrame& out() { return *static_cast<AnaFrame*>(m->mOut); }
};

}  // namespace

TEST(FftAnalyser, InitTranslatesTheParameters) {
    struct Case {
        void (*configure)(Globals&);
        std::int32_t coding;
    };
    const Case cases[] = {
        {[](Globals&) {}, TMX_COMPLEX},
        {[](Globals& g) { g.analysis1.detectTrans = true; }, AMPFREQPS},
        {[](Globals& g) { g.analysis1.preserveTrans = true; }, AMPFREQPS},
        {[](Globals& g) { g.analysis1.synTrans = true; }, AMPPHASE},
        {[](Globals& g) { g.analysis1.dataType = AMPFREQ; }, AMPFREQ},
    };
    for (const Case& c : cases) {
        AnalyserRig r(1024, 1000, 48000.0, c.configure);
        EXPECT_EQ(r.fft->fftSize, 1024);
        EXPECT_EQ(r.fft->dataType, c.coding);
        EXPECT_EQ(r.g.fftSize[0], 1024);
    }
    AnalyserRig conf(512, 512, 48000.0, [](Globals& g) { g.analysis1.tdG = 3; });
    EXPECT_EQ(conf.fft->trConfidence, 9.0f);
    AnalyserRig noConf(512, 512, 48000.0, [](Globals& g) { g.analysis1.tdG = -1; });
    EXPECT_EQ(noConf.fft->trConfidence, 6.25f);
    AnalyserRig act(512, 512, 48000.0, [](Globals& g) {
        g.analysis1.tdAct = -3;
        g.analysis1.tdHoff = -5;
    });
    EXPECT_EQ(act.fft->tdActFactor, 3.0f);
    EXPECT_EQ(act.fft->tdHoldOff, -3.0f);

    // Inter-channel synchronisation over every channel when no list is given; a channel the
    // input lacks is refused.
    AnalyserRig icps(512, 512, 48000.0, [](Globals& g) {
        g.channelCount = 4;
        g.ffts1.assign(4, nullptr);
        g.params.icpsFrequency = 500;
    });
    EXPECT_EQ(icps.fft->icpsChannels, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(icps.fft->dataType, AMPFREQPS);
    EXPECT_THROW(AnalyserRig(512, 512, 48000.0,
                             [](Globals& g) {
                                 g.channelCount = 4;
                                 g.params.icpsFrequency = 500;
                                 g.params.icpsChannels = {1, 4};
                             }),
                 tmx_2_99_122::ParameterError);
}

TEST(FftAnalyser, ConnectRequestsTheSpectraOfItsCoding) {
    struct Case {
        void (*configure)(Globals&);
        std::uint32_t request;
        bool queue;
    };
    const Case cases[] = {
        {[](Globals&) {}, kPreFftComplex, false},
        {[](Globals& g) { g.analysis1.dataType = AMPPHASE; }, kPreFftAmp | kPreFftPhase, false},
        {[](Globals& g) { g.analysis1.dataType = AMPFREQPS; }, kPreFftAmp | kPreFftPhase | kPreFftFreq, false},
        {[](Globals& g) { g.analysis1.detectTrans = true; },
         kPreFftAmp | kPreFftPhase | kPreFftFreq | kPreFftTimeReass | kPreFftTimeReassD, true},
    };
    for (const Case& c : cases) {
        AnalyserRig r(1024, 1024, 48000.0, c.configure);
        EXPECT_EQ(r.g.preFftRequest[0], c.request);
        EXPECT_EQ(r.fft->useQueue, c.queue);
        EXPECT_EQ(r.fft->frameQueue.size(), c.queue ? 1 : 0);
        EXPECT_EQ(r.out().mFrameClass, eFrameAnaFrame);
        EXPECT_FLOAT_EQ(r.fft->binWidth, 46.875f);
    }
}

TEST(FftAnalyser, DirectModeCopiesTheSpectrumOfEachCoding) {
    // Complex: the raw module's spectrum, bit for bit (no normalisation).
    AnalyserRig c(1024);
    EXPECT_EQ(c.step(1875.0, 256), kRunDelivered);
    const AnaFrame& o = c.out();
    ASSERT_EQ(o.mCplx.size(), c.raw->output()->spectrumView().size());
    for (int k = 0; k < o.mCplx.size(); ++k) ASSERT_EQ(o.mCplx[k], c.raw->output()->spectrumView()[k]);
    EXPECT_TRUE(o.mPeakBins.empty());
    EXPECT_EQ(c.fft->frameQueue.size(), 0);

    // Amplitude and phase with normalisation: amplitudes scaled by the window factor, phases not.
    AnalyserRig n(1024, 1024, 48000.0, [](Globals& g) {
        g.analysis1.dataType = AMPPHASE;
        g.analysis1.noSync = g.analysis1.outputData = true;
    });
    n.step(1875.0, 256);
    const float scale = n.g.windowBank[0][0].normfact();
    EXPECT_TRUE(n.out().specNorm);
    EXPECT_NEAR(n.out().mAmp[40], n.raw->output()->mAmp[40] * scale, 1e-6);
    EXPECT_NEAR(n.out().mAmp[40], 0.5, 1e-3);
    EXPECT_EQ(n.out().mPha[40], n.raw->output()->mPha[40]);
    EXPECT_TRUE(n.out().mPeakBins.empty());  // no consumer of the regions

    // Amplitude and frequency with phase locking: frequencies, regions and codes.
    AnalyserRig p(1024, 1024, 48000.0, [](Globals& g) { g.analysis1.dataType = AMPFREQPS; });
    p.step(1875.0, 256);
    p.step(1875.0, 256);
    const AnaFrame& f = p.out();
    EXPECT_NEAR(f.mFre[40], 1875.0, 0.05);
    ASSERT_GE(f.mPeakBins.size(), 1);
    EXPECT_EQ(f.mRegionBounds.size(), f.mPeakBins.size() + 1);
    EXPECT_EQ(f.mRegionBounds2[f.mRegionBounds2.size() - 1], f.mRegionBounds[f.mRegionBounds.size() - 1] + 1);
    ASSERT_EQ(f.mPhaseLock.size(), 513);
    EXPECT_EQ(f.mPhaseLock[40], 0);
    EXPECT_EQ(f.mPhaseLock[39], 1);
    EXPECT_EQ(f.mPhaseLock[41], -1);

    // Silence: a silent frame, zero frequencies, no regions.
    EXPECT_EQ(p.step(0, 256, true), kRunDelivered);
    EXPECT_TRUE(p.out().mIsZero);
    EXPECT_TRUE(p.out().mPeakBins.empty());
    for (float v : p.out().mFre) EXPECT_EQ(v, 0.0f);

    // The end, and every run after it.
    EXPECT_EQ(p.end(), kRunEnd);
    EXPECT_TRUE(p.out().fhead.mEndOfStream);
    EXPECT_EQ(p.m->run(false), kRunEnd);
    EXPECT_EQ(p.m->run(true), kRunEnd);
}

TEST(FftAnalyser, QueueProtocolWithStandInStages) {
    // The sinusoid classification queues the frames; with a given voiced/unvoiced cut-off no
    // stage looks ahead, and the cut-off stage keeps only the frame before the newest.
    AnalyserRig r(1024, 1024, 48000.0, [](Globals& g) { g.analysis1.sinClassA = true; });
    r.src.fhead.mVUF = 0;
    ASSERT_TRUE(r.fft->useQueue);
    // The frames the connection made for the shortest hop (the priming frame among them).
    const auto made = r.fft->frameQueue.spareCount() + r.fft->frameQueue.size();
    EXPECT_GE(made, 3);
    // The priming frame is recycled at the first run; each run delivers its own frame.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.step(1875.0, 256), kRunDelivered) << i;
        EXPECT_DOUBLE_EQ(r.out().fhead.mInTime, 256.0 * i / 48000.0);
        EXPECT_LE(r.fft->frameQueue.size(), 2);
    }
    EXPECT_EQ(r.g.ffts1[0], r.fft);
    // Frames are recycled, not made.
    EXPECT_EQ(r.fft->frameQueue.spareCount() + r.fft->frameQueue.size(), made);
    EXPECT_EQ(r.end(), kRunEnd);
    EXPECT_EQ(r.m->run(false), kRunEnd);
    // A reset leaves exactly one primed frame and accepts a new signal.
    r.m->reset();
    EXPECT_EQ(r.fft->frameQueue.size(), 1);
    EXPECT_FALSE(r.fft->eofReached);
    r.src.fhead.mEndOfStream = false;
    EXPECT_EQ(r.step(1875.0, 256), kRunDelivered);
}

TEST(FftAnalyser, TransientOverlapTable) {
    // A Hann window of 1024 samples: 24 entries, 1 for the first, gains between 1 and 2.
    AnalyserRig r(1024, 1024, 48000.0, [](Globals& g) { g.analysis1.preserveTrans = true; });
    ASSERT_EQ(r.g.transOverlapIndex.size(), 24);
    ASSERT_EQ(r.g.transOverlapGain.size(), 24);
    EXPECT_EQ(r.g.transOverlapGain[0], 1.0f);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(r.g.transOverlapIndex[i], static_cast<float>(i));
        EXPECT_GE(r.g.transOverlapGain[i], 1.0f);
        EXPECT_LE(r.g.transOverlapGain[i], 2.0f);
    }
    // The step n/1 reaches beyond the window: no overlap, gain 1. The step n/2 from the
    // symmetric window's first maximum reaches one sample: gain (2 s + p) / (p + s).
    EXPECT_EQ(r.g.transOverlapGain[1], 1.0f);
    const SWindow& w = r.g.windowBank[0].back();
    const int k = static_cast<int>(std::max_element(w.mWindow.begin(), w.mWindow.end()) - w.mWindow.begin());
    const float p = w.mWindow[k] * w.mWindow[k];
    const float s = k + 512 <= 1023 ? w.mWindow[k + 512] * w.mWindow[k + 512] : 0.0f;
    EXPECT_FLOAT_EQ(r.g.transOverlapGain[2], (2 * s + p) / (p + s));

    // A window of 10 samples: steps of 0 from i = 11 on take gain 1, and the table is complete.
    AnalyserRig small(10, 16, 48000.0, [](Globals& g) { g.analysis1.preserveTrans = true; });
    ASSERT_EQ(small.g.transOverlapGain.size(), 24);
    for (int i = 11; i < 24; ++i) EXPECT_EQ(small.g.transOverlapGain[i], 1.0f);
}

TEST(FftAnalyser, WindowLongerThanTheFftEndsTheRun) {
    AnalyserRig r(1024, 1024);
    FftFrame in(*r.raw->output());
    in.fhead.mWindowLength = 2048;
    EXPECT_THROW(r.fft->run_analysis(&in, r.m->mOut), tmx_2_99_122::KernelExit);
}

namespace {

// A frame of n bins with frequencies in bins (N T = 1), one region per listed peak.
struct LockRig {
    AnalyserRig r{1024, 1024, 1024.0, [](Globals& g) { g.analysis1.dataType = AMPFREQPS; }};
    AnaFrame f{1026, AMPFREQPS, false};
    zorevi::Container::ZorEVIVector<float> d;
    LockRig() {
        r.fft->psFactor = 0.5f;
        r.fft->mtdBWSing = 4.0f;
        r.fft->samplePeriod = 1.0 / 1024.0;
        f.fhead.mWindowLength = 1024;
        f.mPhaseLock.assign(513, 0);
        d.assign(513, 1.0f);
        for (int k = 0; k < 513; ++k) f.mFre[k] = static_cast<float>(k);
        for (int k = 0; k < 513; ++k) f.mAmp[k] = 1.0f;
    }
    void regions(std::initializer_list<int> bounds, std::initializer_list<int> peaks) {
        f.mRegionBounds.clear();
        f.mPeakBins.clear();
        for (int b : bounds) f.mRegionBounds.push_back(b);
        for (int p : peaks) f.mPeakBins.push_back(p);
    }
    void run() { r.fft->phase_sync_no_transients(&f, 0.0f, d); }
};

}  // namespace

TEST(PhaseLock, WidePeakIsCappedAt127And128) {
    LockRig l;
    ASSERT_EQ(l.r.g.minWindowLength[0], 1024);  // f = 0.75 bins
    l.regions({0, 401}, {200});
    for (int k = 0; k <= 400; ++k) l.f.mFre[k] = 200.0f;  // every bin follows the centre
    l.d[200] = 0.0f;
    l.f.mAmp[200] = 10.0f;
    l.run();
    for (int m = 0; m <= 400; ++m) {
        const int expected = m >= 73 && m <= 328 ? 200 - m : 0;
        ASSERT_EQ(l.f.mPhaseLock[m], expected) << m;
    }
}

TEST(PhaseLock, CentresByDistanceAmplitudeAndFallback) {
    LockRig l;
    // Region 0..9: two candidates, the stronger wins; region 10..11 has none and takes its
    // listed peak; region 12..20: a candidate of amplitude 0 never wins.
    l.regions({0, 10, 12, 21}, {3, 11, 15});
    l.d[3] = 0.1f;
    l.d[6] = 0.2f;
    l.f.mAmp[6] = 5.0f;
    l.d[16] = 0.1f;
    l.f.mAmp[16] = 0.0f;
    // Measured frequencies: bins 4 and 8 drift away from bin 6's.
    l.f.mFre[8] = 8.0f;
    l.f.mFre[7] = 6.2f;
    l.f.mFre[5] = 6.3f;
    l.f.mFre[4] = 7.0f;
    l.f.mFre[10] = 11.0f;
    for (int k = 12; k <= 20; ++k) l.f.mFre[k] = 15.0f;
    l.run();
    const int expected[] = {0, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0, 3, 2, 1, 0, -1, -2, -3, -4, -5};
    for (int m = 0; m <= 20; ++m) EXPECT_EQ(l.f.mPhaseLock[m], expected[m]) << m;
    EXPECT_TRUE(l.r.fft->zeroAmpMask.empty());
}

TEST(PhaseLock, MaskedBinsFollowTheStrongerNeighbour) {
    LockRig l;
    // A peakless region (listed peak 0) with bin 2 masked between amplitudes 2 and 3.
    l.regions({0, 5}, {0});
    l.f.mAmp[1] = 2.0f;
    l.f.mAmp[2] = 0.0f;
    l.f.mAmp[3] = 3.0f;
    l.f.mHasZeroBins = true;
    l.r.fft->zeroAmpMask.assign(513, false);
    l.r.fft->zeroAmpMask[2] = true;
    l.run();
    EXPECT_EQ(l.f.mPhaseLock[2], 1);
    EXPECT_EQ(l.f.mPhaseLock[1], 0);
    EXPECT_EQ(l.f.mPhaseLock[3], 0);
    // With zero bins the mask is kept and renewed from the amplitudes.
    ASSERT_EQ(l.r.fft->zeroAmpMask.size(), 513);
    EXPECT_TRUE(l.r.fft->zeroAmpMask[2]);
    EXPECT_FALSE(l.r.fft->zeroAmpMask[1]);
}

TEST(PhaseLock, SixteenthOnsetReusesTheOldestSlot) {
    LockRig l;
    l.regions({0, 10, 20}, {5, 15});
    for (int k = 10; k < 20; ++k) l.f.mFre[k] = 15.0f;
    l.f.mTransMask.assign(513, false);
    for (int m = 0; m < 10; ++m) l.f.mTransMask[m] = true;
    auto& times = l.r.fft->psyncTimes;
    // Fifteen onsets 1 ms apart fill slots 1 .. 15 (windows of 1 s keep them all alive).
    for (int i = 0; i < 15; ++i) {
        l.f.fhead.mInTime = 0.001 * i;
        l.r.fft->phase_sync_with_transients(&l.f, true, 1.0f, -1.0f, 0.0f, 0.0f, l.d);
        EXPECT_EQ(times[static_cast<std::size_t>(i + 1)], 0.001 * i);
        EXPECT_EQ(l.r.fft->psyncTransLabel[3], i + 1);  // the transient region's bins
        for (int m = 0; m < 10; ++m) l.f.mTransMask[m] = true;
    }
    // Make slot 7 the oldest; the 16th onset takes it.
    times[7] = -0.5;
    l.f.fhead.mInTime = 0.02;
    l.r.fft->phase_sync_with_transients(&l.f, true, 1.0f, -1.0f, 0.0f, 0.0f, l.d);
    EXPECT_EQ(times[7], 0.02);
    EXPECT_EQ(l.r.fft->psyncTransLabel[3], 7);
    EXPECT_EQ(l.r.fft->psyncTransLabel[12], 0);
    // Onset codes stay 0 in the transient region; the region after it is locked to its peak.
    EXPECT_EQ(l.f.mPhaseLock[3], 0);
    EXPECT_EQ(l.f.mPhaseLock[14], 1);
    // The mask beyond the last boundary is cleared, within it kept.
    EXPECT_TRUE(l.f.mTransMask[3]);
    // Half a window (0.5 s) later every transient is forgotten.
    l.f.fhead.mInTime = 0.55;
    l.r.fft->phase_sync_no_transients(&l.f, 0.0f, l.d);
    EXPECT_TRUE(l.r.fft->psyncTransLabel.empty());
    EXPECT_EQ(times[7], -AnaFrame::kNoTime);
}

TEST(PhaseLock, TransientRegionsAreRestoredAndBoundTheirNeighbours) {
    LockRig l;
    // Region 0..9 is transient (no onset): its saved values come back and it is not locked.
    // Region 10..30 has its centre at 25 and transient bins 15..16 on the centre's left.
    l.regions({0, 10, 31}, {5, 25});
    l.f.mTransMask.assign(513, false);
    for (int m = 0; m < 10; ++m) l.f.mTransMask[m] = true;
    l.f.mTransMask[15] = l.f.mTransMask[16] = true;
    l.f.savedAmp.assign(513, 7.0f);
    l.f.savedFreq.assign(513, 3.0f);
    for (int k = 10; k <= 30; ++k) l.f.mFre[k] = 25.0f;
    l.f.mFre[20] = 30.0f;  // the centre's run stops at bin 21
    l.d[25] = 0.0f;
    l.f.mAmp[25] = 4.0f;
    l.f.mPhaseLock[2] = 5;
    l.r.fft->phase_sync_with_transients(&l.f, false, 1.0f, -1.0f, 0.0f, 0.0f, l.d);
    for (int m = 0; m < 10; ++m) {
        EXPECT_EQ(l.f.mAmp[m], 7.0f);
        EXPECT_EQ(l.f.mFre[m], 3.0f);
        EXPECT_EQ(l.f.mPhaseLock[m], 0);
    }
    // The centre's run stops at bin 21; the bins up to the transient bin 16 take the free bin
    // after it, 17, as their target; the bins between stay free.
    EXPECT_EQ(l.f.mPhaseLock[24], 1);
    EXPECT_EQ(l.f.mPhaseLock[21], 4);
    for (int m = 17; m <= 20; ++m) EXPECT_EQ(l.f.mPhaseLock[m], 0) << m;
    for (int m = 10; m <= 16; ++m) EXPECT_EQ(l.f.mPhaseLock[m], 17 - m) << m;
    EXPECT_EQ(l.f.mPhaseLock[30], -5);
    // Without saved amplitudes a transient region is set to the smallest level.
    LockRig e;
    e.regions({0, 10}, {5});
    e.f.mTransMask.assign(513, false);
    for (int m = 0; m < 10; ++m) e.f.mTransMask[m] = true;
    e.r.fft->phase_sync_with_transients(&e.f, false, 1.0f, -1.0f, 0.0f, 0.0f, e.d);
    EXPECT_EQ(e.f.mAmp[4], 1.1920929e-07f);
}

TEST(TransientBands, LevelsOfEightSubBands) {
    AnalyserRig r(1024, 1024);
    Fft& f = *r.fft;
    // d = round(min(100, 10 x 1) / 8) = 1 over 100 bins: 93, 43, 26, ... bands down to
    // floor(100 / k) = 8, 224 in all (a multiple of 4 already).
    f.tdBinLow = 1;
    f.tdBinHigh = 100;
    f.mtdBWSing = 1.0f;
    f.trBandEnt = 10.0f;
    f.trEvalStrength = 0;
    f.getTDBands();
    ASSERT_EQ(f.histNumBands, 224);
    EXPECT_EQ(f.tdBandRanges[0].first, 1);
    EXPECT_EQ(f.tdBandRanges[0].last, 8);
    EXPECT_EQ(f.tdBandRanges[92].last, 100);
    EXPECT_EQ(f.tdBandRanges[93].first, 1);  // level 2: 16 bins, 2 apart
    EXPECT_EQ(f.tdBandRanges[93].last, 16);
    EXPECT_EQ(f.tdBandRanges[93 + 42].last, 100);
    EXPECT_EQ(f.tdBandRanges[93 + 43].last, 24);  // level 3
    EXPECT_EQ(f.tdBandRanges[93 + 43 + 25].last, 99);  // bin 100 is in no band of level 3
    EXPECT_EQ(f.tdEvalBands.size(), 93u);
    // Strength over the detection band, or the whole spectrum.
    f.trEvalStrength = 1;
    f.getTDBands();
    ASSERT_EQ(f.tdEvalBands.size(), 1u);
    EXPECT_EQ(f.tdEvalBands[0].last, 100);
    f.trEvalStrength = 2;
    f.getTDBands();
    EXPECT_EQ(f.tdEvalBands[0].last, 512);
    // 101 bins: 94 + 43 + 26 + ... = 225, padded with three empty bands.
    f.tdBinHigh = 101;
    f.getTDBands();
    EXPECT_EQ(f.histNumBands, 228);
    EXPECT_EQ(f.tdBandRanges.back().last, -1);
    // Narrower than 8 sub-bands: no band at all.
    f.tdBinHigh = 7;
    f.getTDBands();
    EXPECT_EQ(f.histNumBands, 0);
    f.tdBinHigh = 0;
    EXPECT_THROW(f.getTDBands(), tmx_2_99_122::InternalError);
}

TEST(TransientBands, HarmonicBands) {
    AnalyserRig r(1024, 1024);
    Fft& f = *r.fft;
    f.tdBinLow = 1;
    f.tdBinHigh = 100;
    f.mtdBWSing = 4.0f;
    f.harmTrBandsNumParts = 4;
    f.harmTrBandsBw = 1.5f;
    f.getTDHarmBands();
    // u = round(1.5 x 4 x 0.5) = 3; c = 1; spacings from 8 while 4 F + 3 <= 100 (up to 24),
    // multiples of a taken spacing skipped: 8 .. 15, 17, 19, 21 and 23 are taken.
    EXPECT_EQ(f.harmTrBands, 12);
    ASSERT_EQ(f.tdBandSets.size(), 12u);
    ASSERT_FALSE(f.tdBandSets[0].empty());
    EXPECT_EQ(f.tdBandSets[0][0].first, 5);
    EXPECT_EQ(f.tdBandSets[0][0].last, 11);
    EXPECT_EQ(f.tdBandSets[0].size(), 12u);  // h up to (100 - 3) / 8
    EXPECT_EQ(f.tdBandWeights[0].size(), 12u);
    EXPECT_EQ(f.tdBandSets[11][0].first, 20);  // spacing 23
    // One spacing fewer (window of 4 sub-bands less): padded with empty lists to 4.
    f.tdBinHigh = 40;  // 4 F + 3 <= 40: F = 8 and 9
    f.getTDHarmBands();
    EXPECT_EQ(f.harmTrBands, 4);
    EXPECT_TRUE(f.tdBandSets[3].empty());
}

TEST(FftAnalyser, ExtremeInputsGiveFiniteFrames) {
    const int W = 2048;
    std::vector<std::vector<float>> signals;
    signals.emplace_back(W, 0.0f);   // silence
    signals.emplace_back(W, 1.0f);   // DC, full scale
    std::vector<float> noise(W), impulse(W, 0.0f), nyquist(W), tiny(W);
    std::uint32_t seed = 12345;
    for (int n = 0; n < W; ++n) {
        seed = seed * 1664525u + 1013904223u;
        noise[n] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        nyquist[n] = n % 2 ? -1.0f : 1.0f;
        tiny[n] = (n % 3 - 1) * 1e-42f;  // denormal levels
    }
    impulse[W / 2] = 1.0f;
    for (auto* v : {&noise, &impulse, &nyquist, &tiny}) signals.push_back(*v);
    auto configure = [](Globals& g) { g.analysis1.dataType = AMPFREQPS; };
    for (int N : {2048, 4096}) {  // window equal to the FFT size, and zero padded
        AnalyserRig r(W, N, 48000.0, configure);
        for (const auto& x : signals)
            for (int repeat = 0; repeat < 3; ++repeat) {
                r.stepWith(x, 512);
                const AnaFrame& o = r.out();
                for (int k = 0; k < o.mAmp.size(); ++k) {
                    ASSERT_TRUE(std::isfinite(o.mAmp[k])) << N << " bin " << k;
                    ASSERT_TRUE(std::isfinite(o.mPha[k])) << N << " bin " << k;
                    ASSERT_TRUE(std::isfinite(o.mFre[k])) << N << " bin " << k;
                }
                for (int k = 0; k < o.mPhaseLock.size(); ++k) {
                    ASSERT_GE(k + o.mPhaseLock[k], 0);
                    ASSERT_LT(k + o.mPhaseLock[k], o.mPhaseLock.size());
                }
            }
    }
    // A step of 0 takes reassignment, except on the first frame, where it reaches the
    // phase-difference estimator and ends the run.
    AnalyserRig z(W, W, 48000.0, configure);
    z.stepWith(noise, 512);
    EXPECT_EQ(z.stepWith(noise, 0), kRunDelivered);
    AnalyserRig first(W, W, 48000.0, configure);
    EXPECT_THROW(first.stepWith(noise, 0), tmx_2_99_122::KernelExit);
}

TEST(FftAnalyser, PrintoutUnderTheTestCatalogue) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(pvtest::installCapture());
        setenv("TMXADMIN", (std::string(ZORVO_BINARY_DIR) + "/share/tmx-test").c_str(), 1);
        std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
        LoadMessages(base, "english");
        AnalyserRig r(1024, 1024, 48000.0, [](Globals& g) {
            g.analysis1.dataType = AMPFREQPS;
            g.channelCount = 2;
            g.ffts1.assign(2, nullptr);
            g.params.icpsFrequency = 500;
        });
        pvtest::takeCaptured();
        r.m->print();
        const std::string text = pvtest::takeCaptured();
        // Parameter lines are printed as "area : key value" (the name column cut at the colon).
        const char* lines[] = {
            "analyse-fft:moduletype",
            ":windowtype hanning",
            ":fftsize 1024",
            ":nchans 513",
            ":specdef 46.875000",
            ":specres ",
            ":transientmode general:off",
            ":icps_state general:on",
            ":icps_freq 500.000000",
            ":icps_chan  0, 1",
            ":vufon_off general:off",
            ":keepenv general:off",
            ":analdatatype analyse-fft:linampfreqps",
            ":specnorm general:off",
        };
        std::size_t at = 0;
        for (const char* line : lines) {
            const std::size_t found = text.find(line, at);
            if (found == std::string::npos) pvtest::failCheck(__FILE__, __LINE__, std::string(line) + " in\n" + text);
            at = found;
        }
        r.raw->print();
        const std::string raw = pvtest::takeCaptured();
        PV_CHECK(raw.find("analyse-pre-fft:moduletype") != std::string::npos);
        PV_CHECK(raw.find(":freq general:on") != std::string::npos);
        PV_CHECK(raw.find(":complex general:off") != std::string::npos);
    });
}

TEST(FftAnalyser, TransientPrintoutUnderTheTestCatalogue) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(pvtest::installCapture());
        setenv("TMXADMIN", (std::string(ZORVO_BINARY_DIR) + "/share/tmx-test").c_str(), 1);
        std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
        LoadMessages(base, "english");
        AnalyserRig r(1024, 1024, 48000.0, [](Globals& g) {
            g.analysis1.preserveTrans = true;
            g.analysis1.tdMinA = "@3@";
            g.analysis1.tdMinOffset = 0.05f;
            g.analysis1.tdMaxKeep = 0.2;
            g.analysis1.tdRelax = "0.5";
            g.analysis1.trClickLen = 0.002f;
        });
        pvtest::takeCaptured();
        r.m->print();
        const std::string text = pvtest::takeCaptured();
        const char* lines[] = {
            ":transientmode analyse-fft:preservetrans",
            ":trpars",
            ":trbandent 10.000000 ",
            ":histnumbands ",
            ":trconfidence 0.01",
            ":trthreshfac 1.400000",
            ":trevalstrength 1",
            ":tdbandlimits 0.000000 24000.000000",
            ":tdminamplevel2 -inf inf",
            ":tdminrellev 0.000000",
            ":tdminoffset 0.050000",
            ":tdmaxkeeptime 0.200000",
            ":tdevalexp 2.000000",
            ":harmtrbands general:off",
            ":trampfac2 1.000000 1.000000",
            ":trrelax 0.500000",
            ":trrelaxto2 1.000000 1.000000",
            ":trclicklen 0.002000",
            "detection algorithm",
            ": 5",
            ":analdatatype analyse-fft:linampfreqps",
        };
        std::size_t at = 0;
        for (const char* line : lines) {
            const std::size_t found = text.find(line, at);
            if (found == std::string::npos) pvtest::failCheck(__FILE__, __LINE__, std::string(line) + " in\n" + text);
            at = found;
        }
    });
}

namespace {

// The raw spectrum (as the FFT gives it) of a frame holding `signal`, as N/2 + 1 bins.
zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> positionSpectrum(const std::vector<float>& signal, int N) {
    std::vector<float> p(static_cast<std::size_t>(N) + 2, 0.0f);
    std::copy(signal.begin(), signal.end(), p.begin());
    EXPECT_EQ(libfft::realfft(p.data(), p.data(), N, 1), 1);
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> bins;
    bins.resize(N / 2 + 1);
    bins[0] = {p[0], 0.0f};
    bins[N / 2] = {p[1], 0.0f};
    for (int k = 1; k < N / 2; ++k) bins[k] = {p[2 * k], p[2 * k + 1]};
    return bins;
}

}  // namespace

TEST(TransientPosition, WithoutTransientPeaks) {
    AnalyserRig r(1024, 1024);
    zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl> trans;
    trans.assign(513, false);
    zorevi::Container::ZorEVIVectorDC<int> minima, maxima;
    minima.push_back(0);
    minima.push_back(20);
    maxima.push_back(10);
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> none;
    const AnaFrame& f = r.out();
    double onset = 0, offset = 0, spread = 0;
    const double x = 2.0, T = 1 / 48000.0, c = 511.5;
    const double end = r.fft->getTransStartEndPosition(x, trans, f.mAmp, f.mPha, none, minima, maxima, 4, 1024, onset,
                                                       offset, spread);
    EXPECT_DOUBLE_EQ(end, x - c * T);
    EXPECT_EQ(onset, -AnaFrame::kNoTime);
    EXPECT_DOUBLE_EQ(offset, x + c * T);
    EXPECT_TRUE(std::isnan(spread));
}

TEST(TransientPosition, ClickAndDecay) {
    // A click at sample 300 of a 1024-sample window: the envelope rises in one sample and falls
    // in one. With a step of 1 the onset is one sample before, the offset one sample after.
    const int N = 1024, W = 1024;
    AnalyserRig r(W, N);
    const double x = 1.0, T = 1 / 48000.0, c = (W - 1) / 2.0;
    std::vector<float> click(W, 0.0f);
    click[300] = 1.0f;
    const auto bins = positionSpectrum(click, N);
    zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl> trans;
    trans.assign(513, false);
    trans[100] = true;
    zorevi::Container::ZorEVIVectorDC<int> minima, maxima;
    minima.push_back(0);
    minima.push_back(512);
    maxima.push_back(100);
    double onset = 0, offset = 0, spread = 0;
    const AnaFrame& f = r.out();
    const double end =
        r.fft->getTransStartEndPosition(x, trans, f.mAmp, f.mPha, bins, minima, maxima, 1, W, onset, offset, spread);
    EXPECT_NEAR(end, x + (300 - c) * T, 1e-9);
    EXPECT_NEAR(onset, x + (299 - c) * T, 1e-3 * T);
    EXPECT_NEAR(offset, x + (301 - c) * T, 1e-3 * T);
    EXPECT_NEAR(spread, 0.0, 1e-3 * T);
    // A peak whose maximum bin is not marked contributes nothing.
    trans[100] = false;
    trans[50] = true;
    onset = offset = 0;
    spread = -1;
    EXPECT_DOUBLE_EQ(r.fft->getTransStartEndPosition(x, trans, f.mAmp, f.mPha, bins, minima, maxima, 1, W, onset, offset,
                                                     spread),
                     x - c * T);
    EXPECT_EQ(spread, -1.0);  // not asked for

    // A linear rise from sample 200 to 400 and a decay to zero at 600: with a step of 8 the fit
    // finds the rise start at 200 and the offset at 600.
    std::vector<float> ramp(W, 0.0f);
    for (int n = 200; n <= 400; ++n) ramp[static_cast<std::size_t>(n)] = (n - 200) / 200.0f;
    for (int n = 400; n <= 600; ++n) ramp[static_cast<std::size_t>(n)] = (600 - n) / 200.0f;
    trans[100] = true;
    onset = offset = 0;
    r.fft->getTransStartEndPosition(x, trans, f.mAmp, f.mPha, positionSpectrum(ramp, N), minima, maxima, 8, W, onset,
                                    offset, spread);
    EXPECT_NEAR(onset, x + (200 - c) * T, 0.5 * T);
    EXPECT_NEAR(offset, x + (600 - c) * T, 0.5 * T);
    // The maximum within a step of the window end: the offset is the window's end.
    std::vector<float> late(W, 0.0f);
    late[W - 3] = 1.0f;
    onset = offset = 0;
    r.fft->getTransStartEndPosition(x, trans, f.mAmp, f.mPha, positionSpectrum(late, N), minima, maxima, 8, W, onset,
                                    offset, spread);
    EXPECT_NEAR(offset, x + (W - 3 + c) * T, 1e-9);
}

TEST(TransientRegions, UpdateRegionExample) {
    // A = 1, 3, 3, 3, 1, 2 with a = b = 0 and end = 5: the flat maximum at 1..3 gives the peak 2,
    // the minimum at 4 goes to both boundary lists, the flags of bins 4 and 5 are cleared and the
    // rising end becomes the last peak.
    std::vector<float> values = {1, 3, 3, 3, 1, 2};
    zorevi::Container::VectorSlice<float> A(values.data(), 6, 1);
    zorevi::Container::ZorEVIVectorDC<int> peaks, starts, ends;
    zorevi::Container::ZorEVIVectorDC<std::uint8_t> flags;
    flags.assign(6, 7);
    updateRegion(A, peaks, starts, ends, 0, 0, 5, flags);
    ASSERT_EQ(peaks.size(), 2);
    EXPECT_EQ(peaks[0], 2);
    EXPECT_EQ(peaks[1], 5);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0], 4);
    EXPECT_EQ(ends[0], 4);
    EXPECT_EQ(flags[3], 7);
    EXPECT_EQ(flags[4], 0);
    EXPECT_EQ(flags[5], 0);
    // A flat stretch reaching the end yields no extremum inside it.
    std::vector<float> flat = {1, 2, 2, 2, 2, 2};
    zorevi::Container::VectorSlice<float> F(flat.data(), 6, 1);
    peaks.clear();
    starts.clear();
    ends.clear();
    updateRegion(F, peaks, starts, ends, 0, 0, 5, flags);
    ASSERT_EQ(peaks.size(), 1);
    EXPECT_EQ(peaks[0], 5);
    EXPECT_TRUE(starts.empty());
}

TEST(TransientRegions, CompleteMinMaxPosRedividesTransientRuns) {
    LockRig l;
    AnaFrame& f = l.f;
    for (int k = 0; k < 513; ++k) f.mAmp[k] = 1.0f;
    // Two regions 0..9 and 10..19 with peaks 5 and 15; outside the transient the lists stay.
    l.regions({0, 10, 20}, {5, 15});
    f.mRegionBounds2 = f.mRegionBounds;
    f.mTransMask.assign(513, false);
    l.r.fft->completeMinMaxPos(&f);
    ASSERT_EQ(f.mPeakBins.size(), 2);
    EXPECT_EQ(f.mPeakBins[1], 15);
    ASSERT_EQ(f.mRegionBounds.size(), 3);
    EXPECT_EQ(f.mRegionBounds[2], 20);
    // The second peak in the transient, whose restored amplitudes hold two peaks (12 and 17).
    f.mTransMask[15] = true;
    const float shape[] = {1, 2, 5, 3, 2, 4, 6, 8, 3, 1};
    for (int k = 0; k < 10; ++k) f.mAmp[10 + k] = shape[k];
    l.r.fft->completeMinMaxPos(&f);
    ASSERT_EQ(f.mPeakBins.size(), 3);
    EXPECT_EQ(f.mPeakBins[0], 5);
    EXPECT_EQ(f.mPeakBins[1], 12);
    EXPECT_EQ(f.mPeakBins[2], 17);
    ASSERT_EQ(f.mRegionBounds.size(), 4);
    EXPECT_EQ(f.mRegionBounds[1], 10);
    EXPECT_EQ(f.mRegionBounds[2], 14);
    EXPECT_EQ(f.mRegionBounds[3], 20);
}

TEST(FftAnalyser, FactoryBuildsTheModuleWithItsStages) {
    Globals g(0, nullptr);
    g.analysis1.fftSize = 1024;
    std::unique_ptr<Module> m(new_fft(&g, &g.analysis1, 0, 0));
    auto* a = dynamic_cast<Module_Analyseur*>(m.get());
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->mName, "FFT analysis module");
    EXPECT_STREQ(a->runName, "run_fft");
    EXPECT_EQ(a->mType, eFFT);
    ASSERT_NE(dynamic_cast<Fft*>(a->algorithm), nullptr);
    EXPECT_EQ(analyser_delay_settings(a).preserveTransients, false);
    {
        // Transient detection and preservation are built.
        Globals h(0, nullptr);
        h.analysis1.fftSize = 1024;
        h.analysis1.preserveTrans = true;
        std::unique_ptr<Module> p(new_fft(&h, &h.analysis1, 0, 0));
        EXPECT_TRUE(analyser_delay_settings(p.get()).preserveTransients);
    }
    struct Case {
        void (*configure)(Globals&);
        const char* named;
    };
    // The stages these options need are built: the analysis accepts them.
    const Case cases[] = {
        {[](Globals& x) { x.params.shape = 1; }, "-shape"},
        {[](Globals& x) { x.analysis1.vuRemix = "1,0.5"; }, "-vu_remix"},
        {[](Globals& x) { x.analysis1.transpositionMode = 2; }, "spectral-domain transposition"},
        {[](Globals& x) { x.analysis1.transpositionMode = 1; }, "automatic transposition"},
    };
    for (const Case& c : cases) {
        Globals h(0, nullptr);
        h.analysis1.fftSize = 1024;
        c.configure(h);
        try {
            delete new_fft(&h, &h.analysis1, 0, 0);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.named << ": " << e.what();
        }
    }
}

TEST(FftAnalyser, SinusoidClassificationOfEveryFrame) {
    // Two kernels measure the same thresholds; a steady sine's peak is a sinusoid, noise peaks
    // mostly noise; the sinusoid spectrum keeps the sinusoid's bins.
    // (Peak processing in the synthesis keeps the complex spectra and phase-locked frequencies.)
    auto classify = [](Globals& g) {
        g.analysis1.sinClassA = true;
        g.analysis1.synTrans = true;
    };
    AnalyserRig a(1024, 1024, 48000.0, classify);
    AnalyserRig b(1024, 1024, 48000.0, classify);
    // Given cut-offs (each frame is delivered at once) with the voiced/unvoiced processing on: the
    // sinusoid spectrum is kept below the cut-off.
    a.src.fhead.mVUF = b.src.fhead.mVUF = 5000.0;
    a.fft->vufOn = b.fft->vufOn = true;
    ASSERT_TRUE(a.fft->sinThresholds.measured());
    EXPECT_GT(a.g.sinThresholds.bthresh, 0.0f);
    EXPECT_EQ(a.g.sinThresholds.bthresh, b.g.sinThresholds.bthresh);
    EXPECT_EQ(a.g.sinThresholds.noisthresh, b.g.sinThresholds.noisthresh);

    ASSERT_EQ(a.step(1875.0, 256), kRunDelivered);  // bin 40
    const AnaFrame& f = a.out();
    ASSERT_EQ(f.mBinClass.size(), 513);
    EXPECT_EQ(f.mBinClass[40], SNPeakClasses::cSinusoid);
    EXPECT_EQ(f.mBinClass[39], SNPeakClasses::cSinusoid);
    ASSERT_EQ(f.fhead.mvSinCplx.size(), 513);
    EXPECT_GT(std::abs(f.fhead.mvSinCplx[40]), 0.0f);
    EXPECT_EQ(std::abs(f.fhead.mvSinCplx[200]), 0.0f);
    EXPECT_EQ(f.fhead.mSinCplxRef, -1);
    EXPECT_GE(f.fhead.mLastClassBin, 40);

    std::mt19937 gen(3);
    std::uniform_real_distribution<float> uni(-0.5f, 0.5f);
    std::vector<float> noise(1024);
    for (float& v : noise) v = uni(gen);
    ASSERT_EQ(b.stepWith(noise, 256), kRunDelivered);
    const AnaFrame& n = b.out();
    int sinusoids = 0;
    for (int i = 0; i < n.mPeakBins.size(); ++i) sinusoids += n.mBinClass[n.mPeakBins[i]] != SNPeakClasses::cNoise;
    EXPECT_LT(sinusoids, n.mPeakBins.size() / 5) << n.mPeakBins.size();
}

TEST(FftAnalyser, VoicedUnvoicedCutOffOfAHarmonicToneWithNoiseAbove4kHz) {
    // Harmonics of 400 Hz up to 4 kHz plus white noise high-passed at 4.2 kHz (windowed-sinc FIR,
    // 255 taps); frames ask for an estimated cut-off smoothed over half a window on each side.
    auto classify = [](Globals& g) {
        g.analysis1.sinClassA = true;
        g.analysis1.synTrans = true;
    };
    AnalyserRig r(1024, 2048, 48000.0, classify);
    constexpr int kTaps = 255, kHop = 256, kFrames = 10;
    const int total = 1024 + kHop * kFrames + kTaps;
    std::mt19937 gen(5);
    std::normal_distribution<double> normal(0.0, 0.2);
    std::vector<double> white(static_cast<std::size_t>(total));
    for (double& v : white) v = normal(gen);
    std::vector<double> h(kTaps);
    const double fc = 4200.0 / 48000.0;
    for (int n = 0; n < kTaps; ++n) {
        const double m = n - (kTaps - 1) / 2.0;
        const double lp = m == 0 ? 2 * fc : std::sin(2 * kFftTestPi * fc * m) / (kFftTestPi * m);
        h[static_cast<std::size_t>(n)] = (m == 0 ? 1.0 : 0.0) - lp * (0.5 - 0.5 * std::cos(2 * kFftTestPi * n / (kTaps - 1)));
    }
    std::vector<float> x(static_cast<std::size_t>(total - kTaps));
    for (std::size_t i = 0; i < x.size(); ++i) {
        double s = 0;
        for (int n = 0; n < kTaps; ++n) s += h[static_cast<std::size_t>(n)] * white[i + static_cast<std::size_t>(n)];
        for (int k = 1; k <= 10; ++k) s += 0.1 * std::cos(2 * kFftTestPi * 400.0 * k * static_cast<double>(i) / 48000.0 + k);
        x[i] = static_cast<float>(s);
    }
    std::vector<double> cutOffs;
    for (int i = 0; i < kFrames; ++i) {
        const std::vector<float> frame(x.begin() + i * kHop, x.begin() + i * kHop + 1024);
        const std::int32_t status = r.stepWith(frame, kHop);
        if (status == kRunDelivered || status == kRunMore) cutOffs.push_back(r.out().fhead.mVUF);
    }
    std::int32_t status = r.end();
    for (int guard = 0; (status == kRunDelivered || status == kRunMore) && guard < 20; ++guard) {
        if (!r.out().fhead.mEndOfStream) cutOffs.push_back(r.out().fhead.mVUF);
        status = r.m->run(false);
    }
    ASSERT_GE(cutOffs.size(), 5u);
    for (const double v : cutOffs) EXPECT_NEAR(v, 4000.0, 500.0);  // measured 4100 to 4360 Hz
}

TEST(FftAnalyser, ExtremeInputsThroughClassificationAndCutOff) {
    // Silence, full-scale DC, noise, an impulse, Nyquist and denormal levels, classified and given
    // an estimated cut-off: classes are degrees, cut-offs and centroids finite and within the band.
    const int W = 1024;
    std::vector<std::vector<float>> signals;
    signals.emplace_back(W, 0.0f);
    signals.emplace_back(W, 1.0f);
    std::vector<float> noise(W), impulse(W, 0.0f), nyquist(W), tiny(W);
    std::mt19937 gen(9);
    std::uniform_real_distribution<float> uni(-1.0f, 1.0f);
    for (int n = 0; n < W; ++n) {
        noise[static_cast<std::size_t>(n)] = uni(gen);
        nyquist[static_cast<std::size_t>(n)] = n % 2 ? -1.0f : 1.0f;
        tiny[static_cast<std::size_t>(n)] = static_cast<float>(n % 3 - 1) * 1e-42f;
    }
    impulse[W / 2] = 1.0f;
    for (auto* v : {&noise, &impulse, &nyquist, &tiny}) signals.push_back(*v);
    auto classify = [](Globals& g) {
        g.analysis1.sinClassA = true;
        g.analysis1.synTrans = true;
    };
    AnalyserRig r(W, 2048, 48000.0, classify);
    r.fft->vufOn = true;
    auto check = [&](const AnaFrame& o) {
        for (int k = 0; k < o.mBinClass.size(); ++k) ASSERT_LE(o.mBinClass[k] & 63, 63) << k;
        ASSERT_TRUE(std::isfinite(o.fhead.mVUF));
        ASSERT_GE(o.fhead.mVUF, 0.0);
        ASSERT_LE(o.fhead.mVUF, 24000.0);
        ASSERT_TRUE(std::isfinite(o.fhead.mVufAux));
        for (const auto& c : o.fhead.mvSinCplx) ASSERT_TRUE(std::isfinite(std::abs(c)));
    };
    for (const auto& x : signals)
        for (int repeat = 0; repeat < 3; ++repeat) {
            const std::int32_t status = r.stepWith(x, 256);
            if (status == kRunDelivered || status == kRunMore) check(r.out());
        }
    std::int32_t status = r.end();
    for (int guard = 0; (status == kRunDelivered || status == kRunMore) && guard < 40; ++guard) {
        if (!r.out().fhead.mEndOfStream) check(r.out());
        status = r.m->run(false);
    }
}

TEST(FftAnalyser, PeakStageShiftsOrKeepsThePeaks) {
    // The stage's decision, seen in the frame's bin-offset map (filled by shifting, emptied
    // otherwise): in the automatic mode a frame transposed upward on average (or not at all) is
    // shifted, one transposed downward keeps its peaks (the resampling transposes it).
    struct Case {
        std::int32_t mode;
        std::vector<double> factors;  // at times 0, 0.01 s, ...
        bool shifted;
        int track = 0;
    };
    const Case cases[] = {
        {1, {2.0, 2.0}, true},   // mean dilation 0.5
        {1, {0.5, 0.5}, false},  // mean dilation 2
        {1, {1.0, 1.0}, true},   // exactly 1
        {1, {2.0}, true},        // a single factor
        {1, {0.8, 1.5}, true},   // mean dilation 2/2.3 < 1
        {2, {0.5, 0.5}, true},   // the spectral domain shifts whatever the factor
        {0, {2.0, 2.0}, false},  // resampling: peaks kept
        {2, {2.0, 2.0}, false, 1},  // the second input's analysis never shifts
    };
    for (const Case& c : cases) {
        static std::int32_t mode;
        mode = c.mode;
        AnalyserRig r(1024, 2048, 48000.0, [](Globals& g) {
            for (ParametresAnalyseur* a : {&g.analysis1, &g.analysis2}) {
                a->transpositionMode = mode;
                // The remix ("1") keeps the resampled frames in the stage too. Filled, not
                // assigned from a literal, which GCC 12 at -O3 takes for an overlapping copy.
                a->vuRemix.assign(1, '1');
            }
        }, c.track);
        r.src.fhead.mvTransp.resize(static_cast<int>(c.factors.size()));
        r.src.fhead.origTimes.resize(static_cast<int>(c.factors.size()));
        for (std::size_t i = 0; i < c.factors.size(); ++i) {
            r.src.fhead.mvTransp[static_cast<int>(i)] = c.factors[i];
            r.src.fhead.origTimes[static_cast<int>(i)] = 0.01 * static_cast<double>(i);
        }
        int delivered = 0;
        for (int i = 0; i < 12; ++i) {
            const std::int32_t s = r.step(1000.0, 256);
            if (s != kRunDelivered && s != kRunMore) continue;
            ++delivered;
            EXPECT_EQ(r.out().fhead.mvBinShift.empty(), !c.shifted) << "mode " << c.mode << " factor " << c.factors[0];
        }
        EXPECT_GT(delivered, 0);
    }
}

TEST(FftAnalyser, PeakStageEdgeCases) {
    {
        // Silent frames on the shifting path are not shifted and clear the phase-offset history.
        // So does a reset (a new stream).
        AnalyserRig r(1024, 2048, 48000.0, [](Globals& g) { g.analysis1.transpositionMode = 2; });
        auto history = [&r] {
            float sum = 0;
            for (float v : r.fft->peakPhaseOffsets) sum += std::fabs(v);
            return sum;
        };
        for (int i = 0; i < 6; ++i) r.step(1000.0, 256);
        EXPECT_GT(history(), 0.0f);
        r.fft->reset();
        EXPECT_EQ(history(), 0.0f);
        for (int i = 0; i < 6; ++i) r.step(1000.0, 256);
        EXPECT_GT(history(), 0.0f);
        for (int i = 0; i < 10; ++i) {
            const std::int32_t s = r.step(1000.0, 256, true);
            if ((s == kRunDelivered || s == kRunMore) && r.out().mIsZero) {
                EXPECT_TRUE(r.out().fhead.mvBinShift.empty());
            }
        }
        ASSERT_FALSE(r.fft->peakPhaseOffsets.empty());
        for (float v : r.fft->peakPhaseOffsets) EXPECT_EQ(v, 0.0f);
    }
    {
        // Peak processing left to the synthesis with nothing that needs sinusoids: the frames pass
        // unchanged (no parameters estimated, phases of the complex spectrum left as analysed).
        AnalyserRig r(1024, 2048, 48000.0, [](Globals& g) { g.analysis1.synTrans = true; });
        for (int i = 0; i < 4; ++i) {
            r.step(1000.0, 256);
            EXPECT_TRUE(r.out().mvPeakPar1.empty());
            EXPECT_NE(r.out().mOriCplxRefPos, 1);
        }
    }
    {
        // A complex spectrum without a phase reference cannot be centred.
        AnalyserRig r(1024, 2048, 48000.0, [](Globals& g) { g.analysis1.transpositionMode = 2; });
        AnaFrame f(2050, AMPFREQPS, false);
        f.mOriCplxRefPos = 0;
        EXPECT_THROW(r.fft->centrePhases(f), tmx_2_99_122::InternalError);
        f.mOriCplxRefPos = 1;
        EXPECT_NO_THROW(r.fft->centrePhases(f));
    }
    {
        // The window nearest in length; the lower of two at equal distance; none: an error.
        Globals g(0, nullptr);
        g.windowLengths[0] = std::make_shared<std::vector<int>>(std::vector<int>{1024, 2048, 4096});
        EXPECT_EQ(g.getWindowIndex(0, 1536), 0);
        EXPECT_EQ(g.getWindowIndex(0, 1537), 1);
        EXPECT_EQ(g.getWindowIndex(0, 100000), 2);
        g.windowLengths[0]->clear();
        EXPECT_THROW(g.getWindowIndex(0, 1024), zorevi::error);
    }
}
