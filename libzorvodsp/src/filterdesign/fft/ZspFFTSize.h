// Size rules shared by the FFT classes: powers of two, their logarithms, and the refusals.
#pragma once

#include "common/ZspExceptions.h"

namespace zsp
{

class FFTSize
{
public:
    FFTSize() = delete;

    // 1, 2, 4, …; 0 is not a power of two.
    static constexpr bool IsPowerOfTwo(unsigned long n) noexcept { return n != 0 && (n & (n - 1)) == 0; }

    // m for n = 2^m (n a power of two).
    static constexpr unsigned Log2OfPowerOfTwo(unsigned long n) noexcept
    {
        unsigned m = 0;
        while (n > 1)
        {
            n >>= 1;
            ++m;
        }
        return m;
    }

    // The smallest power of two not below n (1 for n = 0 or 1).
    static constexpr unsigned long NextPowerOfTwo(unsigned long n) noexcept
    {
        unsigned long p = 1;
        while (p < n)
            p <<= 1;
        return p;
    }

    // The refusals, located where they are raised (build the location only when throwing: it
    // allocates). "invalid FFT size 0" for a transform of no sample, whatever its kind;
    // "invalid FFT size <n>: <reason>" otherwise.
    [[noreturn]] static void ThrowZeroSize(SourceLineInfo const& location);
    [[noreturn]] static void ThrowInvalidSize(unsigned long n, char const* reason,
                                              SourceLineInfo const& location);
};

} // namespace zsp
