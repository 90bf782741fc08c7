// Removes the 2π jumps from a sequence of wrapped phases (radians). Main thread (display code);
// the work vectors make Process non-reentrant and are reallocated only when the length changes.
#pragma once

#include "containers/ZspVector.h"

namespace zsp
{

template <typename T>
class PhaseUnwrap
{
public:
    // Writes the unwrapped `count` values of `in` to `out` (which may be `in`). Steps smaller
    // than `cutoff` in magnitude are never corrected; steps of exactly ±π keep their sign.
    void Process(T* out, T const* in, unsigned long count, T cutoff);

private:
    Vector<T> differences;
    Vector<T> wrappedDifferences;
    Vector<T> corrections; // per step, then their running sum
};

extern template class PhaseUnwrap<double>;

} // namespace zsp
