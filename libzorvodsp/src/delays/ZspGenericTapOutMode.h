// The engines a generic multi-tap delay can run: gliding taps or cross-fading taps. Declared
// apart from the tap-out itself so that interfaces which only pass the mode along (the panner
// base) need not include the delay blocks; zsp::GenericTapOut names it as its Mode.
#pragma once

#include <cstdint>

namespace zsp
{

enum class GenericTapOutMode : std::int32_t
{
    VDelay = 0, // "vdelay": each tap glides its delay
    XDelay = 1, // "xdelay": each tap cross-fades between two fixed delays
};

} // namespace zsp
