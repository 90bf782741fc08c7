/*
 * Runs a filter as two instances of one kind, so that new coefficients can be loaded into the idle
 * one and crossfaded in. A new set is copied to a pending vector; update() loads it, at once or at
 * a block start, and steps the fade state, while processBlock() calls update() first and then
 * renders one or both instances according to fadeState and counter. Rest tracking and skipping
 * read the same state. Nothing here takes a lock, so setting, rendering and skipping rely on the
 * caller to keep them apart. The classes at the end fix the layout of a set per kind and add
 * resizing, silencing and OSC messages.
 */
#include "dsp/ZspFadedFilters.h"

#include "osc/ZspCommonPatterns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>

namespace zsp
{

namespace
{

// The angle at the second instance's end of the cosine curves: with both angles at 0 the first
// instance is heard alone, with both at pi/2 the second.
float const kHalfPi = static_cast<float>(std::numbers::pi / 2.0);

// Loading the idle instance, per kind. FIR: the engine takes the set and carries on from the
// audible engine's memory. IIR: the set, then a cleared state.
void loadInstance(Fir& target, Fir const& other, Vector<double> const& set)
{
    target.SetCoefficients(set);
    target.SetState(other);
}

void loadInstance(BiquadIPP& target, BiquadIPP const&, Vector<double> const& set)
{
    target.SetCoefficients(VectorSpan<double const>(set));
    target.Clear();
}

void loadInstance(CascadeIPP& target, CascadeIPP const&, Vector<double> const& set)
{
    // Loading restarts every section's memory from zero: no clearing after it.
    target.SetCoefficients(VectorSpan<double const>(set));
}

void loadInstance(FirstOrder& target, FirstOrder const&, Vector<double> const& set)
{
    target.SetCoefficients(VectorSpan<double const>(set));
    target.Clear();
}

// The recursive kinds' memory (see Rest in the header); a FIR holds its history instead.
bool memoryIsWithin(BiquadIPP& f, float limit) noexcept { return f.MemoryIsWithin(limit); }
bool memoryIsWithin(CascadeIPP& f, float limit) noexcept { return f.MemoryIsWithin(limit); }
bool memoryIsWithin(FirstOrder& f, float limit) noexcept { return f.MemoryIsWithin(limit); }
void clearMemory(BiquadIPP& f) noexcept { f.ClearMemory(); }
void clearMemory(CascadeIPP& f) noexcept { f.ClearMemory(); }
void clearMemory(FirstOrder& f) noexcept { f.ClearMemory(); }
// Used with if constexpr, so the FIR instantiation never needs a memoryIsWithin or clearMemory
// overload.
template <typename T>
constexpr bool kRecursive = !std::is_same_v<T, Fir>;

// The samples a silent input must have lasted for the instance's memory to hold only zeros: a
// FIR's history, an IIR's two previous inputs.
unsigned long silenceHeld(Fir const& f) noexcept { return f.GetNumCoefficients(); }
template <typename T>
unsigned long silenceHeld(T const&) noexcept
{
    return 2;
}

// n samples of silence not run: a FIR's history and position move on; an IIR at rest keeps its
// zeros.
void skipInstance(Fir& f, unsigned long n) noexcept
{
    // Without a time-domain engine nothing is moved on.
    if (FirTimeDomain* engine = f.GetTimeDomainEngine())
        engine->SkipSamples(n);
}
template <typename T>
void skipInstance(T&, unsigned long) noexcept
{
}

// The zeros that end a block (all of it: n).
unsigned long trailingZeros(float const* in, unsigned long n) noexcept
{
    // Counts back from the end until a sample differs from zero: for {0.2, 0, 0} k stops at 1 and
    // the result is 2. Negative zero compares equal to 0 and counts as silence.
    unsigned long k = n;
    while (k > 0 && in[k - 1] == 0.0f)
        --k;
    return n - k;
}

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) noexcept
{
    // The test is rearranged so that it cannot overflow itself. A count that wrapped would make a
    // filter silent for ages look as if signal had just ended; clearState() even starts the count
    // at the maximum, where it has to stay.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

} // namespace

// ---- FadedFilters ----

template <typename T>
FadedFilters<T>::~FadedFilters() = default;

template <typename T>
bool FadedFilters<T>::holdsLoadedSet() const noexcept
{
    // During a fade the pending vector may already hold the incoming set while the old one is
    // still heard, so a steady state is required as well. A waiting set rules it out too, because
    // the vector then holds something not loaded yet.
    return loadedSetHeard && !pending &&
           (fadeState == FadeState::FirstActive || fadeState == FadeState::SecondActive);
}

// Sets are not queued: one that arrives before the previous was loaded overwrites it, along with
// its change mode. A ramped set only raises the pending flag here, and processBlock() does the
// loading through update().
template <typename T>
void FadedFilters<T>::SetCoefficients(VectorSpan<double const> coefficients, Immediateness const& immediateness)
{
    // The set heard now: no fade between two copies of one filter (an equal-power fade would
    // swell them by up to 3 dB), and no restart of its memory.
    if (holdsLoadedSet() && coefficients.Size() == pendingCoefficients.Size() &&
        std::equal(coefficients.begin(), coefficients.end(), pendingCoefficients.begin()))
        return;
    pendingCoefficients.Resize(coefficients.Size());
    std::copy(coefficients.begin(), coefficients.end(), pendingCoefficients.begin());
    pending = true;
    changeMode = immediateness;
    if (!IsRamped(immediateness))
        update();
}

template <typename T>
void FadedFilters<T>::SetCrossFadeTime(Milliseconds const& time) noexcept
{
    fadeTime = std::max(time.count(), 0.0);
}

template <typename T>
void FadedFilters<T>::load(T& target, T& other)
{
    // The loaded set stays in pendingCoefficients after the flag drops, which is what lets a
    // repeated set be recognised later. The rest flag described the memory of the instance heard
    // until now, so it is dropped and has to be found again.
    loadInstance(target, other, pendingCoefficients);
    pending = false;
    loadedSetHeard = true;
    restReached = false;
}

template <typename T>
T& FadedFilters<T>::audible() noexcept
{
    // While armed or fading this is not the same as GetAudibleOrIncoming(): in ArmedToSecond it
    // gives the first instance, which still carries the sound, and not the one being prepared.
    return fadeState == FadeState::FirstActive || fadeState == FadeState::ArmedToSecond ||
                   fadeState == FadeState::FadingToFirst
               ? first
               : second;
}

template <typename T>
void FadedFilters<T>::TakePendingAtOnce() noexcept
{
    if (!pending)
        return;
    // Overrides a ramped mode stored with the set; otherwise update() would arm a fade instead of
    // switching.
    changeMode = Immediateness::Immediate;
    update();
}

template <typename T>
bool FadedFilters<T>::IsAtRest() noexcept
{
    // A pending set or a running phase means the next block changes state, so skipping it would
    // lose that step.
    if (!restTracking || pending || counter > 0 || (fadeState != FadeState::FirstActive && fadeState != FadeState::SecondActive))
        return false;
    T& heard = audible();
    if (silentInput < silenceHeld(heard))
        return false;
    if constexpr (kRecursive<T>)
    {
        // Looks for exact zeros and changes no memory; clearing small remainders is left to
        // noteSilence(). A positive answer is cached, so later calls need no scan until signal or
        // a load resets the flag.
        if (!restReached && memoryIsWithin(heard, 0.0f))
            restReached = true;
        return restReached;
    }
    return true;
}

template <typename T>
void FadedFilters<T>::noteSilence(unsigned long zeros, unsigned long n) noexcept
{
    if (zeros < n)
    {
        // Signal inside the block restarts the count at the zeros after it. With 256 samples of
        // which the last 100 are zero the count is 100, and a fully silent block after it makes
        // 356.
        silentInput = zeros;
        restReached = false;
        return;
    }
    silentInput = addSaturating(silentInput, n);
    if constexpr (kRecursive<T>)
    {
        // The instance must have taken in two zeros, so that neither of its previous inputs is
        // signal, and must be playing alone; clearing during a fade would cut into what is being
        // mixed.
        if (restReached || silentInput < 2 || pending || counter > 0 ||
            (fadeState != FadeState::FirstActive && fadeState != FadeState::SecondActive))
            return;
        T& heard = audible();
        // Memory above the limit is left to decay by itself and looked at again after the next
        // silent block.
        if (!memoryIsWithin(heard, kRestLimit))
            return;
        clearMemory(heard);
        restReached = true;
    }
}

template <typename T>
void FadedFilters<T>::SkipSamples(unsigned long n) noexcept
{
    // The instances a block would run: both while a fade is armed or runs, else the audible one.
    if (counter > 0)
    {
        skipInstance(first, n);
        skipInstance(second, n);
    }
    else
        skipInstance(audible(), n);
    silentInput = addSaturating(silentInput, n);
}

template <typename T>
void FadedFilters<T>::update()
{
    // An armed state needs no pending set to go on: being called again is what starts its fade.
    // The counter is not consulted, so the armed phase lasts exactly one block, whatever its
    // length.
    if (!pending && fadeState != FadeState::ArmedToSecond && fadeState != FadeState::ArmedToFirst)
        return;
    bool const cosine = fadeType == Crossfade::Type::Cosine || fadeType == Crossfade::Type::SquareCosine;
    // With a fade time of 0 a ramped change also drops through to the switch at the bottom.
    if (IsRamped(changeMode) && fadeTime > 0.0)
    {
        // Rounded up and at least one sample, so a fade never has length zero: 5 ms at 44100 Hz
        // are 220.5 samples and give 221.
        auto fadeLength = [this] {
            long const l = std::lrint(std::ceil(fadeTime * 0.001 * GetSamplerate()));
            return static_cast<std::uint64_t>(std::max(l, 1l));
        };
        switch (fadeState)
        {
        case FadeState::FirstActive:
            // Half a millisecond, 24 samples at 48 kHz. Its main use is to be above 0, which makes
            // processBlock() run both instances. With blocks of 16 samples 8 are left over, and
            // the next update() overwrites them with the fade length.
            counter = static_cast<std::uint64_t>(GetSamplerate() * 0.0005);
            load(second, first);
            // Gains held for the armed phase: the first instance in full, the second mixed in at
            // zero while its memory fills. The steps stay 0 so that nothing moves yet.
            firstValue = cosine ? 0.0f : 1.0f;
            secondValue = 0.0f;
            firstStep = secondStep = 0.0f;
            fadeState = FadeState::ArmedToSecond;
            return;
        case FadeState::SecondActive:
            counter = static_cast<std::uint64_t>(GetSamplerate() * 0.0005);
            load(first, second);
            // The mirror image: the second instance is held in full while the first one warms up.
            firstValue = cosine ? kHalfPi : 0.0f;
            secondValue = cosine ? kHalfPi : 1.0f;
            firstStep = secondStep = 0.0f;
            fadeState = FadeState::ArmedToFirst;
            return;
        case FadeState::ArmedToSecond:
        {
            std::uint64_t const length = fadeLength();
            counter = length;
            // Divided by the full length, so the end value falls on the sample after the fade,
            // where the second instance already plays alone. For 240 samples the linear step is
            // 1/240 and the last faded sample has a gain of 239/240.
            double const l = static_cast<double>(length);
            if (cosine)
            {
                firstValue = secondValue = 0.0f;
                firstStep = secondStep = static_cast<float>(std::numbers::pi / 2.0 / l);
            }
            else
            {
                firstValue = 1.0f;
                secondValue = 0.0f;
                firstStep = static_cast<float>(-1.0 / l);
                secondStep = static_cast<float>(1.0 / l);
            }
            fadeState = FadeState::FadingToSecond;
            return;
        }
        case FadeState::ArmedToFirst:
        {
            std::uint64_t const length = fadeLength();
            counter = length;
            // The fade back reaches its end values on its last sample; a single sample keeps
            // the start values.
            double const l = static_cast<double>(length - 1);
            if (cosine)
            {
                firstValue = secondValue = kHalfPi;
                firstStep = secondStep = length > 1 ? static_cast<float>(-std::numbers::pi / 2.0 / l) : 0.0f;
            }
            else
            {
                firstValue = 0.0f;
                secondValue = 1.0f;
                firstStep = length > 1 ? static_cast<float>(1.0 / l) : 0.0f;
                secondStep = length > 1 ? static_cast<float>(-1.0 / l) : 0.0f;
            }
            fadeState = FadeState::FadingToFirst;
            return;
        }
        case FadeState::FadingToSecond:
        case FadeState::FadingToFirst:
            return; // a set arriving now waits for the end of the fade
        }
        return;
    }

    // At once (or without fade time): the loaded instance is heard from the next sample on.
    if (fadeState == FadeState::FirstActive || fadeState == FadeState::ArmedToSecond ||
        fadeState == FadeState::FadingToSecond)
    {
        // From FadingToSecond this reloads the incoming instance and cuts the fade short. From a
        // steady state the two instances alternate: one change at once moves from the first to the
        // second, the next one back.
        load(second, first);
        fadeState = FadeState::SecondActive;
    }
    else
    {
        load(first, second);
        fadeState = FadeState::FirstActive;
    }
    // Ends any armed or fading phase, so the next block takes the path with a single instance.
    counter = 0;
}

template <typename T>
void FadedFilters<T>::processFading(float* out, float const* in, unsigned long n, ProcessingMode const& mode)
{
    ranSinceClear = true;
    bool const adding = mode.value == ProcessingMode::kAdding;
    // Blocks longer than the work buffers are cut into pieces: with buffers of 256 samples, 600
    // are run as 256, 256 and 88.
    unsigned long const chunk = std::min(firstBuffer.Size(), secondBuffer.Size());
    // Replacing into a buffer of its own, the first instance writes straight into it and the
    // mix runs there: one work buffer less to bring in (the same samples).
    auto const o = reinterpret_cast<std::uintptr_t>(out);
    auto const i = reinterpret_cast<std::uintptr_t>(in);
    std::uintptr_t const bytes = n * sizeof(float);
    // The first instance writes to out before the second has read in, so the two ranges must not
    // overlap. In place, the second would filter the first one's output; the path through both
    // work buffers avoids that.
    bool const direct = !adding && (o + bytes <= i || i + bytes <= o);
    // The test for chunk keeps the loop from running for ever on empty buffers, as done would
    // never advance.
    for (unsigned long done = 0; done < n && chunk > 0; done += chunk)
    {
        unsigned long const m = std::min(chunk, n - done);
        if (direct)
        {
            first.Process(out + done, in + done, m);
            second.Process(secondBuffer.Data(), in + done, m);
            Crossfade::Mix(fadeType, out + done, out + done, secondBuffer.Data(), m, firstValue, secondValue,
                           firstStep, secondStep, false);
            continue;
        }
        first.Process(firstBuffer.Data(), in + done, m);
        second.Process(secondBuffer.Data(), in + done, m);
        Crossfade::Mix(fadeType, out + done, firstBuffer.Data(), secondBuffer.Data(), m, firstValue, secondValue,
                       firstStep, secondStep, adding);
    }
}

template <typename T>
void FadedFilters<T>::processBlock(float* out, float const* in, unsigned long n, ProcessingMode const& mode)
{
    // With rest tracking, the silence the block brings is noted once it has run; the zeros that
    // end the input are read before (out may be in). Most blocks end on signal: one comparison.
    struct SilenceNote
    {
        FadedFilters& filter;
        unsigned long n;
        unsigned long zeros;
        // Working from the destructor covers all the returns below, and it runs after the
        // rendering, so noteSilence() judges the memory and the fade state the block left behind.
        ~SilenceNote()
        {
            if (!filter.restTracking)
                return;
            if (zeros == 0 && n > 0) // ended on signal
            {
                filter.silentInput = 0;
                filter.restReached = false;
                return;
            }
            filter.noteSilence(zeros, n);
        }
    } const note{*this, n, restTracking && !(n > 0 && in[n - 1] != 0.0f) ? trailingZeros(in, n) : 0};
    // Has to come before counter and fadeState are read, since it may load a set and start a phase
    // that this block already renders.
    update();
    ranSinceClear = true;
    bool const adding = mode.value == ProcessingMode::kAdding;
    auto runAlone = [&](T& instance, float* o, float const* i, unsigned long m) {
        if (adding)
            instance.ProcessAdding(o, i, m);
        else
            instance.Process(o, i, m);
    };

    std::uint64_t const c = counter;
    bool const armed = fadeState == FadeState::ArmedToSecond || fadeState == FadeState::ArmedToFirst;
    if (armed && c > 0 && c < n)
    {
        // Armed, both instances run to the block's end at the held gains: the end of the armed
        // phase inside the block changes nothing, so the block runs as one piece.
        processFading(out, in, n, mode);
        // The state stays armed; the update() at the next block start sees that and begins the
        // fade.
        counter = 0;
        return;
    }
    // The phase fills the whole block. A 240-sample fade in blocks of 64 counts 176, 112, 48 and
    // is then split below. If the count hits 0 just here, a fade becomes steady, while an armed
    // state is left for update() to move on.
    if (c >= n && c > 0)
    {
        processFading(out, in, n, mode);
        counter -= n;
        if (counter == 0)
        {
            if (fadeState == FadeState::FadingToSecond)
                fadeState = FadeState::SecondActive;
            else if (fadeState == FadeState::FadingToFirst)
                fadeState = FadeState::FirstActive;
        }
        return;
    }
    if (c > 0)
    {
        // A fade ends inside the block (an armed block ran whole above): the incoming instance
        // goes on alone.
        processFading(out, in, c, mode);
        counter = 0;
        bool const toSecond = fadeState == FadeState::FadingToSecond;
        // In the example above, 48 samples are mixed and the remaining 16 come from the incoming
        // instance, whose memory runs on unbroken from the fade.
        runAlone(toSecond ? second : first, out + c, in + c, n - c);
        fadeState = toSecond ? FadeState::SecondActive : FadeState::FirstActive;
        return;
    }
    // ArmedToSecond gets here when the armed count was truncated to 0, as at rates below 2000 Hz;
    // the old instance then plays this block alone.
    if (fadeState == FadeState::FirstActive || fadeState == FadeState::ArmedToSecond)
        runAlone(first, out, in, n);
    else
        runAlone(second, out, in, n);
}

template <typename T>
void FadedFilters<T>::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    // The input sets the block length, so the output channel must hold at least as many samples.
    if (IsInletActive(0) && outputs.GetNumChannels() > 0 && inputs.GetNumChannels() > 0)
        processBlock(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples(), ProcessingMode::kReplacing);
    else
        outputs.Zero();
}

