// Filters whose coefficient changes do not click: two instances of a filter kind T, the audible
// one running on while a new set is loaded into the idle one. The idle instance first runs
// silently beside it for one block (so that its memory fills from the signal), then the output
// fades from the old instance to the new one over the fade time, with a curve of
// zsp::Crossfade::Type. Changes at once switch to the newly loaded instance at the next block.
//
// Fade states: FirstActive → ArmedToSecond → FadingToSecond → SecondActive → ArmedToFirst →
// FadingToFirst → FirstActive for ramped changes, each arrow taken at a block start except the
// ends of the fades, taken when the fade's samples run out. A set arriving during a fade waits
// for the fade to end.
//
// Instances: zsp::FadedFirFilter (FIR; the idle engine takes over the audible one's delay line),
// zsp::FadedBiquad, zsp::FadedCascade (with the "/cascades" OSC message) and
// zsp::FadedFirstOrder (IIR; the idle instance starts from a cleared state).
//
// Rest (for the filters of a source's path, which auto-mute skips once they are at rest; on with
// SetRestTracking): a recursive filter in single precision with flush-to-zero need not fall silent
// after its input: where a product falls below the smallest normal number and is flushed while
// another is not, a section can ring on for ever at about 1e-37 (most of the built-in HRTF set's
// cascades do). So once the input has been exact zeros for the block and two samples before, the
// audible IIR instance's memory, when all of it lies within ±kRestLimit, is zeroed: the filter is
// at rest from then on, as a FIR whose history holds only zeros is, and renders exact silence.
// Nothing above -600 dB changes; a filter whose memory stays above the limit rings on as it would.
#pragma once

#include "common/ZspImmediateness.h"
#include "containers/ZspVector.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspBiquadIPP.h"
#include "dsp/ZspCascadeIPP.h"
#include "dsp/ZspCrossfade.h"
#include "dsp/ZspFir.h"
#include "dsp/ZspFirstOrder.h"

#include <chrono>
#include <cstdint>

namespace zsp
{

template <typename T>
class FadedFilters : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    enum class FadeState : std::int32_t
    {
        FirstActive = 0,
        SecondActive = 1,
        ArmedToSecond = 2,
        FadingToSecond = 3,
        ArmedToFirst = 4,
        FadingToFirst = 5,
    };

    static constexpr double kDefaultCrossFadeTime = 5.0; // milliseconds
    // The memory an IIR instance fed with silence still holds when it is put to rest (-600 dB).
    static constexpr float kRestLimit = 1e-30f;

    // Both instances are built from the same arguments.
    template <typename... InstanceArguments>
    explicit FadedFilters(Crossfade::Type const& type, InstanceArguments const&... arguments);
    ~FadedFilters() override;

    // Stores the set (in T's layout) as the pending one. At once (Immediate) it is loaded right
    // away; ramped it is taken up at the start of the next block. The set the filter loaded last
    // and plays alone (no fade running or armed, nothing pending) changes nothing.
    void SetCoefficients(VectorSpan<double const> coefficients, Immediateness const& immediateness);

    // Takes up a pending set or moves an armed fade on; run at every block start and by changes
    // at once.
    void update();
    // A pending set loaded at once, as SetCoefficients at once loads it: for a filter nobody
    // hears yet, which needs no fade.
    void TakePendingAtOnce() noexcept;
    // Rest tracking (see Rest above; off by default): the silence of the input counted and an
    // IIR's memory put to rest, for the filters whose rest a skipping owner asks. Set before the
    // filter runs, and as the filter's owner renders it with auto-mute on or off alike.
    void SetRestTracking(bool on) noexcept { restTracking = on; }
    // Whether silence in gives silence out and leaves the state as it is (false unless tracked):
    // no change pending, no
    // fade armed or running, and the audible instance's memory holds only zeros (a FIR's whole
    // history, an IIR's memory; see Rest above).
    bool IsAtRest() noexcept;
    // n samples of silence that the owner did not run (a path auto-mute skips, at rest): the
    // state as processing them would leave it (a FIR's history and write position move on,
    // FirTimeDomain::SkipSamples). Allocates nothing.
    void SkipSamples(unsigned long n) noexcept;
    // One block in replace or add mode (blocks of any length).
    void processBlock(float* out, float const* in, unsigned long n, ProcessingMode const& mode);
    // Both instances over n samples, mixed with the running fade gains.
    void processFading(float* out, float const* in, unsigned long n, ProcessingMode const& mode);

    // Channel 0 when inlet 0 is active; otherwise Process silences and ProcessAdding does nothing.
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    // The block routine of the multichannel banks: replaces out.
    void Process(float* out, float const* in, unsigned long n) { processBlock(out, in, n, ProcessingMode::kReplacing); }

    // Negative times are stored as 0; 0 makes every change immediate. Take effect at the next fade.
    void SetCrossFadeTime(Milliseconds const& time) noexcept;
    Milliseconds GetCrossFadeTime() const noexcept { return Milliseconds(fadeTime); }
    void SetCrossFadeType(Crossfade::Type const& type) noexcept { fadeType = type; }
    Crossfade::Type GetCrossFadeType() const noexcept { return fadeType; }

