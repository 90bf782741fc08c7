// Zeros, poles and gain of a state-space model. The poles are the eigenvalues of A; the zeros
// are the transmission zeros, found by compressing the compound matrix [B A; D C] with
// Householder reflections until a regular pencil (Bf, Af) remains, whose generalised
// eigenvalues they are; the gain is read from the reduced matrix.
#include "filterdesign/ZspDigitalFilterDesign.h"

#include "common/ZspExceptions.h"
#include "math/ZspEigenValues.h"

#include <cmath>

namespace zsp
{

// Poles and zeros are computed independently, so a failed eigenvalue computation for A still
// leaves usable zeros and gain in the result. D is a scalar, which limits the model to one input
// and one output.
template <typename T>
ZeroPoleGain DigitalFilterDesign<T>::stateSpaceToZeroPole(Matrix<T> const& A, Matrix<T> const& B,
                                                          Matrix<T> const& C, T const& D, T const& /*iu*/)
{
    ZeroPoleGain result;
    lapack::ComputeEigenValues(result.poles, A); // on failure the poles stay empty
    tzero(result.zeros, result.gain, A, B, C, D);
    return result;
}

// Builds the compound matrix, compresses it with tzreduce, flips it to its dual and compresses
// again if inputs and outputs still differ in number, then solves the remaining pencil. For A =
// 0.5, B = C = 1, D = 2 no state is removed, the zero is 0 and the gain is 2. With D = 0 the one
// state is removed, no zeros remain, and the gain is B·C = 1.
template <typename T>
void DigitalFilterDesign<T>::tzero(ComplexArray<T>& zeros, T& gain, Matrix<T> const& A, Matrix<T> const& B,
                                   Matrix<T> const& C, T const& D)
{
    // Without an input or output path the states cannot influence the response, which is then just
    // D.
    if (B.GetNumRows() == 0 || B.GetNumColumns() == 0 || C.GetNumRows() == 0 || C.GetNumColumns() == 0)
    {
        zeros.Clear();
        gain = D;
        return;
    }
    // Vectors whose length is at or below this count as zero. It scales with A so that the
    // decision does not depend on the units of the model; for A = 0 it is 0, and exact zero
    // vectors still qualify.
    T const Zeps = T(2.220446049250313e-15) * Matrix<T>::normfro(A);
    int const n = static_cast<int>(A.GetNumRows());
    int const m = static_cast<int>(B.GetNumColumns());
    int const p = static_cast<int>(C.GetNumRows());

    // Rows 0 to n − 1 hold the state equations and row n the output equation; column 0 is the
    // input and the columns after it the states. tzreduce relies on this layout.
    Matrix<T> bf(n + 1, 1 + n);
    for (int i = 0; i < n; ++i)
    {
        bf(i, 0) = B(i, 0);
        for (int j = 0; j < n; ++j)
            bf(i, 1 + j) = A(i, j);
    }
    bf(n, 0) = D;
    for (int j = 0; j < n; ++j)
        bf(n, 1 + j) = C(0, j);

    int mu = 0;
    int nu = 0;
    tzreduce(mu, nu, bf, m, n, p, Zeps, static_cast<unsigned int>(p), 0);
    // The second reduction may overwrite mu, but the pencil step below needs to know whether the
    // first one left any outputs.
    int const mu0 = mu;
    int N = n; // the state count of the gain product

    // Multiplies bf(nu, 0) by the diagonal entries below it, down to row N. The captures are
    // references, so each call uses the nu and N of that moment. With nu = 0 and N = 1, as in the
    // D = 0 example, this is bf(0, 0)·bf(1, 1).
    auto computeGain = [&]() {
        T g = bf(nu, 0);
        for (int l = nu + 1; l <= N; ++l)
            g *= bf(l, l);
        gain = g;
    };

    // All states were removed, so there are no finite zeros to solve for.
    if (nu == 0)
    {
        zeros.Clear();
        computeGain();
        return;
    }

    // The reduced system has nu + mu rows and m + nu columns. Its copy is mirrored about the
    // anti-diagonal, which gives the dual system: inputs and outputs trade places while the zeros
    // stay the same. tzreduce can then compress the other side with the same code.
    int const mnu = m + nu;
    int const numu = nu + mu;
    Matrix<T> af(mnu, numu);
    for (int i = 0; i < mnu; ++i)
        for (int j = 0; j < numu; ++j)
            af(mnu - 1 - i, numu - 1 - j) = bf(j, i);

    // Equal counts of inputs and outputs already give a square pencil, so the second pass is
    // skipped.
    if (mu != m)
    {
        // N keeps the state count from before this pass, because nu is about to shrink. mu and nu
        // are handed over both as outputs and, by value, as input sizes, so overwriting them
        // inside the call does no harm.
        N = nu;
        tzreduce(mu, nu, af, mu, nu, m, Zeps, static_cast<unsigned int>(m - mu), static_cast<unsigned int>(mu));
        if (nu == 0)
        {
            zeros.Clear();
            computeGain();
            return;
        }
    }

    // Bf starts as [0 I], the factor of λ in the pencil. Only the first nu rows are overwritten:
    // row nu and those below it still hold the entries that computeGain reads at the end.
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < mu + nu; ++j)
            bf(i, j) = (j >= mu && j - mu == i) ? T(1) : T(0);
    // Works upward from the last row of af. Each reflection gathers a row's weight in the last of
    // nu + 1 columns, leaving zeros to its left. Once all mu rows are done, the leading nu × nu
    // block is decoupled from the rest. Applying each reflection to af and bf alike keeps the
    // generalised eigenvalues.
    if (mu0 != 0 && mu > 0)
    {
        int const nu1 = nu + 1;
        int i1 = nu + mu - 1;
        int i0 = mu;
        Vector<T> v;
        Vector<T> x(nu1);
        for (int k = 0; k < mu; ++k)
        {
            --i0;
            for (int j = 0; j < nu1; ++j)
                x[j] = af(i1, i0 + j);
            T s = 0;
            // A negligible row leaves both blocks unchanged, which keeps the zeros.
            if (!householderTransf(v, s, x.Data(), nu1, nu, Zeps))
            {
                // Rows below i1 are already finished and stay out of the range, or their zeros
                // would be filled in again.
                helper1(af, 0, i0, i1, i0 + nu, s, v);
                helper1(bf, 0, i0, nu - 1, i0 + nu, s, v);
            }
            --i1;
        }
    }

