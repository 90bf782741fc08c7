// The sinusoidal peak estimator: slope tables of windowed chirps and the bias-corrected
// three-bin estimate.

#include "peaks/peak_estimator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>

#include "fft_convert.h"
#include "fft_interface.h"
#include "globals/globals.h"
#include "peaks/peak_phase.h"

const char* version_peak_estimator() { return "peak_estimator 1.0"; }

void deletePeakSLInfo2(PeakSLInfo2<float>* info) { delete info; }

namespace {
// The argument is narrowed to float first, so a wrapped phase carries no more than float
// precision.
double peakEstWrap(double x) { return peakWrapPhase(static_cast<float>(x)); }

// Bias-correction coefficients c0 .. c8 of the windows with a fitted correction.
constexpr double kPeakEstBiasHanning[9] = {0.995354, 0.169257, 1.393056, 0.442406, -0.71798,
                                          -0.25162, 0.177511, 0.15812,  -0.503299};
constexpr double kPeakEstBiasHamming[9] = {0.995258, 0.132051, 1.28509, 0.343335, -0.779015,
                                          -0.234583, 0.186698, 0.197343, -0.502182};
constexpr double kPeakEstBiasBlackman[9] = {0.997809, 0.103745, 1.210194, 0.230884, -0.826779,
                                           -0.24622, 0.202421, 0.183014, -0.499939};
}  // namespace

// Fills chirp with a unit-amplitude sweep centred on the middle of the window. The linear term
// advances a quarter turn per sample, which puts the peak at a quarter of the FFT size; the
// quadratic term lowers the frequency by x cycles per sample from the first sample to the last.
// For n = 5 and x = 0 the values are -1, -i, 1, i, -1.
template <class T>
void PeakSLInfo2<T>::fmlinnt(double x, zorevi::Container::ZorEVIVectorDC<std::complex<double>>& chirp) {
    const int n = chirp.size();
    if (n <= 0) return;
    const double c = (n - 1) / 2.0;
    // A single sample has no sweep, and n - 1 would be a zero divisor.
    const double r = n > 1 ? x * std::numbers::pi / (n - 1) : 0.0;
    for (int m = 0; m < n; ++m) {
        const double d = m - c;
        const double theta = d * std::numbers::pi / 2 - r * d * d;
        chirp[m] = std::complex<double>(std::cos(theta), std::sin(theta));
    }
}

template <class T>
void PeakSLInfo2<T>::initBiasCorrection(lf_WindowType type, double param) {
    if (type == mWinType) return;
    mWinType = type;
    const double* c = nullptr;
    switch (type) {
        case lf_hanning: c = kPeakEstBiasHanning; break;
        case lf_hamming: c = kPeakEstBiasHamming; break;
        case lf_blackman: c = kPeakEstBiasBlackman; break;
        case lf_gauss:
            if (std::fabs(param - 7) < 0.1 || std::fabs(param - 8) < 0.1 || std::fabs(param - 9) < 0.1) {
                // An empty coefficient list makes abesmith take its uncorrected formulas, which
                // hold for a Gaussian window as they stand.
                mBiasC.clear();
                return;
            } else {
                char text[512];
                std::snprintf(text, sizeof text,
                              "PeakSLInfo2::initBiasCorrection :: Error ::gaussian window with parameter %f is not "
                              "supported for this analysis mode\n",
                              param);
                throw zorevi::error(std::string(text));
            }
        default:
            mBiasC.clear();
            throw zorevi::error(std::string(
                "PeakSLInfo2:: initBiasCorrection :: Error ::selected window type is not supported for this anaysis "
                "mode\n"));
    }
    // abesmith applies the correction only when it finds exactly nine coefficients.
    mBiasC.assign(c, c + 9);
}

