// Settings arrive as the 32-bit floats of OSC messages, and a state saved as a preset holds them
// so too: a default that no float holds exactly (an early start of 22.22 ms) cannot be sent as
// itself. A value whose float is the default's float is taken as the default, so that a box's
// own state sent back sets its defaults exactly: the defaults stay what they are, and a state
// loaded into a new box is the room it was.
#pragma once

namespace Vorta
{

inline double DefaultWhereSentAsFloat(double value, double defaultValue) noexcept
{
    return static_cast<float>(value) == static_cast<float>(defaultValue) ? defaultValue : value;
}

} // namespace Vorta
