// Angle units and the wrap rule shared by the geometry code. Wrapping adds or subtracts whole
// turns only when the angle is outside the range, so a value already inside comes back
// bit-identical.
#pragma once

#include <cmath>
#include <numbers>

namespace zsp::Angles
{

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

constexpr double DegreesToRadians(double degrees) { return degrees * kPi / 180.0; }
constexpr double RadiansToDegrees(double radians) { return radians * 180.0 / kPi; }

// Into [0, period).
inline double WrapIntoPeriod(double angle, double period)
{
    if (angle >= 0.0 && angle < period)
        return angle;
    double wrapped = std::fmod(angle, period);
    if (wrapped < 0.0)
        wrapped += period;
    if (wrapped >= period) // a tiny negative remainder plus a period rounds to the period
        wrapped = 0.0;
    return wrapped;
}

// Degrees into [0, 360) and [−180, 180).
inline double WrapDegrees360(double degrees) { return WrapIntoPeriod(degrees, 360.0); }
inline double WrapDegrees180(double degrees)
{
    if (degrees >= -180.0 && degrees < 180.0)
        return degrees;
    return WrapDegrees360(degrees + 180.0) - 180.0;
}

// Radians into [0, 2π) and [−π, π).
inline double WrapRadians2Pi(double radians) { return WrapIntoPeriod(radians, kTwoPi); }
inline double WrapRadiansPi(double radians)
{
    if (radians >= -kPi && radians < kPi)
        return radians;
    return WrapRadians2Pi(radians + kPi) - kPi;
}

} // namespace zsp::Angles
