// Transient detection and hand-over in the STFT analyser: a click in a steady tone marks exactly
// one frame whose record places the transient within one hop of the click, the steady tone alone
// marks nothing, the history's bands and first columns, the hand-over rules on hand-built frames,
// and two channels aligned and coded together.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analyser/fft.h"
#include "analyser/raw_fft.h"
#include "globals/globals.h"
#include "modules/later_modules.h"
#include "testsupport/alloc_counter.h"
#include "testsupport/tempfile.h"
#include "tmx/exceptions.h"

namespace {

constexpr double kTransTestPi = 3.14159265358979323846;
constexpr double kTransTestRate = 48000.0;

// The raw FFT and analysis modules of every channel of track 0; each step cuts the next window of
// every channel's signal and runs the channels in order, as one thread part does.
struct TransientRig {
    Globals g{0, nullptr};
    std::vector<std::unique_ptr<DataFrame>> src;
    std::vector<std::unique_ptr<Fft_Module>> raw;
    std::vector<std::unique_ptr<Module_Analyseur>> mods;
    std::vector<Fft*> ffts;
    int W;
    long position = 0;
    int validLength = -1;  // samples of input in the next windows; -1: the whole window

    TransientRig(int channels, int window, int N, void (*configure)(Globals&)) : W(window) {
        BPF& w = g.breakPoints[BP_WINDOW1];
        w.clear();
        w.push_back(0.0, W / kTransTestRate);
        g.analysis1.fftSize = N;
        g.channelCount = channels;
        g.ffts1.assign(static_cast<std::size_t>(channels), nullptr);
        if (configure) configure(g);
        for (int c = 0; c < channels; ++c) {
            src.push_back(std::make_unique<DataFrame>(W, SIGNAL, true, FloatAllocator()));
            src.back()->fhead.mSampleRate = kTransTestRate;
            src.back()->fhead.mWindowLength = W;
            mods.emplace_back(new_analyseur(&g.analysis1, &g, c, 0, eFFT));
            Fft* fft = new Fft(mods.back().get(), c);
            mods.back()->algorithm = fft;
            fft->init(&g.analysis1);
            ffts.push_back(fft);
            raw.push_back(std::make_unique<Fft_Module>(&g, c, 0, N, false));
            raw.back()->connect(src.back().get());
            mods.back()->connect(raw.back()->mOut);
        }
    }
    // Window start `position` of x (per channel); vtime is the window centre.
    void cut(int c, const std::vector<float>& x) {
        DataFrame& s = *src[static_cast<std::size_t>(c)];
        bool zero = true;
        for (int n = 0; n < W; ++n) {
            const long i = position + n;
            s.mBD[n] = i < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(i)] : 0.0f;
            zero = zero && s.mBD[n] == 0.0f;
        }
        s.mIsZero = zero;
        s.fhead.mInTime = position / kTransTestRate;
        s.fhead.mSegEndTime = (position + (W - 1) / 2.0) / kTransTestRate;
        s.fhead.mLength = validLength >= 0 ? validLength : W;
    }
    // One hop of every channel; the frames each channel delivers go to sink.
    template <class Sink>
    void step(const std::vector<std::vector<float>>& x, int hop, Sink&& sink) {
        for (std::size_t c = 0; c < mods.size(); ++c) {
            cut(static_cast<int>(c), x[c]);
            src[c]->fhead.mDisplacement = src[c]->fhead.mHop = hop;
            EXPECT_EQ(raw[c]->run(true), kRunDelivered);
            deliver(c, mods[c]->run(true), sink);
        }
        position += hop;
    }
    template <class Sink>
    void deliver(std::size_t c, std::int32_t r, Sink& sink) {
        for (int guard = 0; guard < 1000; ++guard) {
            if (r == kRunDelivered || r == kRunMore) sink(static_cast<int>(c), *static_cast<AnaFrame*>(mods[c]->mOut));
            if (r != kRunMore && r != kRunResume) return;
            r = mods[c]->run(false);
        }
    }
    template <class Sink>
    void finish(Sink&& sink) {
        for (std::size_t c = 0; c < mods.size(); ++c) {
            src[c]->fhead.mEndOfStream = true;
            raw[c]->run(true);
            deliver(c, mods[c]->run(true), sink);
        }
        for (int guard = 0; guard < 1000; ++guard) {
            bool more = false;
            for (std::size_t c = 0; c < mods.size(); ++c) {
                const std::int32_t r = mods[c]->run(false);
                if (r != kRunEnd) more = true;
                deliver(c, r, sink);
            }
            if (!more) break;
        }
    }
};

