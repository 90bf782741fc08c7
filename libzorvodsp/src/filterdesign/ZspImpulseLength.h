// How many samples of an IIR filter's impulse response are worth computing, from its poles:
// the slowest decay, the longest oscillation of poles on the unit circle, or the growth of an
// unstable one.
#pragma once

#include "containers/ZspVector.h"
#include "math/ZspComplexArray.h"

namespace zsp
{

template <typename T>
class ImpulseLength
{
public:
    ImpulseLength() = delete;

    // FIR (a = [1]): nb. Otherwise at least na + nb − 1: for an unstable filter the samples in
    // which its fastest-growing mode grows a millionfold; else stableNmarginal_length.
    static unsigned int ImpzLength(Vector<T> const& b, Vector<T> const& a, double tol);

    // The samples after which the slowest-decaying mode (counted as often as its pole repeats)
    // falls below tol, plus the delay; at least five periods of the slowest marginal pole.
    static double stableNmarginal_length(ComplexArray<T> const& poles, double tol, unsigned int delay);

    // The multiplicity of the pole at that index among poles equal within tol.
    static unsigned int mltplcty(ComplexArray<T> const& poles, unsigned long index, double tol);
};

extern template class ImpulseLength<double>;

} // namespace zsp
