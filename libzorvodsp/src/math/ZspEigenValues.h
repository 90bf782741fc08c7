// Eigenvalues and eigenvectors of a real square matrix through LAPACK's dgeev. LAPACK's packed
// real form of complex-conjugate pairs is unpacked into complex values and vectors.
#pragma once

#include "math/ZspComplexArray.h"
#include "math/ZspMatrix.h"

namespace zsp::lapack
{

// The n eigenvalues of the n × n matrix A in LAPACK's order: a complex-conjugate pair as two
// consecutive values, the one with the positive imaginary part first. False, with `values`
// untouched, when the QR algorithm did not converge, A holds an infinity or a NaN, or A is
// empty (it has no eigenvalue to compute). A non-square A throws a library exception.
bool ComputeEigenValues(ComplexArray<double>& values, Matrix<double> const& A);

// The same, plus on request the left and right eigenvectors: column u of an n × n output holds
// the eigenvector of eigenvalue u (a right one satisfies A·v = λ·v, a left one uᴴ·A = λ·uᴴ),
// normalised by LAPACK to unit length with the largest component real. An output not asked
// for is left untouched, and so are all three on failure.
bool ComputeEigenValuesAndVectors(MatrixComplex<double>& left, MatrixComplex<double>& right,
                                  ComplexArray<double>& values, Matrix<double> const& A,
                                  bool wantLeft, bool wantRight);

} // namespace zsp::lapack
