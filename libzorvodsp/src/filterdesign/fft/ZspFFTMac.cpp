// Power-of-two FFTs on vDSP. Arrays of Complex<T> are handed to the platform as split pairs
// with stride 2 (real parts at even, imaginary parts at odd scalars), so the platform works on
// the caller's arrays directly: no packing into separate buffers and back.
#include "filterdesign/fft/ZspFFTMac.h"

#include "common/ZspExceptions.h"
#include "filterdesign/fft/ZspComplexPair.h"
#include "filterdesign/fft/ZspFFTSize.h"

#include <vdsp.h>

#include <cstring>
#include <utility>

namespace zsp
{
namespace
{

// Runs power-of-two DFTs on vDSP, in float and double. Platform gives both precisions one set of
// names, SetupHandle owns the vDSP setup, and each Pimpl keeps a setup with the size and inverse
// scale that belong to it. SetSize must succeed before a transform, which the public constructors
// ensure; the public methods then only forward. Real transforms also convert between vDSP's packed
// half spectrum and separate bins. The asserts guard the layout that this relies on: with padding
// in Complex, stride 2 would miss the next real part.
static_assert(sizeof(Complex<float>) == 2 * sizeof(float));
static_assert(sizeof(Complex<double>) == 2 * sizeof(double));

// Left undefined, so that a scalar type other than float or double fails to compile.
template <typename T>
struct Platform;

template <>
struct Platform<float>
{
    using Setup = FFTSetup;
    using Split = DSPSplitComplex;
    static Setup create(unsigned log2n) { return vDSP_create_fftsetup(log2n, kFFTRadix2); }
    static void destroy(Setup s) { vDSP_destroy_fftsetup(s); }
    static void zop(Setup s, Split const& a, Split const& c, unsigned log2n, FFTDirection d)
    {
        // Strides count scalars: element j has its real part at 2j and its imaginary part at 2j +
        // 1.
        vDSP_fft_zop(s, &a, 2, &c, 2, log2n, d);
    }
    static void zrop(Setup s, Split const& a, Split const& c, unsigned log2n, FFTDirection d)
    {
        // log2n is that of the real length n, although only n/2 split pairs are passed: 8 samples
        // go in as 4 pairs with log2n = 3.
        vDSP_fft_zrop(s, &a, 2, &c, 2, log2n, d);
    }
    // Works in place, and n counts scalars, not complex values.
    static void scale(float* d, float x, unsigned long n) { vDSP_vsmul(d, 1, &x, d, 1, n); }
};

template <>
struct Platform<double>
{
    using Setup = FFTSetupD;
    using Split = DSPDoubleSplitComplex;
    static Setup create(unsigned log2n) { return vDSP_create_fftsetupD(log2n, kFFTRadix2); }
    static void destroy(Setup s) { vDSP_destroy_fftsetupD(s); }
    static void zop(Setup s, Split const& a, Split const& c, unsigned log2n, FFTDirection d)
    {
        vDSP_fft_zopD(s, &a, 2, &c, 2, log2n, d);
    }
    static void zrop(Setup s, Split const& a, Split const& c, unsigned log2n, FFTDirection d)
    {
        vDSP_fft_zropD(s, &a, 2, &c, 2, log2n, d);
    }
    static void scale(double* d, double x, unsigned long n) { vDSP_vsmulD(d, 1, &x, d, 1, n); }
};

void throwUnlessPowerOfTwo(unsigned int n)
{
    // Zero is tested first so that it gets its own refusal instead of the power-of-two message.
    if (n == 0)
        FFTSize::ThrowZeroSize(ZSP_HERE);
    if (!FFTSize::IsPowerOfTwo(n))
        FFTSize::ThrowInvalidSize(n, "not a power of two", ZSP_HERE);
}

// The interleaved scalars of a complex array, seen by the platform as a split pair.
template <typename T>
typename Platform<T>::Split pairs(T const* scalars)
{
    T* p = const_cast<T*>(scalars); // the platform only reads an input pair
    // Scalars 1, 2, 3, 4 are seen as 1 + 2i and 3 + 4i. For real input this puts even samples in
    // the real parts and odd ones in the imaginary parts, the packing that zrop expects.
    return {p, p + 1};
}

// The platform set-up of one size, freed with its owner.
template <typename T>
class SetupHandle
{
public:
    SetupHandle() noexcept = default;
    // n must already have passed throwUnlessPowerOfTwo.
    explicit SetupHandle(unsigned int n) : m_log2n(FFTSize::Log2OfPowerOfTwo(n))
    {
        m_setup = Platform<T>::create(m_log2n);
        // Throwing here leaks nothing: the setup is null, and the destructor does not run for an
        // object whose constructor failed.
        if (!m_setup)
            throw Exception(String("could not set up an FFT of ") + String(n) + " points", ZSP_HERE);
    }
    // The source is left with a null setup, so only one of the two destructors frees it.
    SetupHandle(SetupHandle&& other) noexcept
        : m_setup(std::exchange(other.m_setup, nullptr)), m_log2n(other.m_log2n)
    {
    }
    SetupHandle& operator=(SetupHandle&& other) noexcept
    {
        // Swapping hands the old setup to the source, whose destructor frees it; in SetSize that
        // is the local handle.
        std::swap(m_setup, other.m_setup);
        std::swap(m_log2n, other.m_log2n);
        return *this;
    }
    ~SetupHandle()
    {
        if (m_setup)
            Platform<T>::destroy(m_setup);
    }

