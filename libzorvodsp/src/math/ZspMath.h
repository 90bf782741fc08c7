// Scalar functions of complex values.
#pragma once

#include "math/ZspComplex.h"

#include <cmath>

namespace zsp
{

class Math
{
public:
    Math() = delete;

    // Principal square root, in polar form: magnitude √|z| and angle arg(z)/2 (so a negative
    // real z leaves a rounding-sized real part). Infinite parts follow the C library's csqrt:
    // an infinite imaginary part gives (+∞, that part); a real part of −∞ gives (0, ±∞) with
    // the sign of the imaginary part, or (NaN, ±∞) when it is NaN; a real part of +∞ gives
    // (+∞, ±0), or (+∞, NaN). Otherwise a part that comes out NaN is 0.
    template <typename T>
    static Complex<T> Sqrt(Complex<T> const& z)
    {
        T const re = z.re;
        T const im = z.im;
        T const infinity = static_cast<T>(INFINITY);
        if (std::isinf(im))
            return {infinity, im};
        if (std::isinf(re))
        {
            if (re < T(0))
                return {std::isnan(im) ? im : T(0), std::copysign(infinity, im)};
            return {infinity, std::isnan(im) ? im : std::copysign(T(0), im)};
        }
        T const magnitude = std::sqrt(std::hypot(re, im));
        T const angle = std::atan2(im, re) / T(2);
        T real = magnitude * std::cos(angle);
        T imaginary = magnitude * std::sin(angle);
        if (std::isnan(real))
            real = T(0);
        if (std::isnan(imaginary))
            imaginary = T(0);
        return {real, imaginary};
    }
};

} // namespace zsp
