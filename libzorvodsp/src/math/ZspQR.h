// Householder QR decomposition A = Q·R of an m × n matrix, reflections stored in place.
// Q is m × n and R is n × n; for m < n the columns of Q and the rows of R past m are zero.
#pragma once

#include "containers/ZspVector.h"
#include "math/ZspMatrix.h"

namespace zsp
{

template <typename T>
class QR
{
public:
    QR() = default;

    // Takes a copy of A; the decomposition is computed on the first request.
    void SetMatrix(Matrix<T> const& A);

    // Qᵀ (n × m) into out, resized as needed.
    void GetQTransposed(Matrix<T>& out);
    // The upper-triangular n × n factor.
    Matrix<T> const& GetR();

private:
    void computeIfPending();
    void computeQR();
    void computeQ();
    void computeR();

    bool m_pending = false;
    Matrix<T> m_QR;
    Matrix<T> m_Q;
    Matrix<T> m_R;
    Vector<T> m_Rdiag;
    unsigned long m_m = 0;
    unsigned long m_n = 0;
};

extern template class QR<double>;

} // namespace zsp
