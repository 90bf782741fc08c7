#include "math/ZspMatrix.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using zsp::Complex;
using zsp::ComplexArray;
using zsp::Matrix;
using zsp::MatrixComplex;
using zsp::Vector;

namespace
{

template <typename T>
Matrix<T> MakeTyped(unsigned long rows, unsigned long columns, std::vector<T> const& values)
{
    Matrix<T> m(rows, columns);
    for (unsigned long k = 0; k < values.size(); ++k)
        m.GetElements()[k] = values[k];
    return m;
}

template <typename T>
std::vector<T> Values(Matrix<T> const& m)
{
    return {m.GetElements().begin(), m.GetElements().end()};
}

template <typename T>
std::vector<T> Values(Vector<T> const& v)
{
    return {v.begin(), v.end()};
}

using ComplexD = Complex<double>;

} // namespace

// ---- shape, storage and copies -------------------------------------------------------------

TEST(Matrix, StoresRowByRowAndStartsAtZero)
{
    Matrix<double> m(2, 3);
    EXPECT_EQ(m.GetNumRows(), 2u);
    EXPECT_EQ(m.GetNumColumns(), 3u);
    EXPECT_EQ(m.GetNumElements(), 6u);
    EXPECT_EQ(Values(m), std::vector<double>(6, 0.0));
    for (unsigned long i = 0; i < 2; ++i)
        for (unsigned long j = 0; j < 3; ++j)
            m(i, j) = static_cast<double>(1 + i * 3 + j);
    EXPECT_EQ(Values(m), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m.GetRow(1)[0], 4.0);

    Matrix<double> empty;
    EXPECT_EQ(empty.GetNumElements(), 0u);
    EXPECT_TRUE(empty.IsEmpty());
    Matrix<double> const& shared = Matrix<double>::EmptyMatrix();
    EXPECT_EQ(&shared, &Matrix<double>::EmptyMatrix());
    EXPECT_EQ(shared.GetNumRows() + shared.GetNumColumns() + shared.GetNumElements(), 0u);
}

TEST(Matrix, ResizeKeepsStorageOrderAndZeroFillsGrowth)
{
    Matrix<double> m = MakeTyped<double>(2, 3, {1, 2, 3, 4, 5, 6});
    double const* storage = m.Data();
    m.Resize(2, 3); // same shape: nothing at all
    EXPECT_EQ(m.Data(), storage);

    m.Resize(3, 2); // former row 0 (1, 2, 3) now reads (1, 2) and (3, ...)
    EXPECT_EQ(m.Data(), storage);
    EXPECT_EQ(m(0, 0), 1.0);
    EXPECT_EQ(m(0, 1), 2.0);
    EXPECT_EQ(m(1, 0), 3.0);
    EXPECT_EQ(Values(m), (std::vector<double>{1, 2, 3, 4, 5, 6}));

    m.Resize(2, 4);
    EXPECT_EQ(Values(m), (std::vector<double>{1, 2, 3, 4, 5, 6, 0, 0}));
    m.Resize(1, 2);
    EXPECT_EQ(Values(m), (std::vector<double>{1, 2}));
    EXPECT_EQ(m.GetNumElements(), 2u);
}

TEST(Matrix, ShapeThatCannotBeAllocatedThrowsAndKeepsTheMatrix)
{
    zsp::testing::ConsoleLogCapture log;
    Matrix<double> m = MakeTyped<double>(2, 2, {1, 2, 3, 4});
    for (auto [rows, columns] : {std::pair{ULONG_MAX / 2, 3ul}, std::pair{1ul << 40, 1ul << 30}})
    {
        try
        {
            m.Resize(rows, columns);
            FAIL() << rows << " x " << columns;
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_THAT(e.GetLocation().GetFile().GetStdString(),
                        ::testing::HasSubstr("zsp::Matrix<double>::Resize"));
        }
        EXPECT_EQ(m.GetNumRows(), 2u);
        EXPECT_EQ(m.GetNumColumns(), 2u);
        EXPECT_EQ(Values(m), (std::vector<double>{1, 2, 3, 4}));
    }
}

