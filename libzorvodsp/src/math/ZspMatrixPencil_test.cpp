/*
 * Checks the pencil helpers and the pseudo-inverse they rest on with small matrices whose results
 * can be worked out by hand. One helper builds a matrix from a flat list and the other compares
 * shape and then values.
 */
#include "math/ZspMatrix.h"

#include "math/ZspSVD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zsp
{
namespace
{

// values are given row by row and must not outnumber rows × columns; any places they do not reach
// stay zero.
Matrix<double> PencilMatrix(unsigned long rows, unsigned long columns, std::vector<double> const& values)
{
    Matrix<double> m(rows, columns);
    for (unsigned long i = 0; i < values.size(); ++i)
        m.Data()[i] = values[i];
    return m;
}

void ExpectPencilMatrix(Matrix<double> const& actual, Matrix<double> const& expected, double tol)
{
    // The shapes must match before the loop, which indexes both matrices by the count of one.
    ASSERT_EQ(actual.GetNumRows(), expected.GetNumRows());
    ASSERT_EQ(actual.GetNumColumns(), expected.GetNumColumns());
    for (unsigned long i = 0; i < actual.GetNumElements(); ++i)
        EXPECT_NEAR(actual.Data()[i], expected.Data()[i], tol) << "element " << i;
}

TEST(MatrixPencil, PseudoInverseEigAndNorms)
{
    Matrix<double> const A = PencilMatrix(2, 3, {1, 2, 2, 0, 3, 4});
    EXPECT_DOUBLE_EQ(Matrix<double>::normfro(A), std::sqrt(1 + 4 + 4 + 9 + 16.0));
    ExpectPencilMatrix(Matrix<double>::Transpose(A), PencilMatrix(3, 2, {1, 0, 2, 3, 2, 4}), 0.0);
    // A full-row-rank matrix: A·pinv(A) = I.
    Matrix<double> const P = SVD<double>::PseudoInverse(A, -1);
    ExpectPencilMatrix(A * P, PencilMatrix(2, 2, {1, 0, 0, 1}), 1e-14);
    // A threshold above every singular value inverts none.
    Matrix<double> none;
    SVD<double>(A).GetPseudoInverse(none, 1e9);
    ExpectPencilMatrix(none, Matrix<double>(3, 2), 0.0);
    // Generalised eigenvalues of (A, B): λ with A·v = λ·B·v.
    ComplexArray<double> values;
    // Both matrices are diagonal, so the eigenvalues are the ratios 2/1 = 2 and 6/2 = 3.
    ASSERT_TRUE(Matrix<double>::Eig(values, PencilMatrix(2, 2, {2, 0, 0, 6}), PencilMatrix(2, 2, {1, 0, 0, 2})));
    ASSERT_EQ(values.Size(), 2u);
    std::vector<double> re{values[0].re, values[1].re};
    // Sorted so that the checks do not depend on the order in which the eigenvalues are returned.
    std::sort(re.begin(), re.end());
    EXPECT_NEAR(re[0], 2.0, 1e-14);
    EXPECT_NEAR(re[1], 3.0, 1e-14);
    EXPECT_EQ(values[0].im, 0.0);
}

} // namespace
} // namespace zsp
