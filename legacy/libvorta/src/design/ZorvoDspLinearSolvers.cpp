/*
 * Solves A X = B for small dense matrices by trying the cheapest method that fits A.
 * MLDivide::Process tests the shape and values of A with the predicates at the top, then scales by
 * the diagonal, factors with Cholesky, eliminates with Gauss-Jordan, or multiplies by a
 * pseudo-inverse built from QR. Right division and inversion only rearrange their arguments and
 * call the same routine. The QR object keeps its factors and works them out when one is first
 * asked for, while the norms and block helpers stand apart from that path.
 */
#include "design/ZorvoDspLinearSolvers.h"

#include <algorithm>
#include <cmath>

#include "matrix/ZorvoDspPseudoInverse.h"

namespace legacy {
namespace zorvodsp {

// The tolerance is absolute: a matrix with every entry 1e-7 counts as diagonal under
// kSolverTolerance, and HasSmallDiagonal is what then keeps Process from dividing by those
// entries. A need not be square.
bool IsDiagonal(const Matrix<float>& a, float tol) {
    for (uint32_t r = 0; r < a.GetNumRows(); ++r)
        for (uint32_t c = 0; c < a.GetNumColumns(); ++c)
            if (r != c && std::fabs(a(r, c)) > tol) return false;
    return true;
}

// An empty matrix has no diagonal and gives false, so Process sends it down the diagonal path,
// where the loops do nothing.
bool HasSmallDiagonal(const Matrix<float>& a, float tol) {
    const uint32_t n = std::min(a.GetNumRows(), a.GetNumColumns());
    for (uint32_t i = 0; i < n; ++i)
        if (std::fabs(a(i, i)) < tol) return true;
    return false;
}

bool IsSymmetric(const Matrix<float>& a, float tol) {
    if (a.GetNumRows() != a.GetNumColumns()) return false;
    for (uint32_t i = 0; i < a.GetNumRows(); ++i)
        for (uint32_t j = i + 1; j < a.GetNumColumns(); ++j)
            if (std::fabs(a(i, j) - a(j, i)) > tol) return false;
    return true;
}

void GetDiagonal(std::vector<float>& values, const Matrix<float>& a) {
    const uint32_t n = std::min(a.GetNumRows(), a.GetNumColumns());
    ResizeOrThrow(values, n);
    for (uint32_t i = 0; i < n; ++i) values[i] = a(i, i);
}

void SetIdentity(Matrix<float>& a, uint32_t rows, uint32_t columns) {
    a = Matrix<float>(rows, columns);
    a.SetDiagonal(1.0f);
}

// v and w must not point into out, which is replaced before they are read.
void OuterProduct(Matrix<float>& out, const float* v, uint32_t m, const float* w, uint32_t n) {
    out = Matrix<float>(m, n);
    for (uint32_t i = 0; i < m; ++i)
        for (uint32_t j = 0; j < n; ++j) out(i, j) = v[i] * w[j];
}

// The last indices belong to the block, so rows 1 to 3 give three rows. They must not lie below
// the first ones, because the sizes are unsigned differences. out must not be a, which is read
// after out is replaced.
void GetSubMatrix(Matrix<float>& out, const Matrix<float>& a, uint32_t firstRow, uint32_t firstColumn,
                  uint32_t lastRow, uint32_t lastColumn) {
    out = Matrix<float>(lastRow - firstRow + 1, lastColumn - firstColumn + 1);
    for (uint32_t r = firstRow; r <= lastRow; ++r)
        for (uint32_t c = firstColumn; c <= lastColumn; ++c) out(r - firstRow, c - firstColumn) = a(r, c);
}

// Writes into a as it stands, so the block must already lie inside it.
void FillSubMatrix(Matrix<float>& a, float value, uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow,
                   uint32_t lastColumn) {
    for (uint32_t r = firstRow; r <= lastRow; ++r)
        for (uint32_t c = firstColumn; c <= lastColumn; ++c) a(r, c) = value;
}

void GetColumnSegment(std::vector<float>& out, const Matrix<float>& a, uint32_t column, uint32_t firstRow,
                      uint32_t lastRow) {
    ResizeOrThrow(out, lastRow - firstRow + 1);
    for (uint32_t r = firstRow; r <= lastRow; ++r) out[r - firstRow] = a(r, column);
}

void GetRowSegment(std::vector<float>& out, const Matrix<float>& a, uint32_t row, uint32_t firstColumn,
                   uint32_t lastColumn) {
    ResizeOrThrow(out, lastColumn - firstColumn + 1);
    for (uint32_t c = firstColumn; c <= lastColumn; ++c) out[c - firstColumn] = a(row, c);
}

float Norm1(const Matrix<float>& a) {
    float best = 0.0f;
    for (uint32_t c = 0; c < a.GetNumColumns(); ++c) {
        float sum = 0.0f;
        for (uint32_t r = 0; r < a.GetNumRows(); ++r) sum += std::fabs(a(r, c));
        best = std::max(best, sum);
    }
    return best;
}

float NormInf(const Matrix<float>& a) {
    float best = 0.0f;
    for (uint32_t r = 0; r < a.GetNumRows(); ++r) {
        float sum = 0.0f;
        for (uint32_t c = 0; c < a.GetNumColumns(); ++c) sum += std::fabs(a(r, c));
        best = std::max(best, sum);
    }
    return best;
}

float Norm2(const Matrix<float>& a) {
    if (a.GetNumElements() == 0) return 0.0f;
    const PseudoInverseSolver svd(a);
    const std::vector<float>& w = svd.GetSingularValues();
    // Reads the first entry only, which relies on the solver listing the largest singular value
    // first.
    return w.empty() ? 0.0f : std::fabs(w[0]);
}

// Each diagonal entry of A'A is the sum of squares of one column: [1, -2; 3, 4] gives 10 + 20,
// hence sqrt(30).
float normfro(const Matrix<float>& a) {
    const Matrix<float> product = Matrix<float>::Transposed(a).Multiply(a);
    float trace = 0.0f;
    for (uint32_t i = 0; i < product.GetNumRows(); ++i) trace += product(i, i);
    return std::sqrt(trace);
}

float Norm(const Matrix<float>& a, int type) {
    switch (type) {
        case 0: return Norm1(a);
        case 2: return NormInf(a);
        case 3: return normfro(a);
        default: return Norm2(a);
    }
}

void VectorReciprocal(float* out, const float* in, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] = 1.0f / in[i];
}

// The inverse grows in the columns of A that elimination frees, so no second matrix is needed.
// Each step moves the largest remaining entry onto the diagonal by swapping rows of A and B
// together, then clears its column. B ends up as X in the right order, and only A needs its
// columns put back at the end.
void GaussJordan::GaussJordanElimination(Matrix<float>& a, Matrix<float>& b) {
    const uint32_t n = a.GetNumRows();
    const uint32_t m = b.GetNumColumns();
    std::vector<int> used(n, 0);
    std::vector<uint32_t> pivotRows(n, 0), pivotColumns(n, 0);
    for (uint32_t step = 0; step < n; ++step) {
        // Starting below zero lets an all-zero remainder still yield an unused row and column.
        // With >=, the last of equal magnitudes wins.
        float biggest = -1.0f;
        uint32_t row = 0, column = 0;
        for (uint32_t j = 0; j < n; ++j) {
            if (used[j]) continue;
            for (uint32_t k = 0; k < n; ++k) {
                if (used[k]) continue;
                const float magnitude = std::fabs(a(j, k));
                if (magnitude >= biggest) {
                    biggest = magnitude;
                    row = j;
                    column = k;
                }
            }
        }
        // One flag serves for both row and column, because the swap below brings the pivot to
        // (column, column).
        used[column] = 1;
        if (row != column) {
            for (uint32_t c = 0; c < n; ++c) std::swap(a(row, c), a(column, c));
            for (uint32_t c = 0; c < m; ++c) std::swap(b(row, c), b(column, c));
        }
        pivotRows[step] = row;
        pivotColumns[step] = column;
        const float pivot = a(column, column);
        // For [1, 1; 1, 1] X = [1, 2] the second pivot is 0. The zero factor clears that row
        // instead of dividing, and X becomes [0, 2].
        const float reciprocal = pivot == 0.0f ? 0.0f : 1.0f / pivot;
        // Putting 1 in the pivot's place before scaling leaves the reciprocal there, which is the
        // entry the inverse needs: a 1 x 1 matrix [4] turns into [0.25]. The pivot has to be read
        // before this.
        a(column, column) = 1.0f;
        for (uint32_t c = 0; c < n; ++c) a(column, c) *= reciprocal;
        for (uint32_t c = 0; c < m; ++c) b(column, c) *= reciprocal;
        for (uint32_t r = 0; r < n; ++r) {
            if (r == column) continue;
            const float factor = a(r, column);
            a(r, column) = 0.0f;
            for (uint32_t c = 0; c < n; ++c) a(r, c) -= a(column, c) * factor;
            for (uint32_t c = 0; c < m; ++c) b(r, c) -= b(column, c) * factor;
        }
    }
    // A row swap in A is a column swap in its inverse, undone last to first. [0, 2; 1, 0] is
    // swapped to [1, 0; 0, 2] and inverted to [1, 0; 0, 0.5]; exchanging the columns gives [0, 1;
    // 0.5, 0].
    for (uint32_t step = n; step-- > 0;) {
        if (pivotRows[step] == pivotColumns[step]) continue;
        for (uint32_t r = 0; r < n; ++r) std::swap(a(r, pivotRows[step]), a(r, pivotColumns[step]));
    }
}

// a is copied before x is written, so x may be the same object as a.
void GaussJordan::Solve(Matrix<float>& x, const Matrix<float>& a, const Matrix<float>& b) {
    Matrix<float> work(a);
    x = b;
    GaussJordanElimination(work, x);
}

// Builds L row by row from the lower triangle of A; d gathers the squares of the row so that the
// diagonal is sqrt(a_jj - d). [4, 2; 2, 3] gives 2, then 2 / 2 = 1, then sqrt(3 - 1). A matrix
// that is not square leaves L empty and the flag false.
Cholesky::Cholesky(const Matrix<float>& a) {
    const uint32_t n = a.GetNumRows();
    if (n != a.GetNumColumns()) return;
    spd_ = true;
    l_ = Matrix<float>(n, n);
    for (uint32_t j = 0; j < n; ++j) {
        float d = 0.0f;
        for (uint32_t k = 0; k < j; ++k) {
            float s = 0.0f;
            for (uint32_t i = 0; i < k; ++i) s += l_(k, i) * l_(j, i);
            const float value = (a(j, k) - s) / l_(k, k);
            l_(j, k) = value;
            d += value * value;
            // This comparison is exact, unlike IsSymmetric with its tolerance. A matrix symmetric
            // only to within the tolerance is therefore passed on to Gauss-Jordan.
            spd_ = spd_ && a(k, j) == a(j, k);
        }
        d = a(j, j) - d;
        spd_ = spd_ && d > 0.0f;
        // The clamp keeps a negative d out of the square root. The loop goes on after a failed
        // pivot, and later rows may divide by zero, so L is a valid factor only while spd_ is
        // true.
        l_(j, j) = std::sqrt(std::max(d, 0.0f));
        for (uint32_t k = j + 1; k < n; ++k) l_(j, k) = 0.0f;
    }
}

void Cholesky::Solve(Matrix<float>& x, const Matrix<float>& b) const {
    const uint32_t n = l_.GetNumRows();
    if (b.GetNumRows() != n || n == 0) {
        x = Matrix<float>();
        return;
    }
    x = b;
    const uint32_t columns = b.GetNumColumns();
    for (uint32_t c = 0; c < columns; ++c) {
        // L y = b in place: entries above j already hold y. For the factor 2, 1, sqrt(2) and b =
        // [1, 1], y is [0.5, 0.354].
        for (uint32_t j = 0; j < n; ++j) {
            float s = x(j, c);
            for (uint32_t k = 0; k < j; ++k) s -= l_(j, k) * x(k, c);
            x(j, c) = s / l_(j, j);
        }
        // L' x = y from the bottom up, reading L by columns as its transpose. The same example
        // gives 0.25, then (0.5 - 0.25) / 2 = 0.125.
        for (uint32_t k = n; k-- > 0;) {
            float s = x(k, c);
            for (uint32_t i = k + 1; i < n; ++i) s -= l_(i, k) * x(i, c);
            x(k, c) = s / l_(k, k);
        }
    }
}

// Only stores A and marks the factors stale; the work waits for a getter. References handed out
// earlier show the new factors after that.
void QR::SetMatrix(const Matrix<float>& a) {
    qr_ = a;
    m_ = a.GetNumRows();
    n_ = a.GetNumColumns();
    pending_ = true;
}

// computeQR must come first, since the other two read its reflectors and diagonal.
void QR::update() {
    if (!pending_) return;
    computeQR();
    computeQ();
    computeR();
    qTransposed_ = Matrix<float>::Transposed(q_);
    pending_ = false;
}

const Matrix<float>& QR::GetR() {
    update();
    return r_;
}

const Matrix<float>& QR::GetQTransposed() {
    update();
    return qTransposed_;
}

void QR::computeQR() {
    ResizeOrThrow(rDiagonal_, n_);
    std::fill(rDiagonal_.begin(), rDiagonal_.end(), 0.0f);
    const uint32_t columns = std::min(m_, n_);
    for (uint32_t k = 0; k < columns; ++k) {
        // Builds the column length by ratios, so no large entry is squared directly: 3 and 4 give
        // 3 * sqrt((4/3)^2 + 1) = 5.
        float nrm = 0.0f;
        for (uint32_t i = k; i < m_; ++i) {
            const float x = qr_(i, k);
            if (nrm == 0.0f)
                nrm = std::fabs(x);
            else
                nrm = std::fabs(nrm) * std::sqrt((x / nrm) * (x / nrm) + 1.0f);
        }
        if (nrm != 0.0f) {
            // Giving the norm the sign of the diagonal entry makes the scaled entry non-negative,
            // so adding 1 cannot cancel. The column (3, 4) becomes the reflector (1.6, 0.8), with
            // -5 on the diagonal of R.
            if (qr_(k, k) < 0.0f) nrm = -nrm;
            for (uint32_t i = k; i < m_; ++i) qr_(i, k) /= nrm;
            qr_(k, k) += 1.0f;
            for (uint32_t j = k + 1; j < n_; ++j) {
                float s = 0.0f;
                for (uint32_t i = k; i < m_; ++i) s += qr_(i, k) * qr_(i, j);
                // No factor 2 is needed, because v'v = 2 v_k for this scaling: 2.56 + 0.64 = 2 *
                // 1.6.
                s = -s / qr_(k, k);
                for (uint32_t i = k; i < m_; ++i) qr_(i, j) += s * qr_(i, k);
            }
        }
        rDiagonal_[k] = -nrm;
    }
}

// Applies the reflectors last to first to the leading columns of an identity. Going backwards lets
// j start at k, as the earlier columns are still zero in the rows touched. A zero qr_(k, k) marks
// a column that had no reflector.
void QR::computeQ() {
    q_ = Matrix<float>(m_, n_);
    const uint32_t columns = std::min(m_, n_);
    for (uint32_t k = columns; k-- > 0;) {
        q_(k, k) = 1.0f;
        for (uint32_t j = k; j < n_; ++j) {
            if (qr_(k, k) == 0.0f) continue;
            float s = 0.0f;
            for (uint32_t i = k; i < m_; ++i) s += qr_(i, k) * q_(i, j);
            s = -s / qr_(k, k);
            for (uint32_t i = k; i < m_; ++i) q_(i, j) += s * qr_(i, k);
        }
    }
}

// The diagonal comes from rDiagonal_ because qr_ keeps the reflectors there. When A is wide, the
// rows from m_ on are zero.
void QR::computeR() {
    r_ = Matrix<float>(n_, n_);
    for (uint32_t i = 0; i < n_; ++i)
        for (uint32_t j = i; j < n_; ++j) r_(i, j) = i == j ? rDiagonal_[i] : (i < m_ ? qr_(i, j) : 0.0f);
}

void MLDivide::computePseudoInverseFromQR(const Matrix<float>& a) {
    qr_.SetMatrix(a);
    Matrix<float> rInverse(qr_.GetR());
    // B with no columns makes the elimination invert and nothing else. Zero rows of R from a wide
    // A meet its zero-pivot rule.
    Matrix<float> none(rInverse.GetNumRows(), 0);
    GaussJordan::GaussJordanElimination(rInverse, none);
    pinv_ = rInverse.Multiply(qr_.GetQTransposed());
}

// The order of tests matters: each later path accepts more matrices at a higher cost. Each path
// has finished reading a before x is written, so x may be the same object as a.
bool MLDivide::Process(Matrix<float>& x, const Matrix<float>& a, const Matrix<float>& b) {
    const float tol = kSolverTolerance;
    // This path also takes matrices that are not square. For a tall A the surplus rows of B are
    // dropped, which is the least squares answer: [2, 0; 0, 4; 0, 0] with b = [1, 1, 7] gives
    // [0.5, 0.25].
    if (IsDiagonal(a, tol) && !HasSmallDiagonal(a, tol)) {
        Matrix<float> result(a.GetNumColumns(), b.GetNumColumns());
        const uint32_t rows = std::min(result.GetNumRows(), b.GetNumRows());
        const uint32_t columns = std::min(result.GetNumColumns(), b.GetNumColumns());
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) result(r, c) = b(r, c);
        const uint32_t n = std::min({a.GetNumRows(), a.GetNumColumns(), result.GetNumRows()});
        for (uint32_t k = 0; k < n; ++k) {
            const float reciprocal = 1.0f / a(k, k);
            for (uint32_t c = 0; c < result.GetNumColumns(); ++c) result(k, c) *= reciprocal;
        }
        x = result;
        return true;
    }
    if (IsSymmetric(a, tol)) {
        bool nonNegative = true;
        // A negative diagonal entry rules out positive definiteness without factoring. A zero
        // passes here and is caught by the pivot test in Cholesky.
        for (uint32_t i = 0; i < a.GetNumRows(); ++i) nonNegative = nonNegative && a(i, i) >= 0.0f;
        if (nonNegative) {
            const Cholesky factor(a);
            if (factor.IsSymmetricPositiveDefinite()) {
                factor.Solve(x, b);
                return true;
            }
        }
    }
    if (a.GetNumRows() == a.GetNumColumns()) {
        GaussJordan::Solve(x, a, b);
        return true;
    }
    MLDivide work;
    work.computePseudoInverseFromQR(a);
    x = work.GetPseudoInverse().Multiply(b);
    return true;
}

// X B = A is the same as B' X' = A', so x holds the transposed answer until the last step.
bool MatrixRightDivision(Matrix<float>& x, const Matrix<float>& a, const Matrix<float>& b) {
    const bool ok = MLDivide::Process(x, Matrix<float>::Transposed(b), Matrix<float>::Transposed(a));
    x.TransposeInPlace();
    return ok;
}

// The identity takes its size from the rows of A, so a 3 x 2 A gives a 2 x 3 pseudo-inverse.
bool MatrixInverse(Matrix<float>& x, const Matrix<float>& a) {
    Matrix<float> identity;
    SetIdentity(identity, a.GetNumRows(), a.GetNumRows());
    return MLDivide::Process(x, a, identity);
}

}  // namespace zorvodsp
}  // namespace legacy
