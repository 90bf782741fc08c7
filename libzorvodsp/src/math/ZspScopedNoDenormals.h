// Switches the calling thread to flush-to-zero and denormals-are-zero for the audio work done
// while the guard lives, and gives the thread back the modes it found when the guard ends: the
// host's audio thread, and every object the host runs after this one, compute in the host's own
// modes. The library's form of the guard every external shares (fpstate::ScopedFlushToZero),
// with the performance kit's own denormal mode switched along.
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

    // Writes the recorded register back (modes and exception flags as they were) and gives the
    // performance kit back its mode of then.
    ~ScopedNoDenormals();

    ScopedNoDenormals(ScopedNoDenormals const&) = delete;
    ScopedNoDenormals& operator=(ScopedNoDenormals const&) = delete;

    // The register's value (zero-extended) found when the guard was made.
    std::uint64_t SavedControlWord() const { return savedControlWord; }

private:
    std::uint64_t savedControlWord = 0;
};

} // namespace zsp
