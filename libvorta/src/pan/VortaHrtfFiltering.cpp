#include "pan/VortaHrtfFiltering.h"

#include "dsp/ZspBiquadCoefficients.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Vorta
{

HrtfFiltering::HrtfFiltering(ProcessingMode mode_)
    : AudioProcessorWithOscInAudioInterrupt(1, 1), mode(mode_), delayLine(Milliseconds(5.0)),
      biquadStage(kDefaultNumCells), firStage(kDefaultFirOrder), delayEnabled(mode_ == ProcessingMode::BiquadFiltering)
{
    if (mode == ProcessingMode::FirFiltering)
    {
        firStage.SetCrossFadeType(zsp::Crossfade::Type::Linear);
        firStage.SetCrossFadeTime(Milliseconds(5.0));
    }
    else if (mode == ProcessingMode::BiquadFiltering)
    {
        biquadStage.SetCrossFadeType(zsp::Crossfade::Type::Linear);
        biquadStage.SetCrossFadeTime(Milliseconds(5.0));
    }
    delayLine.SetInterpolationMode(DefaultInterpolationModeForDelayLines);
    delayLine.SetInterpolationTime(DefaultInterpolationTimeForDelayLines);
    if (mode == ProcessingMode::FirFiltering)
        firStage.SetNumCoefficients(firOrder + 1);
    else if (mode == ProcessingMode::BiquadFiltering)
        biquadStage.SetNumCascades(kDefaultNumCells);
    // A source's path: auto-mute asks whether it is at rest (IsAtRest).
    biquadStage.SetRestTracking(true);
    firStage.SetRestTracking(true);
    addSubProcessor(delayLine);
    addSubProcessor(biquadStage);
    addSubProcessor(firStage);
    Configure(GetSamplerate(), GetMaxBlockSize(), true);
}

HrtfFiltering::~HrtfFiltering() = default;

void HrtfFiltering::SetFilterType(ProcessingMode newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    delayLine.SetInterpolationMode(DefaultInterpolationModeForDelayLines);
    delayLine.SetInterpolationTime(DefaultInterpolationTimeForDelayLines);
    if (mode == ProcessingMode::FirFiltering)
        firStage.SetNumCoefficients(firOrder + 1);
    else if (mode == ProcessingMode::BiquadFiltering)
        delayEnabled = true;
    Configure(GetSamplerate(), GetMaxBlockSize(), true);
}

void HrtfFiltering::setMaxBlockSize(unsigned int maxBlockSize)
{
    for (zsp::Vector<float>* buffer : {&work, &handoverOld, &handoverNew})
        if (buffer->Size() < maxBlockSize)
            buffer->Resize(maxBlockSize);
    handover = Handover::None;
}

void HrtfFiltering::setSamplerate(double /*samplerate*/) { handover = Handover::None; }

void HrtfFiltering::clearState()
{
    nonFiniteOutput = false;
    silentInput = UINT64_MAX; // the line cleared: as after silence for ever
    handover = Handover::None;
}

// ---- a stage replaced by one of another kind or size ----

void HrtfFiltering::Replace(std::unique_ptr<HrtfFiltering>& slot, std::unique_ptr<HrtfFiltering>& fresh) noexcept
{
    if (fresh == nullptr)
        return;
    // What the stage in use no longer plays (once its own handover is over, the stages before
    // it) goes back to be freed; a handover still running keeps them, the new stage fading from
    // the whole of its sound.
    std::unique_ptr<HrtfFiltering> released;
    if (slot != nullptr && slot->nonFiniteOutput)
        released = std::move(slot); // it gives only NaN: not heard again
    else if (slot != nullptr && slot->handover == Handover::None)
        released = std::move(slot->outgoing);
    fresh->outgoing = std::move(slot);
    fresh->handover = fresh->outgoing != nullptr ? Handover::Starting : Handover::None;
    slot = std::move(fresh);
    fresh = std::move(released);
}

void HrtfFiltering::startWarmUp() noexcept
{
    // The position updates gave this stage its delay and its set: unheard, the delay jumps there
    // and the filter takes the set at once.
    double delay = 0.0;
    if (delayEnabled)
    {
        delayLine.SetDelayInSamples(delayLine.GetDelayInSamples(), zsp::Immediateness::Immediate);
        delay = std::ceil(delayLine.GetDelayInSamples()) + 4.0; // and the interpolation's neighbours
    }
    double filter = 0.0;
    if (mode == ProcessingMode::FirFiltering)
    {
        firStage.TakePendingAtOnce();
        filter = std::min(static_cast<double>(firStage.GetNumCoefficients()),
                          std::ceil(kLongestFirWarmUp.count() * 0.001 * GetSamplerate()));
    }
    else if (mode == ProcessingMode::BiquadFiltering)
    {
        biquadStage.TakePendingAtOnce();
        filter = std::ceil(kCascadeWarmUp.count() * 0.001 * GetSamplerate());
    }
    handoverLeft = static_cast<std::uint64_t>(delay + filter);
    handover = Handover::Warming;
}

void HrtfFiltering::startFade() noexcept
{
    double const time = GetCrossFadeTime().count();
    // Both paths render the same source: an equal-power sum of two copies of it would swell it
    // by up to 3 dB, so the cosine curve hands over in its amplitude-complementary form.
    handoverCurve = GetCrossFadeType() == zsp::Crossfade::Type::Cosine ? zsp::Crossfade::Type::SquareCosine
                                                                       : GetCrossFadeType();
    double const length = std::ceil(time * 0.001 * GetSamplerate());
    if (!(length >= 1.0) || mode == ProcessingMode::PassThrough)
    {
        handover = Handover::None; // at 0 ms: switched
        return;
    }
    handoverLeft = static_cast<std::uint64_t>(std::min(length, 1e15));
    if (handoverCurve == zsp::Crossfade::Type::Linear)
    {
        fadeFirst = 1.0f;
        fadeSecond = 0.0f;
        fadeFirstStep = static_cast<float>(-1.0 / length);
        fadeSecondStep = static_cast<float>(1.0 / length);
    }
    else
    {
        fadeFirst = fadeSecond = 0.0f;
        fadeFirstStep = fadeSecondStep = static_cast<float>(std::numbers::pi / 2.0 / length);
    }
    handover = Handover::Fading;
}

void HrtfFiltering::handOver(float* out, float const* in, unsigned long n,
                             zsp::AudioProcessorBase::ProcessingMode const& how)
{
    bool const adding = how.value == zsp::AudioProcessorBase::ProcessingMode::kAdding;
    auto const replacing = zsp::AudioProcessorBase::ProcessingMode::kReplacing;
    if (handover == Handover::Starting)
        startWarmUp();
    unsigned long const chunk = std::min(handoverOld.Size(), handoverNew.Size());
    unsigned long done = 0;
    while (done < n && chunk > 0 && outgoing != nullptr)
    {
        if (handover == Handover::Warming)
        {
            // This stage's path first: out may be in, which the stage replaced then writes.
            unsigned long const m = std::min(chunk, n - done);
            filterBlock(handoverNew.Data(), in + done, m, replacing);
            outgoing->run(out + done, in + done, m, how);
            done += m;
            handoverLeft -= std::min<std::uint64_t>(handoverLeft, m);
            if (handoverLeft == 0)
                startFade();
            continue;
        }
        if (handover == Handover::Fading)
        {
            auto const m = static_cast<unsigned long>(std::min<std::uint64_t>(std::min(chunk, n - done), handoverLeft));
            outgoing->run(handoverOld.Data(), in + done, m, replacing);
            filterBlock(handoverNew.Data(), in + done, m, replacing);
            zsp::Crossfade::Mix(handoverCurve, out + done, handoverOld.Data(), handoverNew.Data(), m, fadeFirst,
                                fadeSecond, fadeFirstStep, fadeSecondStep, adding);
            done += m;
            handoverLeft -= m;
            if (handoverLeft == 0)
                handover = Handover::None;
            continue;
        }
        break;
    }
    // Handed over: this stage's path alone for the rest of the block.
    handover = done < n ? Handover::None : handover;
    if (done < n)
        filterBlock(out + done, in + done, n - done, how);
}

void HrtfFiltering::SilenceFilters()
{
    if (mode == ProcessingMode::BiquadFiltering)
        biquadStage.SetSilent();
    else if (mode == ProcessingMode::FirFiltering)
        firStage.SetSilent();
}

void HrtfFiltering::SetCrossFadeTime(Milliseconds const& time) noexcept
{
    Milliseconds const t(std::isnan(time.count()) ? 0.0 : std::max(time.count(), 0.0));
    biquadStage.SetCrossFadeTime(t);
    firStage.SetCrossFadeTime(t);
}

void HrtfFiltering::SetCrossFadeType(zsp::Crossfade::Type const& type) noexcept
{
    biquadStage.SetCrossFadeType(type);
    firStage.SetCrossFadeType(type);
}

HrtfFiltering::Milliseconds HrtfFiltering::GetCrossFadeTime() const noexcept
{
    if (mode == ProcessingMode::FirFiltering)
        return firStage.GetCrossFadeTime();
    if (mode == ProcessingMode::BiquadFiltering)
        return biquadStage.GetCrossFadeTime();
    return Milliseconds(0.0);
}

zsp::Crossfade::Type HrtfFiltering::GetCrossFadeType() const noexcept
{
    if (mode == ProcessingMode::FirFiltering)
        return firStage.GetCrossFadeType();
    if (mode == ProcessingMode::BiquadFiltering)
        return biquadStage.GetCrossFadeType();
    return zsp::Crossfade::Type::Linear;
}

void HrtfFiltering::TakeCrossFadeOf(HrtfFiltering const& other) noexcept
{
    biquadStage.SetCrossFadeTime(other.biquadStage.GetCrossFadeTime());
    biquadStage.SetCrossFadeType(other.biquadStage.GetCrossFadeType());
    firStage.SetCrossFadeTime(other.firStage.GetCrossFadeTime());
    firStage.SetCrossFadeType(other.firStage.GetCrossFadeType());
}

namespace
{
std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) noexcept
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
} // namespace

