/*
 * Computes eigenvalues, and on request eigenvectors, of a real general matrix in single precision.
 * The constructor does all the work: it balances the matrix, reduces it to upper Hessenberg form,
 * and runs a shifted QR iteration that splits off one or two eigenvalues at a time from the
 * bottom. The vector path also accumulates the transformations, solves for the vectors of the
 * quasi-triangular result, undoes the balancing and sorts. The stages overwrite the same matrix
 * and read what earlier ones left there, so their order is fixed. Free functions at the end wrap
 * the value path and sort complex arrays.
 */
#include "matrix/ZorvoDspEigenDecomposition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {

// The distance from 1 to the next float, used as the relative limit below which an entry counts as
// zero.
constexpr float kEigenEpsilon = 1.1920928955078125e-7f;  // 2^-23
// Compared with entries directly, not relative to the size of the matrix.
constexpr float kHessenbergTolerance = 10.0f * kEigenEpsilon;
// Sweeps allowed for each split-off of one or two eigenvalues; the count restarts after every
// success.
constexpr int kMaxIterations = 30;

// A zero sign, including -0.0, counts as positive, so withSignOf(2, 0) is 2.
float withSignOf(float magnitude, float sign) { return sign >= 0.0f ? std::fabs(magnitude) : -std::fabs(magnitude); }

}  // namespace

EigenDecomposition::EigenDecomposition(const Matrix<float>& m, bool values, bool vectors)
    : work_(m), size_(static_cast<int>(m.GetNumRows())), eigenvectors_(m.GetNumRows(), m.GetNumRows()) {
    const size_t n = static_cast<size_t>(size_);
    ResizeOrThrow(scale_, n);
    // A scale of 1 means that the row was not touched by balancing, so undoBalancing leaves it
    // unchanged.
    std::fill(scale_.begin(), scale_.end(), 1.0f);
    ResizeOrThrow(permutation_, n);
    ResizeOrThrow(eigenvalues_, n);
    ResizeOrThrow(imaginaryParts_, n);
    ResizeOrThrow(realParts_, n);
    ResizeOrThrow(vectorPathValues_, n);

    // Balancing has to precede the reduction, since it rescales whole rows and columns and would
    // spoil multipliers stored in the lower triangle.
    balance();
    if (!isUpperHessenberg(kHessenbergTolerance)) reduceToHessenberg();
    // The vector path finds the eigenvalues as well, so values is not looked at when vectors is
    // set.
    if (vectors) {
        eigenvectors_.SetDiagonal(1.0f);
        if (!isUpperHessenberg(kHessenbergTolerance)) accumulateTransformations();
        succeeded_ = iterateWithVectors();
        // The vectors still belong to the balanced matrix at this point, so they must be scaled
        // back before anyone reads them.
        undoBalancing();
        sortByRealPart();
    } else if (values) {
        succeeded_ = iterateValues();
    }
}

EigenDecomposition::~EigenDecomposition() = default;

bool EigenDecomposition::isUpperHessenberg(float tolerance) const {
    if (work_.GetNumRows() != work_.GetNumColumns()) return false;
    // Only entries at least two below the diagonal are tested; for 3 x 3 that is just (2, 0), and
    // for 2 x 2 none.
    for (int i = 0; i < size_; ++i)
        for (int j = 0; j < i - 1; ++j)
            if (std::fabs(work_(static_cast<uint32_t>(i), static_cast<uint32_t>(j))) > tolerance) return false;
    return true;
}

