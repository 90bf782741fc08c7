#include "math/ZspFactorial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// (n + k)! / (n − k)! as a product of integers in long double.
long double ratio(int n, int k)
{
    int const m = k < 0 ? -k : k;
    long double p = 1;
    for (int i = n - m + 1; i <= n + m; ++i)
        p *= i;
    return k < 0 ? 1 / p : p;
}

TEST(ZspFactorial, KnownValues)
{
    EXPECT_EQ(zsp::FactorialSumDivDiff(0, 0), 1.0);
    EXPECT_EQ(zsp::FactorialSumDivDiff(1, -1), 0.5);
    EXPECT_EQ(zsp::FactorialSumDivDiff(2, -2), 1.0 / 24.0);
    EXPECT_EQ(zsp::FactorialSumDivDiff(3, 2), 120.0);
    EXPECT_EQ(zsp::FactorialSumDivDiff(20, 20), 815915283247897734345611269596115894272000000000.0 /* 40! */);
    // Beyond the table: products of integers.
    EXPECT_EQ(zsp::FactorialSumDivDiff(21, 1), 462.0);
    EXPECT_EQ(zsp::FactorialSumDivDiff(25, 3), 271252800.0);
    EXPECT_EQ(zsp::FactorialSumDivDiff(25, -3), 1.0 / 271252800.0);
    EXPECT_EQ(zsp::FactorialSumDivDiff(30, 0), 1.0);
}

TEST(ZspFactorial, TableMatchesProductsOfIntegers)
{
    EXPECT_EQ(zsp::FactorialTables::sumDivDiff[0], 1.0);
    for (int n = 0; n <= 20; ++n)
    {
        for (int k = -n; k <= n; ++k)
        {
            double const v = zsp::FactorialSumDivDiff(static_cast<unsigned>(n), k);
            EXPECT_EQ(v, zsp::FactorialTables::sumDivDiff[n * n + n + k]);
            EXPECT_NEAR(v / static_cast<double>(ratio(n, k)), 1.0, 4e-16) << n << " " << k;
        }
    }
    // Continuity across the end of the table.
    EXPECT_NEAR(zsp::FactorialSumDivDiff(21, -21) / static_cast<double>(ratio(21, -21)), 1.0,
                1e-14);
}

TEST(ZspFactorial, FactorialTable)
{
    using zsp::FactorialTables::FactorialTable;
    EXPECT_EQ(FactorialTable[0], 1.0);
    EXPECT_EQ(FactorialTable[1], 1.0);
    EXPECT_EQ(FactorialTable[10], 3628800.0);
    EXPECT_EQ(FactorialTable[20], 2432902008176640000.0);
    // Each entry is the previous one times n, to rounding (the table holds the nearest doubles).
    for (unsigned int n = 1; n <= zsp::FactorialTables::kFactorialMaxArgument; ++n)
        EXPECT_NEAR(FactorialTable[n] / (FactorialTable[n - 1] * n), 1.0, 2.3e-16) << n;
    EXPECT_NEAR(std::log(FactorialTable[150]) / std::lgamma(151.0), 1.0, 1e-15);
}

} // namespace
