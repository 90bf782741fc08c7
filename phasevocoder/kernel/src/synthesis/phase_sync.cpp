// Phase locking after the frequency-to-phase step: within a frame (a bin follows the advanced phase
// of its reference bin, offset by the analysed phase difference), across channels (a bin follows
// the same bin of another channel) and at transients (the bin takes its analysed phase).

#include <algorithm>

#include "globals/globals.h"
#include "synthesis/synthese.h"
#include "tmx/messages.h"

namespace {
// Inter-channel phase differences are taken at this scale.
constexpr float kPhaseSyncScalePd = 1.0f;

// The factor is applied to every analysed difference between two bins of a frame, here and in the
// deferred case, so both flip together on a small backward step: a difference of -0.1 is then
// applied as +0.1.
float phaseSyncSign(const DataFrame& in) {
    return in.fhead.mSmallBackStep ? -1.0f : 1.0f;
}
}  // namespace

// Splits bins into those that can be locked now and those whose reference bin still waits for
// another channel. For the latter, mKeptPhase stores the signed difference, which
// decodeIntraPSAfterInterPS adds later. The returned size is the first bin left to the ordinary
// loop of syncPhasesInFrame.
int SynthFrame::prepareInterChannelPS(const DataFrame& in, FloatVec& phases) {
    const int M = in.mChanLock.size();
    const int L = in.mPhaseLock.size();
    const int P = std::min(in.mPha.size(), static_cast<int>(phases.size()));
    const float s = phaseSyncSign(in);
    mKeptPhase.resize(static_cast<std::size_t>(M));
    // The default is the analysed phase, which newsyncMCPhaseDecode compares between channels;
    // bins past the spectrum get zero.
    for (int k = 0; k < M; ++k) mKeptPhase[static_cast<std::size_t>(k)] = k < in.mPha.size() ? in.mPha[k] : 0.0f;
    for (int k = 0; k < M && k < P; ++k) {
        const int c = in.mPhaseLock.size() > k ? in.mPhaseLock[k] : 0;
        if (c == 0 || k + c < 0 || k + c >= P) continue;
        const float g = (in.mPha[k] - in.mPha[k + c]) * s;
        // A reference with a channel code has no final phase yet, so only the difference is kept.
        // Otherwise the bin is resolved at once.
        if (k + c < M && in.mChanLock[k + c] != 0)
            mKeptPhase[static_cast<std::size_t>(k)] = g;
        else
            phases[static_cast<std::size_t>(k)] = synthWrap(g + phases[static_cast<std::size_t>(k + c)]);
    }
    // Extends the kept range past the channel codes while each bin follows a waiting bin below. It
    // stops at the first that does not, because the result is one contiguous range. With M = 4,
    // codes -2 at bin 4 and 0 at bin 5, and bin 2 waiting, the size becomes 5.
    for (int k = M; k < L && k < P; ++k) {
        const int c = in.mPhaseLock[k];
        if (c >= 0 || k + c < 0) break;
        if (k + c >= M || in.mChanLock[k + c] == 0) break;
        mKeptPhase.resize(static_cast<std::size_t>(k + 1));
        mKeptPhase[static_cast<std::size_t>(k)] = (in.mPha[k] - in.mPha[k + c]) * s;
        // Provisional value, standing until the deferred step adds the kept difference to the
        // reference's phase.
        phases[static_cast<std::size_t>(k)] = in.mPha[k];
    }
    return static_cast<int>(mKeptPhase.size());
}

void SynthFrame::syncPhasesInFrame(const DataFrame& in, FloatVec& phases, bool keep, bool noInter) {
    const int M = in.mChanLock.size();
    const int L = in.mPhaseLock.size();
    int start = 0;
    if (M > 0 && !noInter) {
        if (L == 0) MessageDie("InterChannel sync without intra channel sync is not supported\n");
        start = prepareInterChannelPS(in, phases);
    }
    const int P = std::min(in.mPha.size(), static_cast<int>(phases.size()));
    const float s = phaseSyncSign(in);
    // Works in place in rising order: a reference below the bin is already locked, while one above
    // still has its advanced phase. With analysed phases 0.3 and 0.4 and a reference at 2.0, the
    // bin gets 1.9.
    for (int k = start; k < L && k < P; ++k) {
        const int c = in.mPhaseLock[k];
        // A reference outside the spectrum is ignored: the bin keeps its advanced phase.
        if (c == 0 || k + c < 0 || k + c >= P) continue;
        phases[static_cast<std::size_t>(k)] =
            synthWrap((in.mPha[k] - in.mPha[k + c]) * s + phases[static_cast<std::size_t>(k + c)]);
    }
    // Runs after the locking so that the analysed phase wins. Bins locked above to a transient bin
    // have already used its earlier phase.
    const int T = std::min(in.mTransBins.size(), P);
    for (int k = 0; k < T; ++k)
        if (in.mTransBins[k]) phases[static_cast<std::size_t>(k)] = in.mPha[k];
    if (!keep) {
        mapAndPolToCarPac(in, phases, mSynthese->mAuxPhases);
        return;
    }
    if (noInter) return;
    mChanLock = in.mChanLock;
    if (M == 0 || start < 1) {
        mPhaseLock.clear();
    } else {
        // Only codes below start are kept for the deferred step; bins from there on were handled
        // by the loop above.
        mPhaseLock.resize(std::min(start, L));
        for (int k = 0; k < mPhaseLock.size(); ++k) mPhaseLock[k] = in.mPhaseLock[k];
    }
}

