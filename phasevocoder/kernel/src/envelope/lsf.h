// Line spectral frequencies of an all-pole polynomial and the polynomial tools they need: roots
// from companion-matrix eigenvalues (LAPACK's dgeev), polynomial division by filtering, and the
// filter itself (transposed direct form II). Conventions of the usual numerical packages:
// coefficient vectors hold the highest power first; results go into caller-supplied vectors.
#pragma once

#include <zorevi/matrix.h>
#include <zorevi/types.h>
#include <zorevi/vector.h>

namespace zorevi_lapack
{
// Eigenvalues (and, by jobs, left/right eigenvectors) of the square matrix A into w (n values).
// jobs: 0 left only, 1 right only, 2 both, 3 none. Returns LAPACK's INFO, or -100 (A not square),
// -104 (w not of length n), -105/-106 (VL/VR smaller than n × n when asked for). A is overwritten.
int geev(int jobs, zorevi::Container::ZorEVIMatrix<double>& A,
         zorevi::Container::ZorEVIVector<zorevi::cplx<double>>& w, zorevi::Container::ZorEVIMatrix<double>& VL,
         zorevi::Container::ZorEVIMatrix<double>& VR);
} // namespace zorevi_lapack

namespace zorevi::base_algo
{
// The n - 1 roots of the polynomial c (n values; zeros and NaN count as zero): trailing zeros
// give roots at 0 first, then the eigenvalues of the companion matrix of the trimmed polynomial
// in LAPACK's order (conjugate pairs adjacent, positive imaginary part first). All-zero c
// empties r. A failed eigenvalue computation throws zorevi::error.
void roots(const Container::ZorEVIVector<double>& c, Container::ZorEVIVector<cplx<double>>& r);
// A sorted (ascending) copy of v with its orientation.
Container::ZorEVIVector<double> sort(const Container::ZorEVIVector<double>& v);
} // namespace zorevi::base_algo

namespace zorevi::sig_proc
{
// Runs the filter b/a over x with the state z (length max(nb, na) - 1, updated) into y (at
// least as long as x; otherwise a diagnostic on stderr and zorevi::error). a0 != 1 (beyond
// 2^-52) normalises b and a.
void filter_vec(const Container::ZorEVIVector<double>& b, const Container::ZorEVIVector<double>& a,
                const Container::ZorEVIVector<double>& x, Container::ZorEVIVector<double>& z,
                Container::ZorEVIVector<double>& y);
// The filtered x with zero initial state.
Container::ZorEVIVector<double> filter(const Container::ZorEVIVector<double>& b,
                                       const Container::ZorEVIVector<double>& a,
                                       const Container::ZorEVIVector<double>& x);
// Quotient of b by a (no remainder); a shorter dividend zeroes q's entries.
Container::ZorEVIVector<double>& deconv(const Container::ZorEVIVector<double>& b,
                                        const Container::ZorEVIVector<double>& a, Container::ZorEVIVector<double>& q);

// The p LSF (radians, ascending) of a = (a0 .. ap) by the roots of the sum and difference
// polynomials.
Container::ZorEVIVector<double>& poly2lsf_cm(const Container::ZorEVIVector<double>& a,
                                             Container::ZorEVIVector<double>& lsf);
// The same for even p by a simultaneous Newton search in x = 2 cos ω from the start values xs
// and xd (given, or spread over (-2, 2)); tol -1 means 2^-104. Throws zorevi::error for odd p and
// on divergence (lsf unchanged).
Container::ZorEVIVector<double>& poly2lsf_newton(const Container::ZorEVIVector<double>& a,
                                                 Container::ZorEVIVector<double>& lsf,
                                                 Container::ZorEVIVector<double>& xs,
                                                 Container::ZorEVIVector<double>& xd, double tol, int maxIter,
                                                 bool useGiven);
} // namespace zorevi::sig_proc
