/*
 * Turns distances and a sample rate into cascades of second-order sections, one cascade per order,
 * and runs audio through them. The setters of the modeling class store a scale and mark the zeros
 * (source distance) or the poles (speaker radius) as stale; update() recomputes the marked half,
 * and the bank passes changed cascades to filters that can cross-fade. The high-pass classes use
 * Butterworth designs whose cutoff falls as the distance grows. Order 0 has no filter anywhere and
 * is copied.
 */
#include "hoa/VortaNFCHoaFilters.h"

#include "filterdesign/ZspFilterDesigner.h"
#include "math/ZspArray.h"
#include "spherical/ZspBesselPolynomial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Vorta
{

namespace
{
// Half the order, rounded up: order 5 needs two sections for pole pairs and one for the real pole,
// and order 0 needs none.
unsigned int numSections(unsigned int order) { return (order + 1) / 2; }

void copySamples(float* out, float const* in, unsigned long frames)
{
    // In-place calls have nothing to copy, and memcpy must not be given overlapping ranges.
    if (out != in)
        std::memcpy(out, in, frames * sizeof(float));
}
} // namespace

// A NaN fails the comparison and so becomes the minimum distance, like any value below it.
double NFCHoa::ClampDistance(double metres) noexcept { return metres >= MinimumDistance ? metres : MinimumDistance; }

bool NFCHoa::SameDistance(double stored, double metres) noexcept
{
    // The tolerance scales with the larger value, 2e-9 m at 2 m. Two zeros compare as equal
    // because the test includes equality.
    return std::fabs(stored - metres) <= 1e-9 * std::max(std::fabs(stored), std::fabs(metres));
}

void NFCHoa::DesignButterworthHighPass(zsp::CascadeCoefficients& sections, unsigned int order, double cutoff,
                                       double samplerate) noexcept
{
    // The caller sizes the cascade beforehand; with any other number of sections it is left as it
    // was.
    if (order == 0 || sections.GetNumCascades() != numSections(order))
        return;
    // The designer's prewarped edge for a bilinear transform at rate 2: 4 tan(π f / fs).
    double k = 0.0;
    // The function is noexcept, so an exception that left it would end the program.
    try
    {
        k = 0.25 * zsp::DigitalFilterDesigner::Prewarp(cutoff, samplerate);
    }
    catch (...)
    {
        sections.MakePassThrough(); // no rate to design for (never with a processor's rate)
        return;
    }
    double const k2 = k * k;
    unsigned long next = 0;
    if (order % 2 == 1)
    {
        // s / (s + ωc): (1 − z⁻¹) / ((1 + K) + (K − 1) z⁻¹), normalised.
        double const a0 = 1.0 + k;
        sections.GetCascade(next++).SetCoefficients(1.0 / a0, -1.0 / a0, 0.0, 1.0, (k - 1.0) / a0, 0.0);
    }
    // The analog prototype's pairs have the damping ζ_j = sin((2j + 1) π / (2n)), j < n/2; the
    // most damped first (the least damped, nearest the unit circle, last).
    for (unsigned int j = order / 2; j-- > 0;)
    {
        // For order 4 the loop yields j = 1 with ζ = sin(3π/8) = 0.924 and then j = 0 with ζ =
        // sin(π/8) = 0.383. The count goes down inside the condition, so the unsigned j is not
        // used after it wraps.
        double const zeta = std::sin((2.0 * j + 1.0) * std::numbers::pi / (2.0 * order));
        // s² / (s² + 2ζωc s + ωc²) → (1 − z⁻¹)² / ((1 + 2ζK + K²) + 2(K² − 1) z⁻¹ + (1 − 2ζK + K²) z⁻²).
        double const a0 = 1.0 + 2.0 * zeta * k + k2;
        // This gain makes the section pass half the sample rate at exactly 1, while the double
        // zero at z = 1 blocks DC.
        double const g = 1.0 / a0;
        sections.GetCascade(next++).SetCoefficients(g, -2.0 * g, g, 1.0, 2.0 * (k2 - 1.0) * g,
                                                    (1.0 - 2.0 * zeta * k + k2) * g);
    }
}

double NFCHoa::HighPassCutoff(unsigned int order, unsigned int dimension, double distance) noexcept
{
    // k is the wave number times the distance at the cutoff, for example 2 · 1.048 + 0.746 = 2.842
    // for order 2 in three dimensions. A dimension other than 2 or 3 leaves it at 0, and with it
    // the cutoff.
    double k = 0.0;
    if (dimension == 3)
        k = 1.048 * order + 0.746;
    else if (dimension == 2)
        k = 0.9942727273 * order + 0.4176;
    return k * SpeedOfSound / (2.0 * std::numbers::pi * distance);
}

// ---- one order ----

NFCHoaFilterModeling::NFCHoaFilterModeling(unsigned int order_) : order(order_)
{
    zsp::Vector<zsp::Complex<double>> roots;
    zsp::RootsOfBesselPolynomial(order, roots);
    // The complex roots come in conjugate pairs, so after sorting the first half has the positive
    // imaginary parts, followed for odd orders by the real root. Order 3 keeps two of its three
    // roots: one of the pair, then the real one, which computeSecondOrderCoefficients expects
    // last.
    zsp::Array::SortByDecreasingImagPart(roots);
    // When no roots are delivered this is 0, and the mismatch with the section count later selects
    // the flat sections.
    unsigned int const used = std::min<unsigned int>(numSections(order), static_cast<unsigned int>(roots.Size()));
    rootRealParts.Resize(used);
    rootSquaredMagnitudes.Resize(used);
    for (unsigned int j = 0; j < used; ++j)
    {
        rootRealParts[j] = roots[j].re;
        // A conjugate pair enters its real quadratic s² - 2as + m only through the real part a and
        // the squared magnitude m, so the imaginary part need not be kept.
        rootSquaredMagnitudes[j] = roots[j].re * roots[j].re + roots[j].im * roots[j].im;
    }
    sourceDistance = NFCHoa::ClampDistance(sourceDistance);
    speakerRadius = NFCHoa::ClampDistance(speakerRadius);
    sourceScale = 4.0 * samplerate * sourceDistance / NFCHoa::SpeedOfSound;
    speakerScale = 4.0 * samplerate * speakerRadius / NFCHoa::SpeedOfSound;
}

void NFCHoaFilterModeling::computeSecondOrderCoefficients(zsp::Vector<double>& sections, double x) const
{
    unsigned int const h = numSections(order);
    // Three values per section, the factors of 1, z⁻¹ and z⁻².
    sections.Resize(3 * h);
    if (rootRealParts.Size() != h)
    {
        // No roots (orders above 40): a flat section everywhere.
        for (unsigned int j = 0; j < h; ++j)
        {
            sections[3 * j] = 1.0;
            sections[3 * j + 1] = 0.0;
            sections[3 * j + 2] = 0.0;
        }
        return;
    }
    bool const odd = (order % 2) == 1;
    unsigned int const complexRoots = odd ? h - 1 : h;
    for (unsigned int j = 0; j < complexRoots; ++j)
    {
        double const a = rootRealParts[j];
        double const m = rootSquaredMagnitudes[j];
        // Comes from putting s = x (1 - z⁻¹) / (1 + z⁻¹) into s² - 2as + m, multiplying by (1 +
        // z⁻¹)² and dividing by x².
        sections[3 * j] = 1.0 - 2.0 * a / x + m / (x * x);
        sections[3 * j + 1] = -2.0 * (1.0 - m / (x * x));
        sections[3 * j + 2] = 1.0 + 2.0 * a / x + m / (x * x);
    }
    if (odd)
    {
        double const a = rootRealParts[h - 1];
        // The same substitution in the single factor s - a. For order 3, h is 2 and this fills
        // elements 3 to 5.
        sections[3 * h - 3] = 1.0 - a / x;
        sections[3 * h - 2] = -1.0 - a / x;
        sections[3 * h - 1] = 0.0;
    }
}

void NFCHoaFilterModeling::updateCascadeTaps(zsp::Vector<double> const& poles, zsp::Vector<double> const& zeros)
{
    // Zeros become the numerator and poles the denominator, whose leading coefficient is generally
    // not 1 here. When source distance and speaker radius are equal, both halves are the same and
    // the section is flat.
    unsigned long const n = poles.Size() / 3;
    cascade.SetNumCascades(n);
    for (unsigned long i = 0; i < n; ++i)
        cascade.SetCascade(i, zsp::BiquadCoefficients(zeros[3 * i], zeros[3 * i + 1], zeros[3 * i + 2], poles[3 * i],
                                                      poles[3 * i + 1], poles[3 * i + 2]));
}

void NFCHoaFilterModeling::setSourceDistance(double metres)
{
    double const d = NFCHoa::ClampDistance(metres);
    // The stored distance stays as it is here, so a slow drift is measured against the last
    // accepted value and takes effect once it exceeds the tolerance.
    if (NFCHoa::SameDistance(sourceDistance, d))
        return;
    sourceDistance = d;
    sourceScale = 4.0 * samplerate * d / NFCHoa::SpeedOfSound;
    zerosDirty = true;
}

void NFCHoaFilterModeling::setSpeakerRadius(double metres)
{
    double const r = NFCHoa::ClampDistance(metres);
    if (r == speakerRadius)
        return;
    speakerRadius = r;
    speakerScale = 4.0 * samplerate * r / NFCHoa::SpeedOfSound;
    // The zeros do not depend on the radius and are kept.
    polesDirty = true;
}

void NFCHoaFilterModeling::setSamplerate(double rate)
{
    // The same rate (DSP started again) designs the same filters: nothing to fade to.
    if (rate == samplerate)
        return;
    samplerate = rate;
    sourceScale = 4.0 * samplerate * sourceDistance / NFCHoa::SpeedOfSound;
    speakerScale = 4.0 * samplerate * speakerRadius / NFCHoa::SpeedOfSound;
    zerosDirty = true;
    polesDirty = true;
}

bool NFCHoaFilterModeling::update()
{
    // Read before the flags are cleared: the result tells the bank whether there is a new cascade
    // to load.
    bool const changed = zerosDirty || polesDirty;
    if (zerosDirty)
        computeSecondOrderCoefficients(zeroSections, sourceScale);
    if (polesDirty)
        computeSecondOrderCoefficients(poleSections, speakerScale);
    if (changed)
        updateCascadeTaps(poleSections, zeroSections);
    zerosDirty = false;
    polesDirty = false;
    return changed;
}

// ---- the bank ----

NFCHoaFilterBank::NFCHoaFilterBank(unsigned int order_)
    : zsp::AudioProcessorWithOscInAudioInterrupt(1, order_ + 1), order(order_)
{
    // The index is the order. Slot 0 stays null, which is why loops over the orders start at 1 and
    // IsAtRest tests for null.
    models.resize(order + 1);
    filters.resize(order + 1);
    for (unsigned int i = 1; i <= order; ++i)
    {
        models[i] = std::make_unique<NFCHoaFilterModeling>(i);
        filters[i] = std::make_unique<zsp::FadedCascade>(numSections(i));
        filters[i]->SetRestTracking(true); // a source's path: auto-mute asks its rest
        addSubProcessor(*filters[i]);
    }
}

NFCHoaFilterBank::~NFCHoaFilterBank() = default;

// update() comes first in the condition so that it runs for every order; the other way round, an
// immediate change would skip it and load the previous cascade.
void NFCHoaFilterBank::updateFilters(zsp::Immediateness const& immediateness)
{
    // An order whose filter stays (a turn of the scene, a radius already set) keeps running alone
    // rather than cross-fading into the same filter; a change at once still switches.
    for (unsigned int i = 1; i <= order; ++i)
        if (models[i]->update() || !zsp::IsRamped(immediateness))
            filters[i]->SetCoefficients(models[i]->cascade, immediateness);
}

void NFCHoaFilterBank::setSamplerate(double samplerate)
{
    for (unsigned int i = 1; i <= order; ++i)
        models[i]->setSamplerate(samplerate);
    // With a ramped change, models that already have this rate and nothing pending report no
    // change, and their filters are left alone.
    updateFilters(zsp::Immediateness::Ramped);
}

bool NFCHoaFilterBank::IsAtRest() noexcept
{
    for (auto& filter : filters)
        if (filter != nullptr && !filter->IsAtRest())
            return false;
    return true;
}

bool NFCHoaHighPassFilterBank::IsAtRest() noexcept
{
    for (auto& highPass : highPasses)
        if (highPass != nullptr && !highPass->IsAtRest())
            return false;
    return true;
}

void NFCHoaFilterBank::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (!isInletActive(0))
        return;
    unsigned long const frames = inputs.GetNumSamples();
    // Every order reads the same input channel, so the input must not share memory with the output
    // of an order that is filtered before others.
    copySamples(outputs.GetChannel(0), inputs.GetChannel(0), std::min(frames, outputs.GetNumSamples()));
    for (unsigned int i = 1; i <= order; ++i)
        filters[i]->processBlock(outputs.GetChannel(i), inputs.GetChannel(0), frames,
                                 zsp::AudioProcessorBase::ProcessingMode::kReplacing);
}

