/*
 * Compares the QR factors with numpy references and with one wide matrix worked by hand.
 */
#include "math/ZspQR.h"

#include "math/ZspSolverFixture_test.h"

#include <gtest/gtest.h>

using zsp::Matrix;
using zsp::QR;
using zsp::testing::NearlyEqual;

TEST(QR, FactorsMatchNumpy)
{
    for (auto const& c : zsp::testing::LoadSolverCases("qr"))
    {
        SCOPED_TRACE(c.name);
        QR<double> qr;
        qr.SetMatrix(c.matrices[0]);
        Matrix<double> qt;
        qr.GetQTransposed(qt);
        // The case holds A, Q and R in that order, so Q is transposed before it meets Qᵀ.
        Matrix<double> q = c.matrices[1];
        q.Transpose();
        EXPECT_TRUE(NearlyEqual(qt, q, 1e-12));
        EXPECT_TRUE(NearlyEqual(qr.GetR(), c.matrices[2], 1e-12));
    }
}

TEST(QR, WideMatrixHasZeroRowsAndColumnsPastItsRowCount)
{
    // (3 4): one reflection, R's first row is −(5, ...) and Q is (−1 0).
    Matrix<double> A(1, 2);
    A(0, 0) = 3;
    A(0, 1) = 4;
    QR<double> qr;
    qr.SetMatrix(A);
    Matrix<double> const& R = qr.GetR();
    ASSERT_EQ(R.GetNumRows(), 2u);
    // The first column holds only 3, which the reflection turns into −3, and 4 becomes −4 with it.
    // Q·R then gives (−1)·(−3 −4) = (3 4).
    EXPECT_EQ(R(0, 0), -3.0);
    EXPECT_EQ(R(0, 1), -4.0);
    EXPECT_EQ(R(1, 0), 0.0);
    EXPECT_EQ(R(1, 1), 0.0);
    Matrix<double> qt;
    qr.GetQTransposed(qt);
    ASSERT_EQ(qt.GetNumRows(), 2u);
    ASSERT_EQ(qt.GetNumColumns(), 1u);
    EXPECT_EQ(qt(0, 0), -1.0);
    EXPECT_EQ(qt(1, 0), 0.0);
}
