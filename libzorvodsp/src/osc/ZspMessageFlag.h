// The flag handed with every OSC message and bundle to a handler. Signal processors pass it on
// unchanged; GUI components apply a kSilent message without notifying listeners or sending the
// change out (the "/set" prefix gives kSilent).
#pragma once

#include <cstdint>

namespace zsp
{

struct MessageFlag
{
    static constexpr std::int32_t kNotify = 0;
    static constexpr std::int32_t kSilent = 1;

    constexpr MessageFlag(std::int32_t v = kNotify) noexcept : value(v) {}
    constexpr bool IsSilent() const noexcept { return value == kSilent; }
    constexpr bool operator==(MessageFlag const& other) const noexcept { return value == other.value; }

    std::int32_t value;
};

} // namespace zsp
