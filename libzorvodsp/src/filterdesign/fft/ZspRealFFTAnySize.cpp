/*
 * Computes the DFT of real samples with one of two engines, chosen by whether the length is a
 * power of two. initialize() prepares the engine for m_n, and the pointer overload of fft()
 * repeats the choice from m_n, so both tests must stay in step. The array overload changes size if
 * asked, fits the input to n samples and then calls the pointer overload.
 */
#include "filterdesign/fft/ZspRealFFTAnySize.h"

#include "filterdesign/fft/ZspFFTSize.h"
#include "math/ZspArray.h"

#include <utility>

namespace zsp
{

template <typename T>
RealFFTAnySize<T>::RealFFTAnySize(unsigned int n) : m_n(n)
{
    initialize();
}

template <typename T>
RealFFTAnySize<T>::~RealFFTAnySize() = default;
template <typename T>
RealFFTAnySize<T>::RealFFTAnySize(RealFFTAnySize&&) noexcept = default;
template <typename T>
RealFFTAnySize<T>& RealFFTAnySize<T>::operator=(RealFFTAnySize&&) noexcept = default;

template <typename T>
void RealFFTAnySize<T>::initialize()
{
    if (m_n == 0)
        FFTSize::ThrowZeroSize(ZSP_HERE);
    if (FFTSize::IsPowerOfTwo(m_n))
    {
        if (m_real)
            m_real->SetSize(m_n, false);
        else
            m_real = new RealFFTMac<T>(m_n);
        return;
    }
    if (!m_chirp)
        m_chirp = new ChripZTransform<T>(m_n);
    m_chirp->PrepareRealInput(m_n);
}

template <typename T>
void RealFFTAnySize<T>::fft(ComplexArray<T>& out, Vector<T> const& x, unsigned int n)
{
    if (n != m_n)
    {
        // initialize() reads m_n, so the new size goes in first; a throw restores the old one,
        // e.g. 16 after a refused 0.
        unsigned int const previous = std::exchange(m_n, n);
        try
        {
            initialize();
        }
        catch (...)
        {
            m_n = previous;
            throw;
        }
    }
    // Comes after initialize() so that a refused size leaves out untouched.
    out.Resize(n);
    T const* samples = x.Data();
    if (x.Size() != n)
    {
        m_input.Resize(n);
        Array::ZeroPad(m_input.Data(), x.Data(), x.Size(), n);
        samples = m_input.Data();
    }
    fft(out.Data(), samples);
}

template <typename T>
void RealFFTAnySize<T>::fft(Complex<T>* out, const T* x)
{
    if (m_n == 1)
        out[0] = Complex<T>(x[0], T(0));
    else if (FFTSize::IsPowerOfTwo(m_n))
        m_real->fft(out, x, T(0.5));
    else
        m_chirp->processOptimized(out, x, m_n, true);
}

template class RealFFTAnySize<float>;
template class RealFFTAnySize<double>;

} // namespace zsp
