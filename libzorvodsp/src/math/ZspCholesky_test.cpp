/*
 * Checks the factor and the solver on small matrices worked out by hand, then inputs that must
 * clear the flag, then a right-hand side of the wrong height. Matrices go in and come out as flat
 * row-by-row lists through Make and Values.
 */
#include "math/ZspCholesky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zsp::Cholesky;
using zsp::Matrix;

namespace
{

Matrix<double> Make(unsigned long rows, unsigned long columns, std::vector<double> const& values)
{
    Matrix<double> m(rows, columns);
    // The list's length drives the loop, so it must not exceed rows · columns; an empty list
    // leaves the matrix as constructed.
    for (unsigned long k = 0; k < values.size(); ++k)
        m.GetElements()[k] = values[k];
    return m;
}

std::vector<double> Values(Matrix<double> const& m)
{
    return {m.GetElements().begin(), m.GetElements().end()};
}

} // namespace

TEST(Cholesky, FactorAndSolveOfAPositiveDefiniteMatrix)
{
    Cholesky<double> const c(Make(2, 2, {4, 2, 2, 3}));
    ASSERT_TRUE(c.IsSymmetricPositiveDefinite());
    EXPECT_EQ(Values(c.GetL()), (std::vector<double>{2, 0, 1, std::sqrt(2.0)}));

    Matrix<double> X;
    // Column 0 of B is (2, 1): forward substitution gives 2 / 2 = 1 and (1 − 1) / √2 = 0, back
    // substitution gives 0 and then 1 / 2 = 0.5.
    c.Solve(X, Make(2, 2, {2, 6, 1, 5}));
    std::vector<double> const expected{0.5, 1, 0, 1};
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_NEAR(X.GetElements()[i], expected[i], 1e-15) << i;

    // 3 × 3 with L = ((1, 0, 0), (2, 3, 0), (−1, 1, 2)): A = L·Lᵀ, A·(1, −1, 2)ᵀ = (−3, −9, 10)ᵀ.
    Cholesky<double> const c3(Make(3, 3, {1, 2, -1, 2, 13, 1, -1, 1, 6}));
    ASSERT_TRUE(c3.IsSymmetricPositiveDefinite());
    EXPECT_EQ(Values(c3.GetL()), (std::vector<double>{1, 0, 0, 2, 3, 0, -1, 1, 2}));
    c3.Solve(X, Make(3, 1, {-3, -9, 10}));
    EXPECT_EQ(Values(X), (std::vector<double>{1, -1, 2}));
}

TEST(Cholesky, RejectsWhatIsNotExactlySymmetricPositiveDefinite)
{
    struct Case
    {
        char const* what;
        Matrix<double> A;
    };
    // The second pivot is 1 − 1 = 0 for the semi-definite case and 1 − 4 = −3 for the indefinite
    // one; the zero diagonal already fails at the first pivot.
    Case const cases[] = {
        {"symmetric to within 4.4e-16", Make(2, 2, {4, 2, std::nextafter(2.0, 3.0), 3})},
        {"zero diagonal", Make(2, 2, {0, 1, 1, 0})},
        {"semi-definite", Make(2, 2, {1, 1, 1, 1})},
        {"indefinite", Make(2, 2, {1, 2, 2, 1})},
        {"not square", Make(2, 3, {1, 0, 0, 0, 1, 0})},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Cholesky<double>(c.A).IsSymmetricPositiveDefinite());
    }
    EXPECT_EQ(Cholesky<double>(Make(2, 3, {})).GetL().GetNumElements(), 0u);
}

TEST(Cholesky, RightHandSideOfAnotherRowCountGivesAnEmptyResult)
{
    Cholesky<double> const c(Make(2, 2, {4, 2, 2, 3}));
    // Starting at 2 × 2 shows that Solve really empties X.
    Matrix<double> X(2, 2);
    c.Solve(X, Matrix<double>(3, 1));
    EXPECT_EQ(X.GetNumRows() + X.GetNumColumns() + X.GetNumElements(), 0u);
}
