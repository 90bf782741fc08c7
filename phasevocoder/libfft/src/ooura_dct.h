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
// cftfsub with e^(+2πi·jk/N), cftbsub with e^(-2πi·jk/N). nw is ip[0] of tables made by makewt for
// at least n/4 (a table made for a larger length serves every smaller one).
template <typename T>
void cftfsub(int n, T* a, const int* ip, int nw, const T* w);
template <typename T>
void cftbsub(int n, T* a, const int* ip, int nw, const T* w);

// The stages of the complex core (n values = n/2 points; w points at the level a stage uses):
// cftf1st/cftb1st the first radix-4 stage over the whole array (cftb1st conjugates on entry);
// cftrec4 every later stage for n > 512, depth first; cfttree the pending middle stages of the
// k-th block of n values from the end (ending at value j), returning the kind of its last stage
// (1 first, 0 second); cftleaf all stages of a block of 512 or 256 values, cftfx41 of 128 or 64;
// cftmdl1/cftmdl2 one middle stage of the first or second kind; cftf161/cftf162 the last stages
// of 32 values and cftf081/cftf082 of 16 values; cftf040/cftb040 four points, cftx020 two;
// bitrv2/bitrv2conj the bit reversal (the latter also conjugating).
template <typename T>
void cftf1st(int n, T* a, const T* w);
template <typename T>
void cftb1st(int n, T* a, const T* w);
template <typename T>
void cftrec4(int n, T* a, int nw, const T* w);
template <typename T>
int cfttree(int n, int j, int k, T* a, int nw, const T* w);
template <typename T>
void cftleaf(int n, int isplt, T* a, int nw, const T* w);
template <typename T>
void cftfx41(int n, T* a, int nw, const T* w);
template <typename T>
void cftmdl1(int n, T* a, const T* w);
template <typename T>
void cftmdl2(int n, T* a, const T* w);
template <typename T>
void cftf161(T* a, const T* w);
template <typename T>
void cftf162(T* a, const T* w);
template <typename T>
void cftf081(T* a, const T* w);
template <typename T>
void cftf082(T* a, const T* w);
template <typename T>
void cftf040(T* a);
template <typename T>
void cftb040(T* a);
template <typename T>
void cftx020(T* a);
template <typename T>
void bitrv2(int n, const int* ip, T* a);
template <typename T>
void bitrv2conj(int n, const int* ip, T* a);

} // namespace libfft_implementation
