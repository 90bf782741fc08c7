// Phase locking within one frame: every bin of a spectral region takes its phase from the
// region's centre (the strongest bin whose measured frequency lies near its own bin centre),
// as far as the bins' frequencies follow the centre's. Codes: bin m is locked to bin m + code;
// 0 marks a centre. Runs once per frame on the analyser's thread; allocates only when the zero
// mask is resized.
#include <algorithm>
#include <cmath>

#include "analyser/fft.h"
#include "globals/globals.h"

namespace {

// Each region is locked outward from a centre bin, while regions whose peak is transient get their
// saved analysis back or are labelled with the slot of a new onset. The two phase_sync entry
// points first age the transient slots, and then lockRegions does the work for both. Two members
// carry state from frame to frame: psyncTransLabel with psyncTimes remembers which bins a recent
// transient touched, and zeroAmpMask remembers bins that had no amplitude. When transients are
// handled and there is no onset, completeMinMaxPos rebuilds the region lists last, from the
// restored amplitudes.
std::int8_t code8(int c) { return static_cast<std::int8_t>(std::clamp(c, -128, 127)); }

}  // namespace

// Slots are aged here too, so that labels run out during stretches without transients.
void Fft::phase_sync_no_transients(AnaFrame* frame, float, const zorevi::Container::ZorEVIVector<float>& d) {
    expireTransientSlots(frame->fhead.mInTime);
    lockRegions(frame, d, false, false, 0, false);
}

void Fft::phase_sync_with_transients(AnaFrame* frame, bool onset, float ampFac, float relax, float relaxTo, float,
                                     const zorevi::Container::ZorEVIVector<float>& d) {
    const double now = frame->fhead.mInTime;
    // Slots 1 to 15 stand for transients; 0 is kept for bins without a label.
    int slot = 0;
    if (!psyncTransLabel.empty()) {
        expireTransientSlots(now);
        if (onset) {
            // The lowest-numbered free slot, else the oldest transient (the lower number on ties).
            slot = 1;
            // A free slot holds -kNoTime, which is earlier than the time of a live one, so one
            // search for the smallest time finds free slots first and the oldest transient
            // otherwise.
            for (int s = 2; s < 16; ++s)
                if (psyncTimes[static_cast<std::size_t>(s)] < psyncTimes[static_cast<std::size_t>(slot)]) slot = s;
            // expireTransientSlots empties the labels when the last transient has run out, so they
            // may have to be made again here.
            if (psyncTransLabel.empty()) psyncTransLabel.assign(frame->mFre.size(), 0);
            psyncTimes[static_cast<std::size_t>(slot)] = now;
        }
    } else if (onset) {
        psyncTransLabel.assign(frame->mFre.size(), 0);
        psyncTimes.fill(-kNoTime);
        psyncTimes[1] = now;
        slot = 1;
    }
    // With relaxTo = 50 the threshold is 5, so an ampFac of 4 is relaxed and one of 6 is not; a
    // negative relax turns this off.
    const bool relaxed = relax >= 0 && 0.1 * static_cast<double>(relaxTo) >= static_cast<double>(ampFac);
    lockRegions(frame, d, true, onset, slot, relaxed);
}

void Fft::expireTransientSlots(double now) {
    if (psyncTransLabel.empty()) return;
    // A transient lives for half the longest window: 4800 samples at 48 kHz give 0.05 s.
    const double limit = 0.5 * globals()->maxWindowLength[track()] * samplePeriod;
    bool live = false;
    for (int s = 1; s < 16; ++s) {
        double& t = psyncTimes[static_cast<std::size_t>(s)];
        if (t <= -kNoTime) continue;
        if (now - t > limit) {
            t = -kNoTime;
            // The labels of a slot go with its time, or a later onset that reuses the number would
            // inherit these bins.
            for (auto& label : psyncTransLabel)
                if (label == s) label = 0;
        } else {
            live = true;
        }
    }
    // An empty vector means that no transient is live; the next onset then resets the slot times
    // and starts again at slot 1.
    if (!live) psyncTransLabel.clear();
}

