/*
 * Tests left division, inversion and right division through the public matrix functions, so the
 * choice of method is exercised along with the arithmetic. Hand-worked systems reach each solving
 * path, and further cases cover aliasing, mismatched sizes, singular or non-finite input and
 * nearly singular input. Reference systems loaded by the shared fixture check larger sets of
 * results. The returned flag and the values are checked separately, because a singular system
 * still produces values.
 */
#include "math/ZspMLDivide.h"

#include "math/ZspMatrix.h"
#include "math/ZspSolverFixture_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using zsp::Matrix;
using zsp::testing::NearlyEqual;

namespace
{

// Takes the values in row-major order, as they are read in the case tables.
Matrix<double> DivideMatrix(unsigned long rows, unsigned long columns, std::vector<double> const& values)
{
    Matrix<double> m(rows, columns);
    for (unsigned long k = 0; k < values.size(); ++k)
        m.GetElements()[k] = values[k];
    return m;
}

// Copies the elements out so that a whole matrix can be compared with a list in one expectation.
std::vector<double> DivideValues(Matrix<double> const& m)
{
    return {m.GetElements().begin(), m.GetElements().end()};
}

// Three loudspeaker directions (rows) in a plane through the listener, tilted out of the
// horizontal: the triplet matrix of a degenerate vector-base triangle.
Matrix<double> CoplanarDirections()
{
    double const tilt = 0.3;
    Matrix<double> m(3, 3);
    double const azimuths[] = {0.2, 1.9, 4.0};
    // Each row satisfies z·cos(tilt) = y·sin(tilt), so the last two columns are proportional and
    // the rank is 2. With these sines and cosines the last pivot may come out as a tiny residue
    // instead of an exact zero, which is the case the pivot bound exists for.
    for (unsigned long i = 0; i < 3; ++i)
    {
        m(i, 0) = std::cos(azimuths[i]);
        m(i, 1) = std::sin(azimuths[i]) * std::cos(tilt);
        m(i, 2) = std::sin(azimuths[i]) * std::sin(tilt);
    }
    return m;
}

} // namespace

// One system with its expected solution in row-major order; the shape of X follows from the column
// counts of A and B.
struct SolvedSystem
{
    char const* what;
    Matrix<double> A;
    Matrix<double> B;
    std::vector<double> X;
    double tolerance; // 0: exact
};

TEST(MatrixLeftDivision, SystemsOfEachPath)
{
    double const next2 = std::nextafter(2.0, 3.0); // symmetric to within 4.4e-16, not exactly
    // The tall system has the normal equations ((2, 1), (1, 2))·x = (5, 6), hence x = (4/3, 7/3).
    // The single equation x + 2y + 3z = 6 has many solutions; the expected one puts 6/3 = 2 on the
    // largest coefficient and leaves the others zero, so it is not the one of minimum norm.
    SolvedSystem const cases[] = {
        {"square diagonal", DivideMatrix(2, 2, {2, 0, 0, 4}), DivideMatrix(2, 1, {1, 1}), {0.5, 0.25}, 0},
        {"tall diagonal ignores the extra row of B", DivideMatrix(3, 2, {2, 0, 0, 4, 0, 0}),
         DivideMatrix(3, 1, {2, 4, 7}), {1, 1}, 0},
        {"wide diagonal gives zero extra rows", DivideMatrix(2, 3, {2, 0, 0, 0, 4, 0}),
         DivideMatrix(2, 2, {2, 4, 4, 8}), {1, 2, 1, 2, 0, 0}, 0},
        {"diagonal within the tolerance", DivideMatrix(2, 2, {2, 1e-15, -2e-15, 4}), DivideMatrix(2, 1, {1, 1}),
         {0.5, 0.25}, 0},
        {"symmetric positive definite (Cholesky)", DivideMatrix(2, 2, {4, 2, 2, 3}), DivideMatrix(2, 1, {2, 1}),
         {0.5, 0}, 0},
        {"nearly symmetric (Gauss-Jordan)", DivideMatrix(2, 2, {4, 2, next2, 3}), DivideMatrix(2, 1, {2, 1}),
         {0.5, 0}, 1e-15},
        {"zero diagonal (Gauss-Jordan)", DivideMatrix(2, 2, {0, 1, 1, 0}), DivideMatrix(2, 1, {3, 5}), {5, 3}, 0},
        {"negative diagonal (Gauss-Jordan)", DivideMatrix(2, 2, {-1, 2, 2, 1}), DivideMatrix(2, 1, {3, 4}),
         {1, 2}, 1e-15},
        {"tall least squares", DivideMatrix(3, 2, {1, 0, 0, 1, 1, 1}), DivideMatrix(3, 1, {1, 2, 4}),
         {4.0 / 3, 7.0 / 3}, 1e-14},
        {"wide", DivideMatrix(2, 3, {1, 0, 1, 0, 1, 1}), DivideMatrix(2, 1, {1, 2}), {0, 1, 1}, 1e-14},
        {"one equation", DivideMatrix(1, 3, {1, 2, 3}), DivideMatrix(1, 1, {6}), {0, 0, 2}, 1e-14},
        {"no right-hand side", DivideMatrix(2, 2, {1, 2, 3, 4}), Matrix<double>(2, 0), {}, 0},
        {"empty system", Matrix<double>(), Matrix<double>(0, 2), {}, 0},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts with a shape that no case produces, so a solver that failed to resize X would be
        // noticed.
        Matrix<double> X(7, 7);
        EXPECT_TRUE(Matrix<double>::MatrixLeftDivision(X, c.A, c.B));
        EXPECT_EQ(X.GetNumRows(), c.A.GetNumColumns());
        EXPECT_EQ(X.GetNumColumns(), c.B.GetNumColumns());
        // Fatal on purpose: the loop below indexes both sequences by the expected length.
        ASSERT_EQ(X.GetNumElements(), c.X.size());
        for (unsigned long i = 0; i < c.X.size(); ++i)
        {
            if (c.tolerance == 0)
                EXPECT_EQ(X.GetElements()[i], c.X[i]) << i;
            else
                EXPECT_NEAR(X.GetElements()[i], c.X[i], c.tolerance) << i;
        }
    }
}

