/*
 * Builds a state-space model (a, b, c, d) from zeros, poles and gain, moves a lowpass prototype to
 * another band, maps a model to discrete time, and recovers zeros and gain from a model.
 * Construction pairs the roots, then chains blocks of one or two states onto a running
 * SeriesModel. The way back packs the model into one system matrix, which tzreduce shrinks with
 * Householder reflections until the remaining zeros can be read off as eigenvalues. The
 * transformations overwrite the caller's matrices, so they finish their solves against the old
 * values first.
 */
#include "design/ZorvoDspStateSpace.h"

#include <algorithm>
#include <cmath>

#include "design/ZorvoDspLinearSolvers.h"
#include "design/ZorvoDspSecondOrderSections.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "matrix/ZorvoDspEigenDecomposition.h"

namespace legacy {
namespace zorvodsp {

namespace {

// Single-precision machine epsilon, 2^-23; the pairing and rank tolerances below are multiples of
// it.
constexpr float kStateSpaceEps = 1.1920929e-7f;

float StateModulus(const Complex<float>& z) { return std::hypot(z.re, z.im); }

// Starts as a pass-through with no states and d = 1, so the first block appended becomes the model
// unchanged.
struct SeriesModel {
    Matrix<float> a{0, 0};
    Matrix<float> b{0, 1};
    Matrix<float> c{1, 0};
    float d = 1.0f;
};

// (a, b, c, d) followed by the block (a1, b1, c1, d1).
void AppendInSeries(SeriesModel& model, const Matrix<float>& a1, const Matrix<float>& b1, const Matrix<float>& c1,
                    float d1) {
    const uint32_t n = model.a.GetNumRows();
    const uint32_t k = a1.GetNumRows();
    Matrix<float> a(n + k, n + k), b(n + k, 1), c(1, n + k);
    a.SetSubMatrix(model.a, 0, 0);
    a.SetSubMatrix(a1, n, n);
    // The new block is driven by the output so far, c x + d u. Its state rows therefore pick up b1
    // c from the old states here and b1 d from the input below.
    for (uint32_t i = 0; i < k; ++i)
        for (uint32_t j = 0; j < n; ++j) a(n + i, j) = b1(i, 0) * model.c(0, j);
    for (uint32_t i = 0; i < n; ++i) b(i, 0) = model.b(i, 0);
    for (uint32_t i = 0; i < k; ++i) b(n + i, 0) = b1(i, 0) * model.d;
    // The old states reach the new output only through the direct path d1; with d1 = 0 they act
    // solely through the new block's states.
    for (uint32_t j = 0; j < n; ++j) c(0, j) = d1 * model.c(0, j);
    for (uint32_t j = 0; j < k; ++j) c(0, n + j) = c1(0, j);
    // Assigned only after all four products are formed, because they read the old b, c and d.
    model.a = a;
    model.b = b;
    model.c = c;
    model.d = d1 * model.d;
}

// The balanced companion block of a pole pair: T\[-a1, -a2; 1, 0] T and T\[1; 0].
bool CompanionBlock(Matrix<float>& a1, Matrix<float>& b1, Matrix<float>& t, const std::vector<float>& den,
                    const Complex<float>* poles) {
    // Scaling the second state by the geometric mean of the pole magnitudes evens out the
    // off-diagonal entries. Poles 3 +/- 4i give den = 1, -6, 25 and wn = 5, so the plain block [6,
    // -25; 1, 0] becomes [6, -5; 5, 0].
    float wn = std::sqrt(StateModulus(poles[0]) * StateModulus(poles[1]));
    // A pole at the origin would make 1 / wn infinite; with 1 the scaling is the identity.
    if (wn == 0.0f) wn = 1.0f;
    t = Matrix<float>(2, 2);
    t(0, 0) = 1.0f;
    t(1, 1) = 1.0f / wn;
    Matrix<float> companion(2, 2);
    companion(0, 0) = -den[1];
    companion(0, 1) = -den[2];
    companion(1, 0) = 1.0f;
    Matrix<float> unit(2, 1);
    unit(0, 0) = 1.0f;
    bool ok = MLDivide::Process(a1, t, companion.Multiply(t));
    // The call stands before ok so that b1 is computed even when the first solve reported failure.
    ok = MLDivide::Process(b1, t, unit) && ok;
    return ok;
}

// Keeps only the real parts, so the roots must be real or come in complete conjugate couples: 1 +
// 2i with 1 - 2i gives 1, -2, 5.
std::vector<float> RealPolynomial(const Complex<float>* roots, uint32_t n) {
    std::vector<Complex<float>> coefficients;
    Polynomial::PolynomialFromRoots(coefficients, roots, n);
    std::vector<float> real(coefficients.size());
    for (size_t i = 0; i < coefficients.size(); ++i) real[i] = coefficients[i].re;
    return real;
}

// Tries a tight tolerance of about 1.2e-4 first, then one that grows with the count and norm of
// the values, roughly 0.12 n norm. The added epsilon keeps the second tolerance above zero when
// all values are zero.
void PairValues(std::vector<Complex<float>>& values) {
    if (ComplexConjugatePairs::SortInto(values, 1000.0f * kStateSpaceEps)) return;
    const float n = static_cast<float>(values.size());
    const float norm = ComplexVectorNorm(values.data(), static_cast<uint32_t>(values.size()));
    ComplexConjugatePairs::SortInto(values, 1e6f * n * norm * kStateSpaceEps + kStateSpaceEps);
}

}  // namespace

float ComplexVectorNorm(const Complex<float>* values, uint32_t n) {
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) sum += values[i].re * values[i].re + values[i].im * values[i].im;
    return std::sqrt(sum);
}

// Turns the generalized problem A v = lambda B v into an ordinary one; for an invertible B the
// pseudo-inverse is the plain inverse.
bool Eig(std::vector<Complex<float>>& values, const Matrix<float>& a, const Matrix<float>& b) {
    const Matrix<float> product = Matrix<float>::PseudoInverse(b, -1.0f).Multiply(a);
    const EigenDecomposition decomposition(product, true, false);
    if (!decomposition.Succeeded()) return false;
    values = decomposition.GetEigenvalues();
    return true;
}

bool ZeroPoleGainToStateSpace::Process(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d,
                                       const Complex<float>* zeros, uint32_t nz, const Complex<float>* poles,
                                       uint32_t np, float gain) {
    std::vector<Complex<float>> z(zeros, zeros + nz), p(poles, poles + np);
    PairValues(z);
    PairValues(p);
    SeriesModel model;
    bool ok = true;
    // After pairing, couples come first and reals last, so an odd count means that back() is real.
    // One zero and one pole form (s - z)/(s - p) = 1 + (p - z)/(s - p): z = -1 and p = -3 give c1
    // = -2 with a direct path of 1.
    if (np % 2 == 1 && nz % 2 == 1) {
        Matrix<float> a1(1, 1), b1(1, 1), c1(1, 1);
        a1(0, 0) = p.back().re;
        b1(0, 0) = 1.0f;
        c1(0, 0) = p.back().re - z.back().re;
        AppendInSeries(model, a1, b1, c1, 1.0f);
        p.pop_back();
        z.pop_back();
    }
    // Reached with an odd count only when the zeros are even in number. The spare real pole
    // becomes 1/(s - p), which has no direct path, and the poles left over are even in number.
    if (p.size() % 2 == 1) {
        Matrix<float> a1(1, 1), b1(1, 1), c1(1, 1);
        a1(0, 0) = p.back().re;
        b1(0, 0) = 1.0f;
        c1(0, 0) = 1.0f;
        AppendInSeries(model, a1, b1, c1, 0.0f);
        p.pop_back();
    }
    // The zero count is odd only if the pole count was even, so the last two poles are a couple or
    // two reals. The block is (s - z)/(s^2 + a1 s + a2), whose numerator coefficients 1 and -z go
    // straight into c1.
    if (z.size() % 2 == 1 && p.size() >= 2) {
        const std::vector<float> num = RealPolynomial(&z.back(), 1);
        const std::vector<float> den = RealPolynomial(&p[p.size() - 2], 2);
        Matrix<float> a1, b1, t, c1(1, 2);
        ok = CompanionBlock(a1, b1, t, den, &p[p.size() - 2]) && ok;
        c1(0, 0) = 1.0f;
        c1(0, 1) = num[1];
        // c1 is written for the unscaled companion states; multiplying by t carries it over to the
        // balanced ones used by a1 and b1.
        AppendInSeries(model, a1, b1, c1.Multiply(t), 0.0f);
        z.pop_back();
        p.pop_back();
        p.pop_back();
    }
    size_t k = 0;
    // Dividing two monic quadratics leaves 1 plus a first-order remainder, whose coefficients are
    // the differences of num and den. With num = 1, 0, 1 and den = 1, -6, 25, c1 is [6, -24]
    // before balancing.
    for (; k + 1 < z.size() && k + 1 < p.size(); k += 2) {
        const std::vector<float> num = RealPolynomial(&z[k], 2);
        const std::vector<float> den = RealPolynomial(&p[k], 2);
        Matrix<float> a1, b1, t, c1(1, 2);
        ok = CompanionBlock(a1, b1, t, den, &p[k]) && ok;
        c1(0, 0) = num[1] - den[1];
        c1(0, 1) = num[2] - den[2];
        AppendInSeries(model, a1, b1, c1.Multiply(t), 1.0f);
    }
    // Continues at the same k with the pole pairs that have no zeros left. Each is 1/(s^2 + a1 s +
    // a2), which is the second companion state, hence c1 = [0, 1].
    for (; k + 1 < p.size(); k += 2) {
        const std::vector<float> den = RealPolynomial(&p[k], 2);
        Matrix<float> a1, b1, t, c1(1, 2);
        ok = CompanionBlock(a1, b1, t, den, &p[k]) && ok;
        c1(0, 1) = 1.0f;
        AppendInSeries(model, a1, b1, c1.Multiply(t), 0.0f);
    }
    a = model.a;
    b = model.b;
    // The blocks are built with unit gain, so scaling the output side, c and d, applies the gain
    // exactly once.
    c = model.c.MultiplyByScalar(gain);
    d = gain * model.d;
    return ok;
}

// For x = (3, 4) and j = 0: norm 5, sigma 5, u = (8, 4), s = 1/40, and the reflected vector is
// (-5, 0). The entry left on the axis is -sigma, so its sign is opposite to that of x[j].
bool DigitalFilterDesign::householderTransf(std::vector<float>& u, float& s, const float* x, uint32_t count,
                                            uint32_t j, float tolerance) {
    float norm2 = 0.0f;
    for (uint32_t i = 0; i < count; ++i) norm2 += x[i] * x[i];
    const float norm = std::sqrt(norm2);
    if (norm <= tolerance) return true;
    // Taking the sign of x[j] makes x[j] + sigma a sum of like signs, which avoids cancellation
    // and keeps the divisor below positive.
    const float sigma = x[j] < 0.0f ? -norm : norm;
    s = 1.0f / (norm2 + x[j] * sigma);
    u.assign(x, x + count);
    u[j] = x[j] + sigma;
    return false;
}

// Computes block - s (block u) u', so the block must have as many columns as u has entries.
// Entries of m outside the inclusive range stay as they are.
void DigitalFilterDesign::ApplyHouseholderRight(Matrix<float>& m, uint32_t firstRow, uint32_t firstColumn,
                                                uint32_t lastRow, uint32_t lastColumn, float s,
                                                const std::vector<float>& u) {
    Matrix<float> block, uu;
    GetSubMatrix(block, m, firstRow, firstColumn, lastRow, lastColumn);
    OuterProduct(uu, u.data(), static_cast<uint32_t>(u.size()), u.data(), static_cast<uint32_t>(u.size()));
    m.SetSubMatrix(block.ElementwiseDifference(block.Multiply(uu).MultiplyByScalar(s)), firstRow, firstColumn);
}

// The mirror case, block - s u (u' block): here the row count of the block must match the length
// of u.
void DigitalFilterDesign::ApplyHouseholderLeft(Matrix<float>& m, uint32_t firstRow, uint32_t firstColumn,
                                               uint32_t lastRow, uint32_t lastColumn, float s,
                                               const std::vector<float>& u) {
    Matrix<float> block, uu;
    GetSubMatrix(block, m, firstRow, firstColumn, lastRow, lastColumn);
    OuterProduct(uu, u.data(), static_cast<uint32_t>(u.size()), u.data(), static_cast<uint32_t>(u.size()));
    m.SetSubMatrix(block.ElementwiseDifference(uu.Multiply(block).MultiplyByScalar(s)), firstRow, firstColumn);
}

// The matrix holds m input columns followed by the state columns, and nu state rows followed by mu
// output rows. Each pass compresses the direct part, then uses output rows without a direct path
// to strip states, until the direct part has full row rank or nothing more can be removed. On
// return, mu and nu are the output and state counts of the reduced system, which sits in the upper
// left of p.
void DigitalFilterDesign::tzreduce(int& mu, int& nu, Matrix<float>& p, int m, int n, int pp, float zeps, int ro,
                                   int sigma) {
    mu = pp;
    nu = n;
    if (mu == 0) return;
    const int rows = static_cast<int>(p.GetNumRows());
    const int columns = static_cast<int>(p.GetNumColumns());
    std::vector<float> u, x;
    float s = 0.0f;
    for (;;) {
        int ro1 = sigma != 0 ? ro + 1 : ro;
        if (m != 0) {
            int irow = nu;
            for (int icol = std::max(sigma, 1); icol <= m; ++icol) {
                if (ro1 < 1 || irow + ro1 > rows || icol > columns) break;
                GetColumnSegment(x, p, static_cast<uint32_t>(icol - 1), static_cast<uint32_t>(irow),
                                 static_cast<uint32_t>(irow + ro1 - 1));
                // A column within tolerance counts as zero and ends the compression of the direct
                // part.
                if (householderTransf(u, s, x.data(), static_cast<uint32_t>(ro1), 0, zeps)) break;
                // The last remaining row has a nonzero direct term, so no output row is free to
                // remove a state; mu and nu are final.
                if (ro1 == 1) return;
                const int lastColumn = std::min(nu + m - 1, columns - 1);
                ApplyHouseholderLeft(p, static_cast<uint32_t>(irow), static_cast<uint32_t>(icol - 1),
                                     static_cast<uint32_t>(irow + ro1 - 1), static_cast<uint32_t>(lastColumn), s, u);
                ++irow;
                --ro1;
            }
        }
        const int tau = ro1;
        sigma = mu - tau;
        if (nu < 1) {
            mu = sigma;
            nu = 0;
            return;
        }
        int width = nu, row = nu + sigma + tau - 1, last = nu + m - 1;
        int reduced = tau;
        for (int k = 1; k <= tau; ++k) {
            if (width < 1 || row < 0 || row >= rows || last >= columns || m + width - 1 != last) {
                reduced = k - 1;
                break;
            }
            GetRowSegment(x, p, static_cast<uint32_t>(row), static_cast<uint32_t>(m), static_cast<uint32_t>(last));
            // Gathers the output row into its last state column. A negligible row cannot remove a
            // state, so the count of removed states stops at k - 1.
            if (householderTransf(u, s, x.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(width - 1),
                                  zeps)) {
                reduced = k - 1;
                break;
            }
            if (width != 1 && width - 1 < rows) {
                // The state columns are reflected from the right and the state rows from the left
                // with the same u. A reflection is its own inverse, so this is a change of state
                // basis and the zeros are preserved. With width 1 the row already has a single
                // entry, and no reflection is needed.
                ApplyHouseholderRight(p, 0, static_cast<uint32_t>(m), static_cast<uint32_t>(row),
                                      static_cast<uint32_t>(last), s, u);
                ApplyHouseholderLeft(p, 0, 0, static_cast<uint32_t>(width - 1), static_cast<uint32_t>(last), s, u);
            }
            --width;
            --row;
            --last;
        }
        // The removed states leave their rows behind as the new outputs, whose direct part the
        // next pass examines.
        nu -= reduced;
        mu = sigma + reduced;
        ro = reduced;
        // Without a removed state another pass would change nothing, so this is also what
        // guarantees that the loop ends: otherwise nu falls each time.
        if (reduced == 0 || mu == 0) return;
    }
}

void DigitalFilterDesign::tzero(std::vector<Complex<float>>& zeros, float& gain, const Matrix<float>& a,
                                const Matrix<float>& b, const Matrix<float>& c, float d) {
    // Without states the transfer function is the constant d, which has no zeros.
    if (b.GetNumRows() == 0 || b.GetNumColumns() == 0 || c.GetNumRows() == 0 || c.GetNumColumns() == 0) {
        zeros.clear();
        gain = d;
        return;
    }
    const int n = static_cast<int>(a.GetNumRows());
    // The rank tolerance follows the scale of a, so uniformly larger entries do not turn rounding
    // residue into apparent rank.
    const float zeps = 10.0f * kStateSpaceEps * normfro(a);
    // The input occupies column 0, so state j sits in column j + 1 and the output in row n. The
    // gain product at the end relies on this offset.
    Matrix<float> p(static_cast<uint32_t>(n + 1), static_cast<uint32_t>(n + 1));
    for (int i = 0; i < n; ++i) {
        p(static_cast<uint32_t>(i), 0) = b(static_cast<uint32_t>(i), 0);
        for (int j = 0; j < n; ++j)
            p(static_cast<uint32_t>(i), static_cast<uint32_t>(j + 1)) = a(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
    p(static_cast<uint32_t>(n), 0) = d;
    for (int j = 0; j < n; ++j) p(static_cast<uint32_t>(n), static_cast<uint32_t>(j + 1)) = c(0, static_cast<uint32_t>(j));

    int mu = 0, nu = 0;
    tzreduce(mu, nu, p, 1, n, 1, zeps, 1, 0);
    const int firstNu = nu;
    int finalNu = nu;
    bool secondRan = false;
    if (nu == 0) {
        zeros.clear();
    } else {
        // The pertransposed system.
        const int afRows = 1 + nu, afColumns = nu + mu;
        // Flipping about the anti-diagonal swaps the roles of input and output. With nu = mu = 1,
        // [b, a; d, c] becomes [c, a; d, b].
        Matrix<float> af(static_cast<uint32_t>(afRows), static_cast<uint32_t>(std::max(afColumns, 0)));
        for (int i = 0; i <= nu; ++i)
            for (int j = 0; j < afColumns; ++j)
                af(static_cast<uint32_t>(nu - i), static_cast<uint32_t>(afColumns - 1 - j)) =
                    p(static_cast<uint32_t>(j), static_cast<uint32_t>(i));
        int mu2 = mu, nu2 = nu;
        // With mu = 1 the direct term is nonzero and the flipped system has nothing to strip.
        // Otherwise the second reduction works from the input side.
        if (mu != 1) {
            tzreduce(mu2, nu2, af, mu, nu, 1, zeps, 1 - mu, mu);
            secondRan = true;
        }
        finalNu = nu2;
        if (nu2 == 0) {
            zeros.clear();
        } else {
            const int bfColumns = nu2 + mu;
            // Holds [0, I], the factor of lambda that belongs to the state rows of af.
            Matrix<float> bf(static_cast<uint32_t>(nu2), static_cast<uint32_t>(bfColumns));
            for (int i = 0; i < nu2 && mu + i < bfColumns; ++i) bf(static_cast<uint32_t>(i), static_cast<uint32_t>(mu + i)) = 1.0f;
            // Clears the last row of af except for its final entry, and applies the same
            // reflection to bf so that the generalized eigenvalues are kept. The leading blocks
            // then hold just the zeros: a = -3, b = 1, c = -2, d = 1 gives about 0.707 in af and
            // -0.707 in bf, hence the zero -1.
            if (mu == 1 && nu < afRows && nu < afColumns && nu2 <= nu) {
                std::vector<float> x, u;
                float s = 0.0f;
                GetRowSegment(x, af, static_cast<uint32_t>(nu), 0, static_cast<uint32_t>(nu));
                if (!householderTransf(u, s, x.data(), static_cast<uint32_t>(nu + 1), static_cast<uint32_t>(nu), zeps)) {
                    ApplyHouseholderRight(af, 0, 0, static_cast<uint32_t>(nu), static_cast<uint32_t>(nu), s, u);
                    if (static_cast<int>(bf.GetNumColumns()) >= nu + 1)
                        ApplyHouseholderRight(bf, 0, 0, static_cast<uint32_t>(nu - 1), static_cast<uint32_t>(nu), s, u);
                }
            }
            Matrix<float> leadA, leadB;
            GetSubMatrix(leadA, af, 0, 0, static_cast<uint32_t>(nu2 - 1), static_cast<uint32_t>(nu2 - 1));
            GetSubMatrix(leadB, bf, 0, 0, static_cast<uint32_t>(nu2 - 1), static_cast<uint32_t>(nu2 - 1));
            Eig(zeros, leadA, leadB);
        }
    }
    const int top = secondRan ? firstNu : n;
    // When the first reduction ends with mu = 1, the gain is the remaining direct term times the
    // diagonal entry left by each stripped state. If d was nonzero, nothing was stripped and the
    // result is d itself; for n = 1, d = 0 and nonzero b and c it is b c.
    gain = p(static_cast<uint32_t>(finalNu), 0);
    for (int i = finalNu + 1; i <= top; ++i) gain *= p(static_cast<uint32_t>(i), static_cast<uint32_t>(i));
}

// Substitutes wo / s for s. The prototype 1/(s + 1) with wo = 10 becomes a = -10, b = 10, c = -1,
// d = 1, which is s/(s + 10). The matrix a must be invertible, so the prototype may have no pole
// at zero.
bool DigitalFilterDesign::lp2Hp(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d, float wo) {
    Matrix<float> inverse, aLeftB, cRightA;
    bool ok = MatrixInverse(inverse, a);
    ok = MLDivide::Process(aLeftB, a, b) && ok;
    ok = MatrixRightDivision(cRightA, c, a) && ok;
    const Matrix<float> feed = cRightA.Multiply(b);
    // A prototype without states yields an empty product, and d then stays as it is.
    d = d - (feed.GetNumElements() ? feed(0, 0) : 0.0f);
    a = inverse.MultiplyByScalar(wo);
    b = aLeftB.MultiplyByScalar(-wo);
    c = cRightA;
    return ok;
}

namespace {

// Wo [top, I; -I, 0] for an n x n block `top`.
Matrix<float> BandMatrix(const Matrix<float>& top, float wo) {
    // Gives each prototype state a partner coupled to it at the rate wo, which doubles the order.
    const uint32_t n = top.GetNumRows();
    Matrix<float> a(2 * n, 2 * n);
    a.SetSubMatrix(top, 0, 0);
    for (uint32_t i = 0; i < n; ++i) {
        a(i, n + i) = 1.0f;
        a(n + i, i) = -1.0f;
    }
    return a.MultiplyByScalar(wo);
}

}  // namespace

// Substitutes (s^2 + wo^2)/(bw s) for s. The prototype 1/(s + 1) with wo = 10 and bw = 2 becomes
// [-2, 10; -10, 0], that is 2s/(s^2 + 2s + 100), with gain 1 at wo. The direct term needs no
// change.
void DigitalFilterDesign::lp2Bp(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d, float wo, float bw) {
    (void)d;
    const float q = wo / bw;
    const uint32_t n = a.GetNumRows();
    const Matrix<float> top = a.MultiplyByScalar(1.0f / q);
    Matrix<float> newB(2 * n, 1), newC(1, 2 * n);
    for (uint32_t i = 0; i < n; ++i) newB(i, 0) = bw * b(i, 0);
    for (uint32_t j = 0; j < n; ++j) newC(0, j) = c(0, j);
    a = BandMatrix(top, wo);
    b = newB;
    c = newC;
}

// Substitutes bw s/(s^2 + wo^2) for s, combining the inversion of lp2Hp with the doubling of
// lp2Bp. The same 1/(s + 1), wo = 10, bw = 2 gives (s^2 + 100)/(s^2 + 2s + 100), with its notch at
// wo.
bool DigitalFilterDesign::lp2Bs(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d, float wo, float bw) {
    const float q = wo / bw;
    const uint32_t n = a.GetNumRows();
    Matrix<float> inverse, aLeftB, cRightA;
    bool ok = MatrixInverse(inverse, a);
    ok = MLDivide::Process(aLeftB, a, b) && ok;
    ok = MatrixRightDivision(cRightA, c, a) && ok;
    const Matrix<float> feed = cRightA.Multiply(b);
    d = d - (feed.GetNumElements() ? feed(0, 0) : 0.0f);
    Matrix<float> newB(2 * n, 1), newC(1, 2 * n);
    for (uint32_t i = 0; i < n; ++i) newB(i, 0) = -bw * aLeftB(i, 0);
    for (uint32_t j = 0; j < n; ++j) newC(0, j) = cRightA(0, j);
    a = BandMatrix(inverse.MultiplyByScalar(1.0f / q), wo);
    b = newB;
    c = newC;
    return ok;
}

// Substitutes s = 2 fs (z - 1)/(z + 1). With fs = 1, a = -2, b = c = 1 and d = 0, the result is a
// = 0, b = c = 0.5, d = 0.25, which is (z + 1)/(4z). An analog frequency w lands on 2 atan(w/(2
// fs)) radians per sample, so critical frequencies have to be prewarped beforehand.
bool Bilinear::transform(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d, float fs) {
    const float t = 1.0f / fs;
    const float r = std::sqrt(t);
    const uint32_t n = a.GetNumRows();
    // A pure gain is the same in both domains, and feed(0, 0) below needs at least one state.
    if (n == 0) return true;
    Matrix<float> identity;
    SetIdentity(identity, n, n);
    const Matrix<float> half = a.MultiplyByScalar(t / 2.0f);
    Matrix<float> t1(identity), t2(identity);
    for (uint32_t k = 0; k < n * n; ++k) {
        t1[k] = identity[k] + half[k];
        t2[k] = identity[k] - half[k];
    }
    Matrix<float> newA, t2LeftB, cRightT2;
    // t2 is I - a/(2 fs), which is singular when a has an eigenvalue at 2 fs; stable analog poles
    // stay clear of it.
    bool ok = MLDivide::Process(newA, t2, t1);
    ok = MLDivide::Process(t2LeftB, t2, b) && ok;
    ok = MatrixRightDivision(cRightT2, c, t2) && ok;
    // Uses the analog b, so it has to come before b is replaced.
    const Matrix<float> feed = cRightT2.Multiply(b);
    d = feed(0, 0) * (t / 2.0f) + d;
    a = newA;
    // The factor t is split evenly, sqrt(t) on b and sqrt(t) on c, which keeps the two on a
    // similar scale.
    b = t2LeftB.MultiplyByScalar(t / r);
    c = cRightT2.MultiplyByScalar(r);
    return ok;
}

// Pulls b0 out of each row into one overall gain, so b0 must be nonzero. Rows starting 2, 4, 2 and
// 0.5, 0.5, 0 give gain 1 and the numerator pairs 2, 1 and 1, 0. Without rows the result is the
// single value 1.
void DigitalFilterDesign::ConvertSosMatrixToCascade(std::vector<float>& coefficients, const Matrix<float>& sections) {
    const uint32_t rows = sections.GetNumRows();
    ResizeOrThrow(coefficients, 4 * static_cast<size_t>(rows) + 1);
    float gain = 1.0f;
    for (uint32_t k = 0; k < rows; ++k) gain *= sections(k, 0);
    coefficients[0] = gain;
    for (uint32_t k = 0; k < rows; ++k) {
        const float scale = 1.0f / sections(k, 0);
        coefficients[1 + 4 * k] = sections(k, 1) * scale;
        coefficients[2 + 4 * k] = sections(k, 2) * scale;
        // The denominator is copied unscaled and column 3 is skipped, which relies on a0 being 1.
        coefficients[3 + 4 * k] = sections(k, 4);
        coefficients[4 + 4 * k] = sections(k, 5);
    }
}

}  // namespace zorvodsp
}  // namespace legacy
