// Conversions between the library's complex values and std::complex, whose arithmetic the
// filter-design code uses internally.
#pragma once

#include "math/ZspComplex.h"

#include <complex>

namespace zsp::filterdesign
{

using cdouble = std::complex<double>;

inline cdouble ToStd(Complex<double> const& z) noexcept
{
    return {z.re, z.im};
}

inline Complex<double> FromStd(cdouble const& z) noexcept
{
    return {z.real(), z.imag()};
}

} // namespace zsp::filterdesign