struct TransientRecord {
    int channel;
    double vtime, start, end;
    float strength, amp;
};

std::vector<float> transToneWithClick(long length, double f, long clickAt) {
    std::vector<float> x(static_cast<std::size_t>(length));
    for (long n = 0; n < length; ++n) {
        double v = 0;
        for (int h = 1; h <= 4; ++h) v += 0.2 / h * std::sin(2 * kTransTestPi * f * h * n / kTransTestRate);
        x[static_cast<std::size_t>(n)] = static_cast<float>(v);
    }
    if (clickAt >= 0) x[static_cast<std::size_t>(clickAt)] += 0.9f;
    return x;
}

// Runs the signals (one per channel) through a rig and collects the transient records.
std::vector<TransientRecord> transRun(TransientRig& r, const std::vector<std::vector<float>>& x, int hop) {
    std::vector<TransientRecord> records;
    int delivered = 0;
    auto sink = [&](int c, AnaFrame& f) {
        ++delivered;
        const auto& info = f.fhead.mvEnvCoefs;
        if (info.size() == 4) {
            const double vt = f.fhead.mSegEndTime;
            records.push_back({c, vt, vt + info[0], vt + info[1], info[2], info[3]});
        }
    };
    const long length = static_cast<long>(x.front().size());
    while (r.position + r.W <= length) r.step(x, hop, sink);
    r.finish(sink);
    EXPECT_GT(delivered, 0);
    return records;
}

}  // namespace

TEST(TransientDetection, ClickInASteadyToneMarksOneFrameWithinAHop) {
    const int hop = 256;
    const long click = 16000 + 77;
    const double clickTime = click / kTransTestRate;
    struct Case {
        const char* name;
        void (*configure)(Globals&);
        bool startNear;  // the onset is estimated (no preservation, or a click length)
        bool endNear;    // the attack end is the click (a click length moves it half a window on)
    };
    const Case cases[] = {
        {"detection", [](Globals& g) { g.analysis1.detectTrans = true; }, true, true},
        {"preservation", [](Globals& g) { g.analysis1.preserveTrans = true; }, false, true},
        {"strength exponent 1.5",
         [](Globals& g) {
             g.analysis1.detectTrans = true;
             g.analysis1.tdEvalExp = 1.5f;
         },
         true, true},
        {"centroid hold",
         [](Globals& g) {
             g.analysis1.detectTrans = true;
             g.analysis1.tdKsc = true;
         },
         true, true},
        {"click length",
         [](Globals& g) {
             g.analysis1.preserveTrans = true;
             g.analysis1.trClickLen = 0.002f;
         },
         true, false},
    };
    for (const Case& c : cases) {
        TransientRig r(1, 1024, 1024, c.configure);
        const auto records = transRun(r, {transToneWithClick(32000, 196.0, click)}, hop);
        ASSERT_EQ(records.size(), 1u) << c.name;
        const TransientRecord& t = records.front();
        // The marker frame is the one whose slot holds the attack end.
        EXPECT_LE(std::fabs(t.vtime - t.end), hop / kTransTestRate) << c.name;
        if (c.endNear) {
            EXPECT_LE(std::fabs(t.end - clickTime), hop / kTransTestRate) << c.name;
        } else {
            EXPECT_NEAR(t.end - clickTime, 0.5 * 1024 / kTransTestRate, hop / kTransTestRate) << c.name;
        }
        if (c.startNear) {
            EXPECT_LE(std::fabs(t.start - clickTime), hop / kTransTestRate) << c.name;
        }
        EXPECT_GT(t.strength, 0.0f) << c.name;
        EXPECT_GT(t.amp, 0.0f) << c.name;
    }
    // The same tone without the click marks nothing.
    TransientRig quiet(1, 1024, 1024, [](Globals& g) { g.analysis1.detectTrans = true; });
    EXPECT_TRUE(transRun(quiet, {transToneWithClick(32000, 196.0, -1)}, hop).empty());
}