// ---- high-passes ----

NFCHoaHighPass::NFCHoaHighPass(unsigned int order_, unsigned int dimension_)
    : zsp::AudioProcessorWithOscInAudioInterrupt(1, 1), dimension(dimension_), order(order_), filter(order_)
{
    // The design has to have its sections before updateTaps runs, since DesignButterworthHighPass
    // returns without writing when the count does not fit.
    if (order > 0)
        design.SetNumCascades(numSections(order));
    filter.SetCrossFadeTime(zsp::FadedCascade::Milliseconds(10.0));
    filter.SetRestTracking(true); // a source's path: auto-mute asks its rest
    filter.SetSamplerate(GetSamplerate());
    updateTaps(NFCHoa::HighPassCutoff(order, dimension, distance), zsp::Immediateness::Ramped);
}

NFCHoaHighPass::~NFCHoaHighPass() = default;

void NFCHoaHighPass::updateTaps(double cutoff, zsp::Immediateness const& immediateness)
{
    if (order == 0)
        return;
    NFCHoa::DesignButterworthHighPass(design, order, cutoff, GetSamplerate());
    if (filter.GetNumCascades() != design.GetNumCascades())
        filter.SetNumCascades(design.GetNumCascades());
    filter.SetCoefficients(design, immediateness);
}

