// Linux stand-in for the subset of the platform's accelerate kit that the libraries call:
// vDSP vector, matrix and FFT routines and the vForce square root and reciprocal. Same names and
// argument conventions as the platform: every array argument is followed by its stride (in
// elements, signed, so a negative stride walks backwards from the given pointer) and the element
// count comes last. Unless a routine says otherwise, the output may be the same array as an input
// (with the same stride); other overlaps are the caller's business. Apart from making and freeing
// FFT set-ups, nothing here allocates or locks, and apart from the few checks that vdsp_fft.h
// lists, nothing checks its arguments.
#pragma once

#include "vdsp_fft.h"
#include "vdsp_matrix.h"
#include "vdsp_types.h"
#include "vdsp_vector.h"
#include "vforce.h"
