#include "filterdesign/fft/ZspChripZTransform.h"

#include "common/ZspExceptions.h"
#include "filterdesign/fft/ZspFFTSize.h"

#include <cmath>
#include <cstring>

namespace zsp
{
namespace
{

void throwUnlessValidLength(unsigned int N)
{
    if (N == 0)
        FFTSize::ThrowZeroSize(ZSP_HERE);
    if (N > ChripZTransform<double>::MaximumLength)
        FFTSize::ThrowInvalidSize(N, "too large", ZSP_HERE);
}

template <typename T>
Complex<T> mul(T x, Complex<T> w)
{
    return Complex<T>(x * w.re, x * w.im);
}

template <typename T>
Complex<T> mul(Complex<T> x, Complex<T> w)
{
    return Complex<T>(x.re * w.re - x.im * w.im, x.re * w.im + x.im * w.re);
}

} // namespace

template <typename T>
unsigned long ChripZTransform<T>::ConvolutionLength(unsigned int N) noexcept
{
    return FFTSize::NextPowerOfTwo(2 * static_cast<unsigned long>(N) - 1);
}

template <typename T>
ChripZTransform<T>::ChripZTransform(unsigned int N)
    : m_fft((throwUnlessValidLength(N), static_cast<unsigned int>(ConvolutionLength(N))))
{
    Prepare(N, true);
}

template <typename T>
void ChripZTransform<T>::Prepare(unsigned int N, bool forward)
{
    throwUnlessValidLength(N);
    if (N == m_N && forward == m_forward)
        return;
    m_N = 0; // a failure below leaves no table marked valid
    unsigned long const L = 2 * static_cast<unsigned long>(N) - 1;
    unsigned long const M = ConvolutionLength(N);
    m_fft.SetSize(static_cast<unsigned int>(M), false);
    m_a.Resize(M);
    m_b.Resize(M);
    m_c.Resize(M);
    m_w.Resize(L);

    // w[N − 1 + k] = e^(∓iπ·k²/N). The exponent is periodic in k² with period 2N: reducing k²
    // exactly first keeps the angle below 2π, so large N lose no accuracy.
    long double const pi = std::acos(-1.0L);
    long double const sign = forward ? -1.0L : 1.0L;
    unsigned long const period = 2 * static_cast<unsigned long>(N);
    Complex<T>* const w = m_w.Data() + (N - 1);
    for (unsigned long k = 0; k < N; ++k)
    {
        unsigned long const r = (k * k) % period;
        long double const angle = sign * pi * static_cast<long double>(r) / static_cast<long double>(N);
        Complex<T> const value(static_cast<T>(std::cos(angle)), static_cast<T>(std::sin(angle)));
        w[k] = value;
        *(w - k) = value; // even in k
    }

    // The reciprocal chirp 1/w = conj(w) / |w|², zero-padded, and its spectrum.
    Complex<T>* const b = m_b.Data();
    for (unsigned long j = 0; j < L; ++j)
    {
        Complex<T> const v = m_w[j];
        T const magnitude2 = v.re * v.re + v.im * v.im;
        b[j] = Complex<T>(v.re / magnitude2, -v.im / magnitude2);
    }
    for (unsigned long j = L; j < M; ++j)
        b[j] = Complex<T>();
    m_fft.fft(b, b);

    m_N = N;
    m_forward = forward;
}

template <typename T>
template <typename In>
void ChripZTransform<T>::processOptimized(Complex<T>* out, const In* x, unsigned int N, bool forward)
{
    Prepare(N, forward);
    unsigned long const M = m_a.Size();
    Complex<T>* const a = m_a.Data();
    Complex<T>* const c = m_c.Data();
    Complex<T> const* const b = m_b.Data();
    Complex<T> const* const w = m_w.Data() + (N - 1);

    for (unsigned long k = 0; k < N; ++k)
        a[k] = mul(x[k], w[k]);
    std::memset(static_cast<void*>(a + N), 0, (M - N) * sizeof(Complex<T>));
    m_fft.fft(c, a);

    // c·b by three multiplications: with c = u + iv and b = p + iq, t = p·(u + v),
    // real t − v·(p + q), imaginary t + u·(q − p).
    for (unsigned long j = 0; j < M; ++j)
    {
        T const u = c[j].re, v = c[j].im;
        T const p = b[j].re, q = b[j].im;
        T const t = p * (u + v);
        c[j] = Complex<T>(t - v * (p + q), t + u * (q - p));
    }

    // The circular convolution; its samples N − 1 … 2N − 2 are the chirped result.
    m_fft.ifft(a, c);
    for (unsigned long k = 0; k < N; ++k)
        out[k] = mul(a[N - 1 + k], w[k]);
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
