// The calling thread's floating-point control registers: SSE's control and status register
// (MXCSR: the modes of every float and double operation on x86-64) and the x87 control word (long
// double, and what x87 code of older libraries computes with). Where the processor has neither,
// reads give 0 and writes do nothing.
#pragma once

#include <cstdint>

namespace fpstate
{

// MXCSR bits.
constexpr std::uint32_t kExceptionFlags = 0x003f;   // bits 0-5: raised by arithmetic, sticky
constexpr std::uint32_t kDenormalsAreZero = 0x0040; // bit 6: subnormal inputs read as zero
constexpr std::uint32_t kRounding = 0x6000;         // bits 13-14: 0 is to nearest
constexpr std::uint32_t kFlushToZero = 0x8000;      // bit 15: subnormal results written as zero
// The modes of MXCSR: everything but the exception flags, which any arithmetic raises (inexact
// results set bit 5 at once) and which are state, not a setting.
constexpr std::uint32_t kMxcsrModes = 0xffc0;

std::uint32_t readMxcsr();
void writeMxcsr(std::uint32_t word);
std::uint32_t readX87ControlWord();
void writeX87ControlWord(std::uint32_t word);

// The two halves of the denormal guard, for a guard that keeps the word in a layout of its own:
// sets flush-to-zero and denormals-are-zero and returns the MXCSR found; `leaveFlushToZero` writes
// that word back whole (modes and flags as they were before the work).
std::uint32_t enterFlushToZero();
void leaveFlushToZero(std::uint32_t found);

} // namespace fpstate
