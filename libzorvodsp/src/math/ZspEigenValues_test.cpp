/*
 * Runs both eigenvalue functions on matrices with known answers, on input they must refuse, and
 * against stored reference results. Eigenvectors are fixed only up to a complex factor, so the
 * tests compare defining relations, magnitudes or alignment rather than raw components. Outputs
 * that start empty or hold marker contents reveal whether a call wrote to them.
 */
#include "math/ZspEigenValues.h"

#include "common/ZspExceptions.h"
#include "math/ZspDecompositionFixture_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{

using zsp::Complex;
using zsp::ComplexArray;
using zsp::Matrix;
using zsp::MatrixComplex;
using zsp::lapack::ComputeEigenValues;
using zsp::lapack::ComputeEigenValuesAndVectors;

using C = std::complex<double>;

// Complex has no arithmetic members, so the tests calculate in std::complex.
C ToStd(Complex<double> const& z) { return {z.re, z.im}; }

Matrix<double> MakeMatrix(unsigned long n, std::vector<double> const& values)
{
    Matrix<double> m(n, n);
    // The values are given row by row. The copy has no bounds check, so there must be no more than
    // n² of them.
    std::copy(values.begin(), values.end(), m.Data());
    return m;
}

TEST(EigenValues, RotationGivesConjugatePairPositiveFirst)
{
    // The characteristic polynomial is λ² + 1, hence the eigenvalues i and −i.
    Matrix<double> const A = MakeMatrix(2, {0, -1, 1, 0});
    ComplexArray<double> values;
    MatrixComplex<double> left;
    MatrixComplex<double> right;
    ASSERT_TRUE(ComputeEigenValuesAndVectors(left, right, values, A, true, true));
    ASSERT_EQ(values.Size(), 2u);
    EXPECT_NEAR(values[0].re, 0, 1e-15);
    EXPECT_DOUBLE_EQ(values[0].im, 1);
    EXPECT_NEAR(values[1].re, 0, 1e-15);
    EXPECT_DOUBLE_EQ(values[1].im, -1);
    // The two columns of each side are conjugates of each other.
    for (MatrixComplex<double> const* vectors : {&left, &right})
    {
        ASSERT_EQ(vectors->GetNumRows(), 2u);
        ASSERT_EQ(vectors->GetNumColumns(), 2u);
        for (unsigned long j = 0; j < 2; ++j)
        {
            // Exact equality is right here: both columns are unpacked from the same two real
            // columns, with only the sign of the imaginary part changed.
            EXPECT_EQ((*vectors)(j, 1).re, (*vectors)(j, 0).re);
            EXPECT_EQ((*vectors)(j, 1).im, -(*vectors)(j, 0).im);
        }
    }
    // A·v = λ·v for the first right vector.
    for (unsigned long i = 0; i < 2; ++i)
    {
        C const lhs = A(i, 0) * ToStd(right(0, 0)) + A(i, 1) * ToStd(right(1, 0));
        C const rhs = ToStd(values[0]) * ToStd(right(i, 0));
        EXPECT_NEAR(std::abs(lhs - rhs), 0, 1e-15);
    }
}

TEST(EigenValues, DiagonalGivesRealValuesAndVectors)
{
    ComplexArray<double> values;
    MatrixComplex<double> left;
    MatrixComplex<double> right;
    ASSERT_TRUE(ComputeEigenValuesAndVectors(left, right, values, MakeMatrix(2, {2, 0, 0, 3}), false, true));
    ASSERT_EQ(values.Size(), 2u);
    EXPECT_EQ(values[0], Complex<double>(2, 0));
    EXPECT_EQ(values[1], Complex<double>(3, 0));
    // The sign of a unit vector is arbitrary, so only the magnitude is compared.
    EXPECT_EQ(std::abs(right(0, 0).re), 1.0);
    EXPECT_EQ(std::abs(right(1, 1).re), 1.0);
    for (Complex<double> const& z : right.GetElements())
        EXPECT_EQ(z.im, 0.0);
    // Not asked for: untouched.
    EXPECT_TRUE(left.IsEmpty());
}

