/*
 * Checks the filter design maths against small systems whose answers can be worked out by hand.
 * Matrices are built from row-by-row literals by DesignMatrix and compared by ExpectMatrixNear,
 * which looks at the shape before the elements. The inputs are picked to steer the code down the
 * different solver routes, through conjugate pairing into second-order sections, and from zeros,
 * poles and gain into state-space blocks and back. Refusals are tested along with results,
 * including what an output still holds after one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/ZorvoDspLinearSolvers.h"
#include "design/ZorvoDspSecondOrderSections.h"
#include "design/ZorvoDspStateSpace.h"

namespace legacy {
namespace zorvodsp {
namespace {

// Element k goes to linear index k, row by row: {1, 2, 3, 4} as a 2 x 2 puts 2 at row 0, column 1.
// The list must hold at least rows * columns values, since that many are read.
Matrix<float> DesignMatrix(uint32_t rows, uint32_t columns, std::vector<float> values) {
    Matrix<float> m(rows, columns);
    for (uint32_t k = 0; k < rows * columns; ++k) m[k] = values[k];
    return m;
}

// A failed ASSERT returns from this helper only, so the calling test goes on to its next check.
// The shape is asserted first because the loop's indices are valid only for a matrix of that size.
void ExpectMatrixNear(const Matrix<float>& m, uint32_t rows, uint32_t columns, std::vector<float> expected,
                      float tol) {
    ASSERT_EQ(m.GetNumRows(), rows);
    ASSERT_EQ(m.GetNumColumns(), columns);
    for (uint32_t k = 0; k < rows * columns; ++k) EXPECT_NEAR(m[k], expected[k], tol) << "element " << k;
}

TEST(LegacyLinearSolvers, EachBranchSolvesItsCase) {
    struct Case {
        const char* name;
        uint32_t rows, columns;
        std::vector<float> a;
        uint32_t rhsColumns;
        std::vector<float> b;
        std::vector<float> x;
    };
    // [0, 1; 1, 0] is symmetric with no negative diagonal entry, but its first Cholesky pivot is
    // 0, so it falls through to Gauss-Jordan. The least squares row has the normal equations [2,
    // 1; 1, 2] x = [1, 1], hence 1/3 twice. The 3x3 row has a 0 in its corner, which elimination
    // without a pivot search would divide by.
    const Case cases[] = {
        {"diagonal", 2, 2, {2, 0, 0, 4}, 1, {1, 1}, {0.5f, 0.25f}},
        {"cholesky", 2, 2, {4, 2, 2, 3}, 1, {1, 1}, {0.125f, 0.25f}},
        {"symmetric, zero diagonal", 2, 2, {0, 1, 1, 0}, 1, {1, 2}, {2, 1}},
        {"inverse", 2, 2, {1, 2, 3, 4}, 2, {1, 0, 0, 1}, {-2, 1, 1.5f, -0.5f}},
        {"least squares", 3, 2, {1, 0, 0, 1, 1, 1}, 1, {1, 1, 0}, {1.0f / 3, 1.0f / 3}},
        {"3x3 full pivoting", 3, 3, {0, 2, 1, 1, 0, 0, 3, 1, 5}, 1, {3, 1, 9}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix<float> x;
        EXPECT_TRUE(MLDivide::Process(x, DesignMatrix(c.rows, c.columns, c.a),
                                      DesignMatrix(c.rows, c.rhsColumns, c.b)));
        // X has as many rows as A has columns, so the 3 x 2 case yields a 2 x 1 answer.
        ExpectMatrixNear(x, c.columns, c.rhsColumns, c.x, 2e-6f);
    }
}

TEST(LegacyLinearSolvers, SingularSystemsStayFiniteAndDivisionsAgree) {
    Matrix<float> x;
    // Cholesky loses positive definiteness at the second pivot, 1 - 1 = 0, and Gauss-Jordan then
    // uses 0 as the reciprocal of its zero pivot, which ends in [0, 2]. The system has no exact
    // solution, so only finiteness is checked.
    EXPECT_TRUE(MLDivide::Process(x, DesignMatrix(2, 2, {1, 1, 1, 1}), DesignMatrix(2, 1, {1, 2})));
    for (uint32_t k = 0; k < x.GetNumElements(); ++k) EXPECT_TRUE(std::isfinite(x[k]));

    // [1, 2] / [1, 2; 3, 4] = [1, 2] inv(A) = [1, 0].
    EXPECT_TRUE(MatrixRightDivision(x, DesignMatrix(1, 2, {1, 2}), DesignMatrix(2, 2, {1, 2, 3, 4})));
    ExpectMatrixNear(x, 1, 2, {1, 0}, 2e-6f);
    EXPECT_TRUE(MatrixInverse(x, DesignMatrix(2, 2, {1, 2, 3, 4})));
    ExpectMatrixNear(x, 2, 2, {-2, 1, 1.5f, -0.5f}, 2e-6f);

    // A Cholesky solve with a right-hand side of the wrong height gives nothing.
    const Cholesky factor(DesignMatrix(2, 2, {4, 2, 2, 3}));
    EXPECT_TRUE(factor.IsSymmetricPositiveDefinite());
    // x still holds the 2 x 2 inverse from above, so an empty result shows that Solve cleared it.
    factor.Solve(x, DesignMatrix(3, 1, {1, 1, 1}));
    EXPECT_EQ(x.GetNumElements(), 0u);
    // The second pivot is 1 - 2 * 2 = -3, so the flag is false although the matrix is symmetric.
    EXPECT_FALSE(Cholesky(DesignMatrix(2, 2, {1, 2, 2, 1})).IsSymmetricPositiveDefinite());
}

TEST(LegacyLinearSolvers, Norms) {
    // Column sums of magnitudes are 4 and 6, row sums 3 and 7, and the squares add up to 30. The
    // minus sign matters: a signed sum of the second column would be 2.
    const Matrix<float> a = DesignMatrix(2, 2, {1, -2, 3, 4});
    EXPECT_FLOAT_EQ(Norm(a, 0), 6.0f);
    EXPECT_FLOAT_EQ(Norm(a, 2), 7.0f);
    EXPECT_FLOAT_EQ(Norm(a, 3), std::sqrt(30.0f));
    // Largest singular value: sqrt(15 + sqrt(125)).
    const float two = static_cast<float>(std::sqrt(15.0 + std::sqrt(125.0)));
    // A'A is [10, 10; 10, 20] with trace 30 and determinant 100, so its larger eigenvalue is 15 +
    // sqrt(225 - 100).
    EXPECT_NEAR(Norm(a, 1), two, 1e-5f);
    EXPECT_NEAR(Norm(a, 9), two, 1e-5f);
    EXPECT_EQ(Norm1(Matrix<float>()), 0.0f);
    EXPECT_EQ(NormInf(Matrix<float>()), 0.0f);
    EXPECT_EQ(Norm2(Matrix<float>()), 0.0f);
}

using DesignComplex = Complex<float>;

TEST(LegacyConjugatePairs, SortsAndRefuses) {
    std::vector<DesignComplex> out;
    // Couples come before real values, with the negative imaginary part first, and the real values
    // follow in rising order.
    ASSERT_TRUE(ComplexConjugatePairs::SortInto(out, {DesignComplex(1, 2), DesignComplex(3, 0), DesignComplex(1, -2), DesignComplex(-1, 0)}, 1e-6f));
    const std::vector<DesignComplex> expected = {DesignComplex(1, -2), DesignComplex(1, 2), DesignComplex(-1, 0), DesignComplex(3, 0)};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].re, expected[i].re);
        EXPECT_EQ(out[i].im, expected[i].im);
    }
    // Two couples of the same real part: the one with the larger imaginary parts first.
    ASSERT_TRUE(ComplexConjugatePairs::SortInto(out, {DesignComplex(0, 1), DesignComplex(0, -3), DesignComplex(0, 3), DesignComplex(0, -1)}, 1e-6f));
    EXPECT_EQ(out[0].im, -3.0f);
    EXPECT_EQ(out[1].im, 3.0f);
    EXPECT_EQ(out[2].im, -1.0f);

    // The real parts agree, but the imaginary parts 2 and 3 do not cancel. The next call fails
    // earlier, on an odd number of complex values.
    EXPECT_FALSE(ComplexConjugatePairs::SortInto(out, {DesignComplex(1, 2), DesignComplex(1, 3)}, 1e-6f));
    EXPECT_FALSE(ComplexConjugatePairs::SortInto(out, {DesignComplex(1, 2)}, 1e-6f));
    // An empty input returns before the output is cleared, so the old element stays.
    out = {DesignComplex(7, 7)};
    EXPECT_TRUE(ComplexConjugatePairs::SortInto(out, std::vector<DesignComplex>{}, 1e-6f));
    EXPECT_EQ(out.size(), 1u);
    // The in-place form swaps its result in only on success, so a refused list keeps its values.
    std::vector<DesignComplex> inPlace = {DesignComplex(1, 2), DesignComplex(1, 3)};
    EXPECT_FALSE(ComplexConjugatePairs::SortInto(inPlace, 1e-6f));
    EXPECT_EQ(inPlace[1].im, 3.0f);

    std::vector<DesignComplex> coefficients;
    const DesignComplex roots[] = {DesignComplex(1, 0), DesignComplex(2, 0), DesignComplex(3, 0)};
    // (x - 1)(x - 2)(x - 3) = x^3 - 6x^2 + 11x - 6, highest power first.
    Polynomial::PolynomialFromRoots(coefficients, roots, 3);
    const float poly[] = {1, -6, 11, -6};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(coefficients[static_cast<size_t>(i)].re, poly[i]);
}

TEST(LegacySecondOrderSections, RowsFollowThePoleOrder) {
    struct Case {
        const char* name;
        std::vector<DesignComplex> zeros, poles;
        float gain;
        uint32_t rows;
        std::vector<float> expected;
    };
    // The poles 0.9 +/- 0.1i lie about 0.094 from the unit circle and 0.5 +/- 0.5i about 0.293, so
    // the former fill the first row: 1, -1.8, 0.81 + 0.01 = 0.82. The gain scales the numerator of
    // the last row only, 3 * {1, -2, 1}.
    const Case cases[] = {
        {"two pairs", {DesignComplex(1, 0), DesignComplex(1, 0), DesignComplex(1, 0), DesignComplex(1, 0)}, {DesignComplex(0.9f, 0.1f), DesignComplex(0.9f, -0.1f), DesignComplex(0.5f, 0.5f), DesignComplex(0.5f, -0.5f)},
         3.0f, 2, {1, -2, 1, 1, -1.8f, 0.82f, 3, -6, 3, 1, -1, 0.5f}},
        {"pair and first order", {DesignComplex(-1, 0), DesignComplex(-1, 0), DesignComplex(-1, 0)}, {DesignComplex(0.5f, 0.5f), DesignComplex(0.5f, -0.5f), DesignComplex(0.2f, 0)}, 2.0f, 2,
         {1, 2, 1, 1, -1, 0.5f, 2, 2, 0, 1, -0.2f, 0}},
        {"nothing", {}, {}, 4.0f, 1, {4, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix<float> sections;
        ZeroPoleGainToSecondOrderSection converter;
        ASSERT_TRUE(converter.Process(sections, c.zeros.data(), static_cast<uint32_t>(c.zeros.size()), c.poles.data(),
                                      static_cast<uint32_t>(c.poles.size()), c.gain));
        ExpectMatrixNear(sections, c.rows, 6, c.expected, 1e-6f);
    }
    // The 2 x 2 shape is a marker: a refused conversion must not replace it with a six-column
    // matrix.
    Matrix<float> untouched(2, 2);
    const DesignComplex zeros[] = {DesignComplex(1, 0), DesignComplex(-1, 0)};
    const DesignComplex pole[] = {DesignComplex(0.5f, 0)};
    ZeroPoleGainToSecondOrderSection converter;
    EXPECT_FALSE(converter.Process(untouched, zeros, 2, pole, 1, 1.0f));
    EXPECT_EQ(untouched.GetNumRows(), 2u);
    // Imaginary parts 0.5 and 0.2 do not cancel under either tolerance that Process tries.
    const DesignComplex unpaired[] = {DesignComplex(0.5f, 0.5f), DesignComplex(0.5f, 0.2f)};
    EXPECT_FALSE(converter.Process(untouched, nullptr, 0, unpaired, 2, 1.0f));
}

TEST(LegacyStateSpace, BlocksFromZerosPolesAndGain) {
    Matrix<float> a, b, c;
    // d starts at a value that none of the checks expects, so finding 0 later proves that it was
    // written.
    float d = -1.0f;
    const DesignComplex realPole[] = {DesignComplex(-1, 0)};
    EXPECT_TRUE(ZeroPoleGainToStateSpace::Process(a, b, c, d, nullptr, 0, realPole, 1, 1.0f));
    ExpectMatrixNear(a, 1, 1, {-1}, 0);
    ExpectMatrixNear(b, 1, 1, {1}, 0);
    ExpectMatrixNear(c, 1, 1, {1}, 0);
    EXPECT_EQ(d, 0.0f);

    const DesignComplex pair[] = {DesignComplex(-0.5f, 0.5f), DesignComplex(-0.5f, -0.5f)};
    EXPECT_TRUE(ZeroPoleGainToStateSpace::Process(a, b, c, d, nullptr, 0, pair, 2, 2.0f));
    // The poles give s^2 + s + 0.5, and r is their modulus. The entries -r and r supply the term r
    // * r = 0.5, and C = 2 / r = 2 sqrt(2) makes C * r equal to the gain 2.
    const float r = std::sqrt(0.5f);
    ExpectMatrixNear(a, 2, 2, {-1, -r, r, 0}, 1e-6f);
    ExpectMatrixNear(b, 2, 1, {1, 0}, 1e-6f);
    ExpectMatrixNear(c, 1, 2, {0, 2 * std::sqrt(2.0f)}, 1e-6f);
    EXPECT_EQ(d, 0.0f);

    // Without poles there are no states, so the blocks left by the previous model must become
    // empty and D carries the gain alone.
    EXPECT_TRUE(ZeroPoleGainToStateSpace::Process(a, b, c, d, nullptr, 0, nullptr, 0, 5.0f));
    EXPECT_EQ(a.GetNumElements(), 0u);
    EXPECT_EQ(b.GetNumElements(), 0u);
    EXPECT_EQ(c.GetNumElements(), 0u);
    EXPECT_EQ(d, 5.0f);
}

TEST(LegacyStateSpace, TransmissionZerosAndGain) {
    std::vector<DesignComplex> zeros;
    float gain = 0.0f;
    // H(z) = 2z / (z - 0.5).
    DigitalFilterDesign::tzero(zeros, gain, DesignMatrix(1, 1, {0.5f}), DesignMatrix(1, 1, {1}),
                               DesignMatrix(1, 1, {1}), 2.0f);
    // D + CB / (z - 0.5) = 2 + 1 / (z - 0.5), so the gain is D and the zero sits at the origin.
    EXPECT_FLOAT_EQ(gain, 2.0f);
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_NEAR(zeros[0].re, 0.0f, 1e-6f);
    EXPECT_NEAR(zeros[0].im, 0.0f, 1e-6f);

    // The list still holds the zero of the previous model, which this call must remove.
    DigitalFilterDesign::tzero(zeros, gain, Matrix<float>(), Matrix<float>(), Matrix<float>(), 3.0f);
    EXPECT_TRUE(zeros.empty());
    EXPECT_EQ(gain, 3.0f);

    // Models built from zeros, poles and gain give the gain (and the zeros) back, whatever
    // their relative degree.
    struct Case {
        std::vector<DesignComplex> zeros, poles;
        float gain;
    };
    // The relative degrees are 2, 1, 2 and 5. Poles outnumber zeros in each row, so D is 0 and the
    // gain has to be recovered from A, B and C.
    const Case cases[] = {
        {{}, {DesignComplex(0.5f, 0), DesignComplex(0.25f, 0)}, 3.0f},
        {{DesignComplex(0.3f, 0)}, {DesignComplex(0.5f, 0), DesignComplex(0.25f, 0)}, 3.0f},
        {{DesignComplex(0.3f, 0)}, {DesignComplex(0.5f, 0.4f), DesignComplex(0.5f, -0.4f), DesignComplex(-0.2f, 0)}, -1.5f},
        {{}, {DesignComplex(0.5f, 0.4f), DesignComplex(0.5f, -0.4f), DesignComplex(-0.2f, 0), DesignComplex(0.1f, 0.1f), DesignComplex(0.1f, -0.1f)}, 0.75f},
    };
    for (const Case& k : cases) {
        Matrix<float> a, b, c;
        float d = 0.0f;
        ZeroPoleGainToStateSpace::Process(a, b, c, d, k.zeros.data(), static_cast<uint32_t>(k.zeros.size()),
                                          k.poles.data(), static_cast<uint32_t>(k.poles.size()), k.gain);
        DigitalFilterDesign::tzero(zeros, gain, a, b, c, d);
        // The tolerance scales with the gain, and fabs keeps it positive for the gain of -1.5.
        EXPECT_NEAR(gain, k.gain, 1e-5f * std::fabs(k.gain));
        ASSERT_EQ(zeros.size(), k.zeros.size());
        for (size_t i = 0; i < zeros.size(); ++i) EXPECT_NEAR(zeros[i].re, k.zeros[i].re, 1e-4f);
    }
}

}  // namespace
}  // namespace zorvodsp
}  // namespace legacy
