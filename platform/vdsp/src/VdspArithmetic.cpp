// Element-wise arithmetic of the vDSP stand-in.
#include "vdsp_vector.h"

#include "VdspLoops.h"

using vdsp::detail::at;
using vdsp::detail::map1;
using vdsp::detail::map2;
using vdsp::detail::map3;

namespace
{

// Element i is scaled by Start plus i steps, and the gain after the last element goes back to
// *Start, so the next block continues the ramp. With Start 0, Step 0.25 and N = 4 the gains are 0,
// 0.25, 0.5 and 0.75, and *Start ends at 1. With N = 0 it keeps its value.
template <typename T>
void rampMul(const T* I, vDSP_Stride IS, T* Start, const T* Step, T* O, vDSP_Stride OS,
             vDSP_Length N)
{
    // The gain is a running sum by definition, so this loop stays sequential; the products
    // still overlap with the additions.
    T gain = *Start;
    // A local copy keeps the step fixed for the whole call: O has the same element type, so a
    // store to it could otherwise change *Step, and the compiler would have to reload it.
    const T step = *Step;
    if (IS == 1 && OS == 1)
    {
        for (vDSP_Length i = 0; i < N; ++i)
        {
            // The product comes before the addition, so the first element gets exactly the
            // incoming *Start.
            O[i] = I[i] * gain;
            gain += step;
        }
    }
    else
    {
        for (vDSP_Length i = 0; i < N; ++i)
        {
            O[at(i, OS)] = I[at(i, IS)] * gain;
            gain += step;
        }
    }
    *Start = gain;
}

// Same ramp as rampMul, but the products are added to what O already holds, so O must be
// initialised before the call. With O = {1, 1}, I = {2, 2}, Start 0.5 and Step 0.25, O becomes {2,
// 2.5} and *Start ends at 1.
template <typename T>
void rampMulAdd(const T* I, vDSP_Stride IS, T* Start, const T* Step, T* O, vDSP_Stride OS,
                vDSP_Length N)
{
    // Each call moves *Start on. To give two channels the same ramp, pass each its own copy of the
    // start value; otherwise the second begins where the first ended.
    T gain = *Start;
    const T step = *Step;
    if (IS == 1 && OS == 1)
    {
        for (vDSP_Length i = 0; i < N; ++i)
        {
            O[i] += I[i] * gain;
            gain += step;
        }
    }
    else
    {
        for (vDSP_Length i = 0; i < N; ++i)
        {
            O[at(i, OS)] += I[at(i, IS)] * gain;
            gain += step;
        }
    }
    *Start = gain;
}

} // namespace

extern "C" {

void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C,
               vDSP_Stride IC, vDSP_Length N)
{
    map2(A, IA, B, IB, C, IC, N, [](float a, float b) { return a + b; });
}

void vDSP_vaddD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                vDSP_Stride IC, vDSP_Length N)
{
    map2(A, IA, B, IB, C, IC, N, [](double a, double b) { return a + b; });
}

// The subtrahend comes first in the parameter list: C = A − B. With B = 3 and A = 5 the result is
// 2.
void vDSP_vsub(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C,
               vDSP_Stride IC, vDSP_Length N)
{
    // The arrays go to map2 as A, then B, the reverse of the parameter order, so that the lambda's
    // a is the minuend.
    map2(A, IA, B, IB, C, IC, N, [](float a, float b) { return a - b; });
}

void vDSP_vsubD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C,
                vDSP_Stride IC, vDSP_Length N)
{
    map2(A, IA, B, IB, C, IC, N, [](double a, double b) { return a - b; });
}

void vDSP_vmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C,
               vDSP_Stride IC, vDSP_Length N)
{
    map2(A, IA, B, IB, C, IC, N, [](float a, float b) { return a * b; });
}

void vDSP_vmulD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                vDSP_Stride IC, vDSP_Length N)
{
    map2(A, IA, B, IB, C, IC, N, [](double a, double b) { return a * b; });
}

void vDSP_vsadd(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC,
                vDSP_Length N)
{
    // The scalar is read before the loop and captured by value, so every element sees the same b
    // even if C overlaps *B.
    const float b = *B;
    map1(A, IA, C, IC, N, [b](float a) { return a + b; });
}

void vDSP_vsaddD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC,
                 vDSP_Length N)
{
    const double b = *B;
    map1(A, IA, C, IC, N, [b](double a) { return a + b; });
}

