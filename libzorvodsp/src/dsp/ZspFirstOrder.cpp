/*
 * Runs a first-order filter on an inner one-section biquad cascade, registered as a sub-processor
 * so that the block size and Clear given to the filter reach it too.
 */
#include "dsp/ZspFirstOrder.h"

namespace zsp
{

FirstOrder::FirstOrder() : cascade(1) { addSubProcessor(cascade); }

FirstOrder::~FirstOrder() = default;

void FirstOrder::SetCoefficients(VectorSpan<double const> c)
{
    if (c.Size() < 3)
        return;
    cascade.SetCascade(0, BiquadCoefficients(c[0], c[1], 0.0, 1.0, c[2], 0.0));
}

void FirstOrder::Process(float* out, float const* in, std::size_t n) { cascade.Process(out, in, n); }

void FirstOrder::ProcessAdding(float* out, float const* in, std::size_t n) { cascade.ProcessAdding(out, in, n); }

void FirstOrder::SetState(Filter const&) { Clear(); }

} // namespace zsp
