#include "math/ZspEigenValues.h"

#include "common/ZspExceptions.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

extern "C" {
// LAPACK (gfortran calling convention: the lengths of the character arguments follow).
void dgeev_(char const* jobvl, char const* jobvr, int const* n, double* a, int const* lda,
            double* wr, double* wi, double* vl, int const* ldvl, double* vr, int const* ldvr,
            double* work, int const* lwork, int* info, std::size_t jobvlLength,
            std::size_t jobvrLength);
}

namespace zsp::lapack
{

namespace
{

// Unpacks LAPACK's real eigenvector columns (column-major, n × n): a column u whose eigenvalue
// has a non-zero (or NaN) imaginary part starts a pair, u holding the real part and u + 1 the
// imaginary part of the first vector, the second being its conjugate.
void unpackVectors(MatrixComplex<double>& out, std::vector<double> const& packed,
                   std::vector<double> const& wi, unsigned long n)
{
    out.Resize(n, n);
    auto const at = [&](unsigned long row, unsigned long column) { return packed[row + column * n]; };
    unsigned long u = 0;
    while (u < n)
    {
        // A last column cannot start a pair: there is no column after it to read.
        if (wi[u] != 0.0 && u + 1 < n)
        {
            for (unsigned long j = 0; j < n; ++j)
            {
                out(j, u) = Complex<double>(at(j, u), at(j, u + 1));
                out(j, u + 1) = Complex<double>(at(j, u), -at(j, u + 1));
            }
            u += 2;
        }
        else
        {
            for (unsigned long j = 0; j < n; ++j)
                out(j, u) = Complex<double>(at(j, u), 0.0);
            u += 1;
        }
    }
}

bool computeEigenValuesAndVectors(MatrixComplex<double>& left, MatrixComplex<double>& right,
                                  ComplexArray<double>& values, Matrix<double> const& A,
                                  bool wantLeft, bool wantRight)
{
    unsigned long const rows = A.GetNumRows();
    if (rows != A.GetNumColumns())
        throw Exception("eigen decomposition of a non-square matrix (" + String(rows) + " x " +
                            String(A.GetNumColumns()) + ")",
                        ZSP_HERE);
    // LAPACK rejects an order of 0 and leaves the workspace size unset.
    if (rows == 0)
        return false;
    // An order beyond int cannot be passed to LAPACK (nor its n² values be held).
    if (rows > static_cast<unsigned long>(INT_MAX))
        throw Exception("eigen decomposition of a matrix too large (" + String(rows) + " x " +
                            String(rows) + ")",
                        ZSP_HERE);
    int const n = static_cast<int>(rows);
    // LAPACK's balancing step rejects infinities and NaNs as an illegal argument, through an
    // error handler that prints and, in some LAPACK builds, stops the process.
    for (double const x : A.GetElements())
        if (!std::isfinite(x))
            return false;

    // Column-major copy: element (i, j) at i + j·n.
    std::vector<double> a(rows * rows);
    for (unsigned long i = 0; i < rows; ++i)
        for (unsigned long j = 0; j < rows; ++j)
            a[i + j * rows] = A(i, j);
    std::vector<double> wr(rows, 0.0);
    std::vector<double> wi(rows, 0.0);
    std::vector<double> vl(wantLeft ? rows * rows : 0, 0.0);
    std::vector<double> vr(wantRight ? rows * rows : 0, 0.0);
    char const jobvl = wantLeft ? 'V' : 'N';
    char const jobvr = wantRight ? 'V' : 'N';
    int info = 0;

    // Workspace query.
    double optimal = 0.0;
    int lwork = -1;
    dgeev_(&jobvl, &jobvr, &n, a.data(), &n, wr.data(), wi.data(), wantLeft ? vl.data() : nullptr,
           &n, wantRight ? vr.data() : nullptr, &n, &optimal, &lwork, &info, 1, 1);
    if (info != 0)
        return false;
    lwork = static_cast<int>(optimal);
    std::vector<double> work(static_cast<std::size_t>(lwork > 0 ? lwork : 0), 0.0);
    dgeev_(&jobvl, &jobvr, &n, a.data(), &n, wr.data(), wi.data(), wantLeft ? vl.data() : nullptr,
           &n, wantRight ? vr.data() : nullptr, &n, work.empty() ? nullptr : work.data(), &lwork,
           &info, 1, 1);
    // info > 0: the QR algorithm failed to compute all eigenvalues (a negative info, an illegal
    // argument, cannot happen with the checks above).
    if (info != 0)
        return false;

    values.Resize(rows);
    for (unsigned long j = 0; j < rows; ++j)
        values[j] = Complex<double>(wr[j], wi[j]);
    if (wantLeft)
        unpackVectors(left, vl, wi, rows);
    if (wantRight)
        unpackVectors(right, vr, wi, rows);
    return true;
}

} // namespace

bool ComputeEigenValues(ComplexArray<double>& values, Matrix<double> const& A)
{
    MatrixComplex<double> left;
    MatrixComplex<double> right;
    return computeEigenValuesAndVectors(left, right, values, A, false, false);
}

bool ComputeEigenValuesAndVectors(MatrixComplex<double>& left, MatrixComplex<double>& right,
                                  ComplexArray<double>& values, Matrix<double> const& A,
                                  bool wantLeft, bool wantRight)
{
    return computeEigenValuesAndVectors(left, right, values, A, wantLeft, wantRight);
}

} // namespace zsp::lapack
