/*
 * Splits a transfer function into zeros, poles and gain by finding the roots of both coefficient
 * lists, and chains that result into second-order sections. TransferFunctionToSOS relies on
 * TransferFunctionToZeroPole and turns a false return from either step into an exception.
 * eqtflength stands apart and merely brings two lists to equal length.
 */
#include "filterdesign/ZspTransferFunctionConversions.h"

#include "common/ZspExceptions.h"
#include "filterdesign/ZspPolynomial.h"
#include "filterdesign/ZspZp2SOS.h"

#include <algorithm>

namespace zsp
{

void TransferFunctionToZeroPole::eqtflength(Vector<double>& bOut, Vector<double>& aOut, Vector<double> const& b,
                                            Vector<double> const& a)
{
    if (a.IsEmpty() || *std::max_element(a.begin(), a.end()) == 0.0)
        throw Exception("error in eqtflength", ZSP_HERE);
    unsigned long const n = std::max(a.Size(), b.Size());
    Vector<double> bEqual(n);
    Vector<double> aEqual(n);
    // Both lists start at power 0 of z^-1, so the shorter one is extended at its end, which leaves
    // its value unchanged. For b = {1} and a = {1, 0.5, 0} the last position is zero in both and
    // is cut, giving {1, 0} and {1, 0.5}.
    std::copy(b.begin(), b.end(), bEqual.begin());
    std::copy(a.begin(), a.end(), aEqual.begin());
    unsigned long length = n;
    while (length > 0 && aEqual[length - 1] == 0.0 && bEqual[length - 1] == 0.0)
        --length;
    aEqual.Resize(length);
    bEqual.Resize(length);
    // The outputs are assigned after the last read of the inputs, so they may be the same objects.
    bOut = bEqual;
    aOut = aEqual;
}

bool TransferFunctionToZeroPole::Process(ComplexArray<double>& zeros, ComplexArray<double>& poles, double& gain,
                                         Vector<double> const& b, Vector<double> const& a)
{
    if (b.IsEmpty() || a.IsEmpty() || a.Size() < b.Size())
        return false;
    if (a[0] == 0.0)
        return false;
    // b with as many leading zeros as a is longer, then without its leading zeros.
    unsigned long firstNonZero = 0;
    // Leading zeros are pure delay and would overstate the degree: {0, 0, 1} becomes {1}, which
    // has no roots. An all-zero b ends up empty and gets gain 0.
    while (firstNonZero < b.Size() && b[firstNonZero] == 0.0)
        ++firstNonZero;
    Vector<double> numerator(b.Size() - firstNonZero);
    std::copy(b.begin() + static_cast<long>(firstNonZero), b.end(), numerator.begin());

    Roots<double>::FindRoots(poles, a);
    Roots<double>::FindRoots(zeros, numerator);
    gain = numerator.IsEmpty() ? 0.0 : numerator[0] / a[0];
    return true;
}

void TransferFunctionToSOS::Process(Matrix<double>& sos, double& gain, Vector<double> const& b,
                                    Vector<double> const& a)
{
    ComplexArray<double> zeros;
    ComplexArray<double> poles;
    double k = 1.0;
    if (!TransferFunctionToZeroPole::Process(zeros, poles, k, b, a))
        throw Exception("tf2zp failed", ZSP_HERE);
    ZeroPoleGainToSecondOrderSection conversion;
    if (!conversion.Process(sos, gain, zeros, poles, k))
        throw Exception("zp2sos failed", ZSP_HERE);
}

} // namespace zsp