// The zero diagonals rule out the diagonal path, so rows really have to be exchanged. The nonzero
// values are powers of two, whose reciprocals 0.25, −0.125 and 0.5 are exact.
TEST(MatrixLeftDivision, InverseOfPermutationIsExact)
{
    Matrix<double> X;
    EXPECT_TRUE(Matrix<double>::MatrixInverse(X, DivideMatrix(2, 2, {0, 1, 1, 0})));
    EXPECT_EQ(DivideValues(X), (std::vector<double>{0, 1, 1, 0}));
    EXPECT_TRUE(Matrix<double>::MatrixInverse(X, DivideMatrix(3, 3, {0, 0, 2, 4, 0, 0, 0, -8, 0})));
    EXPECT_EQ(DivideValues(X), (std::vector<double>{0, 0.25, 0, 0, 0, -0.125, 0.5, 0, 0}));
}

// The result may overwrite either operand.
TEST(MatrixLeftDivision, ResultMayBeAnOperand)
{
    Matrix<double> A = DivideMatrix(2, 2, {2, 0, 0, 4});
    // The result is the coefficient matrix itself, on the diagonal path.
    EXPECT_TRUE(Matrix<double>::MatrixInverse(A, A));
    EXPECT_EQ(DivideValues(A), (std::vector<double>{0.5, 0, 0, 0.25}));

    Matrix<double> const general = DivideMatrix(2, 2, {1, 2, 3, 4});
    Matrix<double> B = DivideMatrix(2, 1, {5, 6});
    // Here the result is the right-hand side: −4 + 2·4.5 = 5 and 3·(−4) + 4·4.5 = 6.
    EXPECT_TRUE(Matrix<double>::MatrixLeftDivision(B, general, B));
    EXPECT_NEAR(B(0, 0), -4, 1e-14);
    EXPECT_NEAR(B(1, 0), 4.5, 1e-14);
}

TEST(MatrixLeftDivision, RightHandSideOfAnotherRowCountIsRefused)
{
    // These matrices belong to the Gauss-Jordan, Cholesky, diagonal and QR paths in turn. None has
    // four rows, so the size check has to refuse them before a method is chosen.
    for (auto const& A : {DivideMatrix(2, 2, {1, 2, 3, 4}), DivideMatrix(2, 2, {4, 2, 2, 3}),
                          DivideMatrix(2, 2, {2, 0, 0, 4}), DivideMatrix(3, 2, {1, 0, 0, 1, 1, 1})})
    {
        Matrix<double> X(2, 2);
        EXPECT_FALSE(Matrix<double>::MatrixLeftDivision(X, A, Matrix<double>(4, 1)));
        EXPECT_EQ(X.GetNumRows() + X.GetNumColumns(), 0u);
    }
}