TEST(Matrix, CopiesAndMoves)
{
    Matrix<double> a = MakeTyped<double>(2, 3, {1, 2, 3, 4, 5, 6});
    Matrix<double> b(a);
    EXPECT_EQ(b, a);
    EXPECT_NE(b.Data(), a.Data());

    Matrix<double> c(5, 5);
    c = a;
    EXPECT_EQ(c, a);
    auto const& self = c;
    c = self; // assignment to itself changes nothing
    EXPECT_EQ(c, a);

    Matrix<double> d(std::move(b));
    EXPECT_EQ(d, a);
    EXPECT_EQ(b.GetNumRows() + b.GetNumColumns() + b.GetNumElements(), 0u);
    EXPECT_TRUE(b.GetElements().IsEmpty());
    c = std::move(d);
    EXPECT_EQ(c, a);
    EXPECT_EQ(d.GetNumElements(), 0u);
}

// ---- transposition ---------------------------------------------------------------------------

TEST(Matrix, TransposeRectangularRowAndSquare)
{
    Matrix<double> m = MakeTyped<double>(2, 3, {1, 2, 3, 4, 5, 6});
    m.Transpose();
    EXPECT_EQ(m.GetNumRows(), 3u);
    EXPECT_EQ(m.GetNumColumns(), 2u);
    EXPECT_EQ(Values(m), (std::vector<double>{1, 4, 2, 5, 3, 6}));

    Matrix<float> row = MakeTyped<float>(1, 4, {1, 2, 3, 4});
    row.Transpose();
    EXPECT_EQ(row.GetNumRows(), 4u);
    EXPECT_EQ(row.GetNumColumns(), 1u);
    EXPECT_EQ(Values(row), (std::vector<float>{1, 2, 3, 4}));

    Matrix<double> square = MakeTyped<double>(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    double const* storage = square.Data();
    square.Transpose();
    EXPECT_EQ(Values(square), (std::vector<double>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
    EXPECT_EQ(square.Data(), storage); // swapped in place
    square.Transpose();
    EXPECT_EQ(Values(square), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    Matrix<double> none;
    none.Transpose();
    EXPECT_EQ(none.GetNumElements(), 0u);
    Matrix<double> flat(0, 3);
    flat.Transpose();
    EXPECT_EQ(flat.GetNumRows(), 3u);
    EXPECT_EQ(flat.GetNumColumns(), 0u);
}

// ---- element-wise product --------------------------------------------------------------------

TEST(Matrix, ElementWiseMultiplyPerElementType)
{
    Matrix<double> d = MakeTyped<double>(2, 2, {1.5, -2, 3, 0});
    d.ElementWiseMultiply(MakeTyped<double>(1, 4, {2, 3, -0.5, 7})); // other's shape is not read
    EXPECT_EQ(Values(d), (std::vector<double>{3, -6, -1.5, 0}));

    Matrix<float> f = MakeTyped<float>(1, 3, {0.5f, 2, -4});
    f.ElementWiseMultiply(MakeTyped<float>(1, 3, {4, 0.25f, 0.5f}));
    EXPECT_EQ(Values(f), (std::vector<float>{2, 0.5f, -2}));

    // 32-bit products wrap around: 65536² = 2^32 and 46341² exceeds INT_MAX.
    Matrix<int> i = MakeTyped<int>(1, 3, {-7, 65536, 46341});
    i.ElementWiseMultiply(MakeTyped<int>(1, 3, {6, 65536, 46341}));
    EXPECT_EQ(Values(i), (std::vector<int>{-42, 0, static_cast<int>(46341u * 46341u)}));
    EXPECT_LT(i(0, 2), 0);

    Matrix<unsigned int> u = MakeTyped<unsigned int>(1, 2, {0x80000001u, 7});
    u.ElementWiseMultiply(MakeTyped<unsigned int>(1, 2, {2, 6}));
    EXPECT_EQ(Values(u), (std::vector<unsigned int>{2u, 42u}));

    // (1 + 2i)(3 + 4i) = −5 + 10i; (2 − i)(−1 + 0i) = −2 + i; i · i = −1.
    Matrix<ComplexD> c = MakeTyped<ComplexD>(1, 3, {ComplexD(1, 2), ComplexD(2, -1), ComplexD(0, 1)});
    c.ElementWiseMultiply(MakeTyped<ComplexD>(1, 3, {ComplexD(3, 4), ComplexD(-1, 0), ComplexD(0, 1)}));
    EXPECT_EQ(Values(c), (std::vector<ComplexD>{ComplexD(-5, 10), ComplexD(-2, 1), ComplexD(-1, 0)}));

    Matrix<double> empty;
    empty.ElementWiseMultiply(Matrix<double>()); // nothing to read or write
    EXPECT_EQ(empty.GetNumElements(), 0u);
}

// ---- vector products -------------------------------------------------------------------------

template <typename T>
class MatrixVectorProduct : public ::testing::Test
{
};
using ElementTypes = ::testing::Types<double, float, int, unsigned int, ComplexD>;
TYPED_TEST_SUITE(MatrixVectorProduct, ElementTypes);

TYPED_TEST(MatrixVectorProduct, EmptyInputGivesZerosAndRowsAreDotProducts)
{
    using T = TypeParam;
    Matrix<T> m = MakeTyped<T>(3, 2, {T(1), T(2), T(3), T(4), T(5), T(6)});
    Vector<T> out{T(9), T(9)};
    m.Multiply(out, Vector<T>());
    EXPECT_EQ(Values(out), std::vector<T>(3, T(0)));

    m.Multiply(out, Vector<T>{T(1), T(2)});
    EXPECT_EQ(Values(out), (std::vector<T>{T(5), T(11), T(17)}));

    Vector<T> plain;
    zsp::BasicMatrixMultiplication(plain, m, Vector<T>{T(2), T(1)});
    EXPECT_EQ(Values(plain), (std::vector<T>{T(4), T(10), T(16)}));
    zsp::BasicMatrixMultiplication(plain, m, Vector<T>());
    EXPECT_EQ(Values(plain), std::vector<T>(3, T(0)));

    // Into a matrix: reshaped to rows × 1, a matching output keeps its storage.
    Matrix<T> column(3, 1);
    T const* storage = column.Data();
    m.Multiply(column, Vector<T>{T(1), T(1)});
    EXPECT_EQ(column.Data(), storage);
    EXPECT_EQ(Values(column), (std::vector<T>{T(3), T(7), T(11)}));
    Matrix<T> square(2, 2);
    m.Multiply(square, Vector<T>{T(0), T(1)});
    EXPECT_EQ(square.GetNumRows(), 3u);
    EXPECT_EQ(square.GetNumColumns(), 1u);
    EXPECT_EQ(Values(square), (std::vector<T>{T(2), T(4), T(6)}));

    // m × 0 gives m zeros; 0 × n gives nothing.
    Matrix<T> noColumns(2, 0);
    noColumns.Multiply(square, Vector<T>());
    EXPECT_EQ(Values(square), std::vector<T>(2, T(0)));
    noColumns.Multiply(out, Vector<T>{T(5)});
    EXPECT_EQ(Values(out), std::vector<T>(2, T(0)));
    Matrix<T> noRows(0, 2);
    noRows.Multiply(out, Vector<T>{T(1), T(2)});
    EXPECT_TRUE(out.IsEmpty());
    noRows.Multiply(square, Vector<T>{T(1), T(2)});
    EXPECT_EQ(square.GetNumElements(), 0u);
}

TEST(Matrix, IntegerVectorProductsWrap)
{
    Matrix<int> m = MakeTyped<int>(1, 2, {INT_MAX, -3});
    Vector<int> out;
    m.Multiply(out, Vector<int>{2, 5});
    EXPECT_EQ(out[0], static_cast<int>(2u * static_cast<unsigned int>(INT_MAX) - 15u));
}

TEST(Matrix, ProductsWithComplexVectors)
{
    // A real matrix scales both parts.
    Matrix<double> m = MakeTyped<double>(2, 2, {1, 2, -1, 0.5});
    ComplexArray<double> out;
    m.Multiply(out, ComplexArray<double>{ComplexD(1, -1), ComplexD(2, 4)});
    EXPECT_EQ(Values(out), (std::vector<ComplexD>{ComplexD(5, 7), ComplexD(0, 3)}));
    Matrix<double>(0, 2).Multiply(out, ComplexArray<double>{ComplexD(1, 1), ComplexD(1, 1)});
    EXPECT_TRUE(out.IsEmpty());
    Matrix<double>(3, 0).Multiply(out, ComplexArray<double>());
    EXPECT_EQ(Values(out), std::vector<ComplexD>(3));

    Matrix<int> mi = MakeTyped<int>(1, 2, {2, -3});
    ComplexArray<int> outi;
    mi.Multiply(outi, ComplexArray<int>{Complex<int>(1, 2), Complex<int>(-1, 1)});
    EXPECT_EQ(outi[0], Complex<int>(5, 1));

    // Complex elements times pairs of complex values: both products are complex.
    Matrix<ComplexD> mc = MakeTyped<ComplexD>(1, 2, {ComplexD(0, 1), ComplexD(2, 0)});
    ComplexArray<ComplexD> pairs{Complex<ComplexD>(ComplexD(1, 0), ComplexD(0, 1)), Complex<ComplexD>(ComplexD(1, 1), ComplexD(3, 0))};
    ComplexArray<ComplexD> outc;
    mc.Multiply(outc, pairs);
    ASSERT_EQ(outc.Size(), 1u);
    // first parts: i·1 + 2(1 + i) = 2 + 3i; second parts: i·i + 2·3 = 5
    EXPECT_EQ(outc[0].re, ComplexD(2, 3));
    EXPECT_EQ(outc[0].im, ComplexD(5, 0));
}

TEST(Matrix, ComplexMatrixProducts)
{
    Matrix<ComplexD> m = MakeTyped<ComplexD>(2, 2, {ComplexD(1, 1), ComplexD(0, 2), ComplexD(3, 0), ComplexD(-1, -1)});
    Vector<ComplexD> out;
    m.Multiply(out, Vector<ComplexD>{ComplexD(1, -1), ComplexD(0, 1)});
    // (1+i)(1−i) + 2i·i = 2 − 2 = 0; 3(1−i) + (−1−i)i = 3 − 3i − i + 1 = 4 − 4i
    EXPECT_EQ(Values(out), (std::vector<ComplexD>{ComplexD(0, 0), ComplexD(4, -4)}));

    // The eigenvector matrix takes no empty input, except without columns.
    MatrixComplex<double> v(2, 2);
    v(0, 0) = ComplexD(0, 1);
    v(1, 1) = ComplexD(2, 0);
    v.Multiply(out, Vector<ComplexD>{ComplexD(0, 1), ComplexD(1, 1)});
    EXPECT_EQ(Values(out), (std::vector<ComplexD>{ComplexD(-1, 0), ComplexD(2, 2)}));
    MatrixComplex<double> noColumns(3, 0);
    noColumns.Multiply(out, Vector<ComplexD>());
    EXPECT_EQ(Values(out), std::vector<ComplexD>(3));

    // Its other products are the base's.
    Matrix<ComplexD> column;
    v.Multiply(column, Vector<ComplexD>{ComplexD(1, 0), ComplexD(1, 0)});
    EXPECT_EQ(Values(column), (std::vector<ComplexD>{ComplexD(0, 1), ComplexD(2, 0)}));
}

// ---- matrix product --------------------------------------------------------------------------

TEST(Matrix, MatrixProduct)
{
    Matrix<double> a = MakeTyped<double>(2, 3, {1, 2, 3, 4, 5, 6});
    Matrix<double> b = MakeTyped<double>(3, 4, {1, 0, 2, -1, 0, 1, 1, 0.5, 2, -1, 0, 3});
    Matrix<double> r = a * b;
    EXPECT_EQ(r.GetNumRows(), 2u);
    EXPECT_EQ(r.GetNumColumns(), 4u);
    EXPECT_EQ(Values(r), (std::vector<double>{7, -1, 4, 9, 16, -1, 13, 16.5}));

    Matrix<double> none = Matrix<double>(0, 3) * b;
    EXPECT_EQ(none.GetNumRows(), 0u);
    EXPECT_EQ(none.GetNumColumns(), 4u);
    EXPECT_EQ(none.GetNumElements(), 0u);

    // An inner dimension of 0 gives zeros.
    Matrix<double> zeros = Matrix<double>(2, 0) * Matrix<double>(0, 3);
    EXPECT_EQ(Values(zeros), std::vector<double>(6, 0.0));

    // Products of non-finite values follow IEEE arithmetic.
    Matrix<double> inf = MakeTyped<double>(1, 1, {INFINITY}) * MakeTyped<double>(1, 2, {0, 1});
    EXPECT_TRUE(std::isnan(inf(0, 0)));
    EXPECT_EQ(inf(0, 1), INFINITY);
}

// ---- scalar product, difference, row flip and companion matrix ------------------------------

TEST(Matrix, ScalarProductAndDifference)
{
    Matrix<double> const a = MakeTyped<double>(2, 3, {1, 2, 3, 4, 5, 6});
    Matrix<double> const b = MakeTyped<double>(2, 3, {6, 5, 4, 3, 2, 1});
    Matrix<double> const d = a - b;
    EXPECT_EQ(d.GetNumRows(), 2u);
    EXPECT_EQ(d.GetNumColumns(), 3u);
    EXPECT_EQ(Values(d), (std::vector<double>{-5, -3, -1, 1, 3, 5}));
    EXPECT_EQ(Values(a - a), std::vector<double>(6, 0.0));

    Matrix<double> const s = a * -2.0;
    EXPECT_EQ(s.GetNumRows(), 2u);
    EXPECT_EQ(Values(s), (std::vector<double>{-2, -4, -6, -8, -10, -12}));
    EXPECT_EQ(Values(a * 0.0), std::vector<double>(6, 0.0));

    Matrix<double> const empty = Matrix<double>(0, 4) * 3.0;
    EXPECT_EQ(empty.GetNumRows(), 0u);
    EXPECT_EQ(empty.GetNumColumns(), 4u);
    Matrix<double> const emptyDifference = Matrix<double>(3, 0) - Matrix<double>(3, 0);
    EXPECT_EQ(emptyDifference.GetNumRows(), 3u);
    EXPECT_EQ(emptyDifference.GetNumElements(), 0u);
}

TEST(Matrix, FlipUpDownReversesRows)
{
    Matrix<double> odd = MakeTyped<double>(3, 2, {1, 2, 3, 4, 5, 6});
    odd.FlipUpDown();
    EXPECT_EQ(Values(odd), (std::vector<double>{5, 6, 3, 4, 1, 2}));
    odd.FlipUpDown();
    EXPECT_EQ(Values(odd), (std::vector<double>{1, 2, 3, 4, 5, 6}));

    Matrix<int> even = MakeTyped<int>(4, 1, {1, 2, 3, 4});
    even.FlipUpDown();
    EXPECT_EQ(Values(even), (std::vector<int>{4, 3, 2, 1}));

    Matrix<double> one = MakeTyped<double>(1, 3, {1, 2, 3});
    one.FlipUpDown();
    EXPECT_EQ(Values(one), (std::vector<double>{1, 2, 3}));
    Matrix<double> none(0, 0);
    none.FlipUpDown();
    EXPECT_TRUE(none.IsEmpty());
}

TEST(Matrix, Companion)
{
    // 2x³ − 4x² + 6x − 8: first row −p[1..]/p[0], ones below the diagonal.
    double const p[] = {2, -4, 6, -8};
    Matrix<double> c = MakeTyped<double>(1, 1, {9});
    Matrix<double>::Companion(c, p, 4);
    EXPECT_EQ(c.GetNumRows(), 3u);
    EXPECT_EQ(c.GetNumColumns(), 3u);
    EXPECT_EQ(Values(c), (std::vector<double>{2, -3, 4, 1, 0, 0, 0, 1, 0}));

    double const linear[] = {4, 2};
    Matrix<double>::Companion(c, linear, 2);
    EXPECT_EQ(Values(c), (std::vector<double>{-0.5}));

    // One or no coefficient: no root, an empty matrix.
    Matrix<double>::Companion(c, p, 1);
    EXPECT_EQ(c.GetNumRows(), 0u);
    EXPECT_EQ(c.GetNumColumns(), 0u);
    Matrix<double>::Companion(c, nullptr, 0);
    EXPECT_EQ(c.GetNumRows(), 0u);
}