    FadeState GetFadeState() const noexcept { return fadeState; }
    bool IsPending() const noexcept { return pending; }
    Vector<double> const& GetPendingCoefficients() const noexcept { return pendingCoefficients; }
    T& GetFirst() noexcept { return first; }
    T& GetSecond() noexcept { return second; }
    T const& GetFirst() const noexcept { return first; }
    T const& GetSecond() const noexcept { return second; }
    // The instance heard now or being faded in.
    T const& GetAudibleOrIncoming() const noexcept;

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    // Clears both instances; the fade itself goes on. A filter that has not run since its last
    // clear holds the memory that clear left (loading an instance restarts or copies it), so it
    // has nothing to clear: a box of many idle filters clears in little time.
    void clearState() override;

    // Loads the pending set into `target`, the other instance being `other`.
    void load(T& target, T& other);
    // The instance a block plays alone (no fade armed or running).
    T& audible() noexcept;
    // After a block of n input samples that ended on `zeros` zeros: the silence counted, and an
    // IIR instance that has heard silence long enough put to rest when its memory lies within
    // kRestLimit.
    void noteSilence(unsigned long zeros, unsigned long n) noexcept;
    // Whether the filter plays the set it loaded last, alone: the pending vector holds that set.
    bool holdsLoadedSet() const noexcept;

    float firstValue = 1.0f;  // gain (linear) or angle (cosine curves) of the first instance
    float secondValue = 0.0f; // likewise for the second
    float firstStep = 0.0f;
    float secondStep = 0.0f;
    std::uint64_t counter = 0; // samples left in the armed or fading phase
    FadeState fadeState = FadeState::FirstActive;
    bool pending = false;
    bool ranSinceClear = false; // an instance ran since the last clear
    // The pending vector holds the set last loaded into an instance (until a resize resets it).
    bool loadedSetHeard = false;
    // The samples of exact zeros that end the input so far (saturating), and whether the audible
    // IIR instance's memory was zeroed since (or found zero).
    std::uint64_t silentInput = 0;
    bool restReached = false;
    bool restTracking = false;
    Immediateness changeMode = Immediateness::Ramped;
    double fadeTime = kDefaultCrossFadeTime;
    Vector<double> pendingCoefficients;
    Vector<float> firstBuffer;
    Vector<float> secondBuffer;
    T first;
    T second;
    Crossfade::Type fadeType;
};

// FIR of order + 1 coefficients.
class FadedFirFilter : public FadedFilters<Fir>
{
public:
    explicit FadedFirFilter(unsigned int order);
    ~FadedFirFilter() override;

    // Resizes both engines (coefficients and memory kept, new places 0) and, when its length
    // differs, the pending set (to zeros).
    void SetNumCoefficients(unsigned long n);
    unsigned long GetNumCoefficients() const { return first.GetNumCoefficients(); }
    // On both instances; refused (exception) for an implementation without engine.
    void SetImplementationMethod(Fir::Implementation const& implementation);
    // Zero taps at once (the instance heard becomes silent); allocates nothing.
    void SetSilent();
};

// One biquad; coefficients b0 b1 b2 a0 a1 a2.
class FadedBiquad : public FadedFilters<BiquadIPP>
{
public:
    FadedBiquad();
    ~FadedBiquad() override;
};

// A cascade of biquads; coefficients 6 per section (b0 b1 b2 a0 a1 a2).
class FadedCascade : public FadedFilters<CascadeIPP>
{
public:
    explicit FadedCascade(unsigned long numSections = 1);
    ~FadedCascade() override;

    // Both instances (memory cleared when the count changes); the pending set is resized to
    // 6 per section (zeros) when its length differs.
    void SetNumCascades(unsigned long numSections);
    unsigned long GetNumCascades() const noexcept { return first.GetNumCascades(); }
    // Ignored without sections; the cascade has the filter's number of sections.
    void SetCoefficients(CascadeCoefficients const& cascade, Immediateness const& immediateness);
    // Silent sections (b = 0 0 0, a = 1 0 0) at once: the instance heard becomes silent, so that a
    // new set fades in from silence rather than from pass-through sections. Allocates nothing.
    void SetSilent();
    using FadedFilters<CascadeIPP>::SetCoefficients;

    // Common and "/dsp" messages; "/cascades" with 5 numbers per section (b0 b1 b2 a1 a2): the
    // filter takes that many sections and fades to them (at once for the flag 1); "/mute" and
    // "/bypass" with one boolean.
    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override;

protected:
    // "/cascades" of the audible or incoming instance, 5 per section.
    OscBundle getCurrentStateAsOscBundle() const override;
};

// First-order section; coefficients b0 b1 a1.
class FadedFirstOrder : public FadedFilters<FirstOrder>
{
public:
    FadedFirstOrder();
    ~FadedFirstOrder() override;

    void SetCoefficients(double b0, double b1, double a1, Immediateness const& immediateness);
    using FadedFilters<FirstOrder>::SetCoefficients;
};

template <typename T>
template <typename... InstanceArguments>
FadedFilters<T>::FadedFilters(Crossfade::Type const& type, InstanceArguments const&... arguments)
    : AudioProcessorWithOscInAudioInterrupt(1, 1), first(arguments...), second(arguments...), fadeType(type)
{
    firstBuffer.Resize(kDefaultMaxBlockSize);
    secondBuffer.Resize(kDefaultMaxBlockSize);
}

extern template class FadedFilters<Fir>;
extern template class FadedFilters<BiquadIPP>;
extern template class FadedFilters<CascadeIPP>;
extern template class FadedFilters<FirstOrder>;

} // namespace zsp
