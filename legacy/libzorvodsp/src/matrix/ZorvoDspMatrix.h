#pragma once
// Dense row-major matrices of the older library (float, double and their complex forms): element
// (r, c) at r x columns + c. Storage, products, and diagnostic writers: a plain dump, a
// Matlab-style assignment and a LaTeX equation, each with a printf format or a number of
// decimals, the plain dump into a file, and the export as one MAT-file variable. Calling thread
// only; every result allocates (nothing here belongs on the audio thread). Shapes are the
// caller's to match: no operation checks them.

#include <cstdint>
#include <sstream>
#include <ostream>
#include <type_traits>
#include <utility>
#include <vector>

#include "math/ZorvoDspComplex.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "math/ZorvoDspVectorKernels.h"
#include "outsidefiles.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

template <typename T>
class Matrix;
template <typename T>
class MatrixComplex;

bool WriteMatFile(const String& path, const Matrix<double>& m, const String& name, bool overwrite);
bool WriteMatFile(const String& path, const MatrixComplex<double>& m, const String& name, bool overwrite);

namespace detail {

template <typename T>
struct IsComplex : std::false_type {
    using Scalar = T;
};
template <typename T>
struct IsComplex<Complex<T>> : std::true_type {
    using Scalar = T;
};

inline String MatrixElementText(float x, int decimals) { return String(x, decimals); }
inline String MatrixElementText(double x, int decimals) { return String(x, decimals); }
inline String MatrixElementText(const Complex<float>& x, int decimals) { return String(x, decimals); }
inline String MatrixElementText(const Complex<double>& x, int decimals) { return String(x, decimals); }
inline String MatrixElementText(float x, const String& format) { return String(static_cast<double>(x), format.c_str()); }
inline String MatrixElementText(double x, const String& format) { return String(x, format.c_str()); }
inline String MatrixElementText(const Complex<float>& x, const String& format) { return String(x, format.c_str()); }
inline String MatrixElementText(const Complex<double>& x, const String& format) { return String(x, format.c_str()); }

// (a + ib)(c + id) with three real products, each rounded to the element precision.
template <typename S>
Complex<S> ThreeProductMultiply(const Complex<S>& x, const Complex<S>& y) {
    const S a = x.re, b = x.im, c = y.re, d = y.im;
    const S k = c * (a + b);
    return {k - b * (c + d), k + a * (d - c)};
}

}  // namespace detail

template <typename T>
class Matrix {
public:
    using Element = T;

    Matrix(uint32_t rows = 0, uint32_t columns = 0) { resize(rows, columns); }
    Matrix(const Matrix& other) = default;
    Matrix& operator=(const Matrix& other) {
        Assign(other);
        return *this;
    }
    virtual ~Matrix() = default;

    uint32_t GetNumRows() const { return numRows_; }
    uint32_t GetNumColumns() const { return numColumns_; }
    uint32_t GetNumElements() const { return numElements_; }
    const std::vector<T>& GetData() const { return data_; }
    T* Data() { return data_.data(); }
    const T* Data() const { return data_.data(); }
    T& operator()(uint32_t row, uint32_t column) { return data_[static_cast<size_t>(row) * numColumns_ + column]; }
    T operator()(uint32_t row, uint32_t column) const { return data_[static_cast<size_t>(row) * numColumns_ + column]; }
    T& operator[](uint32_t index) { return data_[index]; }
    const T& operator[](uint32_t index) const { return data_[index]; }

    // this[k] *= other[k] over this matrix's elements (other holds at least as many).
    virtual void ElementwiseMultiply(const Matrix& other) {
        for (uint32_t k = 0; k < numElements_; ++k) {
            if constexpr (detail::IsComplex<T>::value)
                data_[k] = detail::ThreeProductMultiply(data_[k], other.data_[k]);
            else
                data_[k] = data_[k] * other.data_[k];
        }
    }
    // out[i] = sum over j of in[j] x (i, j): the vector entry is the left operand.
    virtual void Multiply(std::vector<Complex<T>>& out, const std::vector<Complex<T>>& in) const {
        ResizeOrThrow(out, numRows_);
        for (uint32_t i = 0; i < numRows_; ++i) {
            Complex<T> sum{};
            for (uint32_t j = 0; j < numColumns_; ++j) sum = sum + in[j] * (*this)(i, j);
            out[i] = sum;
        }
    }
    // out becomes numRows x 1 (reshaped only when its shape differs); out(i, 0) = row i . in.
    virtual void Multiply(Matrix& out, const std::vector<T>& in) const {
        if (out.numRows_ != numRows_ || out.numColumns_ != 1) out.resize(numRows_, 1);
        for (uint32_t i = 0; i < numRows_; ++i) out.data_[i] = rowTimes(i, in);
    }
    virtual void Multiply(std::vector<T>& out, const std::vector<T>& in) const {
        ResizeOrThrow(out, numRows_);
        for (uint32_t i = 0; i < numRows_; ++i) out[i] = rowTimes(i, in);
    }

