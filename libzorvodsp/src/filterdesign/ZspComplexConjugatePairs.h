// Orders complex values into conjugate pairs followed by the real values: the pairs in
// increasing order of real part, each with its negative-imaginary member first (among pairs of
// equal real part the largest imaginary magnitude first), then the real values in increasing
// order. A value counts as real when |Im z| ≤ tol·|z|; it keeps its tiny imaginary part.
#pragma once

#include "math/ZspComplexArray.h"

namespace zsp
{

template <typename T>
class ComplexConjugatePairs
{
public:
    ComplexConjugatePairs() = delete;

    // Writes the sorted values of `in` into `out`; true when every non-real value found its
    // conjugate. An empty input returns true and leaves `out` untouched.
    static bool SortInto(ComplexArray<T>& out, ComplexArray<T> const& in, double tol);

    // In place: on success the values are replaced by the sorted ones, on failure unchanged.
    static bool SortInto(ComplexArray<T>& values, double tol);
};

extern template class ComplexConjugatePairs<double>;

} // namespace zsp
