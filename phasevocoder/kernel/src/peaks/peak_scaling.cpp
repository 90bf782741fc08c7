// Peak scaling: the voiced/unvoiced remix of a frame whose peaks stay where they are.

#include <algorithm>
#include <cmath>

#include "frames/data_frame_ana.h"
#include "peaks/peak_estimator.h"
#include "peaks/peak_phase.h"
#include "peaks/peak_processor.h"
#include "peaks/sinusoid_params.h"

// Remixes the sinusoidal and noisy parts of one analysis frame in place, without moving a peak. A
// gain table indexed by sinusoid degree drives two paths. One multiplies amplitudes alone; the
// other, taken when a sinusoid gain is given and the residual is wanted, splits sinusoidal peaks
// into model and residual and rebuilds amplitude, phase and frequency. Transient weights and
// restart flags modify the gains. The phase scratch links successive calls: the second path reads
// the phases left in it before the end of the call overwrites them.
const char* version_peak_scaling() { return "peak_scaling 1.0"; }

namespace {
// x - 2 pi round(x / 2 pi), in double.
double peakScalePrincarg(double x) { return x - 2 * M_PI * std::nearbyint(x / (2 * M_PI)); }
}  // namespace

// Throws for a frame without an extended header, but a zero frame returns before that check. The
// estimator may be null: on the residual path, a peak without cached parameters then counts wholly
// as residual.
void PeakProcessor::scalePeaks(DataFrameAna& frame, const PeakSLInfo2<float>* estimator, bool sinGiven,
                               float sinGain, float noiseGain, bool useResidual, double limitFrequency,
                               zorevi::Container::ZorEVIVector<float>& phaseScratch,
                               zorevi::Container::ZorEVIVector<float>* phaseOffsetHistory) {
    using Complex = zorevi::cplx<float>;
    if (frame.mIsZero) return;
    if (!frame.fhead.mHasExt) frame.fhead.throwError("PeakProcessor::scalePeaks", "cannot retrieve extended header info\n");
    const int N = mFftSize;
    // A limit at or above half the sample rate gives N / 2 + 1, one past the last bin, so it
    // excludes no peak. With N = 32 at 32000 Hz, a limit of 4000 Hz gives bin 4.
    const int limitBin = limitFrequency >= mSampleRate / 2 ? N / 2 + 1
                                                            : static_cast<int>(std::lrint(N * limitFrequency / mSampleRate));
    // This return comes before the history is cleared and the scratch is refilled, so both keep
    // their earlier contents.
    if (!sinGiven && !mUseTransients) return;
    if (phaseOffsetHistory) phaseOffsetHistory->fill(0.0f);

    float mix[64];
    // Degree 0 gives noiseGain and degree 63 gives sinGain. With noiseGain 1 and sinGain 0, degree
    // 21 gives 42 / 63, about 0.667.
    for (int c = 0; c < 64; ++c) mix[c] = ((63 - c) * noiseGain + c * sinGain) / 63;
    const auto& classes = frame.mBinClass;
    // The mask keeps the index inside mix; bins beyond the class list count as pure noise.
    auto degree = [&](int k) { return k < classes.size() ? classes[k] & 63 : 0; };
    const auto& restart = frame.mTransBins;
    const bool hasRestart = !restart.empty();
    auto restarted = [&](int k) { return hasRestart && k < restart.size() && restart[k]; };
    const bool weights = mUseTransients && !mTransientWeight.empty();
    auto weight = [&](int k) { return k < mTransientWeight.size() ? mTransientWeight[k] : 0.0f; };
    const float restartFac = mCurRestartAmpFac;
    const float relaxTo = mCurRelaxTo;
    // The factor of one bin's amplitude, remix on or off.
    auto ampFactor = [&](int k) -> float {
        const float m = mix[degree(k)];
        if (!mUseTransients) return m;
        if (weights) {
            const float r = weight(k);
            return sinGiven ? m * relaxTo * (1 - r) + r * restartFac : (1 - r) * relaxTo + r * restartFac;
        }
        const float f = restarted(k) ? 1.0f : 0.0f;
        return sinGiven ? (hasRestart ? (1 - f) * m + f * restartFac : m) : (f > 0 ? restartFac : 1.0f);
    };

    auto& amp = frame.mAmp;
    const auto& maxima = frame.mPeakBins;
    const auto& bounds = frame.mRegionBounds2;
    // Peak p owns bins bounds[p] to bounds[p + 1] - 1, so a peak without an upper bound is left
    // out.
    const int peaks = std::min(maxima.size(), bounds.size() - 1);
    if (!(sinGiven && useResidual)) {
        int E = amp.size();
        if (limitBin < N / 2 + 1)
            for (int p = 0; p < peaks; ++p)
                if (maxima[p] > limitBin) {
                    // The region of the first peak beyond the limit is still scaled, together with
                    // the first bin after it. If no peak lies beyond, the whole spectrum is
                    // scaled.
                    E = std::min(E, bounds[p + 1] + 1);
                    break;
                }
        // ampFactor's choices hold for the whole frame: one loop per choice.
        auto mixOf = [&](int k) { return mix[degree(k)]; };
        auto scaleAll = [&](auto factor) {
            for (int k = 0; k < E; ++k) amp[k] *= factor(k);
        };
        if (!mUseTransients) {
            scaleAll(mixOf);
        } else if (weights && sinGiven) {
            scaleAll([&](int k) {
                const float r = weight(k);
                return mixOf(k) * relaxTo * (1 - r) + r * restartFac;
            });
        } else if (weights) {
            scaleAll([&](int k) {
                const float r = weight(k);
                return (1 - r) * relaxTo + r * restartFac;
            });
        } else if (sinGiven && hasRestart) {
            scaleAll([&](int k) {
                const float f = restarted(k) ? 1.0f : 0.0f;
                return (1 - f) * mixOf(k) + f * restartFac;
            });
        } else if (sinGiven) {
            scaleAll(mixOf);
        } else {
            scaleAll([&](int k) { return restarted(k) ? restartFac : 1.0f; });
        }
    } else {
        const float sg = std::fabs(sinGain), ng = std::fabs(noiseGain);
        const int w = std::max(frame.fhead.mWindowLength, 1);
        // Largest phase lock offset kept when noise dominates. With sinGain 0.5, noiseGain 1, N =
        // 1024 and a window of 512 it is 3. The test ng > sg comes first, so the divisions never
        // see a zero ng.
        const int L = ng > sg && sg / ng < 0.7f ? static_cast<int>(std::lrint(sg * 3.0 * N / (ng * w))) : N;
        const auto& X = frame.mvOriCplx;
        const int bins = amp.size();
        mAmpPhaCopy.assign(frame.mBD.begin(), frame.mBD.end());
        float* target = mAmpPhaCopy.data();  // pairs (amplitude, phase) per bin
        target[0] *= noiseGain;
        // Converts a phase difference over one hop, in radians, to Hz. The floor avoids a division
        // by zero for a zero hop.
        const double K = mSampleRate / (2 * M_PI * std::max(std::fabs(frame.fhead.mHop), 1e-9));
        int p = 0;
        while (p < peaks && maxima[p] <= limitBin) {
            const int kp = maxima[p];
            if (degree(kp) == 0 || restarted(kp)) {
                // Neighbouring noise or restarted peaks are handled as one run. The limit is
                // tested only at the start of the run, so a run begun below it is scaled to its
                // end.
                int q = p;
                while (q < peaks && (degree(maxima[q]) == 0 || restarted(maxima[q]))) ++q;
                const int from = std::max(bounds[p], 0), to = std::min(q < peaks ? bounds[q] : bounds[peaks], bins);
                for (int k = from; k < to; ++k) {
                    if (!mUseTransients) {
                        if (std::fabs(noiseGain - 1) > 0.0001f) target[2 * k] *= noiseGain;
                    } else {
                        target[2 * k] *= ampFactor(k);
                    }
                }
                p = q;
                continue;
            }
            const float g = mix[degree(kp)];
            double freq = -1, a = 0, phase = 0, slope = 0;
            // Cached parameters take precedence over a new estimate. With neither, a stays 0 and
            // the peak has no sinusoidal part.
            if (p < frame.mvPeakPar1.size()) {
                freq = frame.mvPeakPar1[p];
                a = frame.mvPeakPar2[p];
                phase = frame.mvPeakPar3[p];
                slope = frame.mvPeakPar4[p];
            } else if (estimator) {
                estimateSinusoidalParams(frame, *estimator, p, freq, a, phase, slope);
                fixSinParFreq(frame, true, p, freq, phase, slope);
            }
            // Bin 0 is excluded because X[0] packs DC and Nyquist into one complex value. An empty
            // X makes last -1, and the peak is skipped.
            const int first = std::max(bounds[p], 1), last = std::min(bounds[p + 1] - 1, X.size() - 1);
            if (last >= first) {
                const bool stored = !frame.mvOriCplx_Sin.empty() && !frame.mvCplxAux.empty();
                mShiftWorkB.resize(last - first + 1);
                if (!(a > 0)) {
                    for (int k = first; k <= last; ++k) {
                        const float f = weights ? (1 - weight(k)) * relaxTo * noiseGain + weight(k) * restartFac
                                                : noiseGain;
                        mShiftWorkB[k - first] = X[k] * f;
                    }
                } else {
                    if (!stored && estimator)
                        getCplxPeakForSlope(frame, *estimator, phase, slope, N * freq, first, last, mPeakCplx,
                                            static_cast<float>(a), w, frame.fhead.mAmpScale);
                    for (int k = first; k <= last; ++k) {
                        const Complex M = stored ? frame.mvOriCplx_Sin[k] : (estimator ? mPeakCplx[k - first] : Complex());
                        // Without a stored split the residual is whatever the model leaves, so M +
                        // R restores X[k] and two gains of 1 leave the bin unchanged up to
                        // rounding.
                        const Complex R = stored ? frame.mvCplxAux[k] : X[k] - M;
                        Complex v = M * g + R * noiseGain;
                        // The transient share is taken from the unsplit spectrum, so at weight 1
                        // neither remix gain has an effect.
                        if (weights) v = v * ((1 - weight(k)) * relaxTo) + X[k] * (weight(k) * restartFac);
                        mShiftWorkB[k - first] = v;
                    }
                }
                for (int k = first; k <= last; ++k) {
                    const Complex v = mShiftWorkB[k - first];
                    const float ph = std::atan2(v.imag(), v.real());
                    const float prev = target[2 * k + 1];
                    target[2 * k] = std::abs(v);
                    target[2 * k + 1] = ph;
                    // The phase change is stored unwrapped; bins not rebuilt here keep the 0 from
                    // the fill above.
                    if (phaseOffsetHistory && k < phaseOffsetHistory->size()) (*phaseOffsetHistory)[k] = ph - prev;
                    if (k < frame.mFre.size() && k < phaseScratch.size()) {
                        const double bw = mBinWidth;
                        // The phase advance expected at the bin centre is removed before wrapping,
                        // and the remainder corrects the centre frequency. At 44100 Hz and a hop
                        // of 256, K is about 27.4, so a remainder of 0.1 rad adds about 2.7 Hz.
                        frame.mFre[k] = static_cast<float>(
                            k * bw + peakScalePrincarg(ph - phaseScratch[k] - k * bw / K) * K);
                    }
                    if (k < frame.mPhaseLock.size() && std::abs(frame.mPhaseLock[k]) > L) frame.mPhaseLock[k] = 0;
                }
            }
            ++p;
        }
        // Writing the pairs back only now means the parameter estimates in the loop work on a
        // frame whose amplitudes and phases this loop has not yet altered.
        std::copy(mAmpPhaCopy.begin(), mAmpPhaCopy.end(), frame.mBD.begin());
    }
    const auto& P = frame.mPha;
    phaseScratch.resize(P.size());
    // This must stay after the frequency update, which still needs the previous contents of the
    // scratch.
    for (int k = 0; k < P.size(); ++k) phaseScratch[k] = P[k];
}