    virtual void Print(std::ostream& os, const String& format, const String& name) const { printPlain(os, format, name); }
    virtual void Print(std::ostream& os, int decimals, const String& name) const { printPlain(os, decimals, name); }
    virtual void PrintMatlabLike(std::ostream& os, const String& format, const String& name) const {
        printMatlab(os, format, name);
    }
    virtual void PrintMatlabLike(std::ostream& os, int decimals, const String& name) const {
        printMatlab(os, decimals, name);
    }
    virtual void PrintLatexLike(std::ostream& os, const String& format, const String& name) const {
        printLatex(os, format, name);
    }
    virtual void PrintLatexLike(std::ostream& os, int decimals, const String& name) const {
        printLatex(os, decimals, name);
    }
    // The plain dump into a new (or truncated) file; false when it cannot be opened.
    virtual bool SaveAs(const String& path, const String& format, const String& name) const {
        return saveAs(path, format, name);
    }
    virtual bool SaveAs(const String& path, int decimals, const String& name) const { return saveAs(path, decimals, name); }
    // One variable of a MATLAB level-5 MAT-file (widened to double); appended to an existing file
    // unless `overwrite`. False when the file cannot be prepared, opened or fully written.
    virtual bool SaveAsMatFile(const String& path, const String& name, bool overwrite) const;

    // Takes other's shape (resizing only when it differs) and copies its elements.
    void Assign(const Matrix& other) {
        if (&other == this) return;
        if (other.numRows_ != numRows_ || other.numColumns_ != numColumns_) resize(other.numRows_, other.numColumns_);
        std::copy(other.data_.begin(), other.data_.end(), data_.begin());
    }
    static Matrix Transposed(const Matrix& m) {
        Matrix t(m.numColumns_, m.numRows_);
        for (uint32_t r = 0; r < m.numRows_; ++r)
            for (uint32_t c = 0; c < m.numColumns_; ++c) t(c, r) = m(r, c);
        return t;
    }
    void TransposeInPlace() {
        if (numRows_ == numColumns_) {
            for (uint32_t r = 0; r < numRows_; ++r)
                for (uint32_t c = r + 1; c < numColumns_; ++c) std::swap((*this)(r, c), (*this)(c, r));
            return;
        }
        Assign(Transposed(*this));
    }
    // (r, c) = row r of this . column c of other, over this matrix's columns, in index order.
    Matrix Multiply(const Matrix& other) const {
        Matrix result(numRows_, other.numColumns_);
        std::vector<T> column;
        ResizeOrThrow(column, numColumns_);
        for (uint32_t c = 0; c < other.numColumns_; ++c) {
            for (uint32_t k = 0; k < numColumns_; ++k) column[k] = other(k, c);
            for (uint32_t r = 0; r < numRows_; ++r) {
                const T* row = data_.data() + static_cast<size_t>(r) * numColumns_;
                if constexpr (std::is_same_v<T, float>) {
                    result(r, c) = VectorDotProduct(row, column.data(), numColumns_);
                } else {
                    T sum{};
                    for (uint32_t k = 0; k < numColumns_; ++k) sum = sum + row[k] * column[k];
                    result(r, c) = sum;
                }
            }
        }
        return result;
    }
    Matrix MultiplyByScalar(float s) const {
        Matrix result(*this);
        for (T& x : result.data_) x = x * static_cast<Scalar>(s);
        return result;
    }
    Matrix ElementwiseDifference(const Matrix& other) const {
        Matrix result(*this);
        for (uint32_t k = 0; k < numElements_; ++k) result.data_[k] = data_[k] - other.data_[k];
        return result;
    }
    // Zero everywhere, value on the diagonal (square matrices).
    void SetDiagonal(float value) {
        std::fill(data_.begin(), data_.end(), T{});
        for (uint32_t i = 0; i < numRows_ && i < numColumns_; ++i) (*this)(i, i) = makeElement(value);
    }
    // The Moore-Penrose pseudo-inverse of m (singular values at or below the tolerance count as
    // zero; a negative one picks the default); float matrices only (matrix/ZorvoDspPseudoInverse).
    static Matrix PseudoInverse(const Matrix& m, float tolerance);
    // m(i, j) lands at (rowOffset + i, columnOffset + j); m must fit.
    void SetSubMatrix(const Matrix& m, uint32_t rowOffset, uint32_t columnOffset) {
        for (uint32_t i = 0; i < m.numRows_; ++i)
            for (uint32_t j = 0; j < m.numColumns_; ++j) (*this)(rowOffset + i, columnOffset + j) = m(i, j);
    }

protected:
    using Scalar = typename detail::IsComplex<T>::Scalar;

