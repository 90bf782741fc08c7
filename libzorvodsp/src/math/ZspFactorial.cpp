/*
 * Small orders are a table lookup, larger ones a short product: n = 30, k = 1 multiplies 30 · 31 =
 * 930, and k = −1 returns 1 / 930.
 */
#include "math/ZspFactorial.h"

namespace zsp
{

double FactorialSumDivDiff(unsigned int n, int k)
{
    if (n <= FactorialTables::kSumDivDiffMaxOrder)
    {
        long const index = static_cast<long>(n) * n + n + k;
        return FactorialTables::sumDivDiff[index];
    }
    long const m = k < 0 ? -static_cast<long>(k) : k;
    double product = 1.0;
    for (long i = static_cast<long>(n) - m + 1; i <= static_cast<long>(n) + m; ++i)
        product *= static_cast<double>(i);
    return k < 0 ? 1.0 / product : product;
}

} // namespace zsp
