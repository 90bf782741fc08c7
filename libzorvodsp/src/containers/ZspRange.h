// Two values of one type: the lower bound, then the upper bound.
#pragma once

namespace zsp
{

template <typename T>
struct Range
{
    T lower{};
    T upper{};

    constexpr Range() = default;
    constexpr Range(T lowerBound, T upperBound) : lower(lowerBound), upper(upperBound) {}

    constexpr bool operator==(Range const& other) const { return lower == other.lower && upper == other.upper; }
};

} // namespace zsp
