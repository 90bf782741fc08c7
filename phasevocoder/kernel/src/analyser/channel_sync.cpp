// Synchronisation of the analyses of several channels, run by the analysis of the last channel
// for all of them: the transient decisions are aligned frame slot by frame slot (a transient
// starts, lasts and ends at the same frames in every channel) and handed over together; then each
// channel's phases are locked within the channel, and below the inter-channel limit the bins of a
// weaker channel's peak are coded to follow the same bins of the stronger channel (mChanLock:
// value c means "follow channel + c"), so that the synthesis keeps the phase differences between
// channels. The loudest channel of each slot is marked as the shape master. All channels' modules
// run in one thread part, so this touches the other analyses from the thread that runs them.
#include <algorithm>
#include <cmath>

#include "analyser/fft.h"
#include "globals/globals.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {

// The frame waits for the end of a transient whose end is still open.
void syncPend(AnaFrame* q) {
    // A waiting frame has no start or end yet: these values fail the tests for tMin and tMax in
    // afpSyncAllChannels, while transHold still lets the frame count towards allClosing.
    q->transEndTime = AnaFrame::kNoTime;
    q->transRefTime = -AnaFrame::kNoTime;
    q->transStartTime = -AnaFrame::kNoTime;
    q->transCode = 0;
    q->transAttack = false;
    q->transHold = true;
}

const zorevi::Container::ZorEVIVectorDC<std::int32_t>& syncBounds(const AnaFrame* f) {
    return f->mRegionBounds2.empty() ? f->mRegionBounds : f->mRegionBounds2;
}

// Bins outside the spectrum read as silent, so callers may probe an edge bin without a range
// check.
float syncAmp(const AnaFrame* f, int k) { return k >= 0 && k < f->mAmp.size() ? f->mAmp[k] : 0.0f; }

// [first, end) of the region of bin i in the frame's boundary list, end limited to limit; false
// when the bin lies in no region.
bool syncRegionOf(const AnaFrame* f, int i, int limit, int& first, int& end) {
    const auto& b = f->mRegionBounds2;
    for (int j = 0; j + 1 < b.size(); ++j)
        if (b[j] <= i && i < b[j + 1]) {
            first = b[j];
            end = std::min(b[j + 1], limit);
            return true;
        }
    return false;
}

}  // namespace