TEST(EigenValues, OnlyTheRequestedVectorsAreWritten)
{
    // The upper-left block gives the pair 1 ± 2i and the last diagonal entry gives 5, so unpacking
    // goes through both its pair branch and its real branch.
    Matrix<double> const A = MakeMatrix(3, {1, 2, 0, -2, 1, 0, 0, 0, 5});
    // A written output is 3 × 3, so it cannot compare equal to this 1 × 1 marker.
    MatrixComplex<double> const marker(1, 1);
    for (auto [wantLeft, wantRight] : {std::pair{true, false}, {false, true}, {false, false}})
    {
        MatrixComplex<double> left = marker;
        MatrixComplex<double> right = marker;
        ComplexArray<double> values;
        ASSERT_TRUE(ComputeEigenValuesAndVectors(left, right, values, A, wantLeft, wantRight));
        EXPECT_EQ(values.Size(), 3u);
        EXPECT_EQ(left == marker, !wantLeft);
        EXPECT_EQ(right == marker, !wantRight);
        EXPECT_EQ(left.GetNumRows(), wantLeft ? 3u : 1u);
        EXPECT_EQ(right.GetNumRows(), wantRight ? 3u : 1u);
    }
}

TEST(EigenValues, CompanionMatrixGivesPolynomialRoots)
{
    // (x − 1)(x − 2)(x − 3)(x + 4) = x⁴ − 2x³ − 13x² + 38x − 24
    double const p[] = {1, -2, -13, 38, -24};
    Matrix<double> companion;
    // Coefficients run from the highest power down; five of them give a 4 × 4 matrix and so four
    // roots.
    Matrix<double>::Companion(companion, p, 5);
    ComplexArray<double> roots;
    ASSERT_TRUE(ComputeEigenValues(roots, companion));
    ASSERT_EQ(roots.Size(), 4u);
    std::vector<double> real;
    for (Complex<double> const& r : roots)
    {
        EXPECT_NEAR(r.im, 0, 1e-12);
        real.push_back(r.re);
    }
    // The order of distinct real eigenvalues is not part of the contract, so they are sorted
    // before comparing.
    std::sort(real.begin(), real.end());
    std::vector<double> const expected = {-4, 1, 2, 3};
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_NEAR(real[i], expected[i], 1e-12);

    // x² + 1: ±i, the positive one first.
    double const q[] = {1, 0, 1};
    // Reusing both objects also checks that they shrink, from 4 × 4 to 2 × 2 and from four roots
    // to two.
    Matrix<double>::Companion(companion, q, 3);
    ASSERT_TRUE(ComputeEigenValues(roots, companion));
    ASSERT_EQ(roots.Size(), 2u);
    EXPECT_NEAR(std::abs(ToStd(roots[0]) - C(0, 1)), 0, 1e-15);
    EXPECT_NEAR(std::abs(ToStd(roots[1]) - C(0, -1)), 0, 1e-15);
}

TEST(EigenValues, EmptyMatrixIsRefusedWithOutputsUntouched)
{
    ComplexArray<double> values(2);
    // A recognisable value tells an untouched array from one that was cleared or refilled at the
    // same size.
    values[0] = Complex<double>(7, 7);
    MatrixComplex<double> left(1, 1);
    MatrixComplex<double> right(1, 1);
    EXPECT_FALSE(ComputeEigenValues(values, Matrix<double>()));
    EXPECT_FALSE(ComputeEigenValuesAndVectors(left, right, values, Matrix<double>(), true, true));
    EXPECT_EQ(values.Size(), 2u);
    EXPECT_EQ(values[0], Complex<double>(7, 7));
    EXPECT_EQ(left.GetNumRows(), 1u);
    EXPECT_EQ(right.GetNumRows(), 1u);
}

TEST(EigenValues, NonSquareMatrixThrows)
{
    ComplexArray<double> values;
    // The shapes 0 × 4 and 1 × 0 hold no elements but must still throw: the squareness check comes
    // before the early return for an empty matrix.
    for (auto [m, n] : {std::pair{2ul, 3ul}, {3ul, 2ul}, {0ul, 4ul}, {1ul, 0ul}})
    {
        try
        {
            ComputeEigenValues(values, Matrix<double>(m, n));
            // Reached only when nothing was thrown. It does not end the test, so the remaining
            // shapes are still tried.
            ADD_FAILURE() << "no exception for " << m << " x " << n;
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_EQ(std::string(e.what()), "eigen decomposition of a non-square matrix (" +
                                                 std::to_string(m) + " x " + std::to_string(n) + ")");
        }
    }
    EXPECT_TRUE(values.IsEmpty());
}