template <typename T>
void FadedFilters<T>::ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    if (IsInletActive(0) && outputs.GetNumChannels() > 0 && inputs.GetNumChannels() > 0)
        processBlock(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples(), ProcessingMode::kAdding);
}

template <typename T>
T const& FadedFilters<T>::GetAudibleOrIncoming() const noexcept
{
    // Reports a new design as soon as it is loaded: in ArmedToSecond this is already the second
    // instance, although its gain is still zero.
    switch (fadeState)
    {
    case FadeState::SecondActive:
    case FadeState::ArmedToSecond:
    case FadeState::FadingToSecond:
        return second;
    default:
        return first;
    }
}

// The counter and steps of a running fade are not recalculated, so it keeps its length in samples;
// the new rate counts from the next phase on.
template <typename T>
void FadedFilters<T>::setSamplerate(double samplerate)
{
    first.SetSamplerate(samplerate);
    second.SetSamplerate(samplerate);
}

template <typename T>
void FadedFilters<T>::setMaxBlockSize(unsigned int maxBlockSize)
{
    // At least one sample, because processFading() renders nothing with empty work buffers.
    unsigned int const size = std::max(maxBlockSize, 1u);
    firstBuffer.Resize(size);
    secondBuffer.Resize(size);
    first.SetMaxBlockSize(maxBlockSize);
    second.SetMaxBlockSize(maxBlockSize);
}

