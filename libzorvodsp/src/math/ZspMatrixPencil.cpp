// Matrix helpers of the filter design: generalised eigenvalues of a pencil, the Frobenius norm
// and a transposed copy.
#include "math/ZspEigenValues.h"
#include "math/ZspMatrix.h"
#include "math/ZspSVD.h"

#include <cmath>

namespace zsp
{

// When B is invertible, A·v = λ·B·v becomes B⁻¹·A·v = λ·v, an ordinary eigenvalue problem. With A
// = diag(2, 6) and B = diag(1, 2) the product is diag(2, 3).
template <typename T>
bool Matrix<T>::Eig(ComplexArray<double>& values, Matrix const& A, Matrix const& B)
    requires std::is_same_v<T, double>
{
    Matrix const P = SVD<double>::PseudoInverse(B, -1.0);
    return lapack::ComputeEigenValues(values, P * A);
}

// Diagonal entry i of Aᵀ·A is the sum of squares of column i, so the trace adds up every squared
// element. The row (3, 4) gives 9 + 16 = 25 and a norm of 5.
template <typename T>
double Matrix<T>::normfro(Matrix const& A)
    requires std::is_same_v<T, double>
{
    Matrix const product = Transpose(A) * A;
    double trace = 0.0;
    for (unsigned long i = 0; i < product.GetNumRows(); ++i)
        trace += product(i, i);
    return std::sqrt(trace);
}

template <typename T>
Matrix<T> Matrix<T>::Transpose(Matrix const& A)
    requires std::is_same_v<T, double>
{
    Matrix result(A.GetNumColumns(), A.GetNumRows());
    for (unsigned long i = 0; i < A.GetNumRows(); ++i)
        for (unsigned long j = 0; j < A.GetNumColumns(); ++j)
            result(j, i) = A(i, j);
    return result;
}

// These members are defined in this source, so they need their own instantiations.
template bool Matrix<double>::Eig(ComplexArray<double>&, Matrix const&, Matrix const&);
template double Matrix<double>::normfro(Matrix const&);
template Matrix<double> Matrix<double>::Transpose(Matrix const&);

} // namespace zsp
