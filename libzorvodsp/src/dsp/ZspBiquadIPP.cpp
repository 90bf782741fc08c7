/*
 * Runs one biquad section, through the platform kernel or, when the section is only a gain, as a
 * multiplication by taps[0]. SetCoefficients normalises the section, writes the taps, starts the
 * kernel on them and sets gainOnly, which both Process calls then read to choose their path.
 */
#include "dsp/ZspBiquadIPP.h"

#include "math/ZspArray.h"

#include <algorithm>

namespace zsp
{

BiquadIPP::BiquadIPP()
{
    // The kernel needs its section allocated before SetCoefficients starts it on the taps.
    work.Resize(kDefaultMaxBlockSize);
    kernel.Allocate(1);
    SetCoefficients(BiquadCoefficients());
}

BiquadIPP::~BiquadIPP() = default;

bool BiquadIPP::SetCoefficients(BiquadCoefficients const& section)
{
    coefficients = section.WithNormalizedDenominator();
    IppBiquadKernel::WriteTaps(taps, coefficients);
    kernel.Init(taps);
    delayLineClear = true;
    gainOnly = coefficients.IsOnlyGain();
    return gainOnly;
}

void BiquadIPP::SetCoefficients(VectorSpan<double const> c)
{
    if (c.Size() < 6)
        return;
    SetCoefficients(BiquadCoefficients(c[0], c[1], c[2], c[3], c[4], c[5]));
}

void BiquadIPP::Process(float* out, float const* in, std::size_t n)
{
    if (gainOnly)
    {
        // taps[0] is b0 after division by a0: the section 2 0 0 4 0 0 gives the gain 0.5.
        Array::Mul(out, in, taps[0], n);
        clearDelayLine();
        return;
    }
    delayLineClear = false;
    kernel.Process(in, out, n);
}

void BiquadIPP::ProcessAdding(float* out, float const* in, std::size_t n)
{
    if (gainOnly)
    {
        Array::MulAdd(out, in, taps[0], n);
        clearDelayLine();
        return;
    }
    // Lowered before the kernel runs, since otherwise the next clearDelayLine would return early
    // and keep old memory.
    delayLineClear = false;
    kernel.ProcessAdding(in, out, n, work.Data(), work.Size());
}

void BiquadIPP::SetState(Filter const&) { Clear(); }

void BiquadIPP::setMaxBlockSize(unsigned int maxBlockSize) { work.Resize(std::max(maxBlockSize, 1u)); }

void BiquadIPP::clearState()
{
    kernel.ClearDelayLine();
    delayLineClear = true;
}

void BiquadIPP::clearDelayLine() noexcept
{
    if (delayLineClear)
        return;
    kernel.ClearDelayLine();
    delayLineClear = true;
}

} // namespace zsp