    // The zeros are the values λ for which Af·x = λ·Bf·x has a non-zero solution, taken from these
    // leading blocks.
    Matrix<T> afBlock(nu, nu);
    Matrix<T> bfBlock(nu, nu);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nu; ++j)
        {
            afBlock(i, j) = af(i, j);
            bfBlock(i, j) = bf(i, j);
        }
    // The exception leaves before the gain has been written.
    if (!Matrix<T>::Eig(zeros, afBlock, bfBlock))
        throw Exception("zsp::Matrix::Eig failed", SourceLineInfo("ZspDigitalFilterDesign", 940));
    computeGain();
}

// Removes states that do not contribute finite zeros. Each round compresses the rows of D with
// reflections from the left, then the columns of C for the output rows left without direct input.
// On return nu states and mu outputs remain, in the leading nu + mu rows of abcd. A round that
// repeats has removed at least one state, so the loop ends.
template <typename T>
void DigitalFilterDesign<T>::tzreduce(int& mu, int& nu, Matrix<T>& abcd, int m, int n, int p, T Zeps,
                                      unsigned int roIn, unsigned int sigmaIn)
{
    int ro = static_cast<int>(roIn);
    int sigma = static_cast<int>(sigmaIn);
    mu = p;
    nu = n;
    if (mu == 0)
        return;

    Vector<T> v;
    Vector<T> x;
    T s = 0;
    bool lastNegligible = false;
    for (;;)
    {
        // Without inputs there is no D to compress, and the ro rows are taken over as they are.
        int tau = ro;
        if (m != 0)
        {
            // Compress the rows of D.
            int ro1 = ro + 1;
            int const mnu = m + nu;
            int irow = nu;
            // These columns were compressed in an earlier round, and only ro new rows have joined
            // below, so each reflection spans the pivot row and those ro rows.
            for (int icol = 0; icol <= sigma - 2; ++icol)
            {
                x.Resize(ro1);
                for (int i = 0; i < ro1; ++i)
                    x[i] = abcd(irow + i, icol);
                lastNegligible = householderTransf(v, s, x.Data(), ro1, 0, Zeps);
                // A negligible column is already compressed: nothing to reflect.
                if (!lastNegligible)
                    helper2(abcd, irow, icol, irow + ro, mnu - 1, s, v);
                ++irow;
            }
            // With no pivot rows from before, compression starts at column 0 and covers one row
            // less.
            if (sigma == 0)
            {
                sigma = 1;
                --ro1;
            }
            for (int icol = sigma - 1; icol <= m - 1; ++icol)
            {
                x.Resize(ro1);
                for (int i = 0; i < ro1; ++i)
                    x[i] = abcd(irow + i, icol);
                lastNegligible = householderTransf(v, s, x.Data(), ro1, 0, Zeps);
                // The ro1 rows from irow down are negligible in this column; they become the tau
                // rows whose C part is compressed next.
                if (lastNegligible)
                    break;
                // The last free row has a direct input term, so D has full row rank and no state
                // can be removed. mu and nu keep their values from the round before.
                if (ro1 == 1)
                    return;
                helper2(abcd, irow, icol, irow + ro1 - 1, mnu - 1, s, v);
                ++irow;
                --ro1;
            }
            tau = ro1;
        }
        // sigma counts the rows that carry a pivot of D, tau those that do not.
        sigma = mu - tau;
        if (nu < 1)
        {
            mu = sigma;
            nu = 0;
            return;
        }
        // Goes through the tau rows from the bottom up, gathering the C part of each in the last
        // of the nc state columns still open. That column is then closed for the next row.
        if (tau > 0)
        {
            // Compress the columns of C.
            int const i1 = nu + sigma;
            int nc = nu;
            for (int k = 1; k <= tau; ++k)
            {
                // If this row proves negligible, k − 1 states have been split off so far, and that
                // is the count to keep.
                ro = k - 1;
                int const i2 = i1 + tau - k;
                x.Resize(nc);
                for (int j = 0; j < nc; ++j)
                    x[j] = abcd(i2, m + j);
                lastNegligible = householderTransf(v, s, x.Data(), nc, nc - 1, Zeps);
                if (lastNegligible)
                    break;
                // The reflection acts on the state columns from the right and on the state rows
                // from the left, a change of state basis that preserves eigenvalues and zeros. A
                // single remaining column is already in the wanted form.
                if (nc != 1)
                {
                    helper1(abcd, 0, m, i2, m + nc - 1, s, v);
                    helper2(abcd, 0, 0, nc - 1, m + nc - 1, s, v);
                }
                --nc;
            }
        }
        if (!lastNegligible)
            ro = tau;
        // The state equations of the ro removed states now serve as output rows for the next
        // round, so the output count becomes sigma + ro.
        nu -= ro;
        mu = sigma + ro;
        if (ro == 0 || mu == 0)
            return;
    }
}

