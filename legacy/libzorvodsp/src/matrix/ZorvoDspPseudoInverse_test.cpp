/*
 * Tests the decomposition in two ways: against stored reference cases, and against small matrices
 * whose answers can be worked out by hand. Both build their input with fromValues and reach the
 * result through Matrix<float>::PseudoInverse, while a solver made directly exposes the singular
 * values, the factors and the default threshold.
 */
#include "matrix/ZorvoDspPseudoInverse.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/ZorvoDspPinvFixture_test.h"

namespace legacy::zorvodsp {
namespace {

// Values are given row by row and must not outnumber rows * columns, because each is written to
// its own index.
Matrix<float> fromValues(int rows, int columns, const std::vector<float>& values) {
    Matrix<float> m(static_cast<uint32_t>(rows), static_cast<uint32_t>(columns));
    for (size_t k = 0; k < values.size(); ++k) m[static_cast<uint32_t>(k)] = values[k];
    return m;
}

TEST(LegacyPseudoInverse, AgainstLapackFixtures) {
    for (const auto& c : pinvfixture::Cases()) {
        SCOPED_TRACE(c.name);
        const Matrix<float> a = fromValues(c.rows, c.columns, c.matrix);
        const PseudoInverseSolver solver(a);
        EXPECT_TRUE(solver.Converged());
        const auto& w = solver.GetSingularValues();
        // An ASSERT, because the loops below index by this size.
        ASSERT_EQ(w.size(), static_cast<size_t>(c.columns));
        for (size_t i = 0; i < w.size(); ++i) {
            // The tolerance is relative to the largest singular value, as rounding errors scale
            // with the norm of the matrix and not with each value.
            EXPECT_NEAR(w[i], c.singular[i], 1e-5 * c.singular[0]) << i;
            if (i > 0) {
                EXPECT_GE(w[i - 1], w[i]);
            }
        }
        // Sign rule: no pair of columns with a majority of negative entries.
        for (int k = 0; k < c.columns; ++k) {
            int negative = 0;
            for (int i = 0; i < c.rows; ++i) negative += solver.GetU()(static_cast<uint32_t>(i), static_cast<uint32_t>(k)) < 0.0f;
            for (int j = 0; j < c.columns; ++j) negative += solver.GetV()(static_cast<uint32_t>(j), static_cast<uint32_t>(k)) < 0.0f;
            // The same integer halving as in reorder, so a column pair at exactly the limit
            // passes.
            EXPECT_LE(negative, (c.rows + c.columns) / 2) << k;
        }
        const Matrix<float> p = Matrix<float>::PseudoInverse(a, c.threshold);
        ASSERT_EQ(p.GetNumRows(), static_cast<uint32_t>(c.columns));
        ASSERT_EQ(p.GetNumColumns(), static_cast<uint32_t>(c.rows));
        // The largest expected entry sets the scale, so entries near zero are not held to a
        // relative error of their own.
        double largest = 0.0;
        for (double v : c.pseudoInverse) largest = std::max(largest, std::fabs(v));
        for (uint32_t k = 0; k < p.GetNumElements(); ++k)
            EXPECT_NEAR(p[k], c.pseudoInverse[k], 1e-4 * largest) << k;
    }
}

TEST(LegacyPseudoInverse, ClosedForms) {
    // Singular: diag(1, 0) is its own pseudo-inverse.
    const Matrix<float> p = Matrix<float>::PseudoInverse(fromValues(2, 2, {1, 0, 0, 0}), -1.0f);
    // The singular values are 1 and 0; the zero is not above the default threshold, so its
    // reciprocal is never formed.
    EXPECT_EQ(p.GetData(), (std::vector<float>{1, 0, 0, 0}));

    // Invertible: the inverse of [[4, 7], [2, 6]] is [[0.6, -0.7], [-0.2, 0.4]].
    const Matrix<float> inverse = Matrix<float>::PseudoInverse(fromValues(2, 2, {4, 7, 2, 6}), -1.0f);
    // The determinant is 4 * 6 - 7 * 2 = 10, which gives 6/10, -7/10, -2/10 and 4/10.
    const float expected[] = {0.6f, -0.7f, -0.2f, 0.4f};
    for (uint32_t k = 0; k < 4; ++k) EXPECT_NEAR(inverse[k], expected[k], 1e-6f);

    // A threshold above every singular value: zeros, n x m.
    const Matrix<float> tall = fromValues(3, 2, {1, 2, 3, 4, 5, 7});
    // The squares of the entries sum to 104, so no singular value exceeds about 10.2.
    const Matrix<float> zero = Matrix<float>::PseudoInverse(tall, 100.0f);
    EXPECT_EQ(zero.GetNumRows(), 2u);
    EXPECT_EQ(zero.GetData(), std::vector<float>(6, 0.0f));
    // P A = I for independent columns; a negative or NaN threshold is the default.
    for (float threshold : {-1.0f, NAN}) {
        // A 2 x 3 result times the 3 x 2 matrix, so the identity is 2 x 2.
        const Matrix<float> left = Matrix<float>::PseudoInverse(tall, threshold).Multiply(tall);
        for (uint32_t r = 0; r < 2; ++r)
            for (uint32_t c = 0; c < 2; ++c) EXPECT_NEAR(left(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    }

    EXPECT_EQ(Hypot(0.0f, 0.0f), 0.0f);
    // Exact in float: the ratio is 0.75, the root 1.25, and 4 * 1.25 = 5.
    EXPECT_EQ(Hypot(3.0f, -4.0f), 5.0f);
    EXPECT_FLOAT_EQ(Hypot(3e30f, 4e30f), 5e30f);  // the squares alone would overflow
    const PseudoInverseSolver solver(tall);
    // The 6 under the root is m + n + 1 = 3 + 2 + 1.
    EXPECT_FLOAT_EQ(solver.GetDefaultThreshold(),
                    0.5f * std::sqrt(6.0f) * solver.GetSingularValues()[0] * 1.1920928955078125e-7f);
}

}  // namespace
}  // namespace legacy::zorvodsp
