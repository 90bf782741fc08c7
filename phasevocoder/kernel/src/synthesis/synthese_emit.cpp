// Output emission of the synthesis module: the weighted overlap-add of every sample that no
// queued or later frame can change, in blocks of whole time segments, with their time map.

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include <emmintrin.h>

#include "globals/globals.h"
#include "synthesis/synthese.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {
// Produces finished synthesis output block by block. A call finds the position up to which the
// queued frames are final, gathers consecutive time segments ending before it, overlap-adds the
// frames over that stretch and divides by the summed squared windows. The block's header is joined
// from the segments' headers, after which the segments and used-up frames leave their queues. The
// emitted position and the frames' skip counts carry over, so that a call continues where the last
// one stopped. The flag below is shared by the whole process and limits the weak-overlap warning
// to one.
std::atomic<bool> gWeakOverlapReported{false};

// Positions pass through float first, so beyond 2^24 samples neighbours collapse: 16777217 gives
// 16777216. Every segment end in emit() goes through here; an end rounded otherwise could disagree
// with the block lengths.
long long emitRoundEnd(double end) {
    return std::llrint(static_cast<double>(static_cast<float>(end)));
}
// The tolerance is relative to b, about 2.2e-15 for b = 1. A zero or negative b never matches, not
// even an equal a.
bool emitSameFactor(double a, double b) {
    return std::fabs(a - b) < 10.0 * DBL_EPSILON * b;
}
}  // namespace

