// Complex-array members of zsp::Array: ordering roots and poles.
#include "math/ZspArray.h"

#include "containers/ZspVector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zsp
{

void Array::SortByDecreasingImagPart(Complex<double>* c, unsigned long n)
{
    // Fewer than two elements are already in order (and may come with a null pointer, which
    // qsort does not accept).
    if (n < 2)
        return;
    std::qsort(c, n, sizeof(Complex<double>),
               &CompareComplexHelper::compareImagPartDecreasing<double>);
}

void Array::SortByIncreasingRealPart(Complex<double>* c, unsigned long n)
{
    // A plain less-than is no strict weak ordering once a NaN is present, and std::sort may
    // then run past the array; NaNs are ordered after every number instead.
    std::sort(c, c + n, [](Complex<double> const& a, Complex<double> const& b) {
        return a.re < b.re || (std::isnan(b.re) && !std::isnan(a.re));
    });
}

void Array::SortByDecreasingImagPart(Vector<Complex<double>>& v)
{
    SortByDecreasingImagPart(v.Data(), v.Size());
}

void Array::SortByIncreasingRealPart(Vector<Complex<double>>& v)
{
    SortByIncreasingRealPart(v.Data(), v.Size());
}

} // namespace zsp
