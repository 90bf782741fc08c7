/*
 * Factors a float matrix into singular values and vectors, then builds its pseudo-inverse from
 * them. The constructor does all the work in a fixed order: decompose turns the copy of the input
 * in u_ into U while filling v_ and w_, reorder sorts the columns and settles their signs, and the
 * default threshold is taken from the first, now largest, value. After that the const methods only
 * read the factors, so one solver can serve several thresholds. work_ holds the off-diagonal
 * during the decomposition and has no meaning afterwards.
 */
#include "matrix/ZorvoDspPseudoInverse.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {
// Gives magnitude the sign of the second argument; zero counts as positive, negative zero
// included.
float signOf(float magnitude, float sign) { return sign >= 0.0f ? std::fabs(magnitude) : -std::fabs(magnitude); }
// Limit for each singular value, not for the whole decomposition.
constexpr int kMaxSweeps = 30;
}  // namespace

float Hypot(float a, float b) {
    const float absa = std::fabs(a), absb = std::fabs(b);
    // Dividing the smaller by the larger keeps the ratio at most 1, so its square cannot overflow.
    // For 3e30 and 4e30 the ratio is 0.75, the root 1.25 and the result 5e30.
    if (absa > absb) {
        const float r = absb / absa;
        return absa * std::sqrt(1.0f + r * r);
    }
    // Here b is the larger magnitude, so if it is zero both are, and the division below would be 0
    // / 0.
    if (absb == 0.0f) return 0.0f;
    const float r = absa / absb;
    return absb * std::sqrt(1.0f + r * r);
}

PseudoInverseSolver::PseudoInverseSolver(const Matrix<float>& a)
    : m_(static_cast<int>(a.GetNumRows())), n_(static_cast<int>(a.GetNumColumns())), u_(a),
      v_(a.GetNumColumns(), a.GetNumColumns()) {
    ResizeOrThrow(w_, static_cast<size_t>(n_));
    ResizeOrThrow(work_, static_cast<size_t>(n_));
    decompose();
    reorder();
    // Valid only after reorder, which puts the largest value first. With no columns there is no
    // w_[0] to read.
    const float largest = n_ > 0 ? w_[0] : 0.0f;
    threshold_ = 0.5f * std::sqrt(static_cast<float>(m_ + n_ + 1)) * largest * eps_;
}

PseudoInverseSolver::~PseudoInverseSolver() = default;

