#pragma once
// Dense single-precision solvers for the small matrices of the filter design: left division
// A\B (diagonal scaling, Cholesky, Gauss-Jordan with full pivoting, or QR least squares chosen
// by the shape of A), right division, inversion, norms and the matrix helpers they use. No solve
// reports failure: a zero pivot gives a zero row factor. Calling thread only; every solve
// allocates its work matrices (design time, never the audio thread).

#include <cstdint>
#include <vector>

#include "matrix/ZorvoDspMatrix.h"

namespace legacy {
namespace zorvodsp {

// 10 x the single-precision epsilon: the tolerance of every shape test of the solvers.
constexpr float kSolverTolerance = 1.1920929e-6f;

// Every off-diagonal magnitude <= tol (true for an empty matrix).
bool IsDiagonal(const Matrix<float>& a, float tol);
// Some of the first min(rows, columns) diagonal magnitudes < tol.
bool HasSmallDiagonal(const Matrix<float>& a, float tol);
// Square, and |a_ij - a_ji| <= tol for every i < j.
bool IsSymmetric(const Matrix<float>& a, float tol);
void GetDiagonal(std::vector<float>& values, const Matrix<float>& a);
void SetIdentity(Matrix<float>& a, uint32_t rows, uint32_t columns);
void OuterProduct(Matrix<float>& out, const float* v, uint32_t m, const float* w, uint32_t n);
// Inclusive block copies and fills.
void GetSubMatrix(Matrix<float>& out, const Matrix<float>& a, uint32_t firstRow, uint32_t firstColumn,
                  uint32_t lastRow, uint32_t lastColumn);
void FillSubMatrix(Matrix<float>& a, float value, uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow,
                   uint32_t lastColumn);
void GetColumnSegment(std::vector<float>& out, const Matrix<float>& a, uint32_t column, uint32_t firstRow,
                      uint32_t lastRow);
void GetRowSegment(std::vector<float>& out, const Matrix<float>& a, uint32_t row, uint32_t firstColumn,
                   uint32_t lastColumn);
// Largest column sum of magnitudes (0 when empty).
float Norm1(const Matrix<float>& a);
// Largest row sum of magnitudes (0 when empty).
float NormInf(const Matrix<float>& a);
// Largest singular value (0 when there is none).
float Norm2(const Matrix<float>& a);
// Square root of the trace of A'A, the product formed in full.
float normfro(const Matrix<float>& a);
// type 0 one-norm, 1 two-norm, 2 infinity-norm, 3 Frobenius; any other type the two-norm.
float Norm(const Matrix<float>& a, int type);
// out[i] = 1 / in[i] (no test for zero).
void VectorReciprocal(float* out, const float* in, uint32_t n);

class GaussJordan {
public:
    // In place: A (n x n) becomes its inverse, B (n x m) the solution of A X = B.
    static void GaussJordanElimination(Matrix<float>& a, Matrix<float>& b);
    static void Solve(Matrix<float>& x, const Matrix<float>& a, const Matrix<float>& b);
};

class Cholesky {
public:
    explicit Cholesky(const Matrix<float>& a);
    bool IsSymmetricPositiveDefinite() const { return spd_; }
    const Matrix<float>& GetL() const { return l_; }
    // Forward then back substitution; an empty X when B's row count is not n.
    void Solve(Matrix<float>& x, const Matrix<float>& b) const;

private:
    Matrix<float> l_;
    bool spd_ = false;
};

// Householder QR of an m x n matrix, the economy Q (m x n) and R (n x n) formed on first use.
class QR {
public:
    QR() = default;
    explicit QR(const Matrix<float>& a) { SetMatrix(a); }
    void SetMatrix(const Matrix<float>& a);
    const Matrix<float>& GetR();
    const Matrix<float>& GetQTransposed();

private:
    void update();
    void computeQR();
    void computeQ();
    void computeR();

    Matrix<float> qr_;
    uint32_t m_ = 0;
    uint32_t n_ = 0;
    std::vector<float> rDiagonal_;
    Matrix<float> q_;
    Matrix<float> r_;
    Matrix<float> qTransposed_;
    bool pending_ = false;
};

class MLDivide {
public:
    // X := A\B; true in every case.
    static bool Process(Matrix<float>& x, const Matrix<float>& a, const Matrix<float>& b);
    // R^-1 Q' of A, kept in the record.
    void computePseudoInverseFromQR(const Matrix<float>& a);
    const Matrix<float>& GetPseudoInverse() const { return pinv_; }

private:
    QR qr_;
    Matrix<float> pinv_;
};

// X := A/B = ((B')\(A'))'.
bool MatrixRightDivision(Matrix<float>& x, const Matrix<float>& a, const Matrix<float>& b);
// X := A\I.
bool MatrixInverse(Matrix<float>& x, const Matrix<float>& a);

}  // namespace zorvodsp
}  // namespace legacy
