// Split-radix cosine transform of power-of-two lengths (after Ooura's FFT package): the DCT
// entry ddct and its table makers. Tables are built once per length by the caller and only read
// by the transforms, so one table set serves any number of threads at once.
//
//   ip: ip[0] = nw (twiddle entries of w), ip[1] = nc (cosine-table entries), then the
//       bit-reversal offsets; at least 4 entries, and √nw when nw > 32 (floor(√n) + 12 is plenty).
//   w:  nw twiddle entries followed by the nc-entry cosine table (2n + 10 values is plenty).
//
// ddct(n, +1, …) gives y[k] = Σ a[j]·cos(π·(j+½)·k/n) (DCT-II), ddct(n, -1, …) gives
// y[k] = Σ a[j]·cos(π·j·(k+½)/n) (DCT-III with a[0] weighted 1); both unscaled, in place. The
// tables must have been made for at least that length: makewt(nw ≥ n/4) then makect(nc ≥ n).
#pragma once

namespace libfft_implementation
{

template <typename T>
void ddct(int n, int isgn, T* a, const int* ip, const T* w);

template <typename T>
void makewt(int nw, int* ip, T* w);

template <typename T>
void makect(int nc, int* ip, T* c);

void makeipt(int nw, int* ip);

// Complex DFT of n/2 points held as (re, im) pairs, natural order in and out, unscaled:
// cftfsub with e^(+2πi·jk/N), cftbsub with e^(-2πi·jk/N). Twiddles come from the cosine table
// at w + nw (ip[1] entries, at least n).
template <typename T>
void cftfsub(int n, T* a, const int* ip, int nw, const T* w);
template <typename T>
void cftbsub(int n, T* a, const int* ip, int nw, const T* w);

} // namespace libfft_implementation
