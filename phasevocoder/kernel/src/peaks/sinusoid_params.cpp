// Sinusoidal parameter extraction: the estimate of every peak of an analysis frame, the frequency
// fix that keeps a peak inside its region, the synthesised spectrum of a peak and the split of
// the frame's spectrum into sinusoids and residual.

#include "peaks/sinusoid_params.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frames/data_frame_ana.h"
#include "peaks/peak_estimator.h"
#include "peaks/peak_phase.h"
#include "peaks/peak_processor.h"
#include "tmx/exceptions.h"

// Walks the peaks of a frame: a usable peak is estimated, its frequency checked against its
// region, and its synthesised spectrum written to mvOriCplx_Sin and subtracted from mvCplxAux. The
// check must follow the estimate, because it may replace frequency and phase and clear the slope
// before synthesis uses them. Peaks excluded by a restart, the noise class or the mask still pass
// the check to obtain a frequency, but are not synthesised.
const char* version_sinusoid_params() { return "sinusoid_params 1.0"; }

void estimateSinusoidalParams(const DataFrameAna& frame, const PeakSLInfo2<float>& estimator, int i, double& freq,
                              double& amp, double& phase, double& slope) {
    const auto& A = frame.mAmp;
    const auto& P = frame.mPha;
    const int M = A.size();
    const int k = frame.mPeakBins[i];
    const float a0 = A[k];
    const bool inner = k > 0 && k + 1 < M;
    // Testing inner first keeps k - 1 and k + 1 inside A, and the limits keep zeros out of the
    // logarithms below. With a0 = 1, neighbours of 0.5 and 0.2 are accepted, while one of 0.05
    // sends the peak to the fallback.
    const bool estimable = inner && !(a0 < 1.1920929e-7f) && !(0.1f * a0 > A[k - 1]) && !(0.1f * a0 > A[k + 1]) &&
                           !(A[k - 1] > a0) && !(A[k + 1] > a0);
    if (estimable) {
        estimator.getAbeSmithEst(std::log(A[k - 1]), std::log(a0), std::log(A[k + 1]), P[k - 1], P[k], P[k + 1], k,
                                 freq, phase, amp, slope);
        return;
    }
    slope = 0;
    freq = frame.mFre.size() > k ? frame.mFre[k] / frame.fhead.mSampleRate
                                 : static_cast<double>(k) / (2.0 * M - 2.0);
    phase = P[k];
    const auto& minima = frame.mRegionBounds;
    double E = 0;
    // Both minima are included, so a minimum shared by two peaks adds to the energy of each.
    // Without a closing minimum E stays 0, and so does the amplitude.
    if (i + 1 < minima.size())
        for (int j = std::max(minima[i], 0); j <= std::min(minima[i + 1], M - 1); ++j)
            E += static_cast<double>(A[j]) * A[j];
    amp = std::sqrt(E / (2.0 * M - 2.0) * frame.mEnerNormFact);
}