// The last channel's call does the work for the whole table, once each entry is registered; the
// other calls only report positions. The return value and releasedPos are frames that run_analysis
// must not recycle past. Transients are settled first, because phase locking uses their masks, and
// the coding between channels then reads the finished locks.
Fft::Position Fft::afpSyncAllChannels(Position& releasedPos) {
    Globals* g = globals();
    Position result = stageIter[kPhaseSync];
    if (result != frameQueue.begin() && result != frameQueue.end() && !(*result)->fhead.mEndOfStream) --result;
    std::vector<Fft*>& table = track() == 0 ? g->ffts1 : g->ffts2;
    const bool last = channel == static_cast<int>(table.size()) - 1;
    if (!last || std::find(table.begin(), table.end(), nullptr) != table.end()) {
        releasedPos = stageIter[kCurrTransEnd];
        return result;
    }
    Fft* lead = table.front();

    // Transient alignment, slot by slot.
    while (lead->stageIter[kTransDetectCopy] != lead->stageIter[kTransPeaks]) {
        for (Fft* a : table) a->afpTransdetect(true);
        if (!detectTrans) {
            for (Fft* a : table)
                for (int i = kTransPeaks; i <= kCurrTransEnd; ++i) a->stageIter[static_cast<std::size_t>(i)] = a->frameQueue.end();
            releasedPos = stageIter[kCurrTransEnd];
            break;
        }
        if (lead->stageIter[kTransDetectCopy] == lead->stageIter[kTransDetect]) break;
        // A frame with both transOnset and transAttack counts in all three, so restarts > 0
        // implies markers > 0 and attacks > 0.
        int markers = 0, restarts = 0, attacks = 0;
        bool allClosing = true;
        // Neutral start values for min and max. Starts of 1.10 and 1.12 s with ends of 1.20 and
        // 1.25 s give the common span 1.10 to 1.25 s.
        double tMin = kNoTime, tMax = -kNoTime;
        for (Fft* a : table) {
            const Position p = a->stageIter[kTransDetectCopy];
            if (p == a->frameQueue.end()) throw tmx_2_99_122::InternalError("Fft::afpSyncAllChannels", "channel queues out of step\n", -1);
            AnaFrame* F = *p;
            markers += F->transOnset ? 1 : 0;
            restarts += F->transOnset && F->transAttack ? 1 : 0;
            attacks += F->transAttack ? 1 : 0;
            allClosing = allClosing && (F->transOnset || F->transHold);
            if (F->transOnset || F->transHold) {
                if (F->transStartTime > -kNoTime) tMin = std::min(tMin, F->transStartTime);
                if (F->transEndTime < kNoTime) tMax = std::max(tMax, F->transEndTime);
            }
        }
        for (Fft* a : table) {
            const Position p = a->stageIter[kTransDetectCopy];
            AnaFrame* F = *p;
            const Position np = std::next(p);
            AnaFrame* N = np == a->frameQueue.end() ? nullptr : *np;
            // Each channel is inside a transient or at its end, and at least one ends here: they
            // take the common span and close together.
            if (markers > 0 && allClosing) {
                F->transStartTime = tMin;
                F->transEndTime = tMax;
                if (restarts == 0 && !F->transOnset) F->transAttack = false;
                if (!N) continue;
                if (restarts == 0) {
                    if (F->transAttack)
                        MessageDie("syncAllFrames:: the impossible happend current frames should be cleared, report this "
                                   "as a bug with your sndfile and the parameter settings \n");
                    N->resetTransient();
                } else if (!N->transAttack) {
                    // Another channel restarts and this one does not, so its next frame waits in
                    // order to share the new transient.
                    N->resetTransient();
                    syncPend(N);
                } else {
                    const double h = N->transRefTime;
                    N->resetTransient();
                    N->transStartTime = N->fhead.mSegEndTime;
                    N->transRefTime = h;
                    N->transMaskFromCandidates();
                    N->transAttack = true;
                }
                F->transOnset = true;
                F->transHold = false;
            } else if (restarts == 0 && attacks > 0) {
                // Some channel begins a transient and none restarts. A channel without one is put
                // on hold, and its next frame gets the same state with an empty mask.
                if (!F->transAttack && !F->transHold && !F->transOnset) {
                    syncPend(F);
                    if (N) {
                        N->transOnset = F->transOnset;
                        N->transHold = F->transHold;
                        N->transRestart = F->transRestart;
                        N->transStartTime = F->transStartTime;
                        N->transEndTime = F->transEndTime;
                        N->transRefTime = F->transRefTime;
                        N->transRefAmp = F->transRefAmp;
                        N->transMaxAmp = F->transMaxAmp;
                        N->transCode = F->transCode;
                        N->transAttack = false;
                        N->mTransMask.fill(false);
                    }
                } else if (F->transOnset) {
                    if (F->transAttack)
                        throw tmx_2_99_122::InternalError("Fft::afpSyncAllChannels",
                                                          "the impossible happened currFrame is attack/restart frame and "
                                                          "numAttackAndRestart is == 0?",
                                                          -1);
                    // This channel would close while another has just begun, so its marker is
                    // turned back into a hold and its state is carried into the next frame.
                    F->transOnset = F->transRestart = false;
                    F->transHold = true;
                    if (N) N->extendState(*F, Range<int>{a->tdBinLow, a->tdBinHigh}, false, !a->preserveTrans);
                }
            } else if (restarts > 0) {
                // As restarts > 0 implies markers > 0, this branch is reached just when some
                // channel has neither marker nor hold. Such a channel must at least begin a
                // transient here.
                if (!F->transAttack && !F->transHold && !F->transOnset)
                    throw tmx_2_99_122::InternalError(
                        "Fft::afpSyncAllChannels::The impossible happended -- detected AttackAndRestartwith out a valid "
                        "restart",
                        -1);
                if (!F->transOnset && !F->transHold) {
                    // When transients are preserved, afpPhaseSync gives such a frame an all-false
                    // bin mask instead of an empty one.
                    F->transRestart = true;
                } else if (!F->transOnset) {
                    F->transOnset = true;
                    F->transHold = false;
                    if (N) {
                        N->resetTransient();
                        syncPend(N);
                    }
                } else if (N) {
                    if (!F->transAttack) {
                        N->resetTransient();
                        syncPend(N);
                    } else {
                        N->transHold = false;
                    }
                }
            }
        }
        for (Fft* a : table) ++a->stageIter[kTransDetectCopy];
        moveSyncFrameTransDet(table);
        releasedPos = stageIter[kCurrTransEnd];
    }

    // Phase locking within each channel, then coding between channels.
    if (lead->stageIter[kPhaseSyncCopy] == lead->stageIter[kCurrTrans]) return result;
    // Each channel locks its own phases before any pair is coded, since the coding reads
    // mPhaseLock of both partners.
    for (Fft* a : table) {
        const Position p = a->afpPhaseSync();
        if (a == this) result = p;
    }
    if (icpsBins < 1) {
        for (Fft* a : table) a->stageIter[kPhaseSyncCopy] = a->stageIter[kPhaseSync];
    } else {
        while (lead->stageIter[kPhaseSyncCopy] != lead->stageIter[kPhaseSync]) {
            codeChannelSlot(table);
            for (Fft* a : table)
                if (a->stageIter[kPhaseSyncCopy] != a->frameQueue.end()) ++a->stageIter[kPhaseSyncCopy];
        }
    }
    return result;
}

