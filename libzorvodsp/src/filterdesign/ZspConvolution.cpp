/*
 * Convolves sequences, directly when both are short and through FFTs otherwise. SimpleConvolver
 * pads both inputs to the full result length and hands them to FFTFiltering, which picks an FFT
 * size, transforms the filter once, then multiplies and adds up the signal block by block. Both
 * classes keep their buffers between calls, so one object must not run two FFT convolutions at the
 * same time.
 */
#include "filterdesign/ZspConvolution.h"

#include "math/ZspArray.h"

#include <algorithm>

namespace zsp
{

namespace
{

// Relative cost of one FFT of 2^j points, j = 1 … 24.
constexpr double kFftCost[25] = {0,      5,      10,      10,      11,       20,       33,       61,       127,
                                 265,    644,    1431,    3197,    7004,     16193,    32753,    77139,    227000,
                                 693400, 2815500, 8595000, 14821000, 32053000, 75528000, 162820000};

// Matches the last index of the cost table; a longer filter would leave the size search without a
// candidate.
constexpr unsigned long kLargestFilter = 1UL << 24;

unsigned long NextPowerOfTwo(unsigned long n)
{
    unsigned long p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

// ---- FFTFiltering ----

template <typename T>
FFTFiltering<T>::FFTFiltering(unsigned int size)
    : m_fft(size), m_size(size), m_filterSpectrum(size), m_blockSpectrum(size), m_filter(size), m_block(size),
      m_blockOutput(size)
{
}

template <typename T>
void FFTFiltering<T>::ChooseSize(unsigned int& nfft, unsigned long& blockLength, unsigned int nb, unsigned long nx)
{
    // A filter at least as long as the signal is handled as one block, with room for the whole
    // result.
    if (nb >= nx || nb > kLargestFilter)
    {
        nfft = static_cast<unsigned int>(NextPowerOfTwo(nb + nx - 1));
        blockLength = nx;
        return;
    }
    // Finds the smallest size with 2^e > nb − 1, so that each block advances by at least one
    // sample.
    unsigned int e = 1;
    while ((1UL << e) <= nb - 1UL)
        ++e;
    unsigned int best = e;
    double bestCost = 0.0;
    for (unsigned int j = e; j <= 24; ++j)
    {
        unsigned long const length = (1UL << j) - (nb - 1UL);
        // Number of blocks, rounded up, times the cost of one FFT. For nb = 3 and nx = 100, 64
        // points cost 2·33 = 66 and 128 points cost 1·61 = 61, so 128 wins with a block length of
        // 126. Ties keep the smaller size.
        double const cost = static_cast<double>((nx + length - 1) / length) * kFftCost[j];
        if (j == e || cost < bestCost)
        {
            best = j;
            bestCost = cost;
        }
    }
    nfft = 1u << best;
    blockLength = nfft - (nb - 1UL);
}

template <typename T>
void FFTFiltering<T>::Process(T* y, T const* b, unsigned int nb, T const* x, unsigned long nx)
{
    // Also keeps nx − 1 below from wrapping around.
    if (nx == 0)
        return;
    unsigned int nfft = 0;
    unsigned long L = 0;
    ChooseSize(nfft, L, nb, nx);
    // The FFT object and the five buffers must change size together.
    if (nfft != m_size)
    {
        m_size = nfft;
        m_fft.SetSize(nfft, false);
        m_filterSpectrum.Resize(nfft);
        m_blockSpectrum.Resize(nfft);
        m_filter.Resize(nfft);
        m_block.Resize(nfft);
        m_blockOutput.Resize(nfft);
    }
    std::fill(m_filter.begin(), m_filter.end(), T(0));
    std::copy(b, b + std::min<unsigned long>(nb, nfft), m_filter.Data());
    m_fft.fft(m_filterSpectrum.Data(), m_filter.Data(), T(0.5));

    // The blocks are accumulated into y, which is cleared before x is read, so the two must not
    // overlap.
    std::fill(y, y + nx, T(0));
    for (unsigned long i = 0; i < nx; i += L)
    {
        unsigned long const last = std::min(i + L - 1, nx - 1);
        unsigned long const count = last - i + 1;
        // A lone sample at index 0 has the same real value in every bin, so no transform is
        // needed.
        if (count == 1)
            Array::FillRealPart(m_blockSpectrum.Data(), x[i], nfft);
        else
        {
            std::fill(m_block.begin(), m_block.end(), T(0));
            std::copy(x + i, x + i + count, m_block.Data());
            m_fft.fft(m_blockSpectrum.Data(), m_block.Data(), T(0.5));
        }
        for (unsigned int k = 0; k < nfft; ++k)
        {
            T const p = m_blockSpectrum[k].re;
            T const q = m_blockSpectrum[k].im;
            T const u = m_filterSpectrum[k].re;
            T const v = m_filterSpectrum[k].im;
            // Complex product with three multiplications. For p + jq = 1 + 2j and u + jv = 3 + 4j,
            // w is 9 and the result is −5 + 10j.
            T const w = u * (p + q);
            m_blockSpectrum[k] = Complex<T>(w - q * (u + v), w + p * (v - u));
        }
        m_fft.ifft(m_blockOutput.Data(), m_blockSpectrum.Data());
        // Each block's tail of nb − 1 values runs into the next block's range, hence the addition;
        // whatever lies past nx is dropped.
        unsigned long const end = std::min(i + nfft - 1, nx - 1);
        for (unsigned long k = 0; i + k <= end; ++k)
            y[i + k] += m_blockOutput[k];
    }
}

// ---- SimpleConvolver ----

template <typename T>
SimpleConvolver<T>::SimpleConvolver() = default;

template <typename T>
SimpleConvolver<T>::~SimpleConvolver() = default;

template <typename T>
void SimpleConvolver<T>::Convolve(Vector<T>& out, Vector<T> const& u, Vector<T> const& v)
{
    unsigned long const nu = u.Size();
    unsigned long const nv = v.Size();
    // Without this exit nu + nv − 1 would wrap around.
    if (nu == 0 && nv == 0)
    {
        out.Clear();
        return;
    }
    unsigned long const n = nu + nv - 1;
    Vector<T> result(n);
    if (nu > 32 || nv > 32)
        convolveFftfilt(result.Data(), u.Data(), nu, v.Data(), nv);
    else
        for (unsigned long i = 0; i < n; ++i)
        {
            T sum = T(0);
            // Keeps i − k inside v. With lengths 3 and 2, i = 3 leaves only u[2]·v[1].
            unsigned long const first = i + 1 > nv ? i + 1 - nv : 0;
            unsigned long const lastPlusOne = std::min(i + 1, nu);
            for (unsigned long k = first; k < lastPlusOne; ++k)
                sum += u[k] * v[i - k];
            result[i] = sum;
        }
    out = std::move(result);
}

template <typename T>
void SimpleConvolver<T>::convolveFftfilt(T* out, T const* u, unsigned long nu, T const* v, unsigned long nv)
{
    unsigned long const n = nu + nv - 1;
    // Process returns just as many samples as its signal has, so the padding is what brings out
    // the tail. Lengths 40 and 10 give n = 49 and an FFT of 128 points.
    m_u.Resize(n);
    m_v.Resize(n);
    Array::ZeroPad(m_u.Data(), u, nu, n);
    Array::ZeroPad(m_v.Data(), v, nv, n);
    // Created on first use; 512 is only a starting size, which Process changes as needed.
    if (m_fftFiltering.Get() == nullptr)
        m_fftFiltering = new FFTFiltering<T>(512);
    m_fftFiltering->Process(out, m_u.Data(), static_cast<unsigned int>(n), m_v.Data(), n);
}

template class FFTFiltering<double>;
template class SimpleConvolver<double>;

} // namespace zsp
