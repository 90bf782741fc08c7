// A growable array of complex values: roots, poles, spectra and complex matrix products.
#pragma once

#include "containers/ZspVector.h"
#include "math/ZspComplex.h"

namespace zsp
{

template <typename T>
class ComplexArray : public Vector<Complex<T>>
{
public:
    using Vector<Complex<T>>::Vector;

    ComplexArray() noexcept = default;
    ComplexArray(Vector<Complex<T>> const& values) : Vector<Complex<T>>(values) {}
};

} // namespace zsp
