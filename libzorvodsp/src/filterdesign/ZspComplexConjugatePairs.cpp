/*
 * Splits the input into real and non-real values, sorts both by real part, and matches the
 * non-real ones group by group. A group is a run of values with nearly equal real parts; sorted by
 * imaginary part, its first member must mirror its last, and so on inwards. The in-place overload
 * sorts into a temporary and copies back on success.
 */
#include "filterdesign/ZspComplexConjugatePairs.h"

#include "filterdesign/ZspComplexStd.h"
#include "math/ZspArray.h"

#include <algorithm>
#include <cmath>

namespace zsp
{

namespace
{

double Magnitude(Complex<double> const& z)
{
    return std::abs(filterdesign::ToStd(z));
}

} // namespace

template <typename T>
bool ComplexConjugatePairs<T>::SortInto(ComplexArray<T>& out, ComplexArray<T> const& in, double tol)
{
    if (in.IsEmpty())
        return true;
    out.Clear();

    ComplexArray<T> complexValues;
    for (Complex<T> const& z : in)
    {
        if (std::fabs(z.im) <= std::fabs(tol * Magnitude(z)))
            out.PushBack(z);
        else
            complexValues.PushBack(z);
    }
    Array::SortByIncreasingRealPart(out.Data(), out.Size());
    if (complexValues.IsEmpty())
        return out.Size() == in.Size();
    // An odd count cannot pair up.
    if (complexValues.Size() % 2 != 0)
        return false;

    Array::SortByIncreasingRealPart(complexValues.Data(), complexValues.Size());
    for (unsigned long k = 0; k < complexValues.Size() / 2; ++k)
        if (std::fabs(complexValues[2 * k].re - complexValues[2 * k + 1].re) > tol * Magnitude(complexValues[2 * k]))
            return false;

    unsigned long const complexCount = complexValues.Size();
    ComplexArray<T> pairs;
    while (!complexValues.IsEmpty())
    {
        Complex<T> const f = complexValues[0];
        unsigned long l = 0;
        for (Complex<T> const& z : complexValues)
            if (tol * Magnitude(z) >= std::fabs(z.re - f.re))
                ++l;
        // The first value normally counts itself, so zero arises for NaN. Returning here also
        // keeps the loop from erasing nothing forever.
        if (l == 0)
            return false;
        Array::SortByDecreasingImagPart(complexValues.Data(), l);
        for (unsigned long o = 0; o < l / 2; ++o)
        {
            Complex<T> const p = complexValues[o];
            Complex<T> const q = complexValues[l - 1 - o];
            if (std::fabs(q.im + p.im) > tol * Magnitude(p))
                return false;
            // Inserting at the front reverses the pair order; the final loop reverses it again.
            pairs.Insert(0, p);
            pairs.Insert(0, q);
        }
        complexValues.GetStorage().erase(complexValues.begin(), complexValues.begin() + static_cast<long>(l));
    }
    // An odd group silently drops its middle value: three values give one pair, which this
    // comparison catches.
    if (pairs.Size() != complexCount)
        return false;
    for (unsigned long i = 0; i + 1 < pairs.Size(); i += 2)
    {
        // The pair stands as (q, p) in the list; q goes in front of p.
        out.Insert(0, pairs[i + 1]);
        out.Insert(0, pairs[i]);
    }
    return out.Size() == in.Size();
}

template <typename T>
bool ComplexConjugatePairs<T>::SortInto(ComplexArray<T>& values, double tol)
{
    // A separate target is needed because the other overload clears its output before reading its
    // input.
    ComplexArray<T> sorted;
    if (!SortInto(sorted, values, tol))
        return false;
    if (!sorted.IsEmpty())
        values = sorted;
    return true;
}

template class ComplexConjugatePairs<double>;

} // namespace zsp
