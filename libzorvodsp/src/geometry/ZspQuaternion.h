// An orientation as a quaternion, stored (and sent over OSC) as x, y, z, then the scalar w.
#pragma once

namespace zsp
{

class Quaternion
{
public:
    double x;
    double y;
    double z;
    double w;

    // Stores the values in argument order; no normalisation.
    constexpr Quaternion(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_)
    {
    }

    // The shared constant (0, 0, 0, 1).
    static Quaternion const& Identity();

    constexpr bool operator==(Quaternion const& other) const = default;
};

} // namespace zsp
