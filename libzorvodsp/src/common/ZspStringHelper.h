// Floating-point to text: the fixed-decimals fast path and the stream path over a stack array.
#pragma once

#include "common/ZspString.h"

#include <streambuf>

namespace StringHelper
{

// Stream buffer over a caller-owned array: the put area is the first kCapacity characters and
// every character beyond them is refused, so longer output is cut. Formats with the classic
// locale whatever the process locale.
class StackArrayStream : public std::streambuf
{
public:
    static constexpr unsigned kCapacity = 48;

    explicit StackArrayStream(char* buffer);

    // Writes x (general notation, precision 6; fixed notation with `decimals` digits when
    // decimals > 0) and returns the number of characters now in the buffer.
    unsigned WriteDouble(double x, int decimals);
};

// 1 to 6 decimals and |x| < 1e20: fixed notation with digits written directly (half rounds
// away from zero). Any other case: the stream path.
zsp::String createFromDouble(double x, unsigned int decimals) noexcept;

} // namespace StringHelper
