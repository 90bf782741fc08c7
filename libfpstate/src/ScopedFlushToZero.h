// The denormal guard of every external: while it lives, float and double arithmetic on the
// calling thread flushes subnormal results to zero and reads subnormal inputs as zero (a signal
// decaying through the subnormal range costs no more than silence); when it ends, the thread's
// MXCSR is the word it found, so that a host's thread and every object that runs after this one
// compute in the modes the host chose. Make one around the work of each audio callback, on the
// audio thread, never around code that returns to the host.
#pragma once

#include "ControlWords.h"

#include <cstdint>

namespace fpstate
{

class ScopedFlushToZero
{
public:
    ScopedFlushToZero() : found_(enterFlushToZero()) {}
    ~ScopedFlushToZero() { leaveFlushToZero(found_); }
    ScopedFlushToZero(ScopedFlushToZero const&) = delete;
    ScopedFlushToZero& operator=(ScopedFlushToZero const&) = delete;

    // The MXCSR found when the guard was made, which it writes back.
    std::uint32_t found() const { return found_; }

private:
    std::uint32_t found_;
};

} // namespace fpstate
