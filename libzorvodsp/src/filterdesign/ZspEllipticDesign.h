// The analog elliptic (Cauer) low-pass prototype with unit pass-band edge, by the Landen
// transformation method: the modulus k follows from the degree equation, and the zeros and
// poles are values of the Jacobi elliptic functions cd and sn, evaluated (like their inverse
// and the complete elliptic integrals) through descending Landen sequences of moduli.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "filterdesign/ZspDigitalFilterDesign.h"
#include "math/ZspComplex.h"
#include "math/ZspComplexArray.h"

namespace zsp
{

class EllipticDesign
{
public:
    EllipticDesign() = delete;

    // Propagates "FilterOrderTooLarge" and the ripple refusal of ellipap2.
    static CascadeCoefficients DigitalDesign(unsigned n, double f1, double f2, double Rp, double Rs, double fs,
                                             DigitalFilterDesignBase::FilterType const& type);

    // The prototype with gain |H0·Π p / Π z|, so that its magnitude at DC is H0.
    static void GetPolesAndZeros(double& gain, ComplexArray<double>& zeros, ComplexArray<double>& poles, unsigned N,
                                 double Rp, double Rs);

    // Zeros, poles and the DC gain H0 (10^(−Rp/20) for even N, 1 for odd N). Throws
    // "FilterOrderTooLarge" when the order cannot reach Rp and Rs within double precision, and
    // "invalid pass-band ripple" for an Rp that is not positive and finite (the zeros would be
    // infinite).
    static void ellipap2(double& H0, ComplexArray<double>& zeros, ComplexArray<double>& poles, unsigned N, double Rp,
                         double Rs);

    // The modulus k of the degree equation for order N and modulus k1.
    static double ellipdeg(unsigned N, double k1, double tol);
    // The same by the nome series (n = 1/N), for small k1.
    static double ellipdeg2(double n, double k1, double tol);
    // Complete elliptic integrals K(k) and K'(k) = K(√(1 − k²)).
    static void ellipk(double& K, double& Kprime, double k, double tol);
    // The descending Landen sequence of k.
    static Vector<double> landen(double k, double tol);
    // sn(uK, k) and cd(uK, k), u in units of the quarter period K.
    static Vector<double> sne(Vector<double> const& u, double k, double tol);
    static Vector<double> cde(Vector<double> const& u, double k, double tol);
    static Complex<double> sne(Complex<double> const& u, double k, double tol);
    static Complex<double> cde(Complex<double> const& u, double k, double tol);
    // u with cd(uK, k) = w, in units of K.
    static Complex<double> acde(Complex<double> const& w, double k, double tol);
    // Symmetric remainder of x by y (NaN for y = 0).
    static double srem(double x, double y);
};

} // namespace zsp