// True when the peak may be synthesised: it was estimated and its frequency did not need the
// parabolic fallback. i + 1 must be a valid index of mRegionBounds2, which the caller's loop
// ensures. An unestimated peak arrives with freq = -1, so pos = -N fails the region test and a
// frequency is searched for it too.
bool PeakProcessor::fixSinParFreq(const DataFrameAna& frame, bool estimated, int i, double& freq, double& phase,
                                  double& slope) const {
    const auto& bounds = frame.mRegionBounds2;
    const int a = bounds[i];
    const int b = bounds[i + 1] - 1;
    const int N = mFftSize;
    const double pos = N * freq;
    if (a <= pos + 0.5 && pos - 0.5 <= b) return estimated;

    const auto& A = frame.mAmp;
    const int M = A.size();
    const int k = frame.mPeakBins[i];
    const auto& lock = frame.mPhaseLock;
    const int locks = lock.size();
    int up = -1, down = -1;
    // Both searches start at the peak bin, so a peak with code 0 finds itself twice. Otherwise the
    // stronger of the nearest candidates on either side wins, and a tie goes to the upper one.
    for (int j = k; j <= b && j < locks; ++j)
        if (j >= 0 && lock[j] == 0) {
            up = j;
            break;
        }
    for (int j = std::min(k, locks - 1); j >= a && j >= 0; --j)
        if (lock[j] == 0) {
            down = j;
            break;
        }
    int taken = -1;
    if (up >= 0 && down >= 0)
        taken = A[down] > A[up] ? down : up;
    else
        taken = up >= 0 ? up : down;
    if (taken >= 0 && taken < frame.mFre.size()) freq = frame.mFre[taken] / mSampleRate;

    bool ok = true;
    const double moved = N * freq;
    if (!(a - 0.5 <= moved && moved <= b + 0.5)) {
        ok = false;
        const double span = 2.0 * M - 2.0;
        if (k > 0 && k < M - 1) {
            double l = A[k - 1], c = A[k], r = A[k + 1];
            if (l > 2.2250738585072014e-308 && c > 2.2250738585072014e-308 && r > 2.2250738585072014e-308) {
                l = std::log(l);
                c = std::log(c);
                r = std::log(r);
            }
            // Vertex of the parabola through the three values: l = 0, c = 2, r = 1 give q2 = -1.5,
            // q1 = 0.5 and D = 0.17 bins above k. The negated test drops a NaN as well as a D
            // beyond half a bin.
            const double q2 = ((r + l) - 2 * c) / 2;
            const double q1 = (r - l) / 2;
            float D = 0.0f;
            if (q2 != 0) {
                D = static_cast<float>(q1 / (-2 * q2));
                if (!(std::fabs(D) <= 0.5f)) D = 0.0f;
            }
            freq = (k + static_cast<double>(D)) / span;
        } else {
            freq = k / span;
        }
    }

    slope = 0;
    const auto& P = frame.mPha;
    const int Q = P.size();
    // The phase is interpolated at the new position: l = 100.25 takes P[100] plus a quarter of the
    // wrapped difference to P[101]. Near either end of the spectrum a single inner bin supplies
    // it.
    const double l = N * freq;
    const int t = static_cast<int>(std::floor(l));
    const int u = static_cast<int>(std::ceil(l));
    if (t < 1)
        phase = peakWrapPhase(P[std::min(std::max(u, 1), Q - 1)]);
    else if (u < Q - 1)
        phase = peakWrapPhase(P[u] - P[t]) * (1 - (u - l)) + P[t];
    else
        phase = peakWrapPhase(P[std::max(std::min(Q - 2, t), 0)]);
    return estimated && ok;
}

void getCplxPeakForSlope(const DataFrameAna& frame, const PeakSLInfo2<float>& estimator, double phase, double slope,
                         double binPos, int first, int last, zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>& out,
                         float amp, double L, float norm) {
    using Complex = zorevi::cplx<float>;
    const int c = estimator.centreBin();
    const int b = estimator.oversampling();
    const int k0 = static_cast<int>(std::lround(binPos));
    const int g = first - k0;
    const int n = last - k0;
    const int count = std::max(last - first + 1, 0);
    out.resize(count);
    out.fill(Complex());
    // The tables serve offsets strictly inside c / b bins: c = 8 and b = 2 allow -3 to 3. As lo >=
    // g and hi <= n, the written range stays inside out, and the other bins keep their zeros.
    const int lo = g > -c / b ? g : -c / b + 1;
    const int hi = n < c / b ? n : c / b - 1;
    if (hi >= lo) {
        zorevi::Container::VectorRange<Complex> range(out.data() + (lo - g), hi - lo + 1);
        const double frac = binPos - k0;
        if (std::fabs(frac) < 1e-5)
            estimator.getPeakCplx(slope * L, lo, hi, range);
        else
            estimator.getPeakCplx(slope * L, frac, lo, hi, range);
    }
    double E = 0;
    for (const Complex& v : out) E += std::norm(v);
    const int M = frame.mAmp.size();
    const double ratio = E / ((2.0 * M - 2.0) * static_cast<double>(norm) * norm) * frame.mEnerNormFact;
    // A spectrum without energy in first..last gets scale 0 in place of a division by zero.
    const double scaled = ratio > 0 ? amp / std::pow(ratio, 0.25) : 0.0;
    const float ph = static_cast<float>(phase);
    const Complex rot = Complex(std::cos(ph), std::sin(ph)) * static_cast<float>(scaled);
    for (Complex& v : out) v *= rot;
}

