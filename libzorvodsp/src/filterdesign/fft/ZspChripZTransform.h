// DFT of any length N by the chirp-z (Bluestein) algorithm: with jk = (j² + k² − (k − j)²)/2 the
// transform becomes a convolution of the chirped input x[j]·w[j], w[j] = e^(∓iπ·j²/N), with the
// reciprocal chirp, which runs as a circular convolution through power-of-two FFTs of a length
// M ≥ 2N − 1. Real input of even length runs as the complex transform of its N/2 sample pairs,
// then separated into the spectra of the even and odd samples: half the convolution length.
//
// The chirp and the spectrum of the reciprocal chirp depend only on the length and the direction:
// they are built when either changes (Prepare, PrepareRealInput, or the first transform of a new
// pair) and reused, so repeated transforms of one length and direction allocate nothing and cost
// two FFTs of M points. Building them allocates and prepares the platform FFT: do it off the
// audio thread. One object serves one thread at a time.
#pragma once

#include "filterdesign/fft/ZspFFTMac.h"
#include "math/ZspComplex.h"
#include "math/ZspComplexArray.h"

namespace zsp
{

template <typename T>
class ChripZTransform
{
public:
    // Ready for forward transforms of N complex points. N = 0 and N above MaximumLength are
    // refused (zsp::Exception).
    explicit ChripZTransform(unsigned int N);

    // out[k] = Σj x[j]·e^(∓2πi·jk/N) for k = 0 … N − 1, minus sign when forward; no
    // normalisation in either direction. In is T (real samples) or Complex<T>. out may be x
    // when In is Complex<T>. N = 0 or above MaximumLength is refused (zsp::Exception) before
    // anything is written.
    template <typename In>
    void processOptimized(Complex<T>* out, const In* x, unsigned int N, bool forward);

    // Builds the tables for transforms of N complex points in one direction, or of N real
    // samples in either direction (nothing when they are the current ones). Refuses N as
    // processOptimized does.
    void Prepare(unsigned int N, bool forward);
    void PrepareRealInput(unsigned int N);

    // M for N complex points: the smallest power of two not below 2N − 1. N real samples of
    // even length use the M of N/2 points.
    static unsigned long ConvolutionLength(unsigned int N) noexcept;

    // The largest N: 2^29, so that M stays within the platform FFT's sizes.
    static constexpr unsigned int MaximumLength = 1u << 29;

private:
    void prepareChirp(unsigned int length, bool forward);
    void prepareHalfLengthTwiddles(unsigned int N);
    // The circular convolution of the chirped input in m_a with the reciprocal chirp, left in m_d
    // in reverse order (see the source).
    void convolve();
    void transformRealEvenLength(Complex<T>* out, const T* x, unsigned int N, bool forward);

    ComplexArray<T> m_w;       // chirp: m_w[L − 1 + k] = e^(∓iπ·k²/L) for |k| < L
    ComplexArray<T> m_a;       // chirped input, zero-padded to M
    ComplexArray<T> m_b;       // spectrum of the reciprocal chirp, divided by M
    ComplexArray<T> m_bSums;   // (−(p + q), q − p) for each bin p + iq of m_b
    ComplexArray<T> m_c;       // spectrum of the chirped input, times m_b
    ComplexArray<T> m_d;       // transform of m_c: the convolution, reversed
    ComplexArray<T> m_twiddle; // e^(−2πi·k/N) for k ≤ N/4, for real input of even length N
    ComplexFFTMac<T> m_fft;
    unsigned int m_length = 0; // length L and direction of the chirp tables; 0: none valid
    bool m_forward = true;
    unsigned int m_twiddleLength = 0; // N of m_twiddle; 0: none valid
};

extern template class ChripZTransform<float>;
extern template class ChripZTransform<double>;

} // namespace zsp
