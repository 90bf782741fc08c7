/*
 * Checks the eigensolver against fixture values and against small matrices whose answers are known
 * by hand. The fixture test runs both paths: eigenvalues are sorted into the fixtures' order
 * before they are compared, and eigenvectors are judged by how well they satisfy A v = lambda v,
 * since their scale is free. The remaining tests pin down result order, empty input, the two sort
 * helpers and what a failed iteration leaves behind.
 */
#include "matrix/ZorvoDspEigenDecomposition.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/ZorvoDspEigenFixture_test.h"

namespace legacy::zorvodsp {
namespace {

// Values are listed row by row, matching the matrix's storage order; the list must not be longer
// than n x n, as the index is not checked.
Matrix<float> fromRows(int n, const std::vector<float>& values) {
    Matrix<float> m(static_cast<uint32_t>(n), static_cast<uint32_t>(n));
    for (size_t k = 0; k < values.size(); ++k) m[static_cast<uint32_t>(k)] = values[k];
    return m;
}

// Real parts within 1e-4 count as equal, so rounding does not decide the order of a conjugate
// pair: (0.50001, 2) and (0.5, -2) come out with -2 first. The list is taken by value, so the
// caller's order stays as it was.
std::vector<Complex<float>> sortedByRealThenImaginary(std::vector<Complex<float>> values) {
    std::stable_sort(values.begin(), values.end(), [](const Complex<float>& x, const Complex<float>& y) {
        if (std::fabs(x.re - y.re) > 1e-4f) return x.re < y.re;
        return x.im < y.im;
    });
    return values;
}

// |A v - lambda v| / |v| for the column (or pair of columns) of an eigenvector.
double residual(const Matrix<float>& a, const Matrix<float>& vectors, int column, std::complex<double> lambda,
                int imaginaryColumn) {
    // The products and sums run in double, which keeps the check's own rounding far below the
    // float error it measures.
    const int n = static_cast<int>(a.GetNumRows());
    double error = 0.0, norm = 0.0;
    for (int i = 0; i < n; ++i) {
        std::complex<double> av = 0.0;
        for (int j = 0; j < n; ++j) {
            // A negative imaginaryColumn marks a real eigenvector; otherwise the vector is column
            // + i x imaginaryColumn.
            const std::complex<double> v(vectors(j, column), imaginaryColumn < 0 ? 0.0 : vectors(j, imaginaryColumn));
            av += static_cast<double>(a(i, j)) * v;
        }
        const std::complex<double> vi(vectors(i, column), imaginaryColumn < 0 ? 0.0 : vectors(i, imaginaryColumn));
        // std::norm is the squared magnitude, so the root is taken once, at the end.
        error += std::norm(av - lambda * vi);
        norm += std::norm(vi);
    }
    // Dividing by the vector's length removes its scale: doubling v quadruples both sums. An
    // all-zero column gives 0 / 0, a NaN, which fails the caller's less-than check.
    return std::sqrt(error / norm);
}

// The fixtures must list their values by ascending real part, then ascending imaginary part,
// because the comparison goes index by index.
TEST(LegacyEigen, AgainstLapackFixtures) {
    for (const auto& c : eigenfixture::Cases()) {
        SCOPED_TRACE(c.name);
        const Matrix<float> m = fromRows(c.n, c.matrix);
        std::vector<Complex<float>> values;
        // Asserted rather than expected, because the element checks below index into the result.
        ASSERT_TRUE(ComputeEigenvalues(values, m));
        const auto sorted = sortedByRealThenImaginary(values);
        ASSERT_EQ(sorted.size(), static_cast<size_t>(c.n));
        for (int k = 0; k < c.n; ++k) {
            EXPECT_NEAR(sorted[static_cast<size_t>(k)].re, c.re[static_cast<size_t>(k)], 2e-4) << k;
            EXPECT_NEAR(sorted[static_cast<size_t>(k)].im, c.im[static_cast<size_t>(k)], 2e-4) << k;
        }

        // The vector path: the same values, in descending real parts, each with its eigenvector.
        const EigenDecomposition full(m, false, true);
        ASSERT_TRUE(full.Succeeded());
        const auto& ordered = full.GetSortedEigenvalues();
        for (int k = 1; k < c.n; ++k) EXPECT_GE(ordered[static_cast<size_t>(k - 1)].re, ordered[static_cast<size_t>(k)].re);
        // The vector path returns descending real parts, so the values are sorted again to line up
        // with the fixture.
        const auto again = sortedByRealThenImaginary(ordered);
        for (int k = 0; k < c.n; ++k) EXPECT_NEAR(again[static_cast<size_t>(k)].re, c.re[static_cast<size_t>(k)], 2e-4);
        for (int k = 0; k < c.n; ++k) {
            const Complex<float> v = ordered[static_cast<size_t>(k)];
            // An imaginary part of exactly zero marks a real value with a single column. The
            // negative member of a pair enters neither branch, as the pair is tested once, at its
            // positive member.
            if (v.im == 0.0f) {
                EXPECT_LT(residual(m, full.GetEigenvectors(), k, {v.re, 0.0}, -1), 1e-4) << k;
            } else if (v.im > 0.0f) {
                // A conjugate pair: real and imaginary parts in two adjacent columns.
                ASSERT_LT(k + 1, c.n);
                // The two columns may form the vector of either member of the pair. For a real
                // matrix, conjugating both value and vector leaves the residual unchanged, so
                // trying both signs of the imaginary part accepts either convention.
                const double forward = residual(m, full.GetEigenvectors(), k, {v.re, v.im}, k + 1);
                const double backward = residual(m, full.GetEigenvectors(), k, {v.re, -v.im}, k + 1);
                EXPECT_LT(std::min(forward, backward), 1e-4) << k;
            }
        }
    }
}

TEST(LegacyEigen, SmallCasesAndOrders) {
    // The starting entry shows that an empty matrix counts as success and clears old output.
    std::vector<Complex<float>> values{Complex<float>(9, 9)};
    EXPECT_TRUE(ComputeEigenvalues(values, Matrix<float>()));
    EXPECT_TRUE(values.empty());

    EXPECT_TRUE(ComputeEigenvalues(values, fromRows(1, {5.0f})));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].re, 5.0f);
    EXPECT_EQ(values[0].im, 0.0f);

