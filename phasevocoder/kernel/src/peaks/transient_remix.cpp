// Transient remix (restart factor, relaxation weights) and the rebuild of a shifted frame's
// amplitude/phase pairs and bin frequencies.

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "analysis/spectrum_conversion.h"
#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "modules/canal.h"
#include "peaks/peak_processor.h"
#include "tmx/exceptions.h"

// Prepares two things per frame: the gain and bin weights for remixing transients, and the polar
// form and bin frequencies of a spectrum whose peaks were shifted. The weights rest on an envelope
// that is set to 1 where a peak restarts and decays from frame to frame, so prepareTransientRemix
// has to run once per frame and in order. The frequency correction likewise carries state between
// calls, in the offsets array owned by the caller.
const char* version_transient_remix() { return "transient_remix 1.0"; }

float getAmpRestartFac(Globals& g, ParameterHandler<false>& ampFactor, const DataFrameAna& frame) {
    const auto& h = frame.fhead;
    if (!h.mHasExt) h.throwError("getAmpRestartFac", "cannot retrieve extended header info\n");
    // Read in place: a copy would allocate on the audio thread (in the first transient frame of
    // every thread that runs the kernel).
    const std::span<const double> positions(h.origTimes.data(), static_cast<std::size_t>(h.origTimes.size()));
    const std::span<const double> speeds(h.mvDilation.data(), static_cast<std::size_t>(h.mvDilation.size()));
    const double v = positions.size() >= 2 && !speeds.empty() ? getMeanPC(positions, speeds) : 1.0;
    const double step = h.mHop != 0 ? h.mHop : 1.0;
    const float e = static_cast<float>(h.mWindowLength / (static_cast<float>(v) * step));
    const auto& x = g.transOverlapIndex;
    const auto& y = g.transOverlapGain;
    if (x.empty() || y.empty())
        throw tmx_2_99_122::InternalError("getAmpRestartFac::error",
                                          " overlap dependent transient compensation array is not initialized", -1);
    if (x.size() != y.size()) ZOREVI_THROW("interp1m: sizes of input containers xin and yin do not match!\n");
    const int n = x.size();
    float c;
    if (n == 1 || e <= x[0]) {
        c = y[0];
    } else if (e >= x[n - 1]) {
        c = y[n - 1];
    } else {
        // x must ascend. The clamps above leave x[0] < e < x[n - 1], so i is the last knot not
        // above e and x[i + 1] exists. Knots 2 and 4 with gains 1 and 3 give 1.5 at e = 2.5.
        const int i = static_cast<int>(std::upper_bound(x.begin(), x.end(), e) - x.begin()) - 1;
        const float d = x[i + 1] - x[i];
        c = d <= 1.1920929e-7f ? y[i] : ((x[i + 1] - e) * y[i] + (e - x[i]) * y[i + 1]) / d;
    }
    return ampFactor(h.mInTime, h.mvRtParams) * c;
}

void PeakProcessor::prepareTransientRemix(const DataFrameAna& frame) {
    if (!mUseTransients || frame.mIsZero) return;
    // Set before the relaxation settings are looked at, so the restart gain is current even when
    // one of the returns below leaves envelope and weights as they were.
    mCurRestartAmpFac = getAmpRestartFac(*mGlobals, mRestartAmpFac, frame);
    mCurRelaxTime = -1.0f;
    mCurRelaxTo = 1.0f;
    if (!mRelaxTime.isInitialised()) return;
    const auto& h = frame.fhead;
    mCurRelaxTime = mRelaxTime(h.mInTime, h.mvRtParams);
    if (mRelaxTo.isInitialised()) mCurRelaxTo = mRelaxTo(h.mInTime, h.mvRtParams);
    if (mCurRelaxTime < 0) return;
    const bool restart = !frame.mTransBins.empty();
    if (!mFirstFrame) {
        // A relaxation time of 0 clears the envelope at once, which also keeps it out of the
        // divisor below.
        if (mCurRelaxTime == 0 || (restart && mForceRelax)) {
            mTransientEnv.fill(0.0f);
        } else {
            // The relaxation time is in milliseconds: a hop of 441 samples at 44100 Hz lasts 10
            // ms, so a time of 20 gives d = exp(-0.5), about 0.61 per frame.
            const float d = std::exp(static_cast<float>(h.mHop * -1000.0 / mSampleRate / mCurRelaxTime));
            // Values under this floor become 0, so that another decay by the same d cannot reach
            // the slow denormal range.
            const float floor = 10.0f / d * 1.1754943508222875e-38f;
            for (float& v : mTransientEnv) {
                v *= d;
                if (v < floor) v = 0.0f;
            }
        }
    }
    const auto& A = frame.mAmp;
    // Follows the decay, so a restarted region enters the weights with the full envelope of 1.
    if (restart) {
        const auto& maxima = frame.mPeakBins;
        const auto& b = frame.mRegionBounds2;
        for (int i = 0; i < maxima.size() && i + 1 < b.size(); ++i) {
            const int k = maxima[i];
            if (k >= frame.mTransBins.size() || !frame.mTransBins[k]) continue;
            for (int j = std::max(b[i], 0); j < b[i + 1]; ++j) {
                if (j < mTransientRefAmp.size()) mTransientRefAmp[j] = 0.0f;
                if (j < mTransientEnv.size()) mTransientEnv[j] = 1.0f;
            }
        }
    }
    if (!mTransientEnv.empty() && !mTransientRefAmp.empty()) {
        const int n = std::min({A.size(), mTransientEnv.size(), mTransientRefAmp.size()});
        mTransientWeight.resize(A.size());
        for (int k = 0; k < n; ++k) {
            const float ref = mTransientRefAmp[k];
            // The share of the amplitude above the reference, times the envelope: A = 4 and ref =
            // 1 give 0.75, and A at or below a positive ref gives 0. The tiny third term prevents
            // 0 / 0 in silent bins.
            mTransientWeight[k] = (1 - ref / std::max({A[k], ref, 1.4210855e-14f})) * mTransientEnv[k];
        }
    }
}

