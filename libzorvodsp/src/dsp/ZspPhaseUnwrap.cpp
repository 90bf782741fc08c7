/*
 * Unwraps by accumulation: the steps between neighbouring inputs are stored first, each is then
 * folded into one turn around zero, and the running sum of the resulting corrections is added to
 * the later samples.
 */
#include "dsp/ZspPhaseUnwrap.h"

#include <cmath>
#include <numbers>

namespace zsp
{

template <typename T>
void PhaseUnwrap<T>::Process(T* out, T const* in, unsigned long count, T cutoff)
{
    if (count == 0)
        return;
    T const first = in[0];
    unsigned long const steps = count - 1;
    if (differences.Size() != steps)
    {
        differences.Resize(steps);
        wrappedDifferences.Resize(steps);
        corrections.Resize(steps);
    }
    // Every step is read before anything is written, so that in-place use is exact.
    for (unsigned long i = 0; i < steps; ++i)
        differences[i] = in[i + 1] - in[i];

    constexpr T pi = std::numbers::pi_v<T>;
    T sum = 0;
    for (unsigned long i = 0; i < steps; ++i)
    {
        T const d = differences[i];
        // Folds the step into [-π, π): d = 6 gives e ≈ 9.14, then 2.86, so w ≈ -0.28 and the
        // correction is -2π.
        T e = d + pi;
        while (e < 0)
            e += 2 * pi;
        while (e >= 2 * pi)
            e -= 2 * pi;
        T w = e - pi;
        // An upward step of π folds to -π; restoring the sign makes its correction 0.
        if (w == -pi && d > 0)
            w = pi;
        wrappedDifferences[i] = w;
        T const correction = std::abs(d) < cutoff ? T(0) : w - d;
        sum += correction;
        corrections[i] = sum;
    }
    out[0] = first;
    for (unsigned long i = 1; i < count; ++i)
        out[i] = in[i] + corrections[i - 1];
}

template class PhaseUnwrap<double>;

} // namespace zsp
