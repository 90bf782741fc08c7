/*
 * Turns zeros, poles and gain into A, B, C, D by chaining small blocks in series. Both lists are
 * first sorted so that conjugate pairs are adjacent; real leftovers are then taken from the end to
 * form a starting block of at most two states, and the remaining even-length lists are walked from
 * the front in pairs. Each new block is driven by the output of the chain so far, so C and D
 * always describe the partial chain until the gain is applied at the end.
 */
#include "filterdesign/ZspZp2SS.h"

#include "filterdesign/ZspComplexConjugatePairs.h"
#include "filterdesign/ZspComplexStd.h"
#include "filterdesign/ZspPolynomial.h"

#include <cmath>

namespace zsp
{

namespace
{

constexpr double kDoubleEpsilon = 2.220446049250313e-16;

// Conjugate pairs first, real values last in increasing order; a list that cannot be paired
// stays as given.
void PairConjugates(ComplexArray<double>& values)
{
    if (ComplexConjugatePairs<double>::SortInto(values, 2.220446049250313e-14))
        return;
    double sum = 0.0;
    for (Complex<double> const& z : values)
        sum += z.re * z.re + z.im * z.im;
    // Looser second attempt, growing with the count and norm of the values: for ±i it is about
    // 6.3e-10. The added epsilon keeps it positive when all values are zero.
    double const tol = static_cast<double>(values.Size()) * 1e6 * std::sqrt(sum) * kDoubleEpsilon + kDoubleEpsilon;
    ComplexConjugatePairs<double>::SortInto(values, tol);
}

// Real parts of the monic polynomial with the given roots.
Vector<double> RealPolynomial(Complex<double> const* roots, unsigned int n)
{
    Vector<Complex<double>> p;
    Polynomial<Complex<double>>::PolynomialFromRoots(p, roots, n);
    Vector<double> out(n + 1);
    // Dropping the imaginary parts is lossless only for real roots or full conjugate pairs, hence
    // the sorting beforehand.
    for (unsigned int i = 0; i <= n; ++i)
        out[i] = p[i].re;
    return out;
}

// The balanced companion block of a pole pair: a = (T \ M)·T and b = T \ [1; 0] with
// T = diag(1, 1/wn); returns T's second diagonal entry through oneOverWn.
struct SecondOrderBlock
{
    Matrix<double> a;
    Matrix<double> b;
    double oneOverWn = 1.0;
    bool ok = true;
};

// For poles −3 ± 4i the denominator is s² + 6s + 25 and wn = 5, so the companion rows (−6, −25),
// (1, 0) balance to (−6, −5), (5, 0).
SecondOrderBlock MakeBlock(Complex<double> const& p1, Complex<double> const& p2)
{
    Complex<double> const roots[2] = {p1, p2};
    Vector<double> const den = RealPolynomial(roots, 2);
    double wn = std::sqrt(std::abs(filterdesign::ToStd(p1)) * std::abs(filterdesign::ToStd(p2)));
    // A pole at the origin makes wn zero; 1 leaves the block unbalanced and avoids dividing by
    // zero.
    if (wn == 0.0)
        wn = 1.0;
    SecondOrderBlock block;
    block.oneOverWn = 1.0 / wn;
    Matrix<double> T(2, 2);
    T(0, 0) = 1.0;
    T(1, 1) = block.oneOverWn;
    Matrix<double> M(2, 2);
    M(0, 0) = -den[1];
    M(0, 1) = -den[2];
    M(1, 0) = 1.0;
    Matrix<double> input(2, 1);
    input(0, 0) = 1.0;
    Matrix<double> TM;
    block.ok = Matrix<double>::MatrixLeftDivision(TM, T, M);
    block.a = TM * T;
    // The solve stands before && so that b is computed even when the first solve failed.
    block.ok = Matrix<double>::MatrixLeftDivision(block.b, T, input) && block.ok;
    return block;
}

} // namespace

bool ZeroPoleGainToStateSpace::Process(Matrix<double>& A, Matrix<double>& B, Matrix<double>& C, double& D,
                                       ComplexArray<double> const& zerosIn, ComplexArray<double> const& polesIn,
                                       double const& gain)
{
    if (zerosIn.Size() > polesIn.Size())
        return false;
    ComplexArray<double> z(zerosIn);
    ComplexArray<double> p(polesIn);
    PairConjugates(z);
    PairConjugates(p);

    unsigned long np = p.Size();
    unsigned long nz = z.Size();
    A = Matrix<double>(np, np);
    B = Matrix<double>(np, 1);
    C = Matrix<double>(1, np);
    for (unsigned long j = 0; j < np; ++j)
        C(0, j) = 1.0;
    D = 1.0;
    bool ok = true;

    // The working block (0, 1 or 2 states) placed at the top-left.
    Matrix<double> a;
    Matrix<double> b;
    Matrix<double> c;
    if (nz % 2 == 1 && np % 2 == 1)
    {
        a = Matrix<double>(1, 1);
        a(0, 0) = p[np - 1].re;
        b = Matrix<double>(1, 1);
        b(0, 0) = 1.0;
        c = Matrix<double>(1, 1);
        // (s − z)/(s − p) = 1 + (p − z)/(s − p): with z = −3 and p = −2, c is 1 and D is 1.
        c(0, 0) = p[np - 1].re - z[nz - 1].re;
        D = 1.0;
        --np;
        --nz;
    }
    if (np % 2 == 1)
    {
        a = Matrix<double>(1, 1);
        a(0, 0) = p[np - 1].re;
        b = Matrix<double>(1, 1);
        b(0, 0) = 1.0;
        c = Matrix<double>(1, 1);
        c(0, 0) = 1.0;
        D = 0.0;
        --np;
    }
    // np is even here and at least nz, so an odd nz guarantees two poles to take.
    if (nz % 2 == 1)
    {
        Vector<double> const num = RealPolynomial(&z[nz - 1], 1);
        SecondOrderBlock const block = MakeBlock(p[np - 2], p[np - 1]);
        ok = ok && block.ok;
        a = block.a;
        b = block.b;
        c = Matrix<double>(1, 2);
        c(0, 0) = 1.0;
        c(0, 1) = num[1] * block.oneOverWn;
        D = 0.0;
        np -= 2;
        --nz;
    }
    unsigned long const r = a.GetNumRows();
    for (unsigned long i = 0; i < r; ++i)
    {
        for (unsigned long j = 0; j < r; ++j)
            A(i, j) = a(i, j);
        B(i, 0) = b(i, 0);
        C(0, i) = c(0, i);
    }
    unsigned long offset = r; // rows of A and B, columns of C already filled

    // Series connection of a second-order block (a1, b1, c1, d1) after what is placed so far.
    auto connect = [&](SecondOrderBlock const& block, double c10, double c11, double d1) {
        for (unsigned long row = 0; row < 2; ++row)
        {
            for (unsigned long col = 0; col < offset; ++col)
                A(offset + row, col) = block.b(row, 0) * C(0, col);
            // The coupling above reads C, and the next line D, as they were before this block;
            // both must be used before they are rescaled below.
            for (unsigned long col = 0; col < 2; ++col)
                A(offset + row, offset + col) = block.a(row, col);
            B(offset + row, 0) = block.b(row, 0) * D;
        }
        for (unsigned long col = 0; col < offset; ++col)
            C(0, col) = d1 * C(0, col);
        C(0, offset) = c10;
        C(0, offset + 1) = c11;
        D = d1 * D;
        offset += 2;
    };

    unsigned long i = 0; // 0-based: the pairs (i, i + 1)
    // Written as i + 1 < nz because nz is unsigned and may be 0.
    for (; i + 1 < nz; i += 2)
    {
        Vector<double> const num = RealPolynomial(&z[i], 2);
        Complex<double> const pair[2] = {p[i], p[i + 1]};
        Vector<double> const den = RealPolynomial(pair, 2);
        SecondOrderBlock const block = MakeBlock(p[i], p[i + 1]);
        ok = ok && block.ok;
        // Dividing out the direct term 1 leaves numerator minus denominator: zeros ±2i over poles
        // −3 ± 4i give −6 and (4 − 25) · 0.2 = −4.2.
        connect(block, num[1] - den[1], (num[2] - den[2]) * block.oneOverWn, 1.0);
    }
    // Continues at the first pole pair without zeros. With d1 = 0 the earlier C entries and D
    // become zero, so the output is read from the newest block alone.
    for (; i + 1 < np; i += 2)
    {
        SecondOrderBlock const block = MakeBlock(p[i], p[i + 1]);
        ok = ok && block.ok;
        connect(block, 0.0, block.oneOverWn, 0.0);
    }

    // Scaling C and D together applies the gain once to the whole transfer function, leaving A and
    // B independent of it.
    for (unsigned long j = 0; j < C.GetNumColumns(); ++j)
        C(0, j) *= gain;
    D *= gain;
    return ok;
}

} // namespace zsp
