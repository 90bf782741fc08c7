// The library's left division against LAPACK (Debian's OpenBLAS) on the same systems: a general
// square system (Gauss-Jordan against dgesv), a symmetric positive-definite one (Cholesky
// against dposv) and an inverse. Each iteration copies the operands, as both interfaces
// overwrite or allocate them. Run:
//   build/bin/zorvodsp_bench --benchmark_filter=Solve
#include "math/ZspMatrix.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

extern "C" {
// LAPACK follows the Fortran convention, in which scalars are passed by pointer too. dgesv leaves
// the LU factors in a and the solution in b, and needs room for n pivot indices in ipiv.
void dgesv_(int const* n, int const* nrhs, double* a, int const* lda, int* ipiv, double* b,
            int const* ldb, int* info);
// dposv reads just the triangle that uplo names and overwrites it with the Cholesky factor; b
// receives the solution.
void dposv_(char const* uplo, int const* n, int const* nrhs, double* a, int const* lda, double* b,
            int const* ldb, int* info);
}

namespace
{

using zsp::Matrix;

// The generator is seeded afresh on each call, so equal sizes and seeds give equal matrices. That
// is what lets a library benchmark and its LAPACK counterpart work on the same system.
Matrix<double> RandomRectangularMatrix(unsigned long rows, unsigned long columns, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist;
    Matrix<double> m(rows, columns);
    for (double& x : m.GetElements())
        x = dist(gen);
    return m;
}

// G·Gᵀ + n·I: symmetric (exactly, as the product sums the same terms) and well conditioned.
Matrix<double> RandomSpd(unsigned long n)
{
    Matrix<double> g = RandomRectangularMatrix(n, n, 3);
    Matrix<double> gt = g;
    gt.Transpose();
    Matrix<double> a = g * gt;
    // G·Gᵀ alone has no negative eigenvalue but may have tiny ones; adding n lifts them all to
    // about n or more.
    for (unsigned long i = 0; i < n; ++i)
        a(i, i) += static_cast<double>(n);
    return a;
}

// LAPACK is column-major: solving with the row-major storage solves Aᵀ·X = B, which costs the
// same; the right-hand side is a single column so its layout does not matter.
void SolveGeneral_Library(benchmark::State& state)
{
    auto const n = static_cast<unsigned long>(state.range(0));
    Matrix<double> const A = RandomRectangularMatrix(n, n, 1);
    Matrix<double> const B = RandomRectangularMatrix(n, 1, 2);
    // X lives outside the loop, so its storage can carry over from one iteration to the next.
    Matrix<double> X;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Matrix<double>::MatrixLeftDivision(X, A, B));
        benchmark::DoNotOptimize(X.Data());
    }
}

// Uses seeds 1 and 2 like SolveGeneral_Library, and must keep doing so for the timings to be
// comparable.
void SolveGeneral_Lapack(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    Matrix<double> const A = RandomRectangularMatrix(static_cast<unsigned long>(n), static_cast<unsigned long>(n), 1);
    Matrix<double> const B = RandomRectangularMatrix(static_cast<unsigned long>(n), 1, 2);
    // Allocated once, outside the timed loop, because dgesv merely overwrites it.
    std::vector<int> pivots(static_cast<size_t>(n));
    int const one = 1;
    for (auto _ : state)
    {
        // Without fresh copies the second iteration would factorise the LU factors of the first.
        // The copying is part of the measured time.
        Matrix<double> a = A;
        Matrix<double> b = B;
        int info = 0;
        dgesv_(&n, &one, a.Data(), &n, pivots.data(), b.Data(), &n, &info);
        benchmark::DoNotOptimize(b.Data());
    }
}

void SolveSpd_Library(benchmark::State& state)
{
    auto const n = static_cast<unsigned long>(state.range(0));
    Matrix<double> const A = RandomSpd(n);
    Matrix<double> const B = RandomRectangularMatrix(n, 1, 2);
    Matrix<double> X;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Matrix<double>::MatrixLeftDivision(X, A, B));
        benchmark::DoNotOptimize(X.Data());
    }
}

void SolveSpd_Lapack(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    Matrix<double> const A = RandomSpd(static_cast<unsigned long>(n));
    Matrix<double> const B = RandomRectangularMatrix(static_cast<unsigned long>(n), 1, 2);
    int const one = 1;
    // In column-major terms this is the upper triangle of the row-major storage. The matrix is
    // exactly symmetric, so either triangle describes the same system.
    char const lower = 'L';
    for (auto _ : state)
    {
        Matrix<double> a = A;
        Matrix<double> b = B;
        int info = 0;
        dposv_(&lower, &n, &one, a.Data(), &n, b.Data(), &n, &info);
        benchmark::DoNotOptimize(b.Data());
    }
}

void SolveInverse_Library(benchmark::State& state)
{
    auto const n = static_cast<unsigned long>(state.range(0));
    Matrix<double> const A = RandomRectangularMatrix(n, n, 1);
    Matrix<double> X;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Matrix<double>::MatrixInverse(X, A));
        benchmark::DoNotOptimize(X.Data());
    }
}

// Inverts by solving for n right-hand sides at once. LAPACK sees Aᵀ and stores its inverse by
// columns, which read by rows is A⁻¹, so the layouts cancel out.
void SolveInverse_Lapack(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    auto const size = static_cast<unsigned long>(n);
    Matrix<double> const A = RandomRectangularMatrix(size, size, 1);
    std::vector<int> pivots(size);
    for (auto _ : state)
    {
        Matrix<double> a = A;
        // Rebuilt in each iteration, since the solution replaces it. MatrixInverse also sets up an
        // identity per call, so both sides pay for that.
        Matrix<double> identity(size, size);
        for (unsigned long i = 0; i < size; ++i)
            identity(i, i) = 1;
        int info = 0;
        dgesv_(&n, &n, a.Data(), &n, pivots.data(), identity.Data(), &n, &info);
        benchmark::DoNotOptimize(identity.Data());
    }
}

} // namespace

// Expands to a chain of calls on the registration that BENCHMARK returns, hence the leading arrow.
// Each Arg is one run, and its value is what state.range(0) reads as the matrix order.
#define ZSP_SOLVER_SIZES ->Arg(3)->Arg(8)->Arg(16)->Arg(32)->Arg(64)
BENCHMARK(SolveGeneral_Library) ZSP_SOLVER_SIZES;
BENCHMARK(SolveGeneral_Lapack) ZSP_SOLVER_SIZES;
BENCHMARK(SolveSpd_Library) ZSP_SOLVER_SIZES;
BENCHMARK(SolveSpd_Lapack) ZSP_SOLVER_SIZES;
BENCHMARK(SolveInverse_Library) ZSP_SOLVER_SIZES;
BENCHMARK(SolveInverse_Lapack) ZSP_SOLVER_SIZES;
