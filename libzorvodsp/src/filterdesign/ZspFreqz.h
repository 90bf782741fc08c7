// Frequency response H(e^jw) = B(e^jw)/A(e^jw) of a digital filter on an evenly spaced grid, by
// FFTs of the zero-padded coefficient vectors, and the matching frequency vector.
#pragma once

#include "containers/ZspVector.h"
#include "filterdesign/fft/ZspRealFFTAnySize.h"
#include "math/ZspComplexArray.h"

#include <cstdint>

namespace zsp
{

class Freqz
{
public:
    enum class Range : std::int32_t
    {
        Half = 0,  // 0 ≤ w < π; every value other than Whole acts as Half
        Whole = 1, // 0 ≤ w < 2π
    };

    // Prepares an FFT of n points for Whole, 2n points otherwise.
    Freqz(unsigned int n, Range const& range);

    // h = n response values at w = 2πk/N, N = n (Whole) or 2n (Half); b and a highest power of
    // z⁻¹ last. A bin where A vanishes gives +∞ + j∞. Coefficient lists longer than N are
    // wrapped first. n = 0 gives an empty response.
    void process(ComplexArray<float>& h, Vector<double> const& b, Vector<double> const& a, unsigned int n,
                 Range const& range);

    // n frequencies of a grid in single precision for a sampling rate fs (2π for radians):
    // rangeCode 1 the whole circle, 2 the half circle, 3 centred on 0; any other code empties w.
    static void makeFrequencyVector(Vector<float>& w, unsigned int n, double fs, unsigned int rangeCode);

private:
    RealFFTAnySize<double> m_fft;
    ComplexArray<double> m_denominatorSpectrum;
    ComplexArray<double> m_numeratorSpectrum;
    Vector<double> m_denominator;
    Vector<double> m_numerator;
};

} // namespace zsp