int Module_Synthese::emit() {
    Globals* g = mGlobals;
    const int U = g->maxWindowLength[mTrack == 0 ? 0 : 1];
    const int half = (U - 1) / 2;
    const long long lim = 1 + half;

    // 1. Completion limit: nothing before it can change any more.
    long long limit = mInputEnded ? kTwoTo62Int : -kTwoTo62Int;
    if (!mInputEnded) {
        for (auto it = mFrames.end(); it != mFrames.begin();) {
            const SynthFrame* f = *--it;
            if ((f->mCode == SIGNAL || !f->mUse) && !f->mDuplicate) {
                // A later frame near this centre may have the longest window and so start earlier
                // than this one. With U = 1024 and a 512-sample frame the term is trunc(255.5 -
                // 511) = -255, which puts the limit 256 samples before the frame's start; a
                // 1024-sample frame gives 1 before.
                limit = f->mStartPos + static_cast<long long>(std::trunc((f->mWinSize - 1) / 2.0 - half)) - 1;
                break;
            }
        }
    }

    // 2. Segments of the block.
    int taken = 0;
    long long n = -1;
    if (!mSegments.empty()) {
        const SegInfo* s0 = mSegments.front();
        double t = s0->header.origTimes.size() > 0 ? s0->header.origTimes[0] : 0.0;
        double f = s0->factor;
        int changes = 0;
        for (auto it = mSegments.begin(); it != mSegments.end() && taken < mMaxSegments; ++it) {
            const SegInfo* s = *it;
            const FrameHeaderBase& h = s->header;
            // Equality is exact: a segment must begin at the original time where the previous one
            // ended, or the joined map would have a gap.
            if (h.origTimes.size() == 0 || h.origTimes[0] != t) break;
            if (h.mSmallBackStep != s0->header.mSmallBackStep) break;
            const long long e = emitRoundEnd(s->end);
            if (!mInputEnded && e > limit) break;
            long long Li = e - mEmittedPos;
            // After the end of input a segment may end at or before the emitted position. Clamped
            // to 0, it still sends out its time map instead of counting as nothing complete.
            if (mInputEnded) Li = std::max(Li, 0LL);
            const int ci = emitSameFactor(f, s->factor) ? 0 : 1;
            // The first segment is taken whatever its length. A third change of factor closes the
            // block, which therefore holds at most three runs of factors.
            if (taken > 0 && (Li > lim || (changes >= 2 && ci == 1))) break;
            n = Li;
            changes += ci;
            f = s->factor;
            t = h.origTimes[h.origTimes.size() - 1];
            ++taken;
        }
    }

    // 3. A block as long as the window: the synthesis step exceeds it.
    if (n >= U) {
        if (mUnlockedErrors)
            throw tmx_2_99_122::InternalError("<<Module_Synthese::run()>>\n", LookupMessage("synthese:synwinoverflow_unlock"), -1);
        throw tmx_2_99_122::ParameterError("<<Module_Synthese::run()>>\n", LookupMessage("synthese:synwinoverflow"), -1);
    }
    FrameHeader& out = mOut->fhead;
    // 4. Nothing complete.
    if (n < 0) {
        if (!mSegments.empty() || !mInputEnded) return kRunNothing;
        out.mInTime = 0;
        out.mSegEndTime = 0;
        out.origTimes.clear();
        out.mvTransp.clear();
        out.mvDilation.clear();
        out.mvOriToVSegFactors.clear();
        out.mvNumOriToVSegFactors.clear();
        out.mEndOfStream = true;
        return kRunEnd;
    }

    // 5. Overlap-add of the frames over [mEmittedPos, mEmittedPos + n).
    const int len = static_cast<int>(n);
    std::fill(mAccumulator.begin(), mAccumulator.begin() + len, 0.0f);
    std::fill(mWindowSum.begin(), mWindowSum.begin() + len, 0.0f);
    for (auto it = mFrames.begin(); it != mFrames.end();) {
        SynthFrame* fr = *it;
        if (fr->mCode != SIGNAL && fr->mUse) break;
        if (fr->mSkip == -1) {
            // Only the front entry is recycled, so a frame finished behind a longer one waits with
            // mSkip = -1 until it gets there. The iterator moves on before its entry leaves the
            // queue.
            ++it;
            if (fr == mFrames.front()) mFrames.recycleFront();
            continue;
        }
        // mSkip counts the frame's samples already emitted. Window 8, start 10, emitted position
        // 12, mSkip 2 and n = 4 give o = 0 and k = min(6, 4) = 4, and mSkip becomes 6; the next
        // block takes the last 2 and sets -1. A start before the emitted position needs a matching
        // mSkip, or the samples land shifted.
        const long long o = std::max(0LL, fr->mStartPos - mEmittedPos);
        if (o < n) {
            const int k = static_cast<int>(std::min<long long>(fr->mWinSize - fr->mSkip, n - o));
            if (fr->mUse) {
                const float* x = fr->mBD.data() + fr->mSkip;
                float* acc = mAccumulator.data() + o;
                for (int j = 0; j < k; ++j) acc[j] += x[j];
                // Duplicates add signal but no window weight, so they come on top of the original
                // instead of being averaged with it.
                if (!fr->mDuplicate) {
                    const float* w2 = mSquaredWindows[static_cast<std::size_t>(fr->mWinIndex)].data() + fr->mSkip;
                    float* ws = mWindowSum.data() + o;
                    for (int j = 0; j < k; ++j) ws[j] += w2[j];
                }
            }
            if (fr->mUse && n - o < fr->mWinSize - fr->mSkip)
                fr->mSkip += k;
            else
                fr->mSkip = -1;
        }
        ++it;
        if (fr->mSkip == -1 && fr == mFrames.front()) mFrames.recycleFront();
    }

    // 6. Division by the summed squared windows, with the fade ramp.
    mOut->resize(len, false);
    float* y = mOut->mBD.data();
    float smallest = HUGE_VALF, largest = 0;
    // Within one step of full gain the ramp counts as done: with step 0.25 it runs at gain 0.5 but
    // not at 0.75. A negative step lifts the left side above 1, which keeps a fade-out active even
    // at full gain.
    const bool ramp = mRamp && 1.0 - static_cast<double>(mRampStep) > static_cast<double>(mRampGain);
    int j = 0;
    if (!ramp) {
        // Four samples at a time. The smallest and largest window sums are only tested against
        // 0 and against each other: the lanes' extremes (the same values, NaN sums passed over
        // alike) give the same outcome as the running ones.
        const float* const acc = mAccumulator.data();
        const float* const sums = mWindowSum.data();
        __m128 low = _mm_set1_ps(HUGE_VALF), high = _mm_setzero_ps();
        for (; j + 4 <= len; j += 4) {
            const __m128 w = _mm_loadu_ps(sums + j);
            _mm_storeu_ps(y + j, _mm_div_ps(_mm_loadu_ps(acc + j), w));
            // The running value must be the second operand, because these instructions return the
            // second one when w is NaN.
            low = _mm_min_ps(w, low);
            high = _mm_max_ps(w, high);
        }
        float lows[4], highs[4];
        _mm_storeu_ps(lows, low);
        _mm_storeu_ps(highs, high);
        for (int l = 0; l < 4; ++l) {
            smallest = std::min(smallest, lows[l]);
            largest = std::max(largest, highs[l]);
        }
    }
    for (; j < len; ++j) {
        float a = mAccumulator[static_cast<std::size_t>(j)];
        const float w = mWindowSum[static_cast<std::size_t>(j)];
        if (ramp) {
            a *= mRampGain;
            mRampGain = std::min(1.0f, std::max(0.0f, mRampGain + mRampStep));
        }
        y[j] = a / w;
        smallest = std::min(smallest, w);
        largest = std::max(largest, w);
    }
    // 7. Windows that do not overlap, or overlap weakly.
    if (len > 0 && smallest <= 0) {
        // Division by a zero sum has already written infinities or NaN; throwing here, before
        // mEmittedPos moves, keeps the block from being delivered.
        if (mUnlockedErrors)
            throw tmx_2_99_122::InternalError("<<Module_Synthese::run()>>\n", LookupMessage("synthese:nosynwinoverlap_unlocked"), -1);
        throw tmx_2_99_122::ParameterError("<<Module_Synthese::run()>>\n", LookupMessage("synthese:nosynwinoverlap"), -1);
    }
    if (len > 0 && largest / smallest > 20 && !gWeakOverlapReported.exchange(true))
        ComplexWarning("\n*** WARNING: %s\n", LookupMessage("synthese:weaksynwinoverlap"));
    // 8.
    mEmittedPos += n;

    // 9. The time map of the block's segments.
    const SegInfo* s0 = mSegments.front();
    static_cast<FrameHeaderBase&>(out) = s0->header;
    out.mvOriToVSegFactors.clear();
    out.mvNumOriToVSegFactors.clear();
    out.mvOriToVSegFactors.push_back(s0->factor);
    out.mvNumOriToVSegFactors.push_back(1);
    auto it = mSegments.begin();
    for (int i = 1; i < taken; ++i) {
        const SegInfo* s = *++it;
        const FrameHeaderBase& h = s->header;
        out.mInTime = h.mInTime;
        out.mSegEndTime = h.mSegEndTime;
        out.mHop += h.mHop;
        out.mDisplacement += h.mDisplacement;
        // Factors are stored as runs: 1, 1, 1.2 becomes the factors 1, 1.2 with the counts 2, 1.
        const int runs = out.mvOriToVSegFactors.size();
        if (emitSameFactor(s->factor, out.mvOriToVSegFactors[runs - 1])) {
            ++out.mvNumOriToVSegFactors[runs - 1];
        } else if (runs >= TMX_ORI_TO_VSEC_CAPACITY) {
            std::string text = "out->fhead.mvNumOriToVSegFactors capacity exceeded\n";
            char item[64];
            std::snprintf(item, sizeof item, "TMX_ORI_TO_VSEC_CAPACITY %d\n", TMX_ORI_TO_VSEC_CAPACITY);
            text += item;
            std::snprintf(item, sizeof item, "numOriToVSegDiffs %d\n", runs);
            text += item;
            text += "out->fhead.origTimes";
            for (int k = 0; k < out.origTimes.size(); ++k) {
                std::snprintf(item, sizeof item, " %.20g", out.origTimes[k]);
                text += item;
            }
            text += "\nout->fhead.mvOriToVSegFactors";
            for (int k = 0; k < runs; ++k) {
                std::snprintf(item, sizeof item, " %.20g", out.mvOriToVSegFactors[k]);
                text += item;
            }
            text += "\nout->fhead.mvNumOriToVSegFactors";
            for (int k = 0; k < runs; ++k) {
                std::snprintf(item, sizeof item, " %d", out.mvNumOriToVSegFactors[k]);
                text += item;
            }
            text += "\n";
            throw tmx_2_99_122::InternalError("synthese::run::", text, -1);
        } else {
            out.mvOriToVSegFactors.push_back(s->factor);
            out.mvNumOriToVSegFactors.push_back(1);
        }
        for (int j = 0; j < h.mvDilation.size() && j + 1 < h.origTimes.size() && j + 1 < h.mvTransp.size(); ++j) {
            const double D = h.mvDilation[j];
            out.mvDilation.push_back(D);
            const double Fj = h.mvTransp[j];
            const double last = out.mvTransp.size() > 0 ? out.mvTransp[out.mvTransp.size() - 1] : Fj;
            // A jump of transposition is stored as a doubled time: 1.0 up to 0.1 s and 1.2 from
            // there to 0.2 s give times 0, 0.1, 0.1, 0.2 and factors 1, 1, 1.2, 1.2. The extra
            // dilation keeps one value per interval, here three.
            if (std::fabs(Fj - last) >= DBL_EPSILON * Fj) {
                out.origTimes.push_back(h.origTimes[j]);
                out.mvTransp.push_back(Fj);
                out.mvDilation.push_back(D);
            }
            out.origTimes.push_back(h.origTimes[j + 1]);
            out.mvTransp.push_back(h.mvTransp[j + 1]);
        }
        out.mvRtParams = h.mvRtParams;
        out.mSegFlag = h.mSegFlag;
    }
    // 10.
    out.mLength = len;
    out.mSampleRate = mSampleRate;
    for (int i = 0; i < taken; ++i) mSegments.recycleFront();

    // 11. Fade-out once the input has ended.
    if (mRamp && mInputEnded && mRampStep > 1.1920929e-07f) {
        // Only a positive step gets here, so the fade-out is set up once. With 1000 samples left
        // the step is -0.00101, which takes full gain to 0 after 991 samples; the clamp in the
        // ramp holds it there.
        const double endAll = mSegments.empty() ? static_cast<double>(mEmittedPos) : mSegments.back()->end;
        const double span = static_cast<double>(emitRoundEnd(endAll) - mEmittedPos);
        mRampStep = span > 0 ? static_cast<float>(-1.01 / span) : -1.0f;
    }
    // 12.
    if (!out.mEndOfStream && !mSegments.empty() && emitRoundEnd(mSegments.front()->end) <= limit) return kRunMore;
    return out.mEndOfStream ? kRunEnd : kRunDelivered;
}
