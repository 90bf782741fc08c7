/*
 * Tests whether a coefficient list has its roots strictly inside the unit circle. Outer zeros are
 * trimmed and the rest normalised; one or two entries are answered directly, while longer lists go
 * through Poly2RC, which runs levinsonRecursion once for each order from the highest down to 2.
 * The resulting coefficients are then compared with 1.
 */
#include "dsp/ZspDurbinStepDownRecursion.h"

#include "common/ZspExceptions.h"
#include "math/ZspArray.h"

#include <cmath>

namespace zsp
{

template <typename T>
bool DurbinStepDownRecusion<T>::IsStablePrecise(Vector<T> const& p) noexcept
{
    return IsStablePrecise(p.Data(), p.Size());
}

template <typename T>
bool DurbinStepDownRecusion<T>::IsStablePrecise(T const* p, unsigned long n) noexcept
{
    // NaN compares unequal to zero, so it counts as a non-zero entry.
    unsigned long last = n;
    while (last > 0 && p[last - 1] == T(0))
        --last;
    // With {0, 2, 1, 0}, first becomes 1 and last stays 3, leaving (2, 1), which normalises to (1,
    // 0.5) and is stable.
    unsigned long first = 0;
    while (first < last && p[first] == T(0))
        ++first;
    if (first == last)
        return true;
    try
    {
        Vector<T> q(last - first);
        for (unsigned long i = first; i < last; ++i)
            q[i - first] = p[i];
        Array::Mul(q.Data(), T(1) / q[0], q.Size());
        if (q.Size() == 1)
            return true;
        if (q.Size() == 2)
            return std::fabs(q[1]) < T(1);
        return isPolyStable(q);
    }
    catch (...)
    {
        // An exception leaving a noexcept function would end the program, so a failure in here is
        // reported as not stable.
        return false;
    }
}

template <typename T>
bool DurbinStepDownRecusion<T>::isPolyStable(Vector<T> const& p) noexcept
{
    if (std::fabs(p.Last()) >= T(1))
        return false;
    try
    {
        Poly2RC<T> k;
        k.Process(p);
        if (k.IsEmpty())
            return true;
        // A NaN makes the >= test above false and so gets this far; it has to be looked for
        // explicitly.
        for (T const& value : k)
            if (std::isnan(value))
                return false;
        return Array::MaximumMagnitude(k.Data(), k.Size()) < T(1);
    }
    catch (...)
    {
        // A reflection coefficient of magnitude 1 at an intermediate order: a root on the unit
        // circle.
        return false;
    }
}

template <typename T>
void DurbinStepDownRecusion<T>::levinsonRecursion(Vector<T>& out, T& errorOut, Vector<T> const& p, T errorIn)
{
    unsigned long const m = p.Size() - 1;
    T const k = p[m];
    if (std::fabs(k) == T(1))
        throw Exception("invalid parameter", ZSP_HERE);
    T const e = T(1) / (T(1) - k * k);
    // Built apart from p because Process passes one vector as both p and out, and entry i needs
    // the old p[i] and p[m - i].
    Vector<T> result(m);
    result[0] = T(1);
    for (unsigned long i = 1; i < m; ++i)
        result[i] = e * (p[i] - k * p[m - i]);
    out = std::move(result);
    errorOut = e * errorIn;
}

template <typename T>
void Poly2RC<T>::Process(Vector<T> const& p)
{
    if (p.IsEmpty() || p[0] == T(0))
        throw Exception("invalid polynomial", ZSP_HERE);
    Vector<T> a(p);
    Array::Mul(a.Data(), T(1) / p[0], a.Size());
    unsigned long const m = a.Size() - 1;
    this->Clear();
    this->Resize(m);
    if (m == 0)
        return;
    (*this)[m - 1] = a[m];
    T error = T(0);
    // Each pass takes a from j + 1 entries to j, and its new last entry is the coefficient of
    // order j - 1. For (1, -0.9, 0.2), k is 0.2 and the new entry is -0.9 / 1.2 = -0.75, so the
    // result is (-0.75, 0.2).
    for (unsigned long j = m; j >= 2; --j)
    {
        DurbinStepDownRecusion<T>::levinsonRecursion(a, error, a, T(0));
        (*this)[j - 2] = a.Last();
    }
}

template class DurbinStepDownRecusion<double>;
template class Poly2RC<double>;

} // namespace zsp
