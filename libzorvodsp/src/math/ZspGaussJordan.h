// In-place Gauss-Jordan inversion with full pivoting.
#pragma once

#include "math/ZspMatrix.h"

namespace zsp
{

template <typename T>
class GaussJordan
{
public:
    GaussJordan() = delete;

    // Replaces A (n × n) by its inverse and B (n × k, k may be 0) by A⁻¹·B. Each step takes the
    // largest remaining element as pivot (ties go to the later one in row-major order).
    // Returns the number of pivots larger than PivotTolerance(n, max |a_ij|): n for a regular
    // matrix, the numerical rank otherwise; 0 when A holds an infinity or a NaN. A zero pivot
    // scales its row by 0, so a singular A still gives finite values, without meaning.
    static unsigned long GaussJordanElimination(Matrix<T>& A, Matrix<T>& B);

    // The largest pivot magnitude that counts as zero in an n × n elimination whose matrix has
    // `scale` as largest magnitude: max(10, n)·ε·scale. Rounding leaves pivots of about n·ε·scale
    // where an exact elimination would meet zeros.
    static T PivotTolerance(unsigned long n, T scale);

    // max |a_ij|, or a NaN when some element is not finite.
    static T MaximumMagnitude(Matrix<T> const& A);
};

extern template class GaussJordan<double>;

} // namespace zsp
