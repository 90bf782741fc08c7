/*
 * Inverts a square matrix in place and applies the same row operations to a second matrix, so one
 * pass yields both the inverse and the solution. The largest magnitude in the matrix first sets
 * the bound that separates regular pivots from rounding residue. Each step then picks a pivot,
 * moves it onto the diagonal by a row swap and clears the rest of its column. The recorded swaps
 * are undone on the columns of the inverse at the end.
 */
#include "math/ZspGaussJordan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zsp
{

namespace
{

template <typename T>
void swapRows(Matrix<T>& M, unsigned long a, unsigned long b)
{
    T* ra = M.GetRow(a);
    T* rb = M.GetRow(b);
    for (unsigned long j = 0; j < M.GetNumColumns(); ++j)
        std::swap(ra[j], rb[j]);
}

// Row t −= f · row c, written out so that signed zeros come out as the formula gives them.
template <typename T>
void subtractScaledRow(Matrix<T>& M, unsigned long t, unsigned long c, T f)
{
    T* rt = M.GetRow(t);
    T const* rc = M.GetRow(c);
    for (unsigned long j = 0; j < M.GetNumColumns(); ++j)
        rt[j] -= f * rc[j];
}

template <typename T>
void scaleRow(Matrix<T>& M, unsigned long r, T p)
{
    T* row = M.GetRow(r);
    for (unsigned long j = 0; j < M.GetNumColumns(); ++j)
        row[j] *= p;
}

} // namespace

template <typename T>
T GaussJordan<T>::PivotTolerance(unsigned long n, T scale)
{
    return static_cast<T>(std::max(10ul, n)) * std::numeric_limits<T>::epsilon() * scale;
}

template <typename T>
T GaussJordan<T>::MaximumMagnitude(Matrix<T> const& A)
{
    T largest = 0;
    for (T const& a : A.GetElements())
    {
        // Tested explicitly because std::max(largest, NaN) keeps largest and would hide the NaN.
        if (!std::isfinite(a))
            return std::numeric_limits<T>::quiet_NaN();
        largest = std::max(largest, std::abs(a));
    }
    return largest;
}

template <typename T>
unsigned long GaussJordan<T>::GaussJordanElimination(Matrix<T>& A, Matrix<T>& B)
{
    unsigned long const n = A.GetNumRows();
    // A NaN bound makes every pivot count as zero.
    T const bound = PivotTolerance(n, MaximumMagnitude(A));

    Vector<unsigned long> pivotCount(n);
    Vector<unsigned long> rowOfStep(n);
    Vector<unsigned long> columnOfStep(n);
    unsigned long r = 0;
    unsigned long c = 0;
    unsigned long rank = 0;

    for (unsigned long s = 0; s < n; ++s)
    {
        T largest = 0;
        bool found = false;
        for (unsigned long i = 0; i < n; ++i)
        {
            if (pivotCount[i] == 1)
                continue;
            for (unsigned long j = 0; j < n; ++j)
            {
                // With >= a remaining zero can be chosen too, so a singular matrix still moves on
                // to an unused row and column.
                if (pivotCount[j] == 0 && std::abs(A(i, j)) >= largest)
                {
                    largest = std::abs(A(i, j));
                    r = i;
                    c = j;
                    found = true;
                }
            }
        }
        ++pivotCount[c];
        if (r != c)
        {
            swapRows(A, r, c);
            swapRows(B, r, c);
        }
        rowOfStep[s] = r;
        columnOfStep[s] = c;

        T const pivot = A(c, c);
        if (found && std::abs(pivot) > bound)
            ++rank;
        T const p = pivot == T(0) ? T(0) : T(1) / pivot;
        // Storing 1 before the scaling leaves 1/pivot here, which is the inverse's own entry, so
        // no second matrix is needed.
        A(c, c) = 1;
        scaleRow(A, c, p);
        scaleRow(B, c, p);
        for (unsigned long t = 0; t < n; ++t)
        {
            if (t == c)
                continue;
            // f is saved before its cell is zeroed; the subtraction then leaves −f·p there.
            T const f = A(t, c);
            A(t, c) = 0;
            subtractScaledRow(A, t, c, f);
            subtractScaledRow(B, t, c, f);
        }
    }

    // Inverting the row-swapped matrix gives A⁻¹ with its columns swapped, so the swaps are undone
    // from last to first. For ((0, 1), (1, 0)) step 0 swaps rows 1 and 0, and swapping columns 1
    // and 0 restores the result.
    for (unsigned long s = n; s-- > 0;)
    {
        unsigned long const a = rowOfStep[s];
        unsigned long const b = columnOfStep[s];
        if (a != b)
            for (unsigned long i = 0; i < n; ++i)
                std::swap(A(i, a), A(i, b));
    }
    return rank;
}

template class GaussJordan<double>;

} // namespace zsp
