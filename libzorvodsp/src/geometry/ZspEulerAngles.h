// Euler angles of the z-y-x convention in radians: yaw about z, then pitch about y, then roll
// about x (the rotation Rz(yaw) · Ry(pitch) · Rx(roll)).
#pragma once

namespace zsp
{

struct EulerAnglesZYX
{
    double yaw = 0.0;
    double pitch = 0.0;
    double roll = 0.0;

    constexpr bool operator==(EulerAnglesZYX const& other) const = default;
};

} // namespace zsp
