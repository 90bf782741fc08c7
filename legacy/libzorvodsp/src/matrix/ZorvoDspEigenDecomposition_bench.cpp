// The older single-precision eigensolver on 16 x 16 float matrices, eigenvalues only and with
// eigenvectors, beside LAPACK's sgeev (OpenBLAS) on the same matrix: the anchor.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "matrix/ZorvoDspEigenDecomposition.h"

// Fortran entry point: arguments go by pointer, and matrices are stored column by column.
extern "C" void sgeev_(const char* jobvl, const char* jobvr, const int* n, float* a, const int* lda, float* wr,
                       float* wi, float* vl, const int* ldvl, float* vr, const int* ldvr, float* work,
                       const int* lwork, int* info);

namespace legacy::zorvodsp {
namespace {

constexpr int kEigenSize = 16;

// The fixed seed gives both benchmarks, with and without vectors, the same matrix, so their times
// can be compared.
Matrix<float> randomMatrix() {
    std::mt19937 generator(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    Matrix<float> m(kEigenSize, kEigenSize);
    for (uint32_t k = 0; k < m.GetNumElements(); ++k) m[k] = uniform(generator);
    return m;
}

// The decomposition does its work in the constructor, so building the object inside the loop is
// what gets timed, allocations included.
void BM_LegacyEigen16(benchmark::State& state) {
    const bool vectors = state.range(0) != 0;
    const Matrix<float> m = randomMatrix();
    for (auto _ : state) {
        const EigenDecomposition decomposition(m, true, vectors);
        benchmark::DoNotOptimize(decomposition.GetEigenvalues().data());
    }
}
BENCHMARK(BM_LegacyEigen16)->ArgName("vectors")->Arg(0)->Arg(1);

void BM_LapackSgeev16(benchmark::State& state) {
    const bool vectors = state.range(0) != 0;
    const Matrix<float> m = randomMatrix();
    const int n = kEigenSize;
    // The workspace holds 16 x 16 = 256 floats; sgeev needs at least 3n = 48 without vectors and
    // 4n = 64 with right ones.
    std::vector<float> a(static_cast<size_t>(n * n)), wr(n), wi(n), vr(static_cast<size_t>(n * n)), work(16 * n);
    const int lwork = static_cast<int>(work.size());
    const char jobvl = 'N', jobvr = vectors ? 'V' : 'N';
    int info = 0;
    // sgeev overwrites its input matrix, so it is filled again before each call, and that copy is
    // part of the measured time.
    for (auto _ : state) {
        // Column-major copy of the row-major matrix (the transpose's eigenvalues are the same).
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) a[static_cast<size_t>(c * n + r)] = m(static_cast<uint32_t>(r), static_cast<uint32_t>(c));
        // With jobvl 'N' the left vectors are not referenced, hence the null pointer, but their
        // leading dimension must still be at least 1.
        sgeev_(&jobvl, &jobvr, &n, a.data(), &n, wr.data(), wi.data(), nullptr, &n, vr.data(), &n, work.data(), &lwork,
               &info);
        benchmark::DoNotOptimize(wr.data());
    }
    if (info != 0) state.SkipWithError("sgeev failed");
}
BENCHMARK(BM_LapackSgeev16)->ArgName("vectors")->Arg(0)->Arg(1);

}  // namespace
}  // namespace legacy::zorvodsp
