// Transfer functions b / a (coefficients in powers of z^-1, b0 and a0 first) to zeros, poles and
// gain, and to second-order sections. Stateless; safe on any thread with unshared outputs.
#pragma once

#include "containers/ZspVector.h"
#include "math/ZspComplexArray.h"
#include "math/ZspMatrix.h"

namespace zsp
{

class TransferFunctionToZeroPole
{
public:
    TransferFunctionToZeroPole() = delete;

    // Equally long b and a without their common trailing zeros. Throws "error in eqtflength"
    // for an empty a or one whose largest coefficient (by signed value) is 0; outputs untouched.
    static void eqtflength(Vector<double>& bOut, Vector<double>& aOut, Vector<double> const& b,
                           Vector<double> const& a);

    // False (outputs untouched) for an empty b or a, a shorter than b, or a0 = 0. The gain is
    // the first non-zero numerator coefficient over a0 (0 without one).
    static bool Process(ComplexArray<double>& zeros, ComplexArray<double>& poles, double& gain,
                        Vector<double> const& b, Vector<double> const& a);
};

class TransferFunctionToSOS
{
public:
    TransferFunctionToSOS() = delete;

    // One row b0 b1 b2 a0 a1 a2 per section and the overall gain. Throws "tf2zp failed" or
    // "zp2sos failed".
    static void Process(Matrix<double>& sos, double& gain, Vector<double> const& b, Vector<double> const& a);
};

} // namespace zsp