template <typename T>
void FadedFilters<T>::clearState()
{
    // Both instances hold only zeros, as after silence for ever.
    silentInput = UINT64_MAX;
    restReached = true;
    if (!ranSinceClear)
        return;
    first.Clear();
    second.Clear();
    ranSinceClear = false;
}

// These match the extern declarations in the header. Another filter kind needs its line in both
// places and a loadInstance overload, and if it is recursive also memoryIsWithin and clearMemory.
template class FadedFilters<Fir>;
template class FadedFilters<BiquadIPP>;
template class FadedFilters<CascadeIPP>;
template class FadedFilters<FirstOrder>;

// ---- FadedFirFilter ----

FadedFirFilter::FadedFirFilter(unsigned int order) : FadedFilters<Fir>(Crossfade::DefaultCrossFadeType, 1u, Fir::DefaultImplementation)
{
    // Widened before the addition, so that where unsigned long is the larger type the highest
    // order does not wrap to 0 coefficients.
    SetNumCoefficients(static_cast<unsigned long>(order) + 1);
}

FadedFirFilter::~FadedFirFilter() = default;

void FadedFirFilter::SetNumCoefficients(unsigned long n)
{
    for (Fir* instance : {&first, &second})
        if (FirTimeDomain* engine = instance->GetTimeDomainEngine())
            engine->SetNumCoefficients(n);
    if (pendingCoefficients.Size() != n)
    {
        pendingCoefficients.Resize(n);
        std::fill(pendingCoefficients.begin(), pendingCoefficients.end(), 0.0);
        // The vector no longer mirrors what an instance holds. If the flag stayed set, an all-zero
        // set sent next would compare equal to these zeros and be dropped while the old taps went
        // on sounding.
        loadedSetHeard = false;
    }
}

