// Zeros, poles and gain of an analog prototype to a single-input single-output state-space
// model (A n×n, B n×1, C 1×n, D), built as a series connection of first- and second-order
// blocks, each second-order block in companion form with a diagonal balancing. The grouping
// order and the balancing fix the numbers every later design stage sees.
#pragma once

#include "math/ZspComplexArray.h"
#include "math/ZspMatrix.h"

namespace zsp
{

class ZeroPoleGainToStateSpace
{
public:
    ZeroPoleGainToStateSpace() = delete;

    // The transfer function C·(sI − A)⁻¹·B + D equals gain·Π(s − zᵢ)/Π(s − pᵢ) for
    // conjugate-symmetric zeros and poles. Returns the AND of the linear solves' results (true
    // when none ran); false, outputs untouched, for more zeros than poles.
    static bool Process(Matrix<double>& A, Matrix<double>& B, Matrix<double>& C, double& D,
                        ComplexArray<double> const& zeros, ComplexArray<double> const& poles, double const& gain);
};

} // namespace zsp
