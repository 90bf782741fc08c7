#include "envelope/lpc.h"

#include <fft_convert.h>
#include <fft_interface.h>

#include <algorithm>
#include <cfloat>

namespace zorevi::sig_proc
{

double levinson(const Container::ZorEVIVector<double>& r, Container::ZorEVIVector<double>& a)
{
    if (r.size() < a.size())
        throw error("levinson error: Input autocorr vector needs to contain at least as many elements as outvec.");
    if (a.empty())
        throw error("levinson error: output vector needs to contain at least one element.");
    const int p = a.size() - 1;
    a[0] = 1.0;
    if (r[0] < DBL_MIN)
    {
        for (int i = 1; i <= p; ++i)
            a[i] = 0.0;
        // A single-value autocorrelation has no lag 1: its error is r[0].
        return r[0] - (r.size() > 1 ? r[1] : 0.0);
    }
    if (p == 0)
        return r[0];
    // The recursion stops at the order reached once a further step would leave a prediction error
    // of at most kLpcLeastRelativeError·r[0] (the higher coefficients stay 0). A signal of a few
    // sinusoids has a singular autocorrelation matrix: its error falls to the rounding level,
    // where the next reflection coefficient leaves (-1, 1), the error turns 0 or negative and the
    // coefficients become huge or NaN; just above that level the poles sit so close to the unit
    // circle that the envelope spans well over 100 dB. Signals with any noise or many partials
    // stay orders of magnitude above the limit and take the full order.
    const double least = kLpcLeastRelativeError * r[0];
    double k = -r[1] / r[0];
    double err = r[0] + k * r[1];
    if (!(err > least))
    {
        for (int i = 1; i <= p; ++i)
            a[i] = 0.0;
        return r[0];
    }
    a[1] = k;
    for (int i = 2; i <= p; ++i)
    {
        double acc = r[i];
        for (int j = 1; j < i; ++j)
            acc += a[j] * r[i - j];
        k = -acc / err;
        const double next = err + k * acc;
        if (!(next > least))
        {
            for (int j = i; j <= p; ++j)
                a[j] = 0.0;
            return err;
        }
        for (int lo = 1, hi = i - 1; lo <= hi; ++lo, --hi)
        {
            const double alo = a[lo];
            const double ahi = a[hi];
            a[lo] = alo + k * ahi;
            if (lo != hi)
                a[hi] = ahi + k * alo;
        }
        a[i] = k;
        err = next;
    }
    return err;
}

double lpc(const Container::ZorEVIVector<double>& x, int p, Container::ZorEVIVector<double>& coefs,
           Container::ZorEVIVector<double>& autocorr, fft_list_s* planCache)
{
    if (p < 0)
        p = 0;
    const int n = x.size();
    const int need = 2 * std::max(p + 1, n - 1);
    int m = 1;
    while (m < need)
        m *= 2;
    const double invN = n > 0 ? 1.0 / n : 0.0;
    if (m / std::max(p, 1) > 19)
    {
        autocorr.resize(p + 1);
        const double* v = x.data();
        int j = 0;
        // Four lags per sweep over the signal (each lag summed in ascending k as alone).
        for (; j + 3 <= p; j += 4)
        {
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            int k = 0;
            for (; k + j + 3 < n; ++k)
            {
                const double xk = v[k];
                s0 += xk * v[k + j];
                s1 += xk * v[k + j + 1];
                s2 += xk * v[k + j + 2];
                s3 += xk * v[k + j + 3];
            }
            for (; k + j < n; ++k)
            {
                s0 += v[k] * v[k + j];
                if (k + j + 1 < n)
                    s1 += v[k] * v[k + j + 1];
                if (k + j + 2 < n)
                    s2 += v[k] * v[k + j + 2];
            }
            autocorr[j] = s0 * invN;
            autocorr[j + 1] = s1 * invN;
            autocorr[j + 2] = s2 * invN;
            autocorr[j + 3] = s3 * invN; // lags beyond n - 1 stay 0
        }
        for (; j <= p; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k + j < n; ++k)
                sum += v[k] * v[k + j];
            autocorr[j] = sum * invN;
        }
    }
    else
    {
        autocorr.resize(m);
        std::fill(autocorr.begin(), autocorr.end(), 0.0);
        std::copy(x.begin(), x.end(), autocorr.begin());
        if (!libfft::realfft(autocorr.data(), autocorr.data(), m, 1, planCache))
            throw error("realfft_vec:: Error in realfft");
        double* s = autocorr.data();
        s[0] = s[0] * s[0];
        s[1] = s[1] * s[1];
        for (int k = 2; k < m; k += 2)
        {
            s[k] = s[k] * s[k] + s[k + 1] * s[k + 1];
            s[k + 1] = 0.0;
        }
        if (!libfft::realfft(autocorr.data(), autocorr.data(), m, -1, planCache))
            throw error("realifft_vec:: Error in realfft");
        for (double& v : autocorr)
            v *= invN;
    }
    coefs.resize(p + 1);
    return levinson(autocorr, coefs);
}

void lpcSpectrum(const Container::ZorEVIVector<double>& coefs, int N, Container::ZorEVIVector<double>& spectrum,
                 fft_list_s* plans)
{
    spectrum.resize(N + 2);
    const int p = std::min(static_cast<int>(coefs.size()), N) - 1;
    for (int i = 0; i < N + 2; ++i)
        spectrum[i] = i <= p ? coefs[i] : 0.0;
    if (!libfft::realfft(spectrum.data(), spectrum.data(), N, 1, plans))
        throw error("realfft_vec:: Error in realfft");
    libfft::carpactopol(spectrum.data(), spectrum.data() + N, spectrum.data());
}

} // namespace zorevi::sig_proc
