/*
 * Fits a low-order cepstral envelope to a log spectrum by transforming what still sticks out,
 * cutting it at the order and adding it to the sum so far. getTrueEnvL drives the path: init fixes
 * the order and grid sizes, the input is clamped and perhaps warped or decimated, runPass iterates
 * once or twice, and outputFull or outputCoarse builds the result. mCep carries the sum from the
 * iteration to the output. The work vectors are members that successive steps reuse for different
 * contents, so the steps rely on their order, and dct needs the table that init builds.
 */
#include "envelope/true_envelope.h"

#include <fft_interface.h>
#include <zorevi/interp1m.h>

#include <algorithm>
#include <cmath>

namespace zorevi::sig_proc
{
namespace
{

[[noreturn]] void trueEnvError(const char* message)
{
    throw error(message);
}

bool isPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Parabolic vertex height through (g[i-1], g[i], g[i+1]).
template <class T>
T vertexHeight(T left, T centre, T right)
{
    // The caller passes a strict peak only, so c is negative and the division is defined. Heights
    // 0, 2, 1 give c = -1.5, b = 0.5, delta = 1/6 and a vertex of about 2.042.
    const T c = (left - T(2) * centre + right) / T(2);
    const T b = (right - left) / T(2);
    const T delta = -b / (T(2) * c);
    return (c * delta + b) * delta + centre;
}

// Log amplitudes outside the float range (-inf from a zero bin, NaN, +inf) are clamped to the
// logarithms of the smallest amplitude the kernel keeps (cEnvMin) and of the largest float, so
// that the cepstra stay finite.
template <class T>
void clampLogInput(Container::ZorEVIVector<T>& v)
{
    const T lo = T(-82.731377);
    const T hi = T(88.72283);
    // NaN is tested first because every ordered comparison with it is false, so max and min would
    // hand it through unchanged.
    for (T& x : v)
        x = std::isnan(x) ? lo : std::min(std::max(x, lo), hi);
}

// dst = src with its orientation, whichever of the two vector kinds each is.
template <class T>
void copyInto(Container::ZorEVIVector<T>& dst, const Container::ZorEVIVector<T>& src)
{
    dst.assign(src.begin(), src.end());
    dst.setColumn(src.isColumn());
}

} // namespace

template <class T>
void TrueEnvData<T>::init(int a, int n)
{
    if (a < 0)
        trueEnvError("getTrueEnv error:: cepstral order must not be negative !");
    const int half = n / 2;
    const double t = std::min(n * mMelBreak, static_cast<double>(half));
    // r is the factor by which warping shortens the order. With N = 1024 and the default break, t
    // is about 23.2 and r = (ln 22.05 + 1) · 23.2 / 512, about 0.186, so without a lifter order
    // 100 becomes round(0.186 · 99 + 1) = 19.
    const double r = (std::log(half / t) + 1.0) * t / half;
    const bool warp = (mFlags & kLogMel) != 0;
    int e;
    if (mCepWinType != 0)
    {
        double o = (a - 1) * mOrderScale;
        if (warp)
            o *= r;
        e = static_cast<int>(std::round(o + 1.0));
    }
    else if (warp)
        e = static_cast<int>(std::round(r * (a - 1) + 1.0));
    else
        e = a;
    // d becomes the smallest power of two that holds both twice the order and half the window.
    // Order 40 with an 800-sample window and N = 1024 needs max(80, 400), hence d = 512.
    const int need = std::max(std::min(2 * e, n), std::min(mWinLen, n) / 2);
    int d = 2;
    while (d < need)
        d *= 2;
    // The cap keeps the highest coefficient below the middle of the d-point transform, where
    // outputCoarse doubles all but the first. For example, e = 32 with d = 64 is cut to 31.
    const int p = std::min(e, d / 2 - 1);

    const bool winMatches = mCepWinType != 0 ? (mCepWinBuilt == mCepWinType && mCepWin.size() == mOrder + 1)
                                             : mCepWin.empty();
    // The exact comparison of r works because createFreqVectors stores the result of the same
    // expression in mWarpRatio.
    if (winMatches && mOrder == p && mFftSize == n && mCepFftSize == d && (!warp || r == mWarpRatio) &&
        mFlags == mFlagsBuilt)
        return;

    mFftSize = n;
    mCepFftSize = d;
    mOrder = p;
    mEnvAcc.resize(d);
    if (d < n)
    {
        mDecPos.resize(d / 2 + 1);
        for (int k = 0; k <= d / 2; ++k)
            mDecPos[k] = static_cast<T>(k * (n / d));
        mFullPos.resize(half + 1);
        for (int k = 0; k <= half; ++k)
            mFullPos[k] = static_cast<T>(k);
    }
    subinit(a);
}

template <class T>
void TrueEnvData<T>::reserveFor(int n)
{
    // The largest user is the packed spectrum in outputFull, which takes N + 2 values.
    const int values = std::max(n, 2) + 2;
    for (Container::ZorEVIVector<T>* v : {&mDecPos, &mFullPos, &mWork, &mCoarseCep, &mFftBuf, &mEnvAcc, &mLinGrid,
                                          &mWarpPos, &mOrigSpec, &mInterpBuf, &mCepWin, &mCep, &mPhase})
        v->reserve(values);
    mTwidD.reserve(values);
    mTwidN.reserve(values);
}

template <class T>
void TrueEnvData<T>::subinit(int a)
{
    const int d = mCepFftSize;
    int k;
    if (mFlags & kCoarseIsCepGrid)
        k = d;
    else
    {
        // The coarse size K is the smallest power of two, from 4 up, that reaches eight times the
        // order argument, limited by d: order 40 gives 512 if d allows it. Order 0 stays at 2.
        k = 2;
        if (8 * a >= 3 && d > 2)
        {
            k = 4;
            while (k < 8 * a && k < d)
                k *= 2;
        }
    }
    mCoarseSize = k;
    mTwidD.clear();

    const int p = mOrder;
    if (mCepWinType == 3 || mCepWinType == 16)
    {
        mCepWin.resize(p + 1);
        for (int i = 0; i <= p; ++i)
        {
            if (p == 0)
            {
                mCepWin[i] = T(1);
                break;
            }
            // x runs from π at i = 0 to 2π at i = p, which is the falling half of a symmetric
            // window. The Hamming weights thus go from 1 down to 0.08. Order 0 is handled above,
            // since it would divide by zero here.
            const float x = static_cast<float>(2.0 * M_PI * (p + i) / (2.0 * p));
            if (mCepWinType == 3)
                mCepWin[i] = 0.54f - 0.46f * std::cos(x);
            else
                mCepWin[i] = 0.338946f - 0.481973f * std::cos(x) + 0.161054f * std::cos(2.0f * x) -
                             0.018027f * std::cos(3.0f * x);
        }
        const T first = mCepWin[0];
        for (T& w : mCepWin)
            w /= first;
        mCepWinBuilt = mCepWinType;
    }
    else
    {
        mCepWin.clear();
        mCepWinBuilt = 0;
    }

    const int half = mFftSize / 2;
    // The table is rebuilt only when it is too short; a longer one from an earlier size stays in
    // use, because dct strides through it. Each entry follows from the previous one by a rotation
    // through π/half, using cos θ - 1 in the form -2·sin²(θ/2) to keep precision at small angles.
    if (mTwidN.size() < half + 1 && half > 0)
    {
        mTwidN.resize(half + 1);
        const float theta = static_cast<float>(M_PI / half);
        const float s2 = std::sin(0.5f * theta);
        const float alpha = -2.0f * s2 * s2;
        const float beta = std::sin(theta);
        mTwidN[0] = cplx<T>(alpha, beta);
        float c = 1.0f, s = 0.0f;
        for (int i = 1; i <= half; ++i)
        {
            const float cn = c + alpha * c - beta * s;
            const float sn = s + alpha * s + beta * c;
            c = cn;
            s = sn;
            mTwidN[i] = cplx<T>(c, s);
        }
    }
    if (k < d)
    {
        mTwidD.resize(k / 2 + 1);
        for (int i = 0; i <= k / 2; ++i)
            mTwidD[i] = cplx<T>(static_cast<T>(std::cos(2.0 * M_PI * i / d)), static_cast<T>(std::sin(2.0 * M_PI * i / d)));
    }
    mFlagsBuilt = mFlags;
}

template <class T>
void TrueEnvData<T>::createFreqVectors(int m, bool /*oneSided*/)
{
    if (mLinGrid.size() == m)
        return;
    const int e = m - 1;
    const int n = 2 * m - 2;
    const double t = std::min(n * mMelBreak, static_cast<double>(e));
    const double r = (std::log(e / t) + 1.0) * t / e;
    mWarpRatio = r;
    mLinGrid.resize(m);
    for (int j = 0; j < m; ++j)
        mLinGrid[j] = static_cast<T>(j);
    mWarpPos.resize(m);
    const float tf = std::min(static_cast<float>(n * mMelBreak), static_cast<float>(e));
    const int b = std::min(static_cast<int>(tf), e);
    for (int j = 0; j <= b; ++j)
        mWarpPos[j] = static_cast<T>(j / r);
    // Above the break the position grows with the logarithm and joins the linear part at tf / r.
    // The choice of r makes the last bin land on e, so warped and linear spectra have the same
    // length.
    for (int j = b + 1; j <= e; ++j)
    {
        const float ratio = static_cast<float>(j) / tf;
        mWarpPos[j] = static_cast<T>((static_cast<double>(std::log(ratio)) + 1.0) * (static_cast<double>(tf) / r));
    }
    // Set exactly, so that rounding cannot move the end of the scale off the last grid point.
    mWarpPos[e] = static_cast<T>(e);
}

template <class T>
void TrueEnvData<T>::lin2lmel(Container::ZorEVIVector<T>& v, bool oneSided)
{
    createFreqVectors(v.size(), oneSided);
    mInterpBuf.resize(v.size());
    // The samples of v sit at the warped positions and are read at whole ones; lmel2lin swaps the
    // two grids. The separate buffer is needed because v is the source of the interpolation.
    base_algo::interp1m(mWarpPos, v, mLinGrid, mInterpBuf);
    v = mInterpBuf;
}

template <class T>
void TrueEnvData<T>::lmel2lin(Container::ZorEVIVector<T>& v, bool oneSided)
{
    createFreqVectors(v.size(), oneSided);
    mInterpBuf.resize(v.size());
    base_algo::interp1m(mLinGrid, v, mWarpPos, mInterpBuf);
    v = mInterpBuf;
}

// Folds the e + 1 values so that one real transform of length e yields the even coefficients
// directly and the odd ones as differences. With e = 4, five ones give a first coefficient of 4
// and zeros after it; the inverse returns (4 / 2) · (2 / 4) = 1 everywhere.
template <class T>
void TrueEnvData<T>::dct(Container::ZorEVIVector<T>& v, int mode, fft_list_s* cache)
{
    const int e = v.size() - 1;
    if (e < 1)
        return;
    T* x = v.data();
    if (e == 1)
    {
        // Y_k = (v0 + (-1)^k v1) / 2; the inverse scale 2/e restores the input.
        const T scale = mode == 1 ? T(1) : T(2);
        const T a = x[0], b = x[1];
        x[0] = scale * (a + b) / T(2);
        x[1] = scale * (a - b) / T(2);
        return;
    }
    // The table may belong to a finer grid than v, and the stride g picks the angles π·i/e from
    // it. Entry 0 holds constants instead of an angle, and the loop starts past it.
    const int g = (mTwidN.size() - 1) / e;
    // s collects coefficient 1 directly, as the starting value for the odd ones.
    T s = (x[0] - x[e]) / T(2);
    x[0] = (x[0] + x[e]) / T(2);
    if (e >= 4)
    {
        for (int i = 1; i < e / 2; ++i)
        {
            const cplx<T> w = mTwidN[i * g];
            const T a = x[i], b = x[e - i];
            const T h = (a + b) / T(2);
            const T diff = a - b;
            x[i] = h - w.imag() * diff;
            x[e - i] = h + w.imag() * diff;
            s += w.real() * diff;
        }
    }
    if (!libfft::realfft(x, x, e, 1, cache))
        trueEnvError("dct:: Error in realfft");
    const T scale = mode == 1 ? T(1) : T(2) / static_cast<T>(e);
    // The transform packs its last real value into slot 1, so it must be moved out before s
    // overwrites that slot.
    x[e] = x[1] * scale;
    x[0] *= scale;
    x[1] = s * scale;
    for (int i = 2; i < e; i += 2)
        x[i] *= scale;
    // Each odd coefficient is the previous odd one minus the transformed difference, so s stays
    // unscaled and only the stored value is scaled.
    for (int i = 3; i < e; i += 2)
    {
        s -= x[i];
        x[i] = s * scale;
    }
}

template <class T>
void TrueEnvData<T>::refinePeaks(Container::ZorEVIVector<T>& g) const
{
    // Working in place is sound: raising a peak leaves it above its right neighbour, which
    // therefore cannot count as a peak next.
    const int n = g.size();
    for (int i = 1; i <= n - 3; ++i)
        if (g[i] > g[i - 1] && g[i] > g[i + 1])
            g[i] = vertexHeight(g[i - 1], g[i], g[i + 1]);
}

// Reduces the spectrum to K/2 + 1 points, each standing for the block of bins around it; the
// blocks neither overlap nor leave gaps. With N = 1024 and K = 256, D is 4, point 0 covers bins 0
// to 2 and point 1 covers bins 3 to 6. Taking the block maximum keeps narrow peaks from being
// lost.
template <class T>
void TrueEnvData<T>::decimate(const Container::ZorEVIVector<T>& x)
{
    const int n = x.size();
    const int bigD = mFftSize / mCoarseSize;
    const int h = bigD / 2;
    const int m = mCoarseSize / 2;
    mWork.resize(m + 1);
    mFftBuf.resize(m + 1);
    mWork[0] = *std::max_element(x.begin(), x.begin() + h + 1);
    mWork[m] = *std::max_element(x.begin() + (n - h), x.end());
    // Points from u on take a scaled block mean instead of the maximum. With K/2 = 128 and
    // mVufNorm = 0.5, u is 65.
    int u = m;
    if ((mFlags & kMeanAboveVuf) && mVufNorm < 1.0)
        u = std::min(static_cast<int>(std::nearbyint(m * std::max(mVufNorm, 0.0))) + 1, m);
    for (int i = 1; i < m; ++i)
    {
        const int first = i * bigD - h + 1;
        const int last = i * bigD + h;
        if (i < u)
        {
            const T* top = std::max_element(x.begin() + first, x.begin() + last + 1);
            const int j = static_cast<int>(top - x.begin());
            T v = *top;
            if ((mFlags & kPeakHeights) && x[j] > x[j - 1] && x[j] > x[j + 1])
                v = vertexHeight(x[j - 1], x[j], x[j + 1]);
            mWork[i] = v;
        }
        else
        {
            T sum = 0;
            for (int k = first; k <= last; ++k)
                sum += x[k];
            mWork[i] = T(1.1826898) * (sum / static_cast<T>(bigD));
        }
    }
}

// Consumes g, which ends as the residual above the envelope, and uses y as scratch, so the two
// must be different vectors. The cepstrum is summed in mCep. A presmoothing pass uses the order
// divided by mPresmoothFac and steps through the lifter with the same factor, so the window still
// spans its shorter range.
template <class T>
void TrueEnvData<T>::runPass(Container::ZorEVIVector<T>& g, Container::ZorEVIVector<T>& y, bool coarse,
                             bool presmoothing, float thr, fft_list_s* cache)
{
    const int bigM = g.size();
    const int q = presmoothing ? mOrder / mPresmoothFac : mOrder;
    const int stride = presmoothing ? mPresmoothFac : 1;
    const T f = presmoothing ? T(2) : T(1);
    // Starting above the threshold lets the first iteration run.
    mCurDiff = thr + 1.0f;
    if (mMaxIter <= 0)
        return;
    int c = bigM;
    if ((mFlags & kMeanAboveVuf) && mVufNorm < 1.0)
        c = std::clamp(static_cast<int>(std::nearbyint(std::max(mVufNorm, 0.0) * bigM)), 0, bigM);
    const bool window = !mCepWin.empty();
    const int qq = std::min(q, bigM - 1);
    for (int it = 0;; ++it)
    {
        if (it == mMaxIter)
            break;
        if (coarse ? mCurDiff <= thr : mCurDiff * f <= thr)
            break;
        y = g;
        dct(y, 1, cache);
        T gain = T(1);
        if (coarse && it > 0 && !(mFlags & kNoEnergyControl))
        {
            // Cutting at the order discards part of the residual's energy, so the kept part is
            // enlarged by the ratio of total to kept energy to converge in fewer steps. Kept 1 and
            // lost 3 give a gain of 4, or 2 with the square root. The floor avoids dividing by
            // zero.
            T low = 0, high = 0;
            for (int k = 0; k <= qq; ++k)
                low += y[k] * y[k];
            for (int k = qq + 1; k < bigM; ++k)
                high += y[k] * y[k];
            gain = (low + high) / std::max(low, T(1.1920929e-7));
            if (mFlags & kSqrtEnergyControl)
                gain = std::sqrt(gain);
        }
        for (int k = 0; k <= qq; ++k)
            y[k] *= gain * (window ? mCepWin[k * stride] : T(1));
        // The transform is linear, so the summed coefficients describe the summed envelope.
        // Assigning on the first iteration also drops what a presmoothing pass left behind.
        if (it == 0)
            mCep.assign(y.begin(), y.begin() + qq + 1);
        else
            for (int k = 0; k <= qq; ++k)
                mCep[k] += y[k];
        for (int k = qq + 1; k < bigM; ++k)
            y[k] = T(0);
        dct(y, 0, cache);
        // The summed curve is needed only by presmoothEdges and outputFull; the main coarse pass
        // skips it because outputCoarse rebuilds the envelope from mCep.
        if (!coarse || presmoothing)
        {
            if (it == 0)
                copyInto<T>(mEnvAcc, y);
            else
                for (int i = 0; i < bigM; ++i)
                    mEnvAcc[i] += y[i];
        }
        T diff = T(0);
        for (int i = 0; i < c; ++i)
        {
            // Only the excess over the envelope survives, so later iterations can raise the curve
            // where peaks remain, and the largest excess decides when to stop.
            g[i] = std::max(g[i] - y[i], T(0));
            diff = std::max(diff, g[i]);
        }
        // Bins past the limit influence the first smoothing only and do not delay the stop.
        for (int i = c; i < bigM; ++i)
            g[i] = T(0);
        mCurDiff = static_cast<float>(diff);
    }
}

// Restores the spectrum that the presmoothing pass consumed, then pulls either end up towards the
// smooth envelope if that lies more than thr above it. The weight falls from 1 at the edge to 0 at
// width: with width 4, the value at distance 2 is 0.5 on the coarse grid and 0.75 on the full one.
template <class T>
void TrueEnvData<T>::presmoothEdges(Container::ZorEVIVector<T>& g, bool coarse, float thr)
{
    const int bigM = g.size();
    int width;
    if (coarse)
        width = mCoarseSize / (std::max(mOrder, 1) * mPresmoothFac);
    else
        width = 2 * mFftSize / (mWinLen > 0 ? mWinLen : mFftSize);
    width = std::min(width, bigM - 1);
    copyInto<T>(g, mOrigSpec);
    if (width <= 0 || mEnvAcc.size() < bigM)
        return;
    auto lambda = [&](int i) {
        const T r = static_cast<T>(i) / static_cast<T>(width);
        return coarse ? T(1) - r : T(1) - r * r;
    };
    if (mEnvAcc[0] > mOrigSpec[0] + thr)
        for (int i = 0; i <= width; ++i)
            g[i] = lambda(i) * mEnvAcc[i] + (T(1) - lambda(i)) * mOrigSpec[i];
    const int last = bigM - 1;
    if (mEnvAcc[last] > mOrigSpec[last] + thr)
        for (int j = 0; j <= width; ++j)
            g[last - j] = lambda(j) * mEnvAcc[last - j] + (T(1) - lambda(j)) * mOrigSpec[last - j];
}

template <class T>
void TrueEnvData<T>::outputFull(Container::ZorEVIVector<T>& env, fft_list_s* cache)
{
    const int n = mFftSize;
    // The forward transform over N/2 intervals is unnormalised; this factor makes mCep[0] the mean
    // level, so a constant spectrum c gives c.
    const T scale = T(2) / static_cast<T>(n);
    for (T& c : mCep)
        c *= scale;
    const bool back = (mFlags & kLogMel) && !(mFlags & kStayWarped);
    if (!(mFlags & kMinimumPhase))
    {
        env = mEnvAcc;
        if (back)
            lmel2lin(env, true);
        return;
    }
    mWork.resize(n + 2);
    std::fill(mWork.begin(), mWork.end(), T(0));
    // Doubling the coefficients after the first folds the symmetric cepstrum onto its causal side,
    // so a single transform gives the log envelope as real part and the minimum phase as imaginary
    // part.
    mWork[0] = mCep[0];
    for (int k = 1; k < mCep.size() && k < n; ++k)
        mWork[k] = T(2) * mCep[k];
    if (!libfft::realfft(mWork.data(), mWork.data(), n, 1, cache))
        trueEnvError("realfft_vec:: Error in realfft");
    // Unpacks the last real bin from slot 1 before that slot becomes the zero imaginary part of
    // bin 0.
    mWork[n] = mWork[1];
    mWork[1] = T(0);
    mWork[n + 1] = T(0);
    const int bins = n / 2 + 1;
    env.resize(bins);
    mPhase.resize(bins);
    for (int j = 0; j < bins; ++j)
    {
        env[j] = mWork[2 * j];
        mPhase[j] = mWork[2 * j + 1];
    }
    if (back)
    {
        lmel2lin(env, true);
        lmel2lin(mPhase, true);
    }
}

template <class T>
void TrueEnvData<T>::outputCoarse(Container::ZorEVIVector<T>& env, fft_list_s* cache)
{
    const int d = mCepFftSize;
    const int n = mFftSize;
    const bool phase = (mFlags & kMinimumPhase) != 0;
    // One real transform of size d of (c0, 2c1, …, 2cp, 0, …) with c = (2/K)·mCep gives the
    // envelope as real and the minimum phase as imaginary parts on the d-grid.
    const T scale = T(2) / static_cast<T>(mCoarseSize);
    mCoarseCep.resize(d);
    std::fill(mCoarseCep.begin(), mCoarseCep.end(), T(0));
    for (int k = 0; k < mCep.size() && k < d; ++k)
        mCoarseCep[k] = (k == 0 ? T(1) : T(2)) * scale * mCep[k];
    if (!libfft::realfft(mCoarseCep.data(), mCoarseCep.data(), d, 1, cache))
        trueEnvError("getTrueEnvL:: Error in realfft");
    const int half = d / 2;
    mEnvAcc.resize(half + 1);
    mFftBuf.resize(half + 1);
    mEnvAcc[0] = mCoarseCep[0];
    mFftBuf[0] = T(0);
    for (int j = 1; j < half; ++j)
    {
        mEnvAcc[j] = mCoarseCep[2 * j];
        mFftBuf[j] = mCoarseCep[2 * j + 1];
    }
    mEnvAcc[half] = mCoarseCep[1];
    mFftBuf[half] = T(0);
    for (T& c : mCep)
        c *= scale;
    if (d < n)
    {
        base_algo::interp1m(mDecPos, mEnvAcc, mFullPos, env);
        if (phase)
            base_algo::interp1m(mDecPos, mFftBuf, mFullPos, mPhase);
        else
            mPhase.clear();
    }
    else
    {
        env = mEnvAcc;
        if (phase)
            mPhase = mFftBuf;
        else
            mPhase.clear();
    }
    if ((mFlags & kLogMel) && !(mFlags & kStayWarped))
    {
        lmel2lin(env, true);
        if (phase)
            lmel2lin(mPhase, true);
    }
}

template <class T>
int TrueEnvData<T>::getTrueEnvL(const Container::ZorEVIVector<T>& x, Container::ZorEVIVector<T>& env,
                                double accuracyDb, int a, fft_list_s* cache)
{
    // Converts the accuracy to natural-log units, as the spectra use: 2 dB become about 0.23.
    const float thr = static_cast<float>(accuracyDb * 0.11512925464970224);
    const int n = x.size();
    mCep.clear();
    mPhaseView = Container::VectorSlice<T>();
    if (n <= 1)
    {
        env = x;
        return mOrder;
    }
    // n - 1 is the transform length in dct, so 513 values are accepted and 512 are refused.
    if (!isPowerOfTwo(n - 1))
        trueEnvError("getTrueEnv error:: input vector has to have length 2^N+1 !");
    const int bigN = 2 * n - 2;
    init(a, bigN);
    if (!std::isfinite(mVufNorm))
        mVufNorm = 1.0; // no usable voiced/unvoiced limit
    const bool coarse = !(mFlags & kNoCoarseGrid) && mMaxIter >= 2;
    const bool warp = (mFlags & kLogMel) != 0;
    Container::ZorEVIVector<T>* g;
    if (!coarse)
    {
        env = x;
        clampLogInput(env);
        g = &env;
        if (mFlags & kPeakHeights)
            refinePeaks(env);
        if (warp)
            lin2lmel(env, true);
    }
    else if (mCepFftSize >= bigN)
    {
        copyInto<T>(mWork, x);
        clampLogInput(mWork);
        g = &mWork;
        if (mFlags & kPeakHeights)
            refinePeaks(mWork);
        if (warp)
            lin2lmel(mWork, true);
    }
    else
    {
        // Clamping comes before warping because the interpolation would spread an infinite bin to
        // its neighbours. Peak heights are left to decimate here, which refines them as it picks
        // each block's maximum.
        env = x;
        clampLogInput(env);
        if (warp)
            lin2lmel(env, true);
        decimate(env);
        g = &mWork;
    }
    // The scratch vector must not be the one g points to: the coarse path works on mWork, the full
    // path on env.
    Container::ZorEVIVector<T>& scratch = coarse ? static_cast<Container::ZorEVIVector<T>&>(mCoarseCep)
                                                 : static_cast<Container::ZorEVIVector<T>&>(mWork);
    if (mFlags & kPresmooth)
    {
        copyInto<T>(mOrigSpec, *g);
        runPass(*g, scratch, coarse, true, thr, cache);
        if (mMaxIter != 0)
            presmoothEdges(*g, coarse, thr);
    }
    runPass(*g, scratch, coarse, false, thr, cache);
    // When no iteration is allowed the cepstrum is still empty, and callers get mOrder + 1 zeros.
    if (mCep.empty())
        mCep.assign(mOrder + 1, T(0));
    if (coarse)
        outputCoarse(env, cache);
    else
        outputFull(env, cache);
    // The view points into mPhase, so it holds only until the next call, which resets it first.
    if (mFlags & kMinimumPhase)
        mPhaseView = Container::VectorSlice<T>(mPhase.data(), mPhase.size(), 1);
    return mOrder;
}

// Matches the extern template declaration in the header; another sample type needs its own
// instantiation here.
template class TrueEnvData<float>;

} // namespace zorevi::sig_proc
