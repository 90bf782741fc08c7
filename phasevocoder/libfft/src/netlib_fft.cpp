#include "netlib_fft.h"

#include "netlib_kernels.h"

#include <cmath>
#include <memory>
#include <new>

namespace libfft_implementation::netlib
{
namespace
{

// Trial division by the plan's first divisors, then 7, 9, 11, …; a 2 found after other factors
// moves to the front. Writes ifac[0..nf+1] and returns nf, or -1 (ifac[2..] partly written)
// when more than kMaxFactors factors are needed or n < 2.
int factorize(int n, int* ifac, const int (&first)[4])
{
    if (n < 2)
        return -1;
    int nl = n, nf = 0, j = 0, ntry = 0;
    while (nl != 1)
    {
        ntry = j < 4 ? first[j] : ntry + 2;
        ++j;
        while (nl % ntry == 0)
        {
            if (nf == kMaxFactors)
                return -1;
            ++nf;
            ifac[nf + 1] = ntry;
            nl /= ntry;
            if (ntry == 2 && nf != 1)
            {
                for (int i = nf; i >= 2; --i)
                    ifac[i + 1] = ifac[i];
                ifac[2] = 2;
            }
        }
    }
    ifac[0] = n;
    ifac[1] = nf;
    return nf;
}

constexpr int kRealTrials[4] = {4, 2, 3, 5};
constexpr int kComplexTrials[4] = {3, 4, 2, 5};

template <typename T>
T twoPi();
template <>
float twoPi<float>()
{
    return 6.2831855f;
}
template <>
double twoPi<double>()
{
    return 6.283185307179586;
}

} // namespace

bool plannable(int n)
{
    int ifac[2 + kMaxFactors];
    return factorize(n, ifac, kRealTrials) > 0 && factorize(n, ifac, kComplexTrials) > 0;
}

template <typename T>
void dffti(int n, T*& wsave, int*& ifac)
{
    std::unique_ptr<T[]> w(new T[2 * static_cast<std::size_t>(n)]());
    std::unique_ptr<int[]> f(new int[2 + kMaxFactors]());
    factorize(n, f.get(), kRealTrials);
    T* wa = w.get() + n;
    const int nf = f[1];
    const T argh = twoPi<T>() / T(n);
    int is = 0, l1 = 1;
    for (int k1 = 1; k1 <= nf - 1; ++k1)
    {
        const int ip = f[k1 + 1], l2 = l1 * ip, ido = n / l2;
        int ld = 0;
        for (int j = 1; j <= ip - 1; ++j)
        {
            ld += l1;
            int i = is;
            const T argld = T(ld) * argh;
            T fi = 0;
            for (int ii = 3; ii <= ido; ii += 2)
            {
                i += 2;
                fi += 1;
                const T arg = fi * argld;
                wa[i - 2] = std::cos(arg);
                wa[i - 1] = std::sin(arg);
            }
            is += ido;
        }
        l1 = l2;
    }
    wsave = w.release();
    ifac = f.release();
}

template <typename T>
void dfftf(int n, T* r, T* wsave, int* ifac)
{
    T* c = r;
    T* ch = wsave;
    const T* wa = wsave + n;
    const int nf = ifac[1];
    int na = 1, l2 = n, iw = n - 1;
    for (int k1 = 1; k1 <= nf; ++k1)
    {
        const int kh = nf - k1;
        int ip = ifac[kh + 2];
        int l1 = l2 / ip;
        int ido = n / l2;
        int idl1 = ido * l1;
        iw -= (ip - 1) * ido;
        na = 1 - na;
        T* in = na ? ch : c;
        T* out = na ? c : ch;
        const T* w1 = wa + iw;
        switch (ip)
        {
        case 4:
            radf4_(&ido, &l1, in, out, w1, w1 + ido, w1 + 2 * ido);
            break;
        case 2:
            radf2_(&ido, &l1, in, out, w1);
            break;
        case 3:
            radf3_(&ido, &l1, in, out, w1, w1 + ido);
            break;
        case 5:
            radf5_(&ido, &l1, in, out, w1, w1 + ido, w1 + 2 * ido, w1 + 3 * ido);
            break;
        default:
            if (ido == 1)
                na = 1 - na;
            if (na == 0)
            {
                radfg_(&ido, &ip, &l1, &idl1, c, c, c, ch, ch, w1);
                na = 1;
            }
            else
            {
                radfg_(&ido, &ip, &l1, &idl1, ch, ch, ch, c, c, w1);
                na = 0;
            }
            break;
        }
        l2 = l1;
    }
    if (na != 1)
        for (int i = 0; i < n; ++i)
            c[i] = ch[i];
    // FFTPACK's order with its last value moved to slot 1.
    const T last = r[n - 1];
    for (int i = n - 1; i >= 2; --i)
        r[i] = r[i - 1];
    r[1] = last;
}

template <typename T>
void dfftb(int n, T* r, T* wsave, int* ifac)
{
    const T moved = r[1];
    for (int i = 1; i < n - 1; ++i)
        r[i] = r[i + 1];
    r[n - 1] = moved;

    T* c = r;
    T* ch = wsave;
    const T* wa = wsave + n;
    const int nf = ifac[1];
    int na = 0, l1 = 1, iw = 0;
    for (int k1 = 1; k1 <= nf; ++k1)
    {
        int ip = ifac[k1 + 1];
        const int l2 = ip * l1;
        int ido = n / l2;
        int idl1 = ido * l1;
        T* in = na ? ch : c;
        T* out = na ? c : ch;
        const T* w1 = wa + iw;
        switch (ip)
        {
        case 4:
            radb4_(&ido, &l1, in, out, w1, w1 + ido, w1 + 2 * ido);
            na = 1 - na;
            break;
        case 2:
            radb2_(&ido, &l1, in, out, w1);
            na = 1 - na;
            break;
        case 3:
            radb3_(&ido, &l1, in, out, w1, w1 + ido);
            na = 1 - na;
            break;
        case 5:
            radb5_(&ido, &l1, in, out, w1, w1 + ido, w1 + 2 * ido, w1 + 3 * ido);
            na = 1 - na;
            break;
        default:
            if (na == 0)
                radbg_(&ido, &ip, &l1, &idl1, c, c, c, ch, ch, w1);
            else
                radbg_(&ido, &ip, &l1, &idl1, ch, ch, ch, c, c, w1);
            if (ido == 1)
                na = 1 - na;
            break;
        }
        l1 = l2;
        iw += (ip - 1) * ido;
    }
    if (na != 0)
        for (int i = 0; i < n; ++i)
            c[i] = ch[i];
    const T scale = T(1) / T(n);
    for (int i = 0; i < n; ++i)
        r[i] *= scale;
}

template <typename T>
void zffti(int n, T*& wsave, int*& ifac)
{
    std::unique_ptr<T[]> w(new T[4 * static_cast<std::size_t>(n)]());
    std::unique_ptr<int[]> f(new int[2 + kMaxFactors]());
    factorize(n, f.get(), kComplexTrials);
    T* wa = w.get() + 2 * n;
    const int nf = f[1];
    const T argh = twoPi<T>() / T(n);
    int i = 1, l1 = 1;
    for (int k1 = 1; k1 <= nf; ++k1)
    {
        const int ip = f[k1 + 1], l2 = l1 * ip, ido = n / l2, idot = ido + ido + 2;
        int ld = 0;
        for (int j = 1; j <= ip - 1; ++j)
        {
            const int i1 = i;
            wa[i - 1] = 1;
            wa[i] = 0;
            ld += l1;
            T fi = 0;
            const T argld = T(ld) * argh;
            for (int ii = 4; ii <= idot; ii += 2)
            {
                i += 2;
                fi += 1;
                const T arg = fi * argld;
                wa[i - 1] = std::cos(arg);
                wa[i] = std::sin(arg);
            }
            if (ip > 5)
            {
                wa[i1 - 1] = wa[i - 1];
                wa[i1] = wa[i];
            }
        }
        l1 = l2;
    }
    wsave = w.release();
    ifac = f.release();
}

namespace
{

template <typename T, bool Forward>
void complexDriver(int n, T* c, T* wsave, int* ifac)
{
    T* ch = wsave;
    const T* wa = wsave + 2 * n;
    const int nf = ifac[1];
    int na = 0, l1 = 1, iw = 0;
    for (int k1 = 2; k1 <= nf + 1; ++k1)
    {
        int ip = ifac[k1];
        const int l2 = ip * l1;
        const int ido = n / l2;
        int idot = ido + ido;
        int idl1 = idot * l1;
        T* in = na ? ch : c;
        T* out = na ? c : ch;
        const T* w1 = wa + iw;
        switch (ip)
        {
        case 4:
            if (Forward)
                passf4_(&idot, &l1, in, out, w1, w1 + idot, w1 + 2 * idot);
            else
                passb4_(&idot, &l1, in, out, w1, w1 + idot, w1 + 2 * idot);
            na = 1 - na;
            break;
        case 2:
            if (Forward)
                passf2_(&idot, &l1, in, out, w1);
            else
                passb2_(&idot, &l1, in, out, w1);
            na = 1 - na;
            break;
        case 3:
            if (Forward)
                passf3_(&idot, &l1, in, out, w1, w1 + idot);
            else
                passb3_(&idot, &l1, in, out, w1, w1 + idot);
            na = 1 - na;
            break;
        case 5:
            if (Forward)
                passf5_(&idot, &l1, in, out, w1, w1 + idot, w1 + 2 * idot, w1 + 3 * idot);
            else
                passb5_(&idot, &l1, in, out, w1, w1 + idot, w1 + 2 * idot, w1 + 3 * idot);
            na = 1 - na;
            break;
        default:
        {
            int nac = 0;
            if (Forward)
                passf_(&nac, &idot, &ip, &l1, &idl1, in, in, in, out, out, w1);
            else
                passb_(&nac, &idot, &ip, &l1, &idl1, in, in, in, out, out, w1);
            if (nac != 0)
                na = 1 - na;
            break;
        }
        }
        l1 = l2;
        iw += (ip - 1) * idot;
    }
    if (na != 0)
        for (int i = 0; i < 2 * n; ++i)
            c[i] = ch[i];
}

} // namespace

template <typename T>
void zfftf(int n, T* c, T* wsave, int* ifac)
{
    complexDriver<T, true>(n, c, wsave, ifac);
}

template <typename T>
void zfftb(int n, T* c, T* wsave, int* ifac)
{
    complexDriver<T, false>(n, c, wsave, ifac);
    const T scale = T(1) / T(n);
    for (int i = 0; i < 2 * n; ++i)
        c[i] *= scale;
}

#define LIBFFT_NETLIB_INSTANTIATE(T)                                                               \
    template void dffti<T>(int, T*&, int*&);                                                       \
    template void dfftf<T>(int, T*, T*, int*);                                                     \
    template void dfftb<T>(int, T*, T*, int*);                                                     \
    template void zffti<T>(int, T*&, int*&);                                                       \
    template void zfftf<T>(int, T*, T*, int*);                                                     \
    template void zfftb<T>(int, T*, T*, int*);
LIBFFT_NETLIB_INSTANTIATE(float)
LIBFFT_NETLIB_INSTANTIATE(double)
#undef LIBFFT_NETLIB_INSTANTIATE

} // namespace libfft_implementation::netlib
