#pragma once
// Eigenvalues, and on request eigenvectors, of a real square matrix, in single precision: the
// EISPACK sequence (balancing, reduction to Hessenberg form by stabilised elementary
// similarities, their accumulation, Francis double-shift QR with or without vectors,
// back-transformation), at most 30 QR iterations per eigenvalue. The object does its work in the
// constructor and is then read. Calling thread only; allocates before iterating.

#include <cstdint>
#include <vector>

#include "math/ZorvoDspComplex.h"
#include "matrix/ZorvoDspMatrix.h"

namespace legacy {
namespace zorvodsp {

class EigenDecomposition {
public:
    // With vectors the vector path runs (values is then ignored); with only values the faster
    // eigenvalues-only path; with neither only balancing and reduction, and no success.
    EigenDecomposition(const Matrix<float>& m, bool values, bool vectors);
    ~EigenDecomposition();

    bool Succeeded() const { return succeeded_; }
    // In the order the iteration found them (eigenvalues-only path: deflation positions).
    const std::vector<Complex<float>>& GetEigenvalues() const { return eigenvalues_; }
    // Vector path: one eigenvector per column, ordered by descending real part of its value, the
    // values in that order in GetSortedEigenvalues().
    const Matrix<float>& GetEigenvectors() const { return eigenvectors_; }
    const std::vector<Complex<float>>& GetSortedEigenvalues() const { return vectorPathValues_; }

private:
    float& a(int i, int j) { return work_(static_cast<uint32_t>(i), static_cast<uint32_t>(j)); }
    float& z(int i, int j) { return eigenvectors_(static_cast<uint32_t>(i), static_cast<uint32_t>(j)); }
    bool isUpperHessenberg(float tolerance) const;
    void balance();
    void reduceToHessenberg();
    void accumulateTransformations();
    bool iterateValues();
    bool iterateWithVectors();
    void backSubstitute(float norm);
    void undoBalancing();
    void sortByRealPart();

    Matrix<float> work_;
    int size_ = 0;
    std::vector<float> scale_;
    std::vector<int32_t> permutation_;
    Matrix<float> eigenvectors_;
    std::vector<Complex<float>> vectorPathValues_;
    bool succeeded_ = false;
    std::vector<Complex<float>> eigenvalues_;
    std::vector<float> imaginaryParts_;
    std::vector<float> realParts_;
};

// The eigenvalues of m; false (out untouched) when the iteration does not converge.
bool ComputeEigenvalues(std::vector<Complex<float>>& out, const Matrix<float>& m);
// In place, with the standard library's qsort (equal keys in no defined order).
void SortByImaginaryDescending(Complex<float>* values, int count);
void SortByRealAscending(Complex<float>* values, int count);

}  // namespace zorvodsp
}  // namespace legacy
