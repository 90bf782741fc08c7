// vDSP stand-in: element-wise vector arithmetic, reductions and conversions.
// Single-precision routines have no suffix, double-precision ones end in D.
// In every formula i runs from 0 to N − 1 and X[i] stands for X[i · IX].
#pragma once

#include "vdsp_types.h"

extern "C" {

// ---- element-wise arithmetic -------------------------------------------------------------

// C[i] = A[i] + B[i]
void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C,
               vDSP_Stride IC, vDSP_Length N);
void vDSP_vaddD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                vDSP_Stride IC, vDSP_Length N);

// C[i] = A[i] − B[i]. Note the platform's order: the subtrahend B comes FIRST.
void vDSP_vsub(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C,
               vDSP_Stride IC, vDSP_Length N);
void vDSP_vsubD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C,
                vDSP_Stride IC, vDSP_Length N);

// C[i] = A[i] · B[i]
void vDSP_vmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C,
               vDSP_Stride IC, vDSP_Length N);
void vDSP_vmulD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                vDSP_Stride IC, vDSP_Length N);

// C[i] = A[i] + *B
void vDSP_vsadd(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC,
                vDSP_Length N);
void vDSP_vsaddD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC,
                 vDSP_Length N);

// C[i] = A[i] · *B
void vDSP_vsmul(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC,
                vDSP_Length N);
void vDSP_vsmulD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC,
                 vDSP_Length N);

// C[i] = −A[i]
void vDSP_vneg(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vnegD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);

// D[i] = A[i] · *B + C[i] (product rounded, then the sum: never fused)
void vDSP_vsma(const float* A, vDSP_Stride IA, const float* B, const float* C, vDSP_Stride IC,
               float* D, vDSP_Stride ID, vDSP_Length N);
void vDSP_vsmaD(const double* A, vDSP_Stride IA, const double* B, const double* C,
                vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N);

// D[i] = A[i] · B[i] + C[i] (never fused)
void vDSP_vma(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C,
              vDSP_Stride IC, float* D, vDSP_Stride ID, vDSP_Length N);
void vDSP_vmaD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB,
               const double* C, vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N);

// D[i] = A[i] + *C · (B[i] − A[i]): linear interpolation between two vectors.
void vDSP_vintb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C,
                float* D, vDSP_Stride ID, vDSP_Length N);
void vDSP_vintbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB,
                 const double* C, double* D, vDSP_Stride ID, vDSP_Length N);

// C[i] = A[i] >= *B ? A[i] : *B (a NaN in A gives *B)
void vDSP_vthr(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vthrD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC,
                vDSP_Length N);

// Ramped gain: O[i] = I[i] · g (vrampmul) or O[i] += I[i] · g (vrampmuladd), with g starting
// at *Start and incremented by *Step after each sample (accumulated in the routine's
// precision, so the gains carry the rounding of the running sum). On return *Start holds the
// gain that the next sample would get, so consecutive calls continue the ramp.
void vDSP_vrampmul(const float* I, vDSP_Stride IS, float* Start, const float* Step, float* O,
                   vDSP_Stride OS, vDSP_Length N);
void vDSP_vrampmulD(const double* I, vDSP_Stride IS, double* Start, const double* Step,
                    double* O, vDSP_Stride OS, vDSP_Length N);
void vDSP_vrampmuladd(const float* I, vDSP_Stride IS, float* Start, const float* Step,
                      float* O, vDSP_Stride OS, vDSP_Length N);
void vDSP_vrampmuladdD(const double* I, vDSP_Stride IS, double* Start, const double* Step,
                       double* O, vDSP_Stride OS, vDSP_Length N);

// ---- fills, order, conversions -----------------------------------------------------------

// C[i] = *A
void vDSP_vfill(const float* A, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfillD(const double* A, double* C, vDSP_Stride IC, vDSP_Length N);

// Reverses the order of the N elements C[0], C[IC], ... in place.
void vDSP_vrvrs(float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vrvrsD(double* C, vDSP_Stride IC, vDSP_Length N);

// C[i] = A[i] rounded to single precision in the current rounding mode (to nearest by
// default; a result below the float range is flushed to zero when flush-to-zero is on).
void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);

// C[i] = A[i], exactly. C must not overlap A.
void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);

// ---- reductions --------------------------------------------------------------------------
// Sums are accumulated in interleaved partial sums (one per element of a 64-byte block)
// combined pairwise at the end: deterministic for given inputs, independent of the strides'
// sign and of alignment, and more accurate than one running sum. N = 0 gives 0.

// *C = Σ A[i] · B[i]
void vDSP_dotpr(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C,
                vDSP_Length N);
void vDSP_dotprD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                 vDSP_Length N);

// *C = Σ A[i]
void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_sveD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);

// *C = Σ A[i]²
void vDSP_svesq(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_svesqD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);

// *C = Σ A[i] / N (0 for N = 0)
void vDSP_meanv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_meanvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);

// *C = max |A[i]| (0 for N = 0; NaNs are skipped)
void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_maxmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);

// *C = min A[i] (+infinity for N = 0; NaNs are skipped)
void vDSP_minv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_minvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);

// *C = max A[i] (−infinity for N = 0; NaNs are skipped)
void vDSP_maxv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_maxvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);

} // extern "C"
