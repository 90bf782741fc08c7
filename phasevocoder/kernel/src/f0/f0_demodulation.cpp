// Pitch demodulation of the confidence rating: the f0 curve over a frame's window, the test of
// how much it moves, the resampling of the frame along it and the analysis window warped the
// same way (so that the rating can divide it out).

#include <algorithm>
#include <cmath>

#include "f0/f0_analysis.h"
#include "f0/f0_confidence.h"
#include "frames/connexion.h"
#include "modules/canal.h"
#include "resampler/resampler.h"

namespace {

double f0DemodLerp(double ta, double fa, double tb, double fb, double t) {
    return tb > ta ? fa + (fb - fa) * (t - ta) / (tb - ta) : fb;
}

}  // namespace

bool ConfidenceRater::collectDemodCurve(std::size_t i, double& lo, double& hi) {
    mCurveTimes.clear();
    mCurveF0.clear();
    const FrameData& fr = *mFrames[i];
    const double t0 = fr.time - fr.halfWindow, t1 = fr.time + fr.halfWindow;
    // The first frame at or after t0 (the rated frame at the latest).
    std::size_t j = 0;
    while (j < i && mFrames[j]->time < t0) ++j;
    const FrameData& first = *mFrames[j];
    double p0 = first.f0;
    if (j > 0 && mFrames[j - 1]->f0 != 0)
        p0 = f0DemodLerp(mFrames[j - 1]->time, mFrames[j - 1]->f0, first.time, first.f0, t0);
    lo = hi = p0;
    mCurveTimes.push_back(t0);
    mCurveF0.push_back(p0);
    // An octave between the lowest and the highest f0 stops the collection.
    auto add = [&](double t, double f) {
        if (f < lo) {
            if (hi > 2 * f) return false;
            lo = f;
        } else if (f > hi) {
            hi = f;
            if (hi > 2 * lo) return false;
        }
        mCurveTimes.push_back(t);
        mCurveF0.push_back(f);
        return true;
    };
    std::size_t k = j;
    for (; k < mResultIt && mFrames[k]->time <= t1; ++k)
        if (!add(mFrames[k]->time, mFrames[k]->f0)) return false;
    const double tLast = mCurveTimes.back(), fLast = mCurveF0.back();
    if (t1 > tLast) {
        double p = fLast;
        if (k < mResultIt && mFrames[k]->f0 > 0 && mFrames[k]->f0 != fLast)
            p = f0DemodLerp(tLast, fLast, mFrames[k]->time, mFrames[k]->f0, t1);
        if (!add(t1, p)) return false;
    }
    return true;
}

bool ConfidenceRater::wantsDemodulation(std::size_t i) {
    double lo = 0, hi = 0;
    if (!collectDemodCurve(i, lo, hi)) return false;
    const double F = mFrames[i]->f0;
    return hi - lo > 2.5 * F / (static_cast<double>(mPartialNum) * mWindowFactor);
}

bool f0WarpWindow(const float* w, int wl, const std::vector<double>& x, const std::vector<double>& r, int n,
                  std::vector<float>& out) {
    out.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    auto read = [&](double pos) {
        if (!(pos >= 0) || pos > wl - 1) return 0.0f;
        const int k = static_cast<int>(pos);
        const double a = pos - k;
        if (k + 1 >= wl) return w[k];
        return static_cast<float>((1 - a) * w[k] + a * w[k + 1]);
    };
    const std::size_t m = std::min(x.size(), r.size());
    int at = 0;
    double running = 0;
    for (std::size_t i = 0; i + 1 < m && at < n; ++i) {
        const double len = x[i + 1] - x[i];
        running += len * 2 / (r[i] + r[i + 1]);
        const int end = std::min(n, static_cast<int>(std::floor(running + 0.5)));
        const double quad = len < 2.220446049250313e-16 ? 0.0 : (r[i + 1] * r[i + 1] - r[i] * r[i]) / (4 * len);
        const double lin = len < 2.220446049250313e-16 ? 0.0 : r[i];
        for (int s = at; s < end; ++s) {
            const double k = s - at;
            out[static_cast<std::size_t>(s)] = read(x[i] + lin * k + quad * k * k);
        }
        at = std::max(at, end);
    }
    for (float v : out)
        if (v == 0.0f) return true;
    return false;
}

bool ConfidenceRater::demodulateFrame(FrameData& fr, int n, const SWindow& analysisWindow) {
    if (!mResampler || !mResCon || !wantsDemodulation(mRateIt)) return false;
    const double sr = fr.sampleRate, F = fr.f0;
    const double t0 = mCurveTimes.front();
    // The curve in samples from the window start, with the ratios that bring every point to F,
    // scaled so that the resampled window keeps its length.
    mCurvePos.clear();
    mCurveRatios.clear();
    for (std::size_t k = 0; k < mCurveTimes.size(); ++k) {
        mCurvePos.push_back((mCurveTimes[k] - t0) * sr);
        mCurveRatios.push_back(F / mCurveF0[k]);
    }
    const double D = getMeanDilate(mCurvePos, mCurveRatios);
    for (double& v : mCurveRatios) v *= D;

    mResampler->init(sr, true, 50, 1.5f, 0);
    DataFrame& c = *mResCon;
    if (!c.fhead.mHasExt) c.fhead.throwError("ConfidenceRater::doRateF0::mResCon", "cannot retrieve extended header info\n");
    c.resize(n, false);
    const int have = std::min(n, static_cast<int>(fr.samples.size()));
    std::copy(fr.samples.begin(), fr.samples.begin() + have, c.mBD.begin());
    std::fill(c.mBD.begin() + have, c.mBD.begin() + n, 0.0f);
    FrameHeader& h = c.fhead;
    h.mSampleRate = sr;
    h.mInTime = fr.time;
    h.mLength = n;
    h.mEndOfStream = false;
    const int m = static_cast<int>(mCurveTimes.size());
    h.origTimes.resize(m);
    h.mvTransp.resize(m);
    h.mvDilation.resize(m);
    for (int k = 0; k < m; ++k) {
        h.origTimes[k] = mCurveTimes[static_cast<std::size_t>(k)] - t0;
        h.mvTransp[k] = mCurveRatios[static_cast<std::size_t>(k)];
        h.mvDilation[k] = 1.0;
    }
    h.mSegEndTime = h.origTimes[m - 1];
    h.mvNumOriToVSegFactors.resize(0);
    h.mvOriToVSegFactors.resize(0);

    // One run, then the end of the input flushes the rest.
    int filled = 0;
    auto take = [&] {
        const DataFrame& o = *mResampler->mOut;
        const int got = std::min(o.fhead.mLength, o.mBD.size());
        for (int k = 0; k < got && filled < n; ++k) fr.samples[static_cast<std::size_t>(filled++)] = o.mBD[k];
    };
    std::int32_t status = mResampler->run(true);
    if (status == kRunDelivered) take();
    h.mEndOfStream = true;
    h.mLength = 0;
    // Until every queued segment has gone out, so that the next use starts empty.
    for (int calls = 0; status != kRunEnd && calls < 8; ++calls) {
        status = mResampler->run(true);
        if (status == kRunDelivered) take();
    }
    fr.samples.resize(static_cast<std::size_t>(n));
    std::fill(fr.samples.begin() + filled, fr.samples.end(), 0.0f);

    mWarpedHasZero = f0WarpWindow(analysisWindow.mWindow.data(), analysisWindow.size(), mCurvePos, mCurveRatios, n,
                                  mWarped);
    return true;
}
