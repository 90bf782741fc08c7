#pragma once
// Complex value of the older library: real part then imaginary part, so a complex array can be
// handed to the float kernels as an interleaved array of twice the length.

#include <cstdint>

namespace legacy {
namespace zorvodsp {

template <typename T>
struct Complex {
    T re{};
    T im{};

    Complex() = default;
    Complex(T real, T imaginary) : re(real), im(imaginary) {}

    Complex operator*(const Complex& o) const { return {o.re * re - o.im * im, im * o.re + o.im * re}; }
    Complex operator+(const Complex& o) const { return {re + o.re, im + o.im}; }
    Complex operator-(const Complex& o) const { return {re - o.re, im - o.im}; }
    Complex operator*(T r) const { return {re * r, im * r}; }
    Complex operator-(T r) const { return {re - r, im}; }
    // Plain formula: no operand scaling, a zero divisor gives IEEE infinities or NaN.
    Complex operator/(const Complex& d) const {
        const T q = d.re * d.re + d.im * d.im;
        return {(re * d.re + im * d.im) / q, (im * d.re - re * d.im) / q};
    }
    Complex Conjugate() const { return {re, -im}; }
};

template <typename T>
Complex<T> Conjugate(const Complex<T>& z) { return z.Conjugate(); }

template <typename T>
Complex<T> RealMinusComplex(T r, const Complex<T>& z) { return {r - z.re, -z.im}; }

static_assert(sizeof(Complex<float>) == 8, "interleaved float pairs");

// out[i] = real part of a[i]
inline void ComplexRealParts(float* out, const Complex<float>* a, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] = a[i].re;
}

}  // namespace zorvodsp
}  // namespace legacy
