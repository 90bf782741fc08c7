// The F0 analysis's confidence rater: queueing of the analysed frames, rating by the windowed
// normalised autocorrelation at the f0 period, and the spectral factor.

#include "f0/f0_confidence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "f0/f0_analysis.h"
#include "frames/connexion.h"
#include "globals/globals.h"
#include "resampler/resampler.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {

// Measures how strictly periodic each analysed frame is and writes that rating into the f0 record.
// run() queues an input frame, pairs waiting frames with the f0 results that arrive later, and
// passes the next ready frame to doRateF0(). Two cursors into the one queue track this: mRateIt
// never passes mResultIt, so no frame is rated before its result is settled. setUp() must precede
// connect(), because it creates the resampler that connect() wires up, and both must precede the
// first rating, which fills the caches they size. mPool owns the frame records; mFrames and mFree
// only point at them.
int f0ConfNearest(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// Index of the window whose length is closest to n (the first of equal distances).
int f0ConfClosest(const std::vector<SWindow>& bank, int n) {
    if (bank.empty()) throw tmx_2_99_122::InternalError("min/max_elem called for empty expression \n", -1);
    int best = 0;
    for (int i = 1; i < static_cast<int>(bank.size()); ++i)
        if (std::abs(bank[static_cast<std::size_t>(i)].size() - n) < std::abs(bank[static_cast<std::size_t>(best)].size() - n))
            best = i;
    return best;
}

// A search from lag L0 in one direction while the correlation grows.
struct F0ConfSearch {
    // before and after are the correlations on either side of the peak, in the direction of
    // travel. hasAfter stays false when the climb ran into its limit, and the peak is then left
    // unrefined.
    bool moved = false;
    double peak = 0, before = 0, after = 0;
    bool hasAfter = false;
};

}  // namespace

// Minus infinity lies below any frame time, so until a first result arrives the demodulation's
// waiting test in run() holds.
ConfidenceRater::ConfidenceRater(analyseurf0* o) : mLastTime(-std::numeric_limits<double>::infinity()), owner(o) {}

ConfidenceRater::~ConfidenceRater() = default;

void ConfidenceRater::resetOptions() {
    mQuantStep = 1.2f;
    mWindowFactor = 4;
    mPartialNum = 10;
    mDemodulate = false;
}

void ConfidenceRater::setUp(double f0Min, double f0Max) {
    if (mWindowFactor < 1) MessageDie(LookupMessage("analyse-f0:badwindowfactor"), mWindowFactor);
    if (mPartialNum < 1) MessageDie(LookupMessage("analyse-f0:badpartialnum"), mPartialNum);
    // The negated test also refuses NaN. A step of exactly 1 would make mLogStep 0, and mLogStep
    // is a divisor here and in doRateF0().
    if (!(mQuantStep > 1)) MessageDie(LookupMessage("analyse-f0:badquantstep"), static_cast<double>(mQuantStep));
    mLogStep = std::log(mQuantStep);
    mF0Max = f0Max;
    mWindows.clear();
    // One slot per step across the f0 range: 50 to 1000 Hz with step 1.2 gives ln 20 / ln 1.2 =
    // 16.4, so 16 slots. They start out null and doRateF0() builds a window on first use. At least
    // one must exist, because the slot index is clamped to size - 1.
    const int n = std::max(1, f0ConfNearest(std::log(f0Max / f0Min) / static_cast<double>(mLogStep)));
    mWindows.resize(static_cast<std::size_t>(n));
    // The demodulation's private resampler: its own kernels, initialised again before every use
    // (the sample rate is known only at connection).
    if (mDemodulate && !mResampler) {
        try {
            mResampler = std::make_unique<Module_Resampler>(owner->module->mGlobals, owner->channel);
            mResampler->mShareKernels = false;
            mResampler->init(owner->sampleRate, true, 50, 1.5f, 0);
        } catch (const std::bad_alloc& e) {
            MessageDie(LookupMessage("general:bad_alloc"), "f0::init resampler", e.what());
        }
    }
}

