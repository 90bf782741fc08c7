/*
 * Checks the elimination on small matrices whose inverses and ranks can be worked out by hand. The
 * cases cover the joint inverse and solution, the pivot count of singular input, the effect of
 * non-finite elements and the size of the pivot bound. Two helpers convert between row-major value
 * lists and matrices.
 */
#include "math/ZspGaussJordan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using zsp::GaussJordan;
using zsp::Matrix;

namespace
{

// The values fill the matrix row by row; there must be no more of them than rows × columns.
Matrix<double> GaussJordanMatrix(unsigned long rows, unsigned long columns, std::vector<double> const& values)
{
    Matrix<double> m(rows, columns);
    for (unsigned long k = 0; k < values.size(); ++k)
        m.GetElements()[k] = values[k];
    return m;
}

std::vector<double> GaussJordanValues(Matrix<double> const& m)
{
    return {m.GetElements().begin(), m.GetElements().end()};
}

} // namespace

TEST(GaussJordan, InvertsAndSolvesTogether)
{
    // A = ((2, 1), (5, 3)), det 1: A⁻¹ = ((3, −1), (−5, 2)).
    Matrix<double> A = GaussJordanMatrix(2, 2, {2, 1, 5, 3});
    Matrix<double> B = GaussJordanMatrix(2, 2, {1, 0, 2, 1});
    EXPECT_EQ(GaussJordan<double>::GaussJordanElimination(A, B), 2u);
    std::vector<double> const inverse{3, -1, -5, 2};
    std::vector<double> const product{1, -1, -1, 2}; // A⁻¹·B
    for (unsigned long i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(A.GetElements()[i], inverse[i], 1e-14) << i;
        EXPECT_NEAR(B.GetElements()[i], product[i], 1e-14) << i;
    }

    // Pivots off the diagonal: the columns are unscrambled at the end.
    Matrix<double> P = GaussJordanMatrix(3, 3, {0, 0, 2, 4, 0, 0, 0, -8, 0});
    Matrix<double> none(3, 0);
    EXPECT_EQ(GaussJordan<double>::GaussJordanElimination(P, none), 3u);
    // −8 is taken first, then 4, then 2, with two row swaps on the way. The reciprocals are powers
    // of two, so the comparison can be exact.
    EXPECT_EQ(GaussJordanValues(P), (std::vector<double>{0, 0.25, 0, 0, 0, -0.125, 0.5, 0, 0}));
}

TEST(GaussJordan, CountsTheRegularPivots)
{
    struct Case
    {
        char const* what;
        Matrix<double> A;
        unsigned long rank;
    };
    // For the values 1 to 9 the bound is 10·ε·9, about 2e-14, which absorbs the rounding residue
    // left as third pivot. For the zero matrix the bound is 0, and the strict comparison still
    // counts nothing.
    Case const cases[] = {
        {"ones", GaussJordanMatrix(2, 2, {1, 1, 1, 1}), 1},
        {"zero", Matrix<double>(2, 2), 0},
        {"rank 2 of 3 with rounding", GaussJordanMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 2},
        {"rank 1 of 3", GaussJordanMatrix(3, 3, {1, 2, 3, 2, 4, 6, -1, -2, -3}), 1},
        {"upper triangle with a zero row", GaussJordanMatrix(3, 3, {2, 1, 1, 0, 3, 1, 0, 0, 0}), 2},
        {"regular", GaussJordanMatrix(3, 3, {2, 1, 1, 1, 3, 2, 1, 0, 0}), 3},
        {"empty", Matrix<double>(), 0},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The elimination overwrites its operands, so it works on a copy of the const case.
        Matrix<double> A = c.A;
        Matrix<double> B(A.GetNumRows(), 1);
        EXPECT_EQ(GaussJordan<double>::GaussJordanElimination(A, B), c.rank);
        for (double v : A.GetElements())
            EXPECT_TRUE(std::isfinite(v)); // a zero pivot scales by 0, never divides by it
    }
}

TEST(GaussJordan, NonFiniteValuesCountNoPivot)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf})
    {
        // One bad element makes the bound NaN, so even the finite pivots fail the comparison.
        Matrix<double> A = GaussJordanMatrix(2, 2, {1, 0, bad, 1});
        Matrix<double> B(2, 1);
        EXPECT_EQ(GaussJordan<double>::GaussJordanElimination(A, B), 0u) << bad;
    }
    EXPECT_TRUE(std::isnan(GaussJordan<double>::MaximumMagnitude(GaussJordanMatrix(1, 2, {1, inf}))));
    EXPECT_EQ(GaussJordan<double>::MaximumMagnitude(GaussJordanMatrix(1, 3, {1, -7, 3})), 7.0);
}

TEST(GaussJordan, PivotToleranceGrowsWithTheOrder)
{
    double const eps = std::numeric_limits<double>::epsilon();
    // Order 3 is below the floor of 10, while order 64 with scale 2 gives 64·2 = 128 ε.
    EXPECT_EQ(GaussJordan<double>::PivotTolerance(3, 1.0), 10 * eps);
    EXPECT_EQ(GaussJordan<double>::PivotTolerance(64, 2.0), 128 * eps);
}
