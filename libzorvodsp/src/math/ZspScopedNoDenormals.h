// Switches the calling thread to flush-to-zero and denormals-are-zero for the audio work done
// while the guard lives. The only place where the library sets denormal handling.
#pragma once

#include <cstdint>

namespace zsp
{

class ScopedNoDenormals
{
public:
    // Records the control and status register, sets flush-to-zero (0x8000) and
    // denormals-are-zero (0x0040), and turns on the performance kit's own denormal mode.
    ScopedNoDenormals();

    // Restores nothing: the modes stay set on the thread. The processor framework only needs
    // them while a processor runs, and every audio callback makes a new guard anyway.
    ~ScopedNoDenormals() = default;

    ScopedNoDenormals(ScopedNoDenormals const&) = delete;
    ScopedNoDenormals& operator=(ScopedNoDenormals const&) = delete;

    // The register's value (zero-extended) found when the guard was made.
    std::uint64_t SavedControlWord() const { return savedControlWord; }

private:
    std::uint64_t savedControlWord = 0;
};

} // namespace zsp
