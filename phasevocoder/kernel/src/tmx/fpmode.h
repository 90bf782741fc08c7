#pragma once
// Floating-point mode guard held by every library entry point: forces rounding to nearest,
// 53-bit x87 precision, flush-to-zero and denormals-are-zero for the kernel's work, and gives the
// caller back its own settings of those bits on destruction. Per-thread processor state only.

#include <cstdint>

namespace tmx_internal {

class TMXFloatingPointMode {
public:
    explicit TMXFloatingPointMode(const char* label);
    ~TMXFloatingPointMode();
    TMXFloatingPointMode(const TMXFloatingPointMode&) = delete;
    TMXFloatingPointMode& operator=(const TMXFloatingPointMode&) = delete;

    const char* label() const { return mLabel; }

private:
    const char* mLabel;
    std::uint32_t mSavedX87 = 0;
    std::uint32_t mSavedMxcsr = 0;
};

// The current x87 control word and MXCSR (0 where the processor has none).
std::uint32_t readX87ControlWord();
std::uint32_t readMxcsr();

}  // namespace tmx_internal