void vDSP_vsmul(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC,
                vDSP_Length N)
{
    const float b = *B;
    map1(A, IA, C, IC, N, [b](float a) { return a * b; });
}

void vDSP_vsmulD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC,
                 vDSP_Length N)
{
    const double b = *B;
    map1(A, IA, C, IC, N, [b](double a) { return a * b; });
}

void vDSP_vneg(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    // Unary minus also flips the sign of a zero, which 0 − a would not: +0 becomes −0.
    map1(A, IA, C, IC, N, [](float a) { return -a; });
}

void vDSP_vnegD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    map1(A, IA, C, IC, N, [](double a) { return -a; });
}

// Here B is the scalar and C an input array; the result goes to D. A = 2, B = 3 and C = 4 give 10.
// Whether the product is rounded before the addition depends on the compiler's floating-point
// contraction setting.
void vDSP_vsma(const float* A, vDSP_Stride IA, const float* B, const float* C, vDSP_Stride IC,
               float* D, vDSP_Stride ID, vDSP_Length N)
{
    const float b = *B;
    map2(A, IA, C, IC, D, ID, N, [b](float a, float c) { return a * b + c; });
}

void vDSP_vsmaD(const double* A, vDSP_Stride IA, const double* B, const double* C,
                vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N)
{
    const double b = *B;
    map2(A, IA, C, IC, D, ID, N, [b](double a, double c) { return a * b + c; });
}

void vDSP_vma(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C,
              vDSP_Stride IC, float* D, vDSP_Stride ID, vDSP_Length N)
{
    map3(A, IA, B, IB, C, IC, D, ID, N, [](float a, float b, float c) { return a * b + c; });
}

void vDSP_vmaD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB,
               const double* C, vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N)
{
    map3(A, IA, B, IB, C, IC, D, ID, N,
         [](double a, double b, double c) { return a * b + c; });
}

// C is a single weight, not an array, and is not clamped: with a = 2 and b = 6, t = 0.25 gives 3
// and t = 1.5 extrapolates to 8.
void vDSP_vintb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C,
                float* D, vDSP_Stride ID, vDSP_Length N)
{
    const float t = *C;
    // At t = 1 this form can miss b through rounding: in float, a = 1e8 and b = 1 give b − a =
    // −1e8, hence 0 instead of 1.
    map2(A, IA, B, IB, D, ID, N, [t](float a, float b) { return a + t * (b - a); });
}

void vDSP_vintbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB,
                 const double* C, double* D, vDSP_Stride ID, vDSP_Length N)
{
    const double t = *C;
    map2(A, IA, B, IB, D, ID, N, [t](double a, double b) { return a + t * (b - a); });
}

void vDSP_vthr(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC,
               vDSP_Length N)
{
    const float b = *B;
    // A comparison with NaN is false, so a NaN in A is replaced by the threshold. With b = 0, −3
    // becomes 0 and 2 stays 2.
    map1(A, IA, C, IC, N, [b](float a) { return a >= b ? a : b; });
}

void vDSP_vthrD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC,
                vDSP_Length N)
{
    const double b = *B;
    map1(A, IA, C, IC, N, [b](double a) { return a >= b ? a : b; });
}

// As *Start carries the running sum between calls, two calls of 256 elements step through the same
// additions as one call of 512.
void vDSP_vrampmul(const float* I, vDSP_Stride IS, float* Start, const float* Step, float* O,
                   vDSP_Stride OS, vDSP_Length N)
{
    rampMul(I, IS, Start, Step, O, OS, N);
}

void vDSP_vrampmulD(const double* I, vDSP_Stride IS, double* Start, const double* Step,
                    double* O, vDSP_Stride OS, vDSP_Length N)
{
    rampMul(I, IS, Start, Step, O, OS, N);
}

void vDSP_vrampmuladd(const float* I, vDSP_Stride IS, float* Start, const float* Step,
                      float* O, vDSP_Stride OS, vDSP_Length N)
{
    rampMulAdd(I, IS, Start, Step, O, OS, N);
}

void vDSP_vrampmuladdD(const double* I, vDSP_Stride IS, double* Start, const double* Step,
                       double* O, vDSP_Stride OS, vDSP_Length N)
{
    rampMulAdd(I, IS, Start, Step, O, OS, N);
}

} // extern "C"