// Reduces the matrix to a diagonal w and an off-diagonal rv1, where rv1[i] couples columns i - 1
// and i, expands the reflections stored in u into V and U, then rotates rv1 away one singular
// value at a time. The input in u_ is overwritten from the first step.
void PseudoInverseSolver::decompose() {
    const int m = m_, n = n_;
    std::vector<float>& w = w_;
    std::vector<float>& rv1 = work_;
    float g = 0.0f, scale = 0.0f, anorm = 0.0f, s = 0.0f, f = 0.0f, h = 0.0f;
    int l = 0;
    // Householder reduction to bidiagonal form.
    for (int i = 0; i < n; ++i) {
        l = i + 2;
        // Stores the off-diagonal value left by the previous row step, zero for i = 0. It has to
        // wait until here because that step used rv1 from this index on as scratch space.
        rv1[static_cast<size_t>(i)] = scale * g;
        g = s = scale = 0.0f;
        if (i < m) {
            // Scaling by the sum of magnitudes keeps the squares in range. A sum of zero means
            // there is nothing to eliminate, and the reflection is skipped.
            for (int k = i; k < m; ++k) scale += std::fabs(u(k, i));
            if (scale != 0.0f) {
                for (int k = i; k < m; ++k) {
                    u(k, i) /= scale;
                    s += u(k, i) * u(k, i);
                }
                f = u(i, i);
                // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits.
                // For a column (3, 4), scale is 7, f is 3/7 and g is -5/7, which makes w[i] = -5;
                // negative values are corrected at the end.
                g = -signOf(std::sqrt(s), f);
                h = f * g - s;
                u(i, i) = f - g;
                for (int j = l - 1; j < n; ++j) {
                    s = 0.0f;
                    for (int k = i; k < m; ++k) s += u(k, i) * u(k, j);
                    f = s / h;
                    for (int k = i; k < m; ++k) u(k, j) += f * u(k, i);
                }
                for (int k = i; k < m; ++k) u(k, i) *= scale;
            }
        }
        w[static_cast<size_t>(i)] = scale * g;
        g = s = scale = 0.0f;
        // The same reflection for the row to the right of the diagonal; the last column has
        // nothing to its right.
        if (i + 1 <= m && i + 1 != n) {
            for (int k = l - 1; k < n; ++k) scale += std::fabs(u(i, k));
            if (scale != 0.0f) {
                for (int k = l - 1; k < n; ++k) {
                    u(i, k) /= scale;
                    s += u(i, k) * u(i, k);
                }
                f = u(i, l - 1);
                g = -signOf(std::sqrt(s), f);
                h = f * g - s;
                u(i, l - 1) = f - g;
                // Scratch use of rv1: the row divided by h, shared by all the row updates below.
                for (int k = l - 1; k < n; ++k) rv1[static_cast<size_t>(k)] = u(i, k) / h;
                for (int j = l - 1; j < m; ++j) {
                    s = 0.0f;
                    for (int k = l - 1; k < n; ++k) s += u(j, k) * u(i, k);
                    for (int k = l - 1; k < n; ++k) u(j, k) += s * rv1[static_cast<size_t>(k)];
                }
                for (int k = l - 1; k < n; ++k) u(i, k) *= scale;
            }
        }
        // The largest sum of a diagonal entry and its neighbour sets the scale against which later
        // entries count as negligible.
        anorm = std::max(anorm, std::fabs(w[static_cast<size_t>(i)]) + std::fabs(rv1[static_cast<size_t>(i)]));
    }
    // Right-hand transformations.
    for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            // g is rv1[i + 1] and l is i + 1, both left by the previous pass. Zero means no
            // reflection was made, so the row and column stay those of the identity.
            if (g != 0.0f) {
                // Divides twice because the product u(i, l) * g could underflow.
                for (int j = l; j < n; ++j) v(j, i) = (u(i, j) / u(i, l)) / g;
                for (int j = l; j < n; ++j) {
                    s = 0.0f;
                    for (int k = l; k < n; ++k) s += u(i, k) * v(k, j);
                    for (int k = l; k < n; ++k) v(k, j) += s * v(k, i);
                }
            }
            for (int j = l; j < n; ++j) v(i, j) = v(j, i) = 0.0f;
        }
        v(i, i) = 1.0f;
        g = rv1[static_cast<size_t>(i)];
        l = i;
    }
    // Left-hand transformations.
    for (int i = std::min(m, n) - 1; i >= 0; --i) {
        l = i + 1;
        // Runs backwards so that each stored reflection is read before its column is overwritten.
        // A wide matrix has only m of them, hence the smaller dimension as the start.
        g = w[static_cast<size_t>(i)];
        for (int j = l; j < n; ++j) u(i, j) = 0.0f;
        if (g != 0.0f) {
            g = 1.0f / g;
            for (int j = l; j < n; ++j) {
                s = 0.0f;
                for (int k = l; k < m; ++k) s += u(k, i) * u(k, j);
                f = (s / u(i, i)) * g;
                for (int k = i; k < m; ++k) u(k, j) += f * u(k, i);
            }
            for (int j = i; j < m; ++j) u(j, i) *= g;
        } else {
            // With a zero diagonal entry the column becomes a unit vector once 1 is added below.
            for (int j = i; j < m; ++j) u(j, i) = 0.0f;
        }
        u(i, i) += 1.0f;
    }
    // Diagonalisation of the bidiagonal form.
    for (int k = n - 1; k >= 0; --k) {
        for (int its = 0; its < kMaxSweeps; ++its) {
            bool flag = true;
            int nm = 0;
            // Looks upwards from k for a place where the matrix splits. The l == 0 test comes
            // before w[nm] is read, so the index never becomes -1. flag stays true only when a
            // negligible w[l - 1] ended the search.
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                if (l == 0 || std::fabs(rv1[static_cast<size_t>(l)]) <= eps_ * anorm) {
                    flag = false;
                    break;
                }
                if (std::fabs(w[static_cast<size_t>(nm)]) <= eps_ * anorm) break;
            }
            float c = 0.0f, y = 0.0f, z = 0.0f, x = 0.0f;
            if (flag) {
                c = 0.0f;
                s = 1.0f;
                // w[l - 1] is negligible, so rv1[l] can be rotated away against column nm of U.
                // The first pass has c = 0 and s = 1, which clears rv1[l] and carries its value on
                // until it becomes negligible.
                for (int i = l; i < k + 1; ++i) {
                    f = s * rv1[static_cast<size_t>(i)];
                    rv1[static_cast<size_t>(i)] = c * rv1[static_cast<size_t>(i)];
                    if (std::fabs(f) <= eps_ * anorm) break;
                    g = w[static_cast<size_t>(i)];
                    h = Hypot(f, g);
                    w[static_cast<size_t>(i)] = h;
                    h = 1.0f / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 0; j < m; ++j) {
                        y = u(j, nm);
                        z = u(j, i);
                        u(j, nm) = y * c + z * s;
                        u(j, i) = z * c - y * s;
                    }
                }
            }
            z = w[static_cast<size_t>(k)];
            // Nothing couples value k to the others any more, so it is finished. Negating it
            // together with its column of V leaves the product unchanged.
            if (l == k) {
                if (z < 0.0f) {
                    w[static_cast<size_t>(k)] = -z;
                    for (int j = 0; j < n; ++j) v(j, k) = -v(j, k);
                }
                break;
            }
            // Reached only if the last allowed sweep still found k coupled. That sweep is carried
            // out all the same, the remaining values are processed, and converged_ stays 0.
            if (its == kMaxSweeps - 1) converged_ = 0;
            x = w[static_cast<size_t>(l)];
            nm = k - 1;
            y = w[static_cast<size_t>(nm)];
            g = rv1[static_cast<size_t>(nm)];
            h = rv1[static_cast<size_t>(k)];
            // Shift taken from the trailing 2 x 2 block, which speeds up convergence. The factored
            // differences lose fewer digits than differences of squares.
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
            g = Hypot(f, 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + signOf(g, f))) - h)) / x;
            c = s = 1.0f;
            // Each step turns columns j and j + 1, first in V and then in U, and pushes the
            // unwanted entry one place down until it leaves at k.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = rv1[static_cast<size_t>(i)];
                y = w[static_cast<size_t>(i)];
                h = s * g;
                g = c * g;
                z = Hypot(f, h);
                rv1[static_cast<size_t>(j)] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 0; jj < n; ++jj) {
                    x = v(jj, j);
                    z = v(jj, i);
                    v(jj, j) = x * c + z * s;
                    v(jj, i) = z * c - x * s;
                }
                z = Hypot(f, h);
                w[static_cast<size_t>(j)] = z;
                // If z is zero there is nothing to cancel, and c and s from the first rotation
                // remain in use.
                if (z != 0.0f) {
                    z = 1.0f / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 0; jj < m; ++jj) {
                    y = u(jj, j);
                    z = u(jj, i);
                    u(jj, j) = y * c + z * s;
                    u(jj, i) = z * c - y * s;
                }
            }
            // The block now starts uncoupled at l, while f and x are the entries at k that the
            // next sweep tests.
            rv1[static_cast<size_t>(l)] = 0.0f;
            rv1[static_cast<size_t>(k)] = f;
            w[static_cast<size_t>(k)] = x;
        }
    }
}