bool HrtfFiltering::IsAtRest() noexcept
{
    if (handover != Handover::None)
        return false;
    if (mode == ProcessingMode::PassThrough)
        return true;
    if (delayEnabled)
    {
        // Every sample the line may be read at (its length, and the interpolation's neighbours).
        double const span = std::ceil(delayLine.GetMaxDelay().count() * 0.001 * GetSamplerate()) + 4.0;
        if (!(static_cast<double>(silentInput) >= span) || delayLine.IsGliding() || delayLine.GetAllpassState() != 0.0f)
            return false;
    }
    return mode == ProcessingMode::FirFiltering ? firStage.IsAtRest() : biquadStage.IsAtRest();
}

void HrtfFiltering::SkipSamples(unsigned long n) noexcept
{
    silentInput = addSaturating(silentInput, n);
    if (mode == ProcessingMode::FirFiltering)
        firStage.SkipSamples(n);
    else if (mode == ProcessingMode::BiquadFiltering)
        biquadStage.SkipSamples(n);
}

void HrtfFiltering::ClearNonFiniteState()
{
    if (nonFiniteOutput)
        Clear();
}

void HrtfFiltering::run(float* out, float const* in, unsigned long n,
                        zsp::AudioProcessorBase::ProcessingMode const& how)
{
    // The zeros that end the input, counted before the block (out may be in); most blocks end
    // on signal, which takes one comparison.
    if (n > 0 && in[n - 1] != 0.0f)
        silentInput = 0;
    else
    {
        unsigned long zeros = n;
        while (zeros > 0 && in[zeros - 1] == 0.0f)
            --zeros;
        zeros = n - zeros;
        silentInput = zeros < n ? zeros : addSaturating(silentInput, n);
    }
    if (handover != Handover::None)
        handOver(out, in, n, how);
    else
        filterBlock(out, in, n, how);
    // A filter whose state went NaN or infinite gives nothing else from then on: the block's
    // last sample tells. Added into a shared output, another source's NaN may mark this ear too,
    // which then only clears an output that was lost already.
    if (n > 0 && !std::isfinite(out[n - 1]))
        nonFiniteOutput = true;
}

