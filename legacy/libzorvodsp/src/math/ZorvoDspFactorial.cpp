/*
 * Small factorials and valid ratios go to the zsp tables and helper; larger factorials go through
 * Gamma, which uses a product for integers and a polynomial otherwise.
 */
#include "math/ZorvoDspFactorial.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "math/ZorvoDspMathTables.h"
#include "math/ZspFactorial.h"

namespace legacy {
namespace zorvodsp {

namespace {
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr uint32_t kLargestTabledFactorial = 60;
}  // namespace

double Factorial(int32_t n) {
    // A negative n wraps to a large value and misses the table: -1 reaches Gamma(0), -2 reaches
    // Gamma(4294967295), and both return kLargest.
    const uint32_t u = static_cast<uint32_t>(n);
    if (u <= kLargestTabledFactorial) return ::zsp::FactorialTables::FactorialTable[u];
    return Gamma(static_cast<double>(u + 1u));
}

double FactorialRatio(int32_t l, int32_t m) {
    if (l < 0 || m > l || m < -l) return kLargest;  // outside the contract; no table index from it
    return ::zsp::FactorialSumDivDiff(static_cast<unsigned>(l), m);
}

double Gamma(double x) {
    if (x > 171.0) return kLargest;
    if (x == std::floor(x)) {
        if (x <= 0.0) return kLargest;
        double product = 1.0;
        for (double k = 2.0; k < x; k += 1.0) product *= k;
        return product;
    }
    // NaN fails both comparisons above, so it arrives here.
    if (std::isnan(x)) return kLargest;
    double z = std::fabs(x);
    double r = 1.0;
    if (z > 1.0) {
        const double whole = std::floor(z);
        // For x = 2.7, r = 1.7 * 0.7 and z becomes 0.7.
        for (double k = 1.0; k <= whole; k += 1.0) r *= z - k;
        z -= whole;
    } else {
        z = x;
    }
    double polynomial = tables::kReciprocalGamma[24];
    for (int k = 23; k >= 0; --k) polynomial = polynomial * z + tables::kReciprocalGamma[k];
    double g = 1.0 / (z * polynomial);
    if (std::fabs(x) > 1.0) {
        g *= r;
        // Reflection: g holds Gamma(|x|) at this point.
        if (x < 0.0) g = -std::numbers::pi / (x * g * std::sin(std::numbers::pi * x));
    }
    return g;
}

}  // namespace zorvodsp
}  // namespace legacy
