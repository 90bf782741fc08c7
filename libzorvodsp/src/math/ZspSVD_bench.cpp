// The library's singular value decomposition against LAPACK's dgesvd (Debian's OpenBLAS) on the
// same square matrices, both computing the singular values and both sets of vectors. Run beside
// the solvers and the eigen decomposition:
//   OPENBLAS_NUM_THREADS=1 build/bin/zorvodsp_bench --benchmark_filter='Solve|Svd|Eigen'
// (OpenBLAS's own threads distort small problems on a busy machine.)
#include "math/ZspSVD.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

extern "C" {
void dgesvd_(char const* jobu, char const* jobvt, int const* m, int const* n, double* a, int const* lda,
             double* s, double* u, int const* ldu, double* vt, int const* ldvt, double* work,
             int const* lwork, int* info, std::size_t jobuLength, std::size_t jobvtLength);
}

namespace
{

using zsp::Matrix;

Matrix<double> RandomSquareMatrix(unsigned long n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist;
    Matrix<double> m(n, n);
    for (double& x : m.GetElements())
        x = dist(gen);
    return m;
}

void Svd_Library(benchmark::State& state)
{
    auto const n = static_cast<unsigned long>(state.range(0));
    Matrix<double> const A = RandomSquareMatrix(n, 1);
    for (auto _ : state)
    {
        zsp::SVD<double> const svd(A);
        benchmark::DoNotOptimize(svd.GetW().Data());
    }
}

// The row-major storage read column-major is Aᵀ, whose decomposition costs the same.
void Svd_Lapack(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    auto const size = static_cast<unsigned long>(n);
    Matrix<double> const A = RandomSquareMatrix(size, 1);
    std::vector<double> s(size), u(size * size), vt(size * size);
    char const all = 'A';
    int info = 0;
    double optimal = 0;
    int lwork = -1;
    Matrix<double> a = A;
    dgesvd_(&all, &all, &n, &n, a.Data(), &n, s.data(), u.data(), &n, vt.data(), &n, &optimal, &lwork,
            &info, 1, 1);
    lwork = static_cast<int>(optimal);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    for (auto _ : state)
    {
        a = A;
        dgesvd_(&all, &all, &n, &n, a.Data(), &n, s.data(), u.data(), &n, vt.data(), &n, work.data(),
                &lwork, &info, 1, 1);
        benchmark::DoNotOptimize(s.data());
    }
}

} // namespace

#define ZSP_DECOMPOSITION_SIZES ->Arg(3)->Arg(8)->Arg(16)->Arg(32)->Arg(64)
BENCHMARK(Svd_Library) ZSP_DECOMPOSITION_SIZES;
BENCHMARK(Svd_Lapack) ZSP_DECOMPOSITION_SIZES;
