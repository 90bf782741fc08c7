/*
 * Checks the decomposition on small matrices with known singular values, on empty and NaN input,
 * and against numpy references. ExpectValidDecomposition carries the properties that hold for any
 * converged result, so the example and numpy tests compare only the singular values themselves and
 * leave the vectors, whose signs and choice may differ between libraries, to the reconstruction
 * and orthogonality checks.
 */
#include "math/ZspSVD.h"

#include "math/ZspDecompositionFixture_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

using zsp::Matrix;
using zsp::SVD;

// The values are given row by row and copied without a size check, so there must be no more than
// rows × columns of them.
Matrix<double> SvdMatrix(unsigned long rows, unsigned long columns, std::vector<double> const& values)
{
    Matrix<double> m(rows, columns);
    std::copy(values.begin(), values.end(), m.Data());
    return m;
}

// Gives 0 for a matrix without elements.
double MaxMagnitude(Matrix<double> const& A)
{
    double largest = 0;
    for (double x : A.GetElements())
        largest = std::max(largest, std::abs(x));
    return largest;
}

// U·diag(w)·Vᵀ
Matrix<double> Reconstruct(SVD<double> const& svd)
{
    Matrix<double> const& U = svd.GetU();
    Matrix<double> const& V = svd.GetV();
    // The sum below accumulates into the zeros of a new matrix.
    Matrix<double> A(svd.GetNumRows(), svd.GetNumColumns());
    for (unsigned long i = 0; i < A.GetNumRows(); ++i)
        for (unsigned long j = 0; j < A.GetNumColumns(); ++j)
            for (unsigned long k = 0; k < svd.GetNumColumns(); ++k)
                A(i, j) += U(i, k) * svd.GetW()[k] * V(j, k);
    return A;
}

// Largest deviation of Mᵀ·M from the identity.
double OrthogonalityError(Matrix<double> const& M)
{
    double error = 0;
    for (unsigned long a = 0; a < M.GetNumColumns(); ++a)
        for (unsigned long b = 0; b < M.GetNumColumns(); ++b)
        {
            double dot = 0;
            for (unsigned long r = 0; r < M.GetNumRows(); ++r)
                dot += M(r, a) * M(r, b);
            // The dot product of two columns should be 1 for a column with itself and 0 for two
            // different ones.
            error = std::max(error, std::abs(dot - (a == b ? 1.0 : 0.0)));
        }
    return error;
}

// The invariants every decomposition keeps: decreasing non-negative values, the sign rule, the
// orthogonal V (and U for m ≥ n) and the reconstruction of A.
void ExpectValidDecomposition(SVD<double> const& svd, Matrix<double> const& A, double tolerance)
{
    unsigned long const m = A.GetNumRows();
    unsigned long const n = A.GetNumColumns();
    // The shape checks are fatal because the loops below index by m and n. A failure leaves this
    // helper only; the calling test goes on.
    ASSERT_EQ(svd.GetU().GetNumRows(), m);
    ASSERT_EQ(svd.GetU().GetNumColumns(), n);
    ASSERT_EQ(svd.GetV().GetNumRows(), n);
    ASSERT_EQ(svd.GetV().GetNumColumns(), n);
    ASSERT_EQ(svd.GetW().Size(), n);
    EXPECT_TRUE(svd.HasConverged());
    for (unsigned long k = 0; k < n; ++k)
    {
        EXPECT_GE(svd.GetW()[k], 0.0);
        if (k > 0)
        {
            EXPECT_GE(svd.GetW()[k - 1], svd.GetW()[k]);
        }
        unsigned long negatives = 0;
        for (unsigned long i = 0; i < m; ++i)
            negatives += svd.GetU()(i, k) < 0;
        for (unsigned long j = 0; j < n; ++j)
            negatives += svd.GetV()(j, k) < 0;
        // The same integer half as in the sorting step: a pair with exactly half of its elements
        // negative is left alone.
        EXPECT_LE(negatives, (m + n) / 2) << "column " << k;
    }
    // The floor of 1 makes the tolerance absolute for small matrices; a zero matrix would
    // otherwise allow no error at all.
    double const scale = std::max(MaxMagnitude(A), 1.0);
    Matrix<double> const difference = Reconstruct(svd) - A;
    EXPECT_LE(MaxMagnitude(difference), tolerance * scale);
    EXPECT_LE(OrthogonalityError(svd.GetV()), tolerance);
    // With m < n, U has more columns than rows, and n columns of length m cannot all be
    // orthonormal.
    if (m >= n)
    {
        EXPECT_LE(OrthogonalityError(svd.GetU()), tolerance);
    }
}

