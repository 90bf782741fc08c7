// A cascade of biquad sections on the platform's biquad kernel, with the "/cascades" OSC
// message. Loading any section restarts the memory of every section from zero; changes that must
// not click go through zsp::FadedCascade.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspFilter.h"
#include "dsp/ZspIppBiquadKernel.h"

namespace zsp
{

class CascadeIPP : public Filter
{
public:
    // n pass-through sections, state cleared.
    explicit CascadeIPP(unsigned long numSections = 1);
    ~CascadeIPP() override;

    using Filter::Process;
    using Filter::ProcessAdding;

    // Nothing for the current count. Otherwise sections are kept or added as pass-through, the
    // kernel memory is made again and the filter is cleared.
    void SetNumCascades(unsigned long numSections);
    unsigned long GetNumCascades() const noexcept { return coefficients.GetNumCascades(); }
    // Stores the normalised section as section i (below the count) and restarts the kernel.
    void SetCascade(unsigned long i, BiquadCoefficients const& section);
    // The Full layout, 6 values per section; sections without a whole group of values keep
    // theirs.
    void SetCoefficients(VectorSpan<double const> coefficients) override;
    unsigned long GetNumCoefficients() const override { return 6 * GetNumCascades(); }
    CascadeCoefficients const& GetCoefficients() const noexcept { return coefficients; }

    // Without sections Process copies and ProcessAdding adds the input.
    void Process(float* out, float const* in, std::size_t n) override;
    void ProcessAdding(float* out, float const* in, std::size_t n) override;
    // IIR memory is never taken over: clears its own.
    void SetState(Filter const& other) override;
    // Whether the memory lies within ±limit (0: exactly 0); and the memory zeroed (the filter
    // then plays as one that heard only silence).
    bool MemoryIsWithin(float limit) noexcept { return kernel.MemoryIsWithin(limit); }
    void ClearMemory() noexcept { kernel.ClearDelayLine(); }

    // Common and "/dsp" messages, then "/cascades" with 5 numbers per section (b0 b1 b2 a1 a2):
    // section j of the filter takes section j of the list, sections past the list become
    // pass-through, sections past the filter's count are ignored. A list of another length is
    // not handled.
    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override;

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;
    // "/cascades" in the 5-per-section layout.
    OscBundle getCurrentStateAsOscBundle() const override;
    OscDocumentation getOscDocumentation() const override;

private:
    // Writes the taps of every section and restarts the kernel once.
    void reloadKernel();

    CascadeCoefficients coefficients;
    IppBiquadKernel kernel;
    Vector<float> taps;
    Vector<float> work;
};

} // namespace zsp