TEST(TransientDetection, BeatFileIsReadOrRefused) {
    pvtest::TempFile good("# beats\n0.5 1.0\n1.5\n"), bad("0.5\n0.4\n"), word("0.5 1x\n");
    TransientRig r(1, 512, 512, [](Globals& g) { g.analysis1.detectTrans = true; });
    Fft& a = *r.ffts[0];
    a.transParamFile = good.c_str();
    a.readBeatTimes();
    EXPECT_EQ(a.beatTimes, (std::vector<double>{0.5, 1.0, 1.5}));
    a.transParamFile = bad.c_str();
    EXPECT_THROW(a.readBeatTimes(), tmx_2_99_122::ParameterFileError);
    a.transParamFile = word.c_str();
    EXPECT_THROW(a.readBeatTimes(), tmx_2_99_122::KernelExit);
    EXPECT_TRUE(a.beatTimes.empty());
    a.transParamFile = std::string(good.c_str()) + ".missing";
    EXPECT_THROW(a.readBeatTimes(), tmx_2_99_122::KernelExit);
}

TEST(TransientHistory, FirstFramePrefillsThePastAndCountsBandSizes) {
    TransientRig r(1, 1024, 1024, [](Globals& g) { g.analysis1.detectTrans = true; });
    Fft& a = *r.ffts[0];
    auto ignore = [](int, AnaFrame&) {};
    r.step({transToneWithClick(4096, 196.0, -1)}, 256, ignore);
    ASSERT_GT(a.histNumBands, 0);
    // Band sizes in units of the sinusoid bandwidth; the padding bands hold 1.
    ASSERT_EQ(a.tdHist2.size(), a.histNumBands);
    for (int j = 0; j < a.histNumBands; ++j) {
        const Range<int>& b = a.tdBandRanges[static_cast<std::size_t>(j)];
        const float expected = b.last < b.first ? 1.0f : static_cast<float>(b.last - b.first + 1) / a.mtdBWSing;
        EXPECT_FLOAT_EQ(a.tdHist2[j], expected) << j;
    }
    // The past before the first frame: zero columns a quarter window apart, then the frame's own.
    const auto& times = a.tdWork.colTimes;
    const double first = (1023 / 2.0) / kTransTestRate;
    ASSERT_GE(times.size(), 3u);
    std::vector<double> ordered;
    for (int e : a.actPastQueue) ordered.push_back(times[static_cast<std::size_t>(e < 0 ? ~e : e)]);
    EXPECT_DOUBLE_EQ(ordered.back(), first);
    for (std::size_t i = 0; i + 2 < ordered.size(); ++i)
        EXPECT_NEAR(ordered[i + 1] - ordered[i], 256.0 / kTransTestRate, 1e-12) << i;
    const double past = (a.tdHoldOff * a.avTransTime + a.histTime) * r.g.maxWindowLength[0];
    EXPECT_GT(ordered.front(), first - past);
    EXPECT_LE(ordered.front() - 256.0 / kTransTestRate, first - past + 1e-12);
}

namespace {

// A hand-built frame of the hand-over tests at vtime t (s).
AnaFrame* transHandFrame(double t, bool marker, bool restart, float strength, float amp) {
    auto* f = new AnaFrame(514, AMPFREQPS, true);
    f->fhead.mSegEndTime = t;
    f->fhead.mInTime = t;
    f->mIsZero = false;
    f->transOnset = marker;
    f->transRestart = restart;
    f->transRefAmp = strength;
    f->transMaxAmp = amp;
    f->transStartTime = t - 0.001;
    f->transEndTime = t;
    return f;
}

struct TransHandCase {
    const char* name;
    float minOffset;
    std::vector<AnaFrame*> frames;
    std::vector<bool> kept;
};

}  // namespace