TEST(EigenValues, NonFiniteInputIsRefused)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        Matrix<double> A = MakeMatrix(3, {1, 2, 3, 4, 5, 6, 7, 8, 10});
        // One bad element is enough. It is found before any output is resized, which is why all
        // three are still empty below.
        A(2, 0) = bad;
        ComplexArray<double> values;
        MatrixComplex<double> left;
        MatrixComplex<double> right;
        EXPECT_FALSE(ComputeEigenValuesAndVectors(left, right, values, A, true, true));
        EXPECT_FALSE(ComputeEigenValues(values, A));
        EXPECT_TRUE(values.IsEmpty());
        EXPECT_TRUE(left.IsEmpty());
        EXPECT_TRUE(right.IsEmpty());
    }
}

// Largest |⟨a, b⟩| over unit vectors is 1 exactly when they differ by a complex factor.
double Alignment(MatrixComplex<double> const& M, unsigned long column, std::vector<C> const& reference,
                 unsigned long referenceColumn, unsigned long n)
{
    C dot = 0;
    double norm = 0;
    for (unsigned long i = 0; i < n; ++i)
    {
        // The reference is stored row by row, so its column is read with a stride of n. A computed
        // vector equal to i times a unit reference gives dot = i, whose modulus is 1.
        dot += std::conj(reference[i * n + referenceColumn]) * ToStd(M(i, column));
        norm += std::norm(ToStd(M(i, column)));
    }
    // Only the computed column is normalised; the reference column is taken to have unit length
    // already.
    return std::abs(dot) / std::sqrt(norm);
}

TEST(EigenValues, MatchScipy)
{
    for (auto const& c : zsp::testing::LoadDecompositionCases("eig"))
    {
        SCOPED_TRACE(c.name);
        unsigned long const n = c.n;
        Matrix<double> const A = MakeMatrix(n, c.lines[0]);
        std::vector<C> expectedValues;
        for (Complex<double> const& z : c.ComplexLine(1))
            expectedValues.push_back(ToStd(z));
        // The fixture lists right vectors before left ones, the reverse of the order of the call's
        // output arguments.
        std::vector<C> expectedRight;
        for (Complex<double> const& z : c.ComplexLine(2))
            expectedRight.push_back(ToStd(z));
        std::vector<C> expectedLeft;
        for (Complex<double> const& z : c.ComplexLine(3))
            expectedLeft.push_back(ToStd(z));

        ComplexArray<double> values;
        MatrixComplex<double> left;
        MatrixComplex<double> right;
        ASSERT_TRUE(ComputeEigenValuesAndVectors(left, right, values, A, true, true));
        ASSERT_EQ(values.Size(), n);
        for (unsigned long u = 0; u < n; ++u)
        {
            // Pairs come positive imaginary part first.
            if (values[u].im > 0)
            {
                // Must stay fatal: the next lines read values[u + 1].
                ASSERT_LT(u + 1, n);
                EXPECT_EQ(values[u + 1].re, values[u].re);
                EXPECT_EQ(values[u + 1].im, -values[u].im);
            }
            // Each value is one of the reference's, with its vectors (distinct values here).
            unsigned long closest = 0;
            // The reference may list its eigenvalues in another order, so each computed one is
            // matched to the nearest. The index found also selects the reference vector columns,
            // which works only while the eigenvalues are well separated; with a repeated one, the
            // match could pick the wrong vector.
            for (unsigned long r = 1; r < n; ++r)
                if (std::abs(expectedValues[r] - ToStd(values[u])) <
                    std::abs(expectedValues[closest] - ToStd(values[u])))
                    closest = r;
            EXPECT_NEAR(std::abs(expectedValues[closest] - ToStd(values[u])), 0, 1e-12) << u;
            EXPECT_NEAR(Alignment(right, u, expectedRight, closest, n), 1, 1e-12) << u;
            EXPECT_NEAR(Alignment(left, u, expectedLeft, closest, n), 1, 1e-12) << u;
        }
    }
}

} // namespace