TEST(SVD, SmallExamples)
{
    struct Case
    {
        unsigned long m, n;
        std::vector<double> a;
        std::vector<double> w;
    };
    // For the 3 × 2 case AᵀA is (2 1; 1 2) with eigenvalues 3 and 1, hence √3 and 1. The 2 × 3
    // case is its transpose and adds one zero value.
    Case const cases[] = {
        {2, 2, {3, 0, 0, -4}, {4, 3}},
        {2, 2, {1, 2, 3, 4}, {5.464985704219045, 0.3659661906262578}},
        {3, 2, {1, 0, 0, 1, 1, 1}, {std::sqrt(3.0), 1}},
        {2, 2, {2, 0, 0, 0}, {2, 0}},
        {1, 1, {-5}, {5}},
        {2, 3, {1, 0, 1, 0, 1, 1}, {std::sqrt(3.0), 1, 0}},
    };
    for (Case const& c : cases)
    {
        Matrix<double> const A = SvdMatrix(c.m, c.n, c.a);
        SVD<double> const svd(A);
        SCOPED_TRACE(::testing::PrintToString(c.a));
        for (unsigned long k = 0; k < c.n; ++k)
            EXPECT_NEAR(svd.GetW()[k], c.w[k], 1e-14);
        ExpectValidDecomposition(svd, A, 1e-14);
    }
}

TEST(SVD, NegativeDiagonalIsCarriedByV)
{
    // The reflections give w = (−3, 4) before convergence; making −3 positive negates V's
    // column, and sorting swaps the pair. Two negatives in a pair of four do not flip it.
    SVD<double> const svd(SvdMatrix(2, 2, {3, 0, 0, -4}));
    EXPECT_EQ(svd.GetW()[0], 4.0);
    EXPECT_EQ(svd.GetW()[1], 3.0);
    // Elements are listed row by row: the first columns are (0, −1) in U and (0, 1) in V, and
    // 4·(−1)·1 gives back the −4 of the input.
    EXPECT_EQ(std::vector<double>(svd.GetU().GetElements().begin(), svd.GetU().GetElements().end()),
              (std::vector<double>{0, -1, -1, 0}));
    EXPECT_EQ(std::vector<double>(svd.GetV().GetElements().begin(), svd.GetV().GetElements().end()),
              (std::vector<double>{0, -1, 1, 0}));
}

TEST(SVD, Threshold)
{
    SVD<double> const svd(SvdMatrix(2, 2, {2, 0, 0, 0}));
    // m + n + 1 = 5 and w[0] = 2, so the threshold is √5·2⁻⁵², about 4.965e-16.
    EXPECT_DOUBLE_EQ(svd.GetThreshold(), 0.5 * std::sqrt(5.0) * 2 * std::ldexp(1.0, -52));
    EXPECT_NEAR(svd.GetThreshold(), 4.965e-16, 1e-19);

    SVD<double> const zero(Matrix<double>(3, 2));
    EXPECT_EQ(zero.GetThreshold(), 0.0);
    EXPECT_EQ(zero.GetW()[0], 0.0);
    EXPECT_EQ(zero.GetW()[1], 0.0);
}

TEST(SVD, EmptyShapes)
{
    // Without rows there are still n singular values, all zero; without columns there are none,
    // and the threshold keeps its initial 0.
    for (auto [m, n] : {std::pair{0ul, 0ul}, {0ul, 3ul}, {3ul, 0ul}})
    {
        SVD<double> const svd{Matrix<double>(m, n)};
        EXPECT_EQ(svd.GetW().Size(), n);
        EXPECT_EQ(svd.GetU().GetNumRows(), m);
        EXPECT_EQ(svd.GetV().GetNumRows(), n);
        EXPECT_EQ(svd.GetThreshold(), 0.0);
        for (double w : svd.GetW())
            EXPECT_EQ(w, 0.0);
    }
}

TEST(SVD, NonFiniteInputEnds)
{
    Matrix<double> A = SvdMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10});
    A(1, 1) = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so no element passes as negligible and only the sweep limit
    // lets the constructor return.
    SVD<double> const svd(A);
    EXPECT_EQ(svd.GetW().Size(), 3u);
    // No sweep can make NaNs converge: after 30 of them the decomposition gives up.
    EXPECT_FALSE(svd.HasConverged());
}

TEST(SVD, MatchesNumpy)
{
    for (auto const& c : zsp::testing::LoadDecompositionCases("svd"))
    {
        SCOPED_TRACE(c.name);
        Matrix<double> const A = SvdMatrix(c.m, c.n, c.lines[0]);
        SVD<double> const svd(A);
        std::vector<double> const& expected = c.lines[1];
        double const largest = expected[0];
        for (unsigned long k = 0; k < c.n; ++k)
        {
            // The reference may list fewer than n values for a wide matrix; the remaining ones
            // must be zero.
            double const reference = k < expected.size() ? expected[k] : 0.0;
            // The tolerance is relative to the largest value, since small singular values are only
            // accurate to that scale.
            EXPECT_NEAR(svd.GetW()[k], reference, 1e-13 * largest) << "value " << k;
        }
        ExpectValidDecomposition(svd, A, 1e-12);
    }
}

} // namespace
