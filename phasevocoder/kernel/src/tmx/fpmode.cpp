#include "tmx/fpmode.h"

#include "tmx/callbacks.h"
#include "tmx/messages.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define TMX_HAVE_X86_FPU 1
#endif

namespace tmx_internal {

namespace {
constexpr std::uint32_t kX87PrecisionRounding = 0x0F00;  // bits 8-11
constexpr std::uint32_t kX87DoubleNearest = 0x0200;      // 53-bit mantissa, round to nearest
constexpr std::uint32_t kMxcsrRounding = 0x6000;         // bits 13-14
constexpr std::uint32_t kMxcsrFlushToZero = 0x8000;      // bit 15
constexpr std::uint32_t kMxcsrDenormalsAreZero = 0x0040; // bit 6
constexpr std::uint32_t kMxcsrGuarded = kMxcsrRounding | kMxcsrFlushToZero | kMxcsrDenormalsAreZero;

void writeX87ControlWord([[maybe_unused]] std::uint32_t word) {
#ifdef TMX_HAVE_X86_FPU
    const unsigned short w = static_cast<unsigned short>(word);
    __asm__ volatile("fldcw %0" : : "m"(w));
#endif
}
void writeMxcsr([[maybe_unused]] std::uint32_t word) {
#ifdef TMX_HAVE_X86_FPU
    _mm_setcsr(word);
#endif
}
}  // namespace

std::uint32_t readX87ControlWord() {
#ifdef TMX_HAVE_X86_FPU
    unsigned short w = 0;
    __asm__ volatile("fnstcw %0" : "=m"(w));
    return w;
#else
    return 0;
#endif
}

std::uint32_t readMxcsr() {
#ifdef TMX_HAVE_X86_FPU
    return _mm_getcsr();
#else
    return 0;
#endif
}

TMXFloatingPointMode::TMXFloatingPointMode(const char* label) : mLabel(label) {
    mSavedX87 = readX87ControlWord();
    writeX87ControlWord((mSavedX87 & ~kX87PrecisionRounding) | kX87DoubleNearest);
    mSavedMxcsr = readMxcsr();
    writeMxcsr((mSavedMxcsr & ~kMxcsrRounding) | kMxcsrFlushToZero | kMxcsrDenormalsAreZero);
}

TMXFloatingPointMode::~TMXFloatingPointMode() {
    writeMxcsr((readMxcsr() & ~kMxcsrGuarded) | (mSavedMxcsr & kMxcsrGuarded));
    writeX87ControlWord((readX87ControlWord() & ~kX87PrecisionRounding) | (mSavedX87 & kX87PrecisionRounding));
}

void print_fpu_state(const char* label) {
    ComplexMessageBlocked("print_fpu_control: %s %0x  \n", label ? label : "", readX87ControlWord());
}

}  // namespace tmx_internal