void PeakProcessor::extractSinusoidalParameters(DataFrameAna& frame, const PeakSLInfo2<float>& estimator,
                                                const zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl>& mask) {
    using Complex = zorevi::cplx<float>;
    if (frame.fhead.mEndOfStream) return;
    if (!frame.fhead.mHasExt)
        frame.fhead.throwError("PeakProcessor::extractSinusoidalParameters", "cannot retrieve extended header info\n");
    const auto& restart = frame.mTransBins;
    const bool transient = !restart.empty();
    if (transient && (frame.fhead.mEnvCoefKind != 1 || frame.fhead.mvEnvCoefs.size() < 4))
        throw tmx_2_99_122::InternalError("PeakProcessor::extractSinusoidalParameters::incoherent restart info\n", -1);

    const auto& X = frame.mvOriCplx;
    const int C = X.size();
    frame.mvOriCplx_Sin.resize(C);
    frame.mvOriCplx_Sin.fill(Complex());
    // The residual starts as the full spectrum and the sinusoidal part as zero. What the loop puts
    // into one it takes from the other, so the two add up to mvOriCplx apart from rounding.
    frame.mvCplxAux = X;
    const int n = frame.mPeakBins.size();
    for (auto* v : {&frame.mvPeakPar1, &frame.mvPeakPar2, &frame.mvPeakPar3, &frame.mvPeakPar4}) v->resize(n);
    frame.mvPeakPar2.fill(0.0);
    frame.mvPeakPar3.fill(0.0);
    frame.mvPeakPar4.fill(0.0);

    const auto& classes = frame.mBinClass;
    const auto& bounds = frame.mRegionBounds2;
    const float norm = frame.fhead.mAmpScale;
    const double L = frame.fhead.mWindowLength;
    for (int i = 0; i < n && i + 1 < bounds.size(); ++i) {
        const int k = frame.mPeakBins[i];
        double freq = -1, amp = 0, phase = 0, slope = 0;
        const bool atRestart = transient && k < restart.size() && restart[k];
        const bool noise = k >= classes.size() || classes[k] == 0;
        const bool masked = !mask.empty() && k < mask.size() && mask[k];
        const bool estimated = !atRestart && !noise && !masked;
        if (estimated) estimateSinusoidalParams(frame, estimator, i, freq, amp, phase, slope);
        const bool keep = fixSinParFreq(frame, estimated, i, freq, phase, slope);
        frame.mvPeakPar1[i] = freq;
        const int first = bounds[i];
        const int last = bounds[i + 1] - 1;
        // A skipped peak keeps just its frequency; its other parameters stay 0 and its bins remain
        // whole in the residual.
        if (atRestart || last < first || !keep) continue;
        frame.mvPeakPar2[i] = amp;
        frame.mvPeakPar3[i] = phase;
        frame.mvPeakPar4[i] = slope;
        getCplxPeakForSlope(frame, estimator, phase, slope, mFftSize * freq, first, last, mPeakCplx,
                            static_cast<float>(amp), L, norm);
        for (int j = std::max(first, 0); j <= last && j < C; ++j) {
            frame.mvOriCplx_Sin[j] = mPeakCplx[j - first];
            frame.mvCplxAux[j] -= mPeakCplx[j - first];
        }
    }
}
