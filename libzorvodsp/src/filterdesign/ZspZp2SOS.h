// Zeros, poles and gain of a digital filter to second-order sections: poles ordered by
// closeness to the unit circle, each matched with its nearest zeros, one row
// b0 b1 b2 a0 a1 a2 (a0 = 1) per section, optionally scaled by a filter norm.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "math/ZspComplexArray.h"
#include "math/ZspMatrix.h"

#include <cstdint>

namespace zsp
{

class ZeroPoleGainToSecondOrderSection
{
public:
    enum class SosOrder : std::int32_t
    {
        Down = 0, // rows as formed: the poles closest to the unit circle first
        Up = 1,   // rows flipped: the poles closest to the unit circle last
    };

    enum class SosScaling : std::int32_t
    {
        None = 0,
        Infinity = 1, // infinity norm
        Two = 2,      // 2-norm
    };

    ZeroPoleGainToSecondOrderSection() = default;

    void SetOrder(SosOrder order) noexcept { m_order = order; }
    void SetScaling(SosScaling scaling) noexcept { m_scaling = scaling; }
    SosOrder GetOrder() const noexcept { return m_order; }
    SosScaling GetScaling() const noexcept { return m_scaling; }

    // sos: ceil(np/2) rows without the overall gain; gain: the factor still to apply. False for
    // more zeros than poles or for values that cannot be sorted into conjugate pairs (tolerance
    // 0.001); the matrix is then untouched. Norm failures of a scaled conversion propagate.
    bool Process(Matrix<double>& sos, double& gain, ComplexArray<double> const& zeros,
                 ComplexArray<double> const& poles, double const& k);

    // The same with the gain folded into b0 b1 b2 of row 0. Throws "error in zp2sos: gain is
    // too low" for a gain below 1e-6 (negative gains included; a NaN gain passes).
    bool Process(Matrix<double>& sos, ComplexArray<double> const& zeros, ComplexArray<double> const& poles,
                 double const& k);

    // Tries (Up, None), (Up, ∞), (Up, 2), (Down, None), (Down, ∞), (Down, 2) and returns the first
    // finite and stable cascade. When none is, the result is one pass-through section (and, when
    // only unstable cascades came out, a line in the log): an unstable cascade never leaves here.
    static CascadeCoefficients Zp2Cascades(ComplexArray<double> const& zeros, ComplexArray<double> const& poles,
                                           double const& k);

    // The steps of Process, in order.
    void breakconjrealzp();
    void orderp();
    void orderz();
    void formsos(Matrix<double>& sos, unsigned int sections);
    double applyScaling(Matrix<double>& sos, double const& k, unsigned int sections);

private:
    void sosfun2(Matrix<double>& sos, unsigned long first, unsigned long end);
    void sosfun(Matrix<double>& sos, unsigned long first, unsigned long end);
    void last_pole(Matrix<double>& sos, Complex<double> const& p);
    void last_pole(Matrix<double>& sos, Complex<double> const& z, Complex<double> const& p);
    void setRow(Matrix<double>& sos, unsigned long row, Complex<double> const* zeros, unsigned int nz,
                Complex<double> const* poles, unsigned int np);

    ComplexArray<double> m_zeros;
    ComplexArray<double> m_poles;
    ComplexArray<double> m_complexZeros;
    Vector<double> m_realZeros;
    ComplexArray<double> m_complexPoles;
    Vector<double> m_realPoles;
    ComplexArray<double> m_orderedPoles;
    ComplexArray<double> m_orderedZeros;
    SosOrder m_order = SosOrder::Up;
    SosScaling m_scaling = SosScaling::None;
};

} // namespace zsp