void ConfidenceRater::connect(Module_Analyseur* m, DataFrame*) {
    Globals* g = m->mGlobals;
    const int t = m->mTrack == 0 ? 0 : 1;
    g->preFftRequest[t] = (g->preFftRequest[t] | 0x001u) & ~0x200u;
    // The resampler is wired up once; a later call keeps the existing connection.
    if (mDemodulate && mResampler && !mResCon) {
        mResCon.reset(new_connexion(owner->fftSize, SIGNAL, true, FloatAllocator()));
        mResCon->mOwner = m;
        mResCon->mSourceType = m->mType;
        mResCon->fhead.mSampleRate = m->sampleRate;
        mResampler->connect(mResCon.get());
        mWarped.reserve(static_cast<std::size_t>(owner->fftSize));
    }
    // Drops inverses computed from an earlier bank. Entries are indexed by position in the window
    // bank, so the bank must have its full size by now.
    mInvWindows.clear();
    mInvWindows.resize(g->windowBank[t].size());
}

void ConfidenceRater::reset() {
    while (!mFrames.empty()) recycleFront();
    mRateIt = mResultIt = 0;
    // A restarted input starts its times again: no frame waits for results of the earlier run.
    mLastTime = -std::numeric_limits<double>::infinity();
}

// Both cursors are positions in mFrames, so they step down with the pop; the tests keep the
// unsigned values from wrapping below 0. The queue must not be empty.
void ConfidenceRater::recycleFront() {
    mFree.push_back(mFrames.front());
    mFrames.pop_front();
    if (mRateIt > 0) --mRateIt;
    if (mResultIt > 0) --mResultIt;
}

int ConfidenceRater::run(DataFrame* in, DataFrame* out, int status) {
    // 1. Queueing.
    if (in && !in->fhead.mEndOfStream) {
        if (!in->fhead.mHasExt) in->fhead.throwError("ConfidenceRater::run::in", "cannot retrieve extended header info\n");
        FrameData* f;
        if (!mFree.empty()) {
            f = mFree.back();
            mFree.pop_back();
        } else {
            mPool.push_back(std::make_unique<FrameData>());
            f = mPool.back().get();
            f->samples.reserve(static_cast<std::size_t>(owner->fftSize + 2));
            f->spectrum.reserve(static_cast<std::size_t>((owner->fftSize + 2) / 2 + 1));
        }
        const FrameHeader& h = in->fhead;
        f->sampleRate = h.mSampleRate;
        // Half the window in seconds: 2048 samples at 44100 Hz give 0.0232. Without a sample rate
        // it is 0, and doRateF0() refuses the frame.
        f->halfWindow = h.mSampleRate > 0 ? h.mWindowLength / (2.0 * h.mSampleRate) : 0.0;
        f->time = h.mInTime;
        f->f0 = f->score = f->ampl = 0;
        // -1 means not rated and goes out as 0. The fields are reset because a record taken from
        // mFree still holds its former frame.
        f->confidence = -1;
        f->noF0 = in->mIsZero;
        f->samples.clear();
        f->spectrum.clear();
        if (!in->mIsZero) {
            f->samples.assign(in->mBD.begin(), in->mBD.end());
            for (int k = 0; k < in->mAmp.size(); ++k) f->spectrum.push_back(in->mAmp[k]);
        }
        mFrames.push_back(f);
    }
    // 2. A synchronisation step.
    if (status == ISSYNC) return status;
    // 3. The result of the newest frames.
    if (!out->fhead.mHasExt) out->fhead.throwError("ConfidenceRater::run::out", "cannot retrieve extended header info\n");
    // This has to come before the rating step, which overwrites the same coefficients in out.
    if ((status == ISZERO || status == ISACTIV || status == ISLOOP) && out->fhead.mvEnvCoefs.size() >= 4) {
        const double t = out->fhead.mInTime;
        // Times must match exactly. With frames at 0.00, 0.01 and 0.02 s waiting and a result for
        // 0.01, the first is marked as having no f0, the second takes the values and the third
        // goes on waiting.
        while (mResultIt < mFrames.size()) {
            FrameData* f = mFrames[mResultIt];
            if (f->time < t) {
                f->noF0 = true;
                mLastTime = f->time;
                ++mResultIt;
            } else if (f->time == t) {
                f->f0 = out->fhead.mvEnvCoefs[0];
                f->score = out->fhead.mvEnvCoefs[1];
                f->ampl = out->fhead.mvEnvCoefs[2];
                mLastTime = f->time;
                ++mResultIt;
                break;
            } else {
                break;
            }
        }
    }
    // 4.-8. Rating of the next frame whose result is in; with demodulation it waits for the f0 of
    // its whole window (or the end of the input).
    bool rated = false;
    if (mRateIt < mResultIt) {
        FrameData* f = mFrames[mRateIt];
        // The f0 curve must reach the end of the window: a frame at 1.00 s with a half window of
        // 0.02 s waits until mLastTime is at least 1.02. At the end of the input it is rated with
        // the values there are.
        if (mDemodulate && status != ISEOF && mLastTime < f->time + f->halfWindow) {
            status = ISSKIP;
        } else {
            if (f->f0 != 0 && !f->noF0) f->confidence = doRateF0(*f);
            out->fhead.mvEnvCoefs.clear();
            out->fhead.mvEnvCoefs.push_back(f->f0);
            out->fhead.mvEnvCoefs.push_back(f->score);
            out->fhead.mvEnvCoefs.push_back(f->ampl);
            out->fhead.mvEnvCoefs.push_back(std::max(f->confidence, 0.0f));
            // With demodulation the rated frame can be older than the result just read from out,
            // so the time is replaced along with the values.
            out->fhead.mInTime = f->time;
            ++mRateIt;
            if (status != ISLOOP) status = ISACTIV;
            rated = true;
        }
    }
    // 9. Frames no rating needs any more go back to the pool.
    if (!mDemodulate) {
        if (rated)
            while (mRateIt > 0) recycleFront();
    } else if (mRateIt < mFrames.size() && mRateIt > 0) {
        // The last frame before the next rating window stays for the interpolation at its start.
        const FrameData* next = mFrames[mRateIt];
        // For a next frame at 0.050 s with a half window of 0.025 s, t is 0.025. Of frames at
        // 0.00, 0.01, 0.02 and 0.03 the first two go, and 0.02 stays as the point before the
        // window. The next frame itself is never below t.
        const double t = next->time - next->halfWindow;
        while (mFrames.size() >= 2 && mFrames[1]->time < t) recycleFront();
        if (mFrames.front()->f0 == 0 && mFrames.front()->time < t) recycleFront();
    }
    return status;
}

