/*
 * Runs a row of biquad sections as one kernel filter and keeps three things in step: the
 * normalised coefficients, the flat tap array with six floats per section, and the kernel started
 * on those taps. Each way of loading sections stores them normalised, rewrites taps and calls
 * kernel.Init. With no sections the kernel is bypassed and the input passes unchanged.
 */
#include "dsp/ZspCascadeIPP.h"

#include "math/ZspArray.h"
#include "osc/ZspCommonPatterns.h"

#include <algorithm>
#include <cstring>

namespace zsp
{

CascadeIPP::CascadeIPP(unsigned long numSections)
{
    // Sized now rather than at the first block-size call, so that adding never runs out of room.
    work.Resize(kDefaultMaxBlockSize);
    (void)CommonPatterns::cascades();
    SetNumCascades(numSections);
    Clear();
}

CascadeIPP::~CascadeIPP() = default;

void CascadeIPP::SetNumCascades(unsigned long n)
{
    // Both counts must match: coefficients that already hold n sections do not skip the allocation
    // while the kernel has another count.
    if (n == coefficients.GetNumCascades() && kernel.GetNumSections() == n)
        return;
    coefficients.SetNumCascades(n);
    // The taps and the kernel get their new size before reloadKernel, which writes six floats per
    // section and hands the array to the kernel.
    taps.Resize(6 * n);
    kernel.Allocate(n);
    for (unsigned long i = 0; i < n; ++i)
        coefficients.GetCascade(i).NormalizeDenominator();
    reloadKernel();
    Clear();
}

void CascadeIPP::SetCascade(unsigned long i, BiquadCoefficients const& section)
{
    coefficients.SetCascade(i, section.WithNormalizedDenominator());
    IppBiquadKernel::WriteTaps(taps.Data() + 6 * i, coefficients.GetCascade(i));
    // Init runs on every call here; SetCoefficients loads many sections with a single restart.
    kernel.Init(taps.Data());
}

void CascadeIPP::SetCoefficients(VectorSpan<double const> c)
{
    // The division drops an incomplete group: 3 sections and 17 values give n = 2, and the third
    // section keeps its coefficients.
    unsigned long const n = std::min(GetNumCascades(), c.Size() / 6);
    for (unsigned long j = 0; j < n; ++j)
    {
        double const* v = c.Data() + 6 * j;
        coefficients.SetCascade(j, BiquadCoefficients(v[0], v[1], v[2], v[3], v[4], v[5]).WithNormalizedDenominator());
    }
    reloadKernel();
}

void CascadeIPP::reloadKernel()
{
    for (unsigned long i = 0; i < coefficients.GetNumCascades(); ++i)
        IppBiquadKernel::WriteTaps(taps.Data() + 6 * i, coefficients.GetCascade(i));
    kernel.Init(taps.Data());
}

void CascadeIPP::Process(float* out, float const* in, std::size_t n)
{
    if (GetNumCascades() == 0)
    {
        // memmove allows the two blocks to overlap; for n = 0 it is not called, as it needs valid
        // pointers even then.
        if (out != in && n != 0)
            std::memmove(out, in, n * sizeof(float));
        return;
    }
    kernel.Process(in, out, n);
}

void CascadeIPP::ProcessAdding(float* out, float const* in, std::size_t n)
{
    if (GetNumCascades() == 0)
    {
        Array::Add(out, in, n);
        return;
    }
    kernel.ProcessAdding(in, out, n, work.Data(), work.Size());
}

void CascadeIPP::SetState(Filter const&) { Clear(); }

// At least one sample, so that ProcessAdding has room to work in even after a block size of 0.
void CascadeIPP::setMaxBlockSize(unsigned int maxBlockSize) { work.Resize(std::max(maxBlockSize, 1u)); }

void CascadeIPP::clearState() { kernel.ClearDelayLine(); }

bool CascadeIPP::ProcessMessage(OscMessage const& message, MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;
    if (!message.GetPattern().StartsWith(CommonPatterns::cascades()))
        return false;
    // Parsed into a separate object, so a refused list leaves the filter's own sections and memory
    // untouched.
    CascadeCoefficients received;
    if (!received.ProcessMessage(message, CascadeCoefficients::Representation::MaxMsp))
        return false;
    for (unsigned long j = 0; j < GetNumCascades(); ++j)
    {
        if (j < received.GetNumCascades())
            coefficients.SetCascade(j, received.GetCascade(j).WithNormalizedDenominator());
        else
            coefficients.GetCascade(j).MakePassThrough();
    }
    reloadKernel();
    return true;
}

OscBundle CascadeIPP::getCurrentStateAsOscBundle() const
{
    OscBundle state;
    // The five-value layout carries no a0; nothing is lost, because the sections are stored with
    // a0 = 1.
    state.AddNewMessage(CommonPatterns::cascades(), coefficients.GetAsMaxMsp());
    return state;
}

OscDocumentation CascadeIPP::getOscDocumentation() const
{
    OscDocumentation documentation;
    documentation.Add(OscAddressPattern(CommonPatterns::cascades()), String("[number][number]..."),
                      String("set the filters coefficients"), String("set coefficients"));
    return documentation;
}

} // namespace zsp