// Scales rows and columns by powers of two until the sums of absolute values in row i and column i
// are close, which lowers rounding errors in the iteration. Powers of two change only the
// exponent, so the scaling itself adds no rounding within the normal float range.
void EigenDecomposition::balance() {
    const int n = size_;
    bool done = false;
    while (!done) {
        done = true;
        for (int i = 0; i < n; ++i) {
            float r = 0.0f, c = 0.0f;
            for (int j = 0; j < n; ++j) {
                if (j == i) continue;
                c += std::fabs(a(j, i));
                r += std::fabs(a(i, j));
            }
            // With a zero column sum the first loop below would never end, because 0 * 4 stays 0.
            // A zero row sum leaves nothing to balance against.
            if (c == 0.0f || r == 0.0f) continue;
            float g = r / 2.0f;
            float f = 1.0f;
            const float s = c + r;
            // c grows by 4 for each doubling of f because it stands for c*f*f. With c = 1 and r =
            // 16, g is 8, so c goes 1, 4, 16 and f ends at 4.
            while (c < g) {
                f *= 2.0f;
                c *= 4.0f;
            }
            g = r * 2.0f;
            while (c > g) {
                f /= 2.0f;
                c /= 4.0f;
            }
            // (c + r) / f is the new column sum plus the new row sum. In the example it is 32 / 4
            // = 8 against 0.95 * 17 = 16.15, so the scaling is applied. Asking for a drop of 5
            // percent keeps tiny gains from prolonging the outer loop.
            if ((c + r) / f < 0.95f * s) {
                done = false;
                g = 1.0f / f;
                scale_[static_cast<size_t>(i)] *= f;
                // Dividing the row by f and multiplying the column by f is a similarity
                // transformation, so the eigenvalues stay. The diagonal entry meets both factors
                // and keeps its value.
                for (int j = 0; j < n; ++j) a(i, j) *= g;
                for (int j = 0; j < n; ++j) a(j, i) *= f;
            }
        }
    }
}

// Gaussian elimination with pivoting, made a similarity transformation by pairing each row
// operation with the inverse column operation. Step m clears column m - 1 below the subdiagonal.
void EigenDecomposition::reduceToHessenberg() {
    const int n = size_;
    for (int m = 1; m < n - 1; ++m) {
        float x = 0.0f;
        int i = m;
        for (int j = m; j < n; ++j) {
            // Taking the largest entry as pivot keeps every multiplier at 1 or less in size.
            if (std::fabs(a(j, m - 1)) > std::fabs(x)) {
                x = a(j, m - 1);
                i = j;
            }
        }
        // accumulateTransformations needs the interchange later, so it is recorded even when no
        // swap takes place.
        permutation_[static_cast<size_t>(m)] = i;
        if (i != m) {
            // The row swap starts at column m - 1, because the columns to its left hold
            // multipliers of earlier steps below the subdiagonal. The column swap that follows
            // keeps the eigenvalues.
            for (int j = m - 1; j < n; ++j) std::swap(a(i, j), a(m, j));
            for (int j = 0; j < n; ++j) std::swap(a(j, i), a(j, m));
        }
        // The column is already clear, and a division by the pivot would fail.
        if (x == 0.0f) continue;
        for (i = m + 1; i < n; ++i) {
            float y = a(i, m - 1);
            if (y == 0.0f) continue;
            y /= x;
            // The eliminated entry is zero in the reduced matrix, so its place stores the
            // multiplier. With pivot 4 and entry 2 that is 0.5. The QR iterations must therefore
            // not read these places as matrix entries.
            a(i, m - 1) = y;
            for (int j = m; j < n; ++j) a(i, j) -= y * a(m, j);
            for (int j = 0; j < n; ++j) a(j, m) += y * a(j, i);
        }
    }
}

// Rebuilds the product of the elimination steps from the stored multipliers and interchanges. It
// runs from the last step to the first, and has to finish before the QR iteration, which
// overwrites the multipliers.
void EigenDecomposition::accumulateTransformations() {
    const int n = size_;
    for (int mp = n - 2; mp > 0; --mp) {
        for (int k = mp + 1; k < n; ++k) z(k, mp) = a(k, mp - 1);
        const int i = permutation_[static_cast<size_t>(mp)];
        if (i != mp) {
            for (int j = mp; j < n; ++j) {
                z(mp, j) = z(i, j);
                z(i, j) = 0.0f;
            }
            z(i, mp) = 1.0f;
        }
    }
}

