/*
 * Forces the kernel's floating-point mode while a guard object lives, and can report the x87
 * control word. Both registers are changed by read, mask and write, so bits outside the masks
 * survive.
 */
#include "tmx/fpmode.h"

#include "tmx/callbacks.h"
#include "tmx/messages.h"

#include <fpstate.h>

namespace tmx_internal {

namespace {
constexpr std::uint32_t kX87PrecisionRounding = 0x0F00;  // bits 8-11
constexpr std::uint32_t kX87DoubleNearest = 0x0200;      // 53-bit mantissa, round to nearest
constexpr std::uint32_t kMxcsrGuarded = fpstate::kRounding | fpstate::kFlushToZero | fpstate::kDenormalsAreZero;
}  // namespace

std::uint32_t readX87ControlWord() { return fpstate::readX87ControlWord(); }

std::uint32_t readMxcsr() { return fpstate::readMxcsr(); }

TMXFloatingPointMode::TMXFloatingPointMode(const char* label) : mLabel(label) {
    mSavedX87 = readX87ControlWord();
    // For example, 0x037F becomes 0x027F: bits 8-11 are replaced and the exception masks stay.
    fpstate::writeX87ControlWord((mSavedX87 & ~kX87PrecisionRounding) | kX87DoubleNearest);
    mSavedMxcsr = readMxcsr();
    fpstate::writeMxcsr((mSavedMxcsr & ~fpstate::kRounding) | fpstate::kFlushToZero | fpstate::kDenormalsAreZero);
}

TMXFloatingPointMode::~TMXFloatingPointMode() {
    // Starts from the current register, not the saved one, so status flags raised during the
    // guard's life are kept.
    fpstate::writeMxcsr((readMxcsr() & ~kMxcsrGuarded) | (mSavedMxcsr & kMxcsrGuarded));
    fpstate::writeX87ControlWord((readX87ControlWord() & ~kX87PrecisionRounding) | (mSavedX87 & kX87PrecisionRounding));
}

void print_fpu_state(const char* label) {
    ComplexMessageBlocked("print_fpu_control: %s %0x  \n", label ? label : "", readX87ControlWord());
}

}  // namespace tmx_internal
