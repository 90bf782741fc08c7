// The raw voiced/unvoiced cut-off of a frame: band test over the classified spectrum.

#include "peaks/vuv_frequency.h"

#include <algorithm>
#include <cmath>

#include "frames/data_frame_ana.h"
#include "peaks/sin_classify.h"

// Finds the cut-off in two separate passes and returns the higher result. The first places the
// forced harmonics on bins; the second slides overlapping bands upwards and keeps the upper region
// bound of the last sinusoidal peak that a voiced band reaches. Positions stay in bins until
// multiplied by binHz. Every early return leaves forcedVuf at 0.
const char* version_vuv_frequency() { return "vuv_frequency 1.0"; }

float getVufFromSinuoids2(const DataFrameAna& frame, int firstSinBin, const VufBandSettings& s,
                          zorevi::Container::ZorEVIVectorDC<float>& sinAmp, double& voicedCentroid, float& forcedVuf) {
    voicedCentroid = 0;
    forcedVuf = 0;
    const auto& maxima = frame.mPeakBins;
    const auto& minima = frame.mRegionBounds;
    // Region i runs from minima[i] to minima[i + 1], hence one more bound than peaks.
    if (firstSinBin < 0 || frame.mIsZero || maxima.empty() || minima.size() < maxima.size() + 1) return 0.0f;
    const auto& a = frame.mAmp;
    const auto& c = frame.mBinClass;
    const auto& b = frame.mRegionBounds2;
    const int nb = std::min(a.size(), c.size());
    const float v = s.noisthresh;
    const float H = s.lobeBins;
    const float delta = s.binHz;
    const double f0 = frame.fhead.mF0;
    const double t = frame.fhead.mInTime;
    const auto& rt = frame.fhead.mvRtParams;

    int g = 0;
    long limit = nb;
    if (s.forcedPartials && f0 > 0) {
        if (s.lowestSinLimit) limit = std::lrint((*s.lowestSinLimit)(t, rt) * f0 / delta);
        const long K = std::lrint((*s.forcedPartials)(t, rt));
        int i = 0;
        for (long h = 1; h <= K; ++h) {
            const long pos = std::lrint(static_cast<double>(h) * f0 / delta);
            if (pos >= nb) continue;
            if (c[static_cast<int>(pos)] == SNPeakClasses::cNoise || b.empty()) continue;
            while (i < b.size() && b[i] <= pos) ++i;
            const int e = b[std::min(i, b.size() - 1)];
            // Later harmonics overwrite g, so the highest one not classed as noise decides. With
            // f0 200, binHz 21.5 and H 10, harmonic 3 falls on bin 28 and gives 33, or its
            // region's end if lower.
            g = static_cast<int>(std::min<long>(std::lrint(pos + H / 2), e));
        }
    } else if (s.forcedPartials && f0 == 0) {
        return 0.0f;
    }
    voicedCentroid = H * delta + f0;
    if (limit < firstSinBin) return 0.0f;

    sinAmp.resize(a.size());
    for (int k = 0; k < a.size(); ++k) sinAmp[k] = k < nb && c[k] == SNPeakClasses::cSinusoid ? a[k] : 0.0f;

    const int W = static_cast<int>(std::lrint(s.bandFactor * H));
    int lo = minima[0] == maxima[0] && minima.size() > 1 ? minima[1] : minima[0];
    int hi = lo + W;
    const int N = s.fftSize;
    const int k1 = static_cast<int>(s.f1 * N * s.samplePeriod);
    const int k2 = static_cast<int>(s.f2 * N * s.samplePeriod);
    // When k1 equals k2 this slope is infinite but unused: any m above k1 has already left the
    // loop.
    const float sigma = (1.0f - s.baseRatio) / static_cast<float>(k2 - k1);
    const int step = std::max(1, static_cast<int>(std::lrint(2 * H)));
    float V = 0;
    int j = 0;
    for (; hi < nb - 1; lo += step, hi += step) {
        float sinSum = 0, sum = 0;
        for (int k = lo; k <= hi; ++k) {
            sinSum += sinAmp[k];
            sum += a[k];
        }
        float X = sinSum / sum;
        // Rescales the share so that v maps to 0 and 1 stays 1: with v 0.2, a share of 0.6 becomes
        // 0.5. A silent band's 0/0 ends as 0.
        X = std::max(0.0f, (X - v) / (1.0f - v));
        if (std::isnan(X)) X = 0.0f;
        const int m = (lo + hi) / 2;
        if (m > k2) break;
        const float T = m > k1 ? s.baseRatio + static_cast<float>(m - k1) * sigma : s.baseRatio;
        if (X >= T) {
            // j carries over between bands, so a voiced band also takes in peaks that earlier,
            // unvoiced bands passed over.
            for (; j < maxima.size() && maxima[j] < hi; ++j)
                if (sinAmp[maxima[j]] > 0 && j + 1 < minima.size()) V = static_cast<float>(minima[j + 1]) * delta;
        }
    }
    forcedVuf = static_cast<float>(g) * delta;
    return std::max(forcedVuf, V);
}
