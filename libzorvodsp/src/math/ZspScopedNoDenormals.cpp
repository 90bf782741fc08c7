/*
 * Turns on flush-to-zero and IPP's matching mode, then restores both from the one saved register
 * value.
 */
#include "math/ZspScopedNoDenormals.h"

#include <fpstate.h>
#include <ipp.h>

namespace zsp
{

ScopedNoDenormals::ScopedNoDenormals()
{
    savedControlWord = fpstate::enterFlushToZero();
    ippSetDenormAreZeros(1);
}

ScopedNoDenormals::~ScopedNoDenormals()
{
    std::uint32_t const found = static_cast<std::uint32_t>(savedControlWord);
    ippSetDenormAreZeros((found & fpstate::kDenormalsAreZero) != 0 ? 1 : 0);
    // Written last, so the recorded register value is what the thread is left with.
    fpstate::leaveFlushToZero(found);
}

} // namespace zsp