    // x^2 + 1: -1j found at index 0, +1j at index 1.
    EXPECT_TRUE(ComputeEigenvalues(values, fromRows(2, {0.0f, -1.0f, 1.0f, 0.0f})));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0].re, 0.0f, 1e-6f);
    EXPECT_NEAR(values[0].im, -1.0f, 1e-6f);
    EXPECT_NEAR(values[1].im, 1.0f, 1e-6f);

    // A diagonal matrix keeps its values in place.
    EXPECT_TRUE(ComputeEigenvalues(values, fromRows(3, {2, 0, 0, 0, -1, 0, 0, 0, 7})));
    // The -1 in the middle shows that this path returns the values unsorted.
    EXPECT_EQ(values[0].re, 2.0f);
    EXPECT_EQ(values[1].re, -1.0f);
    EXPECT_EQ(values[2].re, 7.0f);

    // The vector path orders 1, 3, 2 as 3, 2, 1 with their vectors.
    const EigenDecomposition full(fromRows(3, {1, 0, 0, 0, 3, 0, 0, 0, 2}), false, true);
    ASSERT_TRUE(full.Succeeded());
    const auto& ordered = full.GetSortedEigenvalues();
    EXPECT_EQ(ordered[0].re, 3.0f);
    EXPECT_EQ(ordered[1].re, 2.0f);
    EXPECT_EQ(ordered[2].re, 1.0f);
    // Each column follows its value: 3 sits at index 1 of the diagonal, so column 0 has its one in
    // row 1; 2 sits at index 2 and 1 at index 0, which gives the other two positions.
    EXPECT_EQ(full.GetEigenvectors()(1, 0), 1.0f);
    EXPECT_EQ(full.GetEigenvectors()(2, 1), 1.0f);
    EXPECT_EQ(full.GetEigenvectors()(0, 2), 1.0f);

    // Neither values nor vectors: no result.
    EXPECT_FALSE(EigenDecomposition(fromRows(1, {5.0f}), false, false).Succeeded());

    // Imaginary parts 2, 5, -1 become 5, 2, -1. The keys are distinct, so the undefined order of
    // equal keys cannot affect the checks.
    std::vector<Complex<float>> list{{1, 2}, {-3, 5}, {2, -1}};
    SortByImaginaryDescending(list.data(), 3);
    EXPECT_EQ(list[0].im, 5.0f);
    EXPECT_EQ(list[2].im, -1.0f);
    SortByRealAscending(list.data(), 3);
    EXPECT_EQ(list[0].re, -3.0f);
    EXPECT_EQ(list[2].re, 2.0f);
}

TEST(LegacyEigen, NonFiniteInputFailsCleanly) {
    // NaN never deflates: the iteration gives up after 30 steps and the output stays as it was.
    std::vector<Complex<float>> values{Complex<float>(4, 4)};
    EXPECT_FALSE(ComputeEigenvalues(values, fromRows(3, {1, 2, 3, 4, NAN, 6, 7, 8, 9})));
    // Still one entry, not three or none: a failed call neither clears nor partly fills the
    // output.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].re, 4.0f);
}

}  // namespace
}  // namespace legacy::zorvodsp