// Double-shift QR iteration for the eigenvalues alone. Rows l to nn form the active block;
// everything below nn is finished, so updates stay inside the block. A real matrix can have
// complex pairs, and taking two shifts at once keeps the arithmetic real.
bool EigenDecomposition::iterateValues() {
    const int n = size_;
    float norm = 0.0f;
    for (int i = 0; i < n; ++i)
        for (int j = std::max(i - 1, 0); j < n; ++j) norm += std::fabs(a(i, j));
    int nn = n - 1;
    // Sum of the exceptional shifts taken off the diagonal; it is added back to each eigenvalue
    // when that is split off.
    float t = 0.0f;
    while (nn >= 0) {
        int its = 0;
        int l = 0;
        do {
            // Looks upwards for a subdiagonal entry that is negligible beside its two diagonal
            // neighbours. l becomes the first row of the trailing block, or 0 if the matrix does
            // not split.
            for (l = nn; l > 0; --l) {
                float s = std::fabs(a(l - 1, l - 1)) + std::fabs(a(l, l));
                // With both neighbours zero there is no local scale, so the norm of the whole
                // matrix takes its place.
                if (s == 0.0f) s = norm;
                if (std::fabs(a(l, l - 1)) <= kEigenEpsilon * s) {
                    a(l, l - 1) = 0.0f;
                    break;
                }
            }
            float x = a(nn, nn);
            if (l == nn) {
                realParts_[static_cast<size_t>(nn)] = x + t;
                imaginaryParts_[static_cast<size_t>(nn)] = 0.0f;
                --nn;
                // The jump goes to the loop condition, which is now false because nn fell below l,
                // so the outer loop starts afresh with a new sweep count.
                continue;
            }
            float y = a(nn - 1, nn - 1);
            float w = a(nn, nn - 1) * a(nn - 1, nn);
            // A 2 x 2 block is solved directly. For rows (2, 1) and (1, 2), p = 0, w = 1 and q =
            // 1, so zz = 1 and the values are 3 and 2 - 1/1 = 1. For (0, -1) and (1, 0), q = -1
            // gives the pair 0 + 1j and 0 - 1j.
            if (l == nn - 1) {
                const float p = 0.5f * (y - x);
                const float q = p * p + w;
                float zz = std::sqrt(std::fabs(q));
                x += t;
                const size_t hi = static_cast<size_t>(nn), lo = static_cast<size_t>(nn - 1);
                if (q >= 0.0f) {
                    // Adding the root with the sign of p avoids cancellation. The second value
                    // then follows from the product of the two offsets, which is -w.
                    zz = p + withSignOf(zz, p);
                    realParts_[lo] = realParts_[hi] = x + zz;
                    if (zz != 0.0f) realParts_[hi] = x - w / zz;
                    imaginaryParts_[lo] = imaginaryParts_[hi] = 0.0f;
                } else {
                    realParts_[lo] = realParts_[hi] = x + p;
                    imaginaryParts_[hi] = zz;
                    imaginaryParts_[lo] = -zz;
                }
                nn -= 2;
                continue;
            }
            // Gives up without filling eigenvalues_.
            if (its == kMaxIterations) return false;
            // After 10 or 20 sweeps without a split the usual shifts may be cycling, so the
            // diagonal is moved by x and the next sweep uses artificial shifts built from the last
            // two subdiagonal entries.
            if (its == 10 || its == 20) {
                t += x;
                for (int i = 0; i <= nn; ++i) a(i, i) -= x;
                const float s = std::fabs(a(nn, nn - 1)) + std::fabs(a(nn - 1, nn - 2));
                y = x = 0.75f * s;
                w = -0.4375f * s * s;
            }
            ++its;
            int m = nn - 2;
            float p = 0.0f, q = 0.0f, r = 0.0f, zz = 0.0f;
            // Finds the lowest row m at which the sweep can start because the subdiagonal entry
            // before it hardly matters. p, q and r are the first column of the doubly shifted
            // matrix, divided by their sum of sizes to stay in range.
            for (; m >= l; --m) {
                zz = a(m, m);
                r = x - zz;
                float s = y - zz;
                p = (r * s - w) / a(m + 1, m) + a(m, m + 1);
                q = a(m + 1, m + 1) - zz - r - s;
                r = a(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                if (m == l) break;
                const float u = std::fabs(a(m, m - 1)) * (std::fabs(q) + std::fabs(r));
                const float v = std::fabs(p) * (std::fabs(a(m - 1, m - 1)) + std::fabs(zz) + std::fabs(a(m + 1, m + 1)));
                const float sum = u + v;
                // Equality means that u is too small to change v in float arithmetic, so the
                // coupling to row m - 1 can be neglected.
                if (sum == v) break;
            }
            // Clears the places that the sweep uses for its bulge; they may still hold multipliers
            // from the reduction.
            for (int i = m; i < nn - 1; ++i) {
                a(i + 2, i) = 0.0f;
                if (i != m) a(i + 2, i - 1) = 0.0f;
            }
            // Each step applies a reflection to three rows and columns and pushes the bulge one
            // row down. The last step has only two rows left, hence the tests of k + 1 against nn.
            for (int k = m; k < nn; ++k) {
                if (k != m) {
                    p = a(k, k - 1);
                    q = a(k + 1, k - 1);
                    r = 0.0f;
                    if (k + 1 != nn) r = a(k + 2, k - 1);
                    // x keeps the scale taken out here, and the new subdiagonal entry below is
                    // multiplied by it again.
                    if ((x = std::fabs(p) + std::fabs(q) + std::fabs(r)) != 0.0f) {
                        p /= x;
                        q /= x;
                        r /= x;
                    }
                }
                // s takes the sign of p, so p + s cannot cancel and is a sound divisor.
                const float s = withSignOf(std::sqrt(p * p + q * q + r * r), p);
                if (s == 0.0f) continue;
                if (k == m) {
                    if (l != m) a(k, k - 1) = -a(k, k - 1);
                } else {
                    a(k, k - 1) = -s * x;
                }
                p += s;
                x = p / s;
                y = q / s;
                zz = r / s;
                q /= p;
                r /= p;
                for (int j = k; j <= nn; ++j) {
                    p = a(k, j) + q * a(k + 1, j);
                    if (k + 1 != nn) {
                        p += r * a(k + 2, j);
                        a(k + 2, j) -= p * zz;
                    }
                    a(k + 1, j) -= p * y;
                    a(k, j) -= p * x;
                }
                // Rows beyond k + 3 have zeros in these columns, so the column update can stop
                // there.
                const int last = std::min(nn, k + 3);
                for (int i = l; i <= last; ++i) {
                    p = x * a(i, k) + y * a(i, k + 1);
                    if (k + 1 != nn) {
                        p += zz * a(i, k + 2);
                        a(i, k + 2) -= p * r;
                    }
                    a(i, k + 1) -= p * q;
                    a(i, k) -= p;
                }
            }
        } while (l + 1 < nn);
    }
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) eigenvalues_[i] = Complex<float>(realParts_[i], imaginaryParts_[i]);
    return true;
}