TEST(TransientHandOver, DominantTransientSurvivesWithinTheMinimumOffset) {
    std::vector<TransHandCase> cases;
    cases.push_back({"a marker beats a restart", 0.01f,
                     {transHandFrame(0.100, false, true, 0, 0), transHandFrame(0.105, true, false, 0.2f, 1)},
                     {false, true}});
    cases.push_back({"of two restarts the later survives", 0.01f,
                     {transHandFrame(0.100, false, true, 0, 0), transHandFrame(0.105, false, true, 0, 0)},
                     {false, true}});
    cases.push_back({"the stronger marker survives", 0.01f,
                     {transHandFrame(0.100, true, false, 0.5f, 1), transHandFrame(0.105, true, false, 0.2f, 1)},
                     {true, false}});
    cases.push_back({"equal markers are both kept", 0.01f,
                     {transHandFrame(0.100, true, false, 0.5f, 1), transHandFrame(0.105, true, false, 0.5f, 1)},
                     {true, true}});
    cases.push_back({"-td_minoff 0 keeps every frame", 0.0f,
                     {transHandFrame(0.100, true, false, 0.5f, 1), transHandFrame(0.105, true, false, 0.2f, 1),
                      transHandFrame(0.110, false, true, 0, 0)},
                     {true, true, true}});
    cases.push_back({"markers farther apart than the offset", 0.004f,
                     {transHandFrame(0.100, true, false, 0.5f, 1), transHandFrame(0.105, true, false, 0.2f, 1)},
                     {true, true}});
    for (TransHandCase& c : cases) {
        TransientRig r(1, 512, 512, [](Globals& g) { g.analysis1.detectTrans = true; });
        Fft& a = *r.ffts[0];
        a.tdMinOffset = c.minOffset;
        a.frameQueue.reinit();
        // The attack that led to each marker: the frame before it.
        for (AnaFrame* f : c.frames) {
            AnaFrame* attack = transHandFrame(f->fhead.mSegEndTime - 0.001, false, false, 0, 0);
            attack->transAttack = true;
            a.frameQueue.push_back(attack);
            a.frameQueue.push_back(f);
        }
        a.stageIter[Fft::kCurrTrans] = a.stageIter[Fft::kCurrTransEnd] = a.frameQueue.begin();
        a.stageIter[Fft::kTransDetectCopy] = a.frameQueue.end();
        a.afpMoveCurrFrameTransDet();
        EXPECT_EQ(a.stageIter[Fft::kCurrTrans], a.frameQueue.end()) << c.name;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            AnaFrame* f = c.frames[i];
            const bool transient = f->transOnset || f->transRestart;
            EXPECT_EQ(transient, c.kept[i]) << c.name << " " << i;
            EXPECT_EQ(f->fhead.mvEnvCoefs.size(), c.kept[i] ? 4 : 0) << c.name << " " << i;
        }
        // A dropped marker takes its attack with it.
        if (std::string(c.name) == "the stronger marker survives") {
            auto it = a.frameQueue.begin();
            EXPECT_TRUE((*it)->transAttack);
            std::advance(it, 2);
            EXPECT_FALSE((*it)->transAttack);
        }
        // Without a selection delay at most two frames are released per call.
        EXPECT_EQ(std::distance(a.frameQueue.begin(), a.stageIter[Fft::kCurrTransEnd]), 2) << c.name;
    }
}

TEST(TransientHandOver, WeakTransientBelowTheRelativeLevelIsDropped) {
    TransientRig r(1, 512, 512, [](Globals& g) {
        g.analysis1.detectTrans = true;
        g.analysis1.tdMinRen = "0.3";
    });
    Fft& a = *r.ffts[0];
    ASSERT_GT(r.g.extraDelay, 0.0);
    a.frameQueue.reinit();
    AnaFrame* weak = transHandFrame(0.1, true, false, 0.2f, 1);
    AnaFrame* strong = transHandFrame(0.5, true, false, 0.4f, 1);
    a.frameQueue.push_back(weak);
    a.frameQueue.push_back(strong);
    a.stageIter[Fft::kCurrTrans] = a.stageIter[Fft::kCurrTransEnd] = a.frameQueue.begin();
    a.stageIter[Fft::kTransDetectCopy] = a.frameQueue.end();
    a.afpMoveCurrFrameTransDet();
    EXPECT_FALSE(weak->transOnset);
    EXPECT_TRUE(weak->fhead.mvEnvCoefs.empty());
    EXPECT_TRUE(strong->transOnset);
    ASSERT_EQ(strong->fhead.mvEnvCoefs.size(), 4);
    EXPECT_FLOAT_EQ(strong->fhead.mvEnvCoefs[2], 0.4f);
}