float ConfidenceRater::doRateF0(FrameData& fr) {
    Globals* g = owner->module->mGlobals;
    const int t = owner->module->mTrack == 0 ? 0 : 1;
    const std::vector<SWindow>& bank = g->windowBank[t];
    const double F = fr.f0, sr = fr.sampleRate;
    const int N = static_cast<int>(fr.samples.size());
    // Written as negations so that a NaN f0 or sample rate is refused too.
    if (N < 2 || !(F > 0) || !(sr > 0)) return -1;
    const double P0 = sr / F;
    // The wanted window length in samples: 220 Hz at 44100 Hz has a period of 200.45, so a factor
    // of 4 gives 802.
    const int d = f0ConfNearest(mWindowFactor * P0);
    const int analysisIndex = f0ConfClosest(bank, N);
    // A frame whose f0 moves too much is resampled to a constant pitch; its samples then carry
    // the analysis window warped along the same curve (mWarped).
    const bool demodulated = mDemodulate && demodulateFrame(fr, N, bank[static_cast<std::size_t>(analysisIndex)]);
    using Table = SWindow::Table;
    const float* rating = nullptr;
    int b = N;
    if (d < N) {
        const int closest = f0ConfClosest(bank, d);
        const int len = bank[static_cast<std::size_t>(closest)].size();
        // A bank window serves if its length is within a factor mQuantStep of d. For d = 802 and
        // step 1.2 a length of 900 passes, while 1024 exceeds 962 and does not.
        if (len > 0 && std::max(len, d) <= static_cast<double>(mQuantStep) * std::min(len, d)) {
            rating = bank[static_cast<std::size_t>(closest)].mWindow.data();
            b = std::min(len, N);
        } else {
            // Counts steps down from mF0Max: 220 Hz under 1000 Hz gives 8.3, so slot 8, whose
            // window has 1.2^8 * 4 * 44100 / 1000 = 758 samples. The clamp sends an f0 outside the
            // range of setUp() to the nearest end slot.
            const int k = std::clamp(f0ConfNearest(std::log(mF0Max / F) / static_cast<double>(mLogStep)), 0,
                                     static_cast<int>(mWindows.size()) - 1);
            std::unique_ptr<SWindow>& w = mWindows[static_cast<std::size_t>(k)];
            if (!w) {
                w = std::make_unique<SWindow>();
                const int n = f0ConfNearest(std::pow(static_cast<double>(mQuantStep), k) * mWindowFactor * sr / mF0Max);
                // Without a window name the analysis windows keep the default shape; so does this one.
                const char* name = owner->module->windowName;
                if (name && *name)
                    w->init(name, std::max(n, 2), 0.0f);
                else
                    w->init(std::max(n, 2), 0.0f);
            }
            rating = w->mWindow.data();
            b = std::min(w->size(), N);
        }
    } else if (demodulated) {
        // The samples already carry this window at full length, so the segment needs no correction
        // below.
        rating = mWarped.data();
        b = N;
    } else {
        const Table& w = bank[static_cast<std::size_t>(analysisIndex)].mWindow;
        rating = w.data();
        b = std::min(w.size(), N);
    }
    // Centres the segment: 758 of 2048 samples start at 645.
    const int start = (N - b) / 2;
    mSegment.assign(fr.samples.begin() + start, fr.samples.begin() + start + b);
    mRatingWindow.assign(rating, rating + b);
    if (demodulated && d < N) {
        // The warped window is divided out. Where it is 0 the samples are lost: where the rating
        // window is not 0 there, the whole rating uses the rating window masked to 0 at those
        // places.
        const float* warped = mWarped.data() + start;
        bool masked = false;
        for (int i = 0; i < b && !masked; ++i) masked = warped[i] == 0.0f && mRatingWindow[std::size_t(i)] != 0.0f;
        if (masked)
            for (int i = 0; i < b; ++i)
                if (warped[i] == 0.0f) mRatingWindow[std::size_t(i)] = 0.0f;
        for (int i = 0; i < b; ++i) {
            float& v = mSegment[std::size_t(i)];
            v = warped[i] != 0.0f ? v * mRatingWindow[std::size_t(i)] / warped[i] : 0.0f;
        }
    } else if (!demodulated && b != N) {
        std::vector<float>& inv = mInvWindows[static_cast<std::size_t>(analysisIndex)];
        if (inv.empty()) {
            const Table& w = bank[static_cast<std::size_t>(analysisIndex)].mWindow;
            inv.resize(static_cast<std::size_t>(w.size()));
            // Limits the gain to about 1000, so that samples near the window's edges, where it
            // approaches 0, are not blown up without bound.
            for (int i = 0; i < w.size(); ++i) inv[static_cast<std::size_t>(i)] = w[i] > 0.001f ? 1.0f / w[i] : 999.99994f;
        }
        for (int i = 0; i < b; ++i) {
            const std::size_t at = static_cast<std::size_t>(start + i);
            const float iw = at < inv.size() ? inv[at] : 0.0f;
            mSegment[static_cast<std::size_t>(i)] *= mRatingWindow[static_cast<std::size_t>(i)] * iw;
        }
    }
    const int L0 = f0ConfNearest(P0);
    // No two samples of the segment lie a whole period apart.
    if (L0 >= b) return -1;
    double Ew = 0, Es = 0;
    for (int i = 0; i < b; ++i) {
        Ew += double(mRatingWindow[std::size_t(i)]) * mRatingWindow[std::size_t(i)];
        Es += double(mSegment[std::size_t(i)]) * mSegment[std::size_t(i)];
    }
    if (Ew == 0 || Es == 0) return -1;
    auto rho = [&](int l) {
        if (l < 0 || l >= b) return -2.0;
        double ss = 0, ww = 0;
        for (int k = 0; k + l < b; ++k) {
            ss += double(mSegment[std::size_t(k)]) * mSegment[std::size_t(k + l)];
            ww += double(mRatingWindow[std::size_t(k)]) * mRatingWindow[std::size_t(k + l)];
        }
        if (ww == 0) return -1.0;
        // Dividing by the window's own autocorrelation undoes the loss of overlap as the lag
        // grows. At lag 0, ss is Es and ww is Ew, so the value is 1; a constant signal under the
        // window gives 1 at every lag where ww is not 0.
        return ss / ww * Ew / Es;
    };
    const double r0 = rho(L0);
    auto search = [&](int step, int limit) {
        F0ConfSearch s;
        double prev = r0, before = 0;
        for (int l = L0 + step; step > 0 ? l <= limit : l >= limit; l += step) {
            const double r = rho(l);
            // The comparison is strict, so a plateau ends the climb as a fall does.
            if (r > prev) {
                before = prev;
                prev = r;
                s.moved = true;
            } else {
                s.after = r;
                s.hasAfter = true;
                break;
            }
        }
        s.peak = prev;
        s.before = before;
        return s;
    };
    // The search covers f0 from 0.97 to 1.03 times the given value: a period of 200.45 allows lags
    // 195 to 207. For a period of 10 both limits round to 10, and no other lag is tried.
    int U = f0ConfNearest(P0 / 0.97);
    if (U >= b) U = b - 1;
    const int D = std::max(1, f0ConfNearest(P0 / 1.03));
    const F0ConfSearch up = search(1, U), down = search(-1, D);
    // Height of the parabola through three neighbouring values: 0.9 between 0.8 and 0.88 becomes
    // 0.9 + 0.0064 / 0.96 = 0.9067. Three values on a line have no vertex, so y0 is kept.
    auto refine = [](double y0, double ya, double yb) {
        const double den = 8 * (2 * y0 - ya - yb);
        return den != 0 ? y0 + (ya - yb) * (ya - yb) / den : y0;
    };
    auto refined = [&](const F0ConfSearch& s) { return s.hasAfter ? refine(s.peak, s.before, s.after) : s.peak; };
    double conf;
    if (up.moved) {
        conf = refined(up);
        // Rising both ways means L0 sits in a dip between two peaks, and the higher one counts.
        if (down.moved) conf = std::max(conf, refined(down));
    } else if (down.moved) {
        conf = refined(down);
    } else {
        conf = r0;
        // L0 is itself the peak here, and refining it needs both neighbours inside the segment.
        // Equal neighbours would add nothing.
        if (L0 - 1 >= 0 && L0 + 1 < b) {
            const double ya = rho(L0 - 1), yb = rho(L0 + 1);
            if (ya != yb) conf = refine(r0, ya, yb);
        }
    }
    if (!(conf > 0)) return 0.0f;
    // The spectral factor: energy above the valley under f0 against the whole.
    const std::vector<float>& sp = fr.spectrum;
    if (!sp.empty() && owner->fftSize > 0) {
        const double bin = sr / owner->fftSize;
        const int k0 = std::min(f0ConfNearest(F / bin), static_cast<int>(sp.size()) - 1);
        // From the bin of f0 the walk first climbs to the local peak, then descends to the valley
        // under it, but not below half of k0. At 10.77 Hz per bin, 220 Hz starts at bin 20 and
        // stops at 10 at the latest.
        const int stop = k0 / 2;
        int v = k0;
        while (v - 1 >= stop && sp[std::size_t(v - 1)] >= sp[std::size_t(v)]) --v;
        while (v - 1 >= stop && sp[std::size_t(v - 1)] <= sp[std::size_t(v)]) --v;
        double above = 0, below = 0;
        for (int k = 0; k < static_cast<int>(sp.size()); ++k)
            (k <= v ? below : above) += double(sp[std::size_t(k)]) * sp[std::size_t(k)];
        // The valley bin counts as below. Energies of 9 above and 1 below scale the confidence by
        // 0.9.
        if (above + below > 0) conf *= above / (below + above);
    }
    // The refinement and the window normalisation can both push the value above 1.
    return static_cast<float>(std::min(conf, 1.0));
}
