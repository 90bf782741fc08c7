/*
 * Checks the filter first, then reduces it to one number by one of two routes. The infinity norm
 * reads the sampled frequency response, while the 2-norm sums squares of the impulse response. The
 * tolerance matters only on the second route, and there only when the filter has feedback or a
 * leading a other than 1.
 */
#include "filterdesign/ZspFilterNorm.h"

#include "common/ZspExceptions.h"
#include "dsp/ZspDurbinStepDownRecursion.h"
#include "filterdesign/ZspComplexStd.h"
#include "filterdesign/ZspFiltering.h"
#include "filterdesign/ZspFreqz.h"
#include "filterdesign/ZspImpulseLength.h"
#include "filterdesign/ZspPolynomial.h"

#include <algorithm>
#include <cmath>

namespace zsp
{

double FilterNorm::Norm(Vector<double> const& b, Vector<double> const& a, NormType const& type, double tol)
{
    if (!DurbinStepDownRecusion<double>::IsStablePrecise(a))
        throw Exception("unstable polynomial", SourceLineInfo("ZspFilterNorm", 54));
    for (Vector<double> const* list : {&b, &a})
        for (double v : *list)
            if (std::isnan(v))
                throw Exception("NaN in polynomial", SourceLineInfo("ZspFilterNorm", 59));

    if (type == NormType::LInfinity)
    {
        static constexpr unsigned int kPoints = 1024;
        Freqz freqz(kPoints, Freqz::Range::Half);
        ComplexArray<float> h;
        freqz.process(h, b, a, kPoints, Freqz::Range::Half);
        float peak = 0.0f;
        for (Complex<float> const& z : h)
            peak = std::max(peak, std::hypot(z.re, z.im));
        return peak;
    }
    if (type != NormType::L2)
        return 0.0;

    // Without feedback the impulse response is b itself, so the sum needs no truncation: b = {3,
    // 4} gives √(9 + 16) = 5.
    if (a.Size() == 1 && a[0] == 1.0)
    {
        double sum = 0.0;
        for (double v : b)
            sum += v * v;
        return std::sqrt(sum);
    }
    // The roots of a are the poles. One on or outside the unit circle gives a response that does
    // not decay, so it must be rejected before a length is chosen.
    ComplexArray<double> roots;
    Roots<double>::FindRoots(roots, a);
    double largest = 0.0;
    for (Complex<double> const& r : roots)
        largest = std::max(largest, std::abs(filterdesign::ToStd(r)));
    if (!roots.IsEmpty() && largest >= 1.0)
        throw Exception("unstable polynomial", SourceLineInfo("ZspFilterNorm", 111));

    unsigned int const length = ImpulseLength<double>::ImpzLength(b, a, tol);
    if (length == 0)
        return 0.0;
    // For b = {1}, a = {1, −0.5} the samples are 1, 0.5, 0.25, …; their squares sum towards 4/3, a
    // norm of about 1.155.
    Vector<double> h(length);
    Filtering<double>::Impz(h.Data(), b.Data(), static_cast<unsigned int>(b.Size()), a.Data(),
                            static_cast<unsigned int>(a.Size()), length);
    double sum = 0.0;
    for (double v : h)
        sum += v * v;
    return std::sqrt(sum);
}

} // namespace zsp