// Shell sort into decreasing order that moves the columns of U and V along with each value,
// followed by a sign rule that makes the otherwise free choice of sign repeatable.
void PseudoInverseSolver::reorder() {
    const int m = m_, n = n_;
    std::vector<float> su, sv;
    ResizeOrThrow(su, static_cast<size_t>(m));
    ResizeOrThrow(sv, static_cast<size_t>(n));
    // Gaps follow 1, 4, 13, 40. For n = 5 this loop stops at 13, and the sort then runs with gaps
    // 4 and 1.
    int inc = 1;
    do {
        inc *= 3;
        ++inc;
    } while (inc <= n);
    do {
        inc /= 3;
        for (int i = inc; i < n; ++i) {
            // The value and both its columns are saved first, since shifting larger-gap neighbours
            // overwrites them.
            const float sw = w_[static_cast<size_t>(i)];
            for (int k = 0; k < m; ++k) su[static_cast<size_t>(k)] = u(k, i);
            for (int k = 0; k < n; ++k) sv[static_cast<size_t>(k)] = v(k, i);
            int j = i;
            while (w_[static_cast<size_t>(j - inc)] < sw) {
                w_[static_cast<size_t>(j)] = w_[static_cast<size_t>(j - inc)];
                for (int k = 0; k < m; ++k) u(k, j) = u(k, j - inc);
                for (int k = 0; k < n; ++k) v(k, j) = v(k, j - inc);
                j -= inc;
                // Keeps j - inc from going negative in the loop condition.
                if (j < inc) break;
            }
            w_[static_cast<size_t>(j)] = sw;
            for (int k = 0; k < m; ++k) u(k, j) = su[static_cast<size_t>(k)];
            for (int k = 0; k < n; ++k) v(k, j) = sv[static_cast<size_t>(k)];
        }
    } while (inc > 1);
    for (int k = 0; k < n; ++k) {
        int negative = 0;
        for (int i = 0; i < m; ++i)
            if (u(i, k) < 0.0f) ++negative;
        for (int j = 0; j < n; ++j)
            if (v(j, k) < 0.0f) ++negative;
        // Flipping both columns leaves U diag(w) V^T as it was. For 3 x 2 the limit is 5 / 2 = 2,
        // so three negative entries cause a flip.
        if (negative > (m + n) / 2) {
            for (int i = 0; i < m; ++i) u(i, k) = -u(i, k);
            for (int j = 0; j < n; ++j) v(j, k) = -v(j, k);
        }
    }
}

