// The common base of the library's single-channel filters (FIR, biquad, cascade, first order):
// one input, one output, processing on raw sample pointers, coefficients loaded as a flat list
// in the filter's own layout, and the state hand-over the cross-faded filters use.
#pragma once

#include "containers/ZspVectorSpan.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

#include <cstddef>

namespace zsp
{

class Filter : public AudioProcessorWithOscInAudioInterrupt
{
public:
    Filter();
    ~Filter() override;

    // Channel 0 to channel 0 over the input's frame count when inlet 0 and outlet 0 are both
    // connected; otherwise Process silences the output and ProcessAdding leaves it alone.
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;

    // n samples from in into out; out may be in.
    virtual void Process(float* out, float const* in, std::size_t n) = 0;
    // n filtered samples added to out.
    virtual void ProcessAdding(float* out, float const* in, std::size_t n) = 0;
    // The filter's own layout; the span holds at least GetNumCoefficients() values.
    virtual void SetCoefficients(VectorSpan<double const> coefficients) = 0;
    // Takes over the running state of a filter of the same kind (IIR filters clear their own).
    virtual void SetState(Filter const& other) = 0;
    virtual unsigned long GetNumCoefficients() const = 0;
};

} // namespace zsp