// Singular systems are reported instead of passing their meaningless values for a solution.
TEST(MatrixLeftDivision, SingularMatricesAreReported)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        char const* what;
        Matrix<double> A;
    };
    // The cases fail for different reasons: a pivot of zero or within the bound, a rank below
    // min(m, n), or an element that is not finite. An infinity on an otherwise diagonal matrix
    // passes the structural test, so there the finiteness flag alone makes the result false.
    Case const cases[] = {
        {"ones (Cholesky fails, Gauss-Jordan meets a zero pivot)", DivideMatrix(2, 2, {1, 1, 1, 1})},
        {"zero matrix", Matrix<double>(3, 3)},
        {"rank 2 of 3", DivideMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"coplanar loudspeaker triplet", CoplanarDirections()},
        {"symmetric, numerically singular (Cholesky)", DivideMatrix(2, 2, {2, 0, 0, 1e-16})},
        {"Gram matrix of coplanar directions",
         [] {
             Matrix<double> d = CoplanarDirections();
             Matrix<double> t = d;
             t.Transpose();
             return d * t;
         }()},
        {"tall with equal columns", DivideMatrix(3, 2, {1, 1, 2, 2, 3, 3})},
        {"wide with equal rows", DivideMatrix(2, 3, {1, 2, 3, 1, 2, 3})},
        {"not a number", DivideMatrix(2, 2, {1, nan, 0, 1})},
        {"infinity", DivideMatrix(2, 2, {INFINITY, 1, 1, 1})},
        {"infinity on a diagonal", DivideMatrix(2, 2, {INFINITY, 0, 0, 1})},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Matrix<double> X;
        // The right-hand side is sized to A's rows, so the failure cannot come from the size
        // check.
        EXPECT_FALSE(Matrix<double>::MatrixLeftDivision(
            X, c.A, DivideMatrix(c.A.GetNumRows(), 1, std::vector<double>(c.A.GetNumRows(), 1.0))));
        EXPECT_EQ(X.GetNumRows(), c.A.GetNumColumns()); // values are still written
        // The inverse of a singular square matrix has to be refused as well, since it runs through
        // the same solver.
        if (c.A.IsSquare())
        {
            EXPECT_FALSE(Matrix<double>::MatrixInverse(X, c.A));
        }
    }
}

