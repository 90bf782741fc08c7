// Forward DFT of real samples, of any length n: the platform's real FFT for powers of two, the
// chirp-z transform otherwise. The result holds all n bins (the upper half as conjugates of the
// lower half).
//
// Each engine is made on the first size that needs it and kept until the object goes, so
// alternating sizes only re-prepare them. A size change allocates and prepares the platform FFT:
// do it off the audio thread. Transforms of an unchanged size with an input of exactly n samples
// allocate nothing. One object serves one thread at a time.
#pragma once

#include "containers/ZspVector.h"
#include "filterdesign/fft/ZspChripZTransform.h"
#include "filterdesign/fft/ZspFFTMac.h"
#include "math/ZspComplex.h"
#include "math/ZspComplexArray.h"
#include "memory/ZspScopedPointer.h"

namespace zsp
{

template <typename T>
class RealFFTAnySize
{
public:
    // Ready for n points. n = 0 is refused (zsp::Exception), as are lengths above
    // ChripZTransform<T>::MaximumLength that are not powers of two.
    explicit RealFFTAnySize(unsigned int n);
    ~RealFFTAnySize();
    RealFFTAnySize(RealFFTAnySize&&) noexcept;
    RealFFTAnySize& operator=(RealFFTAnySize&&) noexcept;
    RealFFTAnySize(RealFFTAnySize const&) = delete;
    RealFFTAnySize& operator=(RealFFTAnySize const&) = delete;

    // Prepares the engine of the current size (nothing when it is ready).
    void initialize();
    unsigned int GetSize() const noexcept { return m_n; }

    // out = the n-point DFT of x, out resized to n. A size other than the current one becomes
    // the current one. An x of other than n samples is cut to n or completed with zeros. A
    // refused size (see the constructor) throws before anything changes.
    void fft(ComplexArray<T>& out, Vector<T> const& x, unsigned int n);

    // out[0 … n−1] = the DFT of x[0 … n−1] at the current size.
    void fft(Complex<T>* out, const T* x);

private:
    unsigned int m_n = 0;
    ScopedPointer<RealFFTMac<T>> m_real;
    ScopedPointer<ChripZTransform<T>> m_chirp;
    Vector<T> m_input; // x cut or zero-padded to n
};

extern template class RealFFTAnySize<float>;
extern template class RealFFTAnySize<double>;

} // namespace zsp