TEST(ChannelSync, ClickInOneChannelMarksTheSameSlotInBoth) {
    const long click = 16000 + 77;
    TransientRig r(2, 1024, 1024, [](Globals& g) { g.analysis1.detectTrans = true; });
    const auto records =
        transRun(r, {transToneWithClick(32000, 196.0, click), transToneWithClick(32000, 311.0, -1)}, 256);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].channel + records[1].channel, 1);
    EXPECT_DOUBLE_EQ(records[0].vtime, records[1].vtime);
    EXPECT_DOUBLE_EQ(records[0].start, records[1].start);
    EXPECT_DOUBLE_EQ(records[0].end, records[1].end);
    EXPECT_LE(std::fabs(records[0].end - click / kTransTestRate), 256 / kTransTestRate);

    // Clicks 60 samples apart: one slot, the earlier start and the later end in both channels.
    TransientRig both(2, 1024, 1024, [](Globals& g) { g.analysis1.detectTrans = true; });
    const auto pair = transRun(both, {transToneWithClick(32000, 196.0, click), transToneWithClick(32000, 311.0, click + 60)}, 256);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_DOUBLE_EQ(pair[0].vtime, pair[1].vtime);
    EXPECT_DOUBLE_EQ(pair[0].start, pair[1].start);
    EXPECT_DOUBLE_EQ(pair[0].end, pair[1].end);
    EXPECT_LE(std::fabs(pair[0].end - (click + 60) / kTransTestRate), 256 / kTransTestRate);
    EXPECT_LE(pair[0].start, (click + 60) / kTransTestRate);
}

TEST(ChannelSync, IdenticalChannelsFollowTheFirstAndItIsTheShapeMaster) {
    {
        // Without a limit nothing is coded and the phases are not locked.
        TransientRig off(2, 1024, 1024, nullptr);
        EXPECT_EQ(off.ffts[0]->icpsBins, 0);
        EXPECT_EQ(off.ffts[0]->dataType, TMX_COMPLEX);
    }
    {
        TransientRig r(2, 1024, 1024, [](Globals& g) { g.params.icpsFrequency = 6000.0; });
        ASSERT_EQ(r.ffts[0]->dataType, AMPFREQPS);
        ASSERT_EQ(r.ffts[0]->icpsBins, 129);
        std::vector<float> tone(12000);
        for (std::size_t n = 0; n < tone.size(); ++n)
            tone[n] = static_cast<float>(0.3 * std::sin(2 * kTransTestPi * 440.0 * n / kTransTestRate) +
                                         0.2 * std::sin(2 * kTransTestPi * 8000.0 * n / kTransTestRate));
        int coded = 0, masters = 0, frames = 0;
        auto sink = [&](int c, AnaFrame& f) {
            ++frames;
            if (f.fhead.mShapeMaster) {
                EXPECT_EQ(c, 0);
                ++masters;
            }
            for (int k = 0; k < f.mChanLock.size(); ++k) {
                const int v = f.mChanLock[k];
                if (c == 0) {
                    EXPECT_EQ(v, 0) << k;
                } else if (v != 0) {
                    EXPECT_EQ(v, -1) << k;
                    EXPECT_LT(k, r.ffts[0]->icpsBins);
                    EXPECT_EQ(f.mPhaseLock[k], 0) << k;
                    ++coded;
                }
            }
        };
        while (r.position + r.W <= static_cast<long>(tone.size())) r.step({tone, tone}, 256, sink);
        r.finish(sink);
        EXPECT_GT(frames, 40);
        EXPECT_EQ(masters, frames / 2);
        EXPECT_GT(coded, 0);
    }
}

