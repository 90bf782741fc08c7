// One biquad section on the platform's biquad kernel. Loading a section restarts its memory from
// zero; a section that is a plain gain is applied as a gain, its delay line kept at zero.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspFilter.h"
#include "dsp/ZspIppBiquadKernel.h"

namespace zsp
{

class BiquadIPP : public Filter
{
public:
    // Pass-through, state cleared.
    BiquadIPP();
    ~BiquadIPP() override;

    using Filter::Process;
    using Filter::ProcessAdding;

    // Stores the normalised section and restarts the kernel; returns whether it is a plain gain.
    bool SetCoefficients(BiquadCoefficients const& section);
    // b0 b1 b2 a0 a1 a2; a list of fewer than six values is ignored.
    void SetCoefficients(VectorSpan<double const> coefficients) override;
    unsigned long GetNumCoefficients() const override { return 6; }

    void Process(float* out, float const* in, std::size_t n) override;
    void ProcessAdding(float* out, float const* in, std::size_t n) override;
    // IIR memory is never taken over: clears its own.
    void SetState(Filter const& other) override;

    BiquadCoefficients const& GetCoefficients() const noexcept { return coefficients; }
    bool IsGainOnly() const noexcept { return gainOnly; }
    // Whether the memory lies within ±limit (0: exactly 0; a plain gain keeps none); and the
    // memory zeroed (the filter then plays as one that heard only silence).
    bool MemoryIsWithin(float limit) noexcept { return gainOnly || delayLineClear || kernel.MemoryIsWithin(limit); }
    void ClearMemory() noexcept { clearDelayLine(); }

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    // The kernel's memory zeroed, unless it is already (a plain gain keeps no memory; blocks of
    // it clear nothing again).
    void clearDelayLine() noexcept;

    BiquadCoefficients coefficients;
    IppBiquadKernel kernel;
    float taps[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    Vector<float> work;
    bool gainOnly = true;
    bool delayLineClear = true; // since Init or the last clear, the kernel ran no sample
};

} // namespace zsp