// Walks the peak lists of each pair of listed channels in step, as in a merge. Where two peaks lie
// in each other's regions, the weaker channel is coded over the overlap. The frames of the slot
// are kept in channelFrames, from which syncPhaseStereoPeaks and replaceICPSMasterPeak read them.
void Fft::codeChannelSlot(std::vector<Fft*>& table) {
    const int channels = static_cast<int>(table.size());
    channelFrames.assign(static_cast<std::size_t>(channels), nullptr);
    for (int c = 0; c < channels; ++c) {
        Fft* a = table[static_cast<std::size_t>(c)];
        const Position p = a->stageIter[kPhaseSyncCopy];
        if (p == a->frameQueue.end()) return;
        AnaFrame* f = *p;
        channelFrames[static_cast<std::size_t>(c)] = f;
        f->mChanLock.clear();
    }
    if (std::any_of(channelFrames.begin(), channelFrames.end(), [](AnaFrame* f) { return f->fhead.mEndOfStream; })) return;
    const int P = icpsBins;
    const std::vector<int>& listed = icpsChannels;
    AnaFrame* loudest = nullptr;
    double loudestSum = 0;
    for (std::size_t li = 0; li < listed.size(); ++li) {
        AnaFrame* A = channelFrames[static_cast<std::size_t>(listed[li])];
        if (!A->fhead.mHasExt) A->fhead.throwError("reset shape master", "cannot retrieve extended header info\n");
        A->fhead.mShapeMaster = false;
        double sumA = 0;
        for (int k = 0; k < A->mAmp.size(); ++k) sumA += A->mAmp[k];
        // Strictly greater: on a tie the channel listed first stays master, and a silent slot gets
        // none.
        if (sumA > loudestSum) {
            loudest = A;
            loudestSum = sumA;
        }
        const int ca = listed[li];
        for (std::size_t lk = li + 1; lk < listed.size(); ++lk) {
            const int cb = listed[lk];
            AnaFrame* B = channelFrames[static_cast<std::size_t>(cb)];
            const auto& pa = A->mPeakBins;
            const auto& pb = B->mPeakBins;
            const auto& BA = syncBounds(A);
            const auto& BB = syncBounds(B);
            // Region q runs from bound q to bound q + 1, so there is one region fewer than bounds;
            // empty bounds give -1 and the loop does not run.
            const int M = std::min(pa.size(), BA.size() - 1);
            const int N = std::min(pb.size(), BB.size() - 1);
            int q = 0, l = 0;
            while (q < M && l < N) {
                const int e = pa[q], d = pb[l];
                const int a1 = BA[q], a2 = BA[q + 1], b1 = BB[l], b2 = BB[l + 1];
                if (std::max(e, d) >= P) break;
                const int O = std::max(a1, b1), m = std::min(a2, b2);
                // A peak at 12 in [10, 16) and a peak at 14 in [11, 18) match, with O = 11 and m =
                // 16, that is an overlap of bins 11 to 15.
                if (b1 < e && e < b2 && a1 < d && d < a2 && O < m) {
                    bool leave = false;
                    if (A->transAttack || A->transHold || B->transAttack || B->transHold)
                        for (int i = O; i < m && !leave; ++i)
                            leave = (i < A->mPhaseLock.size() && A->mPhaseLock[i] != 0) ||
                                    (i < B->mPhaseLock.size() && B->mPhaseLock[i] != 0);
                    if (!leave) {
                        auto X = [&](int k) { return syncAmp(A, k); };
                        auto Y = [&](int k) { return syncAmp(B, k); };
                        if (X(e) >= Y(d)) {
                            // Bin O may be a minimum shared with the peak below. It is coded only
                            // if A is louder there and, where O begins a region, that channel's
                            // previous peak is weaker than this one. Given a louder A and O = b1 =
                            // 11, previous and present peaks of B at 0.3 and 0.5 give U = 11; 0.6
                            // and 0.5 give 12.
                            int U = O + 1;
                            if (Y(O) < X(O) && (O != b1 || l == 0 || Y(pb[l - 1]) < Y(d))) {
                                if (q > 0 && O == a1) U = X(pa[q - 1]) < X(e) ? a1 : O + 1;
                                else U = O;
                            }
                            // S is inclusive: the last overlap bin is dropped when B is at least
                            // as loud there, and an empty range is not coded.
                            const int S = Y(m - 1) >= X(m - 1) ? m - 2 : m - 1;
                            if (S >= U) syncPhaseStereoPeaks(U, S, ca, e, cb, d, b1, b2);
                        } else {
                            int R;
                            if (X(O) >= Y(O) || (O == b1 && l > 0 && Y(d) <= Y(pb[l - 1]))) R = O + 1;
                            else if (q > 0 && O == a1) R = X(e) <= X(pa[q - 1]) ? O + 1 : a1;
                            else R = O;
                            const int V = X(m - 1) >= Y(m - 1) ? m - 2 : m - 1;
                            if (V >= R) syncPhaseStereoPeaks(R, V, cb, d, ca, e, a1, a2);
                        }
                    }
                }
                // The list with the lower peak advances. At equal peaks the nearer next peak
                // decides: both at 20, with 24 next in A and 27 in B, moves A.
                const bool aBehind = a2 < d || e < d;
                const bool bBehind = b2 < e || d < e;
                if (aBehind) {
                    if (q + 1 >= M) break;
                    ++q;
                } else if (!bBehind && q + 1 < M && (l + 1 >= N || pb[l + 1] >= pa[q + 1])) {
                    ++q;
                } else if (l + 1 < N) {
                    ++l;
                } else {
                    break;
                }
            }
        }
    }
    if (loudest) {
        if (!loudest->fhead.mHasExt) loudest->fhead.throwError("set shape master", "cannot retrieve extended header info\n");
        loudest->fhead.mShapeMaster = true;
    }
    if (listed.size() <= 2) return;
    // A channel must not follow a master that itself follows another channel in that region.
    for (int z : listed) {
        AnaFrame* Z = channelFrames[static_cast<std::size_t>(z)];
        auto& codes = Z->mChanLock;
        for (int i = 0; i < codes.size();) {
            const int c = codes[i];
            // -128 marks a code to be dropped. It stays non-zero until the last loop, so the chain
            // test for other channels still sees that the bin had a master.
            if (c == 0 || c == -128) {
                ++i;
                continue;
            }
            // Codes are relative: channel 2 with code -1 follows channel 1. If channel 1 has a
            // code in its own region around bin i, channel 2 loses its codes for that master over
            // the whole region.
            const int w = z + c;
            AnaFrame* W = w >= 0 && w < static_cast<int>(channelFrames.size()) ? channelFrames[static_cast<std::size_t>(w)] : nullptr;
            int w1, w2, z1, z2;
            bool chained = false;
            if (W && syncRegionOf(W, i, W->mChanLock.size(), w1, w2))
                for (int k = w1; k < w2 && !chained; ++k) chained = W->mChanLock[k] != 0;
            if (chained && syncRegionOf(Z, i, codes.size(), z1, z2)) {
                for (int k = z1; k < z2; ++k)
                    if (codes[k] == c) codes[k] = -128;
                i = std::max(z2, i + 1);
            } else {
                ++i;
            }
        }
    }
    for (int z : listed)
        for (auto& c : channelFrames[static_cast<std::size_t>(z)]->mChanLock)
            if (c == -128) c = 0;
}

