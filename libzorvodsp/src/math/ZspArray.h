// Element-wise kernels over caller-owned raw arrays: the inner loops of every block, matrix,
// filter and panner of the library. No kernel allocates, keeps a pointer, locks, throws or
// checks its arguments. Counts are element counts; strides are 1 unless a name says otherwise.
// Scalar gains of exactly 0, 1 and −1 are never multiplied: they fill or skip, copy or add,
// and negate, so a 0 gain writes exact zeros even over infinities and NaNs.
#pragma once

#include "math/ZspComplex.h"

namespace zsp
{

template <typename T>
class Vector;

// A stretch of a block over which a gain moves as Array::MulRamp moves it: from `start` to `end`
// over `length` samples (held when they are equal).
struct GainPiece
{
    unsigned long length = 0;
    float start = 0.0f;
    float end = 0.0f;
    // The piece's gain per sample as MulRamp runs it, when an owner filled them (FillRamps) for a
    // reader that takes them (Delay::TapOutScaledPieces); null: computed where needed.
    float const* gains = nullptr;
};

class Array
{
public:
    Array() = delete;

    // a[i] = −a[i]
    static void Negate(double* a, unsigned long n);

    // Σ a[i]·b[i]
    static float DotProd(const float* a, const float* b, unsigned long n);
    static double DotProd(const double* a, const double* b, unsigned long n);

    // d[i] += s[i]
    static void Add(double* d, const double* s, unsigned long n);
    static void Add(float* d, const float* s, unsigned long n);
    // d[i] += x; nothing at all when x is 0
    static void Add(double* d, double x, unsigned long n);
    // d[i] = a[i] + b[i]
    static void Add(float* d, const float* a, const float* b, unsigned long n);

    // d[i] = a[i] − b[i]
    static void Sub(double* d, const double* a, const double* b, unsigned long n);
    static void Sub(float* d, const float* a, const float* b, unsigned long n);
    // d[i] −= s[i]
    static void Sub(double* d, const double* s, unsigned long n);
    static void Sub(float* d, const float* s, unsigned long n);

    // d[i] ·= s[i]
    static void Mul(double* d, const double* s, unsigned long n);
    static void Mul(float* d, const float* s, unsigned long n);
    // d[i] ·= x (0 clears the bytes, 1 does nothing, −1 negates)
    static void Mul(double* d, double x, unsigned long n);
    static void Mul(float* d, float x, unsigned long n);
    // d[i] = s[i]·x; d may be s (then as the in-place form) but must not otherwise overlap it
    // (1 copies, 0 clears, −1 negates)
    static void Mul(double* d, const double* s, double x, unsigned long n);
    static void Mul(float* d, const float* s, float x, unsigned long n);

    // d[i] = a[i]·x + b[i] (1: a + b; −1: b − a; 0: copy of b, nothing when d is b)
    static void MulAdd(float* d, const float* a, float x, const float* b, unsigned long n);
    // d[i] += s[i]·x (1: plain addition; 0: nothing)
    static void MulAdd(double* d, const double* s, double x, unsigned long n);
    static void MulAdd(float* d, const float* s, float x, unsigned long n);
    // d[i] += a[i]·b[i]
    static void MulAdd(float* d, const float* a, const float* b, unsigned long n);

    // d[i] = √d[i]
    static void Sqrt(double* d, unsigned long n);

    // d[i] = x
    static void Fill(double* d, double x, unsigned long n);
    static void Fill(float* d, float x, unsigned long n);

    // max |a[i]|, Σ a[i] / n, min a[i]; for n = 0 these give 0, 0 and +infinity.
    static double MaximumMagnitude(const double* a, unsigned long n);
    static double MeanValue(const double* a, unsigned long n);
    static double GetMinimumValue(const double* a, unsigned long n);

    // Reverses the order of the n elements in place.
    static void Flip(double* d, unsigned long n);

