// Left division X = A \ B, the solver behind zsp::Matrix<double>::MatrixLeftDivision. Scratch
// state for one call: the entry point builds a fresh one each time.
#pragma once

#include "math/ZspMatrix.h"
#include "math/ZspQR.h"

namespace zsp
{

template <typename T>
class MLDivide
{
public:
    // Magnitude below which the structural tests count an element as zero: 10 ε.
    static constexpr T kTolerance = T(2.220446049250313e-15);

    // Solves A·X = B by the method that A's structure selects; see
    // zsp::Matrix::MatrixLeftDivision for the methods and the meaning of the result.
    // X may be A or B.
    bool Process(Matrix<T>& X, Matrix<T> const& A, Matrix<T> const& B);

private:
    bool solve(Matrix<T>& X, Matrix<T> const& A, Matrix<T> const& B);
    // Fills the pseudo-inverse R⁻¹·Qᵀ of A; true when A has full rank (min(m, n)).
    bool computePseudoInverseFromQR(Matrix<T> const& A);

    QR<T> m_qr;
    Matrix<T> m_pseudoInverse;
    Matrix<T> m_qTransposed;
    Matrix<T> m_rInverse;
    Matrix<T> m_noRightHandSide;
};

extern template class MLDivide<double>;

} // namespace zsp
