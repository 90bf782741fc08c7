#include "envelope/lpc.h"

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
    double k = -r[1] / r[0];
    a[1] = k;
    double err = r[0] + k * r[1];
    for (int i = 2; i <= p; ++i)
    {
        double acc = r[i];
        for (int j = 1; j < i; ++j)
            acc += a[j] * r[i - j];
        k = -acc / err;
        for (int lo = 1, hi = i - 1; lo <= hi; ++lo, --hi)
        {
            const double alo = a[lo];
            const double ahi = a[hi];
            a[lo] = alo + k * ahi;
            if (lo != hi)
                a[hi] = ahi + k * alo;
        }
        a[i] = k;
        err += k * acc;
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
        for (int j = 0; j <= p; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k + j < n; ++k)
                sum += x[k] * x[k + j];
            autocorr[j] = sum * invN; // lags beyond n - 1 stay 0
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

} // namespace zorevi::sig_proc