// Builds v and s so that I − s·v·vᵀ maps x onto a multiple of unit vector j. For x = (3, 4) and j
// = 0: the sum is 25, alpha 5, s = 1/(15 + 25) = 1/40 and v = (8, 4), which maps x to (−5, 0).
// Returns true if the length of x is at most heps; v is then left as it was and s holds the
// squared length, so neither may be applied.
template <typename T>
bool DigitalFilterDesign<T>::householderTransf(Vector<T>& v, T& s, T const* x, unsigned long len, unsigned long j,
                                               T heps)
{
    T sum = 0;
    for (unsigned long i = 0; i < len; ++i)
        sum += x[i] * x[i];
    s = sum;
    T alpha = std::sqrt(sum);
    // With heps = 0 this still catches a zero vector, which would otherwise lead to a division by
    // zero.
    if (heps >= alpha)
        return true;
    v.Resize(len);
    for (unsigned long i = 0; i < len; ++i)
        v[i] = x[i];
    // Alpha takes the sign of x[j], so both sums below add terms of equal sign. No digits cancel,
    // and the divisor is at least the squared length.
    T const sign = x[j] >= T(0) ? T(1) : T(-1);
    alpha *= sign;
    s = T(1) / (x[j] * alpha + sum);
    v[j] += alpha;
    return false;
}

