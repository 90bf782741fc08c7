// Peak shifting for a transposition in the spectral domain.

#include <algorithm>
#include <cmath>
#include <complex>

#include "frames/data_frame_ana.h"
#include "peaks/peak_estimator.h"
#include "peaks/peak_processor.h"
#include "peaks/sinusoid_params.h"
#include "tmx/exceptions.h"

// Transposes a frame by moving whole peak regions along the frequency axis. Each peak's frequency
// is multiplied by a transposition factor and the move is split into a whole number of bins and a
// fraction. Scaled bins are written at their source positions in the member spectra, while the
// whole-bin move goes into the header's shift map, so the two results must be read together. Noise
// regions are only scaled, sinusoids are modelled again at the fractional offset, and restarted
// peaks are interpolated and rotated in phase. Frequencies and phase locks are adjusted to match.
const char* version_peak_shifting() { return "peak_shifting 1.0"; }

// The output spectra are neither sized nor cleared here. Their sizes bound the writes, and bins of
// dropped peaks keep what they held.
void PeakProcessor::shiftPeaksAS(DataFrameAna& frame, const PeakSLInfo2<float>& estimator, float meanTransp,
                                 float endTransp, float noiseGain, float sinGain, bool useResidual,
                                 const zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl>& mask) {
    using Complex = zorevi::cplx<float>;
    auto& h = frame.fhead;
    if (!h.mHasExt) h.throwError("PeakProcessor::shiftPeaksAS", "cannot retrieve extended header info\n");
    const int n = frame.mAmp.size();
    auto& map = h.mvBinShift;
    map.resize(n);
    // The default shift sends a bin to the last one: with n = 513, bin 100 gets 412 and lands on
    // 512. Bins of peaks that are dropped or clipped keep this value.
    for (int k = 0; k < n; ++k) map[k] = n - 1 - k;
    if (n > 0) map[0] = 0;
    const auto& restartFlags = frame.mTransBins;
    const bool hasRestart = !restartFlags.empty();
    if (hasRestart && (h.mEnvCoefKind != 1 || h.mvEnvCoefs.size() < 4))
        throw tmx_2_99_122::InternalError("PeakProcessor::shiftPeaksAS::incoherent restart info\n", -1);
    // Without a separate residual, the remainder of a sinusoid follows the sinusoid gain, which
    // makes gres equal to g below.
    const float gr = useResidual ? noiseGain : sinGain;

    const int N = mFftSize;
    const int half = N / 2;
    const auto& X = frame.mvOriCplx;
    // Bin k of the analysis spectrum, the packed DC/Nyquist pair and the mirrored bins unpacked.
    auto xAt = [&](int k) -> Complex {
        if (X.empty()) return Complex();
        if (k < 0) k = -k;
        if (k > half) {
            const int m = 2 * half - k;
            return m > 0 && m < X.size() ? std::conj(X[m]) : Complex();
        }
        // X[0] carries DC in its real part and Nyquist in its imaginary part, so each is returned
        // as a real value of its own.
        if (k == 0) return Complex(X[0].real(), 0.0f);
        if (k == half) return Complex(X[0].imag(), 0.0f);
        return k < X.size() ? X[k] : Complex();
    };
    auto& Y = mShiftedCplx;
    auto& Z = mShiftedSinCplx;
    const auto& S = h.mvSinCplx;
    const bool weights = mUseTransients && !mTransientWeight.empty();
    auto weight = [&](int k) { return k < mTransientWeight.size() ? mTransientWeight[k] : 0.0f; };
    const float restartFac = mCurRestartAmpFac, relaxTo = mCurRelaxTo;
    const double hop = h.mHop;
    const int w = std::max(h.mWindowLength, 1);
    const float norm = h.mAmpScale;
    const auto& classes = frame.mBinClass;
    const auto& maxima = frame.mPeakBins;
    const auto& bounds = frame.mRegionBounds2;
    const int peaks = std::min(maxima.size(), bounds.size() - 1);
    const int cached = frame.mvPeakPar1.size();
    // Time in samples over which a restarted peak accumulates the phase of its frequency shift.
    const float T = hasRestart ? h.mvEnvCoefs[1] : 0.0f;

    for (int i = 0; i < peaks; ++i) {
        const int p = maxima[i];
        const int a = bounds[i], b = bounds[i + 1];
        const bool restart = hasRestart && p < restartFlags.size() && restartFlags[p];
        const int cls = p < classes.size() ? classes[p] : 0;
        // Restarted, masked and class 0 peaks get no sinusoidal estimate; f then enters
        // fixSinParFreq as -1.
        const bool use = !restart && cls != 0 && !(!mask.empty() && p < mask.size() && mask[p]);
        double f = -1, A = 0, phi = 0, psi = 0;
        bool sinusoidal;
        if (i < cached && use) {
            f = frame.mvPeakPar1[i];
            A = frame.mvPeakPar2[i];
            phi = frame.mvPeakPar3[i];
            psi = frame.mvPeakPar4[i];
            sinusoidal = A > 0;
        } else {
            if (use) estimateSinusoidalParams(frame, estimator, i, f, A, phi, psi);
            sinusoidal = fixSinParFreq(frame, use, i, f, phi, psi);
        }
        const double tau = sinusoidal ? endTransp : meanTransp;
        // Frequencies are in cycles per sample, so 0.5 is Nyquist: f = 0.3 with tau = 2 gives 0.6
        // and the peak is dropped. Later peaks are still tried, as tau can differ from peak to
        // peak.
        if (f * tau > 0.5) {
            if (static_cast<float>(p * tau) > static_cast<float>(n) || i == peaks - 1) break;
            continue;
        }
        const double fb = N * f;
        // For fb = 100.37 and tau = 1.5 the target is 150.555, so s is 50 and delta 0.185.
        // Rounding bounds delta by 0.5; the check below leaves a small margin for rounding error.
        const int s = static_cast<int>(std::nearbyint(fb * tau - fb));
        const double delta = (fb * tau - s) - fb;
        if (std::fabs(delta) > 0.5001)
            throw tmx_2_99_122::InternalError("shiftPeakAS::deltabin out of range (> 0.5)", -1);
        const double df = f * tau - f;
        const float g0 = static_cast<float>(cls & 63) / 63.0f;
        const float g = g0 * sinGain + (1 - g0) * noiseGain;
        // With class 21, sinGain 0 and noiseGain 1, g is about 0.667; gres is 1 with a separate
        // residual and 0.667 without.
        const float gres = g0 * gr + (1 - g0) * noiseGain;
        const bool sinRef = !S.empty() && p < S.size() && std::norm(S[p]) > 0;

        if (!restart) {
            if (a + s > half || (b - 1) + s < 0) continue;
            // Clips the region so that k + s stays within 0 to half. With half = 512 and s = 10,
            // bins above 502 are dropped.
            const int lo = std::max(a, -s), hi = std::min(b - 1, half - s);
            for (int k = lo; k <= hi && k < n; ++k) map[k] = s;
            double psiNew = psi;
            if (!sinusoidal) {
                for (int k = lo; k <= hi && k < Y.size(); ++k) {
                    const float fac = weights ? ((1 - weight(k)) + weight(k) * restartFac) * relaxTo * noiseGain
                                              : noiseGain;
                    Y[k] = xAt(k) * fac;
                    if (sinRef && k < Z.size()) Z[k] = xAt(k);
                }
            } else {
                const bool stored = !frame.mvOriCplx_Sin.empty() && !frame.mvCplxAux.empty();
                if (!stored)
                    getCplxPeakForSlope(frame, estimator, phi, psi, fb, a, b - 1, mShiftWorkA, static_cast<float>(A), w,
                                        norm);
                if (std::fabs(hop) > 2.220446049250313e-16)
                    psiNew = psi * meanTransp + ((tau - meanTransp) * f / (0.5 * hop)) * w;
                // The new model takes up the fraction delta, while the residual moves by whole
                // bins only.
                getCplxPeakForSlope(frame, estimator, phi, psiNew, fb + delta, a, b - 1, mShiftWorkB,
                                    static_cast<float>(A), w, norm);
                // Scales the reference spectrum to the amplitude ratio at the peak; the floor
                // guards against an empty bin.
                const float xs = sinRef ? std::abs(S[p]) / std::max(std::abs(xAt(p)), 1e-30f) : 0.0f;
                for (int k = lo; k <= hi && k < Y.size(); ++k) {
                    const Complex M = stored ? (k < frame.mvOriCplx_Sin.size() ? frame.mvOriCplx_Sin[k] : Complex())
                                             : mShiftWorkA[k - a];
                    const Complex R = stored ? (k < frame.mvCplxAux.size() ? frame.mvCplxAux[k] : Complex()) : xAt(k) - M;
                    const Complex Mn = mShiftWorkB[k - a];
                    if (weights) {
                        const float r = weight(k);
                        Y[k] = Mn * ((1 - r) * g * relaxTo + r * restartFac) + R * ((1 - r) * gres * relaxTo + r * restartFac);
                    } else {
                        Y[k] = Mn * g + R * gres;
                    }
                    if (sinRef && k < Z.size()) Z[k] = (Mn + R) * xs;
                }
            }
            // Removes the glide's share from the frequency move. In the slope example with psi =
            // 0, df is 0.001 and the correction 0.008 * 256 / 2048 = 0.001, so the move is 0, as a
            // mean transposition of 1 requires.
            const float move = static_cast<float>((df - (psiNew - psi) * hop / (2.0 * w)) * mSampleRate);
            for (int k = lo; k <= hi && k < frame.mFre.size(); ++k) frame.mFre[k] += move;
        } else {
            // Interpolation reads one neighbour, so the range shrinks by a bin on that side to
            // keep the neighbour's target within 0 to half too.
            const int hi = std::min(b - 1, half - s - (delta < 0 ? 1 : 0));
            const int lo = std::max(a, (delta > 0 ? 1 : 0) - s);
            if (hi < lo) continue;
            for (int k = lo; k <= hi && k < n; ++k) map[k] = s;
            const float theta = static_cast<float>(df * 2 * M_PI * T);
            const Complex rot(std::cos(theta), std::sin(theta));
            const float d = static_cast<float>(delta);
            for (int j = lo; j <= hi && j < Y.size(); ++j) {
                Complex P = xAt(j);
                // Linear interpolation moves the content by the fraction: d = 0.25 takes 0.75 of
                // bin j and 0.25 of the bin below, a negative d the bin above.
                if (d > 0) P = xAt(j) * (1 - d) + xAt(j - 1) * d;
                else if (d < 0) P = xAt(j) * (1 + d) - xAt(j + 1) * d;
                P *= rot;
                // Without weights a restarted peak gets restartFac alone, whatever its degree.
                Y[j] = weights ? P * (weight(j) * restartFac + (1 - weight(j)) * g * relaxTo) : P * restartFac;
                if (sinRef && j < Z.size()) Z[j] = P;
            }
            const float move = static_cast<float>(df * mSampleRate);
            for (int k = lo; k <= hi && k < frame.mFre.size(); ++k) frame.mFre[k] += move;
        }
    }

    const float sg = std::fabs(sinGain), ng = std::fabs(noiseGain);
    if (ng > sg && sg / ng < 0.7f) {
        // Truncated to an integer: sinGain 0.25, noiseGain 1, N = 1024 and w = 512 give 1.5, so
        // codes beyond 1 are cleared over the whole frame.
        const int L = static_cast<int>(sg * 3.0f * N / (ng * w));
        for (auto& code : frame.mPhaseLock)
            if (std::abs(code) > L) code = 0;
    }
}
