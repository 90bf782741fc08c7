/*
 * Implements the storage, products and reshaping of the dense matrices for five element types. The
 * shape fields and the value vector must change together, so each path that alters one also sets
 * the other, storage first wherever an allocation can fail. Float and double go through the Array
 * routines or vDSP, while integer and complex elements use plain loops built on the local product
 * and sum overloads. The templates are defined here and instantiated at the end, so other sources
 * link to those instances only.
 */
#include "math/ZspMatrix.h"

#include "math/ZspArray.h"

#include <vdsp.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace zsp
{

namespace
{

// Products and sums of the element types. Integer arithmetic wraps modulo 2^32 (done in
// unsigned arithmetic, so a signed overflow is never undefined); complex products use the
// direct form (ac − bd, ad + bc).
inline double product(double a, double b) { return a * b; }
inline float product(float a, float b) { return a * b; }
inline unsigned int product(unsigned int a, unsigned int b) { return a * b; }
inline int product(int a, int b)
{
    // The conversion back keeps the low 32 bits, so ordinary results are unchanged: −1 × 3 is
    // 4294967295 × 3, which wraps to 4294967293 and reads as −3. 65536 × 65536 gives 0.
    return static_cast<int>(static_cast<unsigned int>(a) * static_cast<unsigned int>(b));
}
inline Complex<double> product(Complex<double> const& a, Complex<double> const& b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

inline double sum(double a, double b) { return a + b; }
inline float sum(float a, float b) { return a + b; }
inline unsigned int sum(unsigned int a, unsigned int b) { return a + b; }
inline int sum(int a, int b)
{
    return static_cast<int>(static_cast<unsigned int>(a) + static_cast<unsigned int>(b));
}
inline Complex<double> sum(Complex<double> const& a, Complex<double> const& b)
{
    return {a.re + b.re, a.im + b.im};
}

// True for the types that the Array overloads serve; the `if constexpr` branches below keep other
// types from compiling those calls.
template <typename T>
constexpr bool isFloatingPoint = std::is_same_v<T, double> || std::is_same_v<T, float>;

} // namespace

template <typename T>
Matrix<T>::Matrix(unsigned long rows, unsigned long columns)
{
    // The member initialisers have already made this 0 × 0, so Resize starts from a valid shape.
    Resize(rows, columns);
}

// The members start out as 0 × 0, so the assignment operator can do the whole copy, allocation
// included.
template <typename T>
Matrix<T>::Matrix(Matrix const& other)
{
    *this = other;
}

template <typename T>
Matrix<T>::Matrix(Matrix&& other) noexcept
    : m_rows(other.m_rows), m_columns(other.m_columns), m_numElements(other.m_numElements),
      m_elements(std::move(other.m_elements))
{
    // The counts must describe the storage left behind, so the source becomes 0 × 0 and can be
    // resized or assigned again.
    other.m_rows = other.m_columns = other.m_numElements = 0;
    other.m_elements.Clear();
}

template <typename T>
Matrix<T>& Matrix<T>::operator=(Matrix const& other)
{
    if (this == &other)
        return *this;
    // Storage first: a failed allocation leaves this matrix as it was.
    m_elements.Resize(other.m_numElements);
    std::copy(other.m_elements.begin(), other.m_elements.end(), m_elements.begin());
    m_rows = other.m_rows;
    m_columns = other.m_columns;
    m_numElements = other.m_numElements;
    return *this;
}

template <typename T>
Matrix<T>& Matrix<T>::operator=(Matrix&& other) noexcept
{
    if (this == &other)
        return *this;
    m_rows = other.m_rows;
    m_columns = other.m_columns;
    m_numElements = other.m_numElements;
    m_elements = std::move(other.m_elements);
    other.m_rows = other.m_columns = other.m_numElements = 0;
    other.m_elements.Clear();
    return *this;
}

template <typename T>
void Matrix<T>::Resize(unsigned long rows, unsigned long columns)
{
    if (rows == m_rows && columns == m_columns)
        return;
    // With a 64-bit unsigned long, 2^33 × 2^33 wraps to 0; using that product would record a huge
    // shape over empty storage.
    unsigned long count = 0;
    // A shape whose value count does not fit cannot be allocated either: asking for the
    // largest count makes the resize fail with the library's allocation exception.
    if (__builtin_mul_overflow(rows, columns, &count))
        count = ULONG_MAX;
    // May throw, so the shape is set only afterwards. Only the count matters here: 1 … 6 held as 2
    // × 3 and resized to 3 × 2 stays in order, and element (1, 0) changes from 4 to 3.
    m_elements.Resize(count);
    m_rows = rows;
    m_columns = columns;
    m_numElements = count;
}

template <typename T>
void Matrix<T>::ElementWiseMultiply(Matrix const& other)
{
    unsigned long const n = m_numElements;
    if (n == 0)
        return;
    T* a = m_elements.Data();
    T const* b = other.m_elements.Data();
    if constexpr (isFloatingPoint<T>)
        Array::Mul(a, b, n);
    else if constexpr (std::is_same_v<T, Complex<double>>)
    {
        // Three real multiplications per product.
        for (unsigned long k = 0; k < n; ++k)
        {
            // Both parts are copied before a[k] is overwritten. For (1 + 2i)(3 + 4i), g = 3 × 3 =
            // 9, the real part is 9 − 2 × 7 = −5 and the imaginary part is 9 + 1 × 1 = 10. The
            // rounding can differ from that of product().
            double const re = a[k].re;
            double const im = a[k].im;
            double const g = b[k].re * (re + im);
            a[k] = Complex<double>(g - im * (b[k].re + b[k].im), g + re * (b[k].im - b[k].re));
        }
    }
    else
    {
        for (unsigned long k = 0; k < n; ++k)
            a[k] = product(a[k], b[k]);
    }
}

template <typename T>
void Matrix<T>::Multiply(Vector<T>& out, Vector<T> const& in) const
{
    if constexpr (isFloatingPoint<T>)
    {
        // out and in must be different vectors, since rows are stored while in is still being
        // read.
        out.Resize(m_rows);
        if (in.IsEmpty())
        {
            // Resize keeps values already there, so an out that is reused would otherwise show its
            // earlier result.
            Array::Fill(out.Data(), T(0), m_rows);
            return;
        }
        for (unsigned long i = 0; i < m_rows; ++i)
            out[i] = Array::DotProd(GetRow(i), in.Data(), m_columns);
    }
    else
        BasicMatrixMultiplication(out, *this, in);
}

template <typename T>
void Matrix<T>::Multiply(Matrix& out, Vector<T> const& in) const
{
    // out must not be this matrix: the reshape would set m_columns to 1 before the loops read it.
    out.Resize(m_rows, 1);
    for (unsigned long i = 0; i < m_rows; ++i)
    {
        T const* row = GetRow(i);
        T total{};
        for (unsigned long j = 0; j < m_columns; ++j)
            total = sum(total, product(row[j], in[j]));
        // With a single column, the storage index equals the row index.
        out.m_elements[i] = total;
    }
}

template <typename T>
void Matrix<T>::Multiply(ComplexArray<T>& out, ComplexArray<T> const& in) const
{
    out.Resize(m_rows);
    for (unsigned long i = 0; i < m_rows; ++i)
    {
        T const* row = GetRow(i);
        // The parts are summed independently because a real element scales each without mixing
        // them. When T is itself complex, each part is a complex sum.
        T re{};
        T im{};
        for (unsigned long j = 0; j < m_columns; ++j)
        {
            re = sum(re, product(row[j], in[j].re));
            im = sum(im, product(row[j], in[j].im));
        }
        out[i] = Complex<T>(re, im);
    }
}

template <typename T>
void Matrix<T>::Transpose()
{
    if (m_rows == m_columns)
    {
        T* a = m_elements.Data();
        unsigned long const n = m_rows;
        // Starting at i + 1 visits each pair across the diagonal once; a full inner loop would
        // swap every pair back.
        for (unsigned long i = 0; i < n; ++i)
            for (unsigned long j = i + 1; j < n; ++j)
                std::swap(a[i * n + j], a[j * n + i]);
        return;
    }
    // Another shape moves values to other storage places, so a second matrix is filled and then
    // moved in. In a 2 × 3 matrix, element (0, 2) at index 2 goes to (2, 0) at index 4.
    Matrix transposed(m_columns, m_rows);
    for (unsigned long i = 0; i < m_rows; ++i)
        for (unsigned long j = 0; j < m_columns; ++j)
            transposed(j, i) = (*this)(i, j);
    *this = std::move(transposed);
}

template <typename T>
Matrix<T> Matrix<T>::operator*(Matrix const& B) const
    requires std::is_same_v<T, double>
{
    if constexpr (!std::is_same_v<T, double>)
        return {}; // never instantiated but by clang (see below)
    else
    {
        Matrix result(m_rows, B.m_columns);
        // An empty result needs no call. If only the inner dimension is 0, the operands have no
        // values and are passed as null, and the result already holds the zeros from its
        // construction.
        if (m_rows != 0 && B.m_columns != 0)
            vDSP_mmulD(m_numElements != 0 ? Data() : nullptr, 1,
                       B.m_numElements != 0 ? B.Data() : nullptr, 1, result.Data(), 1, m_rows,
                       B.m_columns, m_columns);
        return result;
    }
}

template <typename T>
Matrix<T> Matrix<T>::operator*(T const& x) const
    requires std::is_same_v<T, double>
{
    if constexpr (!std::is_same_v<T, double>)
        return {}; // never instantiated but by clang (see below)
    else
    {
        // Built with the full shape even when there are no values, so a 0 × 3 matrix gives a 0 × 3
        // result.
        Matrix result(m_rows, m_columns);
        if (m_numElements != 0)
            Array::Mul(result.Data(), Data(), x, m_numElements);
        return result;
    }
}

template <typename T>
Matrix<T> Matrix<T>::operator-(Matrix const& B) const
    requires std::is_same_v<T, double>
{
    if constexpr (!std::is_same_v<T, double>)
        return {}; // never instantiated but by clang (see below)
    else
    {
        // As many values as this matrix holds are read from B in storage order, so B must not hold
        // fewer.
        Matrix result(m_rows, m_columns);
        if (m_numElements != 0)
            Array::Sub(result.Data(), Data(), B.Data(), m_numElements);
        return result;
    }
}

template <typename T>
void Matrix<T>::FlipUpDown()
{
    // Without rows, m_rows − 1 would wrap to the largest unsigned long and the loop would run far
    // outside the storage.
    if (m_rows < 2)
        return;
    // The indices meet in the middle: five rows swap 0 with 4 and 1 with 3, and row 2 stays.
    for (unsigned long top = 0, bottom = m_rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(GetRow(top), GetRow(top) + m_columns, GetRow(bottom));
}

template <typename T>
void Matrix<T>::Companion(Matrix& out, T const* p, unsigned long n)
    requires std::is_same_v<T, double>
{
    if constexpr (!std::is_same_v<T, double>)
        return; // never instantiated but by clang (see below)
    else
    {
        // The test comes before the subtraction because n is unsigned and 0 − 1 would wrap.
        unsigned long const order = n > 1 ? n - 1 : 0;
        out.Resize(order, order);
        if (order == 0)
            return;
        // Resize may keep old values, so they are cleared before the nonzero entries are written.
        // p must not point into out, whose storage is overwritten here. For p = {1, −3, 2} the
        // rows become (3, −2) and (1, 0), with eigenvalues 1 and 2.
        Array::Fill(out.Data(), T(0), out.m_numElements);
        for (unsigned long j = 0; j < order; ++j)
            out(0, j) = -p[j + 1] / p[0];
        for (unsigned long r = 1; r < order; ++r)
            out(r, r - 1) = T(1);
    }
}

// The local static is built on the first call, with initialisation that is safe across threads,
// and the reference stays valid until the program's static objects are destroyed.
template <typename T>
Matrix<T> const& Matrix<T>::EmptyMatrix()
    requires std::is_same_v<T, double>
{
    static Matrix const empty;
    return empty;
}

template <typename T>
void MatrixComplex<T>::Multiply(Vector<Complex<T>>& out, Vector<Complex<T>> const& in) const
{
    // The base class depends on T, so its members are found only through this->.
    unsigned long const m = this->GetNumRows();
    unsigned long const n = this->GetNumColumns();
    out.Resize(m);
    for (unsigned long i = 0; i < m; ++i)
    {
        Complex<T> const* row = this->GetRow(i);
        Complex<T> total{};
        for (unsigned long j = 0; j < n; ++j)
            total = sum(total, product(row[j], in[j]));
        out[i] = total;
    }
}

template <typename T>
void BasicMatrixMultiplication(Vector<T>& out, Matrix<T> const& M, Vector<T> const& in)
{
    unsigned long const m = M.GetNumRows();
    unsigned long const n = M.GetNumColumns();
    out.Resize(m);
    if (in.IsEmpty())
    {
        std::fill(out.begin(), out.end(), T{});
        return;
    }
    for (unsigned long i = 0; i < m; ++i)
    {
        T const* row = M.GetRow(i);
        T total{};
        for (unsigned long j = 0; j < n; ++j)
            total = sum(total, product(row[j], in[j]));
        out[i] = total;
    }
}

// clang before 16 instantiates the double-only members for every explicit instantiation below
// too, their constraints notwithstanding: their bodies compile the double code for doubles only.
template class Matrix<double>;
template class Matrix<float>;
template class Matrix<int>;
template class Matrix<unsigned int>;
template class Matrix<Complex<double>>;
template class MatrixComplex<double>;

// The header declares this function template without its body, so each element type used elsewhere
// needs an instantiation here.
template void BasicMatrixMultiplication(Vector<double>&, Matrix<double> const&,
                                        Vector<double> const&);
template void BasicMatrixMultiplication(Vector<float>&, Matrix<float> const&,
                                        Vector<float> const&);
template void BasicMatrixMultiplication(Vector<int>&, Matrix<int> const&, Vector<int> const&);
template void BasicMatrixMultiplication(Vector<unsigned int>&, Matrix<unsigned int> const&,
                                        Vector<unsigned int> const&);
template void BasicMatrixMultiplication(Vector<Complex<double>>&, Matrix<Complex<double>> const&,
                                        Vector<Complex<double>> const&);

} // namespace zsp
