// Cholesky factorisation A = L·Lᵀ of a symmetric positive-definite matrix.
#pragma once

#include "math/ZspMatrix.h"

namespace zsp
{

template <typename T>
class Cholesky
{
public:
    // Factorises A. A non-square A leaves L empty (0 × 0).
    explicit Cholesky(Matrix<T> const& A);

    // True when A is square, exactly symmetric and every pivot is positive. Otherwise L may
    // hold infinities or NaNs and must not be used.
    bool IsSymmetricPositiveDefinite() const noexcept { return m_isSymmetricPositiveDefinite; }

    // The lower-triangular factor (zeros above the diagonal).
    Matrix<T> const& GetL() const noexcept { return m_L; }

    // Solves L·Lᵀ·X = B by forward and back substitution, column by column. X becomes 0 × 0
    // when B's row count differs from L's.
    void Solve(Matrix<T>& X, Matrix<T> const& B) const;

private:
    Matrix<T> m_L;
    bool m_isSymmetricPositiveDefinite = false;
};

extern template class Cholesky<double>;

} // namespace zsp