// Same iteration as iterateValues, with three differences: rows and columns are updated over the
// full matrix, each reflection is also applied to the accumulated transformations, and shifted
// diagonals are restored. backSubstitute needs the complete quasi-triangular form, not just its
// diagonal blocks. Changes to the shifts or split tests usually belong in both methods.
bool EigenDecomposition::iterateWithVectors() {
    const int n = size_;
    float norm = 0.0f;
    for (int i = 0; i < n; ++i)
        for (int j = std::max(i - 1, 0); j < n; ++j) norm += std::fabs(a(i, j));
    int nn = n - 1;
    float t = 0.0f;
    while (nn >= 0) {
        int its = 0;
        int l = 0;
        do {
            for (l = nn; l > 0; --l) {
                float s = std::fabs(a(l - 1, l - 1)) + std::fabs(a(l, l));
                if (s == 0.0f) s = norm;
                if (std::fabs(a(l, l - 1)) <= kEigenEpsilon * s) {
                    a(l, l - 1) = 0.0f;
                    break;
                }
            }
            float x = a(nn, nn);
            if (l == nn) {
                // The shift is put back into the matrix as well, since the back-substitution reads
                // the diagonal.
                a(nn, nn) = x + t;
                vectorPathValues_[static_cast<size_t>(nn)] = Complex<float>(x + t, 0.0f);
                --nn;
                continue;
            }
            float y = a(nn - 1, nn - 1);
            float w = a(nn, nn - 1) * a(nn - 1, nn);
            if (l == nn - 1) {
                float p = 0.5f * (y - x);
                float q = p * p + w;
                float zz = std::sqrt(std::fabs(q));
                x += t;
                a(nn, nn) = x;
                a(nn - 1, nn - 1) = y + t;
                const size_t hi = static_cast<size_t>(nn), lo = static_cast<size_t>(nn - 1);
                if (q >= 0.0f) {
                    zz = p + withSignOf(zz, p);
                    vectorPathValues_[lo] = vectorPathValues_[hi] = Complex<float>(x + zz, 0.0f);
                    if (zz != 0.0f) vectorPathValues_[hi] = Complex<float>(x - w / zz, 0.0f);
                    // Rotate the 2 x 2 block to upper triangular form.
                    x = a(nn, nn - 1);
                    // p and q become sine and cosine. For rows (2, 1) and (1, 2) both are about
                    // 0.707, and the rotation leaves 3 and 1 on the diagonal with zeros beside
                    // them, in the order of the stored values.
                    const float s = std::fabs(x) + std::fabs(zz);
                    p = x / s;
                    q = zz / s;
                    const float r = std::sqrt(p * p + q * q);
                    p /= r;
                    q /= r;
                    for (int j = nn - 1; j < n; ++j) {
                        zz = a(nn - 1, j);
                        a(nn - 1, j) = q * zz + p * a(nn, j);
                        a(nn, j) = q * a(nn, j) - p * zz;
                    }
                    for (int i = 0; i <= nn; ++i) {
                        zz = a(i, nn - 1);
                        a(i, nn - 1) = q * zz + p * a(i, nn);
                        a(i, nn) = q * a(i, nn) - p * zz;
                    }
                    for (int i = 0; i < n; ++i) {
                        zz = z(i, nn - 1);
                        z(i, nn - 1) = q * zz + p * z(i, nn);
                        z(i, nn) = q * z(i, nn) - p * zz;
                    }
                } else {
                    // The upper row gets the positive imaginary part, the opposite of
                    // iterateValues. backSubstitute relies on this: a negative part marks the
                    // lower row of a pair.
                    vectorPathValues_[lo] = Complex<float>(x + p, zz);
                    vectorPathValues_[hi] = Complex<float>(x + p, -zz);
                }
                nn -= 2;
                continue;
            }
            if (its == kMaxIterations) return false;
            if (its == 10 || its == 20) {
                t += x;
                for (int i = 0; i <= nn; ++i) a(i, i) -= x;
                const float s = std::fabs(a(nn, nn - 1)) + std::fabs(a(nn - 1, nn - 2));
                y = x = 0.75f * s;
                w = -0.4375f * s * s;
            }
            ++its;
            int m = nn - 2;
            float p = 0.0f, q = 0.0f, r = 0.0f, zz = 0.0f;
            for (; m >= l; --m) {
                zz = a(m, m);
                r = x - zz;
                float s = y - zz;
                p = (r * s - w) / a(m + 1, m) + a(m, m + 1);
                q = a(m + 1, m + 1) - zz - r - s;
                r = a(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                if (m == l) break;
                const float u = std::fabs(a(m, m - 1)) * (std::fabs(q) + std::fabs(r));
                const float v = std::fabs(p) * (std::fabs(a(m - 1, m - 1)) + std::fabs(zz) + std::fabs(a(m + 1, m + 1)));
                if (u <= kEigenEpsilon * v) break;
            }
            for (int i = m; i < nn - 1; ++i) {
                a(i + 2, i) = 0.0f;
                if (i != m) a(i + 2, i - 1) = 0.0f;
            }
            for (int k = m; k < nn; ++k) {
                if (k != m) {
                    p = a(k, k - 1);
                    q = a(k + 1, k - 1);
                    r = 0.0f;
                    if (k + 1 != nn) r = a(k + 2, k - 1);
                    if ((x = std::fabs(p) + std::fabs(q) + std::fabs(r)) != 0.0f) {
                        p /= x;
                        q /= x;
                        r /= x;
                    }
                }
                const float s = withSignOf(std::sqrt(p * p + q * q + r * r), p);
                if (s == 0.0f) continue;
                if (k == m) {
                    if (l != m) a(k, k - 1) = -a(k, k - 1);
                } else {
                    a(k, k - 1) = -s * x;
                }
                p += s;
                x = p / s;
                y = q / s;
                zz = r / s;
                q /= p;
                r /= p;
                // Runs to the last column, past nn, because finished columns are still part of the
                // form to be solved.
                for (int j = k; j < n; ++j) {
                    p = a(k, j) + q * a(k + 1, j);
                    if (k + 1 != nn) {
                        p += r * a(k + 2, j);
                        a(k + 2, j) -= p * zz;
                    }
                    a(k + 1, j) -= p * y;
                    a(k, j) -= p * x;
                }
                const int last = std::min(nn, k + 3);
                for (int i = 0; i <= last; ++i) {
                    p = x * a(i, k) + y * a(i, k + 1);
                    if (k + 1 != nn) {
                        p += zz * a(i, k + 2);
                        a(i, k + 2) -= p * r;
                    }
                    a(i, k + 1) -= p * q;
                    a(i, k) -= p;
                }
                for (int i = 0; i < n; ++i) {
                    p = x * z(i, k) + y * z(i, k + 1);
                    if (k + 1 != nn) {
                        p += zz * z(i, k + 2);
                        z(i, k + 2) -= p * r;
                    }
                    z(i, k + 1) -= p * q;
                    z(i, k) -= p;
                }
            }
        } while (l + 1 < nn);
    }
    // A zero norm means an all-zero matrix, for which the accumulated transformations already
    // serve as vectors.
    if (norm != 0.0f) backSubstitute(norm);
    eigenvalues_ = vectorPathValues_;
    return true;
}

// Eigenvectors of the quasi-triangular form, from the last value to the first, then into the
// accumulated transformations.
void EigenDecomposition::backSubstitute(float norm) {
    const int n = size_;
    const auto re = [&](int i) { return vectorPathValues_[static_cast<size_t>(i)].re; };
    const auto im = [&](int i) { return vectorPathValues_[static_cast<size_t>(i)].im; };
    float w = 0.0f, x = 0.0f, y = 0.0f, zz = 0.0f, r = 0.0f, s = 0.0f, t = 0.0f;
    for (int nn = n - 1; nn >= 0; --nn) {
        const float p = re(nn);
        float q = im(nn);
        const int na = nn - 1;
        // Real eigenvalue: the last component is set to 1 and the rest solved upwards. For rows
        // (1, 2) and (0, 3) with p = 3, w = -2 and r = 2, so the component above is -2 / -2 = 1
        // and the vector is (1, 1).
        if (q == 0.0f) {
            int m = nn;
            a(nn, nn) = 1.0f;
            for (int i = nn - 1; i >= 0; --i) {
                w = a(i, i) - p;
                r = 0.0f;
                for (int j = m; j <= nn; ++j) r += a(i, j) * a(j, nn);
                // This is the lower row of a 2 x 2 block. Its coefficients are kept in zz and s
                // until the row above is reached, where both unknowns are solved together.
                if (im(i) < 0.0f) {
                    zz = w;
                    s = r;
                    continue;
                }
                m = i;
                if (im(i) == 0.0f) {
                    t = w;
                    // A repeated eigenvalue gives a zero divisor, so a tiny one relative to the
                    // norm replaces it.
                    if (t == 0.0f) t = kEigenEpsilon * norm;
                    a(i, nn) = -r / t;
                } else {
                    x = a(i, i + 1);
                    y = a(i + 1, i);
                    // This is the determinant of the 2 x 2 system, written with the eigenvalues.
                    // It cannot be zero here, because the imaginary part of row i is not.
                    q = (re(i) - p) * (re(i) - p) + im(i) * im(i);
                    t = (x * s - zz * r) / q;
                    a(i, nn) = t;
                    // Divides by the larger of the two candidates to limit rounding errors.
                    if (std::fabs(x) > std::fabs(zz))
                        a(i + 1, nn) = (-r - w * t) / x;
                    else
                        a(i + 1, nn) = (-s - y * t) / zz;
                }
                t = std::fabs(a(i, nn));
                // Holds once t exceeds about 2896, the root of 2^23. The whole partial column is
                // divided, so the direction of the vector stays and overflow is kept away.
                if (kEigenEpsilon * t * t > 1.0f)
                    for (int j = i; j <= nn; ++j) a(j, nn) /= t;
            }
        } else if (q < 0.0f) {
            int m = na;
            if (std::fabs(a(nn, na)) > std::fabs(a(na, nn))) {
                a(na, na) = q / a(nn, na);
                a(na, nn) = -(a(nn, nn) - p) / a(nn, na);
            } else {
                const Complex<float> c = Complex<float>(0.0f, -a(na, nn)) / Complex<float>(a(na, na) - p, q);
                a(na, na) = c.re;
                a(na, nn) = c.im;
            }
            // The last component is fixed at 0 + 1j, which sets the free factor of the vector.
            a(nn, na) = 0.0f;
            a(nn, nn) = 1.0f;
            float ra = 0.0f, sa = 0.0f;
            for (int i = nn - 2; i >= 0; --i) {
                w = a(i, i) - p;
                ra = sa = 0.0f;
                for (int j = m; j <= nn; ++j) {
                    ra += a(i, j) * a(j, na);
                    sa += a(i, j) * a(j, nn);
                }
                if (im(i) < 0.0f) {
                    zz = w;
                    r = ra;
                    s = sa;
                    continue;
                }
                m = i;
                if (im(i) == 0.0f) {
                    const Complex<float> c = Complex<float>(-ra, -sa) / Complex<float>(w, q);
                    a(i, na) = c.re;
                    a(i, nn) = c.im;
                } else {
                    x = a(i, i + 1);
                    y = a(i + 1, i);
                    float vr = (re(i) - p) * (re(i) - p) + im(i) * im(i) - q * q;
                    const float vi = 2.0f * q * (re(i) - p);
                    // A zero complex divisor means that this block has the same pair of values, so
                    // a small number scaled by the norm is used.
                    if (vr == 0.0f && vi == 0.0f)
                        vr = kEigenEpsilon * norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) + std::fabs(zz));
                    const Complex<float> c =
                        Complex<float>(x * r - zz * ra + q * sa, x * s - zz * sa - q * ra) / Complex<float>(vr, vi);
                    a(i, na) = c.re;
                    a(i, nn) = c.im;
                    if (std::fabs(x) > std::fabs(zz) + std::fabs(q)) {
                        a(i + 1, na) = (-ra - w * a(i, na) + q * a(i, nn)) / x;
                        a(i + 1, nn) = (-sa - w * a(i, nn) - q * a(i, na)) / x;
                    } else {
                        const Complex<float> d =
                            Complex<float>(-r - y * a(i, na), -s - y * a(i, nn)) / Complex<float>(zz, q);
                        a(i + 1, na) = d.re;
                        a(i + 1, nn) = d.im;
                    }
                }
                // Both columns are divided by the same number, since scaling them separately would
                // change the complex vector.
                t = std::max(std::fabs(a(i, na)), std::fabs(a(i, nn)));
                if (kEigenEpsilon * t * t > 1.0f)
                    for (int j = i; j <= nn; ++j) {
                        a(j, na) /= t;
                        a(j, nn) /= t;
                    }
            }
        }
    }
    // Multiplies the accumulated transformations by the solved vectors in place. Column j needs
    // only columns 0 to j, so working from the right never reads a column already replaced.
    for (int j = n - 1; j >= 0; --j)
        for (int i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (int k = 0; k <= j; ++k) sum += z(i, k) * a(k, j);
            z(i, j) = sum;
        }
}