void PseudoInverseSolver::InverseSingularValues(Matrix<float>& out, float threshold) const {
    // Written as a negation because NaN fails every comparison; threshold < 0.0f would let it
    // through.
    if (!(threshold >= 0.0f)) threshold = threshold_;
    if (out.GetNumRows() != static_cast<uint32_t>(n_) || out.GetNumColumns() != static_cast<uint32_t>(n_))
        out.Assign(Matrix<float>(static_cast<uint32_t>(n_), static_cast<uint32_t>(n_)));
    out.SetDiagonal(0.0f);
    // Values at or below the threshold keep 0 instead of a huge reciprocal, which removes their
    // direction from the result.
    for (int i = 0; i < n_; ++i)
        if (w_[static_cast<size_t>(i)] > threshold)
            out(static_cast<uint32_t>(i), static_cast<uint32_t>(i)) = 1.0f / w_[static_cast<size_t>(i)];
}

void PseudoInverseSolver::PseudoInverse(Matrix<float>& out, float threshold) const {
    Matrix<float> inverse;
    InverseSingularValues(inverse, threshold);
    // The sizes chain as (n x n)(n x n)(n x m), since U is m x n.
    out.Assign(v_.Multiply(inverse).Multiply(Matrix<float>::Transposed(u_)));
}

// Each call runs a full decomposition; to try several tolerances on one matrix, keep a solver
// instead.
template <>
Matrix<float> Matrix<float>::PseudoInverse(const Matrix<float>& m, float tolerance) {
    const PseudoInverseSolver solver(m);
    Matrix<float> result;
    solver.PseudoInverse(result, tolerance);
    return result;
}

}  // namespace zorvodsp
}  // namespace legacy
