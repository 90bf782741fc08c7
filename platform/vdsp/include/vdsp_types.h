// Scalar types of the vDSP stand-in.
#pragma once

typedef long vDSP_Stride;          // element stride, may be negative
typedef unsigned long vDSP_Length; // element count