void NFCHoaHighPass::setSamplerate(double samplerate)
{
    filter.SetSamplerate(samplerate);
    // A new rate switches at once, without a fade from the design made for the old one.
    updateTaps(NFCHoa::HighPassCutoff(order, dimension, distance), zsp::Immediateness::Immediate);
}

void NFCHoaHighPass::setMaxBlockSize(unsigned int maxBlockSize) { filter.SetMaxBlockSize(maxBlockSize); }

void NFCHoaHighPass::clearState() { filter.Clear(); }

void NFCHoaHighPass::process(float* out, float const* in, unsigned long frames)
{
    if (order == 0)
    {
        copySamples(out, in, frames);
        return;
    }
    // Applies to shorter blocks as well as longer ones, so each change of length between calls
    // sets the size again.
    if (frames != GetMaxBlockSize())
        SetMaxBlockSize(static_cast<unsigned int>(frames));
    filter.processBlock(out, in, frames, zsp::AudioProcessorBase::ProcessingMode::kReplacing);
}

void NFCHoaHighPass::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (!isInletActive(0))
        return;
    process(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
}

NFCHoaHighPassFilterBank::NFCHoaHighPassFilterBank(unsigned int order_, unsigned int dimension)
    : zsp::AudioProcessorWithOscInAudioInterrupt(order_ + 1, order_ + 1), order(order_)
{
    // The high-passes are not registered as sub-processors here; the bank forwards the sample
    // rate, the block size and the clearing to them itself in the methods below.
    highPasses.resize(order + 1);
    for (unsigned int i = 1; i <= order; ++i)
        highPasses[i] = std::make_unique<NFCHoaHighPass>(i, dimension);
}

