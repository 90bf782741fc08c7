// Complex value shared by the library: the real part first, the imaginary part second.
#pragma once

namespace zsp
{

template <typename T>
struct Complex
{
    T re{};
    T im{};

    constexpr Complex() = default;
    constexpr Complex(T real, T imaginary = T{}) : re(real), im(imaginary) {}

    constexpr T Real() const { return re; }
    constexpr T Imag() const { return im; }

    constexpr bool operator==(Complex const& other) const { return re == other.re && im == other.im; }
    constexpr bool operator!=(Complex const& other) const { return !(*this == other); }
};

} // namespace zsp
