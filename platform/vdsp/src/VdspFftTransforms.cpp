// Complex and real FFTs of the vDSP stand-in.
//
// The complex transforms run the cached FFTW plan that fits the layout (see vdsp_fft.h). A real
// transform of N samples runs the complex transform of the N/2 packed pairs z[k] = x[2k] + i·x[2k+1]
// and then separates the spectra of the even and odd samples: with Z the DFT of z, m = N/2 and
// W = e^(−2πi/N),
//     2·X[k] = (Z[k] + conj Z[m−k]) − i·W^k·(Z[k] − conj Z[m−k]),
// which needs bins k and m − k together, so the pass walks the pairs from both ends. The inverse
// builds Z from the packed spectrum with the conjugate twiddles and runs the inverse transform.
#include "VdspFftSetup.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace vdsp::fft
{
namespace
{

// A split-complex vector: element k is (re[k·stride], im[k·stride]).
template <typename T>
struct View
{
    T* re;
    T* im;
    vDSP_Stride stride;
};

template <typename T>
bool isInterleaved(View<T> v)
{
    return v.stride == 2 && v.im == v.re + 1;
}

template <typename T>
bool isAlignedInterleaved(View<T> v)
{
    return isInterleaved(v) && Fftw<T>::alignmentOf(v.re) == 0;
}

template <typename T>
bool isSame(View<T> a, View<T> b)
{
    return a.re == b.re && a.im == b.im && a.stride == b.stride;
}

// Index of element k for a stride fixed at compile time (1, 2) or given at run time (0).
template <vDSP_Stride S>
struct Step
{
    vDSP_Stride stride;
    std::ptrdiff_t operator()(std::size_t k) const
    {
        if constexpr (S != 0)
            return static_cast<std::ptrdiff_t>(k) * S;
        else
            return static_cast<std::ptrdiff_t>(k) * stride;
    }
};

// Calls f with the Step that suits the stride, so that the common layouts get loops the
// compiler can see through.
template <typename F>
void withStep(vDSP_Stride stride, F&& f)
{
    if (stride == 1)
        f(Step<1>{1});
    else if (stride == 2)
        f(Step<2>{2});
    else
        f(Step<0>{stride});
}

// ---- complex transforms -------------------------------------------------------------------

// Iterative radix-2 transform for the layouts that no plan fits: bit-reversed reordering, then
// log2 n butterfly passes with the set-up's twiddles.
template <typename T, typename Index>
void radix2(Setup<T> const& s, T* re, T* im, Index at, unsigned log2n, bool forward)
{
    std::size_t const n = std::size_t(1) << log2n;
    for (std::size_t i = 0, j = 0; i < n; ++i)
    {
        if (i < j)
        {
            std::swap(re[at(i)], re[at(j)]);
            std::swap(im[at(i)], im[at(j)]);
        }
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
    }
    for (unsigned l = 1; l <= log2n; ++l)
    {
        std::size_t const len = std::size_t(1) << l;
        std::size_t const half = len / 2;
        unsigned const shift = s.maxLog2n - l;
        for (std::size_t j = 0; j < half; ++j)
        {
            // w = e^(∓2πi·j/len)
            T const c = s.cosine[j << shift];
            T const sn = forward ? -s.sine[j << shift] : s.sine[j << shift];
            for (std::size_t i = j; i < n; i += len)
            {
                auto const a = at(i);
                auto const b = at(i + half);
                T const vr = re[b] * c - im[b] * sn;
                T const vi = re[b] * sn + im[b] * c;
                re[b] = re[a] - vr;
                im[b] = im[a] - vi;
                re[a] = re[a] + vr;
                im[a] = im[a] + vi;
            }
        }
    }
}

// Forward transform of two unit-stride arrays x (real parts) and y (imaginary parts): the DFT
// is X + i·Y with X and Y the DFTs of the two real arrays, taken in place in FFTW's
// half-complex order (real parts of bins 0 … n/2 up from the start, imaginary parts of bins
// 1 … n/2 − 1 down from the end). Bins k and n − k then sit where the results go.
template <typename T>
void splitForward(LevelPlans<T> const& plans, T* x, T* y, unsigned log2n)
{
    Fftw<T>::executeReal(plans.halfComplex[Fftw<T>::alignmentOf(x) == 0 ? 0 : 1], x);
    Fftw<T>::executeReal(plans.halfComplex[Fftw<T>::alignmentOf(y) == 0 ? 0 : 1], y);
    std::size_t const n = std::size_t(1) << log2n;
    // Bins 0 and n/2 of both are real: they already hold Z[0] and Z[n/2].
    for (std::size_t k = 1, j = n - 1; k < j; ++k, --j)
    {
        T const xr = x[k], xi = x[j];
        T const yr = y[k], yi = y[j];
        x[k] = xr - yi; // Z[k] = X[k] + i·Y[k]
        y[k] = xi + yr;
        x[j] = xr + yi; // Z[n − k] = conj X[k] + i·conj Y[k]
        y[j] = yr - xi;
    }
}

template <typename T>
void complexInPlace(Setup<T> const& s, View<T> v, unsigned log2n, bool forward)
{
    if (log2n == 0)
        return;
    LevelPlans<T> const& plans = *s.levels[log2n];
    if (isAlignedInterleaved(v))
    {
        Fftw<T>::execute(plans.inPlace[forward ? 0 : 1], v.re, v.re);
        return;
    }
    if (v.stride == 1)
    {
        // The inverse is the forward transform with the real and imaginary parts swapped on
        // the way in and out.
        if (forward)
            splitForward(plans, v.re, v.im, log2n);
        else
            splitForward(plans, v.im, v.re, log2n);
        return;
    }
    withStep(v.stride, [&](auto at) { radix2(s, v.re, v.im, at, log2n, forward); });
}

template <typename T>
void copy(View<T> from, View<T> to, std::size_t n)
{
    if (isInterleaved(from) && isInterleaved(to))
    {
        std::memcpy(to.re, from.re, 2 * n * sizeof(T));
        return;
    }
    if (from.stride == 1 && to.stride == 1)
    {
        std::memcpy(to.re, from.re, n * sizeof(T));
        std::memcpy(to.im, from.im, n * sizeof(T));
        return;
    }
    for (std::size_t k = 0; k < n; ++k)
    {
        auto const i = static_cast<std::ptrdiff_t>(k) * from.stride;
        auto const o = static_cast<std::ptrdiff_t>(k) * to.stride;
        to.re[o] = from.re[i];
        to.im[o] = from.im[i];
    }
}

template <typename T>
void complexOutOfPlace(Setup<T> const& s, View<T> a, View<T> c, unsigned log2n, bool forward)
{
    if (isSame(a, c))
    {
        complexInPlace(s, c, log2n, forward);
        return;
    }
    if (log2n > 0 && isAlignedInterleaved(a) && isAlignedInterleaved(c))
    {
        Fftw<T>::execute(s.levels[log2n]->outOfPlace[forward ? 0 : 1], a.re, c.re);
        return;
    }
    copy(a, c, std::size_t(1) << log2n);
    complexInPlace(s, c, log2n, forward);
}

// ---- real transforms ----------------------------------------------------------------------

// The pair loops of the real transforms visit bins k (ascending) and m − k (descending) of the
// same arrays. Each array comes twice, as restrict pointers to bin 0 (lo, for bins below m/2)
// and to bin m (hi, indexed backwards, for the others): sound, as no bin is touched through
// both, and it lets the compiler vectorise the loops. twiddleStep is 1 for the set-up's own
// size and doubles for each halving below it.

// Z (the DFT of the m = 2^(log2n − 1) packed pairs) to the packed 2·X, in place.
template <typename T, typename Index>
void separateSpectra(T* __restrict reLo, T* __restrict imLo, T* __restrict reHi,
                     T* __restrict imHi, Index at, std::size_t m, T const* __restrict cosine,
                     T const* __restrict sine, std::size_t twiddleStep)
{
    T const r0 = reLo[0];
    T const i0 = imLo[0];
    reLo[0] = (r0 + i0) * T(2); // 2·X[0]: sum of all samples
    imLo[0] = (r0 - i0) * T(2); // 2·X[N/2]: even minus odd samples
    std::size_t const h = m / 2;
    for (std::size_t k = 1; k < h; ++k)
    {
        T const c = cosine[k * twiddleStep];
        T const sn = sine[k * twiddleStep];
        T const zkr = reLo[at(k)], zki = imLo[at(k)];
        T const zjr = reHi[-at(k)], zji = imHi[-at(k)];
        T const sr = zkr + zjr, si = zki - zji; // Z[k] + conj Z[j]
        T const dr = zkr - zjr, di = zki + zji; // Z[k] − conj Z[j]
        T const tr = c * di - sn * dr;          // −i·W^k·(Z[k] − conj Z[j])
        T const ti = -(c * dr + sn * di);
        reLo[at(k)] = sr + tr;
        imLo[at(k)] = si + ti;
        reHi[-at(k)] = sr - tr; // bin m − k is conj(sum − t)
        imHi[-at(k)] = ti - si;
    }
    if (m >= 2)
    {
        // k = m/2 pairs with itself and W^(N/4) = −i: 2·X[N/4] = 2·conj Z[m/2].
        reHi[-at(h)] = reHi[-at(h)] * T(2);
        imHi[-at(h)] = imHi[-at(h)] * T(-2);
    }
}

// The packed spectrum Y to the Z whose inverse DFT is N·x packed, in place.
template <typename T, typename Index>
void combineSpectra(T* __restrict reLo, T* __restrict imLo, T* __restrict reHi,
                    T* __restrict imHi, Index at, std::size_t m, T const* __restrict cosine,
                    T const* __restrict sine, std::size_t twiddleStep)
{
    T const y0 = reLo[0];
    T const ym = imLo[0];
    reLo[0] = y0 + ym;
    imLo[0] = y0 - ym;
    std::size_t const h = m / 2;
    for (std::size_t k = 1; k < h; ++k)
    {
        T const c = cosine[k * twiddleStep];
        T const sn = sine[k * twiddleStep];
        T const ykr = reLo[at(k)], yki = imLo[at(k)];
        T const yjr = reHi[-at(k)], yji = imHi[-at(k)];
        T const sr = ykr + yjr, si = yki - yji; // Y[k] + conj Y[j]
        T const dr = ykr - yjr, di = yki + yji; // Y[k] − conj Y[j]
        T const ur = -(c * di + sn * dr);       // i·W^−k·(Y[k] − conj Y[j])
        T const ui = c * dr - sn * di;
        reLo[at(k)] = sr + ur;
        imLo[at(k)] = si + ui;
        reHi[-at(k)] = sr - ur;
        imHi[-at(k)] = ui - si;
    }
    if (m >= 2)
    {
        reHi[-at(h)] = reHi[-at(h)] * T(2);
        imHi[-at(h)] = imHi[-at(h)] * T(-2);
    }
}

// The same two passes for the common case, an interleaved array at the set-up's own size, with
// one complex value per vector register: the same roundings as above (up to the sign of a zero),
// at a fraction of the cost of the scalar loops.
template <typename T>
struct PairOf;
template <>
struct PairOf<double>
{
    typedef double Type __attribute__((vector_size(16)));
};
template <>
struct PairOf<float>
{
    typedef float Type __attribute__((vector_size(8)));
};
template <typename T>
using Pair = typename PairOf<T>::Type;

template <typename T>
Pair<T> loadPair(T const* p)
{
    Pair<T> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void storePair(T* p, Pair<T> v)
{
    std::memcpy(p, &v, sizeof v);
}

template <typename T>
Pair<T> swapped(Pair<T> v)
{
    return __builtin_shufflevector(v, v, 1, 0); // GCC (12 on) and clang both have it
}

template <typename T>
void separateSpectraInterleaved(T* p, std::size_t m, T const* cosine, T const* sine)
{
    Pair<T> const conj{T(1), T(-1)};
    T const r0 = p[0];
    T const i0 = p[1];
    p[0] = (r0 + i0) * T(2);
    p[1] = (r0 - i0) * T(2);
    std::size_t const h = m / 2;
    for (std::size_t k = 1; k < h; ++k)
    {
        Pair<T> const zk = loadPair(p + 2 * k);
        Pair<T> const zj = loadPair(p + 2 * (m - k)) * conj; // conj Z[m − k]
        Pair<T> const sum = zk + zj;
        Pair<T> const diff = zk - zj;
        Pair<T> const t = cosine[k] * (swapped<T>(diff) * conj) - sine[k] * diff;
        storePair(p + 2 * k, sum + t);
        storePair(p + 2 * (m - k), (sum - t) * conj);
    }
    if (m >= 2)
    {
        p[2 * h] = p[2 * h] * T(2);
        p[2 * h + 1] = p[2 * h + 1] * T(-2);
    }
}

template <typename T>
void combineSpectraInterleaved(T* p, std::size_t m, T const* cosine, T const* sine)
{
    Pair<T> const conj{T(1), T(-1)};
    T const y0 = p[0];
    T const ym = p[1];
    p[0] = y0 + ym;
    p[1] = y0 - ym;
    std::size_t const h = m / 2;
    for (std::size_t k = 1; k < h; ++k)
    {
        Pair<T> const yk = loadPair(p + 2 * k);
        Pair<T> const yj = loadPair(p + 2 * (m - k)) * conj; // conj Y[m − k]
        Pair<T> const sum = yk + yj;
        Pair<T> const diff = yk - yj;
        Pair<T> const u = -(cosine[k] * (swapped<T>(diff) * conj) + sine[k] * diff);
        storePair(p + 2 * k, sum + u);
        storePair(p + 2 * (m - k), (sum - u) * conj);
    }
    if (m >= 2)
    {
        p[2 * h] = p[2 * h] * T(2);
        p[2 * h + 1] = p[2 * h + 1] * T(-2);
    }
}

template <typename T>
void realForward(Setup<T> const& s, View<T> c, unsigned log2n)
{
    std::size_t const m = std::size_t(1) << (log2n - 1);
    std::size_t const step = std::size_t(1) << (s.maxLog2n - log2n);
    if (step == 1 && isInterleaved(c))
    {
        separateSpectraInterleaved(c.re, m, s.cosine.data(), s.sine.data());
        return;
    }
    withStep(c.stride, [&](auto at) {
        separateSpectra(c.re, c.im, c.re + at(m), c.im + at(m), at, m, s.cosine.data(),
                        s.sine.data(), step);
    });
}

template <typename T>
void realInverse(Setup<T> const& s, View<T> a, View<T> c, unsigned log2n)
{
    std::size_t const m = std::size_t(1) << (log2n - 1);
    std::size_t const step = std::size_t(1) << (s.maxLog2n - log2n);
    if (!isSame(a, c))
        copy(a, c, m);
    if (step == 1 && isInterleaved(c))
        combineSpectraInterleaved(c.re, m, s.cosine.data(), s.sine.data());
    else
        withStep(c.stride, [&](auto at) {
            combineSpectra(c.re, c.im, c.re + at(m), c.im + at(m), at, m, s.cosine.data(),
                           s.sine.data(), step);
        });
    complexInPlace(s, c, log2n - 1, false);
}

// ---- argument checks of the C entry points -------------------------------------------------

template <typename T>
bool accepts(Setup<T> const* s, vDSP_Length log2n, FFTDirection direction)
{
    return s && log2n <= s->maxLog2n &&
           (direction == kFFTDirection_Forward || direction == kFFTDirection_Inverse);
}

template <typename T, typename Split>
View<T> view(Split const* z, vDSP_Stride stride)
{
    return View<T>{z->realp, z->imagp, stride};
}

template <typename T, typename Split>
void zip(Setup<T> const* s, Split const* C, vDSP_Stride IC, vDSP_Length log2n, FFTDirection dir)
{
    if (accepts(s, log2n, dir))
        complexInPlace(*s, view<T>(C, IC), unsigned(log2n), dir == kFFTDirection_Forward);
}

template <typename T, typename Split>
void zop(Setup<T> const* s, Split const* A, vDSP_Stride IA, Split const* C, vDSP_Stride IC,
         vDSP_Length log2n, FFTDirection dir)
{
    if (accepts(s, log2n, dir))
        complexOutOfPlace(*s, view<T>(A, IA), view<T>(C, IC), unsigned(log2n),
                          dir == kFFTDirection_Forward);
}

template <typename T, typename Split>
void zrop(Setup<T> const* s, Split const* A, vDSP_Stride IA, Split const* C, vDSP_Stride IC,
          vDSP_Length log2n, FFTDirection dir)
{
    if (!accepts(s, log2n, dir) || log2n == 0)
        return;
    unsigned const l = unsigned(log2n);
    if (dir == kFFTDirection_Forward)
    {
        complexOutOfPlace(*s, view<T>(A, IA), view<T>(C, IC), l - 1, true);
        realForward(*s, view<T>(C, IC), l);
    }
    else
    {
        realInverse(*s, view<T>(A, IA), view<T>(C, IC), l);
    }
}

} // namespace
} // namespace vdsp::fft

using vdsp::fft::zip;
using vdsp::fft::zop;
using vdsp::fft::zrop;

extern "C" {

void vDSP_fft_zip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                  FFTDirection direction)
{
    zip<float>(setup, C, IC, log2n, direction);
}

void vDSP_fft_zipD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC,
                   vDSP_Length log2n, FFTDirection direction)
{
    zip<double>(setup, C, IC, log2n, direction);
}

void vDSP_fft_zop(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA,
                  const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                  FFTDirection direction)
{
    zop<float>(setup, A, IA, C, IC, log2n, direction);
}

void vDSP_fft_zopD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                   const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction)
{
    zop<double>(setup, A, IA, C, IC, log2n, direction);
}

void vDSP_fft_zrip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction)
{
    zrop<float>(setup, C, IC, C, IC, log2n, direction);
}

void vDSP_fft_zripD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC,
                    vDSP_Length log2n, FFTDirection direction)
{
    zrop<double>(setup, C, IC, C, IC, log2n, direction);
}

void vDSP_fft_zrop(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA,
                   const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction)
{
    zrop<float>(setup, A, IA, C, IC, log2n, direction);
}

void vDSP_fft_zropD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                    const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                    FFTDirection direction)
{
    zrop<double>(setup, A, IA, C, IC, log2n, direction);
}

} // extern "C"