namespace
{

template <typename T>
Matrix<T> OuterProduct(Vector<T> const& v)
{
    Matrix<T> P(v.Size(), v.Size());
    for (unsigned long i = 0; i < v.Size(); ++i)
        for (unsigned long j = 0; j < v.Size(); ++j)
            P(i, j) = v[i] * v[j];
    return P;
}

// The end row and column are included, so the smallest block is 1 × 1. It returns a copy, which
// lets the callers overwrite M while still reading the old values.
template <typename T>
Matrix<T> SubBlock(Matrix<T> const& M, unsigned long r0, unsigned long c0, unsigned long r1, unsigned long c1)
{
    Matrix<T> S(r1 - r0 + 1, c1 - c0 + 1);
    for (unsigned long i = r0; i <= r1; ++i)
        for (unsigned long j = c0; j <= c1; ++j)
            S(i - r0, j - c0) = M(i, j);
    return S;
}

// M(r0.., c0..) ← S − s·product.
template <typename T>
void WriteBack(Matrix<T>& M, unsigned long r0, unsigned long c0, Matrix<T> const& S, Matrix<T> const& product, T s)
{
    for (unsigned long i = 0; i < S.GetNumRows(); ++i)
        for (unsigned long j = 0; j < S.GetNumColumns(); ++j)
            M(r0 + i, c0 + j) = S(i, j) - s * product(i, j);
}

} // namespace

// Multiplies the block by I − s·v·vᵀ from the right, which mixes its columns, so v needs c1 − c0 +
// 1 entries. An empty v stands for no reflection and leaves M alone.
template <typename T>
void DigitalFilterDesign<T>::helper1(Matrix<T>& M, unsigned long r0, unsigned long c0, unsigned long r1,
                                     unsigned long c1, T s, Vector<T> const& v)
{
    if (v.IsEmpty())
        return;
    Matrix<T> const S = SubBlock(M, r0, c0, r1, c1);
    WriteBack(M, r0, c0, S, S * OuterProduct(v), s);
}

// The counterpart from the left: it mixes rows, so v needs r1 − r0 + 1 entries.
template <typename T>
void DigitalFilterDesign<T>::helper2(Matrix<T>& M, unsigned long r0, unsigned long c0, unsigned long r1,
                                     unsigned long c1, T s, Vector<T> const& v)
{
    if (v.IsEmpty())
        return;
    Matrix<T> const S = SubBlock(M, r0, c0, r1, c1);
    WriteBack(M, r0, c0, S, OuterProduct(v) * S, s);
}

// The member templates are defined in this source file, so other files can link against them for
// double through these instantiations; another element type needs its own.
template ZeroPoleGain DigitalFilterDesign<double>::stateSpaceToZeroPole(Matrix<double> const&, Matrix<double> const&,
                                                                        Matrix<double> const&, double const&,
                                                                        double const&);
template void DigitalFilterDesign<double>::tzero(ComplexArray<double>&, double&, Matrix<double> const&,
                                                 Matrix<double> const&, Matrix<double> const&, double const&);
template void DigitalFilterDesign<double>::tzreduce(int&, int&, Matrix<double>&, int, int, int, double,
                                                    unsigned int, unsigned int);
template bool DigitalFilterDesign<double>::householderTransf(Vector<double>&, double&, double const*, unsigned long,
                                                             unsigned long, double);
template void DigitalFilterDesign<double>::helper1(Matrix<double>&, unsigned long, unsigned long, unsigned long,
                                                   unsigned long, double, Vector<double> const&);
template void DigitalFilterDesign<double>::helper2(Matrix<double>&, unsigned long, unsigned long, unsigned long,
                                                   unsigned long, double, Vector<double> const&);

} // namespace zsp
