#include "math/ZspQR.h"

#include <algorithm>
#include <cmath>

namespace zsp
{

template <typename T>
void QR<T>::SetMatrix(Matrix<T> const& A)
{
    m_QR = A;
    m_m = A.GetNumRows();
    m_n = A.GetNumColumns();
    m_pending = true;
}

template <typename T>
void QR<T>::computeIfPending()
{
    if (!m_pending)
        return;
    computeQR();
    computeQ();
    computeR();
    m_pending = false;
}

template <typename T>
void QR<T>::GetQTransposed(Matrix<T>& out)
{
    computeIfPending();
    out = m_Q;
    out.Transpose();
}

template <typename T>
Matrix<T> const& QR<T>::GetR()
{
    computeIfPending();
    return m_R;
}

template <typename T>
void QR<T>::computeQR()
{
    unsigned long const m = m_m;
    unsigned long const n = m_n;
    Matrix<T>& qr = m_QR;
    m_Rdiag.Resize(n);
    std::fill(m_Rdiag.begin(), m_Rdiag.end(), T(0));
    for (unsigned long k = 0; k < n; ++k)
    {
        T norm = 0;
        for (unsigned long i = k; i < m; ++i)
            norm = std::hypot(norm, qr(i, k));
        if (norm != T(0))
        {
            if (qr(k, k) < T(0))
                norm = -norm;
            T const scale = T(1) / norm;
            for (unsigned long i = k; i < m; ++i)
                qr(i, k) *= scale;
            qr(k, k) += T(1);
            for (unsigned long j = k + 1; j < n; ++j)
            {
                T s = 0;
                for (unsigned long i = k; i < m; ++i)
                    s += qr(i, k) * qr(i, j);
                s = -s / qr(k, k);
                for (unsigned long i = k; i < m; ++i)
                    qr(i, j) += s * qr(i, k);
            }
        }
        m_Rdiag[k] = -norm;
    }
}

template <typename T>
void QR<T>::computeR()
{
    unsigned long const n = m_n;
    m_R.Resize(n, n);
    std::fill(m_R.GetElements().begin(), m_R.GetElements().end(), T(0));
    for (unsigned long i = 0; i < std::min(m_m, n); ++i)
    {
        for (unsigned long j = i + 1; j < n; ++j)
            m_R(i, j) = m_QR(i, j);
        m_R(i, i) = m_Rdiag[i];
    }
}

template <typename T>
void QR<T>::computeQ()
{
    unsigned long const m = m_m;
    unsigned long const n = m_n;
    Matrix<T> const& qr = m_QR;
    Matrix<T>& q = m_Q;
    q.Resize(m, n);
    std::fill(q.GetElements().begin(), q.GetElements().end(), T(0));
    for (unsigned long k = std::min(m, n); k-- > 0;)
    {
        q(k, k) = 1;
        if (qr(k, k) == T(0))
            continue;
        for (unsigned long j = k; j < n; ++j)
        {
            T s = 0;
            for (unsigned long i = k; i < m; ++i)
                s += qr(i, k) * q(i, j);
            s = -s / qr(k, k);
            for (unsigned long i = k; i < m; ++i)
                q(i, j) += s * qr(i, k);
        }
    }
}

template class QR<double>;

} // namespace zsp