void HrtfFiltering::filterBlock(float* out, float const* in, unsigned long n,
                                zsp::AudioProcessorBase::ProcessingMode const& how)
{
    if (mode == ProcessingMode::PassThrough)
    {
        if (how.value == zsp::AudioProcessorBase::ProcessingMode::kAdding)
            for (unsigned long i = 0; i < n; ++i)
                out[i] += in[i];
        else if (out != in)
            std::memmove(out, in, n * sizeof(float));
        return;
    }
    auto filter = [&](float* o, float const* x, unsigned long count) {
        if (mode == ProcessingMode::FirFiltering)
            firStage.processBlock(o, x, count, how);
        else
            biquadStage.processBlock(o, x, count, how);
    };
    if (!delayEnabled)
    {
        filter(out, in, n);
        return;
    }
    // The work buffer holds one block; longer blocks go through it in pieces.
    unsigned long const chunk = std::max<unsigned long>(work.Size(), 1);
    if (work.Size() == 0)
        return;
    for (unsigned long done = 0; done < n; done += chunk)
    {
        unsigned long const count = std::min(chunk, n - done);
        delayLine.Process(work.Data(), in + done, count);
        filter(out + done, work.Data(), count);
    }
}

void HrtfFiltering::Process(float* out, float const* in, unsigned long n)
{
    run(out, in, n, zsp::AudioProcessorBase::ProcessingMode::kReplacing);
}

void HrtfFiltering::ProcessAdding(float* out, float const* in, unsigned long n)
{
    run(out, in, n, zsp::AudioProcessorBase::ProcessingMode::kAdding);
}

void HrtfFiltering::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (isInletActive(0))
        Process(outputs.GetChannel(0), inputs.GetChannel(0), outputs.GetNumSamples());
    else
        std::fill_n(outputs.GetChannel(0), outputs.GetNumSamples(), 0.0f);
}

void HrtfFiltering::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (isInletActive(0))
        ProcessAdding(outputs.GetChannel(0), inputs.GetChannel(0), outputs.GetNumSamples());
}

bool HrtfFiltering::HoldsStagesFor(ProcessingMode filterType, unsigned int numCoefficients) const noexcept
{
    if (mode != filterType)
        return false;
    if (mode == ProcessingMode::FirFiltering)
        return firStage.GetNumCoefficients() == numCoefficients;
    return biquadStage.GetNumCascades() ==
           zsp::CascadeCoefficients::NumberOfCoefficientsToNumberOfCascades(
               numCoefficients, zsp::CascadeCoefficients::Representation::Full);
}

} // namespace Vorta
