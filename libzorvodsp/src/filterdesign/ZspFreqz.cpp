/*
 * Evaluates a digital filter's frequency response by transforming both coefficient lists and
 * dividing the spectra bin by bin, and builds the matching frequency axis. The constructor and
 * process derive the transform size from the same rule, so both should get the same n and range.
 * The work vectors and spectra are members that each process call overwrites.
 */
#include "filterdesign/ZspFreqz.h"

#include <algorithm>
#include <limits>

namespace zsp
{

namespace
{

// Half uses 2n points so that the first n bins cover 0 up to but not including π: n = 4 gives 8
// points spaced π/4.
unsigned int GridSize(unsigned int n, Freqz::Range const& range)
{
    return range == Freqz::Range::Whole ? n : 2 * n;
}

} // namespace

Freqz::Freqz(unsigned int n, Range const& range) : m_fft(std::max(GridSize(n, range), 1u)) {}

void Freqz::process(ComplexArray<float>& h, Vector<double> const& b, Vector<double> const& a, unsigned int n,
                    Range const& range)
{
    unsigned int const N = GridSize(n, range);
    if (N == 0)
    {
        h.Clear();
        return;
    }
    unsigned long const m = std::max(b.Size(), a.Size());
    m_numerator = b;
    m_denominator = a;
    m_numerator.Resize(m);
    m_denominator.Resize(m);
    // e^(−j2πik/N) repeats in k with period N, so coefficient k may be added to place k mod N:
    // with N = 4, c[4] joins c[0].
    if (N < m)
    {
        // Fold the coefficients so that the N-point transform still samples the whole polynomial.
        Vector<double>::DataWrap(m_numerator, Vector<double>(m_numerator), N);
        Vector<double>::DataWrap(m_denominator, Vector<double>(m_denominator), N);
    }
    m_fft.fft(m_denominatorSpectrum, m_denominator, N);
    m_fft.fft(m_numeratorSpectrum, m_numerator, N);

    h.Resize(N);
    for (unsigned int i = 0; i < N; ++i)
    {
        Complex<double> const A = m_denominatorSpectrum[i];
        Complex<double> const B = m_numeratorSpectrum[i];
        // B/A is computed as B·conj(A)/|A|² in double and narrowed last. A NaN power also fails
        // the test below and gives infinity.
        double const power = A.re * A.re + A.im * A.im;
        if (power > 0.0)
            h[i] = Complex<float>(static_cast<float>((A.re * B.re + A.im * B.im) / power),
                                  static_cast<float>((A.re * B.im - A.im * B.re) / power));
        else
            h[i] = Complex<float>(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    }
    // For Half this drops the upper n bins.
    h.Resize(n);
}

void Freqz::makeFrequencyVector(Vector<float>& w, unsigned int n, double fsIn, unsigned int rangeCode)
{
    if (rangeCode < 1 || rangeCode > 3)
    {
        w.Clear();
        return;
    }
    w.Resize(n);
    if (n == 0)
        return;
    // One point is handled apart because fill divides by n − 1.
    if (n == 1)
    {
        w[0] = 0.0f;
        return;
    }
    float const fs = static_cast<float>(fsIn);
    float const nf = static_cast<float>(n);
    float const d = fs / nf;
    auto fill = [&](float start, float end) {
        float const t = (end - start) / static_cast<float>(n - 1);
        for (unsigned int k = 0; k + 1 < n; ++k)
            w[k] = start + static_cast<float>(k) * t;
        w[n - 1] = end;
    };
    if (rangeCode == 1)
    {
        float const e = fs - d;
        fill(0.0f, e);
        if (n % 2 == 1)
        {
            w[(n - 1) / 2] = fs / 2.0f - fs / (2.0f * nf);
            w[(n + 1) / 2] = fs / 2.0f + fs / (2.0f * nf);
        }
        else
            w[n / 2] = fs / 2.0f;
        // For n = 3 the midpoint index (n + 1)/2 is also the last one, so the exact end value is
        // put back.
        w[n - 1] = e;
    }
    else if (rangeCode == 2)
        fill(0.0f, fs / 2.0f - (fs / 2.0f) / nf);
    else
    {
        // For n = 5, fs = 10 this gives s = 8 and a grid from −4 to 4; for n = 4, fs = 8 it runs
        // from −4 to 2.
        float const s = n % 2 == 1 ? fs - d : fs;
        float const e = n % 2 == 1 ? s / 2.0f : fs / 2.0f - d;
        fill(-s / 2.0f, e);
        w[n % 2 == 1 ? (n - 1) / 2 : n / 2] = 0.0f;
    }
}

} // namespace zsp