template <class T>
void PeakSLInfo2<T>::init(const zorevi::Container::ZorEVIVectorDC<float>& window, int fftSize, int oversampling,
                          lf_WindowType type, int slopes, double maxSlope, double windowParam, fft_list_s* plans) {
    const int L = window.size();
    mOversampling = oversampling;
    // fftSize already includes the oversampling, so this is the spacing of the analysis bins in
    // radians per sample: 2 * 2 pi / 2048 equals 2 pi / 1024.
    mBinRad = oversampling * 2 * std::numbers::pi / fftSize;
    // An entry holds fftSize / 2 + 1 bins, so the FFT size can be recovered from its length: 1025
    // bins mean 2048. With the same window length, type, slope limit and FFT size the table is
    // kept.
    const bool built = !mSlopeTable.empty() && !mSlopeTable[0].empty();
    if (mSlopeStep != 0 && L == mWinSize && type == mWinType && maxSlope == mMaxSlope && built &&
        fftSize == 2 * mSlopeTable[0].size() - 2)
        return;
    // Once built, a table stays tied to its FFT size; another window or slope limit may replace
    // the contents, but another size is refused.
    if (built && 2 * mSlopeTable[0].size() != fftSize + 2) {
        std::fprintf(stderr, "fftSize %d  window.size() %d windowType %d \n", fftSize, L, static_cast<int>(type));
        throw zorevi::error(std::string("PeakSLInfo2::init:: reinit of fftSize  should not happen \n"));
    }
    mMaxSlope = std::fabs(maxSlope);
    mWinSize = L;
    initBiasCorrection(type, windowParam);
    // Matches the quarter turn per sample that fmlinnt puts into the chirp, so bin offsets of the
    // peak are counted from here. It leaves room for bins on both sides within the stored half
    // spectrum.
    mCentreBin = fftSize / 4;
    // A table needs at least one entry (a slope count below 1 would divide by zero).
    const int S = slopes < 1 ? 1 : slopes;
    mSlopeTable.resize(static_cast<std::size_t>(S));
    mTableOffset = 0;

    // Dividing by the window sum gives the unswept entry a magnitude of 1 at the centre bin.
    float W = 0;
    for (int m = 0; m < L; ++m) W += window[m];
    mFftBuf.assign(fftSize, {});
    mChirp.assign(L, {});
    // Entries cover 0 up to one step below the limit: a limit of 4 with 8 slopes gives a step of
    // 0.5 and a last entry at 3.5.
    mSlopeStep = mMaxSlope / S;
    // With a slope limit of 0 only entry 0 is filled, and getPeakCplx then reads just that one.
    const int count = mSlopeStep == 0 ? 1 : S;
    const int half = fftSize / 2 + 1;
    for (int i = 0; i < count; ++i) {
        // Dividing by L means table slopes are counted in units of 1 / L cycles per sample of
        // sweep across the window.
        fmlinnt(i * mSlopeStep / L, mChirp);
        for (int m = 0; m < fftSize; ++m)
            mFftBuf[m] = m < L ? mChirp[m] * static_cast<double>(window[m]) / static_cast<double>(W)
                               : std::complex<double>();
        if (!libfft::complexfft(mFftBuf.data(), mFftBuf.data(), fftSize, 1, plans))
            throw zorevi::error(std::string("fft_vec:: Error in complexfft"));
        // std::complex<double> may be accessed as pairs of real and imaginary parts, so half bins
        // span 2 * half doubles.
        double* pairs = reinterpret_cast<double*>(mFftBuf.data());
        libfft::phdetrendc(pairs, pairs + 2 * half, pairs, L, fftSize, 1);
        auto& entry = mSlopeTable[static_cast<std::size_t>(i)];
        entry.resize(half);
        for (int k = 0; k < half; ++k)
            entry[k] = Complex(static_cast<T>(mFftBuf[k].real()), static_cast<T>(mFftBuf[k].imag()));
    }
}

