/*
 * The constructor builds the factor row by row, so each entry needs only rows already finished,
 * and it clears a flag instead of stopping when a check fails. Solve reads that factor without
 * looking at the flag, so the flag has to be checked before calling it.
 */
#include "math/ZspCholesky.h"

#include <algorithm>
#include <cmath>

namespace zsp
{

template <typename T>
Cholesky<T>::Cholesky(Matrix<T> const& A) : m_isSymmetricPositiveDefinite(A.IsSquare())
{
    if (!A.IsSquare())
    {
        if constexpr (std::is_same_v<T, double>)
            m_L = Matrix<T>::EmptyMatrix();
        else
            m_L = Matrix<T>();
        return;
    }
    unsigned long const n = A.GetNumRows();
    m_L.Resize(n, n);
    Matrix<T>& L = m_L;
    for (unsigned long i = 0; i < n; ++i)
    {
        T squares = 0;
        for (unsigned long j = 0; j < i; ++j)
        {
            T products = 0;
            for (unsigned long k = 0; k < j; ++k)
                products += L(i, k) * L(j, k);
            // A zero pivot L(j, j) gives infinities or NaNs here; the flag is already false.
            L(i, j) = (A(i, j) - products) / L(j, j);
            // The factor is computed from the lower triangle; the upper one is only compared here,
            // exactly, so a NaN fails too.
            m_isSymmetricPositiveDefinite = m_isSymmetricPositiveDefinite && A(j, i) == A(i, j);
            squares += L(i, j) * L(i, j);
        }
        // For A = ((4, 2), (2, 3)), row 1 has L(1, 0) = 2 / 2 = 1, so d = 3 − 1 = 2 and the pivot
        // is √2.
        T const d = A(i, i) - squares;
        m_isSymmetricPositiveDefinite = m_isSymmetricPositiveDefinite && d > T(0);
        // A negative d becomes a zero pivot; a NaN passes through, because std::max returns its
        // first argument when the comparison is false.
        L(i, i) = std::sqrt(std::max(d, T(0)));
        for (unsigned long j = i + 1; j < n; ++j)
            L(i, j) = 0;
    }
}

template <typename T>
void Cholesky<T>::Solve(Matrix<T>& X, Matrix<T> const& B) const
{
    Matrix<T> const& L = m_L;
    unsigned long const n = L.GetNumRows();
    if (n != B.GetNumRows())
    {
        X.Resize(0, 0);
        return;
    }
    X = B;
    unsigned long const k = X.GetNumColumns();
    for (unsigned long c = 0; c < k; ++c)
    {
        for (unsigned long r = 0; r < n; ++r)
        {
            T products = 0;
            for (unsigned long i = 0; i < r; ++i)
                products += L(r, i) * X(i, c);
            X(r, c) = (X(r, c) - products) / L(r, r);
        }
        // Testing r before decrementing it visits n − 1 down to 0 without unsigned wrap-around.
        for (unsigned long r = n; r-- > 0;)
        {
            T products = 0;
            for (unsigned long i = r + 1; i < n; ++i)
                products += L(i, r) * X(i, c);
            X(r, c) = (X(r, c) - products) / L(r, r);
        }
    }
}

template class Cholesky<double>;

} // namespace zsp
