#pragma once
// Singular value decomposition (Golub-Reinsch, single precision) of an m x n float matrix, and
// the Moore-Penrose pseudo-inverse it gives: A = U diag(w) V^T, singular values in decreasing
// order, w[0] the 2-norm. Design-time work on small matrices: allocates, calling thread only.

#include <cstdint>
#include <vector>

#include "matrix/ZorvoDspMatrix.h"

namespace legacy {
namespace zorvodsp {

// sqrt(a^2 + b^2) without overflow or underflow of the squares.
float Hypot(float a, float b);

class PseudoInverseSolver {
public:
    explicit PseudoInverseSolver(const Matrix<float>& a);
    ~PseudoInverseSolver();

    // n x n, 1/w[i] on the diagonal where w[i] > threshold; a negative or NaN threshold picks
    // the default 0.5 sqrt(m + n + 1) w[0] eps.
    void InverseSingularValues(Matrix<float>& out, float threshold) const;
    // V diag(1/w) U^T, n x m.
    void PseudoInverse(Matrix<float>& out, float threshold) const;

    const std::vector<float>& GetSingularValues() const { return w_; }
    const Matrix<float>& GetU() const { return u_; }
    const Matrix<float>& GetV() const { return v_; }
    float GetDefaultThreshold() const { return threshold_; }
    bool Converged() const { return converged_ != 0; }

private:
    void decompose();
    void reorder();
    float& u(int i, int j) { return u_(static_cast<uint32_t>(i), static_cast<uint32_t>(j)); }
    float& v(int i, int j) { return v_(static_cast<uint32_t>(i), static_cast<uint32_t>(j)); }

    int m_ = 0;
    int n_ = 0;
    Matrix<float> u_;
    Matrix<float> v_;
    std::vector<float> w_;
    float eps_ = 1.1920928955078125e-7f;
    float threshold_ = 0.0f;
    uint8_t converged_ = 1;
    std::vector<float> work_;
};

}  // namespace zorvodsp
}  // namespace legacy