void FadedFirFilter::SetImplementationMethod(Fir::Implementation const& implementation)
{
    first.SetImplementationMethod(implementation); // refuses before changing anything
    second.SetImplementationMethod(implementation);
}

// Goes past the comparison in SetCoefficients(), so a load always takes place. The delay line is
// carried over to the silent instance, and a later set can fade in with its history filled.
void FadedFirFilter::SetSilent()
{
    pendingCoefficients.Resize(GetNumCoefficients());
    std::fill(pendingCoefficients.begin(), pendingCoefficients.end(), 0.0);
    pending = true;
    changeMode = Immediateness::Immediate;
    update();
}

// ---- FadedBiquad ----

FadedBiquad::FadedBiquad() : FadedFilters<BiquadIPP>(Crossfade::DefaultCrossFadeType)
{
    // Gives the vector its final length, so later sets of six need no resizing. It does not count
    // as a loaded set, so the first one is always taken.
    pendingCoefficients.Resize(6);
}

FadedBiquad::~FadedBiquad() = default;

// ---- FadedCascade ----

FadedCascade::FadedCascade(unsigned long numSections) : FadedFilters<CascadeIPP>(Crossfade::DefaultCrossFadeType, 1ul)
{
    (void)CommonPatterns::cascades();
    (void)CommonPatterns::mute();
    (void)CommonPatterns::bypass();
    SetNumCascades(numSections);
}