    // d[i] = s[i] for i < min(count, n), then zeros up to n. No copy when d is s; otherwise
    // the two must not overlap.
    static void ZeroPad(double* d, const double* s, unsigned long count, unsigned long n);
    static void ZeroPad(float* d, const float* s, unsigned long count, unsigned long n);

    // d[i] = s[i] + t·(s[i+1] − s[i]); reads n + 1 source values.
    static void LinearInterpolation(float* d, const float* s, float t, unsigned long n);

    // d[i] = max(d[i], x): values below x are raised to x.
    static void Smax(double* d, double x, unsigned long n);

    // d[i] = s[i]·g(i) and d[i] += s[i]·g(i), g running linearly from start at the first
    // sample to end at the last: step = (end − start) / (n − 1) in single precision, the gain
    // accumulated sample by sample. Equal start and end act as a constant gain (with the
    // shortcuts of Mul and MulAdd); one sample takes the end gain. No state between calls.
    static void MulRamp(float* d, const float* s, float start, float end, unsigned long n);
    static void MulRampAdd(float* d, const float* s, float start, float end, unsigned long n);
    // MulRamp (adding: MulRampAdd) over pieces that follow one another from the arrays' start,
    // each with its own start and end gains (GainPiece).
    static void MulPieces(float* d, const float* s, GainPiece const* pieces, unsigned int numPieces, bool adding);
    // rows[k][i] = the gain MulRamp gives sample i of pieces[k] (of one length, n), for every k
    // below count: several rows at a time, so that their running sums overlap.
    static void FillRamps(float* const* rows, GainPiece const* pieces, unsigned int count, unsigned long n);

    // Σ a[i] and Σ a[i]²
    static double GetSum(const double* a, unsigned long n);
    static double SquareNorm(const double* a, unsigned long n);

    // d[i] = 1 / s[i]
    static void Reciprocal(double* d, const double* s, unsigned long n);

    // d[i] = s[i] rounded to the nearest float; d[i] = s[i] exactly.
    static void DoubleToSingle(float* d, const double* s, unsigned long n);
    // The guard on samples entering from the host: d[i] = s[i] held within ±bound, then rounded
    // to the nearest float; 0 where s[i] is NaN or infinite. bound: finite, at most the float
    // range.
    static void DoubleToSingleWithin(float* d, const double* s, unsigned long n, double bound);
    static void SingleToDouble(double* d, const float* s, unsigned long n);

    // c[i] = (x, 0)
    static void FillRealPart(Complex<double>* c, double x, unsigned long n);

    // Sorts by imaginary part, largest first (the C library's qsort, not stable).
    static void SortByDecreasingImagPart(Complex<double>* c, unsigned long n);
    // Sorts by real part, smallest first (unstable, in place); NaN real parts go last.
    static void SortByIncreasingRealPart(Complex<double>* c, unsigned long n);
    // The same on a whole vector.
    static void SortByDecreasingImagPart(Vector<Complex<double>>& v);
    static void SortByIncreasingRealPart(Vector<Complex<double>>& v);
};

class ArrayWithStride
{
public:
    ArrayWithStride() = delete;

    // Σ a[i·strideA]·b[i·strideB]; negative strides walk backwards from the given pointers.
    static float DotProd(const float* a, int strideA, const float* b, int strideB,
                         unsigned long n);
};

struct CompareComplexHelper
{
    // qsort comparison of two Complex<T>: −1 when a's imaginary part is the greater, 1 when
    // b's is, 0 otherwise (equal parts, or a NaN on either side).
    template <typename T>
    static int compareImagPartDecreasing(const void* a, const void* b)
    {
        T const ia = static_cast<Complex<T> const*>(a)->im;
        T const ib = static_cast<Complex<T> const*>(b)->im;
        if (ia > ib)
            return -1;
        if (ib > ia)
            return 1;
        return 0;
    }
};

} // namespace zsp