void PeakProcessor::reconstructAPF(DataFrameAna& frame, zorevi::Container::ZorEVIVector<float>& phaseScratch,
                                   zorevi::Container::ZorEVIVector<float>& offsets, bool usePhaseHistory,
                                   bool fastPolar) {
    auto& h = frame.fhead;
    if (!h.mHasExt) h.throwError("PeakProcessor::reconstructAPF", "cannot retrieve extended header info\n");
    const auto& P = frame.mPha;
    // Copied before the conversion, so that d further down is the phase change from this copy to
    // mPha as it stands afterwards.
    if (usePhaseHistory) {
        phaseScratch.resize(P.size());
        for (int k = 0; k < P.size(); ++k) phaseScratch[k] = P[k];
    }
    const int n = 2 * frame.mvOriCplx.size();
    if (n > 0 && frame.mBD.size() >= n + 2) {
        const float* packed = reinterpret_cast<const float*>(frame.mvOriCplx.data());
        if (fastPolar)
            tmx_internal::carToPol(n, packed, frame.mBD.data(), zorevi::true_tag());
        else
            tmx_internal::carToPol(n, packed, frame.mBD.data(), zorevi::false_tag());
    }
    h.mSinCplxRef = 1;
    h.mvSinCplx.assign(mShiftedSinCplx.begin(), mShiftedSinCplx.end());
    if (!usePhaseHistory) {
        phaseScratch.resize(P.size());
        for (int k = 0; k < P.size(); ++k) phaseScratch[k] = P[k];
        offsets.fill(0.0f);
        return;
    }
    const double step = h.mHop != 0 ? h.mHop : 1.0;
    // Turns radians per hop into Hz: at 44100 Hz with a hop of 441, an extra quarter turn per hop
    // adds 25 Hz.
    const double K = mSampleRate / (step * 2 * M_PI);
    auto princarg = [](double x) { return x - 2 * M_PI * std::nearbyint(x / (2 * M_PI)); };
    auto& F = frame.mFre;
    const int count = std::min({F.size(), P.size(), phaseScratch.size(), offsets.size()});
    for (int k = 1; k + 1 < count; ++k) {
        const double d = P[k] - phaseScratch[k];
        phaseScratch[k] = P[k];
        // The frequency changes by the growth of the phase shift since the previous call, so a
        // constant shift leaves F alone. offsets[k] must be read here before the next line
        // replaces it.
        F[k] += static_cast<float>(princarg(d - offsets[k]) * K);
        offsets[k] = static_cast<float>(d);
    }
    // The first and last bins take no part in the offset correction, and F[0] is left unchanged.
    if (count > 0) {
        phaseScratch[0] = P[0];
        const int last = count - 1;
        if (last > 0) {
            const double d = P[last] - phaseScratch[last];
            phaseScratch[last] = P[last];
            if (std::fabs(princarg(d)) < 0.1) {
                const float nyquist = static_cast<float>(mSampleRate / 2);
                F[last] = F[last] >= nyquist ? nyquist - 0.1f : nyquist;
            }
        }
    }
}