NFCHoaHighPassFilterBank::~NFCHoaHighPassFilterBank() = default;

void NFCHoaHighPassFilterBank::Process(zsp::AudioBufferBase<float>& outputs,
                                       zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const frames = inputs.GetNumSamples();
    // Set for every block, as there is no test of inlet activity here and all orders run.
    ranSinceClear = true;
    copySamples(outputs.GetChannel(0), inputs.GetChannel(0), frames);
    for (unsigned int i = 1; i <= order; ++i)
        highPasses[i]->process(outputs.GetChannel(i), inputs.GetChannel(i), frames);
}

void NFCHoaHighPassFilterBank::setSamplerate(double samplerate)
{
    for (unsigned int i = 1; i <= order; ++i)
        highPasses[i]->SetSamplerate(samplerate);
}

void NFCHoaHighPassFilterBank::setMaxBlockSize(unsigned int maxBlockSize)
{
    for (unsigned int i = 1; i <= order; ++i)
        highPasses[i]->SetMaxBlockSize(maxBlockSize);
}

void NFCHoaHighPassFilterBank::clearState()
{
    // Without a block since the last clear the filters hold no new signal, so repeated clears skip
    // the loop over the orders.
    if (!ranSinceClear)
        return;
    for (unsigned int i = 1; i <= order; ++i)
        highPasses[i]->Clear();
    ranSinceClear = false;
}

} // namespace Vorta