// Treats log amplitude (a, b, m0) and phase (d, e, f) as parabolas over the frequency offset from
// the middle bin and derives the peak's amplitude, offset dw, chirp rate K and phase. These are
// the relations of a Gaussian window with a linear sweep; the fitted coefficients adapt them to
// other windows.
template <class T>
void PeakSLInfo2<T>::abesmith(double a, double b, double m0, double d, double e, double f, double g, double& amp,
                              double& dw, double& K, double& phase) const {
    // The limit is -2^-23. A flat or upward curve has no usable vertex and would make the
    // divisions below blow up, so the middle bin's own values are returned.
    if (a >= -1.0 / 8388608.0) {  // no concave maximum
        K = 0;
        amp = std::exp(m0);
        dw = 0;
        phase = f;
        return;
    }
    // The vertex of the amplitude parabola. As a is negative from here on, P is positive and can
    // be divided by.
    const double h = -b / (2 * a);
    const double D = 4 * (a * a + d * d);
    const double P = -a / D;
    const double R = -d / D;
    const double Q = (2 * d * h + e) * (-2 * P);
    const double Lv = a * h * h + b * h + m0;
    const double Pv = d * h * h + e * h + f;
    double t;
    if (mBiasC.size() == 9) {
        // The coefficients 1, 0, 1, 0, -1, -0.25, 0.25, 0.25, -0.5 would turn this branch into the
        // uncorrected one below, which shows what each fitted value adjusts.
        const double* c = mBiasC.data();
        const double G = g * h;
        const double U = (c[1] * G * G + c[0]) * Q;
        K = c[2] * R + c[3] * G * Q;
        amp = std::exp(Lv + c[5] * U * U / P + c[6] * std::log((K / P) * (K / P) + 1));
        dw = h + c[4] * U * K / P;
        t = Pv + c[7] * U * U * K / (P * P) + c[8] * std::atan(K / P);
    } else {
        K = R;
        amp = std::exp(Lv - Q * Q / (4 * P) + 0.25 * std::log((R / P) * (R / P) + 1));
        dw = h - R * Q / P;
        t = Pv + Q * Q * R / (4 * P * P) - 0.5 * std::atan(R / P);
    }
    phase = peakEstWrap(t);
}

template <class T>
void PeakSLInfo2<T>::getAbeSmithEst(double ym1, double y0, double yp1, double pm1, double p0, double pp1, int k,
                                    double& freq, double& phase, double& amp, double& slope) const {
    const double wb = mBinRad;
    // Moves the neighbours' phases next to p0, so a jump of a whole turn between bins does not
    // bend the phase parabola.
    const double pm = peakEstWrap(pm1 - p0) + p0;
    const double pp = peakEstWrap(pp1 - p0) + p0;
    double dw = 0, K = 0;
    // Second and first differences of three bins give the parabola's terms, scaled from bins to
    // radians. With wb = 1, log amplitudes -2, 0, -1 give a = -1.5 and b = 0.5, so the vertex lies
    // 0.167 towards the larger neighbour.
    abesmith((ym1 + yp1 - 2 * y0) / 2 / (wb * wb), (yp1 - ym1) / 2 / wb, y0, (pm + pp - 2 * p0) / 2 / (wb * wb),
             (pp - pm) / 2 / wb, p0, 1.0, amp, dw, K, phase);
    // The frequency changes by 2K radians per sample squared; this is the change over the whole
    // window in cycles per sample.
    slope = mWinSize * 2 * K / (2 * std::numbers::pi);
    const int tableLength = mSlopeTable.empty() ? 0 : mSlopeTable[0].size();
    // Recovers the analysis FFT size from the table, so init must have run before. With 1025 bins
    // and oversampling 2, N is 1024, and a peak at k = 100 with an offset of 0.25 bin gives freq =
    // 100.25 / 1024.
    const int N = (2 * tableLength - 2) / mOversampling;
    freq = (k + dw / wb) / N;
}

template <class T>
typename PeakSLInfo2<T>::Complex PeakSLInfo2<T>::slopeValue(double g, int m) const {
    const int S = static_cast<int>(mSlopeTable.size());
    auto at = [&](int entry) -> Complex {
        const auto& t = mSlopeTable[static_cast<std::size_t>(entry)];
        return m >= 0 && m < t.size() ? t[m] : Complex();
    };
    const int lo = static_cast<int>(std::floor(g));
    const int hi = static_cast<int>(std::ceil(g));
    // Slopes past the last entry use that entry unchanged. This also keeps hi from indexing beyond
    // the table.
    if (hi >= S) return at(S - 1);
    if (lo == hi) return at(lo);
    return at(hi) * static_cast<T>(g - lo) + at(lo) * static_cast<T>(hi - g);
}

