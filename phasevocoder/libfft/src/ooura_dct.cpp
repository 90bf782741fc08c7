/*
 * Computes cosine transforms by folding the real input into n/2 complex points and running the
 * complex core on them. In ddct the non-negative direction goes through pairwise sums, rftbsub,
 * cftbsub and dctsub; the negative direction runs the counterpart steps in reverse order, from
 * dctsub to the pairwise sums. The table makers fill ip and w beforehand, and ddct reads the two
 * table sizes back from ip to find the cosine table at w + nw.
 */
#include "ooura_dct.h"

#include <cmath>

namespace libfft_implementation
{
namespace
{

template <typename T>
T cosT(T x)
{
    return std::cos(x);
}
template <typename T>
T sinT(T x)
{
    return std::sin(x);
}

// Visits the pairs (j, n - j) with weight (0.5 - 0.5·sin θ, 0.5·cos θ), θ = πj/n, read from both
// ends of c. With n = 8 and nc = 8, ks is 4 and the single pass uses j = 2, k = 6, kk = 4. Values
// 0, 1, m and m + 1 stay untouched, and kk stays strictly between 0 and nc, so the odd entry c[0]
// is not read.
template <typename T>
void rftfsub(int n, T* a, int nc, const T* c)
{
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int kk = 0;
    for (int j = 2; j < m; j += 2)
    {
        const int k = n - j;
        kk += ks;
        const T wkr = T(0.5) - c[nc - kk];
        const T wki = c[kk];
        const T xr = a[j] - a[k];
        const T xi = a[j + 1] + a[k + 1];
        const T yr = wkr * xr - wki * xi;
        const T yi = wkr * xi + wki * xr;
        a[j] -= yr;
        a[j + 1] -= yi;
        a[k] += yr;
        a[k + 1] -= yi;
    }
}

// The same pass as rftfsub with the conjugate weight: only the signs of the wki terms differ.
template <typename T>
void rftbsub(int n, T* a, int nc, const T* c)
{
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int kk = 0;
    for (int j = 2; j < m; j += 2)
    {
        const int k = n - j;
        kk += ks;
        const T wkr = T(0.5) - c[nc - kk];
        const T wki = c[kk];
        const T xr = a[j] - a[k];
        const T xi = a[j + 1] + a[k + 1];
        const T yr = wkr * xr + wki * xi;
        const T yi = wkr * xi - wki * xr;
        a[j] -= yr;
        a[j + 1] -= yi;
        a[k] += yr;
        a[k + 1] -= yi;
    }
}

// Rotates each pair (j, n - j) by θ = πj/(2n), where the stride ks = nc / n lets a longer table
// serve; nc below n would make it 0.
template <typename T>
void dctsub(int n, T* a, int nc, const T* c)
{
    const int m = n >> 1;
    const int ks = nc / n;
    int kk = 0;
    for (int j = 1; j < m; ++j)
    {
        const int k = n - j;
        kk += ks;
        const T wkr = c[kk] - c[nc - kk];
        const T wki = c[kk] + c[nc - kk];
        const T xr = wki * a[j] - wkr * a[k];
        a[j] = wkr * a[j] + wki * a[k];
        a[k] = xr;
    }
    // The middle value has no partner, so it is scaled by cos(π/4), which c[0] holds without the
    // usual factor 0.5.
    a[m] *= c[0];
}

} // namespace

void makeipt(int nw, int* ip)
{
    ip[2] = 0;
    ip[3] = 16;
    int m = 2;
    for (int l = nw; l > 32; l >>= 2)
    {
        const int m2 = m << 1;
        const int q = m2 << 3;
        // Reads entries m to 2m - 1 and writes only above them: 0, 16 at m = 2 gives 0, 64, 32, 96
        // in ip[4] to ip[7].
        for (int j = m; j < m2; ++j)
        {
            const int p = ip[j] << 2;
            ip[m + j] = p;
            ip[m2 + j] = p + q;
        }
        m = m2;
    }
}

template <typename T>
void makewt(int nw, int* ip, T* w)
{
    ip[0] = nw;
    // Resets the cosine-table size, so makect has to run after makewt.
    ip[1] = 1;
    if (nw <= 2)
        return;
    int nwh = nw >> 1;
    const T delta = static_cast<T>(M_PI / 4 / nwh);
    const T wn4r = cosT(delta * nwh);
    w[0] = 1;
    w[1] = wn4r;
    if (nwh == 4)
    {
        w[2] = cosT(delta * 2);
        w[3] = sinT(delta * 2);
    }
    else if (nwh > 4)
    {
        makeipt(nw, ip);
        w[2] = T(0.5) / cosT(delta * 2);
        w[3] = T(0.5) / cosT(delta * 6);
        for (int j = 4; j < nwh; j += 4)
        {
            w[j] = cosT(delta * j);
            w[j + 1] = sinT(delta * j);
            w[j + 2] = cosT(3 * delta * j);
            w[j + 3] = -sinT(3 * delta * j);
        }
    }
    // Each further level is half as long and follows the previous one: for nw = 128 they start at
    // 0, 64, 96, 112, 120 and 124.
    int nw0 = 0;
    while (nwh > 2)
    {
        const int nw1 = nw0 + nwh;
        nwh >>= 1;
        w[nw1] = 1;
        w[nw1 + 1] = wn4r;
        if (nwh == 4)
        {
            w[nw1 + 2] = w[nw0 + 4];
            w[nw1 + 3] = w[nw0 + 5];
        }
        else if (nwh > 4)
        {
            w[nw1 + 2] = T(0.5) / w[nw0 + 4];
            w[nw1 + 3] = T(0.5) / w[nw0 + 6];
            // Doubling the index skips every other group of four, which doubles the angle step
            // without new cosine calls.
            for (int j = 4; j < nwh; j += 4)
            {
                w[nw1 + j] = w[nw0 + 2 * j];
                w[nw1 + j + 1] = w[nw0 + 2 * j + 1];
                w[nw1 + j + 2] = w[nw0 + 2 * j + 2];
                w[nw1 + j + 3] = w[nw0 + 2 * j + 3];
            }
        }
        nw0 = nw1;
    }
}

// Entries 1 to nc - 1 hold 0.5·cos(πj/(2nc)), the upper half written as sines of the mirrored
// index.
template <typename T>
void makect(int nc, int* ip, T* c)
{
    ip[1] = nc;
    if (nc <= 1)
        return;
    const int nch = nc >> 1;
    const T delta = static_cast<T>(M_PI / 4 / nch);
    c[0] = cosT(delta * nch);
    c[nch] = T(0.5) * c[0];
    for (int j = 1; j < nch; ++j)
    {
        c[j] = T(0.5) * cosT(delta * j);
        c[nc - j] = T(0.5) * sinT(delta * j);
    }
}

template <typename T>
void ddct(int n, int isgn, T* a, const int* ip, const T* w)
{
    const int nw = ip[0];
    const int nc = ip[1];
    if (isgn >= 0)
    {
        const T xr = a[n - 1];
        // Runs downwards so that a[j - 1] is read before the next pass overwrites it; a[n - 1] is
        // overwritten first, hence xr. {1, 2, -0.5, 3} becomes {4, -2, 1.5, -2.5}.
        for (int j = n - 2; j >= 2; j -= 2)
        {
            a[j + 1] = a[j] - a[j - 1];
            a[j] += a[j - 1];
        }
        a[1] = a[0] - xr;
        a[0] += xr;
        if (n > 4)
        {
            rftbsub(n, a, nc, w + nw);
            cftbsub(n, a, ip, nw, w);
        }
        else if (n == 4)
        {
            cftbsub(n, a, ip, nw, w);
        }
    }
    dctsub(n, a, nc, w + nw);
    if (isgn < 0)
    {
        if (n > 4)
        {
            cftfsub(n, a, ip, nw, w);
            rftfsub(n, a, nc, w + nw);
        }
        else if (n == 4)
        {
            cftfsub(n, a, ip, nw, w);
        }
        const T xr = a[0] - a[1];
        a[0] += a[1];
        // Runs upwards, as a[j - 1] has already been read by then; the difference saved in xr goes
        // last.
        for (int j = 2; j < n; j += 2)
        {
            a[j - 1] = a[j] - a[j + 1];
            a[j] += a[j + 1];
        }
        a[n - 1] = xr;
    }
}

#define LIBFFT_OOURA_INSTANTIATE(T)                                                                \
    template void ddct<T>(int, int, T*, const int*, const T*);                                     \
    template void makewt<T>(int, int*, T*);                                                        \
    template void makect<T>(int, int*, T*);
LIBFFT_OOURA_INSTANTIATE(float)
LIBFFT_OOURA_INSTANTIATE(double)
#undef LIBFFT_OOURA_INSTANTIATE

} // namespace libfft_implementation