    void resize(uint32_t rows, uint32_t columns) {
        ResizeOrThrow(data_, static_cast<size_t>(rows) * columns);
        numRows_ = rows;
        numColumns_ = columns;
        numElements_ = rows * columns;
    }

private:
    static T makeElement(float value) {
        if constexpr (detail::IsComplex<T>::value)
            return T(static_cast<Scalar>(value), Scalar{});
        else
            return static_cast<T>(value);
    }
    T rowTimes(uint32_t i, const std::vector<T>& in) const {
        T sum{};
        for (uint32_t j = 0; j < numColumns_; ++j) sum = sum + (*this)(i, j) * in[j];
        return sum;
    }

    template <typename Style>
    void printRows(std::ostream& os, const Style& style, const char* rowEnd) const {
        for (uint32_t r = 0; r < numRows_; ++r) {
            for (uint32_t c = 0; c < numColumns_; ++c) os << detail::MatrixElementText((*this)(r, c), style) << " ";
            os << rowEnd << std::endl;
        }
    }
    template <typename Style>
    void printPlain(std::ostream& os, const Style& style, const String& name) const {
        os << "matrix " << String(numRows_) << " x " << String(numColumns_) << std::endl;
        if (name.IsNotEmpty()) os << name << " = " << std::endl;
        printRows(os, style, "");
    }
    template <typename Style>
    void printMatlab(std::ostream& os, const Style& style, const String& name) const {
        os << "% matrix " << String(numRows_) << " x " << String(numColumns_) << std::endl;
        if (name.IsEmpty())
            os << "[ ..." << std::endl;
        else
            os << name << " = [ ..." << std::endl;
        printRows(os, style, "; ...");
        os << "..." << std::endl;
        os << "]; " << std::endl;
    }
    template <typename Style>
    void printLatex(std::ostream& os, const Style& style, const String& name) const {
        os << "\\begin{equation}" << std::endl;
        os << "\\begin{pmatrix}" << std::endl;
        if (name.IsNotEmpty()) os << name << " = " << std::endl;
        os << "\\begin{array}{";
        for (uint32_t c = 0; c < numColumns_; ++c) os << "c";
        os << "}" << std::endl;
        for (uint32_t r = 0; r < numRows_; ++r) {
            os << (r == 0 ? "                     " : "\\noalign{\\smallskip} ");
            for (uint32_t c = 0; c < numColumns_; ++c) {
                os << detail::MatrixElementText((*this)(r, c), style) << " ";
                if (c + 1 < numColumns_)
                    os << " & ";
                else
                    os << " \\\\ " << std::endl;
            }
        }
        os << "\\end{array}" << std::endl;
        os << "\\end{pmatrix}" << std::endl;
        os << "\\end{equation}" << std::endl;
    }
    template <typename Style>
    bool saveAs(const String& path, const Style& style, const String& name) const {
        // Written whole beside the file and moved over it (the earlier one goes to the trash).
        std::ostringstream text;
        printPlain(text, style, name);
        std::string error;
        return outside::WriteWhole(path.ToStdString(), text.str(), error);
    }

    uint32_t numRows_ = 0;
    uint32_t numColumns_ = 0;
    uint32_t numElements_ = 0;
    std::vector<T> data_;
};

// A complex matrix with a converting constructor from the plain template.
template <typename T>
class MatrixComplex : public Matrix<Complex<T>> {
public:
    using Matrix<Complex<T>>::Matrix;
    MatrixComplex() = default;
    MatrixComplex(const Matrix<Complex<T>>& other) { this->Assign(other); }  // NOLINT: converting
};

// Defined with the singular value decomposition (matrix/ZorvoDspPseudoInverse.cpp).
template <>
Matrix<float> Matrix<float>::PseudoInverse(const Matrix<float>& m, float tolerance);

template <typename T>
bool Matrix<T>::SaveAsMatFile(const String& path, const String& name, bool overwrite) const {
    if constexpr (std::is_same_v<T, double>) {
        return WriteMatFile(path, *this, name, overwrite);
    } else if constexpr (std::is_same_v<T, float>) {
        Matrix<double> wide(numRows_, numColumns_);
        for (uint32_t k = 0; k < numElements_; ++k) wide[k] = static_cast<double>(data_[k]);
        return WriteMatFile(path, wide, name, overwrite);
    } else {
        MatrixComplex<double> wide(numRows_, numColumns_);
        for (uint32_t k = 0; k < numElements_; ++k)
            wide[k] = Complex<double>(static_cast<double>(data_[k].re), static_cast<double>(data_[k].im));
        return WriteMatFile(path, wide, name, overwrite);
    }
}

}  // namespace zorvodsp
}  // namespace legacy
