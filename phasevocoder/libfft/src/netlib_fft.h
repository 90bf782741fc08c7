// Mixed-radix FFT drivers (FFTPACK's real and complex transforms), for the sizes that are not
// powers of two. A plan is two arrays made by the initialisation and owned by the caller
// (array delete): the work-and-twiddle array wsave and the factor table ifac (15 ints: n, the
// number of factors, the factors). The first half of wsave is scratch, so one plan serves one
// transform at a time.
//
// Real spectra use the library's packed order: even n: X0, X(n/2), Re X1, Im X1, …; odd n:
// X0, Im X((n-1)/2), Re X1, Im X1, …, Re X((n-1)/2). Forward transforms are unscaled
// (e^(-2πi·jk/n)); backward ones use e^(+2πi·jk/n) and scale by 1/n.
#pragma once

namespace libfft_implementation::netlib
{

// Number of factors of a plan's factor table.
inline constexpr int kMaxFactors = 13;

// True when the drivers can plan n: n >= 2 and at most kMaxFactors factors (for either kind of
// plan; the two factor lists have the same length).
bool plannable(int n);

// Both initialisations require plannable(n); a failed allocation throws std::bad_alloc.
template <typename T>
void dffti(int n, T*& wsave, int*& ifac);
template <typename T>
void dfftf(int n, T* r, T* wsave, int* ifac);
template <typename T>
void dfftb(int n, T* r, T* wsave, int* ifac);

template <typename T>
void zffti(int n, T*& wsave, int*& ifac);
template <typename T>
void zfftf(int n, T* c, T* wsave, int* ifac);
template <typename T>
void zfftb(int n, T* c, T* wsave, int* ifac);

} // namespace libfft_implementation::netlib
