// vDSP stand-in: radix-2 FFTs on split-complex data, computed with FFTW3.
//
// A split-complex vector of N elements with stride S holds element k in
// (realp[k·S], imagp[k·S]). Two layouts are fast:
//   - an interleaved array of complex values seen as a split pair: realp = &c[0].real,
//     imagp = &c[0].imag, stride 2; this runs FFTW's vectorised transforms on the array itself
//     when realp is aligned on 16 bytes (arrays from malloc or new are);
//   - two separate arrays, stride 1; this runs two of FFTW's real transforms in place, one per
//     array, and combines them.
// Any other stride or alignment gives the same results through a plain radix-2 loop.
//
// A set-up made for log2n serves every transform of 2^0 to 2^log2n points, is read-only after
// creation and may be used by several threads at once. Creating and freeing set-ups plans under
// one process-wide lock (FFTW's planner is not thread-safe): never do either on an audio
// thread. Plans are shared by all set-ups; those of up to 2^16 points are kept once made, so
// set-ups of those sizes are quick to make again, and larger ones go with the last set-up that
// uses them. The plans follow the FFTW wisdom measured on the development machine up to 2^16
// points (src/VdspFftWisdom.cpp, scripts/generate/vdsp_fft_wisdom.sh): planning is quick and the
// same data give the same results on every run. The transforms themselves neither allocate nor
// lock.
//
// Transforms are unscaled. The complex forward transform computes
//     X[k] = Σj x[j]·e^(−2πi·jk/N),
// the inverse the same sum with e^(+2πi·jk/N) (N times the inverse DFT).
//
// Real transforms of N = 2^log2n real values work on N/2 split elements: element k holds the
// samples (x[2k], x[2k+1]) (vDSP_ctoz of the real array seen as complex pairs, stride 2, packs
// them). The forward real transform returns TWICE the DFT X of x, packed:
//     realp[0] = 2·X[0], imagp[0] = 2·X[N/2] (both real), (realp[k], imagp[k]) = 2·X[k]
// for k = 1 … N/2 − 1; the bins above N/2 are the conjugates of those below. The inverse takes a
// spectrum Y in that packed form and returns, in the same even/odd packing,
//     y[j] = Σ Y[k]·e^(+2πi·jk/N) over the whole Hermitian spectrum (N times the inverse DFT),
// so a forward and an inverse transform in a row scale the signal by 2N (complex: by N).
//
// Calls with a null set-up, a log2n above the set-up's, a direction other than ±1, or a real
// transform of log2n = 0 (one sample, no pair to hold it) change nothing.
#pragma once

#include "vdsp_types.h"

extern "C" {

typedef struct
{
    float real;
    float imag;
} DSPComplex;

typedef struct
{
    double real;
    double imag;
} DSPDoubleComplex;

typedef struct
{
    float* realp;
    float* imagp;
} DSPSplitComplex;

typedef struct
{
    double* realp;
    double* imagp;
} DSPDoubleSplitComplex;

typedef struct vdspFftSetup* FFTSetup;   // single precision
typedef struct vdspFftSetupD* FFTSetupD; // double precision

typedef int FFTDirection;
enum
{
    kFFTDirection_Forward = 1,
    kFFTDirection_Inverse = -1
};

typedef int FFTRadix;
enum
{
    kFFTRadix2 = 0
};

// ---- set-ups -----------------------------------------------------------------------------

// A set-up for transforms of up to 2^log2n points (log2n at most 30). Null for another radix
// or when memory runs out.
FFTSetup vDSP_create_fftsetup(vDSP_Length log2n, FFTRadix radix);
FFTSetupD vDSP_create_fftsetupD(vDSP_Length log2n, FFTRadix radix);

// Frees a set-up (and the plans above 2^16 points that no other set-up uses); null is accepted.
// No transform may be running on it.
void vDSP_destroy_fftsetup(FFTSetup setup);
void vDSP_destroy_fftsetupD(FFTSetupD setup);

// ---- packing -----------------------------------------------------------------------------

// Interleaved to split: Z->realp[k·IZ] = first value of pair k, Z->imagp[k·IZ] = second value,
// for k < N. Pair k starts at scalar k·IC of C: IC counts scalars, so 2 means adjacent pairs
// (a real array of 2N samples seen as pairs splits into even and odd samples).
void vDSP_ctoz(const DSPComplex* C, vDSP_Stride IC, const DSPSplitComplex* Z, vDSP_Stride IZ,
               vDSP_Length N);
void vDSP_ctozD(const DSPDoubleComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Z,
                vDSP_Stride IZ, vDSP_Length N);

// Split to interleaved: the reverse of vDSP_ctoz, with the same stride conventions.
void vDSP_ztoc(const DSPSplitComplex* Z, vDSP_Stride IZ, DSPComplex* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_ztocD(const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, DSPDoubleComplex* C,
                vDSP_Stride IC, vDSP_Length N);

// ---- complex transforms ------------------------------------------------------------------

// In place: C (2^log2n elements, stride IC) is replaced by its transform.
void vDSP_fft_zip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                  FFTDirection direction);
void vDSP_fft_zipD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC,
                   vDSP_Length log2n, FFTDirection direction);

// Out of place: C receives the transform of A, which is left unchanged (A may also be C, with
// the same stride: then as vDSP_fft_zip). Other overlaps of A and C are not allowed.
void vDSP_fft_zop(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA,
                  const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                  FFTDirection direction);
void vDSP_fft_zopD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                   const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction);

// ---- real transforms ---------------------------------------------------------------------

// In place: the 2^(log2n − 1) packed elements of C are replaced by the packed spectrum
// (forward) or the packed signal (inverse), scaled as stated at the top of this header.
void vDSP_fft_zrip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction);
void vDSP_fft_zripD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC,
                    vDSP_Length log2n, FFTDirection direction);

// Out of place: C receives the real transform of A, which is left unchanged (A may also be C,
// with the same stride). Other overlaps of A and C are not allowed.
void vDSP_fft_zrop(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA,
                   const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction);
void vDSP_fft_zropD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                    const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                    FFTDirection direction);

} // extern "C"
