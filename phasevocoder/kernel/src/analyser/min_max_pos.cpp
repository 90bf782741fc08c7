// Re-division of transient regions into peaks and minima after phase locking: a run of regions
// whose peaks belong to the transient is scanned again as one stretch, so that the regions the
// synthesis sees follow the restored (transient) amplitudes.
#include <cstdlib>

#include "analyser/fft.h"

// Runs of neighbouring regions whose peaks lie in the transient mask are scanned again, and the
// other regions are copied unchanged. completeMinMaxPos opens a run with the bounds of its first
// region, and updateRegion appends what it finds in the run's amplitudes. The scan looks for a
// minimum and a peak in turn, so a run ends with as many peaks as pairs of bounds.
void updateRegion(const zorevi::Container::VectorSlice<float>& A, zorevi::Container::ZorEVIVectorDC<int>& peaks,
                  zorevi::Container::ZorEVIVectorDC<int>& starts, zorevi::Container::ZorEVIVectorDC<int>& ends, int a,
                  int b, int end, zorevi::Container::ZorEVIVectorDC<std::uint8_t>& flags) {
    if (b >= end) {
        peaks.push_back(end);
        return;
    }
    bool afterPeak = false;
    if ((a == b && A[b] > A[b + 1]) || (a < b && A[a] > A[a + 1])) {
        peaks.push_back(b);
        afterPeak = true;
    }
    // The first index from i + 2 on whose amplitude differs from A(i); end at the latest.
    auto flatEnd = [&](int i) {
        int j = i + 2;
        while (j < end && A[j] == A[i]) ++j;
        return std::min(j, end);
    };
    for (int i = b + 1; i < end; ++i) {
        if (afterPeak) {
            if (A[i] < A[i - 1] && A[i] <= A[i + 1]) {
                if (A[i] < A[i + 1]) {
                    starts.push_back(i);
                    ends.push_back(i);
                    afterPeak = false;
                } else {
                    const int j = flatEnd(i);
                    if (j < end && A[j] > A[i]) {
                        // A flat minimum is placed at its middle, rounded down: with i = 10 and j
                        // = 14 the flat bins are 10 to 13 and the bound is 11.
                        starts.push_back((i + j - 1) / 2);
                        ends.push_back((i + j - 1) / 2);
                        afterPeak = false;
                    }
                    // The loop's increment continues at j, the first bin past the flat stretch; a
                    // shoulder that goes on falling records nothing.
                    i = j - 1;
                }
            }
        } else if (A[i] > A[i - 1] && A[i] >= A[i + 1]) {
            if (A[i] > A[i + 1]) {
                peaks.push_back(i);
                afterPeak = true;
            } else {
                const int j = flatEnd(i);
                if (j < end && A[j] < A[i]) {
                    peaks.push_back((i + j - 1) / 2);
                    afterPeak = true;
                }
                i = j - 1;
            }
        }
    }
    if (afterPeak) return;
    if (!peaks.empty() && !ends.empty() && peaks[peaks.size() - 1] < ends[ends.size() - 1] && !flags.empty()) {
        const int e = ends[ends.size() - 1];
        if (e <= end)
            for (int k = e; k <= end && k < flags.size(); ++k) flags[k] = 0;
    }
    // The bounds opened last still lack a peak, so end stands in for it and the lists stay
    // balanced.
    peaks.push_back(end);
}

void Fft::completeMinMaxPos(AnaFrame* frame) {
    auto& P = frame->mPeakBins;
    auto& S = frame->mRegionBounds;
    auto& E = frame->mRegionBounds2;
    if (P.empty()) return;
    minMaxPeaks.clear();
    minMaxStarts.clear();
    minMaxEnds.clear();
    const auto& trans = frame->mTransMask;
    auto inTransient = [&](int bin) { return bin >= 0 && bin < trans.size() && static_cast<bool>(trans[bin]); };
    const int count = P.size();
    for (int i = 0; i < count && i < S.size() && i < E.size();) {
        minMaxStarts.push_back(S[i]);
        minMaxEnds.push_back(E[i]);
        if (!inTransient(P[i])) {
            minMaxPeaks.push_back(P[i]);
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < count && inTransient(P[j])) ++j;
        // The run stops one bin before the next region: with E[j] = 41 the last bin scanned is 40.
        const int end = j < E.size() ? E[j] - 1 : frame->mAmp.size() - 1;
        updateRegion(frame->mAmp, minMaxPeaks, minMaxStarts, minMaxEnds, S[i], E[i], end, frame->mBinClass);
        i = j;
    }
    if (!S.empty()) {
        // The closing bound is carried over, because lockRegions takes region j to end at b[j + 1]
        // - 1.
        minMaxStarts.push_back(S[S.size() - 1]);
        minMaxEnds.push_back(E.empty() ? S[S.size() - 1] : E[E.size() - 1]);
    }
    S = minMaxStarts;
    E = minMaxEnds;
    P = minMaxPeaks;
}
