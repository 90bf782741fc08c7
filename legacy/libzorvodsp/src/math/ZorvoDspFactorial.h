#pragma once
// Factorials, factorial ratios and the gamma function of the older library, in double
// precision. Small arguments are table reads (the newer library's exact tables); no argument is
// rejected: poles and overflow give the largest finite double, never an infinity.

#include <cstdint>

namespace legacy {
namespace zorvodsp {

// n! (a table up to 60, Gamma(n + 1) beyond; a negative n gives the largest double).
double Factorial(int32_t n);
// (l + m)! / (l - m)! for -l <= m <= l.
double FactorialRatio(int32_t l, int32_t m);
double Gamma(double x);

}  // namespace zorvodsp
}  // namespace legacy
