// A point or direction in Cartesian coordinates: +y front, +x right, +z up.
#pragma once

namespace zsp
{

class Point3
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Point3() = default;
    constexpr Point3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // The shared constant (0, 1, 0): straight ahead.
    static Point3 const& UnitY();

    constexpr bool operator==(Point3 const& other) const = default;
};

} // namespace zsp
