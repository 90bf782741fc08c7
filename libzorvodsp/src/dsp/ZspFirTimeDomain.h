// Direct-form FIR filter over a circular delay line: y[n] = Σ h[j]·x[n − j], single precision,
// no latency. The engine of zsp::Fir.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspFilter.h"

#include <cstdint>

namespace zsp
{

class FirTimeDomain : public Filter
{
public:
    // order + 1 coefficients, all 0 (the filter is silent until coefficients are loaded).
    explicit FirTimeDomain(unsigned int order);
    ~FirTimeDomain() override;

    using Filter::Process;
    using Filter::ProcessAdding;

    void Process(float* out, float const* in, std::size_t n) override;
    void ProcessAdding(float* out, float const* in, std::size_t n) override;
    // The first N values, h[0] (newest sample) first; a shorter list leaves the later
    // coefficients at 0. The length does not change.
    void SetCoefficients(VectorSpan<double const> coefficients) override;
    // Copies the delay line and write position of another FirTimeDomain of at least this length;
    // anything else is ignored.
    void SetState(Filter const& other) override;
    unsigned long GetNumCoefficients() const override { return coefficients.Size(); }

    // n input samples of silence that the owner did not run (a path auto-mute skips): the delay
    // line and write position as processing them would leave them. The output depends on where
    // the write position stands (the sum is taken in two runs split there), so a filter that
    // sounds again after a skip adds its products as one never skipped does. Allocates nothing.
    void SkipSamples(unsigned long n) noexcept;

    // Resizes the coefficients (values kept, new ones 0) and the delay line; at least one
    // coefficient. The delay line keeps its newest samples in their order, so the filter runs on
    // without a jump; new places are 0.
    void SetNumCoefficients(unsigned long n);

    // Resizes a circular history whose next write goes to `writePosition` (the newest sample is
    // just before it) to n slots, keeping the newest min(old, n) samples in their order, the
    // older places 0, and moving the write position after the newest. Allocates.
    static void ResizeHistory(Vector<float>& history, std::uint32_t& writePosition, unsigned long n);

    Vector<float> const& GetCoefficients() const noexcept { return coefficients; }
    std::uint32_t GetWritePosition() const noexcept { return writePosition; }

protected:
    void clearState() override;

private:
    template <bool adding>
    void process(float* out, float const* in, std::size_t n) noexcept;

    std::uint32_t writePosition = 0;
    Vector<float> coefficients;
    Vector<float> delayLine;
};

} // namespace zsp
