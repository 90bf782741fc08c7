// Test helpers: direct DFTs in long double, the independent reference of the transform tests.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace libfft_test
{

using LComplex = std::complex<long double>;

// X[k] = Σ x[j]·e^(sign·2πi·jk/n), accumulated in long double.
inline std::vector<LComplex> directDft(const std::vector<LComplex>& x, int sign)
{
    const std::size_t n = x.size();
    std::vector<LComplex> out(n);
    const long double w = 2.0L * 3.14159265358979323846264338327950288L / static_cast<long double>(n);
    std::vector<LComplex> roots(n);
    for (std::size_t m = 0; m < n; ++m)
        roots[m] = LComplex(std::cos(sign * w * m), std::sin(sign * w * m));
    for (std::size_t k = 0; k < n; ++k)
    {
        LComplex s = 0;
        for (std::size_t j = 0, m = 0; j < n; ++j, m = (m + k) % n)
            s += x[j] * roots[m];
        out[k] = s;
    }
    return out;
}

// The library's packed layout of a real spectrum of n values (even and odd n).
inline std::vector<long double> packedReference(const std::vector<long double>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<LComplex> cx(x.begin(), x.end());
    const auto X = directDft(cx, -1);
    std::vector<long double> p(n);
    p[0] = X[0].real();
    if (n % 2 == 0)
    {
        p[1] = X[n / 2].real();
        for (int k = 1; k < n / 2; ++k)
        {
            p[2 * k] = X[k].real();
            p[2 * k + 1] = X[k].imag();
        }
    }
    else
    {
        const int m = (n - 1) / 2;
        p[1] = X[m].imag();
        for (int k = 1; k < m; ++k)
        {
            p[2 * k] = X[k].real();
            p[2 * k + 1] = X[k].imag();
        }
        if (m >= 1)
            p[n - 1] = X[m].real();
    }
    return p;
}

// Reproducible test signal in [-1, 1).
inline std::vector<long double> signal(int n, std::uint32_t seed)
{
    std::vector<long double> v(n);
    std::uint32_t s = seed * 2654435761u + 12345u;
    for (auto& x : v)
    {
        s = s * 1664525u + 1013904223u;
        x = static_cast<long double>(static_cast<float>(s >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

// Largest absolute difference, relative to the largest reference magnitude (at least 1).
template <typename T>
double relativeError(const T* got, const std::vector<long double>& want)
{
    long double scale = 1, err = 0;
    for (auto w : want)
        scale = std::max(scale, std::fabs(w));
    for (std::size_t i = 0; i < want.size(); ++i)
        err = std::max(err, std::fabs(static_cast<long double>(got[i]) - want[i]));
    return static_cast<double>(err / scale);
}

template <typename T>
constexpr double tolerance()
{
    return sizeof(T) == 4 ? 2e-5 : 1e-12;
}

} // namespace libfft_test
