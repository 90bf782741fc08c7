// Internal to the FFT classes: one complex value in one vector register (the compiler's vector
// extension: two doubles or two floats) for their element-wise passes. Each operation rounds
// exactly as the same operations written on the two parts would.
#pragma once

#include "math/ZspComplex.h"

#include <cstring>

namespace zsp::fftdetail
{

template <typename T>
struct PairOf;
template <>
struct PairOf<double>
{
    typedef double Type __attribute__((vector_size(16)));
};
template <>
struct PairOf<float>
{
    typedef float Type __attribute__((vector_size(8)));
};

template <typename T>
using Pair = typename PairOf<T>::Type;

template <typename T>
inline Pair<T> Load(Complex<T> const* p)
{
    Pair<T> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
inline void Store(Complex<T>* p, Pair<T> v)
{
    std::memcpy(static_cast<void*>(p), &v, sizeof v);
}

// (re, −im)
template <typename T>
inline Pair<T> Conj(Pair<T> v)
{
    return v * Pair<T>{T(1), T(-1)};
}

// (im, re)
template <typename T>
inline Pair<T> Swapped(Pair<T> v)
{
    return __builtin_shufflevector(v, v, 1, 0); // GCC (12 on) and clang both have it
}

// a·b = (a.re·b.re − a.im·b.im, a.re·b.im + a.im·b.re)
template <typename T>
inline Pair<T> Mul(Pair<T> a, Pair<T> b)
{
    Pair<T> const re{a[0], a[0]};
    Pair<T> const im{a[1], a[1]};
    return re * b + im * Swapped<T>(b) * Pair<T>{T(-1), T(1)};
}

} // namespace zsp::fftdetail
