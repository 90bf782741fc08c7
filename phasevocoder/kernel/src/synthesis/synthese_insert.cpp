// Insertion of a frame on the synthesis output axis: its place and output factor, the time segments
// that map its stretch of output back to original time, the dropping of too densely placed
// frames, the overlap check, and the decoding into a queued synthesis frame.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "modules/canal.h"
#include "synthesis/synthese.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

using tmx_2_99_122::InternalError;
using tmx_2_99_122::ParameterError;

namespace {
// Places one analysed frame on the output axis and queues what emit() will need. The frame's time
// vector yields a mean stretch that turns its hop into an output centre, and one or more segments
// tie output positions to original times. The frame is then decoded into the frame queue, possibly
// with delayed copies, or left out when it lies too close to the last one kept. The unrounded
// centre and the input time carry over between frames. With shape invariance a frame can take two
// calls, as the channels' delay estimates must exist before decoding.
double insertParity(int windowLength) {
    return (windowLength % 2 == 0) ? 0.5 : 0.0;
}
}  // namespace

void Module_Synthese::print_queue() const {
    int i = 0;
    for (const SynthFrame* f : mFrames)
        std::fprintf(stderr, "queu %d code %x use %d insegtime %f startpos %lld endpos %lld winsize %d\n", i++, f->mCode,
                     f->mUse ? 1 : 0, f->fhead.mInTime, f->mStartPos, f->mStartPos + f->mWinSize, f->mWinSize);
}

