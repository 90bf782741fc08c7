// The envelope modification stage of the STFT analysis over its queue of frames in flight: an Rd
// pass (Rd per voiced frame, or Viterbi-smoothed over each voiced run, and the copies of the
// original phases and frequencies) and an envelope pass (estimation, glottal formant, source
// removal, transformation; "-keepUV" in unvoiced stretches), each from its own queue position.
// The analysis calls newFrameQueued() after queueing a frame and run() once per new frame; run
// returns the oldest position the stage still needs besides its own positions (mEnvPos and the
// pending run's start mPending must stay queued too). Used by the analysis' thread only.
//
// Queue: a list of frame pointers (bidirectional iterators, begin/end). Frame: a DataFrameAna.
// Traits, the analysis-specific parts of a frame:
//   static bool strongAttackCandidate(const Frame&)   the frame carries a transient marker;
//   static float transientWeight(const Frame&, int k) 1 for a bin of the transient, else 0;
//   static void keepOriginals(Frame&)                 copies the phases and bin frequencies.
#pragma once

#include "envelope/analysis_envelope.h"
#include "tmx/exceptions.h"

#include <cmath>
#include <iterator>
#include <vector>

class SWindow;

namespace tmx_internal
{

template <class Queue, class Traits>
class EnvelopeStage
{
public:
    using Position = typename Queue::iterator;
    using Frame = std::remove_pointer_t<typename std::iterator_traits<Position>::value_type>;
    static constexpr double kNoTime = 4611686018427387904.0; // 2^62

    EnvelopeStage(Queue& queue, AnalysisEnvelope& envelope) : mQueue(queue), mEnv(envelope)
    {
        mRdPos = mEnvPos = mPending = queue.end();
    }

    // phaseSync, vuf: the first frames not yet handled by those stages. envPrepared: the analysis
    // has loaded an estimator input at least once. peaks, specNorm, window: handed to the
    // envelope pass (window: the analysis window of the frames, for the glottal closure).
    Position run(Position phaseSync, Position vuf, bool envPrepared, PeakProcessor* peaks, bool specNorm,
                 const SWindow* window, double sampPeriod)
    {
        Position limit = mRdPos;
        if (mRdPos != vuf)
            while (limit != mQueue.end() && limit != phaseSync && limit != vuf)
                ++limit;
        Position release = limit;
        if (!envPrepared)
        {
            mRdPos = mEnvPos = limit;
            return limit;
        }
        bool eofSeen = false;
        double latestTime = -kNoTime;
        for (Position it = mRdPos; it != limit; ++it)
        {
            latestTime = (*it)->fhead.mInTime;
            if ((*it)->fhead.mEndOfStream)
            {
                eofSeen = true;
                break;
            }
        }

        EnvelopeProcessor* p = mEnv.mEnvProc;
        // Rd pass.
        for (; mRdPos != limit; ++mRdPos)
        {
            Frame& F = **mRdPos;
            if (F.fhead.mEndOfStream)
            {
                flush();
                continue;
            }
            const bool hasEnv = !F.mEnv.mvValues.empty();
            if (F.mIsZero && hasEnv)
            {
                flush();
                F.fhead.mRd = 0;
                continue;
            }
            if (hasEnv)
            {
                const auto rd = mEnv.estimateFrameRd(&F);
                if (rd == AnalysisEnvelope::RdResult::VoicedRun && mPending == mQueue.end())
                    mPending = mRdPos;
                else if (rd == AnalysisEnvelope::RdResult::Unvoiced && p && p->mRdEstim.mViterbi)
                    flush();
            }
            if (p && (mKeepOriPhases || mEnv.mSynthTransform ||
                      (p->mNeedEnvPhase && mEnv.mVufOn &&
                       ((F.fhead.mVUF > 0 && F.fhead.mF0 > 0) || std::fabs(F.fhead.mEnvTransp - 1.0) > 1.1920928955078125e-07 ||
                        p->mStaticEnvScale.isInitialised() || p->mEnvScaling.hasFile() || p->mEnvScaling.hasRtPos()))))
            {
                mKeepOriPhases = true;
                Traits::keepOriginals(F);
            }
        }

        // Envelope pass.
        while (mEnvPos != mQueue.end() && mEnvPos != mPending && mEnvPos != mRdPos)
        {
            Frame& F = **mEnvPos;
            if (F.fhead.mEndOfStream)
            {
                ++mEnvPos;
                continue;
            }
            F.mEnvModVals = EnvModVals();
            if (F.mEnv.mvValues.empty())
            {
                if (mKeepOriPhases)
                    Traits::keepOriginals(F);
                release = std::next(mEnvPos);
                ++mEnvPos;
                continue;
            }
            if (!F.mIsZero && !keepUnvoiced(F, eofSeen, latestTime, release, sampPeriod))
                break;
            mEnv.modifyFrame(&F, peaks, specNorm, window);
            ++mEnvPos;
        }

        if (p && p->mNeedEnvPhase && release != mQueue.begin() && !eofSeen && release == mEnvPos)
            --release;
        return release;
    }

