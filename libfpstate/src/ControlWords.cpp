#include "ControlWords.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define FPSTATE_X86 1
#endif

namespace fpstate
{

std::uint32_t readMxcsr()
{
#ifdef FPSTATE_X86
    return _mm_getcsr();
#else
    return 0;
#endif
}

void writeMxcsr([[maybe_unused]] std::uint32_t word)
{
#ifdef FPSTATE_X86
    _mm_setcsr(word);
#endif
}

std::uint32_t readX87ControlWord()
{
#ifdef FPSTATE_X86
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
#else
    return 0;
#endif
}

void writeX87ControlWord([[maybe_unused]] std::uint32_t word)
{
#ifdef FPSTATE_X86
    unsigned short const w = static_cast<unsigned short>(word);
    __asm__ volatile("fldcw %0" : : "m"(w));
#endif
}

std::uint32_t enterFlushToZero()
{
    std::uint32_t const found = readMxcsr();
    // Adds the two bits and keeps the rest: 0x1f80 becomes 0x9fc0.
    writeMxcsr(found | kFlushToZero | kDenormalsAreZero);
    return found;
}

void leaveFlushToZero(std::uint32_t found) { writeMxcsr(found); }

} // namespace fpstate
