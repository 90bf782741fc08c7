#pragma once
// PeakSLInfo2: the sinusoidal peak estimator of one analysis track and window.
//
// It does two jobs for the peak operations:
//  - estimates frequency, amplitude, phase and frequency slope of one sinusoid from the three
//    spectrum bins around a magnitude maximum (quadratic interpolation of log-magnitude and
//    phase, extended to linear amplitude and frequency modulation, with a bias correction fitted
//    for the window type);
//  - gives the complex spectrum of a windowed linear chirp of any slope at any fractional bin
//    position, from slope tables computed once, so that a peak can be synthesised or subtracted.
//
// One estimator exists per track and per window of that track's window bank; Globals owns them
// (peakInfos). The analysers and the synthesis modules create and init() the entry they need
// while they connect; afterwards it is only read, from every part thread.

#include <complex>
#include <vector>

#include "windows.h"
#include "zorevi.h"

struct fft_list_s;

template <class T>
class PeakSLInfo2 {
public:
    using Complex = zorevi::cplx<T>;
    using ComplexRange = zorevi::Container::VectorRange<Complex>;

    PeakSLInfo2() = default;
    PeakSLInfo2(const PeakSLInfo2&) = delete;
    PeakSLInfo2& operator=(const PeakSLInfo2&) = delete;

    // Builds the slope tables for a window of L = window.size() samples.
    // fftSize (N') is the estimator's FFT size, oversampling (b) its zero-padding over the analysis
    // FFT (N = N' / b); slopes (S) entries are computed for slopes 0 .. maxSlope (in bins of
    // frequency change over the window length). Nothing happens when the tables already match;
    // a different N' on a built estimator raises zorevi::error. windowParam: the Gaussian's
    // parameter (callers pass 0). plans: FFT plan list, or null for the shared plans.
    void init(const zorevi::Container::ZorEVIVectorDC<float>& window, int fftSize, int oversampling,
              lf_WindowType type, int slopes, double maxSlope, double windowParam, fft_list_s* plans);
    // Selects the bias-correction coefficients of a window type; zorevi::error for windows without
    // a fitted correction (everything but hanning, hamming, blackman and Gaussians of 7, 8, 9).
    void initBiasCorrection(lf_WindowType type, double param);

    // Estimate from the natural-log magnitudes ym1, y0, yp1 and phases pm1, p0, pp1 of bins k-1,
    // k, k+1 of the analysis spectrum: freq in cycles per sample, phase (wrapped) at the window
    // centre, amp linear, slope in bins per window length.
    void getAbeSmithEst(double ym1, double y0, double yp1, double pm1, double p0, double pp1, int k, double& freq,
                        double& phase, double& amp, double& slope) const;
    // The core estimate from the log-magnitude parabola a x^2 + b x + m0 and the phase parabola
    // d x^2 + e x + f over the radian frequency offset x; g scales the offset in the corrections.
    void abesmith(double a, double b, double m0, double d, double e, double f, double g, double& amp, double& dw,
                  double& K, double& phase) const;

    // The spectrum of a unit sinusoid of slope x at relative bins first..last (out holds
    // last - first + 1 values) around a peak on a whole bin, or offset by frac (|frac| <= 0.5)
    // bins. Table bins outside the computed half spectrum read as zero.
    void getPeakCplx(double x, int first, int last, ComplexRange out) const;
    void getPeakCplx(double x, double frac, int first, int last, ComplexRange out) const;

    // A unit linear chirp of centre frequency a quarter of the sample rate, centred on the
    // middle sample, whose phase curvature is x * pi / (n - 1) (n = chirp.size()).
    static void fmlinnt(double x, zorevi::Container::ZorEVIVectorDC<std::complex<double>>& chirp);

    // Read-only views for the callers and the tests.
    int windowSize() const { return mWinSize; }
    int windowType() const { return mWinType; }
    int oversampling() const { return mOversampling; }
    int centreBin() const { return mCentreBin; }
    int tableCount() const { return static_cast<int>(mSlopeTable.size()); }
    double slopeStep() const { return mSlopeStep; }
    double maxSlope() const { return mMaxSlope; }
    const zorevi::Container::ZorEVIVectorDC<double>& biasCoefficients() const { return mBiasC; }
    const zorevi::Container::ZorEVIVectorDC<Complex>& slopeTable(int i) const { return mSlopeTable[i]; }

private:
    // The table value at table bin m of slope position g (interpolated between entries).
    Complex slopeValue(double g, int m) const;

    int mCentreBin = 0;  // table bin of the chirp's centre frequency: N' / 4
    zorevi::Container::ZorEVIVectorDC<std::complex<double>> mFftBuf;
    zorevi::Container::ZorEVIVectorDC<std::complex<double>> mChirp;
    std::vector<zorevi::Container::ZorEVIVectorDC<Complex>> mSlopeTable;  // N'/2 + 1 bins each
    double mSlopeStep = 0;
    double mMaxSlope = 0;
    int mTableOffset = 0;
    zorevi::Container::ZorEVIVectorDC<double> mBiasC;  // c0 .. c8, or empty (Gaussian)
    int mWinSize = 0;
    int mWinType = -1;
    int mOversampling = 1;
    double mBinRad = 0;  // 2 pi / N, N the analysis FFT size
};

extern template class PeakSLInfo2<float>;

class Globals;
class ParametresAnalyseur;

// The estimator of window windowIndex of a track's window bank (built already) for an analysis
// FFT of fftSize, created and initialised under the track's window lock when absent: zero-padded
// by b = max(1, zp / (fftSize / L)) (zp the analysis record's padding factor, L the window
// length) with the record's slope count and maximum slope. Called while modules connect.
PeakSLInfo2<float>& acquirePeakEstimator(Globals& globals, int track, int windowIndex, int fftSize,
                                         const ParametresAnalyseur& params);

const char* version_peak_estimator();
