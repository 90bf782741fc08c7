// Factorials and factorial ratios of the spherical-harmonic normalisations.
#pragma once

namespace zsp
{

namespace FactorialTables
{
// (n + k)! / (n − k)! for n = 0..20 and k = −n..n, at index n² + n + k.
inline constexpr unsigned int kSumDivDiffMaxOrder = 20;
extern double const sumDivDiff[(kSumDivDiffMaxOrder + 1) * (kSumDivDiffMaxOrder + 1)];

// n! for n = 0..150 (171! is beyond the double range).
inline constexpr unsigned int kFactorialMaxArgument = 150;
extern double const FactorialTable[kFactorialMaxArgument + 1];
} // namespace FactorialTables

// (n + k)! / (n − k)! for |k| ≤ n (the caller keeps k in that range): read from the table up
// to n = 20, beyond it the product of n − |k| + 1 … n + |k| (its reciprocal for negative k).
double FactorialSumDivDiff(unsigned int n, int k);

} // namespace zsp
