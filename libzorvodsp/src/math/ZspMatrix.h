// Dense matrices stored row by row in one contiguous array: element (i, j) is value
// i × columns + j. Used with double (the common case), float, int, unsigned int and
// Complex<double>. No operation checks that shapes agree: callers pass matching shapes. The
// products reshape their output only when its shape differs, so repeated products into the same
// output allocate nothing.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspVector.h"
#include "files/ZspFile.h"
#include "math/ZspComplex.h"
#include "math/ZspComplexArray.h"

#include <iosfwd>
#include <type_traits>

namespace zsp
{

template <typename T>
class Matrix
{
public:
    // 0 × 0, no values.
    Matrix() noexcept = default;
    // rows × columns zeros.
    Matrix(unsigned long rows, unsigned long columns);
    Matrix(Matrix const& other);
    // The source is left 0 × 0.
    Matrix(Matrix&& other) noexcept;
    Matrix& operator=(Matrix const& other);
    Matrix& operator=(Matrix&& other) noexcept;
    virtual ~Matrix() = default;

    // ---- shape ----
    unsigned long GetNumRows() const noexcept { return m_rows; }
    unsigned long GetNumColumns() const noexcept { return m_columns; }
    // Always rows × columns.
    unsigned long GetNumElements() const noexcept { return m_numElements; }
    bool IsEmpty() const noexcept { return m_numElements == 0; }
    bool IsSquare() const noexcept { return m_rows == m_columns; }

    // Nothing when the shape is unchanged. Otherwise the values keep their places in storage
    // (they are not re-laid to the new row length), the tail is dropped and new values are
    // zero. On an allocation failure (a library exception) the matrix is left as it was.
    void Resize(unsigned long rows, unsigned long columns);

    // ---- element access (unchecked) ----
    T& operator()(unsigned long row, unsigned long column) noexcept
    {
        return m_elements[row * m_columns + column];
    }
    T const& operator()(unsigned long row, unsigned long column) const noexcept
    {
        return m_elements[row * m_columns + column];
    }
    T* Data() noexcept { return m_elements.Data(); }
    T const* Data() const noexcept { return m_elements.Data(); }
    T* GetRow(unsigned long row) noexcept { return m_elements.Data() + row * m_columns; }
    T const* GetRow(unsigned long row) const noexcept { return m_elements.Data() + row * m_columns; }
    // The values in storage order; their count must stay rows × columns.
    Vector<T>& GetElements() noexcept { return m_elements; }
    Vector<T> const& GetElements() const noexcept { return m_elements; }

    // Exact comparison of shape and values.
    bool operator==(Matrix const& other) const
    {
        return m_rows == other.m_rows && m_columns == other.m_columns &&
               m_elements == other.m_elements;
    }

    // ---- arithmetic ----
    // this[k] ·= other[k] over this matrix's values in storage order; other's shape is not
    // looked at (it holds at least as many values). Integer products wrap modulo 2^32; complex
    // ones use the three-multiplication form.
    virtual void ElementWiseMultiply(Matrix const& other);

    // out = A·in with out resized to the row count. An empty `in` gives zeros; otherwise `in`
    // holds at least `columns` values.
    virtual void Multiply(Vector<T>& out, Vector<T> const& in) const;

    // out reshaped to rows × 1, out(i, 0) = Σ_j A(i, j)·in[j]. No empty-input rule: `in` holds
    // at least `columns` values.
    virtual void Multiply(Matrix& out, Vector<T> const& in) const;

    // out = A·in where an element scales both parts of a complex value. For Complex<double>
    // elements both products are complex products.
    virtual void Multiply(ComplexArray<T>& out, ComplexArray<T> const& in) const;

    // ---- text and file output (math/ZspMatrixText.cpp) ----
    // Three layouts, each with the elements written with `precision` decimals (0: six
    // significant digits; integers ignore it) or by a printf format that consumes exactly one
    // value of the element type (a double for float) and gives at most 55 characters. Complex
    // elements read "( re + imj )", "( re - imj )", "imj", "-imj" or "re". An empty name writes
    // no name. Numbers are written in the "C" convention whatever the locale; every line ends
    // with std::endl.
    //
    // Plain: "matrix R x C", the name and " = ", then one line per row, each element followed
    // by a blank.
    virtual void Print(std::ostream& os, unsigned int precision, String const& name) const;
    // MATLAB/Octave: "% matrix R x C", "name = [ ...", one "e e ; ..." line per row, "...",
    // "]; ".
    virtual void PrintMatlabLike(std::ostream& os, unsigned int precision, String const& name) const;
    // LaTeX: an equation holding a pmatrix (the name line inside it) around an array of
    // centred columns.
    virtual void PrintLatexLike(std::ostream& os, unsigned int precision, String const& name) const;
    virtual void Print(std::ostream& os, String const& format, String const& name) const;
    virtual void PrintMatlabLike(std::ostream& os, String const& format, String const& name) const;
    virtual void PrintLatexLike(std::ostream& os, String const& format, String const& name) const;

    // The plain layout (through the virtual Print) into a file. Like every export it never
    // destroys an existing file: it is replaced only when `overwrite` allows it, and the earlier
    // file goes to the trash once the new one is complete (files/ZspFileReplacement.h). Reports
    // only whether the file was written and throws nothing: false for an existing file not to be
    // replaced, a folder in the way, a folder that does not exist, a full disk (the reason in the
    // system log, the earlier file as it was).
    virtual bool SaveAs(File const& file, unsigned int precision, String const& name,
                        Overwrite const& overwrite = Overwrite::Forbidden) const;
    virtual bool SaveAs(File const& file, String const& format, String const& name,
                        Overwrite const& overwrite = Overwrite::Forbidden) const;

