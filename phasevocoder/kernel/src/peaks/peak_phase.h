#pragma once
// Phase wrapping shared by the peak operations: x - 2 pi n in single precision, n the integer
// nearest to x / (2 pi) (ties to even), with the single-precision constants of 1 / (2 pi) and 2 pi.

#include <cmath>

inline float peakWrapPhase(float x) { return x - std::rint(x * 0.15915494f) * 6.2831855f; }
