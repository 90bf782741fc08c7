// Sinusoid/noise classification of the peaks of a frame and the frame's sinusoid spectrum.

#include "peaks/sin_classify.h"

#include <algorithm>

#include "frames/data_frame_ana.h"
#include "peaks/sin_thresholds.h"

// Grades the peaks of a frame into one class byte per bin, and copies the bins classed as
// sinusoidal into a separate spectrum. The first step writes to the caller's vectors, whereas the
// second reads frame.mBinClass, so that must be filled before storeSinusoidSpectrum runs.
const char* version_sin_classify() { return "sin_classify 1.0"; }

void classifySinusoidsNew(const DataFrameAna& frame, float bthresh, float fadeWidth,
                          zorevi::Container::ZorEVIVectorDC<std::uint8_t>& classes, int& firstSinBin, float& sinEnergy,
                          zorevi::Container::ZorEVIVectorDC<int>& bounds) {
    firstSinBin = -1;
    sinEnergy = 0.0f;
    if (frame.fhead.mEndOfStream) return;
    const auto& a = frame.mAmp;
    const int bins = a.size();
    classes.assign(bins, SNPeakClasses::cNoise);
    if (bins == 0) ZOREVI_THROW("min/max_elem called for empty vector \n");
    float A = a[0];
    for (int k = 1; k < bins; ++k) A = std::max(A, a[k]);
    // The floor is about 1.2e-9 of the largest amplitude: with a maximum of 8 it is 9.5e-9, and a
    // peak of 2e-9 is noise whatever its shape.
    const float P = static_cast<float>(static_cast<double>(A * 1.1920929e-7f) * 0.01);

    const auto& maxima = frame.mPeakBins;
    const auto& minima = frame.mRegionBounds;
    const int count = std::min(maxima.size(), minima.size() - 1);
    const int j0 = bins > 2 && a[1] > a[2] ? 1 : 0;
    // The loop reads bounds[j + 1], so count + 1 boundaries are needed; otherwise the bins stay
    // noise.
    if (j0 >= count || bounds.size() < count + 1) return;
    // 62.9 truncates to at most 62, which keeps graded peaks apart from 63; half the fade width
    // gives 31. With a width of 0 the scale is not used, since d is then positive and never below
    // the width.
    const float scale = static_cast<float>(62.9 / static_cast<double>(fadeWidth));

    bool previousSinusoid = false;
    for (int j = j0; j < count; ++j) {
        const float p = a[maxima[j]];
        bool sinusoid = false;
        float nbd = 0.0f;
        if (!(p < P)) {
            nbd = peakNBD(a, minima[j], std::min(minima[j + 1], bins - 1), p);
            sinusoid = bthresh > nbd;
        }
        if (sinusoid) {
            // Takes back a shared minimum that was given to the left region, unless a sinusoid
            // there has already claimed it.
            if (classes[minima[j]] == SNPeakClasses::cNoise && bounds[j] > minima[j]) --bounds[j];
            if (firstSinBin < 0) firstSinBin = bounds[j];
            const float d = bthresh - nbd;
            const auto value = static_cast<std::uint8_t>(fadeWidth > d ? static_cast<int>(d * scale)
                                                                          : static_cast<int>(SNPeakClasses::cSinusoid));
            for (int k = std::max(bounds[j], 0); k < std::min(bounds[j + 1], bins); ++k) classes[k] = value;
            sinEnergy += p * p;
            previousSinusoid = true;
        } else {
            // The reverse case: the noise region gives its first bin to the sinusoid on its left.
            // With the minimum at bin 5, bin 5 copies the class of bin 4 and the region starts at
            // 6.
            if (previousSinusoid && bounds[j] == minima[j] && bounds[j] < maxima[j] && bounds[j] > 0) {
                classes[bounds[j]] = classes[bounds[j] - 1];
                ++bounds[j];
            }
            previousSinusoid = false;
        }
    }
}

void storeSinusoidSpectrum(DataFrameAna& frame) {
    const auto& X = frame.mvOriCplx;
    if (X.empty()) return;
    const auto& c = frame.mBinClass;
    auto& h = frame.fhead;
    h.mSinCplxRef = -1;
    const int bins = frame.mAmp.size();
    h.mvSinCplx.resize(bins);
    for (int k = 0; k < bins; ++k) h.mvSinCplx[k] = zorevi::cplx<float>();
    // The complex spectrum can be shorter than mAmp; bins past its end stay zero.
    const int n = std::min(X.size(), bins);
    for (int k = 0; k < n; ++k)
        if (k < c.size() && c[k] != SNPeakClasses::cNoise) h.mvSinCplx[k] = X[k];
    for (int k = X.size() - 1; k >= 0; --k)
        if (k < c.size() && c[k] != SNPeakClasses::cNoise) {
            h.mLastClassBin = k;
            break;
        }
}