// Codes bins f to g, both included, of channel cs to follow channel cm: master 0 and slave 1 give
// -1. Returns false when an earlier master keeps the region.
bool Fft::syncPhaseStereoPeaks(int f, int g, int cm, int pm, int cs, int, int s1, int s2) {
    AnaFrame* master = channelFrames[static_cast<std::size_t>(cm)];
    AnaFrame* slave = channelFrames[static_cast<std::size_t>(cs)];
    if (master->mPhaseLock.empty() || slave->mPhaseLock.empty())
        throw tmx_2_99_122::InternalError(
            "syncPhaseStereoPeaks::error intra channel phase synchronization is required for inter channel phase "
            "syncronization. Please report this problem with the sound and the parameters used.\n",
            -1);
    // Taken before the lists grow below, so with more than two channels the search for earlier
    // codes ends with those already stored.
    int lim = s2;
    if (icpsChannels.size() > 2 && slave->mChanLock.size() <= s2) lim = slave->mChanLock.size();
    if (master->mChanLock.size() < g + 1) master->mChanLock.resize(g + 1);
    if (slave->mChanLock.size() < g + 1) slave->mChanLock.resize(g + 1);
    if (!master->mOwner || !slave->mOwner)
        throw tmx_2_99_122::InternalError("Fft::syncPhaseStereoPeaks::error Writer pointer is undefined\n", -1);
    // replaceICPSMasterPeak may erase an earlier master's codes, so it is asked once, at the first
    // bin that can be coded; a range without such a bin leaves them alone.
    bool asked = false;
    for (int i = f; i <= g; ++i) {
        if (i < slave->mPhaseLock.size() && slave->mPhaseLock[i] != 0) continue;
        const int c = i < master->mPhaseLock.size() ? master->mPhaseLock[i] : 0;
        // The master's bin is itself locked to bin i + c, which must lie in the coded range: with
        // f = 20, g = 24, i = 21 and c = -2 the partner 19 is outside, and the bin is skipped.
        if (c != 0 && (i + c < f || i + c > g)) continue;
        if (!asked) {
            asked = true;
            if (!replaceICPSMasterPeak(f, g, cm, pm, cs, s1, lim)) return false;
        }
        slave->mChanLock[i] = static_cast<std::int8_t>(cm - cs);
    }
    return true;
}

