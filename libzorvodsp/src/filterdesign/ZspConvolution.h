// Linear convolution of two sequences (directly for short ones, by FFT otherwise) and FIR
// filtering by FFT overlap-add with an FFT size chosen from a table of FFT costs.
#pragma once

#include "containers/ZspVector.h"
#include "filterdesign/fft/ZspFFTMac.h"
#include "math/ZspComplexArray.h"
#include "memory/ZspScopedPointer.h"

namespace zsp
{

template <typename T>
class FFTFiltering
{
public:
    // Ready for FFTs of `size` points (a power of two).
    explicit FFTFiltering(unsigned int size);

    // y = the first nx samples of x convolved with b (nb ≥ 1); nx = 0 leaves y untouched.
    // Allocates only when the chosen FFT size changes.
    void Process(T* y, T const* b, unsigned int nb, T const* x, unsigned long nx);

    // The FFT size and block length Process uses for these lengths.
    static void ChooseSize(unsigned int& nfft, unsigned long& blockLength, unsigned int nb, unsigned long nx);

    unsigned int GetSize() const noexcept { return m_size; }

private:
    RealFFTMac<T> m_fft;
    unsigned int m_size;
    ComplexArray<T> m_filterSpectrum;
    ComplexArray<T> m_blockSpectrum;
    Vector<T> m_filter;
    Vector<T> m_block;
    Vector<T> m_blockOutput;
};

template <typename T>
class SimpleConvolver
{
public:
    SimpleConvolver();
    ~SimpleConvolver();

    // out = u ∗ v, |u| + |v| − 1 values (none when both are empty). Inputs longer than 32 values
    // go through the FFT. out may be u or v.
    void Convolve(Vector<T>& out, Vector<T> const& u, Vector<T> const& v);

    // The FFT path: out receives nu + nv − 1 values.
    void convolveFftfilt(T* out, T const* u, unsigned long nu, T const* v, unsigned long nv);

private:
    Vector<T> m_u;
    Vector<T> m_v;
    ScopedPointer<FFTFiltering<T>> m_fftFiltering;
};

extern template class FFTFiltering<double>;
extern template class SimpleConvolver<double>;

} // namespace zsp
