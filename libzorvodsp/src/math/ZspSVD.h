// Singular value decomposition A = U·diag(w)·Vᵀ of a dense m × n matrix by the Golub-Reinsch
// method: Householder bidiagonalisation, accumulation of the transformations and implicit-shift
// QR sweeps. Everything is computed by the constructor; the object then holds U (m × n, the left
// singular vectors in its columns), V (n × n), the n singular values in decreasing order, and a
// threshold below which a singular value counts as zero.
#pragma once

#include "math/ZspMatrix.h"

namespace zsp
{

template <typename T>
class SVD
{
public:
    // 2⁻⁵², the machine epsilon of double.
    static constexpr T kEpsilon = T(2.220446049250313e-16);

    explicit SVD(Matrix<T> const& A);

    unsigned long GetNumRows() const noexcept { return m_m; }
    unsigned long GetNumColumns() const noexcept { return m_n; }

    // m × n whatever the relation of m and n.
    Matrix<T> const& GetU() const noexcept { return m_U; }
    // n × n.
    Matrix<T> const& GetV() const noexcept { return m_V; }
    // n values, non-negative, in decreasing order (n − m of them zero when m < n).
    Vector<T> const& GetW() const noexcept { return m_w; }

    // 0.5·√(m + n + 1)·w[0]·ε; 0 for a matrix without columns.
    T GetThreshold() const noexcept { return m_threshold; }

    // False when some singular value still had not converged after 30 QR sweeps: the values
    // are then approximations. Never thrown.
    bool HasConverged() const noexcept { return m_converged; }

    // V·W⁺·Uᵀ (columns × rows of the decomposed matrix), W⁺ holding 1/wᵢ where wᵢ exceeds the
    // threshold and 0 elsewhere; a threshold that is not ≥ 0 (negative or NaN) means the default.
    void GetPseudoInverse(Matrix<T>& out, T threshold) const;
    // Decomposes M and returns its pseudo-inverse at the threshold.
    static Matrix<T> PseudoInverse(Matrix<T> const& M, T threshold);

private:
    void decompose();
    void reorder();

    unsigned long m_m = 0;
    unsigned long m_n = 0;
    Matrix<T> m_U;
    Matrix<T> m_V;
    Vector<T> m_w;
    T m_eps = kEpsilon;
    T m_threshold = 0;
    bool m_converged = true;
    // The superdiagonal of the bidiagonal form.
    Vector<T> m_work;
};

extern template class SVD<double>;

} // namespace zsp
