#pragma once
// Zeros, poles and gain of a digital filter grouped into second-order sections (one row b0, b1,
// b2, a0, a1, a2 per section, a0 = 1), with the complex-conjugate pairing and the expansion of
// roots into polynomial coefficients. Single precision; design time, calling thread only.

#include <cstdint>
#include <vector>

#include "math/ZorvoDspComplex.h"
#include "matrix/ZorvoDspMatrix.h"

namespace legacy {
namespace zorvodsp {

class Polynomial {
public:
    // n roots to n + 1 coefficients, leading coefficient (1) first.
    static void PolynomialFromRoots(std::vector<Complex<float>>& coefficients, const Complex<float>* roots,
                                    uint32_t n);
};

class ZeroPoleGainToTransferFunction {
public:
    // Real polynomials of np + 1 coefficients; the numerator carries the gain.
    static void Process(std::vector<float>& numerator, std::vector<float>& denominator,
                        const Complex<float>* zeros, uint32_t nz, const Complex<float>* poles, uint32_t np,
                        float gain);
};

class ComplexConjugatePairs {
public:
    // Conjugate couples (negative imaginary part first) by increasing real part, then the real
    // values by increasing real part. False when the values cannot be paired within tolerance.
    static bool SortInto(std::vector<Complex<float>>& output, const std::vector<Complex<float>>& input,
                         float tolerance);
    // In place; the values stay as they were when pairing fails.
    static bool SortInto(std::vector<Complex<float>>& values, float tolerance);
};

class ZeroPoleGainToSecondOrderSection {
public:
    // One row per section into `sections` (S x 6); false, with the matrix untouched, when the
    // values cannot be paired or there are fewer poles than zeros.
    bool Process(Matrix<float>& sections, const Complex<float>* zeros, uint32_t nz, const Complex<float>* poles,
                 uint32_t np, float gain);

private:
    void breakconjrealzp();
    void orderp();
    void orderz();
    void formsos(Matrix<float>& sections, float gain) const;
    static void sosfun(float* row, const Complex<float>* poles);
    static void sosfun2(float* row, const Complex<float>* zeros, const Complex<float>* poles);
    static void last_pole(float* row, const Complex<float>* zero, const Complex<float>& pole);

    std::vector<Complex<float>> zeros_;
    std::vector<Complex<float>> poles_;
    std::vector<Complex<float>> complexZeros_;
    std::vector<float> realZeros_;
    std::vector<Complex<float>> complexPoles_;
    std::vector<float> realPoles_;
    std::vector<Complex<float>> orderedPoles_;
    std::vector<Complex<float>> orderedZeros_;
};

}  // namespace zorvodsp
}  // namespace legacy