FadedCascade::~FadedCascade() = default;

void FadedCascade::SetNumCascades(unsigned long n)
{
    first.SetNumCascades(n);
    second.SetNumCascades(n);
    // The zeros are placeholders for the new length and not a set to compare against, which is why
    // the flag falls with them.
    if (pendingCoefficients.Size() != 6 * n)
    {
        pendingCoefficients.Resize(6 * n);
        std::fill(pendingCoefficients.begin(), pendingCoefficients.end(), 0.0);
        loadedSetHeard = false;
    }
}

void FadedCascade::SetSilent()
{
    if (GetNumCascades() == 0)
        return;
    pendingCoefficients.Resize(6 * GetNumCascades());
    // Index 3 of each six is a0: with two sections, places 3 and 9 become 1. a0 is the divisor
    // that normalises a biquad, so it cannot be zero as the others are.
    for (unsigned long i = 0; i < pendingCoefficients.Size(); ++i)
        pendingCoefficients[i] = (i % 6 == 3) ? 1.0 : 0.0;
    pending = true;
    changeMode = Immediateness::Immediate;
    update();
}

void FadedCascade::SetCoefficients(CascadeCoefficients const& cascade, Immediateness const& immediateness)
{
    if (GetNumCascades() == 0)
        return;
    // The full representation (b0 b1 b2 a0 a1 a2 per section) is written straight into the
    // pending set: once that has its length, a new design allocates nothing (audio thread).
    unsigned long const n = cascade.GetNumCascades();
    if (holdsLoadedSet() && pendingCoefficients.Size() == 6 * n)
    {
        bool same = true;
        for (unsigned long i = 0; i < n && same; ++i)
        {
            BiquadCoefficients const& c = cascade.GetCascade(i);
            double const* const held = pendingCoefficients.Data() + 6 * i;
            // Exact comparison: a difference in the last bit already makes it a new design and
            // starts a change.
            same = held[0] == c.b0 && held[1] == c.b1 && held[2] == c.b2 && held[3] == c.a0 && held[4] == c.a1 &&
                   held[5] == c.a2;
        }
        if (same)
            return; // the set heard now (see FadedFilters::SetCoefficients)
    }
    pendingCoefficients.Resize(6 * n);
    for (unsigned long i = 0; i < n; ++i)
    {
        BiquadCoefficients const& s = cascade.GetCascade(i);
        double* const out = pendingCoefficients.Data() + 6 * i;
        out[0] = s.b0;
        out[1] = s.b1;
        out[2] = s.b2;
        out[3] = s.a0;
        out[4] = s.a1;
        out[5] = s.a2;
    }
    pending = true;
    changeMode = immediateness;
    if (!IsRamped(immediateness))
        update();
}

