// The filter stage of one ear: a smoothly variable fractional delay (the ear's share of the ITD)
// followed by a cross-faded HRTF filter, either a FIR filter or a cascade of biquad cells. The
// direct binaural panner keeps two per source. Threads: one at a time (the panner's).
//
// A set of another filter kind or size takes a new stage (Replace): the new stage keeps playing
// the one it replaces, as that one played (its own delay and filter, its sound going on), while
// its own path runs unheard on the signal until its delay line holds the signal and its filter
// sounds as if it had always run (the delay, then the FIR's taps or 10 ms of a cascade's ring),
// then it cross-fades from the stage replaced to its own path over its cross-fade time and curve
// (the cosine curve in its amplitude-complementary form, squared: the two paths carry the same
// source, which an equal-power sum would swell by up to 3 dB), or switches at 0. So no change sums two copies of the signal at different latencies through a
// glide, and no filter is heard starting from empty memory.
#pragma once

#include "pan/VortaBinauralPanning.h"

#include "containers/ZspVector.h"
#include "delays/ZspDelayLine.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspFadedFilters.h"

#include <chrono>
#include <cstdint>
#include <memory>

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
    // How long a replacing stage's cascade runs unheard before it is heard (its ring from an
    // empty memory decays by 60 dB within 10 ms for poles of radius 0.985 at 48 kHz, the
    // built-in set's largest); a FIR runs its length, up to kLongestFirWarmUp.
    static constexpr Milliseconds kCascadeWarmUp{10.0};
    static constexpr Milliseconds kLongestFirWarmUp{100.0};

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
    // becomes silent at once, so that no pass-through cell of a new cascade is ever heard (FIR
    // stages of zero taps are silent already). Allocates nothing.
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

    // The stage in `slot` replaced by `fresh` (made off the audio thread for a set of another
    // kind or size, its filters silent): `fresh` takes the slot and hands over from the stage it
    // replaces (see the top of this file) from its next block on, once its delays and filters
    // are given. `fresh` then holds what earlier handovers left that nothing plays any more (or
    // null), to be freed off the audio thread. Allocates and frees nothing.
    static void Replace(std::unique_ptr<HrtfFiltering>& slot, std::unique_ptr<HrtfFiltering>& fresh) noexcept;
    // Whether it still plays a stage it replaced (its warm-up or its fade running).
    bool IsHandingOver() const noexcept { return handover != Handover::None; }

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
    // Grows the work buffers; never shrinks them. A handover under way ends (at a new rate or
    // block size, or a clear, the stage replaced is not heard again).
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void setSamplerate(double samplerate) override;
    // Also forgets a non-finite output.
    void clearState() override;

private:
    enum class Handover : std::int32_t
    {
        None,
        Starting, // replaced: the warm-up begins with the next block
        Warming,  // the stage replaced heard, this one's path unheard
        Fading,   // from the stage replaced to this one's path
    };

    void run(float* out, float const* in, unsigned long n, zsp::AudioProcessorBase::ProcessingMode const& how);
    // run's block while a handover is under way.
    void handOver(float* out, float const* in, unsigned long n, zsp::AudioProcessorBase::ProcessingMode const& how);
    void startWarmUp() noexcept;
    void startFade() noexcept;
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
    // The stage this one replaced (and, through it, those before it while their own handovers
    // run), heard until the handover ends, then idle until this stage is replaced in its turn.
    std::unique_ptr<HrtfFiltering> outgoing;
    Handover handover = Handover::None;
    std::uint64_t handoverLeft = 0; // samples of the warm-up or fade still to run
    zsp::Crossfade::Type handoverCurve = zsp::Crossfade::Type::Linear;
    float fadeFirst = 1.0f; // the stage replaced: weight (linear) or angle (cosine curves)
    float fadeSecond = 0.0f;
    float fadeFirstStep = 0.0f;
    float fadeSecondStep = 0.0f;
    zsp::Vector<float> handoverOld; // one block of each path
    zsp::Vector<float> handoverNew;
    zsp::Vector<float> work;
};

} // namespace Vorta
