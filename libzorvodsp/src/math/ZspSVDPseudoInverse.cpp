/*
 * Builds the pseudo-inverse as a sum of one outer product per singular value above the threshold.
 */
#include "math/ZspSVD.h"

#include <cmath>

namespace zsp
{

template <typename T>
void SVD<T>::GetPseudoInverse(Matrix<T>& out, T threshold) const
{
    // Written as a negation so that NaN also selects the default.
    if (!(threshold >= T(0)))
        threshold = m_threshold;
    unsigned long const m = m_m;
    unsigned long const n = m_n;
    out = Matrix<T>(n, m);
    // out(i, j) = Σ_k V(i, k)·(1/w_k)·U(j, k) over the singular values above the threshold.
    for (unsigned long k = 0; k < n; ++k)
    {
        // The threshold is at least 0, so a zero singular value is skipped and never divided by.
        // For diag(2, 0) only 1/2 contributes, giving diag(0.5, 0).
        if (!(m_w[k] > threshold))
            continue;
        T const inverse = T(1) / m_w[k];
        for (unsigned long i = 0; i < n; ++i)
        {
            T const vik = m_V(i, k) * inverse;
            for (unsigned long j = 0; j < m; ++j)
                out(i, j) += vik * m_U(j, k);
        }
    }
}

template <typename T>
Matrix<T> SVD<T>::PseudoInverse(Matrix<T> const& M, T threshold)
{
    Matrix<T> out;
    SVD<T>(M).GetPseudoInverse(out, threshold);
    return out;
}

// The class instantiation elsewhere does not see these definitions, so both are instantiated here.
template void SVD<double>::GetPseudoInverse(Matrix<double>&, double) const;
template Matrix<double> SVD<double>::PseudoInverse(Matrix<double> const&, double);

} // namespace zsp
