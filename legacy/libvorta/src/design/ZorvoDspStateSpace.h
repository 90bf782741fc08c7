#pragma once
// Between zero-pole-gain and state-space descriptions of a single-input single-output filter:
// a model built in series from balanced first- and second-order blocks, and the transmission
// zeros and gain of a model by reduction of its system matrix [B A; D C] with Householder
// reflections. Single precision; design time, calling thread only.

#include <cstdint>
#include <vector>

#include "math/ZorvoDspComplex.h"
#include "matrix/ZorvoDspMatrix.h"

namespace legacy {
namespace zorvodsp {

// Euclidean norm of n complex values, accumulated in float.
float ComplexVectorNorm(const Complex<float>* values, uint32_t n);
// Eigenvalues of pinv(B) A; false (values untouched) when the iteration fails.
bool Eig(std::vector<Complex<float>>& values, const Matrix<float>& a, const Matrix<float>& b);

class ZeroPoleGainToStateSpace {
public:
    // True when every linear solve inside reported success.
    static bool Process(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d, const Complex<float>* zeros,
                        uint32_t nz, const Complex<float>* poles, uint32_t np, float gain);
};

class DigitalFilterDesign {
public:
    // Transmission zeros and the leading numerator coefficient of C (zI - A)^-1 B + D.
    static void tzero(std::vector<Complex<float>>& zeros, float& gain, const Matrix<float>& a,
                      const Matrix<float>& b, const Matrix<float>& c, float d);
    static void tzreduce(int& mu, int& nu, Matrix<float>& p, int m, int n, int pp, float zeps, int ro, int sigma);
    // True (u, s untouched) when ||x|| <= tolerance; else the reflection I - s u u' that maps x
    // onto the axis `j`.
    static bool householderTransf(std::vector<float>& u, float& s, const float* x, uint32_t count, uint32_t j,
                                  float tolerance);
    // The inclusive block of m times the reflection, from the right or from the left.
    static void ApplyHouseholderRight(Matrix<float>& m, uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow,
                                      uint32_t lastColumn, float s, const std::vector<float>& u);
    static void ApplyHouseholderLeft(Matrix<float>& m, uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow,
                                     uint32_t lastColumn, float s, const std::vector<float>& u);

    // Frequency transformations of a lowpass prototype (Wo, Bw in rad/s); true when every solve
    // reported success.
    static bool lp2Hp(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d, float wo);
    static void lp2Bp(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d, float wo, float bw);
    static bool lp2Bs(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d, float wo, float bw);
    // S x 6 sections to the cascade vector: gain, then b1/b0, b2/b0, a1, a2 per section.
    static void ConvertSosMatrixToCascade(std::vector<float>& coefficients, const Matrix<float>& sections);
};

class Bilinear {
public:
    // Bilinear transformation of the model with sampling frequency fs.
    static bool transform(Matrix<float>& a, Matrix<float>& b, Matrix<float>& c, float& d, float fs);
};

}  // namespace zorvodsp
}  // namespace legacy
