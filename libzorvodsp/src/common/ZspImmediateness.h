// Whether a parameter change applies at once or moves there through the owner's ramp.
#pragma once

#include <cstdint>

namespace zsp
{

enum class Immediateness : std::int32_t
{
    Immediate = 0,
    Ramped = 1, // any value other than Ramped acts as Immediate
};

inline bool IsRamped(Immediateness const& immediateness) noexcept
{
    return immediateness == Immediateness::Ramped;
}

} // namespace zsp
