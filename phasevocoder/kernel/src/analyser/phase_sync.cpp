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

std::int8_t code8(int c) { return static_cast<std::int8_t>(std::clamp(c, -128, 127)); }

}  // namespace

void Fft::phase_sync_no_transients(AnaFrame* frame, float, const zorevi::Container::ZorEVIVector<float>& d) {
    Globals* g = globals();
    const int t = track();
    const double frameTime = frame->fhead.mInTime;

    // Transients whose onset lies more than half the largest window back are forgotten.
    if (!psyncTransLabel.empty()) {
        bool live = false;
        for (int s = 1; s < 16; ++s) {
            if (psyncTimes[static_cast<std::size_t>(s)] <= -kNoTime) continue;
            if (frameTime - psyncTimes[static_cast<std::size_t>(s)] > 0.5 * g->maxWindowLength[t] * samplePeriod) {
                psyncTimes[static_cast<std::size_t>(s)] = -kNoTime;
                for (auto& label : psyncTransLabel)
                    if (label == s) label = 0;
            } else {
                live = true;
            }
        }
        if (!live) psyncTransLabel.clear();
    }

    const auto& amp = frame->mAmp;
    const auto& fre = frame->mFre;
    auto& code = frame->mPhaseLock;
    const int bins = std::min({amp.size(), code.size(), fre.size(), d.size()});
    if (frame->mHasZeroBins && zeroAmpMask.size() != frame->mPha.size()) zeroAmpMask.resize(frame->mPha.size());
    auto& mask = zeroAmpMask;
    auto masked = [&](int m) { return !mask.empty() && m < mask.size() && static_cast<bool>(mask[m]); };
    auto renew = [&](int m) {
        if (m < mask.size()) mask[m] = frame->mHasZeroBins ? amp[m] <= 0.0f : false;
    };

    const float a = psFactor;
    const float a1 = std::max(a, 1.1920929e-07f);
    const float W = static_cast<float>(std::max(frame->fhead.mWindowLength, 1));
    const float N = static_cast<float>(fftSize);
    const float f = 0.5f * std::min((1.0f + a) * N / W, static_cast<float>(g->minWindowLength[t]) * mtdBWSing * a / W);
    const float gLimit = f / a1;
    const float hLimit = f / 0.9f;
    const double nt = static_cast<double>(fftSize) * samplePeriod;
    const float C1 = static_cast<float>(nt / a1);
    const float C2 = static_cast<float>(nt / static_cast<double>(0.9f));

    const auto& b = frame->mRegionBounds2.empty() ? frame->mRegionBounds : frame->mRegionBounds2;
    const int regions = std::min(frame->mPeakBins.size(), b.size() - 1);
    int unresolvedCount = 0;
    for (int j = 0; j < regions; ++j) {
        const int k = std::max(b[j], 0);
        const int pos = std::min(b[j + 1] - 1, bins - 1);
        const int p = frame->mPeakBins[j];
        if (pos < k) continue;

        // Centre: the strongest bin lying near its own frequency.
        int centre = -1;
        float best = 0.0f;
        bool u = false;
        for (int l = k + 1; l <= pos - 1; ++l) {
            const float prev = l == k + 1 ? f : d[l - 1];
            if (masked(l)) {
                u = true;
                continue;
            }
            if (d[l] < f && d[l] <= prev && d[l] <= d[l + 1] && amp[l] > best) {
                best = amp[l];
                centre = l;
            }
        }
        if (centre < 0) centre = p;

        if (centre > 0 && centre < bins) {
            const int c = centre;
            const int lo = std::max(k, c - 127);
            const int hi = std::min(pos, c + 128);
            if (u) {
                for (int m = c - 1; m >= lo; --m) code[m] = code8(c - m);
                for (int m = c + 1; m <= hi; ++m) code[m] = code8(c - m);
            } else {
                const float v = fre[c];
                const bool labelled = !psyncTransLabel.empty() && c < psyncTransLabel.size() && psyncTransLabel[c] != 0;
                const float H = labelled ? hLimit : gLimit;
                const float D = labelled ? C2 : C1;
                const bool classified = !frame->mBinClass.empty() && c < frame->mBinClass.size() && frame->mBinClass[c] != 0;
                const float F = std::max(amp[k], amp[pos]);
                const float F1 = F + 0.1f * (amp[c] - F);
                for (int m = c - 1; m >= lo; --m) {
                    const float K = (fre[m] - v) * D;
                    if ((classified && amp[m] > F1) || (H > K && K > static_cast<float>(-(c - m))))
                        code[m] = code8(c - m);
                    else
                        break;
                }
                for (int m = c + 1; m <= hi; ++m) {
                    const float K = (v - fre[m]) * D;
                    if ((classified && amp[m] > F1) || (H > K && K > static_cast<float>(-(m - c))))
                        code[m] = code8(c - m);
                    else
                        break;
                }
            }
            if (frame->mHasZeroBins)
                for (int m = k; m <= pos; ++m) mask[m] = amp[m] == 0.0f;
            else if (!mask.empty())
                for (int m = k; m <= pos && m < mask.size(); ++m) mask[m] = false;
            continue;
        }

        // No centre: masked bins follow the stronger unmasked neighbour.
        if (mask.empty()) continue;
        bool prevUnresolved = false;
        for (int m = k; m <= pos; ++m) {
            const bool right = m < pos && !masked(m + 1) && amp[m + 1] > 0.0f;
            const bool left = m > k && !masked(m - 1) && amp[m - 1] > 0.0f;
            bool unresolved = false;
            if (masked(m) && code[m] == 0) {
                if (right || left) {
                    const int dir = (right ? amp[m + 1] : 0.0f) > (left ? amp[m - 1] : 0.0f) ? 1 : -1;
                    code[m] = code8(code[m + dir] + dir);
                } else {
                    unresolved = true;
                    ++unresolvedCount;
                }
            }
            if (m > k && !prevUnresolved) renew(m - 1);
            prevUnresolved = unresolved;
        }
        if (!prevUnresolved) renew(pos);
    }

    if (unresolvedCount == 0 && !frame->mHasZeroBins) zeroAmpMask.clear();
    if (frame->mHasZeroBins && zeroAmpMask.empty()) {
        zeroAmpMask.resize(amp.size());
        for (int m = 0; m < amp.size(); ++m) zeroAmpMask[m] = amp[m] == 0.0f;
    }
}
