// The filter stage of one ear: a smoothly variable fractional delay (the ear's share of the ITD)
// followed by a cross-faded HRTF filter, either a FIR filter or a cascade of biquad cells. The
// direct binaural panner keeps two per source. Threads: one at a time (the panner's).
#pragma once

#include "pan/VortaBinauralPanning.h"

#include "containers/ZspVector.h"
#include "delays/ZspDelayLine.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspFadedFilters.h"

#include <chrono>
#include <cstdint>

namespace Vorta
{

class HrtfFiltering : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    using ProcessingMode = BinauralPanning::ProcessingMode;
    using Milliseconds = std::chrono::duration<double, std::milli>;

    static constexpr zsp::Delay::InterpolationMode DefaultInterpolationModeForDelayLines =
        zsp::Delay::InterpolationMode::Allpass;
    static constexpr Milliseconds DefaultInterpolationTimeForDelayLines{10.0};
    static constexpr ProcessingMode DefaultHrtfFilterType = ProcessingMode::BiquadFiltering;
    static constexpr unsigned int kDefaultFirOrder = 511;
    static constexpr unsigned int kDefaultNumCells = 6;

    explicit HrtfFiltering(ProcessingMode mode = DefaultHrtfFilterType);
    ~HrtfFiltering() override;

    // Nothing for the current mode. Otherwise the delay line goes back to "allpass" and 10 ms,
    // the FIR stage to order + 1 coefficients, and biquad mode switches the delay on.
    void SetFilterType(ProcessingMode mode);
    ProcessingMode GetFilterType() const noexcept { return mode; }
    // Whether the stage in use is of `filterType` and holds filters of `numCoefficients`
    // coefficients (FIR taps, or a biquad cascade's coefficients in full): a set of that shape
    // loads into it without new stages.
    bool HoldsStagesFor(ProcessingMode filterType, unsigned int numCoefficients) const noexcept;

    // In: the ear's signal; out: delayed (when the switch is on) and filtered. out may not be in
    // when the delay is on. Any block length; nothing is allocated.
    void Process(float* out, float const* in, unsigned long n);
    void ProcessAdding(float* out, float const* in, unsigned long n);
    // Channel 0; an inactive inlet gives silence (Process) or leaves the output (ProcessAdding).
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    // Whether silence in gives exact silence out and leaves the state as it is, so that a block
    // skipped changes nothing: the delay line has read only zeros for its whole length and
    // glides nowhere, its allpass memory is 0, and the filter is at rest (FadedFilters::IsAtRest:
    // no fade, a FIR's history or an IIR's memory all zeros). Audio thread; allocates nothing.
    bool IsAtRest() noexcept;
    // n samples of silence that auto-mute skips (the ear's path at rest): the state as a block of
    // them would leave it (the FIR's history and write position move on).
    void SkipSamples(unsigned long n) noexcept;

    // Whether a block ended on a sample that is not finite since the state was last cleared
    // (an unstable filter, or NaN fed in): the delay line and filters may hold NaN or infinities.
    bool HoldsNonFiniteState() const noexcept { return nonFiniteOutput; }
    // Clears the whole state (delay line, both filter instances) when it may hold NaN, so that
    // a new set never fades from filters that only give NaN. Audio thread; allocates nothing.
    void ClearNonFiniteState();

    // New stages (of another kind or size than a set had) start from silence: the filter in use
    // becomes silent at once, so that the next set fades in from nothing, as FIR stages of zero
    // taps do (a biquad cascade's cells start as pass-through, which would play the unfiltered
    // signal through the fade). Allocates nothing.
    void SilenceFilters();

    // The cross-fade of both filter stages: the one in use and the one a set of the other kind
    // switches to, which so fades as set too (a pass-through stage keeps them for the kind it
    // takes next). Negative or NaN times are 0 (every change at once).
    void SetCrossFadeTime(Milliseconds const& time) noexcept;
    void SetCrossFadeType(zsp::Crossfade::Type const& type) noexcept;
    // Those of the stage in use; 0 ms and linear in pass-through.
    Milliseconds GetCrossFadeTime() const noexcept;
    zsp::Crossfade::Type GetCrossFadeType() const noexcept;
    // Both stages' cross-fade as `other` has them (a stage replacing it).
    void TakeCrossFadeOf(HrtfFiltering const& other) noexcept;

    // Switched on, the line is read again from what it last held (not written meanwhile).
    void SetDelayEnabled(bool on) noexcept
    {
        if (on && !delayEnabled)
            silentInput = 0;
        delayEnabled = on;
    }
    bool IsDelayEnabled() const noexcept { return delayEnabled; }

    zsp::Delay& GetDelayLine() noexcept { return delayLine; }
    zsp::Delay const& GetDelayLine() const noexcept { return delayLine; }
    zsp::FadedCascade& GetBiquadStage() noexcept { return biquadStage; }
    zsp::FadedCascade const& GetBiquadStage() const noexcept { return biquadStage; }
    zsp::FadedFirFilter& GetFirStage() noexcept { return firStage; }
    zsp::FadedFirFilter const& GetFirStage() const noexcept { return firStage; }

protected:
    // Grows the work buffer; never shrinks it.
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    // Also forgets a non-finite output.
    void clearState() override;

private:
    void run(float* out, float const* in, unsigned long n, zsp::AudioProcessorBase::ProcessingMode const& how);
    void filterBlock(float* out, float const* in, unsigned long n,
                     zsp::AudioProcessorBase::ProcessingMode const& how);

    ProcessingMode mode;
    unsigned int firOrder = kDefaultFirOrder;
    zsp::Delay delayLine;
    zsp::FadedCascade biquadStage;
    zsp::FadedFirFilter firStage;
    bool delayEnabled;
    bool nonFiniteOutput = false;
    // The samples of exact zeros that end the input so far (saturating): what the delay line
    // holds of the signal.
    std::uint64_t silentInput = 0;
    zsp::Vector<float> work;
};

} // namespace Vorta