    typename Platform<T>::Setup get() const noexcept { return m_setup; }
    unsigned log2n() const noexcept { return m_log2n; }

private:
    typename Platform<T>::Setup m_setup = nullptr;
    unsigned m_log2n = 0;
};

} // namespace

// ---- real transform ---------------------------------------------------------------------------

template <typename T>
class RealFFTMac<T>::Pimpl
{
public:
    void SetSize(unsigned int n, bool force)
    {
        // m_size starts at 0, so the constructor has to pass force = true: otherwise a size of 0
        // would return here as already current instead of being refused.
        if (n == m_size && !force)
            return;
        throwUnlessPowerOfTwo(n);
        SetupHandle<T> setup(n); // may throw: the current size stays usable
        // Nothing from here on throws, so setup, size, half and scale change together. For n = 8
        // they become log2n 3, half 4 and scale 0.125.
        m_setup = std::move(setup);
        m_size = n;
        m_half = n / 2;
        m_inverseScale = T(1.0 / double(n));
    }

    unsigned int GetSize() const noexcept { return m_size; }

    void fft(Complex<T>* out, const T* x, T scale)
    {
        T* const o = &out[0].re;
        // One point has no separate n/2 bin and no pair to pack, so the result is formed directly
        // with the platform's factor of 2.
        if (m_size == 1)
        {
            out[0] = Complex<T>(x[0] * T(2) * scale, T(0));
            return;
        }
        // The packed spectrum (2·X[0], 2·X[n/2]), 2·X[1], … 2·X[n/2 − 1] lands in out[0 … n/2).
        Platform<T>::zrop(m_setup.get(), pairs(x), pairs(o), m_setup.log2n(),
                          kFFTDirection_Forward);
        unsigned int const n = m_size;
        unsigned int const h = m_half;
        // o[1] is out[0].im, which the next line clears, so the n/2 bin is saved first.
        T const nyquist = o[1] * scale;
        out[0] = Complex<T>(o[0] * scale, T(0));
        fftdetail::Pair<T> const s{scale, scale};
        // Writes at n − k stay above h, so no packed bin is overwritten before it is read. For x =
        // 1, 2, 3, 4 and scale 0.5 the packed values 20, −4, −4 + 4i become out[0] = 10, out[1] =
        // −2 + 2i, out[3] = −2 − 2i and, after the loop, out[2] = −2.
        for (unsigned int k = 1; k < h; ++k)
        {
            auto const v = fftdetail::Load(out + k) * s;
            fftdetail::Store(out + k, v);
            fftdetail::Store(out + (n - k), fftdetail::Conj<T>(v));
        }
        out[h] = Complex<T>(nyquist, T(0));
    }

