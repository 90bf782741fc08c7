/*
 * Sizes, fills and steers the ring of a variable delay line, and ties it to the processor hooks
 * and OSC messages. A block is copied in at the write index, read back at the delay held by
 * m_ramp, and then the write index moves on. Delay changes from calls, messages or a new sample
 * rate go through SetDelayInSamples, which raises the maximum if needed and starts the glide. The
 * ring is enlarged either by sizeBufferFor, which may allocate and throw, or by RaiseMaxDelay,
 * which takes storage made beforehand and returns false on failure. Both keep m_size a power of
 * two and m_mask one below it, since every wrap is done by masking.
 */
#include "delays/ZspDelayLine.h"

#include "common/ZspExceptions.h"
#include "delays/ZspDelayPatterns.h"
#include "osc/ZspCommonPatterns.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <utility>

namespace zsp
{

namespace
{

// Room kept beyond the maximum delay: 50 ms plus one large block.
constexpr double kMarginMs = 50.0;
constexpr double kMarginSamples = 8193.0;
// The largest ring accepted; beyond it (or for a maximum that is not finite) the size is
// refused before any conversion or allocation is tried.
constexpr double kMaxBufferSize = 1099511627776.0; // 2^40

// N for a maximum of `maxDelayMs` at `samplerate`; 0 for a size refused.
std::uint64_t RequiredSizeOrZero(double maxDelayMs, double samplerate) noexcept
{
    // For 200 ms at 44100 Hz this is 250 ms, or 11025 samples, plus 8193, giving 19218; rounding
    // up to a power of two makes the ring 32768.
    double const k = std::trunc((maxDelayMs + kMarginMs) * 0.001 * samplerate) + kMarginSamples;
    // Written as a negated comparison so that a NaN, which compares false with everything, is
    // refused together with infinity and sizes that are too large.
    if (!(k <= kMaxBufferSize))
        return 0;
    return std::bit_ceil(k < 1.0 ? std::uint64_t{1} : static_cast<std::uint64_t>(k));
}

// The throwing form, for callers that may fail with an exception; RaiseMaxDelay is noexcept and
// has to use RequiredSizeOrZero, because a throw there would end the program.
std::uint64_t RequiredSize(double maxDelayMs, double samplerate)
{
    std::uint64_t const size = RequiredSizeOrZero(maxDelayMs, samplerate);
    if (size == 0)
        throw Exception(String("out of memory"), ZSP_HERE);
    return size;
}

// Reads argument 0 without checking that it exists, so callers test the format with
// CheckArgumentsFormat first.
double FirstArgument(OscMessage const& message) { return message.GetArgument(0).GetValueAsDouble(); }

} // namespace

// ---- keyword table ----

StringMap<Delay::InterpolationMode> const& Delay::getInterpolationModeMap()
{
    // Built on the first call and shared afterwards; the language runs this initialisation once
    // even if several threads arrive together. A mode added to the enum needs an entry here too,
    // or it can be neither found by name nor named.
    static StringMap<InterpolationMode> const map = [] {
        StringMap<InterpolationMode> m;
        m.Add(InterpolationMode::Nearest, {"nearest"});
        m.Add(InterpolationMode::Linear, {"linear", "lin"});
        m.Add(InterpolationMode::Lagrange3, {"lagrange3", "lagrange", "lagrange 3"});
        m.Add(InterpolationMode::Hermite3, {"hermite3", "hermite"});
        m.Add(InterpolationMode::Watte3, {"watte3", "watte"});
        m.Add(InterpolationMode::BSpline3, {"bspline3", "bspline"});
        m.Add(InterpolationMode::Parabolic, {"parabolic"});
        m.Add(InterpolationMode::Allpass, {"allpass"});
        m.Add(InterpolationMode::NearestXfade, {"nearestXfade"});
        return m;
    }();
    return map;
}

Delay::InterpolationMode Delay::GetInterpolationMode(String const& name)
{
    return getInterpolationModeMap().GetValueOrThrow(name, "invalid interpolation mode : ", __FILE__, __LINE__);
}

bool Delay::FindInterpolationMode(String const& name, InterpolationMode& value, BoundedText& why)
{
    return getInterpolationModeMap().Find(name, "invalid interpolation mode : ", value, why);
}

String Delay::GetInterpolationModeName(InterpolationMode const& mode)
{
    // Lower-casing changes what the table holds: "nearestXfade" is returned as "nearestxfade".
    return getInterpolationModeMap().GetPrimaryKey(mode).ToLowerCase();
}

String Delay::GetListOfInterpolationMode(String const& separator)
{
    return getInterpolationModeMap().GetUniqueListOfKeys(separator, true);
}

// ---- construction ----

Delay::Delay(Milliseconds maxDelay, InterpolationMode mode)
    : AudioProcessorWithOscInAudioInterrupt(1, 1), m_maxDelay(maxDelay.count()), m_mode(mode)
{
    // Only the guards exist at first. m_allocatedSize is still 0, so the first sizing counts as
    // growth, whatever the size, and creates and clears the ring.
    m_samples.Resize(2 * kGuard);
    if (m_maxDelay > 500.0)
        m_samples.Reserve(131072);
    SetMaxBlockSize(kDefaultMaxBlockSize);
    SetSamplerate(kDefaultSamplerate);
    // Margin so that a delay read at the maximum still finds whole blocks behind it.
    sizeBufferFor(m_maxDelay + 8192.0 * 1000.0 / samplerate);
    SetDelayInSamples(0.0, Immediateness::Immediate);
}

Delay::~Delay() = default;

// ---- settings ----

void Delay::sizeBufferFor(double maxDelayMs)
{
    // Throws before any member has changed. The maximum, size and mask are assigned only after the
    // storage has been obtained, so a failed request leaves the old ring in use.
    std::uint64_t const size = RequiredSize(maxDelayMs, samplerate);
    bool const grows = size > m_allocatedSize;
    if (grows)
    {
        m_samples.Reserve(2 * size + 16);
        m_samples.Resize(size + 2 * kGuard);
        m_allocatedSize = size;
    }
    m_maxDelay = maxDelayMs;
    m_size = size;
    m_mask = size - 1;
    // A smaller ring needs the index folded into its range: 20000 in a ring cut to 16384 becomes
    // 3616. In a larger ring the index is unchanged.
    m_writeIndex &= m_mask;
    // A grown ring holds samples in the wrong places: it restarts silent.
    if (grows)
        Clear();
}

void Delay::SetMaxDelay(Milliseconds maxDelay)
{
    if (!(maxDelay.count() >= 0.0))
        return;
    sizeBufferFor(maxDelay.count());
}

std::uint64_t Delay::RingSizeFor(Milliseconds maxDelay, double samplerate)
{
    // The same computation as in RaiseMaxDelay, so storage made from this result passes the size
    // test there, provided the rate and the maximum are the same.
    return RequiredSize(maxDelay.count(), samplerate);
}

// `ringSize` counts samples only; the eight guard floats are added here. The zeros matter, because
// layOutRing does not write the gap between the two moved parts when it fills separate storage.
Vector<float> Delay::MakeRingStorage(std::uint64_t ringSize)
{
    Vector<float> storage(static_cast<unsigned long>(ringSize + 2 * kGuard));
    std::fill(storage.begin(), storage.end(), 0.0f);
    return storage;
}

void Delay::layOutRing(float const* from, float* to, std::uint64_t size) const noexcept
{
    // The newest samples, before the write index, keep their places; the older ones, from the
    // write index to the end of the ring, move to the end of the larger ring (after them).
    std::uint64_t const w = m_writeIndex;
    // A sample at delay d sits at (w - d) masked, so only places reached by wrapping below 0
    // change. With m_size 8, w 3 and a new size of 16, places 3 to 7 move to 11 to 15 and 0 to 2
    // stay; delay 4, formerly at 7, is then found at 15.
    std::uint64_t const older = m_size - w;
    // In place, this move has to come before the fill below, which zeroes the old places of these
    // same samples.
    std::memmove(to + kGuard + size - older, from + kGuard + w, older * sizeof(float));
    if (to != from)
        std::memcpy(to + kGuard, from + kGuard, w * sizeof(float)); // the rest is zero already
    else
        std::fill(to + kGuard + w, to + kGuard + size - older, 0.0f);
}

bool Delay::RaiseMaxDelay(Milliseconds maxDelay, Vector<float>& storage, bool keepSignal) noexcept
{
    double const ms = maxDelay.count();
    // A maximum that is not higher counts as success with nothing done; a NaN also lands here and
    // returns false.
    if (!(ms > m_maxDelay))
        return !std::isnan(ms);
    std::uint64_t const size = RequiredSizeOrZero(ms, samplerate);
    if (size == 0)
        return false;
    if (size > m_allocatedSize)
    {
        if (storage.Size() < size + 2 * kGuard)
            return false;
        // layOutRing takes the old ring length from m_size, so it has to run before m_size is
        // updated below.
        if (keepSignal)
            layOutRing(m_samples.Data(), storage.Data(), size);
        m_samples.GetStorage().swap(storage.GetStorage());
        // The storage handed in may be larger than needed, and all of it that makes a power of two
        // is recorded. Storage for 65536 samples given for a ring of 32768 leaves m_allocatedSize
        // at 65536, so a later raise can be laid out in place.
        m_allocatedSize = std::bit_floor(static_cast<std::uint64_t>(m_samples.Size()) - 2 * kGuard);
    }
    else if (size > m_size)
    {
        if (keepSignal)
            layOutRing(m_samples.Data(), m_samples.Data(), size);
        else
            std::fill(m_samples.begin(), m_samples.end(), 0.0f);
    }
    m_maxDelay = ms;
    // Never shrinks the ring: samples are moved only towards a larger size, and a smaller mask
    // would lose track of those already written.
    m_size = std::max(size, m_size);
    m_mask = m_size - 1;
    if (!keepSignal)
        m_allpassState = 0.0f;
    return true;
}

void Delay::ExchangeSignalWith(Delay& other) noexcept
{
    // Size, allocated size and mask describe the storage and must change hands with it; a mask of
    // 65535 over a ring of 32768 samples would index past its end.
    std::swap(m_size, other.m_size);
    std::swap(m_allocatedSize, other.m_allocatedSize);
    std::swap(m_maxDelay, other.m_maxDelay);
    std::swap(m_writeIndex, other.m_writeIndex);
    std::swap(m_allpassState, other.m_allpassState);
    std::swap(m_mask, other.m_mask);
    std::swap(m_ramp, other.m_ramp);
    m_samples.GetStorage().swap(other.m_samples.GetStorage());
    m_rampValues.GetStorage().swap(other.m_rampValues.GetStorage());
}

void Delay::SetDelay(Milliseconds delay, Immediateness const& immediateness)
{
    // Ignores NaN as well as negative values, since both fail the comparison.
    if (!(delay.count() >= 0.0))
        return;
    SetDelayInSamples(delay.count() * 0.001 * samplerate, immediateness);
}

void Delay::SetDelayInSamples(double samples, Immediateness const& immediateness)
{
    if (!(samples >= 0.0))
        return;
    double const ms = samples * 1000.0 / samplerate;
    // Done before the glide starts, so that the ring can hold the target once it is read, and so
    // that a throw leaves the present delay untouched. At 48000 Hz a request for 48000 samples
    // raises a lower maximum to 1000 ms; if the storage has to grow, the line is cleared.
    if (ms > m_maxDelay)
        sizeBufferFor(ms);
    StartGlide(m_ramp, samples, immediateness == Immediateness::Immediate ? 0.0 : m_interpolationTime);
}

Delay::Milliseconds Delay::GetDelay() const noexcept
{
    return Milliseconds(m_ramp.GetTargetValue() * 1000.0 / samplerate);
}

void Delay::SetInterpolationTime(Milliseconds time) noexcept
{
    // Zero and NaN are ignored too, so an immediate change is requested through Immediateness, not
    // through a zero time.
    if (time.count() > 0.0)
        m_interpolationTime = time.count();
}

void Delay::StartGlide(Ramp& ramp, double target, double timeMs) noexcept
{
    // A delay at rest where it is asked to be stays: a glide to the length it holds would read
    // every sample at that one delay, per sample, for the whole glide (a DSP start or a rate set
    // again keeps every delay so).
    if (!ramp.IsRamping() && ramp.GetCurrentValue() == target && ramp.GetTargetValue() == target)
        return;
    ramp.Start(target, Milliseconds(timeMs));
    if (!ramp.IsRamping())
        ramp.SetValue(target, Immediateness::Immediate);
}

// ---- processing ----

void Delay::TapIn(float const* in, unsigned long n, int offset)
{
    float* const ring = data();
    // A negative offset wraps correctly: as an unsigned number it is taken modulo 2^64, which the
    // ring size divides. With a ring of 8, index 2 and offset -5, the sum masks to 5.
    std::uint64_t position = (m_writeIndex + static_cast<std::uint64_t>(static_cast<std::int64_t>(offset))) & m_mask;
    while (n != 0)
    {
        // Copies at most up to the end of the ring, then goes on from place 0: with a ring of 8,
        // position 6 and 5 samples, the runs are 2 and 3. A block longer than the ring overwrites
        // its own oldest samples.
        unsigned long const run = static_cast<unsigned long>(std::min<std::uint64_t>(m_size - position, n));
        std::memcpy(ring + position, in, run * sizeof(float));
        in += run;
        n -= run;
        position = (position + run) & m_mask;
    }
}

void Delay::Process(float* out, float const* in, unsigned long n)
{
    // The input is in the ring before any output is written, which is why `out` may be `in` and
    // why a delay of 0 can return the current block. The write index moves last because the read
    // counts its delays from the block's start.
    TapIn(in, n, 0);
    ReadWithRamp(out, n, m_ramp, m_mode, m_allpassState);
    AdvanceWriteIndex(n);
}

void Delay::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    if (IsChannelConnected(0))
        Process(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
    else
        Mute(outputs);
}

// ---- processor hooks ----

void Delay::setSamplerate(double newSamplerate)
{
    // The delay keeps its length in ms: the target at the rate it was set with.
    double const keptMs = m_ramp.GetTargetValue() * 1000.0 / m_ramp.GetSamplerate();
    // This call and SetDelay below convert with the member `samplerate`, not the argument, so the
    // member has to hold the new rate by now.
    sizeBufferFor(m_maxDelay);
    // Must follow the computation of keptMs, which needs the ramp's old rate: 4410 samples at
    // 44100 Hz are 100 ms, which SetDelay turns into 4800 samples at 48000 Hz.
    m_ramp.SetSamplerate(newSamplerate);
    SetDelay(Milliseconds(keptMs), Immediateness::Ramped);
}

void Delay::setMaxBlockSize(unsigned int newMaxBlockSize)
{
    // Keeps at least one entry, so the scratch that holds the delays of a glide is never empty.
    m_rampValues.Resize(std::max(newMaxBlockSize, 1u));
    sizeBufferFor(m_maxDelay);
}

void Delay::clearState()
{
    std::fill(m_samples.begin(), m_samples.end(), 0.0f);
    // The allpass reading feeds on its last output, so an old value left here would sound on into
    // the cleared line. The delay, its glide and the write index are not touched.
    m_allpassState = 0.0f;
}

// ---- OSC ----

bool Delay::ProcessMessage(OscMessage const& message, MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;

    // Every address that matches is applied; delay changes by message always glide.
    bool handled = false;
    if (message.PatternMatches(CommonPatterns::delay()) && message.CheckArgumentsFormat("n", true))
    {
        // A negative value changes nothing, yet the message still counts as handled.
        SetDelay(Milliseconds(FirstArgument(message)), Immediateness::Ramped);
        handled = true;
    }
    if (message.PatternMatches(DelayPatterns::delaySamples()) && message.CheckArgumentsFormat("n", true))
    {
        SetDelayInSamples(FirstArgument(message), Immediateness::Ramped);
        handled = true;
    }
    if (message.PatternMatches(CommonPatterns::length()) && message.CheckArgumentsFormat("n", true))
    {
        SetMaxDelay(Milliseconds(FirstArgument(message)));
        handled = true;
    }
    if (message.PatternMatches(DelayPatterns::interpolationMode()) && message.CheckArgumentsFormat("s", true))
    {
        // An unknown name throws out of this function, after any delay or length change matched
        // above has already been applied.
        SetInterpolationMode(GetInterpolationMode(message.GetArgument(0).GetValueAsString()));
        handled = true;
    }
    if (message.PatternMatches(DelayPatterns::interpolationTime()) && message.CheckArgumentsFormat("n", true))
    {
        SetInterpolationTime(Milliseconds(FirstArgument(message)));
        handled = true;
    }
    return handled;
}

OscBundle Delay::getCurrentStateAsOscBundle() const
{
    OscBundle state;
    state.AddNewMessage(CommonPatterns::delay(), GetDelay().count());
    // This is the maximum with the constructor's margin included: a line made for 200 ms at 44100
    // Hz reports about 385.76.
    state.AddNewMessage(CommonPatterns::length(), m_maxDelay);
    state.AddNewMessage(DelayPatterns::interpolationMode(), GetInterpolationModeAsString());
    state.AddNewMessage(DelayPatterns::interpolationTime(), m_interpolationTime);
    return state;
}

StringArray Delay::GetTextInfos() const
{
    std::ostringstream text;
    // Keeps the decimal point a point and the digits ungrouped, whatever the global locale is. The
    // stream's default of six significant digits applies, so 1234567 samples print as 1.23457e+06.
    text.imbue(std::locale::classic());
    double const samples = m_ramp.GetTargetValue();
    text << "current delay : " << samples << " samples = " << samples * 1000.0 / samplerate << " msec";
    StringArray lines;
    lines.PushBack(String(text.str()));
    return lines;
}

} // namespace zsp