    // A text file for Max's "coll" object, one entry per element in storage order:
    // "k, row column value ;" with k = row × columns + column + 1, the value by the format.
    // File::OverwriteIfNeeded's refusals are thrown ("File already exists "... unless `overwrite`
    // allows replacing the file, a folder in the way), and so is an earlier version that cannot
    // be kept; a file that cannot be opened or written gives false, as SaveAs.
    virtual bool SaveAsCollFile(File const& file, String const& format, Overwrite const& overwrite) const;

    // In place: the shape becomes columns × rows. Square matrices swap without allocating.
    void Transpose();

    // A·B as a new rows × B.columns matrix; B.rows must equal this matrix's column count.
    Matrix operator*(Matrix const& B) const
        requires std::is_same_v<T, double>;

    // A·x as a new matrix of this shape (an empty matrix gives an empty one).
    Matrix operator*(T const& x) const
        requires std::is_same_v<T, double>;

    // this − B element by element, as a new matrix of this shape; B has the same shape.
    Matrix operator-(Matrix const& B) const
        requires std::is_same_v<T, double>;

    // Reverses the order of the rows in place.
    void FlipUpDown();

    // One shared 0 × 0 matrix.
    static Matrix const& EmptyMatrix()
        requires std::is_same_v<T, double>;

    // out becomes the (n − 1) × (n − 1) companion matrix of the polynomial whose n coefficients
    // p[0] … p[n − 1] are given highest power first (p[0] ≠ 0): first row −p[1]/p[0] …
    // −p[n − 1]/p[0], ones on the first subdiagonal, zeros elsewhere. Its eigenvalues are the
    // polynomial's roots. Fewer than two coefficients give an empty matrix.
    static void Companion(Matrix& out, T const* p, unsigned long n)
        requires std::is_same_v<T, double>;

    // ---- linear solvers (math/ZspMLDivide.cpp) ----
    // X = A \ B, the solution of A·X = B: a diagonal A is divided out element by element, a
    // symmetric A with a non-negative diagonal goes through Cholesky when that factorisation
    // succeeds, any other square A through Gauss-Jordan elimination with full pivoting, and a
    // non-square A through a QR-based pseudo-inverse (least squares for a tall A, a solution
    // with zeros in some components for a wide one).
    // Returns false when A is singular to working precision (rank below min(rows, columns):
    // a pivot of at most max(10, n)·ε times the largest magnitude of the factorised matrix),
    // when A or B holds infinities or NaNs that reach a pivot, and when B's row count does not
    // match A's (then X is 0 × 0). On a singular A, X still holds the finite values the
    // elimination produced (a zero pivot scales its row by 0), but they have no meaning.
    static bool MatrixLeftDivision(Matrix& X, Matrix const& A, Matrix const& B)
        requires std::is_same_v<T, double>;

    // X = A \ I, I the identity of A's row count; the result of MatrixLeftDivision.
    static bool MatrixInverse(Matrix& X, Matrix const& A)
        requires std::is_same_v<T, double>;

    // X = A / B = A·B⁻¹, solved as (Bᵀ \ Aᵀ)ᵀ; the result of that left division (so A and B
    // need the same column count). X may be A or B.
    static bool MatrixRightDivision(Matrix& X, Matrix const& A, Matrix const& B)
        requires std::is_same_v<T, double>;

    // ---- filter-design helpers (math/ZspMatrixPencil.cpp) ----
    // The generalised eigenvalues of the pencil (A, B), as the eigenvalues of pinv(B)·A with the
    // pseudo-inverse at the singular value decomposition's default threshold; the result of the
    // eigenvalue routine.
    static bool Eig(ComplexArray<double>& values, Matrix const& A, Matrix const& B)
        requires std::is_same_v<T, double>;

    // Frobenius norm: √trace(Aᵀ·A).
    static double normfro(Matrix const& A)
        requires std::is_same_v<T, double>;

    // A new columns × rows matrix, element (j, i) = A(i, j).
    static Matrix Transpose(Matrix const& A)
        requires std::is_same_v<T, double>;

private:
    unsigned long m_rows = 0;
    unsigned long m_columns = 0;
    unsigned long m_numElements = 0;
    Vector<T> m_elements;
};

// A matrix of complex values (eigenvectors). Its vector product has no empty-input rule: `in`
// holds at least `columns` values (a matrix without columns gives zeros).
template <typename T>
class MatrixComplex : public Matrix<Complex<T>>
{
public:
    using Matrix<Complex<T>>::Matrix;
    using Matrix<Complex<T>>::Multiply;

    MatrixComplex() noexcept = default;

    void Multiply(Vector<Complex<T>>& out, Vector<Complex<T>> const& in) const override;
};

// out = M·in, each row summed from zero in column order into a local sum stored once; out gets
// M's row count of values and an empty `in` gives zeros. The vector product of the integer and
// complex matrices.
template <typename T>
void BasicMatrixMultiplication(Vector<T>& out, Matrix<T> const& M, Vector<T> const& in);

extern template class Matrix<double>;
extern template class Matrix<float>;
extern template class Matrix<int>;
extern template class Matrix<unsigned int>;
extern template class Matrix<Complex<double>>;
extern template class MatrixComplex<double>;

} // namespace zsp