// Decides between two masters for one slave region: the louder peak wins, and the earlier master
// stays on a tie. True lets the caller write its codes, a beaten master's codes having been
// cleared up to lim.
bool Fft::replaceICPSMasterPeak(int f, int g, int cm, int pm, int cs, int s1, int lim) {
    AnaFrame* master = channelFrames[static_cast<std::size_t>(cm)];
    AnaFrame* slave = channelFrames[static_cast<std::size_t>(cs)];
    auto& codes = slave->mChanLock;
    if (icpsChannels.size() == 2) {
        for (int i = f; i <= g && i < codes.size(); ++i)
            if (codes[i] != 0)
                throw tmx_2_99_122::InternalError("Error while encoding interchannel phase differences,  slave already encoded\n",
                                                  -1);
        return true;
    }
    if (s1 >= lim) return true;
    // The first code found in the region leads back to the earlier master: -2 in channel 2 names
    // channel 0.
    int i = s1;
    while (i < lim && i < codes.size() && codes[i] == 0) ++i;
    if (i >= lim || i >= codes.size()) return true;
    const int earlier = cs + codes[i];
    if (earlier < 0 || earlier >= static_cast<int>(channelFrames.size())) return true;
    const AnaFrame* W = channelFrames[static_cast<std::size_t>(earlier)];
    const auto& b = syncBounds(W);
    // j ends as the number of bounds at or below i, so the region is j - 1: with bounds 1, 8, 15
    // and i = 9, j is 2 and the peak is mPeakBins[1].
    int j = 0;
    while (j < b.size() && b[j] <= i) ++j;
    const int peak = j > 0 && j - 1 < W->mPeakBins.size() ? W->mPeakBins[j - 1] : 0;
    if (syncAmp(W, peak) >= syncAmp(master, pm)) return false;
    for (int k = i; k < lim && k < codes.size(); ++k) codes[k] = 0;
    return true;
}
