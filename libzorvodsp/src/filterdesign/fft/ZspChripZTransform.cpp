#include "filterdesign/fft/ZspChripZTransform.h"

#include "filterdesign/fft/ZspComplexPair.h"
#include "filterdesign/fft/ZspFFTSize.h"

#include <cmath>
#include <type_traits>

namespace zsp
{
namespace
{

using fftdetail::Conj;
using fftdetail::Load;
using fftdetail::Mul;
using fftdetail::Pair;
using fftdetail::Store;
using fftdetail::Swapped;

void throwUnlessValidLength(unsigned int N)
{
    if (N == 0)
        FFTSize::ThrowZeroSize(ZSP_HERE);
    if (N > ChripZTransform<double>::MaximumLength)
        FFTSize::ThrowInvalidSize(N, "too large", ZSP_HERE);
}

template <typename T>
Pair<T> pairOf(Complex<T> v)
{
    return Pair<T>{v.re, v.im};
}

} // namespace

template <typename T>
unsigned long ChripZTransform<T>::ConvolutionLength(unsigned int N) noexcept
{
    return FFTSize::NextPowerOfTwo(2 * static_cast<unsigned long>(N) - 1);
}

// The tables are built by the first transform (or Prepare): only the platform FFT is made here.
template <typename T>
ChripZTransform<T>::ChripZTransform(unsigned int N)
    : m_fft((throwUnlessValidLength(N), static_cast<unsigned int>(ConvolutionLength(N))))
{
}

template <typename T>
void ChripZTransform<T>::Prepare(unsigned int N, bool forward)
{
    throwUnlessValidLength(N);
    prepareChirp(N, forward);
}

template <typename T>
void ChripZTransform<T>::PrepareRealInput(unsigned int N)
{
    // Real input runs forward in both directions: its inverse is the conjugate of its forward.
    throwUnlessValidLength(N);
    if (N % 2 == 0)
    {
        prepareChirp(N / 2, true);
        prepareHalfLengthTwiddles(N);
    }
    else
    {
        prepareChirp(N, true);
    }
}

template <typename T>
void ChripZTransform<T>::prepareChirp(unsigned int L, bool forward)
{
    if (L == m_length && forward == m_forward)
        return;
    m_length = 0; // a failure below leaves no table marked valid
    unsigned long const chirpLength = 2 * static_cast<unsigned long>(L) - 1;
    unsigned long const M = ConvolutionLength(L);
    m_fft.SetSize(static_cast<unsigned int>(M), false);
    m_a.Resize(M);
    m_b.Resize(M);
    m_bSums.Resize(M);
    m_c.Resize(M);
    m_d.Resize(M);
    m_w.Resize(chirpLength);
    for (unsigned long j = L; j < M; ++j) // the transforms only ever write the first L
        m_a[j] = Complex<T>();

    // w[L − 1 + k] = e^(∓iπ·k²/L). The exponent is periodic in k² with period 2L: reducing k²
    // exactly first keeps the angle below 2π, so long transforms lose no accuracy.
    long double const pi = std::acos(-1.0L);
    long double const sign = forward ? -1.0L : 1.0L;
    unsigned long const period = 2 * static_cast<unsigned long>(L);
    Complex<T>* const w = m_w.Data() + (L - 1);
    for (unsigned long k = 0; k < L; ++k)
    {
        unsigned long const r = (k * k) % period;
        long double const angle = sign * pi * static_cast<long double>(r) / static_cast<long double>(L);
        Complex<T> const value(static_cast<T>(std::cos(angle)), static_cast<T>(std::sin(angle)));
        w[k] = value;
        *(w - k) = value; // even in k
    }

    // The reciprocal chirp 1/w = conj(w) / |w|², zero-padded, and its spectrum divided by M
    // (exact: M is a power of two), which takes the place of the inverse transform's 1/M.
    Complex<T>* const b = m_b.Data();
    for (unsigned long j = 0; j < chirpLength; ++j)
    {
        Complex<T> const v = m_w[j];
        T const magnitude2 = v.re * v.re + v.im * v.im;
        b[j] = Complex<T>(v.re / magnitude2, -v.im / magnitude2);
    }
    for (unsigned long j = chirpLength; j < M; ++j)
        b[j] = Complex<T>();
    m_fft.fft(b, b);
    T const inverseM = T(1) / static_cast<T>(M);
    for (unsigned long j = 0; j < M; ++j)
    {
        T const p = b[j].re * inverseM;
        T const q = b[j].im * inverseM;
        b[j] = Complex<T>(p, q);
        m_bSums[j] = Complex<T>(-(p + q), q - p);
    }

    m_length = L;
    m_forward = forward;
}

template <typename T>
void ChripZTransform<T>::prepareHalfLengthTwiddles(unsigned int N)
{
    if (N == m_twiddleLength)
        return;
    m_twiddleLength = 0;
    unsigned long const count = N / 4 + 1;
    m_twiddle.Resize(count);
    long double const twoPi = 2.0L * std::acos(-1.0L);
    for (unsigned long k = 0; k < count; ++k)
    {
        long double const angle = twoPi * static_cast<long double>(k) / static_cast<long double>(N);
        m_twiddle[k] = Complex<T>(static_cast<T>(std::cos(angle)), static_cast<T>(-std::sin(angle)));
    }
    m_twiddleLength = N;
}

// c·b by three multiplications: with c = u + iv and b = p + iq, t = p·(u + v), real part
// t − v·(p + q), imaginary part t + u·(q − p). Then a forward transform of the product: its
// sample M − j is M times sample j of the inverse transform, and the 1/M is already in b.
template <typename T>
void ChripZTransform<T>::convolve()
{
    unsigned long const M = m_a.Size();
    Complex<T>* const c = m_c.Data();
    Complex<T> const* const b = m_b.Data();
    Complex<T> const* const sums = m_bSums.Data();
    m_fft.fft(c, m_a.Data());
    for (unsigned long j = 0; j < M; ++j)
    {
        Pair<T> const v = Load(c + j);
        T const t = b[j].re * (v[0] + v[1]);
        Store(c + j, Pair<T>{t, t} + Swapped<T>(v) * Load(sums + j));
    }
    m_fft.fft(m_d.Data(), c);
}

template <typename T>
template <typename In>
void ChripZTransform<T>::processOptimized(Complex<T>* out, const In* x, unsigned int N, bool forward)
{
    // Real input runs forward; the inverse is its conjugate (cmask).
    bool const realInput = std::is_same_v<In, T>;
    if (realInput)
        PrepareRealInput(N);
    else
        Prepare(N, forward);
    Pair<T> const cmask{T(1), realInput && !forward ? T(-1) : T(1)};
    if constexpr (std::is_same_v<In, T>)
    {
        if (N % 2 == 0)
        {
            transformRealEvenLength(out, x, N, forward);
            return;
        }
    }

    unsigned long const M = m_a.Size();
    Complex<T>* const a = m_a.Data();
    Complex<T> const* const w = m_w.Data() + (N - 1);
    for (unsigned long k = 0; k < N; ++k)
    {
        if constexpr (std::is_same_v<In, T>)
            Store(a + k, Load(w + k) * x[k]);
        else
            Store(a + k, Mul<T>(Load(x + k), Load(w + k)));
    }
    convolve();
    // Convolution samples N − 1 … 2N − 2 are the chirped result.
    Complex<T> const* const d = m_d.Data();
    unsigned long const mask = M - 1;
    for (unsigned long k = 0; k < N; ++k)
        Store(out + k, Mul<T>(Load(d + ((M - (N - 1 + k)) & mask)), Load(w + k)) * cmask);
}

template <typename T>
void ChripZTransform<T>::transformRealEvenLength(Complex<T>* out, const T* x, unsigned int N,
                                                 bool forward)
{
    unsigned long const m = N / 2;
    unsigned long const M = m_a.Size();
    Complex<T>* const a = m_a.Data();
    Complex<T> const* const w = m_w.Data() + (m - 1);
    // z[k] = x[2k] + i·x[2k+1], chirped.
    for (unsigned long k = 0; k < m; ++k)
    {
        Pair<T> z;
        std::memcpy(&z, x + 2 * k, sizeof z);
        Store(a + k, Mul<T>(z, Load(w + k)));
    }
    convolve();
    // Z, the DFT of z, into out[0 … m).
    Complex<T> const* const d = m_d.Data();
    unsigned long const mask = M - 1;
    for (unsigned long k = 0; k < m; ++k)
        Store(out + k, Mul<T>(Load(d + ((M - (m - 1 + k)) & mask)), Load(w + k)));

    // The spectra of the even and odd samples, E and O, are the halves of Z:
    // X[k] = E[k] + W^k·O[k] = ½·((Z[k] + conj Z[m−k]) − i·W^k·(Z[k] − conj Z[m−k])), W = e^(−2πi/N),
    // and X[m − k] = ½·conj((Z[k] + conj Z[m−k]) + i·W^k·(Z[k] − conj Z[m−k])). The bins above m
    // are the conjugates. The inverse direction is the conjugate of it all (lo and hi masks).
    Pair<T> const lo{T(1), forward ? T(1) : T(-1)};
    Pair<T> const hi{T(1), forward ? T(-1) : T(1)};
    Pair<T> const half{T(0.5), T(0.5)};
    Complex<T> const z0 = out[0];
    out[0] = Complex<T>(z0.re + z0.im, T(0));
    out[m] = Complex<T>(z0.re - z0.im, T(0));
    Complex<T> const* const twiddle = m_twiddle.Data();
    for (unsigned long k = 1; 2 * k < m; ++k)
    {
        unsigned long const j = m - k;
        Pair<T> const zk = Load(out + k);
        Pair<T> const zj = Conj<T>(Load(out + j));
        Pair<T> const sum = zk + zj;
        Pair<T> const diff = zk - zj;
        Pair<T> const t = Swapped<T>(Mul<T>(Load(twiddle + k), diff)) * Pair<T>{T(1), T(-1)}; // −i·W^k·diff
        Pair<T> const xk = (sum + t) * half;
        Pair<T> const xj = Conj<T>(sum - t) * half;
        Store(out + k, xk * lo);
        Store(out + (N - k), xk * hi);
        Store(out + j, xj * lo);
        Store(out + (N - j), xj * hi);
    }
    if (m % 2 == 0)
    {
        // k = m/2 pairs with itself, W^(N/4) = −i: X[N/4] = conj Z[m/2].
        Pair<T> const xh = Conj<T>(Load(out + m / 2));
        Store(out + m / 2, xh * lo);
        Store(out + (N - m / 2), xh * hi);
    }
}

template class ChripZTransform<float>;
template class ChripZTransform<double>;
template void ChripZTransform<float>::processOptimized(Complex<float>*, const float*, unsigned int, bool);
template void ChripZTransform<float>::processOptimized(Complex<float>*, const Complex<float>*,
                                                       unsigned int, bool);
template void ChripZTransform<double>::processOptimized(Complex<double>*, const double*, unsigned int,
                                                        bool);
template void ChripZTransform<double>::processOptimized(Complex<double>*, const Complex<double>*,
                                                        unsigned int, bool);

} // namespace zsp
