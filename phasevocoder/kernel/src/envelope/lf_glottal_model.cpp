/*
 * Solves the shape constants of a glottal pulse, evaluates the pulse spectrum in closed form and
 * turns it into an envelope on an FFT grid; a separate routine rebuilds a minimum-phase spectrum
 * from magnitudes alone. Control runs from Rd to (am, te, ta), then to epar and alpha by bracketed
 * root finding, and these values go by argument into the spectrum and envelope functions. The
 * frequency grid is shared state: setWFreqs must run before createLFModelSpectrum, and
 * createGlottalFormantEnvelope replaces the model's grid with its own.
 */
#include "envelope/lf_glottal_model.h"

#include "envelope/fzero.h"
#include "tmx/exceptions.h"

#include <fft_interface.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace tmx_internal
{
namespace
{

constexpr double kLfPi = 3.141592653589793;
constexpr double kLfEps = 2.220446049250313e-16; // 2^-52
const char* const kLfReport = "\nPlease report the parameter settings that led to this error.\n";

// The open-phase equation without return phase, in single precision.
struct ANEQ
{
    double te, wg, wgCos, sinWgTe;
    double operator()(double alpha) const
    {
        const float a = static_cast<float>(alpha);
        return static_cast<float>((wgCos - a * sinWgTe) * std::exp(a * te) - wg);
    }
};

// The whole-period mean of the pulse with return phase (Ar the return-phase area for Ee = 1).
struct ANEQl
{
    double am, ta, te, wg, wgCos, sinWgTe, ar;
    double operator()(double alpha) const
    {
        return ar - (alpha * sinWgTe - wgCos + wg * std::exp(-alpha * te)) / ((wg * wg + alpha * alpha) * sinWgTe);
    }
};

// A bracket of a sign change of f around 0: (p, k) or (-k, -p) with k doubling from 0.1.
template <class F>
bool lfBracket(const F& f, bool singlePrecision, std::pair<double, double>& bracket)
{
    const double f0 = f(0.0);
    const double small = singlePrecision ? static_cast<float>(kLfEps) : kLfEps;
    // A value this close to 0 has no dependable sign for the products below, so a fixed interval
    // around 0 is returned.
    if (std::fabs(f0) <= small)
    {
        bracket = {-0.1, 0.1};
        return true;
    }
    double k = 0.1, p = 0.0;
    while (std::isfinite(k))
    {
        const double kk = singlePrecision ? static_cast<double>(static_cast<float>(k)) : k;
        // p is the previous radius, so the bracket covers just the newest step: for a single root
        // at 0.5 the radii run 0.1, 0.2, 0.4, 0.8 and the result is (0.4, 0.8). A NaN product
        // compares false and the search goes on.
        if (f(kk) * f0 <= 0)
        {
            bracket = {p, kk};
            return true;
        }
        if (f(-kk) * f0 <= 0)
        {
            bracket = {-kk, -p};
            return true;
        }
        p = k;
        k *= 2.0;
    }
    // Reached once k overflows to infinity. The caller's bracket stays {0, 0}, which the final
    // check on alpha in getGlottPars turns into an error.
    return false;
}

} // namespace

void LFGlottModel::updateDerived()
{
    const int n = mWFreqs.size();
    mInvWFreqs.resize(n);
    mSqrWFreqs.resize(n);
    for (int k = 0; k < n; ++k)
    {
        const float w = mWFreqs[k];
        // The infinity must not enter a product with 0, which would give NaN. The spectrum code
        // leaves out index 0 wherever it multiplies by the inverse, so a zero frequency belongs at
        // index 0.
        mInvWFreqs[k] = w == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / w;
        mSqrWFreqs[k] = w * w;
    }
}

void LFGlottModel::setWFreqs(int a, int b)
{
    const int n = std::max(0, b - a + 1);
    mWFreqs.resize(n);
    for (int k = 0; k < n; ++k)
        mWFreqs[k] = static_cast<float>(6.283185307179586 * (a + k));
    updateDerived();
}

void LFGlottModel::setWFreqs(const FloatVec& v)
{
    mWFreqs.resize(v.size());
    for (int k = 0; k < v.size(); ++k)
        mWFreqs[k] = static_cast<float>(6.283185307179586 * v[k]);
    updateDerived();
}

float LFGlottModel::getGlottParsFromRd(float rd, float& am, float& te, float& ta, float& epar)
{
    const double r = rd;
    float ra = static_cast<float>((4.8 * r - 1.0) / 100.0);
    // Rd up to 1/4.8 (about 0.208) gives no positive Ra; 0 then selects the abrupt closure in
    // getGlottPars.
    if (!(ra > 0.0f))
        ra = 0.0f;
    float rk = static_cast<float>((11.8 * r + 22.4) / 100.0);
    float rg;
    if (rd < 1.8476f)
        rg = static_cast<float>(1.0 / (4.0 * (0.11 * r / (0.5 + 1.2 * rk) - ra) / rk));
    else
    {
        const float f = static_cast<float>(1.0 + 1.0 / (-2.17 * r));
        // The added constant joins the two laws for Rg: at Rd = 1.8476 both give about 0.9321.
        rg = static_cast<float>(596.0 / (7.96 - 2.0 * f) / 100.0) + 0.009355246f;
        const double c = mRdConnectLow ? 0.042752645909786224 : -0.042752645909786224;
        // The low connection meets the linear Rk at Rd = 1.8476 (about 0.442). The other sign
        // nearly meets it at 2.7 (0.5416 against 0.5426), which fits its use above 2.7 only.
        const float rkConnected = static_cast<float>(c + (2.0 * rg * f - 1.0));
        if (rd > 2.7f)
        {
            ra = static_cast<float>(32.3 / r / 100.0);
            rk = rkConnected;
        }
        else if (mRdConnectLow)
            rk = rkConnected;
    }
    // Rd = 1 gives rk 0.342 and rg about 1.032, hence tp 0.484, te 0.650 and am 1/1.342 = 0.745.
    // Rd <= 0 gives te 0, which getGlottPars refuses.
    const double tp = r > 0 ? 1.0 / (2.0 * rg) : 0.0;
    te = static_cast<float>((1.0 + rk) * tp);
    ta = ra;
    am = static_cast<float>(tp / te);
    return getGlottPars(am, te, ta, epar);
}

float LFGlottModel::getGlottPars(float am, float te, float ta, float& epar)
{
    if (am == mCacheAm && te == mCacheTe && ta == mCacheTa)
    {
        epar = mCacheEpar;
        return mCacheAlpha;
    }
    if (te < 1.1920929e-7f || am >= 0.9999997615814209f || te >= 0.9999997615814209f || ta >= 1.0f - te ||
        am <= 0.5000002384185791f || std::isnan(am) || std::isnan(te) || std::isnan(ta))
    {
        char text[1024];
        std::snprintf(text, sizeof text, "te 0 < %f < 1, ta %f < %f asym requirement 1 > %f > 0.5 not fullfilled \n",
                      te, ta, 1.0f - te, am);
        throw tmx_2_99_122::ParameterError("LFGlottModel::getGlottPars out of bounds\n", text, -1);
    }
    const double wg = kLfPi / (static_cast<double>(am) * te);
    const double wgCos = wg * std::cos(wg * te);
    // The product wg·te equals π/am, and the bounds on am put it between π and 2π, so this sine is
    // negative and the divisions by it are defined.
    const double sinWgTe = std::sin(wg * te);
    double alpha;
    float eparOut;
    if (ta > 0)
    {
        const double taP = ta < kLfEps ? kLfEps : ta;
        auto g = [&](double x) { return std::exp(-x * (1.0 - te) / taP) + x - 1.0; };
        // g has a root at 0 for any te and ta; the wanted one is positive and exists because ta <
        // 1 - te. The lower end must therefore lie where g is not positive, between the two roots.
        // With te 0.6 and ta 0.3, g(0.5) is about 0.013, so lo drops to 0.25, where g is about
        // -0.034.
        double lo = 0.5;
        if (g(lo) > 0)
        {
            lo = 0.25;
            while (g(lo) > 0 && lo > 0)
                lo *= 0.5;
        }
        const double root = zorevi::base_algo::fzero(g, {lo, static_cast<double>(1.1f)}, kLfEps, 1000);
        eparOut = static_cast<float>(root);
        if (!(eparOut <= 2.0f))
            throw tmx_2_99_122::InternalError("getGlottPars()\n", std::string("epar convergence problem.") + kLfReport,
                                              -1);
        const double G = std::exp((te - 1.0) * eparOut / ta);
        const double ar = (ta - (ta + eparOut * (1.0 - te)) * G) / ((G - 1.0) * eparOut);
        const ANEQl eq{am, ta, te, wg, wgCos, sinWgTe, ar};
        std::pair<double, double> bracket;
        alpha = std::numeric_limits<double>::infinity();
        if (lfBracket(eq, false, bracket))
            alpha = zorevi::base_algo::fzero(eq, bracket, kLfEps, 1000);
        // Written as a negated comparison so that a NaN, the infinity kept when no bracket was
        // found and the infinity fzero returns on failure all end here.
        if (!(alpha <= std::max(bracket.first, bracket.second)))
            throw tmx_2_99_122::InternalError("getGlottPars()\n",
                                              std::string("aneql estimate did not converge.") + kLfReport, -1);
    }
    else
    {
        eparOut = 1.0f;
        const ANEQ eq{te, wg, wgCos, sinWgTe};
        std::pair<double, double> bracket;
        alpha = std::numeric_limits<double>::infinity();
        if (lfBracket(eq, true, bracket))
            alpha = zorevi::base_algo::fzero(eq, bracket, kLfEps, 1000);
        if (!(alpha <= std::max(bracket.first, bracket.second)))
            throw tmx_2_99_122::InternalError("getGlottPars()\n",
                                              std::string("aneq estimate did not converge.") + kLfReport, -1);
    }
    // Stored only after both constants are solved, so a call that throws leaves the previous
    // triple and its results intact.
    mCacheAm = am;
    mCacheTe = te;
    mCacheTa = ta;
    mCacheAlpha = static_cast<float>(alpha);
    mCacheEpar = eparOut;
    epar = eparOut;
    return mCacheAlpha;
}

// te comes before am here, the reverse of getGlottPars; all are floats, so swapped arguments
// compile silently.
void LFGlottModel::createLFModelSpectrum(float te, float am, float ta, float ee, float alpha, float epar, bool flow,
                                         CplxVec& out) const
{
    const int n = mWFreqs.size();
    out.resize(n);
    const float tp = am * te;
    const float wg = static_cast<float>(kLfPi) / tp;
    // Half the open-phase amplitude, set so that the pulse reaches -ee at te. The sine is negative
    // for valid shapes, so a positive ee makes e0h positive, as the logarithm below requires. The
    // half comes from splitting the sine into two complex exponentials, which give the terms at w
    // - wg and w + wg.
    const float e0h = -0.5f * ee / (std::exp(alpha * te) * std::sin(wg * te));
    const float o = std::exp(std::log(e0h) + alpha * te);
    const float a2 = alpha * alpha;
    for (int k = 0; k < n; ++k)
    {
        const float w = mWFreqs[k];
        const float th1 = (wg - w) * te;
        const float d1c = o * std::cos(th1) - e0h;
        const float d1 = w - wg;
        const float s1 = o * std::sin(th1);
        const float th2 = (w + wg) * te;
        const float d2c = o * std::cos(th2) - e0h;
        const float s2 = o * std::sin(-th2);
        const float d2 = w + wg;
        const float n1 = d1 * d1 + a2;
        const float n2 = d2 * d2 + a2;
        float re = (s1 * alpha + d1c * d1) / n1 - (s2 * alpha + d2c * d2) / n2;
        float im = (s1 * d1 - d1c * alpha) / n1 - (s2 * d2 - d2c * alpha) / n2;
        out[k] = zorevi::cplx<float>(re, im);
    }
    if (ta > 1.1920929e-7f)
    {
        // epar already contains the factor ta, so epar / ta is the decay rate of the return phase
        // and G is what is left of the exponential at the end of the period.
        const float G = std::exp((te - 1.0f) * epar / ta);
        const float R = (1.0f - G) * ta * ee;
        const float Q = ee * epar * G;
        const float g = (G - 1.0f) * epar;
        for (int k = 0; k < n; ++k)
        {
            const float w = mWFreqs[k];
            float re = out[k].real(), im = out[k].imag();
            if (k == 0)
            {
                re += ((te - 1.0f) * Q + std::cos(w * te) * R) / g;
                im -= std::sin(w * te) * R / g;
            }
            else
            {
                const float c = std::cos(w * te);
                const float s = std::sin(-w * te);
                const float m = mInvWFreqs[k];
                const float P = w * ta * (G - 1.0f);
                const float A = (c - std::cos(w)) * m * Q + s * R;
                const float B = R * c - (std::sin(w) + s) * m * Q;
                const float den = P * P + g * g;
                re += (P * A + g * B) / den;
                im += (A * g - P * B) / den;
            }
            out[k] = zorevi::cplx<float>(re, im);
        }
    }
    // alpha was solved for a pulse with zero mean, so the value at frequency 0 is set to exactly 0
    // instead of a rounding residue.
    if (n > 0 && mWFreqs[0] == 0.0f)
        out[0] = zorevi::cplx<float>(0.0f, 0.0f);
    if (flow)
        for (int k = 1; k < n; ++k)
            out[k] *= zorevi::cplx<float>(0.0f, -mInvWFreqs[k]);
}

void createGlottalFormantEnvelope(LFGlottModel& model, LFGlottModel::CplxVec& work, int fftSize, double sampleRate,
                                  float f0, float alpha, float am, float te, float ta, float epar, float fMax,
                                  float& level, LFGlottModel::FloatVec& env, LFGlottModel::FloatVec* phase)
{
    const int half = fftSize / 2;
    const int bins = half + 1;
    auto flat = [&] {
        env.assign(bins, 1.0f);
        if (phase)
            phase->assign(bins, 0.0f);
    };
    // 5000 Hz at N = 1024 and 44100 Hz gives bin 116. Requiring kmax >= 2 also means half is at
    // least 3, so work[1] below exists.
    const int kmax = std::min(half - 1, static_cast<int>(std::rint(fftSize * static_cast<double>(fMax) / sampleRate)));
    if (!(f0 > 0) || !(te > 0) || kmax < 2)
        return flat();
    const int b = static_cast<int>(std::rint(fftSize * static_cast<double>(f0) / sampleRate));
    if (b > half)
        return flat(); // F0 above the Nyquist frequency: no pulse bin to scale to
    LFGlottModel::FloatVec v(bins);
    for (int k = 0; k < bins; ++k)
        v[k] = static_cast<float>(k * sampleRate / (fftSize * static_cast<double>(f0)));
    model.setWFreqs(v);
    model.createLFModelSpectrum(te, am, ta, 1.0f, alpha, epar, false, work);
    // The model gives 0 at DC. Borrowing the magnitude of bin 1 avoids a hole in the envelope and
    // keeps ref usable when a low F0 rounds to bin 0.
    work[0] = zorevi::cplx<float>(std::abs(work[1]), 0.0f);
    const float ref = std::abs(work[b]);
    if (!(ref > 0) || !std::isfinite(ref))
        return flat();
    const float scale = te * te / ref;
    env.resize(bins);
    int kpeak = 0;
    for (int k = 0; k < bins; ++k)
    {
        work[k] *= scale;
        // env holds power from here until the square root below; the peak search and the level
        // both work on power.
        env[k] = std::norm(work[k]);
        if (env[k] > env[kpeak])
            kpeak = k;
    }
    if (kpeak >= kmax && level <= 0)
        return flat();
    if (level <= 0)
    {
        // For F0 150 Hz, N = 1024 and 44100 Hz, h is 2, so with kmax 116 the level is the largest
        // power in bins 114 to 118.
        const int h = static_cast<int>(std::rint(fftSize * 0.5 * f0 * 1.2533141373155001 / sampleRate));
        float top = 0;
        for (int k = std::max(0, kmax - h); k <= std::min(half, kmax + h); ++k)
            top = std::max(top, env[k]);
        // The lower limit keeps the level positive, so a caller that passes it back has it reused
        // rather than computed again.
        level = std::max(top, 2.0194839e-28f);
    }
    for (int k = 0; k < bins; ++k)
        env[k] = std::sqrt(env[k] + level / 4.0f);
    if (phase)
    {
        phase->resize(bins);
        // The phase added per bin: am·te is tp in periods, and one bin spans sampleRate /
        // (fftSize·f0) harmonics.
        const double d = 2.0 * kLfPi * am * te * sampleRate / (static_cast<double>(f0) * fftSize);
        for (int k = 0; k < bins; ++k)
        {
            float p = std::atan2(work[k].imag(), work[k].real()) + static_cast<float>(k * d);
            p -= 6.2831855f * std::rint(p / 6.2831855f);
            if (k > 0)
            {
                const float jump = p - (*phase)[k - 1];
                // Compared with the stored, already unwrapped neighbour, so bins must be visited
                // in ascending order. After 3.0, a p of -3.1 jumps by -6.1 and becomes about 3.18.
                if (std::fabs(jump) > 3.1415927f)
                    p -= 6.2831855f * std::round(jump * 0.15915494f);
            }
            (*phase)[k] = p;
        }
    }
}

LFGlottModel::CplxVec& Spec2MinPhaseSpec3(const LFGlottModel::CplxVec& x, LFGlottModel::CplxVec& out,
                                          LFGlottModel::CplxVec&, LFGlottModel::FloatVec& work2, LFGlottModel::CplxVec&)
{
    const int n = x.size();
    out.resize(n);
    if (n < 2)
    {
        for (int k = 0; k < n; ++k)
            out[k] = zorevi::cplx<float>(std::abs(x[k]), 0.0f);
        return out;
    }
    const int m = 2 * n - 2;
    work2.resize(m);
    auto logMag = [&](int k) { return 0.5f * std::log(std::max(std::norm(x[k]), 1.1920929e-7f)); };
    // Packed layout of a real transform: the real values at DC and Nyquist share the first two
    // slots, and the other bins follow as real and imaginary pairs.
    work2[0] = logMag(0);
    work2[1] = logMag(n - 1);
    for (int k = 1; k < n - 1; ++k)
    {
        work2[2 * k] = logMag(k);
        work2[2 * k + 1] = 0.0f;
    }
    if (!libfft::realfft(work2.data(), work2.data(), m, -1, nullptr))
        throw zorevi::error("realifft_vec:: Error in realfft");
    // Folding moves the negative-time half of the cepstrum onto the positive one. For n = 5 and m
    // = 8, entries 1 to 3 double, 0 and 4 stay because they have no mirror partner, and 5 to 7 are
    // cleared.
    for (int k = 1; k < n - 1; ++k)
        work2[k] *= 2.0f;
    for (int k = n; k < m; ++k)
        work2[k] = 0.0f;
    if (!libfft::realfft(work2.data(), work2.data(), m, 1, nullptr))
        throw zorevi::error("realfft_vec:: Error in realfft");
    // The transform of the folded cepstrum is the complex log spectrum: its real part is the log
    // magnitude and its imaginary part the phase.
    auto polar = [](float re, float im) {
        const float phi = std::fmod(im, 6.2831855f);
        const float a = std::exp(re);
        return zorevi::cplx<float>(a * std::cos(phi), a * std::sin(phi));
    };
    out[0] = polar(work2[0], 0.0f);
    out[n - 1] = polar(work2[1], 0.0f);
    for (int k = 1; k < n - 1; ++k)
        out[k] = polar(work2[2 * k], work2[2 * k + 1]);
    return out;
}

} // namespace tmx_internal
