// Power-of-two FFTs on the platform's FFT (vDSP): a real-input transform with its inverse and a
// complex transform with its inverse, in float and double.
//
// The DFT of x[0 … n−1] is X[k] = Σj x[j]·e^(−2πi·jk/n), unscaled; the inverse DFT carries 1/n.
// Sizes must be powers of two from 1 up; any other size (0 included) is refused with a
// zsp::Exception and leaves the object as it was. Making or resizing an object prepares the
// platform FFT (allocation and planning under a process-wide lock): do it off the audio
// thread. The transforms themselves neither allocate nor lock. Each object keeps no state
// between transforms but is meant for one thread at a time; separate objects are independent.
// A moved-from object may only be assigned to or destroyed.
#pragma once

#include "math/ZspComplex.h"
#include "memory/ZspScopedPointer.h"

namespace zsp
{

template <typename T>
class RealFFTMac
{
public:
    // As SetSize(n, true).
    explicit RealFFTMac(unsigned int n);
    ~RealFFTMac();
    RealFFTMac(RealFFTMac&&) noexcept;
    RealFFTMac& operator=(RealFFTMac&&) noexcept;
    RealFFTMac(RealFFTMac const&) = delete;
    RealFFTMac& operator=(RealFFTMac const&) = delete;

    // Nothing when n is the current size and force is false; otherwise prepares size n.
    void SetSize(unsigned int n, bool force);
    unsigned int GetSize() const noexcept;

    // out[k] = 2·scale·X[k] for all n bins k (the upper half as conjugates of the lower half):
    // scale 0.5 gives the DFT itself. x may be the start of out's storage.
    void fft(Complex<T>* out, const T* x, T scale);

    // y = the n real samples of the inverse DFT of the Hermitian spectrum X[0 … n/2]: only the
    // real parts of X[0] and X[n/2] are read, and no bin above n/2.
    void ifft(T* y, const Complex<T>* X);

    class Pimpl;

private:
    ScopedPointer<Pimpl> m_pimpl;
};

template <typename T>
class ComplexFFTMac
{
public:
    // As SetSize(n, true).
    explicit ComplexFFTMac(unsigned int n);
    ~ComplexFFTMac();
    ComplexFFTMac(ComplexFFTMac&&) noexcept;
    ComplexFFTMac& operator=(ComplexFFTMac&&) noexcept;
    ComplexFFTMac(ComplexFFTMac const&) = delete;
    ComplexFFTMac& operator=(ComplexFFTMac const&) = delete;

    void SetSize(unsigned int n, bool force);
    unsigned int GetSize() const noexcept;

    // out = DFT of in (unscaled); out may be in.
    void fft(Complex<T>* out, const Complex<T>* in);
    // out = inverse DFT of in (scaled by 1/n); out may be in.
    void ifft(Complex<T>* out, const Complex<T>* in);

    class Pimpl;

private:
    ScopedPointer<Pimpl> m_pimpl;
};

extern template class RealFFTMac<float>;
extern template class RealFFTMac<double>;
extern template class ComplexFFTMac<float>;
extern template class ComplexFFTMac<double>;

} // namespace zsp
