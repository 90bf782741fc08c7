// First-order IIR section H(z) = (b0 + b1 z⁻¹) / (1 + a1 z⁻¹), run as a one-section cascade.
#pragma once

#include "dsp/ZspCascadeIPP.h"
#include "dsp/ZspFilter.h"

namespace zsp
{

class FirstOrder : public Filter
{
public:
    // Pass-through.
    FirstOrder();
    ~FirstOrder() override;

    using Filter::Process;
    using Filter::ProcessAdding;

    // b0, b1, a1: the section (b0, b1, 0, 1, a1, 0); a list of fewer than three values is ignored.
    void SetCoefficients(VectorSpan<double const> coefficients) override;
    unsigned long GetNumCoefficients() const override { return 3; }
    void Process(float* out, float const* in, std::size_t n) override;
    void ProcessAdding(float* out, float const* in, std::size_t n) override;
    // Clears its own state.
    void SetState(Filter const& other) override;

    BiquadCoefficients const& GetSection() const noexcept { return cascade.GetCoefficients().GetCascade(0); }
    // As CascadeIPP's.
    bool MemoryIsWithin(float limit) noexcept { return cascade.MemoryIsWithin(limit); }
    void ClearMemory() noexcept { cascade.ClearMemory(); }

private:
    CascadeIPP cascade;
};

} // namespace zsp
