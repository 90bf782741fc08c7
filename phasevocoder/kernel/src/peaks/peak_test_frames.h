#pragma once
// Analysis frames for the peak tests, computed by a direct DFT of a closed-form signal: the
// spectrum of x windowed by w at bins 0 .. N/2, phases referred to the window centre (not
// normalised, as the analysis leaves it), with the frame's peaks, regions and window factors.

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "frames/data_frame_ana.h"
#include "spectral/minmax.h"
#include "window/tmx_window.h"

inline std::unique_ptr<DataFrameAna> peakTestFrame(const std::vector<double>& x, const SWindow& w, int N, double sr) {
    auto f = std::make_unique<DataFrameAna>(N + 2, AMPFREQPS, FloatAllocator());
    const int L = w.size();
    const double c = (L - 1) / 2.0;
    const int bins = N / 2 + 1;
    std::vector<std::complex<double>> X(static_cast<std::size_t>(bins));
    for (int k = 0; k < bins; ++k) {
        std::complex<double> s;
        for (int m = 0; m < L; ++m)
            s += x[static_cast<std::size_t>(m)] * static_cast<double>(w.mWindow[m]) *
                 std::polar(1.0, -2 * std::numbers::pi * k * (m - c) / N);
        X[static_cast<std::size_t>(k)] = s;
        f->mAmp[k] = static_cast<float>(std::abs(s));
        f->mPha[k] = static_cast<float>(std::arg(s));
        f->mFre[k] = static_cast<float>(k * sr / N);
    }
    f->mvOriCplx.resize(N / 2);
    f->mvOriCplx[0] = zorevi::cplx<float>(static_cast<float>(X[0].real()), static_cast<float>(X[N / 2].real()));
    for (int k = 1; k < N / 2; ++k)
        f->mvOriCplx[k] = zorevi::cplx<float>(static_cast<float>(X[static_cast<std::size_t>(k)].real()),
                                              static_cast<float>(X[static_cast<std::size_t>(k)].imag()));
    f->mOriCplxRefPos = 1;
    tmx_internal::getMinMaxLists(f->mAmp, f->mRegionBounds, f->mPeakBins);
    f->mRegionBounds2 = f->mRegionBounds;
    f->mPhaseLock.assign(bins, 0);
    f->fhead.mSampleRate = sr;
    f->fhead.mWindowLength = L;
    f->fhead.mAmpScale = w.normfact();
    f->mEnerNormFact = w.normfactEnergy();
    return f;
}

// The index of the peak whose maximum is bin k, or -1.
inline int peakTestPeakAt(const DataFrameAna& f, int k) {
    for (int i = 0; i < f.mPeakBins.size(); ++i)
        if (f.mPeakBins[i] == k) return i;
    return -1;
}