// The values of a singular inversion stay those of the elimination: a zero pivot scales its
// row by 0, which leaves a negative zero here.
TEST(MatrixLeftDivision, SingularInverseKeepsTheEliminationValues)
{
    // The last 1 is the first pivot, which turns the right-hand rows into (1, −1) and (0, 1). The
    // remaining pivot is 0, and scaling the first row by 0 gives (0, −0).
    Matrix<double> X;
    EXPECT_FALSE(Matrix<double>::MatrixInverse(X, DivideMatrix(2, 2, {1, 1, 1, 1})));
    EXPECT_EQ(DivideValues(X), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_FALSE(std::signbit(X(0, 0)));
    EXPECT_TRUE(std::signbit(X(0, 1)));
    EXPECT_FALSE(std::signbit(X(1, 0)));

    // The numerically singular diagonal still gets the Cholesky solution.
    EXPECT_FALSE(Matrix<double>::MatrixLeftDivision(X, DivideMatrix(2, 2, {2, 0, 0, 1e-16}),
                                                    DivideMatrix(2, 1, {1, 1})));
    // The second pivot is 1e-16, below the bound 10·ε·2 of about 4.4e-15, yet the division by it
    // is still carried out: 1/1e-16 = 1e16.
    EXPECT_NEAR(X(0, 0), 0.5, 1e-15);
    EXPECT_NEAR(X(1, 0), 1e16, 1);
}

// Nearly singular but regular: well above the rounding level, so solved and reported solved.
TEST(MatrixLeftDivision, IllConditionedRegularMatricesAreSolved)
{
    Matrix<double> X;
    EXPECT_TRUE(Matrix<double>::MatrixLeftDivision(X, DivideMatrix(2, 2, {1, 1, 1, 1 + 1e-10}),
                                                   DivideMatrix(2, 1, {2, 2 + 1e-10})));
    // The smallest pivot is about 1e-10 against a bound near 2.2e-15. The condition number is
    // about 4e10, so errors up to roughly 1e-5 are to be expected, hence the wide tolerance.
    EXPECT_NEAR(X(0, 0), 1, 1e-5);
    EXPECT_NEAR(X(1, 0), 1, 1e-5);

    // Scale does not matter: a tiny regular matrix is solved.
    EXPECT_TRUE(Matrix<double>::MatrixInverse(X, DivideMatrix(2, 2, {1e-30, 2e-30, 3e-30, 4e-30})));
    // The inverse of ((1, 2), (3, 4)) is ((−2, 1), (1.5, −0.5)), here times 1e30. The bound
    // shrinks with the largest element, to about 9e-45, so pivots near 1e-30 count as regular. The
    // tolerance of 1e16 is tiny relative to these values.
    EXPECT_NEAR(X(0, 0), -2e30, 1e16);
    EXPECT_NEAR(X(1, 1), -0.5e30, 1e16);
}

TEST(MatrixLeftDivision, MatchesNumpyOnReferenceSystems)
{
    // Each case holds A, B and the expected X, in this order.
    for (auto const& c : zsp::testing::LoadSolverCases("solve"))
    {
        SCOPED_TRACE(c.name);
        Matrix<double> X;
        EXPECT_TRUE(Matrix<double>::MatrixLeftDivision(X, c.matrices[0], c.matrices[1]));
        EXPECT_TRUE(NearlyEqual(X, c.matrices[2], 1e-10));
    }
}

TEST(MatrixLeftDivision, InversesMatchNumpy)
{
    // These cases hold A and its expected inverse.
    for (auto const& c : zsp::testing::LoadSolverCases("inverse"))
    {
        SCOPED_TRACE(c.name);
        Matrix<double> X;
        EXPECT_TRUE(Matrix<double>::MatrixInverse(X, c.matrices[0]));
        EXPECT_TRUE(NearlyEqual(X, c.matrices[1], 1e-10));
    }
}

// A wide system has more than one solution, so the product A·X is compared with B instead of X
// with a reference.
TEST(MatrixLeftDivision, WideSystemsAreSatisfied)
{
    for (auto const& c : zsp::testing::LoadSolverCases("residual"))
    {
        SCOPED_TRACE(c.name);
        Matrix<double> X;
        EXPECT_TRUE(Matrix<double>::MatrixLeftDivision(X, c.matrices[0], c.matrices[1]));
        EXPECT_EQ(X.GetNumRows(), c.n);
        EXPECT_TRUE(NearlyEqual(c.matrices[0] * X, c.matrices[1], 1e-12));
    }
}

TEST(MatrixRightDivision, SolvesXTimesBEqualsA)
{
    // X·B = A with B = ((2, 1), (1, 3)) and X = ((1, 2), (3, 4), (−1, 0.5)).
    Matrix<double> const B = DivideMatrix(2, 2, {2, 1, 1, 3});
    Matrix<double> const expected = DivideMatrix(3, 2, {1, 2, 3, 4, -1, 0.5});
    // Building A from the known X gives ((4, 7), (10, 15), (−1.5, 0.5)), and the division has to
    // recover X.
    Matrix<double> const A = expected * B;
    Matrix<double> X;
    EXPECT_TRUE(Matrix<double>::MatrixRightDivision(X, A, B));
    // Both sizes are fatal checks because the loop reads six elements.
    ASSERT_EQ(X.GetNumRows(), 3u);
    ASSERT_EQ(X.GetNumColumns(), 2u);
    for (unsigned long k = 0; k < 6; ++k)
        EXPECT_NEAR(X.GetElements()[k], expected.GetElements()[k], 1e-14) << k;

    // A diagonal B divides each column.
    Matrix<double> Y = DivideMatrix(1, 2, {3, 8});
    // Y is dividend and result at once: 3/2 = 1.5 and 8/4 = 2.
    EXPECT_TRUE(Matrix<double>::MatrixRightDivision(Y, Y, DivideMatrix(2, 2, {2, 0, 0, 4})));
    EXPECT_EQ(DivideValues(Y), (std::vector<double>{1.5, 2}));
}

TEST(MatrixRightDivision, ReportsSingularAndMismatchedDivisors)
{
    Matrix<double> X;
    // The sizes agree here, so the refusal comes from the singular divisor.
    EXPECT_FALSE(Matrix<double>::MatrixRightDivision(X, DivideMatrix(1, 2, {1, 2}), DivideMatrix(2, 2, {1, 1, 1, 1})));
    // Column counts that differ: the transposed system has a mismatched right-hand side.
    EXPECT_FALSE(Matrix<double>::MatrixRightDivision(X, DivideMatrix(1, 3, {1, 2, 3}), DivideMatrix(2, 2, {1, 0, 0, 1})));
    // The empty result of the refused left division stays empty through the final transposition.
    EXPECT_EQ(X.GetNumElements(), 0u);
}