template <class T>
void PeakSLInfo2<T>::getPeakCplx(double x, int first, int last, ComplexRange out) const {
    if (mSlopeTable.empty()) return;
    const double g = mSlopeStep > 0 ? std::fabs(x) / mSlopeStep : 0.0;
    const int b = mOversampling;
    // At most out.size() values are written; entries of out beyond the requested bins keep their
    // contents.
    const int n = std::min(last - first + 1, out.size());
    for (int j = 0; j < n; ++j) {
        // One analysis bin is b table bins: with a centre of 512 and b = 2, offsets -1, 0 and 1
        // read bins 510, 512 and 514.
        const Complex v = slopeValue(g, (first + j) * b + mCentreBin);
        // The table holds falling sweeps only. For a symmetric window the rising sweep has the
        // conjugate spectrum, so one table serves both signs.
        out[j] = x >= 0 ? std::conj(v) : v;
    }
}

template <class T>
void PeakSLInfo2<T>::getPeakCplx(double x, double frac, int first, int last, ComplexRange out) const {
    if (mSlopeTable.empty()) return;
    const double g = mSlopeStep > 0 ? std::fabs(x) / mSlopeStep : 0.0;
    const int b = mOversampling;
    const double u = b * frac;
    // Splits the shift into whole table bins s and a rest r between -0.5 and 0.5. For b = 2 and
    // frac = 0.3, u is 0.6, s is 1 and r is -0.4.
    const double s = std::rint(u);
    const double r = u - s;
    // Points at the lower of the two table bins to be mixed. A positive r moves the position below
    // the rounded bin, hence the extra step down; in the branches below the weights therefore swap
    // roles.
    const int start = first * b + mCentreBin - static_cast<int>(s) - (r > 0 ? 1 : 0);
    const int n = std::min(last - first + 1, out.size());
    const T rt = static_cast<T>(r);
    for (int j = 0; j < n; ++j) {
        const int m = start + j * b;
        Complex v;
        if (r > 0)
            v = slopeValue(g, m + 1) * (T(1) - rt) + slopeValue(g, m) * rt;
        else if (r < 0)
            v = slopeValue(g, m + 1) * (-rt) + slopeValue(g, m) * (T(1) + rt);
        else
            v = slopeValue(g, m);
        out[j] = x >= 0 ? std::conj(v) : v;
    }
}

template class PeakSLInfo2<float>;

PeakSLInfo2<float>& acquirePeakEstimator(Globals& globals, int track, int windowIndex, int fftSize,
                                         const ParametresAnalyseur& params) {
    // Held until the return, so two threads of one track cannot both build the same estimator. The
    // list is resized under it as well.
    std::lock_guard<std::mutex> lock(globals.windowMutex[track]);
    auto& list = globals.peakInfos[track];
    if (static_cast<int>(list.size()) <= windowIndex) list.resize(static_cast<std::size_t>(windowIndex) + 1, nullptr);
    // A reference to the list's slot, so the assignment below stores the new estimator. It is
    // taken after the resize, which could move the slots.
    PeakSLInfo2<float>*& info = list[static_cast<std::size_t>(windowIndex)];
    // fftSize and params count only when the estimator is first built; later calls for the same
    // track and window return the existing one.
    if (!info) {
        const SWindow& window = globals.windowBank[track].at(static_cast<std::size_t>(windowIndex));
        const int L = window.size();
        const int ratio = L > 0 ? fftSize / L : 0;
        const int zp = params.vuPeakSlLenFactor;
        // Adds only the padding the analysis FFT does not already have: with fftSize 4096, a
        // window of 1024 and zp = 8, ratio is 4 and b is 2. The lower bound of 1 covers zp smaller
        // than ratio.
        const int b = std::max(1, ratio > 0 ? zp / ratio : zp);
        // If init throws, the unfinished object is freed and the slot stays null. Only after
        // success does release hand the raw pointer to the list.
        auto made = std::make_unique<PeakSLInfo2<float>>();
        made->init(window.mWindow, fftSize * b, b, window.mType, params.vuPeakSlNumSlopes, params.vuPeakSlMaxSlope,
                   0.0, nullptr);
        info = made.release();
    }
    return *info;
}
