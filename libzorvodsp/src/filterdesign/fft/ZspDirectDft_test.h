// Test reference for the FFT classes: the DFT by its definition in long double, and the
// comparison of a transform's output with it.
#pragma once

#include "math/ZspComplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <random>
#include <type_traits>
#include <vector>

namespace zsp::testing
{

using LComplex = std::complex<long double>;

// Bins k of Σj x[j]·e^(∓2πi·jk/n) (minus sign when forward), the exponent reduced exactly
// modulo n.
inline std::vector<LComplex> DirectDftBins(std::vector<LComplex> const& x, bool forward,
                                           std::vector<std::size_t> const& bins)
{
    std::size_t const n = x.size();
    long double const twoPi = 2.0L * std::acos(-1.0L);
    std::vector<LComplex> w(n);
    for (std::size_t r = 0; r < n; ++r)
        w[r] = std::polar(1.0L, (forward ? -twoPi : twoPi) * static_cast<long double>(r) /
                                    static_cast<long double>(n));
    std::vector<LComplex> X;
    for (std::size_t k : bins)
    {
        LComplex sum = 0;
        for (std::size_t j = 0, r = 0; j < n; ++j, r = (r + k) % n)
            sum += x[j] * w[r];
        X.push_back(sum);
    }
    return X;
}

// Every bin up to 256 points; beyond, about a hundred spread over the whole range, the last
// included (the full definition costs n² operations).
inline std::vector<std::size_t> CheckedBins(std::size_t n)
{
    std::vector<std::size_t> bins;
    std::size_t const step = n <= 256 ? 1 : n / 97;
    for (std::size_t k = 0; k < n; k += step)
        bins.push_back(k);
    if (bins.back() != n - 1)
        bins.push_back(n - 1);
    return bins;
}

// All n bins.
inline std::vector<LComplex> DirectDft(std::vector<LComplex> const& x, bool forward)
{
    std::vector<std::size_t> bins(x.size());
    for (std::size_t k = 0; k < bins.size(); ++k)
        bins[k] = k;
    return DirectDftBins(x, forward, bins);
}

// Uniform values in [−1, 1), already rounded to T, so that the reference sees what the
// transform sees.
template <typename T>
std::vector<T> RandomReals(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<T> x(n);
    for (auto& v : x)
        v = static_cast<T>(d(rng));
    return x;
}

template <typename T>
std::vector<Complex<T>> RandomComplexes(std::size_t n, unsigned seed)
{
    auto const re = RandomReals<T>(n, seed);
    auto const im = RandomReals<T>(n, seed + 7919);
    std::vector<Complex<T>> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = Complex<T>(re[i], im[i]);
    return x;
}

template <typename T>
std::vector<LComplex> Widened(std::vector<T> const& x)
{
    return std::vector<LComplex>(x.begin(), x.end());
}

template <typename T>
std::vector<LComplex> Widened(std::vector<Complex<T>> const& x)
{
    std::vector<LComplex> w(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        w[i] = LComplex(x[i].re, x[i].im);
    return w;
}

template <typename T>
std::vector<LComplex> Widened(Complex<T> const* x, std::size_t n)
{
    return Widened(std::vector<Complex<T>>(x, x + n));
}

// Error bound of a transform, relative to the root-mean-square value of the exact result: a few
// units of the precision times log2 of the work length.
template <typename T>
long double Tolerance(std::size_t workLength)
{
    long double const eps = std::is_same_v<T, float> ? 1.2e-7L : 2.3e-16L;
    long double const stages = std::max(1.0L, std::log2(static_cast<long double>(workLength)));
    return 8 * eps * stages;
}

inline long double RootMeanSquare(std::vector<LComplex> const& x)
{
    long double sum = 0;
    for (auto const& v : x)
        sum += std::norm(v);
    return x.empty() ? 0.0L : std::sqrt(sum / static_cast<long double>(x.size()));
}

// |got[k] − want[k]| ≤ relativeTolerance × the RMS value of want, for every k.
inline void ExpectNear(std::vector<LComplex> const& got, std::vector<LComplex> const& want,
                       long double relativeTolerance)
{
    ASSERT_EQ(got.size(), want.size());
    long double const bound = relativeTolerance * RootMeanSquare(want);
    for (std::size_t k = 0; k < want.size(); ++k)
        ASSERT_LE(std::abs(got[k] - want[k]), bound)
            << "bin " << k << " of " << want.size() << ": got " << got[k] << ", want " << want[k];
}

// got (n bins) against the unnormalised DFT of x on CheckedBins(n); the bound is relative to
// the RMS value of the whole exact result, which is the 2-norm of x (Parseval).
inline void ExpectMatchesDirectDft(std::vector<LComplex> const& got, std::vector<LComplex> const& x,
                                   bool forward, long double relativeTolerance)
{
    ASSERT_EQ(got.size(), x.size());
    auto const bins = CheckedBins(x.size());
    auto const want = DirectDftBins(x, forward, bins);
    long double const bound = relativeTolerance * RootMeanSquare(x) *
                              std::sqrt(static_cast<long double>(x.size()));
    for (std::size_t i = 0; i < bins.size(); ++i)
        ASSERT_LE(std::abs(got[bins[i]] - want[i]), bound)
            << "bin " << bins[i] << " of " << x.size() << ": got " << got[bins[i]] << ", want "
            << want[i];
}

} // namespace zsp::testing
