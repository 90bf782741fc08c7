/*
 * Keeps the values of all rows one after another in a single vector, so element (r, c) lies at r *
 * cols + c. Rows are handed out as contiguous views and columns as strided ones; both point into
 * that vector and must be taken again after a resize.
 */
#pragma once
// A dense row-major matrix over aligned storage.

#include "zorevi/error.h"
#include "zorevi/vector.h"
#include "zorevi/views.h"

namespace zorevi::Container {

template <class T>
class ZorEVIMatrix {
public:
    ZorEVIMatrix() = default;
    ZorEVIMatrix(int rows, int cols) { resize(rows, cols); }

    int rows() const { return mRows; }
    int cols() const { return mCols; }
    int size() const { return mValues.size(); }
    bool empty() const { return mValues.empty(); }
    T* data() { return mValues.data(); }
    const T* data() const { return mValues.data(); }

    // Every value becomes zero (the old contents do not keep their places).
    void resize(int rows, int cols) {
        if (rows < 0 || cols < 0) ZOREVI_THROW("ZorEVIMatrix::resize: negative size");
        // Bounds rows * cols by 2^30 before the int product is formed, so it cannot overflow; cols
        // > 0 also guards the division.
        if (cols > 0 && rows > (1 << 30) / cols) ZOREVI_THROW("ZorEVIMatrix::resize: too large");
        mRows = rows;
        mCols = cols;
        mValues.assign(rows * cols, T());
    }
    T& operator()(int r, int c) { return mValues[r * mCols + c]; }
    const T& operator()(int r, int c) const { return mValues[r * mCols + c]; }
    T& at(int r, int c) {
        check(r, c);
        return (*this)(r, c);
    }
    const T& at(int r, int c) const {
        check(r, c);
        return (*this)(r, c);
    }
    VectorRange<T> row(int r) {
        if (r < 0 || r >= mRows) ZOREVI_THROW("ZorEVIMatrix::row: index out of range");
        return VectorRange<T>(mValues.data() + r * mCols, mCols, false);
    }
    VectorSlice<T> col(int c) {
        if (c < 0 || c >= mCols) ZOREVI_THROW("ZorEVIMatrix::col: index out of range");
        return VectorSlice<T>(mValues.data() + c, mRows, mCols > 0 ? mCols : 1);
    }
    bool operator==(const ZorEVIMatrix& other) const {
        // The shape counts too: a 2 x 3 and a 3 x 2 matrix can hold the same value sequence.
        return mRows == other.mRows && mCols == other.mCols && mValues == other.mValues;
    }

private:
    void check(int r, int c) const {
        // Both indices are tested because in a 2 x 3 matrix (0, 3) would silently reach element
        // (1, 0).
        if (r < 0 || r >= mRows || c < 0 || c >= mCols) ZOREVI_THROW("ZorEVIMatrix: index out of range");
    }
    int mRows = 0;
    int mCols = 0;
    ZorEVIVector<T> mValues;
};

}  // namespace zorevi::Container
