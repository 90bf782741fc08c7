// DFT of any length N by the chirp-z (Bluestein) algorithm: with jk = (j² + k² − (k − j)²)/2 the
// transform becomes a convolution of the chirped input x[j]·w[j], w[j] = e^(∓iπ·j²/N), with the
// reciprocal chirp, which runs as a circular convolution through power-of-two FFTs of a length
// M ≥ 2N − 1.
//
// The chirp and the spectrum of the reciprocal chirp depend only on N and the direction: they
// are built when either changes (Prepare, or the first transform of a new pair) and reused, so
// repeated transforms of one length and direction allocate nothing and cost two FFTs of M
// points. Building them allocates and prepares the platform FFT: do it off the audio thread.
// One object serves one thread at a time.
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
    // Ready for forward transforms of N points. N = 0 and N above MaximumLength are refused
    // (zsp::Exception).
    explicit ChripZTransform(unsigned int N);

    // out[k] = Σj x[j]·e^(∓2πi·jk/N) for k = 0 … N − 1, minus sign when forward; no
    // normalisation in either direction. In is T (real samples) or Complex<T>. out may be x
    // when In is Complex<T>. N = 0 or above MaximumLength is refused (zsp::Exception) before
    // anything is written.
    template <typename In>
    void processOptimized(Complex<T>* out, const In* x, unsigned int N, bool forward);

    // Sizes the buffers and builds the chirp tables for N and the direction (nothing when they
    // are the current ones). Refuses N as processOptimized does.
    void Prepare(unsigned int N, bool forward);

    // M, the power-of-two length of the circular convolution: the smallest not below 2N − 1.
    static unsigned long ConvolutionLength(unsigned int N) noexcept;

    // The largest N: 2^29, so that M stays within the platform FFT's sizes.
    static constexpr unsigned int MaximumLength = 1u << 29;

private:
    ComplexArray<T> m_w; // chirp: m_w[N − 1 + k] = e^(∓iπ·k²/N) for |k| < N
    ComplexArray<T> m_a; // chirped input, zero-padded to M; then the convolution
    ComplexArray<T> m_b; // spectrum of the reciprocal chirp
    ComplexArray<T> m_c; // spectrum of the chirped input, multiplied by m_b
    ComplexFFTMac<T> m_fft;
    unsigned int m_N = 0; // N and direction of the tables; 0 while none is valid
    bool m_forward = true;
};

extern template class ChripZTransform<float>;
extern template class ChripZTransform<double>;

} // namespace zsp