bool FadedCascade::ProcessMessage(OscMessage const& message, MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;
    if (message.GetPattern().StartsWith(CommonPatterns::cascades()))
    {
        CascadeCoefficients received;
        // Parsed into a local object first, so a malformed message leaves the filter as it was.
        if (!received.ProcessMessage(message, CascadeCoefficients::Representation::MaxMsp))
            return false;
        // Must precede the set, whose length has to fit both instances. Ten numbers make two
        // sections, which the full form below turns into 12 values.
        SetNumCascades(received.GetNumCascades());
        Vector<double> const values = received.GetAs64f(CascadeCoefficients::Representation::Full);
        FadedFilters<CascadeIPP>::SetCoefficients(VectorSpan<double const>(values),
                                                  flag.value == 1 ? Immediateness::Immediate : Immediateness::Ramped);
        return true;
    }
    // The OSC tags T and F are the booleans, i and h the 32-bit and 64-bit integers. A float, or
    // more than one argument, leaves mute and bypass unhandled. The count is tested first, so
    // argument 0 exists when its type is read.
    bool const oneBoolean = message.GetNumArguments() == 1 && std::string_view("TFih").find(message.GetArgument(0).GetType()) != std::string_view::npos;
    if (oneBoolean && message.PatternMatches(CommonPatterns::mute()))
    {
        MuteDsp(message.GetArgument(0).GetValueAsBool());
        return true;
    }
    if (oneBoolean && message.PatternMatches(CommonPatterns::bypass()))
    {
        BypassDsp(message.GetArgument(0).GetValueAsBool());
        return true;
    }
    return false;
}

OscBundle FadedCascade::getCurrentStateAsOscBundle() const
{
    OscBundle state;
    // Written in the same five-number form that ProcessMessage() accepts, so the bundle can be
    // sent back. A ramped set still waiting for its block is not in it yet.
    state.AddNewMessage(CommonPatterns::cascades(), GetAudibleOrIncoming().GetCoefficients().GetAsMaxMsp());
    return state;
}

// ---- FadedFirstOrder ----

FadedFirstOrder::FadedFirstOrder() : FadedFilters<FirstOrder>(Crossfade::DefaultCrossFadeType)
{
    pendingCoefficients.Resize(3);
}

FadedFirstOrder::~FadedFirstOrder() = default;

void FadedFirstOrder::SetCoefficients(double b0, double b1, double a1, Immediateness const& immediateness)
{
    // A local array is enough, as the base method copies the values before it returns, for a
    // ramped change too.
    double const values[3] = {b0, b1, a1};
    FadedFilters<FirstOrder>::SetCoefficients(VectorSpan<double const>(values, 3), immediateness);
}

} // namespace zsp