void Fft::lockRegions(AnaFrame* frame, const zorevi::Container::ZorEVIVector<float>& d, bool transients, bool onset,
                      int slot, bool relaxed) {
    Globals* g = globals();
    const int t = track();
    auto& amp = frame->mAmp;
    auto& fre = frame->mFre;
    auto& code = frame->mPhaseLock;
    const int bins = std::min({amp.size(), code.size(), fre.size(), d.size()});
    if (frame->mHasZeroBins && zeroAmpMask.size() != frame->mPha.size()) zeroAmpMask.resize(frame->mPha.size());
    auto& mask = zeroAmpMask;
    const auto& trans = frame->mTransMask;
    // The vectors' storage and sizes, fixed during the loop (read through locals: the byte stores
    // of the codes would otherwise make every access reload them).
    float* const ampData = amp.data();
    const long ampStride = amp.stride();
    float* const freData = fre.data();
    const float* const dev = d.data();
    std::int8_t* const codeData = code.data();
    zorevi::BoolEl* const maskData = mask.data();
    const int maskSize = mask.size();
    const zorevi::BoolEl* const transData = trans.data();
    const int transSize = trans.size();
    auto A = [&](int m) -> float& { return ampData[m * ampStride]; };

    const float a = psFactor;
    // The floor keeps the divisions by a1 finite when psFactor is 0.
    const float a1 = std::max(a, 1.1920929e-07f);
    const float W = static_cast<float>(std::max(frame->fhead.mWindowLength, 1));
    const float N = static_cast<float>(fftSize);
    // The largest deviation a centre may have. With a = 1, N = 4096 and W = 2048 the first term
    // gives 0.5 * 2 * 2 = 2, unless the second term is smaller.
    const float f = 0.5f * std::min((1.0f + a) * N / W, static_cast<float>(g->minWindowLength[t]) * mtdBWSing * a / W);
    const float gLimit = f / a1;
    const float hLimit = f / 0.9f;
    // A frequency difference times the duration of the FFT is a difference in bins: at a bin
    // spacing of 10 Hz, nt is 0.1 s and 20 Hz make 2 bins.
    const double nt = static_cast<double>(fftSize) * samplePeriod;
    const float C1 = static_cast<float>(nt / a1);
    const float C2 = static_cast<float>(nt / static_cast<double>(0.9f));

    const auto& b = frame->mRegionBounds2.empty() ? frame->mRegionBounds : frame->mRegionBounds2;
    const int regions = std::min(frame->mPeakBins.size(), b.size() - 1);
    // The region loop, made once per combination of the call's two constants: transient regions
    // asked for (kTransients) and a zero-amplitude mask present (kMasked).
    auto lockAll = [&]<bool kTransients, bool kMasked>() {
        auto masked = [&](int m) { return kMasked && m < maskSize && static_cast<bool>(maskData[m]); };
        auto transient = [&](int m) { return kTransients && m < transSize && static_cast<bool>(transData[m]); };
        auto renew = [&](int m) {
            if (m < maskSize) maskData[m] = frame->mHasZeroBins ? A(m) <= 0.0f : false;
        };
        int unresolvedCount = 0;
        for (int j = 0; j < regions; ++j) {
            const int k = std::max(b[j], 0);
            // Region j reaches up to the bin before the next bound: bounds 10 and 20 give bins 10
            // to 19.
            const int pos = std::min(b[j + 1] - 1, bins - 1);
            const int p = frame->mPeakBins[j];
            if (pos < k) continue;

            if (transient(p)) {
                // A transient region keeps the phases of its own analysis: no locking.
                const bool classes = !frame->mBinClass.empty() && !frame->savedClass.empty();
                auto restoreClasses = [&] {
                    if (!classes) return;
                    for (int m = k; m <= pos && m < frame->mBinClass.size() && m < frame->savedClass.size(); ++m)
                        frame->mBinClass[m] = frame->savedClass[m] ? static_cast<std::uint8_t>(frame->savedClass[m] + 0x80) : 0;
                };
                if (onset) {
                    // At an onset the bins only get their slot label; later frames find it at
                    // their centre and use the limits for labelled bins.
                    for (int m = k; m <= pos && m < psyncTransLabel.size(); ++m) psyncTransLabel[m] = static_cast<std::uint8_t>(slot);
                    if (relaxed) {
                        for (int m = k; m <= pos && m < frame->savedFreq.size(); ++m) freData[m] = frame->savedFreq[m];
                        restoreClasses();
                    }
                } else {
                    if (!frame->savedAmp.empty()) {
                        for (int m = k; m <= pos && m < frame->savedAmp.size(); ++m) A(m) = frame->savedAmp[m];
                        for (int m = k; m <= pos && m < frame->savedFreq.size(); ++m) freData[m] = frame->savedFreq[m];
                        for (int m = k; m <= pos && m < frame->savedCplx.size() && m < frame->mvOriCplx.size(); ++m)
                            frame->mvOriCplx[m] = frame->savedCplx[m];
                        for (int m = k; m <= pos && m < frame->savedPhase.size(); ++m) frame->mPha[m] = frame->savedPhase[m];
                        restoreClasses();
                    } else {
                        // With nothing saved, the region is made almost silent. The value stays
                        // above zero, so the tests for zero amplitude do not pick these bins up.
                        for (int m = k; m <= pos; ++m) A(m) = 1.1920929e-07f;
                    }
                    for (int m = k; m <= pos; ++m) codeData[m] = 0;
                }
                if (kMasked)
                    for (int m = k; m <= pos && m < maskSize; ++m) maskData[m] = false;
                continue;
            }

            // Centre: the strongest bin lying near its own frequency. Transient bins are no
            // candidates; the last one before the centre (L) and the first after it (R) bound it.
            int centre = -1;
            float best = 0.0f;
            // Set when an inner bin of the region is masked; the locking below then skips its
            // frequency test for the whole region.
            bool u = false;
            int last = transient(k) ? k : -1;
            int L = last, R = -1;
            // The edge bins are left out because the test reads dev[l + 1]. The first inner bin is
            // compared with f instead of its left neighbour, which the test before it already
            // guarantees.
            for (int l = k + 1; l <= pos - 1; ++l) {
                const float prev = l == k + 1 ? f : dev[l - 1];
                if (masked(l)) u = true;
                if (transient(l)) {
                    last = l;
                    if (R < 0) R = l;
                    continue;
                }
                if (masked(l)) continue;
                if (dev[l] < f && dev[l] <= prev && dev[l] <= dev[l + 1] && A(l) > best) {
                    best = A(l);
                    centre = l;
                    // A stronger centre beyond a transient section turns that section from the
                    // right bound into the left one: with transient bins 12 and 13 and a new
                    // centre at 16, L becomes 13 and R is open again.
                    if (R >= 0) {
                        L = last;
                        R = -1;
                    }
                }
            }
            if (R < 0 && transient(pos)) R = pos;
            // Without a candidate the region's own peak serves as centre.
            if (centre < 0) centre = p;

            if (centre > 0 && centre < bins) {
                const int c = centre;
                // The reach is that of a signed byte: the code is c - m, at most 127 below the
                // centre and at least -128 above it. The centre's own code is not written by these
                // loops and has to be 0 already.
                const int lo = std::max(k, c - 127);
                const int hi = std::min(pos, c + 128);
                int e0 = c - 1, e1 = c + 1;
                if (u) {
                    for (; e0 >= lo; --e0) codeData[e0] = code8(c - e0);
                    for (; e1 <= hi; ++e1) codeData[e1] = code8(c - e1);
                } else {
                    const float v = freData[c];
                    const bool labelled = !psyncTransLabel.empty() && c < psyncTransLabel.size() && psyncTransLabel[c] != 0;
                    const float H = labelled ? hLimit : gLimit;
                    const float D = labelled ? C2 : C1;
                    const bool classified = !frame->mBinClass.empty() && c < frame->mBinClass.size() && frame->mBinClass[c] != 0;
                    const float F = std::max(A(k), A(pos));
                    // In a classified region, bins above this level are locked whatever their
                    // frequency. With a stronger edge of 1 and a centre of 11 the level is 2.
                    const float F1 = F + 0.1f * (A(c) - F);
                    for (; e0 >= lo; --e0) {
                        const float K = (freData[e0] - v) * D;
                        // K is negative when the bin's frequency lies below the centre's. With D =
                        // 0.1, a bin two below the centre and 10 Hz lower gives K = -1 and locks;
                        // at 20 Hz lower K is -2, the bin's frequency keeps its full distance, and
                        // the locking stops.
                        if ((classified && A(e0) > F1) || (H > K && K > static_cast<float>(-(c - e0))))
                            codeData[e0] = code8(c - e0);
                        else
                            break;
                    }
                    for (; e1 <= hi; ++e1) {
                        const float K = (v - freData[e1]) * D;
                        if ((classified && A(e1) > F1) || (H > K && K > static_cast<float>(-(e1 - c))))
                            codeData[e1] = code8(c - e1);
                        else
                            break;
                    }
                }
                if (kTransients) {
                    // Bins beyond a transient section, away from the centre, follow the bin next to
                    // the section when it is free, else the centre.
                    if (L >= k && std::min(L, e0) >= k) {
                        // With L = 13 and bin 14 unlocked, bin 10 gets code 4 and follows bin 14.
                        const int target = L + 1 < code.size() && codeData[L + 1] == 0 ? L + 1 : c;
                        for (int m = std::min(L, e0); m >= k; --m) codeData[m] = code8(std::min(target - m, 127));
                    }
                    if (R >= 0 && R <= pos && std::max(R, e1) <= pos) {
                        const int target = R >= 1 && codeData[R - 1] == 0 ? R - 1 : c;
                        for (int m = std::max(R, e1); m <= pos; ++m) codeData[m] = code8(std::max(target - m, -128));
                    }
                }
                // The mask is rewritten for the next call only now, since the centre search above
                // still read the old entries.
                if (frame->mHasZeroBins)
                    for (int m = k; m <= pos; ++m) maskData[m] = A(m) == 0.0f;
                else if (kMasked)
                    for (int m = k; m <= pos && m < maskSize; ++m) maskData[m] = false;
                continue;
            }

            // No centre: masked bins follow the stronger unmasked neighbour.
            if (!kMasked) continue;
            bool prevUnresolved = false;
            for (int m = k; m <= pos; ++m) {
                const bool right = m < pos && !masked(m + 1) && A(m + 1) > 0.0f;
                const bool left = m > k && !masked(m - 1) && A(m - 1) > 0.0f;
                bool unresolved = false;
                if (masked(m) && codeData[m] == 0) {
                    if (right || left) {
                        const int dir = (right ? A(m + 1) : 0.0f) > (left ? A(m - 1) : 0.0f) ? 1 : -1;
                        // The neighbour's code is extended by one step, so both bins point to the
                        // same centre: if bin m + 1 has code 3, bin m gets 4. Equal neighbours
                        // give the left one.
                        codeData[m] = code8(codeData[m + dir] + dir);
                    } else {
                        unresolved = true;
                        ++unresolvedCount;
                    }
                }
                // The mask of a bin is renewed one step late, because the next bin still has to
                // see it as masked; otherwise a bin resolved just now would serve as a source. An
                // unresolved bin stays masked for the next call.
                if (m > k && !prevUnresolved) renew(m - 1);
                prevUnresolved = unresolved;
            }
            if (!prevUnresolved) renew(pos);
        }
        return unresolvedCount;
    };
    const bool withMask = !mask.empty();
    const int unresolvedCount = transients ? (withMask ? lockAll.template operator()<true, true>()
                                                       : lockAll.template operator()<true, false>())
                                           : (withMask ? lockAll.template operator()<false, true>()
                                                       : lockAll.template operator()<false, false>());

    if (transients) {
        // Bins from the last bound on belong to no region; they are cleared before
        // completeMinMaxPos reads the mask.
        if (!b.empty())
            for (int m = std::max(b[b.size() - 1], 0); m < frame->mTransMask.size(); ++m) frame->mTransMask[m] = false;
        // At an onset the amplitudes have not been restored, so the regions stay as they are.
        if (!onset) completeMinMaxPos(frame);
        return;
    }
    // The mask is dropped once no bin is waiting, and the next call can then use the loop without
    // mask tests.
    if (unresolvedCount == 0 && !frame->mHasZeroBins) zeroAmpMask.clear();
    if (frame->mHasZeroBins && zeroAmpMask.empty()) {
        zeroAmpMask.resize(amp.size());
        for (int m = 0; m < amp.size(); ++m) zeroAmpMask[m] = amp[m] == 0.0f;
    }
}