// Balancing multiplied column i by its scale, so a vector of the original matrix is the balanced
// one with component i multiplied by that same scale.
void EigenDecomposition::undoBalancing() {
    for (int i = 0; i < size_; ++i)
        for (int j = 0; j < size_; ++j) z(i, j) *= scale_[static_cast<size_t>(i)];
}

// Insertion sort by descending real part, moving each vector column along with its value: 1, 3, 2
// becomes 3, 2, 1.
void EigenDecomposition::sortByRealPart() {
    const int n = size_;
    std::vector<float> column;
    ResizeOrThrow(column, static_cast<size_t>(n));
    for (int j = 1; j < n; ++j) {
        const Complex<float> x = vectorPathValues_[static_cast<size_t>(j)];
        for (int k = 0; k < n; ++k) column[static_cast<size_t>(k)] = z(k, j);
        int i = j - 1;
        for (; i >= 0; --i) {
            // Stopping at equality keeps equal real parts in their order, so a complex pair stays
            // adjacent and its two columns stay real part first.
            if (vectorPathValues_[static_cast<size_t>(i)].re >= x.re) break;
            vectorPathValues_[static_cast<size_t>(i + 1)] = vectorPathValues_[static_cast<size_t>(i)];
            for (int k = 0; k < n; ++k) z(k, i + 1) = z(k, i);
        }
        vectorPathValues_[static_cast<size_t>(i + 1)] = x;
        for (int k = 0; k < n; ++k) z(k, i + 1) = column[static_cast<size_t>(k)];
    }
}