TEST(TransientDetection, ExtremeInputsKeepFramesAndRecordsFinite) {
    // Silence, full-scale DC, white noise, single-sample impulses, Nyquist and denormal levels, one
    // after the other, through detection and preservation, with the window equal to the FFT size.
    const int W = 1024;
    const long length = 40 * 256 + W;
    std::vector<float> x(static_cast<std::size_t>(length), 0.0f);
    std::uint32_t seed = 12345;
    for (long n = 0; n < length; ++n) {
        const long part = n / 1700 % 6;
        seed = seed * 1664525u + 1013904223u;
        float v = 0;
        if (part == 1) v = 1.0f;
        if (part == 2) v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        if (part == 3) v = n % 300 == 0 ? 1.0f : 0.0f;
        if (part == 4) v = n % 2 ? -1.0f : 1.0f;
        if (part == 5) v = static_cast<float>(n % 3 - 1) * 1e-42f;
        x[static_cast<std::size_t>(n)] = v;
    }
    void (*configs[])(Globals&) = {
        [](Globals& g) { g.analysis1.detectTrans = true; },
        [](Globals& g) { g.analysis1.preserveTrans = true; },
        // A selection delay: the last frames still leave at the end.
        [](Globals& g) {
            g.analysis1.preserveTrans = true;
            g.analysis1.tdMinOffset = 0.05f;
        },
    };
    for (int preserve = 0; preserve < 3; ++preserve) {
        TransientRig r(1, W, W, configs[preserve]);
        int frames = 0;
        auto sink = [&](int, AnaFrame& f) {
            ++frames;
            for (int k = 0; k < f.mAmp.size(); ++k) {
                ASSERT_TRUE(std::isfinite(f.mAmp[k])) << k;
                ASSERT_TRUE(std::isfinite(f.mPha[k])) << k;
            }
            for (int k = 0; k < f.mFre.size(); ++k) ASSERT_TRUE(std::isfinite(f.mFre[k])) << k;
            for (int k = 0; k < f.mPhaseLock.size(); ++k) {
                ASSERT_GE(k + f.mPhaseLock[k], 0);
                ASSERT_LT(k + f.mPhaseLock[k], f.mPhaseLock.size());
            }
            for (int i = 0; i < f.fhead.mvEnvCoefs.size(); ++i) ASSERT_TRUE(std::isfinite(f.fhead.mvEnvCoefs[i])) << i;
        };
        while (r.position + W <= length) r.step({x}, 256, sink);
        r.finish(sink);
        EXPECT_EQ(frames, 41) << preserve;
    }
}

namespace {

// A hand-built frame of the inter-channel coding tests: 257 bins, the given peaks with their
// region boundaries, triangular peaks of the given heights.
AnaFrame* icpsFrame(Module* owner, const std::vector<int>& peaks, const std::vector<int>& bounds,
                    const std::vector<float>& heights) {
    auto* f = new AnaFrame(514, AMPFREQPS, true);
    f->mOwner = owner;
    f->mIsZero = false;
    for (int k = 0; k < 257; ++k) f->mAmp[k] = 0.0f;
    for (std::size_t i = 0; i < peaks.size(); ++i)
        for (int k = bounds[i]; k <= bounds[i + 1] && k < 257; ++k)
            f->mAmp[k] = std::max(f->mAmp[k], heights[i] / (1.0f + static_cast<float>(std::abs(k - peaks[i]))));
    f->mPeakBins.assign(peaks.begin(), peaks.end());
    f->mRegionBounds.assign(bounds.begin(), bounds.end());
    f->mRegionBounds2.assign(bounds.begin(), bounds.end());
    f->mPhaseLock.assign(257, 0);
    return f;
}

}  // namespace

