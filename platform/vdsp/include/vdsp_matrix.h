// vDSP stand-in: matrix product on row-major data.
#pragma once

#include "vdsp_types.h"

extern "C" {

// C (M × N) = A (M × P) · B (P × N), all row-major; element (r, c) of a matrix with K columns
// is X[(r · K + c) · IX]. Each C element is summed over the inner index in increasing order,
// starting from zero. C must not overlap A or B. Nothing is read or written when M or N is 0.
void vDSP_mmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C,
               vDSP_Stride IC, vDSP_Length M, vDSP_Length N, vDSP_Length P);
void vDSP_mmulD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                vDSP_Stride IC, vDSP_Length M, vDSP_Length N, vDSP_Length P);

} // extern "C"