void Module_Synthese::decodeIntraPSAfterInterPS(SynthFrame& frame) {
    const int m = frame.mChanLock.size();
    const int L = frame.mPhaseLock.size();
    const int P = std::min(static_cast<int>(mRunningPhases.size()), static_cast<int>(frame.mKeptPhase.size()));
    auto inter = [&](int k) { return k >= 0 && k < m ? frame.mChanLock[k] : 0; };
    // The reference test matches the one in prepareInterChannelPS, so a kept value is added only
    // where it is a difference. A kept -0.1 with a reference now at 2.5 gives 2.4.
    for (int k = 0; k < m && k < L && k < P; ++k) {
        const int c = frame.mPhaseLock[k];
        if (c == 0 || k + c < 0 || k + c >= m || inter(k + c) == 0) continue;
        mRunningPhases[static_cast<std::size_t>(k)] =
            synthWrap(frame.mKeptPhase[static_cast<std::size_t>(k)] + mRunningPhases[static_cast<std::size_t>(k + c)]);
    }
    for (int k = m; k < L && k < P; ++k) {
        const int c = frame.mPhaseLock[k];
        if (c >= 0) break;
        if (inter(k + c) != 0)
            mRunningPhases[static_cast<std::size_t>(k)] = synthWrap(frame.mKeptPhase[static_cast<std::size_t>(k)] +
                                                                    mRunningPhases[static_cast<std::size_t>(k + c)]);
    }
}

// Absent channels and those whose input has ended do not hold the step back; if no others are
// listed, the result is true.
bool Module_Synthese::icpsStepComplete() const {
    const std::vector<Module_Synthese*>& all = mGlobals->synthesis.modules;
    for (int x : mIcpsChannels) {
        const Module_Synthese* m = x >= 0 && static_cast<std::size_t>(x) < all.size() ? all[static_cast<std::size_t>(x)] : nullptr;
        if (!m || m->mInputEnded) continue;
        if (m->mFrames.empty() || !m->mFrames.back()->mAwaitingIcps) return false;
    }
    return true;
}

// Resolves the newest waiting frames of the listed channels together: first phases across
// channels, then bins that depend on them, and finally conversion and output.
void Module_Synthese::newsyncMCPhaseDecode() {
    std::vector<Module_Synthese*>& all = shared().modules;
    const std::vector<int>& list = mIcpsChannels;
    const int n = static_cast<int>(list.size());
    auto module = [&](int x) { return x >= 0 && static_cast<std::size_t>(x) < all.size() ? all[static_cast<std::size_t>(x)] : nullptr; };
    // A channel whose newest frame is already complete has no frame in this step (its stream
    // ended earlier): it is left out.
    auto pending = [&](int x) {
        Module_Synthese* m = module(x);
        return m && !m->mFrames.empty() && m->mFrames.back()->mAwaitingIcps;
    };
    for (int i = 0; i < n; ++i) {
        if (!pending(list[static_cast<std::size_t>(i)])) continue;
        Module_Synthese* A = module(list[static_cast<std::size_t>(i)]);
        SynthFrame& fA = *A->mFrames.back();
        for (int j = i + 1; j < n; ++j) {
            if (!pending(list[static_cast<std::size_t>(j)])) continue;
            Module_Synthese* B = module(list[static_cast<std::size_t>(j)]);
            SynthFrame& fB = *B->mFrames.back();
            const int MA = fA.mChanLock.size();
            const int MB = fB.mChanLock.size();
            if (MA == 0 || MB == 0) continue;
            if (fA.mPhaseLock.empty() || fB.mPhaseLock.empty())
                MessageDie("InterChannel sync without intra channel sync is not supported\n");
            // A channel code is the distance to the followed channel. For channels 0 and 1, code 1
            // in channel 0 and code -1 in channel 1 name each other.
            const int delta = list[static_cast<std::size_t>(j)] - list[static_cast<std::size_t>(i)];
            const int K = std::min({MA, MB, static_cast<int>(fA.mKeptPhase.size()),
                                    static_cast<int>(fB.mKeptPhase.size()), static_cast<int>(A->mRunningPhases.size()),
                                    static_cast<int>(B->mRunningPhases.size())});
            for (int k = 0; k < K; ++k) {
                const std::size_t u = static_cast<std::size_t>(k);
                // With kept phases 0.2 in A and 0.5 in B, and B running at 1.0, A's bin becomes
                // 0.7.
                if (fA.mChanLock[k] == delta)
                    A->mRunningPhases[u] =
                        synthWrap((fA.mKeptPhase[u] - fB.mKeptPhase[u]) * kPhaseSyncScalePd + B->mRunningPhases[u]);
                if (fB.mChanLock[k] == -delta)
                    B->mRunningPhases[u] =
                        synthWrap((fB.mKeptPhase[u] - fA.mKeptPhase[u]) * kPhaseSyncScalePd + A->mRunningPhases[u]);
            }
        }
        // Every pair containing A has been visited by now, so its reference bins are settled
        // before their followers are decoded.
        A->decodeIntraPSAfterInterPS(fA);
    }
    // Conversion waits for a second pass because the pairs above read each other's running phases.
    for (Module_Synthese* S : all) {
        if (!S || S->mFrames.empty()) continue;
        SynthFrame& f = *S->mFrames.back();
        if (!f.mAwaitingIcps) continue;
        // Clearing the flag marks the frame complete, so a later step will not process it again.
        f.mAwaitingIcps = false;
        f.mapAndPolToCarPac(f, S->mRunningPhases, S->mAuxPhases);
        if (!mFirstFrame) S->postProcessVUFShape(f.mHop);
        if (f.mUse) {
            f.toTimeSignal(S);
            if (!S->mFirstFrame) S->appendDuplicates(f);
        }
    }
}
