/*
 * Solves A·X = B by picking the cheapest method that fits the structure of A, and builds inversion
 * and right division on top of that. A diagonal matrix of any shape is divided out directly, a
 * symmetric positive-definite one goes to Cholesky, other square ones to Gauss-Jordan, and the
 * remaining rectangular ones to a pseudo-inverse from QR. Once the row counts agree, X is written
 * even when the result is false, which then says that A is singular or not finite.
 */
#include "math/ZspMLDivide.h"

#include "math/ZspArray.h"
#include "math/ZspCholesky.h"
#include "math/ZspGaussJordan.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zsp
{

namespace
{

// The comparisons are negated so that a NaN fails them and the matrix is not taken for diagonal.
// An infinity on the diagonal passes, and so does an empty matrix.
template <typename T>
bool isDiagonal(Matrix<T> const& A, T tolerance)
{
    for (unsigned long i = 0; i < A.GetNumRows(); ++i)
        for (unsigned long j = 0; j < A.GetNumColumns(); ++j)
        {
            T const magnitude = std::abs(A(i, j));
            if (i == j ? !(magnitude >= tolerance) : !(magnitude <= tolerance))
                return false;
        }
    return true;
}

template <typename T>
bool isSymmetricWithNonNegativeDiagonal(Matrix<T> const& A, T tolerance)
{
    unsigned long const n = A.GetNumRows();
    for (unsigned long i = 0; i < n; ++i)
    {
        if (!(A(i, i) >= T(0)))
            return false;
        for (unsigned long j = i + 1; j < n; ++j)
            if (!(std::abs(A(i, j) - A(j, i)) <= tolerance))
                return false;
    }
    return true;
}

// The squared diagonal of L are the pivots of the factorisation.
template <typename T>
bool hasNegligiblePivot(Cholesky<T> const& cholesky, T bound)
{
    Matrix<T> const& L = cholesky.GetL();
    for (unsigned long i = 0; i < L.GetNumRows(); ++i)
        if (!(L(i, i) * L(i, i) > bound))
            return true;
    return false;
}

} // namespace

template <typename T>
bool MLDivide<T>::Process(Matrix<T>& X, Matrix<T> const& A, Matrix<T> const& B)
{
    // solve writes X while it still reads A and B, so an aliased result is built in a temporary
    // and moved over afterwards.
    if (&X != &A && &X != &B)
        return solve(X, A, B);
    Matrix<T> result;
    bool const ok = solve(result, A, B);
    X = std::move(result);
    return ok;
}

template <typename T>
bool MLDivide<T>::solve(Matrix<T>& X, Matrix<T> const& A, Matrix<T> const& B)
{
    unsigned long const m = A.GetNumRows();
    unsigned long const n = A.GetNumColumns();
    unsigned long const k = B.GetNumColumns();
    if (B.GetNumRows() != m)
    {
        X.Resize(0, 0);
        return false;
    }
    // Infinities and NaNs in A make any factorisation meaningless.
    T const scale = GaussJordan<T>::MaximumMagnitude(A);
    // Kept apart from the choice of method: the values are still computed, but the returned flag
    // turns false.
    bool const finite = !std::isnan(scale);

    if (isDiagonal(A, kTolerance))
    {
        X.Resize(n, k);
        Array::Fill(X.Data(), T(0), X.GetNumElements());
        // X and B share the column count k, so the first d rows are one contiguous block of d·k
        // values. A 3 × 2 A drops the third row of B; a 2 × 3 A leaves the third row of X at the
        // zeros filled in above.
        unsigned long const d = std::min(m, n);
        std::copy(B.Data(), B.Data() + d * k, X.Data());
        Vector<T> diagonal(d);
        for (unsigned long i = 0; i < d; ++i)
            diagonal[i] = A(i, i);
        Array::Reciprocal(diagonal.Data(), diagonal.Data(), d);
        for (unsigned long i = 0; i < d; ++i)
            Array::Mul(X.GetRow(i), diagonal[i], k);
        return finite;
    }

    if (m == n)
    {
        if (isSymmetricWithNonNegativeDiagonal(A, kTolerance))
        {
            Cholesky<T> const cholesky(A);
            if (cholesky.IsSymmetricPositiveDefinite())
            {
                cholesky.Solve(X, B);
                // A factorisation can succeed on a pivot that is mere rounding residue. X keeps
                // the Cholesky solution in that case, and only the flag reports it.
                return finite &&
                       !hasNegligiblePivot(cholesky, GaussJordan<T>::PivotTolerance(n, scale));
            }
        }
        X = B;
        Matrix<T> inverse(A);
        // The elimination has to come first in this expression: with finite in front,
        // short-circuiting would skip it and leave X equal to B.
        return GaussJordan<T>::GaussJordanElimination(inverse, X) == n && finite;
    }

    bool const fullRank = computePseudoInverseFromQR(A);
    X = m_pseudoInverse * B;
    return fullRank && finite;
}

template <typename T>
bool MLDivide<T>::computePseudoInverseFromQR(Matrix<T> const& A)
{
    unsigned long const m = A.GetNumRows();
    unsigned long const n = A.GetNumColumns();
    m_qr.SetMatrix(A);
    m_qr.GetQTransposed(m_qTransposed);
    m_rInverse = m_qr.GetR();
    m_noRightHandSide.Resize(n, 0);
    // For m < n the rows of R past m are zero: those steps meet zero pivots, and a wide A has
    // full rank when the first m are regular.
    unsigned long const rank = GaussJordan<T>::GaussJordanElimination(m_rInverse, m_noRightHandSide);
    m_pseudoInverse = m_rInverse * m_qTransposed;
    // A 2 × 3 matrix needs rank 2, not 3.
    return rank == std::min(m, n);
}

template class MLDivide<double>;

template <typename T>
bool Matrix<T>::MatrixLeftDivision(Matrix& X, Matrix const& A, Matrix const& B)
    requires std::is_same_v<T, double>
{
    MLDivide<T> solver;
    return solver.Process(X, A, B);
}

// With A of m × n the identity is m × m, so X comes out as n × m; a rectangular A gives its
// pseudo-inverse, or the reciprocals when it is diagonal.
template <typename T>
bool Matrix<T>::MatrixInverse(Matrix& X, Matrix const& A)
    requires std::is_same_v<T, double>
{
    unsigned long const n = A.GetNumRows();
    Matrix identity(n, n);
    for (unsigned long i = 0; i < n; ++i)
        identity(i, i) = 1;
    return MatrixLeftDivision(X, A, identity);
}

// X·B = A is the same as Bᵀ·Xᵀ = Aᵀ, so B becomes the coefficient matrix and the result is
// transposed back. Both operands are copied before X is written, which lets X be either of them. A
// refused system leaves X at 0 × 0, and transposing keeps it empty.
template <typename T>
bool Matrix<T>::MatrixRightDivision(Matrix& X, Matrix const& A, Matrix const& B)
    requires std::is_same_v<T, double>
{
    Matrix transposedA(A);
    transposedA.Transpose();
    Matrix transposedB(B);
    transposedB.Transpose();
    bool const ok = MatrixLeftDivision(X, transposedB, transposedA);
    X.Transpose();
    return ok;
}

template bool Matrix<double>::MatrixLeftDivision(Matrix<double>&, Matrix<double> const&,
                                                 Matrix<double> const&);
template bool Matrix<double>::MatrixInverse(Matrix<double>&, Matrix<double> const&);
template bool Matrix<double>::MatrixRightDivision(Matrix<double>&, Matrix<double> const&,
                                                  Matrix<double> const&);

} // namespace zsp