    void ifft(T* y, const Complex<T>* X)
    {
        if (m_size == 1)
        {
            y[0] = X[0].re;
            return;
        }
        // Pack in y: (Re X[0], Re X[n/2]), then X[1] … X[n/2 − 1] as they are.
        unsigned int const h = m_half;
        // Both bins are read before y is written, so the packing also holds when y starts at X's
        // own storage.
        T const dc = X[0].re;
        T const nyquist = X[h].re;
        // With n = 2 there are no bins between 0 and n/2. With n = 8 this moves 6 scalars into
        // y[2] to y[7].
        if (h > 1)
            std::memmove(y + 2, &X[1].re, 2 * (h - 1) * sizeof(T));
        y[0] = dc;
        y[1] = nyquist;
        auto const packed = pairs(y);
        Platform<T>::zrop(m_setup.get(), packed, packed, m_setup.log2n(), kFFTDirection_Inverse);
        // The output is n real scalars, hence m_size and not twice that. For n = 4, 4, 8, 12, 16
        // times 0.25 gives 1, 2, 3, 4.
        Platform<T>::scale(y, m_inverseScale, m_size); // the platform returns n·x
    }

private:
    unsigned int m_size = 0;
    unsigned int m_half = 0;
    SetupHandle<T> m_setup;
    T m_inverseScale = T(1);
};

template <typename T>
RealFFTMac<T>::RealFFTMac(unsigned int n) : m_pimpl(new Pimpl)
{
    m_pimpl->SetSize(n, true);
}

// Defaulted here because Pimpl is a complete type only in this source; the header just declares
// it.
template <typename T>
RealFFTMac<T>::~RealFFTMac() = default;
template <typename T>
RealFFTMac<T>::RealFFTMac(RealFFTMac&&) noexcept = default;
template <typename T>
RealFFTMac<T>& RealFFTMac<T>::operator=(RealFFTMac&&) noexcept = default;

template <typename T>
void RealFFTMac<T>::SetSize(unsigned int n, bool force)
{
    m_pimpl->SetSize(n, force);
}

template <typename T>
unsigned int RealFFTMac<T>::GetSize() const noexcept
{
    return m_pimpl->GetSize();
}

template <typename T>
void RealFFTMac<T>::fft(Complex<T>* out, const T* x, T scale)
{
    m_pimpl->fft(out, x, scale);
}

template <typename T>
void RealFFTMac<T>::ifft(T* y, const Complex<T>* X)
{
    m_pimpl->ifft(y, X);
}

// ---- complex transform ------------------------------------------------------------------------

template <typename T>
class ComplexFFTMac<T>::Pimpl
{
public:
    void SetSize(unsigned int n, bool force)
    {
        if (n == m_size && !force)
            return;
        throwUnlessPowerOfTwo(n);
        // If this throws, the members are untouched and the object keeps working at its old size.
        SetupHandle<T> setup(n);
        m_setup = std::move(setup);
        m_size = n;
        m_inverseScale = T(1.0 / double(n));
    }

    unsigned int GetSize() const noexcept { return m_size; }

    void transform(Complex<T>* out, const Complex<T>* in, FFTDirection direction)
    {
        // Neither direction is scaled here, so ifft has to apply 1/n itself.
        Platform<T>::zop(m_setup.get(), pairs(&in[0].re), pairs(&out[0].re), m_setup.log2n(),
                         direction);
    }

    void ifft(Complex<T>* out, const Complex<T>* in)
    {
        transform(out, in, kFFTDirection_Inverse);
        // One point has scale 1 and skips the pass. The length counts both parts, 16 scalars for 8
        // points, and the cast widens m_size before the doubling.
        if (m_size > 1)
            Platform<T>::scale(&out[0].re, m_inverseScale, 2 * (unsigned long)m_size);
    }

private:
    unsigned int m_size = 0;
    SetupHandle<T> m_setup;
    T m_inverseScale = T(1);
};

template <typename T>
ComplexFFTMac<T>::ComplexFFTMac(unsigned int n) : m_pimpl(new Pimpl)
{
    m_pimpl->SetSize(n, true);
}

template <typename T>
ComplexFFTMac<T>::~ComplexFFTMac() = default;
template <typename T>
ComplexFFTMac<T>::ComplexFFTMac(ComplexFFTMac&&) noexcept = default;
template <typename T>
ComplexFFTMac<T>& ComplexFFTMac<T>::operator=(ComplexFFTMac&&) noexcept = default;

template <typename T>
void ComplexFFTMac<T>::SetSize(unsigned int n, bool force)
{
    m_pimpl->SetSize(n, force);
}

template <typename T>
unsigned int ComplexFFTMac<T>::GetSize() const noexcept
{
    return m_pimpl->GetSize();
}

template <typename T>
void ComplexFFTMac<T>::fft(Complex<T>* out, const Complex<T>* in)
{
    m_pimpl->transform(out, in, kFFTDirection_Forward);
}

template <typename T>
void ComplexFFTMac<T>::ifft(Complex<T>* out, const Complex<T>* in)
{
    m_pimpl->ifft(out, in);
}

// The bodies live only in this source, so these instantiations supply the code that the header's
// extern template declarations promise.
template class RealFFTMac<float>;
template class RealFFTMac<double>;
template class ComplexFFTMac<float>;
template class ComplexFFTMac<double>;

} // namespace zsp