TEST(ChannelSync, SlotCodingOfHandBuiltPeaks) {
    struct Case {
        const char* name;
        std::vector<int> peaks0, bounds0, peaks1, bounds1;
        std::vector<float> heights0, heights1;
        int coded0, coded1;  // bins of each channel coded to follow the other
        int master;          // channel of the shape master, -1 for none
    };
    const Case cases[] = {
        // Identical peaks: the second channel follows the first inside the overlap, [O + 1, m - 2].
        {"identical", {10, 30}, {5, 15, 45}, {10, 30}, {5, 15, 45}, {1, 1}, {1, 1}, 0, (13 - 6 + 1) + (43 - 16 + 1), 0},
        // The louder second channel leads, over [O, m - 1] where it is the louder, and is the
        // shape master.
        {"second louder", {10}, {5, 15}, {10}, {5, 15}, {1}, {2}, (14 - 5 + 1), 0, 1},
        // A peak at or above the limit (65 bins) ends the walk.
        {"above the limit", {70}, {60, 80}, {70}, {60, 80}, {1}, {1}, 0, 0, 0},
        // Regions that do not hold each other's peak are not coded.
        {"apart", {10}, {5, 15}, {20}, {15, 25}, {1}, {1}, 0, 0, 0},
        // Silent frames: no coding, no shape master.
        {"silent", {}, {}, {}, {}, {}, {}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        TransientRig r(2, 512, 512, [](Globals& g) { g.params.icpsFrequency = 6000.0; });
        ASSERT_EQ(r.ffts[0]->icpsBins, 65);
        const std::vector<int>* peaks[] = {&c.peaks0, &c.peaks1};
        const std::vector<int>* bounds[] = {&c.bounds0, &c.bounds1};
        const std::vector<float>* heights[] = {&c.heights0, &c.heights1};
        std::vector<AnaFrame*> frames;
        for (int ch = 0; ch < 2; ++ch) {
            Fft& a = *r.ffts[static_cast<std::size_t>(ch)];
            a.frameQueue.reinit();
            frames.push_back(icpsFrame(r.mods[static_cast<std::size_t>(ch)].get(), *peaks[ch], *bounds[ch], *heights[ch]));
            a.frameQueue.push_back(frames.back());
            a.stageIter[Fft::kPhaseSyncCopy] = a.frameQueue.begin();
        }
        r.ffts[1]->codeChannelSlot(r.ffts);
        for (int ch = 0; ch < 2; ++ch) {
            const AnaFrame& f = *frames[static_cast<std::size_t>(ch)];
            int coded = 0;
            for (int k = 0; k < f.mChanLock.size(); ++k) {
                if (f.mChanLock[k] == 0) continue;
                EXPECT_EQ(f.mChanLock[k], ch == 0 ? 1 : -1) << c.name << " " << k;
                ++coded;
            }
            EXPECT_EQ(coded, ch == 0 ? c.coded0 : c.coded1) << c.name << " channel " << ch;
            EXPECT_EQ(f.fhead.mShapeMaster, c.master == ch) << c.name << " channel " << ch;
        }
    }
}

TEST(ChannelSync, ThreeChannelsReplaceWeakerMastersAndBreakChains) {
    struct Case {
        const char* name;
        std::vector<int> peaks[3], bounds[3];
        float heights[3];
        int coded[3];  // bins coded per channel
        int code[3];   // their value
    };
    const Case cases[] = {
        // The loudest channel takes over the first channel from the second.
        {"louder master replaces", {{20}, {20}, {20}}, {{10, 30}, {10, 30}, {10, 30}}, {1, 2, 3}, {20, 20, 0}, {2, 1, 0}},
        // A weaker later master is refused: the first channel keeps following the second.
        {"weaker master refused", {{20}, {20}, {20}}, {{10, 30}, {10, 30}, {10, 30}}, {1, 3, 2}, {20, 0, 20}, {1, 0, -1}},
        // The first channel follows the second where the second follows the third: its codes go.
        {"chain removed", {{20}, {28}, {33}}, {{10, 30}, {12, 40}, {25, 45}}, {1, 2, 4}, {0, 14, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        TransientRig r(3, 512, 512, [](Globals& g) { g.params.icpsFrequency = 6000.0; });
        ASSERT_EQ(r.ffts[0]->icpsChannels.size(), 3u);
        std::vector<AnaFrame*> frames;
        for (int ch = 0; ch < 3; ++ch) {
            Fft& a = *r.ffts[static_cast<std::size_t>(ch)];
            a.frameQueue.reinit();
            frames.push_back(icpsFrame(r.mods[static_cast<std::size_t>(ch)].get(), c.peaks[ch], c.bounds[ch],
                                       {c.heights[ch]}));
            a.frameQueue.push_back(frames.back());
            a.stageIter[Fft::kPhaseSyncCopy] = a.frameQueue.begin();
        }
        r.ffts[2]->codeChannelSlot(r.ffts);
        for (int ch = 0; ch < 3; ++ch) {
            const AnaFrame& f = *frames[static_cast<std::size_t>(ch)];
            int coded = 0;
            for (int k = 0; k < f.mChanLock.size(); ++k) {
                if (f.mChanLock[k] == 0) continue;
                EXPECT_EQ(f.mChanLock[k], c.code[ch]) << c.name << " channel " << ch << " bin " << k;
                ++coded;
            }
            EXPECT_EQ(coded, c.coded[ch]) << c.name << " channel " << ch;
        }
    }
}

TEST(TransientDetection, SteadyStateAllocatesNothing) {
    // Once the history has filled, two synchronised channels with transients (clicks every 0.1 s)
    // and inter-channel coding analyse without a heap allocation.
    TransientRig r(2, 1024, 1024, [](Globals& g) {
        g.analysis1.preserveTrans = true;
        g.params.icpsFrequency = 4000.0;
    });
    std::vector<float> x = transToneWithClick(96000, 196.0, -1);
    for (std::size_t n = 2000; n < x.size(); n += 4800) x[n] += 0.9f;
    int records = 0;
    auto sink = [&](int, AnaFrame& f) { records += f.fhead.mvEnvCoefs.size() == 4 ? 1 : 0; };
    const std::vector<std::vector<float>> both = {x, x};
    while (r.position < 48000) r.step(both, 256, sink);
    const int before = records;
    pvtest::AllocationScope scope;
    while (r.position + r.W <= static_cast<long>(x.size())) r.step(both, 256, sink);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GE(records - before, 2 * 8);
}

TEST(TransientDetection, UnsupportedClassificationModeEndsTheRun) {
    // Modes 0 and 5 classify; any other ends the run at the first frame with peaks.
    TransientRig r(1, 512, 512, [](Globals& g) {
        g.analysis1.detectTrans = true;
        g.analysis1.tdInt = 3;
    });
    auto ignore = [](int, AnaFrame&) {};
    const std::vector<float> silence(4096, 0.0f);
    r.step({silence}, 128, ignore);  // a silent frame has no peaks
    EXPECT_THROW(r.step({transToneWithClick(4096, 440.0, -1)}, 128, ignore), tmx_2_99_122::KernelExit);
    TransientRig zero(1, 512, 512, [](Globals& g) {
        g.analysis1.detectTrans = true;
        g.analysis1.tdInt = 0;
    });
    int frames = 0;
    auto count = [&](int, AnaFrame&) { ++frames; };
    const auto x = transToneWithClick(8192, 440.0, 4000);
    while (zero.position + zero.W <= 8192) zero.step({x}, 128, count);
    EXPECT_GT(frames, 40);
}

TEST(TransientHistory, IncompleteFrameMarksItsColumnAndEndsTheHistory) {
    TransientRig r(1, 1024, 1024, [](Globals& g) { g.analysis1.detectTrans = true; });
    Fft& a = *r.ffts[0];
    auto ignore = [](int, AnaFrame&) {};
    const auto x = transToneWithClick(16384, 196.0, -1);
    for (int i = 0; i < 8; ++i) r.step({x}, 256, ignore);
    ASSERT_GE(a.actPastQueue.back(), 0);
    const std::size_t columns = a.tdWork.colTimes.size();
    // A window with half its samples: a marked (complemented) column of zeros.
    r.validLength = 512;
    r.step({x}, 256, ignore);
    const int marked = a.actPastQueue.back();
    ASSERT_LT(marked, 0);
    for (int j = 0; j < a.histNumBands; ++j) EXPECT_EQ(a.tdHist[~marked * a.histNumBands + j], 0.0f);
    // From then on no frame adds a column.
    r.validLength = -1;
    const auto entries = std::distance(a.actPastQueue.begin(), a.actPastQueue.end());
    for (int i = 0; i < 4; ++i) r.step({x}, 256, ignore);
    EXPECT_EQ(std::distance(a.actPastQueue.begin(), a.actPastQueue.end()), entries);
    EXPECT_EQ(a.actPastQueue.back(), marked);
    EXPECT_LE(a.tdWork.colTimes.size(), columns + 1);
}

TEST(ChannelSync, SilentChannelBesideAnActiveOne) {
    // One channel silent throughout, the other with clicks: the coding and the alignment run over
    // frames without peaks; every frame leaves, the active channel's transients are reported in
    // both channels.
    TransientRig r(2, 1024, 1024, [](Globals& g) {
        g.analysis1.preserveTrans = true;
        g.params.icpsFrequency = 8000.0;
    });
    std::vector<float> x = transToneWithClick(24000, 196.0, 6000);
    x[15000] += 0.9f;
    const std::vector<float> silence(x.size(), 0.0f);
    int frames[2] = {0, 0};
    int records[2] = {0, 0};
    auto sink = [&](int c, AnaFrame& f) {
        ++frames[c];
        records[c] += f.fhead.mvEnvCoefs.size() == 4 ? 1 : 0;
    };
    while (r.position + r.W <= static_cast<long>(x.size())) r.step({x, silence}, 256, sink);
    r.finish(sink);
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_GT(frames[0], 80);
    EXPECT_EQ(records[0], 2);
    EXPECT_EQ(records[1], 2);
}
