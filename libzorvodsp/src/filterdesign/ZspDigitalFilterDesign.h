// The conversions of the IIR design chain that work on state-space models: band
// transformations of the unit low-pass prototype, the bilinear transform, and the extraction of
// zeros, poles and gain (transmission zeros by the Emami-Naeini–Van Dooren pencil reduction).
// Models are single-input single-output: A n×n, B n×1, C 1×n, D a number; the members overwrite
// them in place and do not check that the shapes agree.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"
#include "containers/ZspVector.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "math/ZspComplexArray.h"
#include "math/ZspMatrix.h"

#include <cstdint>

namespace zsp
{

class DigitalFilterDesignBase
{
public:
    enum class FilterType : std::int32_t
    {
        LowPass = 0,
        HighPass = 1,
        BandPass = 2,
        BandStop = 3,
    };

    // "lowpass", "highpass", "bandpass", "bandstop", in any letter case, quoted or not. Throws
    // "invalid filter type : " + the quoted name.
    static FilterType GetDigitalFilterType(String const& name);

    static StringMap<FilterType> const& getDigitalFilterTypeMap();
};

// Zeros, poles and gain as returned by the state-space extraction.
struct ZeroPoleGain
{
    ComplexArray<double> zeros;
    ComplexArray<double> poles;
    double gain = 1.0;
};

template <typename T>
class DigitalFilterDesign : public DigitalFilterDesignBase
{
public:
    // Low-pass to high-pass with cut-off wo: H(s) becomes H(wo/s). The AND of the solves.
    static bool lp2Hp(Matrix<T>& A, Matrix<T>& B, Matrix<T>& C, T& D, T wo);
    // Low-pass to band-pass with centre wo and bandwidth bw: H((s² + wo²)/(bw·s)); order 2n.
    static void lp2Bp(Matrix<T>& A, Matrix<T>& B, Matrix<T>& C, T& D, T wo, T bw);
    // Low-pass to band-stop: H(bw·s/(s² + wo²)); order 2n. The AND of the solves.
    static bool lp2Bs(Matrix<T>& A, Matrix<T>& B, Matrix<T>& C, T& D, T wo, T bw);

    // Poles: the eigenvalues of A (empty when the eigenvalue routine fails); zeros and gain:
    // the transmission zeros and the leading coefficient of the numerator. iu is not used.
    static ZeroPoleGain stateSpaceToZeroPole(Matrix<T> const& A, Matrix<T> const& B, Matrix<T> const& C,
                                             T const& D, T const& iu);

    // Throws "zsp::Matrix::Eig failed" when the generalised eigenvalues cannot be computed.
    static void tzero(ComplexArray<T>& zeros, T& gain, Matrix<T> const& A, Matrix<T> const& B,
                      Matrix<T> const& C, T const& D);

    // Reduces the compound matrix [B A; D C] of m inputs, n states and p outputs in place;
    // mu: independent outputs found, nu: order of the remaining system.
    static void tzreduce(int& mu, int& nu, Matrix<T>& abcd, int m, int n, int p, T Zeps, unsigned int ro,
                         unsigned int sigma);

    // The reflector I − s·v·vᵀ that maps x onto a multiple of the j-th unit vector; true, with v
    // untouched and s = Σ xᵢ², when ‖x‖ ≤ heps (x negligible).
    static bool householderTransf(Vector<T>& v, T& s, T const* x, unsigned long len, unsigned long j, T heps);

    // M(r0..r1, c0..c1) ← M(r0..r1, c0..c1)·(I − s·v·vᵀ).
    static void helper1(Matrix<T>& M, unsigned long r0, unsigned long c0, unsigned long r1, unsigned long c1, T s,
                        Vector<T> const& v);
    // M(r0..r1, c0..c1) ← (I − s·v·vᵀ)·M(r0..r1, c0..c1).
    static void helper2(Matrix<T>& M, unsigned long r0, unsigned long c0, unsigned long r1, unsigned long c1, T s,
                        Vector<T> const& v);

    // One section per row b0 b1 b2 a0 a1 a2, copied unchanged.
    static CascadeCoefficients ConvertSosMatrixToCascade(Matrix<T> const& sos);
};

class Bilinear
{
public:
    Bilinear() = delete;

    // Continuous to discrete time at sample rate fs, without prewarping: H(z) = H(2·fs·(z − 1)/(z + 1)).
    // The AND of the solves.
    static bool transform(Matrix<double>& A, Matrix<double>& B, Matrix<double>& C, double& D, double fs);
};

extern template class DigitalFilterDesign<double>;

} // namespace zsp
