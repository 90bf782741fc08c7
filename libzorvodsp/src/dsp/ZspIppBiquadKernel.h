// The state of the platform's biquad-cascade kernel for a number of sections: the kernel's state
// handle, its work memory and the delay line it is started from (2 floats per section, zeros).
// Owned by the IIR filters; allocation happens when the number of sections changes, never while
// filtering.
#pragma once

#include "dsp/ZspBiquadCoefficients.h"

#include <cstddef>

struct IppsIIRState_32f_;

namespace zsp
{

class IppBiquadKernel
{
public:
    IppBiquadKernel() noexcept = default;
    ~IppBiquadKernel();
    IppBiquadKernel(IppBiquadKernel const&) = delete;
    IppBiquadKernel& operator=(IppBiquadKernel const&) = delete;

    // Releases the memory and allocates it again for n sections (none for 0); the kernel must be
    // initialised before it filters. Throws "out of memory".
    void Allocate(unsigned long numSections);
    unsigned long GetNumSections() const noexcept { return numSections; }

    // Restarts the kernel on 6 taps per section (b0 b1 b2 a0 a1 a2) from a zeroed delay line.
    void Init(float const* taps);
    // Zeroes the delay line and hands it to the kernel.
    void ClearDelayLine() noexcept;
    // Whether every value of the kernel's memory (2 per section) lies within ±limit (0: all
    // exactly 0); true without sections. Reads it through the zeroed delay line, which it zeroes
    // again; allocates nothing.
    bool MemoryIsWithin(float limit) noexcept;

    // n samples from in to out (out may be in). Nothing without sections.
    void Process(float const* in, float* out, std::size_t n) noexcept;
    // Adds the n filtered samples of in to out, filtering through `scratch` (scratchSize floats)
    // a scratch's length at a time.
    void ProcessAdding(float const* in, float* out, std::size_t n, float* scratch, std::size_t scratchSize) noexcept;

    // The 6 single-precision taps of a section, denominator normalised in double precision first
    // (a0 = 1). A section the kernel cannot run (a0 = 0) becomes pass-through.
    static void WriteTaps(float* taps, BiquadCoefficients const& section) noexcept;

private:
    void release() noexcept;

    IppsIIRState_32f_* state = nullptr;
    unsigned char* work = nullptr;
    float* delayLine = nullptr;
    unsigned long numSections = 0;
};

} // namespace zsp
