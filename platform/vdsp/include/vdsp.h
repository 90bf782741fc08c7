// Linux stand-in for the subset of the platform's accelerate kit that the libraries call:
// vDSP vector and matrix routines and the vForce square root and reciprocal. Same names and
// argument conventions as the platform: every array argument is followed by its stride (in
// elements, signed, so a negative stride walks backwards from the given pointer) and the element
// count comes last. Unless a routine says otherwise, the output may be the same array as an input
// (with the same stride); other overlaps are the caller's business. Nothing here allocates,
// locks or checks its arguments.
#pragma once

#include "vdsp_matrix.h"
#include "vdsp_types.h"
#include "vdsp_vector.h"
#include "vforce.h"