// Returns the values in the order of their diagonal positions, not sorted. If the iteration fails,
// out is left untouched.
bool ComputeEigenvalues(std::vector<Complex<float>>& out, const Matrix<float>& m) {
    const EigenDecomposition decomposition(m, true, false);
    if (!decomposition.Succeeded()) return false;
    ResizeOrThrow(out, decomposition.GetEigenvalues().size());
    std::copy(decomposition.GetEigenvalues().begin(), decomposition.GetEigenvalues().end(), out.begin());
    return true;
}

namespace {
// Compares instead of returning a difference, because 0.3 - 0.1 converted to int would be 0 and
// read as equal.
int compareImaginaryDescending(const void* first, const void* second) {
    const float a = static_cast<const Complex<float>*>(first)->im;
    const float b = static_cast<const Complex<float>*>(second)->im;
    return a < b ? 1 : (a > b ? -1 : 0);
}
int compareRealAscending(const void* first, const void* second) {
    const float a = static_cast<const Complex<float>*>(first)->re;
    const float b = static_cast<const Complex<float>*>(second)->re;
    return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

// A null array or a count below 2 is left alone. qsort promises no order for equal keys, so values
// that share an imaginary part may swap places.
void SortByImaginaryDescending(Complex<float>* values, int count) {
    if (values != nullptr && count > 1)
        std::qsort(values, static_cast<size_t>(count), sizeof(Complex<float>), compareImaginaryDescending);
}

void SortByRealAscending(Complex<float>* values, int count) {
    if (values != nullptr && count > 1)
        std::qsort(values, static_cast<size_t>(count), sizeof(Complex<float>), compareRealAscending);
}

}  // namespace zorvodsp
}  // namespace legacy