// Where the shape step applies, the first call returns 4 before any position or segment has
// changed; the second, with firstCall false, repeats the arithmetic and goes on. Changes to the
// output position or the queues therefore belong after that return. Peak processing alters the
// frame in place and so runs on the first call only.
int Module_Synthese::insert(bool, bool firstCall) {
    DataFrame* R = mCurrentInput;
    const FrameHeader& h = R->fhead;
    const int m = h.origTimes.size();
    if (m == 0) throw InternalError("<<Module_Synthese::insert()>>\nEmpty time vector\n", -1);
    if (mSinProcessing && firstCall) {
        if (!R->hasAnaPart()) {
            std::string text;
            CreateMessageString(text,
                                "Module_Synthese::insert:: error synthesizer processing requested but input frame tag %d "
                                "cannot be cast to DataFrameAna \n",
                                R->mFrameClass);
            throw InternalError(text, -1);
        }
        sfpProcessPeaks(static_cast<DataFrameAna&>(*R));
    }
    // Filled only after the peak processing, which overwrites the same scratch vectors.
    mTimeScratch.assign(h.origTimes.begin(), h.origTimes.end());
    mFactorScratch.assign(h.mvDilation.begin(), h.mvDilation.end());
    const double S = getMeanPC(mTimeScratch, mFactorScratch);
    if (!h.mHasExt) h.throwError("Module_Synthese::insert", "cannot retrieve extended header info\n");
    const int W = h.mWindowLength;
    const double sr = mSampleRate;
    const double* t = h.origTimes.data();
    const int nF = std::min(m, h.mvTransp.size());
    const double* F = h.mvTransp.data();

    // 4. Resampling term and output factor.
    double G = 0, M = S;
    for (double& x : mTimeScratch) x *= sr;
    mFactorScratch.assign(F, F + nF);
    const double md = getMeanDilate(mTimeScratch, mFactorScratch);
    // The literal is the next float above 1, so the test means at most 1 in float precision.
    // sfpProcessPeaks uses the same bound to choose moving the peaks in the spectrum; resampling
    // such a frame as well would transpose it twice. G = 0 marks a frame without resampling from
    // here on.
    const bool unitMode1 = mAnaMode == 1 && static_cast<float>(md) < 1.0000001f;
    if (mAnaMode != 2 && !unitMode1) {
        G = md;
        M = S * G;
    }
    // The mean resampling factor, at most 1, that widens the shape-delay search.
    const double T = mAnaMode == 2 || unitMode1 ? std::min(getMeanTransp(mTimeScratch, mFactorScratch), 1.0) : 1.0;

    // 5. Positions.
    const double outHop = h.mHop * S;
    const double P = mFrameCentre;
    const double hW = insertParity(W);
    const double hPrev = mFrames.empty() ? hW : insertParity(mFrames.back()->mWinSize);
    // Centres are rounded, not hops, so rounding errors do not add up: P = 1000.4 and a hop of
    // 256.3 give 1257 - 1000 = 257 for windows of equal parity.
    const double d = static_cast<double>(std::llrint(outHop + P)) + hW - (static_cast<double>(std::llrint(P)) + hPrev);
    double A = (h.mSegEndTime - mInputTime) * sr * S;
    const int coding = R->mCode & eMULTI_REP;
    const bool transient = coding == AMPFREQPS && R->mTransBins.size() > 0;

    // 6. Shape invariance across channels: every channel's delay estimate (the shape master's is
    // published) before any channel goes on.
    if (mShapeInv != 0 && (R->mCode == AMPFREQ || R->mCode == AMPFREQPS) && mIcpsBins > 0) {
        if (firstCall) {
            const long long s0 = std::llrint((W - 1) * (-0.5) + hW + static_cast<double>(std::llrint(outHop + P)));
            getShapeInvDelay(getWindowIndex(W), d, transient, s0, S, T, h.mShapeMaster);
            if (h.mShapeMaster) shared().sharedShapeDelayInfo = mShapeDelayInfo;
            mInsertPendingCount = 0;
            mInsertPending = true;
            return 4;
        }
        mInsertPending = false;
    }

    // 7. Time segments.
    if (A != 0) {
        A = std::fabs(A);
        const double a = (h.mSegEndTime - mInputTime) * sr;
        const double span = t[m - 1] - t[0];
        // A frame time advance of 20 ms over 10 ms of original time gives 2. The parts of a frame
        // share this value, so emit() sees no change of factor between them.
        const double factor = span > 0 ? (h.mSegEndTime - mInputTime) / span : 1.0;
        const int c = mSynSub;
        const double Flast = nF > 0 ? F[nF - 1] : 1.0;
        const double Ffirst = nF > 0 ? F[0] : 1.0;
        SegInfo* newest = nullptr;
        if (m < 3 && c > 0) {
            int count = c;
            if (c == 1) {
                count = 1;
            } else {
                const double x = mGlobals->osControl.oversampling;
                // Finds the smallest number of parts, up to c, that makes a part shorter than the
                // window divided by c times the oversampling. For S = 1, span 5 ms, W = 1024 at 48
                // kHz, c = 4 and x = 2 the bound is 2.67 ms; two parts of 2.5 ms meet it.
                for (int i = 1; i < c; ++i)
                    if (S * span / i < W / (c * x) / sr) {
                        count = i;
                        break;
                    }
            }
            double start = P;
            for (int j = 0; j < count; ++j) {
                SegInfo* s = takeSegment();
                FrameHeaderBase& sh = s->header;
                sh = h;
                // One part's end weights and the next part's start weights come from the same
                // integers, so the shared time is bit-equal, as emit() demands. With two parts,
                // 1.0 to 1.2 s splits into 1.0 to 1.1 and 1.1 to 1.2.
                const double r0 = static_cast<double>(count - j) / count, r1 = static_cast<double>(j) / count;
                const double e0 = static_cast<double>(count - j - 1) / count, e1 = static_cast<double>(j + 1) / count;
                sh.mLength = -1;
                sh.mEnvTransp = -1.0;
                sh.mHop = h.mHop / count;
                sh.mDisplacement = h.mDisplacement / count;
                sh.origTimes.resize(2);
                sh.origTimes[0] = t[0] * r0 + t[m - 1] * r1;
                sh.origTimes[1] = t[0] * e0 + t[m - 1] * e1;
                sh.mSegEndTime = mInputTime * e0 + h.mSegEndTime * e1;
                sh.mInTime = h.mInTime - h.mDisplacement / sr * e0;
                sh.mvTransp.resize(2);
                if (G != 0) {
                    sh.mvTransp[0] = Ffirst * r0 + Flast * r1;
                    sh.mvTransp[1] = Ffirst * e0 + Flast * e1;
                    const double scale = G * (sh.mvTransp[0] + sh.mvTransp[1]) / 2.0;
                    for (int k = 0; k < sh.mvDilation.size(); ++k) sh.mvDilation[k] *= scale;
                } else {
                    sh.mvTransp[0] = sh.mvTransp[1] = 1.0;
                }
                sh.mSegFlag = false;
                s->factor = factor;
                s->start = start;
                s->end = start + (sh.mvDilation.size() > 0 ? sh.mvDilation[0] : 1.0) * a / count;
                start = s->end;
                newest = s;
            }
        } else if (m < 3) {
            SegInfo* s = takeSegment();
            s->header = h;
            if (G == 0)
                for (int k = 0; k < s->header.mvTransp.size(); ++k) s->header.mvTransp[k] = 1.0;
            s->factor = factor;
            s->start = P;
            s->end = P + A;
        } else {
            double start = P;
            for (int k = 0; k + 1 < m; ++k) {
                // A doubled time has no length and gets no segment; emit() doubles it again where
                // the factors on both sides differ. If all times are equal nothing is made, so the
                // zero span is never divided by.
                if (t[k + 1] == t[k]) continue;
                SegInfo* s = takeSegment();
                FrameHeaderBase& sh = s->header;
                sh = h;
                const double share = (t[k + 1] - t[k]) / span;
                const double dk = k < h.mvDilation.size() ? h.mvDilation[k] : 1.0;
                sh.mLength = -1;
                sh.mEnvTransp = -1.0;
                sh.mHop = h.mHop * share;
                sh.mDisplacement = h.mDisplacement * share;
                sh.origTimes.resize(2);
                sh.origTimes[0] = t[k];
                sh.origTimes[1] = t[k + 1];
                sh.mvTransp.resize(2);
                sh.mvTransp[0] = G != 0 && k < nF ? F[k] : 1.0;
                sh.mvTransp[1] = G != 0 && k + 1 < nF ? F[k + 1] : 1.0;
                sh.mvDilation.resize(1);
                sh.mvDilation[0] = dk;
                sh.mSegEndTime = mInputTime * (t[m - 1] - t[k + 1]) / span + h.mSegEndTime * (t[k + 1] - t[0]) / span;
                sh.mInTime = h.mInTime - h.mDisplacement / sr * (t[m - 1] - t[k + 1]) / span;
                sh.mSegFlag = false;
                s->factor = factor;
                s->start = start;
                s->end = start + share * a * dk;
                start = s->end;
                newest = s;
            }
        }
        if (newest) {
            // Pins the last end to P + A, whatever rounding the running sum gathered. The frame's
            // flag goes to this part alone, as it closes the stretch.
            newest->end = P + A;
            newest->header.mSegFlag = h.mSegFlag;
        }
    }

    // 8. The frame's centre.
    mInputTime = h.mSegEndTime;
    const double Pn = P + outHop;
    // The centre keeps its fraction; only Q is rounded. Time and centre advance before the early
    // returns below, so a dropped frame still takes up its place.
    mFrameCentre = Pn;
    const double Q = static_cast<double>(std::llrint(Pn)) + hW;

    // 9. Frames placed too densely are dropped (phases still advance for frequency encodings).
    bool use = true;
    const double skipFactor = mGlobals->synthSkipOversampling;
    // The distance counts from the last frame kept. W = 1024 and a skip factor of 8 give 128: at a
    // hop of 50, the frames at 50 and 100 are dropped and the one at 150 stays. Transients are
    // exempt, and so are frames up to a quarter window after one.
    if (mUnlockedErrors && !transient && Q - mFrameCentreRounded < W / skipFactor && Pn - mLastTransientPos > 0.25 * W) {
        if (coding == TMX_COMPLEX || coding == AMPPHASE) return 0;
        use = false;
    }
    if (transient) mLastTransientPos = Pn;
    // 10. A frame past the end of its segment.
    if (h.mSegFlag && h.mInTime > t[m - 1]) return 0;
    // 11.
    const double Hf = Q - mFrameCentreRounded;
    // Hf has to be taken before this update; it spans any dropped frames, whereas d reaches back
    // only to the previous centre.
    if (use) mFrameCentreRounded = Q;
    // The parity term makes the start a whole number: W = 1024 gives the rounded centre + 0.5 -
    // 511.5, W = 1023 gives it + 0 - 511.
    const long long s = std::llrint(Q + (W - 1) * (-0.5));
    // 12. The synthesis windows must overlap.
    if (d >= W) {
        std::string text;
        const char* key = mUnlockedErrors ? "synthese-util:nosynwinoverlap_unlocked" : "synthese-util:nosynwinoverlap";
        CreateMessageString(text, LookupMessage(key), W, d);
        if (mUnlockedErrors) throw InternalError("<<Module_Synthese::insert()>>\n", text, -1);
        throw ParameterError("<<Module_Synthese::insert()>>\n", text, -1);
    }
    // 13.
    SynthFrame* f = takeFrame(W, h.mLength);
    // At -2^62 the frame has no real place yet; a limit taken from it in emit() would let no
    // segment out.
    f->mStartPos = -kTwoTo62Int;
    f->mScale = M;
    // 14.
    if (h.mVUF >= 0) {
        if (mPrevPhases.empty()) mPrevPhases = mRunningPhases;
        mRndHop = Hf;
    }
    // 15-16.
    double decodeHop = d;
    if (R->mCode == AMPFREQPS && mShapeInv != 0) decodeHop = prepareShapeInvariant(f->mWinIndex, d, transient, s, S, T);
    const bool phaseOnly = (coding == AMPFREQ || coding == AMPFREQPS) && mIcpsBins > 0;
    f->decode(this, R, s, phaseOnly, use, decodeHop);
    if (!use) updateLastSinPhase();
    // 17. A frame still waiting for the inter-channel step is copied once that step completes it.
    if (f->mCode == SIGNAL) appendDuplicates(*f);
    return 0;
}

void Module_Synthese::appendDuplicates(const SynthFrame& source) {
    if (!source.mUse) return;
    for (std::size_t j = 0; j < mDupDelay.size(); ++j) {
        const long long start = source.mStartPos + static_cast<long long>(std::trunc(mDupDelay[j] * mSampleRate));
        // A copy that would lie wholly in the output already emitted adds nothing.
        if (mEmittedPos - start >= source.mWinSize) continue;
        SynthFrame* d = takeFrame(source.mWinSize, source.fhead.mLength);
        d->assignTo(source);
        d->mStartPos = start;
        // Makes emit() begin inside the copy: with a window of 1024, start 0 and emitted position
        // 1000, only the last 24 samples are added.
        d->mSkip = mEmittedPos - start > 0 ? static_cast<std::int32_t>(mEmittedPos - start) : 0;
        const float gain = mDupGain[j];
        for (float& v : d->mBD) v *= gain;
        d->mDuplicate = true;
    }
}