    // A frame was queued at last: positions at the queue's end (everything handled) move to it.
    void newFrameQueued(Position last)
    {
        if (mRdPos == mQueue.end())
            mRdPos = last;
        if (mEnvPos == mQueue.end())
            mEnvPos = last;
    }

    // Decodes the pending voiced run (its frames get the smoothed Rd and reliability).
    void flush()
    {
        EnvelopeProcessor* p = mEnv.mEnvProc;
        if (!p)
            return;
        p->mRdEstim.mLastRd = -1.0;
        if (mPending == mQueue.end())
            return;
        // A run none of whose frames gave the estimator harmonics enough has nothing to decode:
        // its frames get no glottal source (Rd 0, reliability 0).
        if (p->mRdEstim.mColumns.empty())
        {
            for (Position it = mPending; it != mRdPos; ++it)
                (*it)->fhead.mRd = (*it)->fhead.mRdAux = 0;
            mPending = mQueue.end();
            return;
        }
        const auto& pairs = p->mRdEstim.decodeRdSequence();
        int i = 0;
        for (Position it = mPending; it != mRdPos && i < pairs.size(); ++it, ++i)
        {
            (*it)->fhead.mRd = pairs[i].rd;
            (*it)->fhead.mRdAux = pairs[i].reliability;
        }
        mPending = mQueue.end();
    }

    Position mRdPos;
    Position mEnvPos;
    Position mPending; // first frame of the voiced run waiting for decoding; end: none
    bool mKeepOriPhases = false;
    bool mUVKeepActive = false;

private:
    static double frameTime(const Frame& X)
    {
        return X.fhead.origTimes.empty() ? X.fhead.mInTime : X.fhead.origTimes[X.fhead.origTimes.size() - 1];
    }
    bool voiced(const Frame& X) const { return !X.mIsZero && X.fhead.mVUF > 2.0 * mEnv.mBinSpacing; }
    static bool strongAttack(const Frame& X)
    {
        if (!Traits::strongAttackCandidate(X))
            return false;
        float weighted = 0, total = 0;
        for (int k = 0; k < X.mAmp.size(); ++k)
        {
            weighted += Traits::transientWeight(X, k) * X.mAmp[k];
            total += X.mAmp[k];
        }
        return weighted > 0.5f * total;
    }

    // The "-keepUV" decision for F; false when the frames after F are not there yet.
    bool keepUnvoiced(Frame& F, bool eofSeen, double latestTime, Position& release, double sampPeriod)
    {
        if (!mEnv.mVufOn || !(mEnv.mKeepUVTransp || mEnv.mKeepUVDur))
        {
            release = mEnvPos;
            if (mUVKeepActive)
                mEnv.applyKeepUV(F.fhead);
            return true;
        }
        const double tF = frameTime(F);
        const double w = F.fhead.mWindowLength * 0.5 * sampPeriod;
        if (latestTime < tF + w && !eofSeen)
            return false;
        // Backward: a voiced frame at F or up to a quarter window before it.
        double g = kNoTime;
        Position it = mEnvPos;
        while (true)
        {
            const Frame& X = **it;
            if (tF - frameTime(X) > 0.5 * w)
                break;
            if (g == kNoTime && voiced(X))
                g = frameTime(X) - tF;
            if (it == mQueue.begin())
                break;
            --it;
        }
        release = it;
        // Forward: up to half a window, to the first voiced frame or the first strong attack.
        double l = kNoTime, m = kNoTime;
        for (Position f = mEnvPos; f != mQueue.end(); ++f)
        {
            const Frame& X = **f;
            const double d = frameTime(X) - tF;
            if (X.fhead.mEndOfStream || d > w)
            {
                m = kNoTime;
                break;
            }
            if (l == kNoTime && voiced(X))
                l = d;
            m = strongAttack(X) ? d : kNoTime;
            if (l != kNoTime || m != kNoTime)
                break;
        }
        if (!mUVKeepActive)
        {
            if (!(g > 2 * w && l > 2 * w))
                return true;
            mUVKeepActive = true;
        }
        else if (m > 2 * w && l < 1.1920928955078125e-07)
        {
            mUVKeepActive = false;
            return true;
        }
        mEnv.applyKeepUV(F.fhead);
        return true;
    }

    Queue& mQueue;
    AnalysisEnvelope& mEnv;
};

} // namespace tmx_internal
