// The library's eigen decomposition against a bare LAPACK dgeev call (Debian's OpenBLAS) on the
// same matrices: eigenvalues only, and eigenvalues with right eigenvectors. The library's share
// is the layout conversion, the allocation of its buffers and the unpacking of complex pairs.
//   OPENBLAS_NUM_THREADS=1 build/bin/zorvodsp_bench --benchmark_filter='Solve|Svd|Eigen'
// (OpenBLAS's own threads distort small problems on a busy machine.)
#include "math/ZspEigenValues.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

extern "C" {
void dgeev_(char const* jobvl, char const* jobvr, int const* n, double* a, int const* lda,
            double* wr, double* wi, double* vl, int const* ldvl, double* vr, int const* ldvr,
            double* work, int const* lwork, int* info, std::size_t jobvlLength,
            std::size_t jobvrLength);
}

namespace
{

using zsp::Matrix;

Matrix<double> RandomMatrix(unsigned long n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist;
    Matrix<double> m(n, n);
    for (double& x : m.GetElements())
        x = dist(gen);
    return m;
}

void Eigen_Library(benchmark::State& state)
{
    auto const n = static_cast<unsigned long>(state.range(0));
    bool const vectors = state.range(1) != 0;
    Matrix<double> const A = RandomMatrix(n, 1);
    zsp::ComplexArray<double> values;
    zsp::MatrixComplex<double> left;
    zsp::MatrixComplex<double> right;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            zsp::lapack::ComputeEigenValuesAndVectors(left, right, values, A, false, vectors));
        benchmark::DoNotOptimize(values.Data());
    }
}

// A reused workspace and the matrix as it is (its transpose has the same eigenvalues).
void Eigen_Lapack(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    auto const size = static_cast<unsigned long>(n);
    char const jobvr = state.range(1) != 0 ? 'V' : 'N';
    char const none = 'N';
    Matrix<double> const A = RandomMatrix(size, 1);
    std::vector<double> wr(size), wi(size), vr(size * size);
    int info = 0;
    double optimal = 0;
    int lwork = -1;
    Matrix<double> a = A;
    dgeev_(&none, &jobvr, &n, a.Data(), &n, wr.data(), wi.data(), nullptr, &n, vr.data(), &n, &optimal,
           &lwork, &info, 1, 1);
    lwork = static_cast<int>(optimal);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    for (auto _ : state)
    {
        a = A;
        dgeev_(&none, &jobvr, &n, a.Data(), &n, wr.data(), wi.data(), nullptr, &n, vr.data(), &n,
               work.data(), &lwork, &info, 1, 1);
        benchmark::DoNotOptimize(wr.data());
    }
}

} // namespace

#define ZSP_EIGEN_CASES ->ArgsProduct({{3, 8, 16, 32, 64}, {0, 1}})->ArgNames({"n", "vectors"})
BENCHMARK(Eigen_Library) ZSP_EIGEN_CASES;
BENCHMARK(Eigen_Lapack) ZSP_EIGEN_CASES;
