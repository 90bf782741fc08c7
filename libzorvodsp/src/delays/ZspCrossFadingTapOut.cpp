/*
 * Blends two readers of one delay line so that a tap can take a new delay without gliding. A
 * requested change is only stored at first; update() applies it, handing the delay to the idle
 * reader and then either starting a fade or switching over. ProcessBlock splits each block by
 * m_fadeSamplesLeft into a blended part and a part read from the active reader, while
 * prepareFixedBlock and finishFadeBlock do the same job for an owner that reads the line itself.
 * Fade weights and scratch samples live in a Workspace that several taps may use in turn, so a tap
 * must take back its end phases before the next one prepares. The multi-tap class writes the line,
 * runs its taps, and only then advances the write index.
 */
#include "delays/ZspCrossFadingTapOut.h"

#include "math/ZspArray.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zsp
{

namespace
{

constexpr float kHalfPiFloat = 1.5707964f;
// Fade lengths are kept far below the range where a double stops counting whole samples.
constexpr double kLongestFade = 4503599627370496.0; // 2^52

} // namespace

// ---- fade weights ----

void CrossFadingTapOut::FadeWeights::SetCapacity(unsigned long samples)
{
    for (Held& held : m_held)
    {
        held.a.Resize(std::max<unsigned long>(samples, 1));
        held.b.Resize(std::max<unsigned long>(samples, 1));
        // Resizing may disturb the stored weights, so a zero length stops Prepare from matching
        // them with a later request.
        held.length = 0;
    }
}

void CrossFadingTapOut::FadeWeights::Prepare(FadeLaw law, float fadeA, float fadeB, float incrementA,
                                             float incrementB, unsigned long n) noexcept
{
    // Comparing bits, not float values, means weights are reused only when computing them again
    // would give the very same result; 0.0 and -0.0 count as different keys.
    std::uint32_t const key[5] = {static_cast<std::uint32_t>(law), std::bit_cast<std::uint32_t>(fadeA),
                                  std::bit_cast<std::uint32_t>(fadeB), std::bit_cast<std::uint32_t>(incrementA),
                                  std::bit_cast<std::uint32_t>(incrementB)};
    // The entry used last is tried first, then the other one. Two groups of taps fading in
    // opposite directions thus each keep an entry, instead of overwriting each other on every
    // block.
    for (unsigned int h : {m_last, 1u - m_last})
        if (n == m_held[h].length && std::equal(key, key + 5, m_held[h].key))
        {
            m_last = h;
            return;
        }
    // Into the one used longer ago.
    m_last = 1u - m_last;
    Held& held = m_held[m_last];
    float* const a = held.a.Data();
    float* const b = held.b.Data();
    // The weights of the fade laws, phase by phase as the tap steps them.
    for (unsigned long i = 0; i < n; ++i)
    {
        switch (law)
        {
        case FadeLaw::Linear:
            a[i] = fadeA;
            b[i] = fadeB;
            break;
        case FadeLaw::SquareCosine:
        {
            float const ca = std::cos(fadeA);
            float const sb = std::sin(fadeB);
            a[i] = ca * ca;
            b[i] = sb * sb;
            break;
        }
        default:
            a[i] = std::cos(fadeA);
            b[i] = std::sin(fadeB);
            break;
        }
        // Stepping by repeated addition, rather than start + i * increment, makes the weights
        // independent of how a fade is cut up: 64 samples in one stretch or in two of 32 pass
        // through the same phases, bit for bit.
        fadeA += incrementA;
        fadeB += incrementB;
    }
    // These are the phases of sample n, one past the last weight, so the next stretch starts from
    // them directly.
    held.endA = fadeA;
    held.endB = fadeB;
    std::copy(key, key + 5, held.key);
    held.length = n;
}

// ---- CrossFadingTapOut ----

void CrossFadingTapOut::Workspace::SetCapacity(unsigned long samples)
{
    weights.SetCapacity(samples);
    a.Resize(std::max<unsigned long>(samples, 1));
    b.Resize(std::max<unsigned long>(samples, 1));
}

CrossFadingTapOut::CrossFadingTapOut(Delay& line, Workspace* shared)
    : m_readerA(line), m_readerB(line), m_workspace(shared != nullptr ? shared : &m_ownWorkspace)
{
    // With a shared workspace the tap's own one stays unsized, which keeps the tap small.
    if (shared == nullptr)
        m_ownWorkspace.SetCapacity(m_maxBlockSize);
    m_readerA.SetInterpolationMode(InterpolationMode::Linear);
    m_readerB.SetInterpolationMode(InterpolationMode::Linear);
}

std::int64_t CrossFadingTapOut::GetFadeLength() const noexcept
{
    // For example, 50 ms at 44100 Hz is 2205 samples; with blocks of 512 that is 4.3 blocks,
    // rounded up to 5, so 2560 samples.
    double samples = std::ceil(m_crossFadeTime * 0.001 * m_samplerate);
    // Written as a negated comparison so that NaN ends up at 1 as well, along with zero and
    // negative times.
    if (!(samples >= 1.0))
        samples = 1.0;
    // Without this bound a huge or infinite time would overflow the cast to int64 below.
    samples = std::min(samples, kLongestFade);
    double const block = static_cast<double>(std::max(m_maxBlockSize, 1u));
    return static_cast<std::int64_t>(std::ceil(samples / block) * block);
}

void CrossFadingTapOut::SetDelayInSamples(double samples, Immediateness const& immediateness)
{
    // There is one slot for a pending change, so a second call before update() replaces the first.
    m_pendingTarget = samples;
    m_changeImmediateness = immediateness;
    m_changePending = true;
    if (immediateness == Immediateness::Immediate)
        update();
}

void CrossFadingTapOut::handOver(TapOut& from, TapOut& to)
{
    // The incoming reader continues with the settings of the outgoing one, so that only the delay
    // differs between them. It takes that delay at once, because a glide here would be heard
    // during the fade.
    to.SetInterpolationMode(from.GetInterpolationMode());
    to.SetInterpolationTime(from.GetInterpolationTime());
    to.SetAllpassState(from.GetAllpassState());
    if (m_pendingTarget >= 0.0)
        to.SetDelay(Milliseconds(m_pendingTarget * 1000.0 / to.GetSamplerate()), Immediateness::Immediate);
    m_changePending = false;
}

void CrossFadingTapOut::startFade(bool towardsB) noexcept
{
    std::int64_t const length = GetFadeLength();
    m_fadeSamplesLeft = length;
    float const samples = static_cast<float>(length);
    // Fixed for the whole fade: m_fadeA and m_fadeB are weights under one law and phases under the
    // others, so a law set midway must not reinterpret them.
    m_runningLaw = m_fadeLaw;
    if (m_fadeLaw == FadeLaw::Linear)
    {
        float const step = 1.0f / samples;
        m_fadeA = towardsB ? 1.0f : 0.0f;
        m_fadeB = towardsB ? 0.0f : 1.0f;
        m_incrementA = towardsB ? -step : step;
        m_incrementB = towardsB ? step : -step;
    }
    else
    {
        // One phase per reader, both moving together: cos of it weighs A, sin of it weighs B.
        float const step = kHalfPiFloat / samples;
        // Towards A the phase runs down from a quarter turn, where the cosine is near 0 and the
        // sine is 1, so the fade begins with B alone.
        m_fadeA = m_fadeB = towardsB ? 0.0f : kHalfPiFloat;
        m_incrementA = m_incrementB = towardsB ? step : -step;
    }
}

bool CrossFadingTapOut::changesNothing() const noexcept
{
    // The delay the idle reader would take (handOver's conversion to ms and back), and the one
    // the active reader holds, at rest. A fade between them would mix two copies of one signal,
    // which an equal-power law swells by up to 3 dB.
    if (m_fadeSamplesLeft > 0 || m_pendingTarget < 0.0)
        return false;
    TapOut const& active = isBActive() ? m_readerB : m_readerA;
    TapOut const& idle = isBActive() ? m_readerA : m_readerB;
    // The round trip through milliseconds can move the value by a rounding step. The exact
    // comparison below therefore uses the converted delay, not the target as given.
    double const taken = m_pendingTarget * 1000.0 / idle.GetSamplerate() * 0.001 * idle.GetSamplerate();
    return !active.GetRamp().IsRamping() && active.GetRamp().GetCurrentValue() == taken &&
           idle.GetSamplerate() == active.GetSamplerate();
}

void CrossFadingTapOut::update()
{
    if (!m_changePending)
        return;
    // A change to the delay the tap reads at is no change: neither a fade nor a switch.
    if (changesNothing())
    {
        m_changePending = false;
        return;
    }
    if (m_changeImmediateness == Immediateness::Ramped && m_crossFadeTime > 0.0)
    {
        switch (m_state)
        {
        case State::AActive:
            handOver(m_readerA, m_readerB);
            startFade(true);
            m_state = State::FadingAToB;
            break;
        case State::BActive:
            handOver(m_readerB, m_readerA);
            startFade(false);
            m_state = State::FadingBToA;
            break;
        // m_changePending stays set here, so every following block tries again until the state has
        // settled.
        default: break; // waits for the running fade to end
        }
        return;
    }
    // A switch at once. A running fade goes on to its end.
    if (m_state == State::AActive || m_state == State::FadingAToB)
    {
        handOver(m_readerA, m_readerB);
        m_state = State::BActive;
    }
    else
    {
        handOver(m_readerB, m_readerA);
        m_state = State::AActive;
    }
}

void CrossFadingTapOut::endFadeIfOver() noexcept
{
    if (m_fadeSamplesLeft != 0)
        return;
    if (m_state == State::FadingAToB)
        m_state = State::BActive;
    else if (m_state == State::FadingBToA)
        m_state = State::AActive;
}

// Moves the phases on but leaves m_fadeSamplesLeft to the caller, which must not ask for more
// samples than are left, or the phases would run past the end of the fade.
void CrossFadingTapOut::ProcessFading(float* out, unsigned long n, bool adding, unsigned long offset)
{
    FadeWeights& weights = m_workspace->weights;
    // Each stretch must fit both the scratch buffers and the weights; the lower bound of 1 keeps
    // the loop moving.
    unsigned long const chunk =
        std::max<unsigned long>(std::min(m_workspace->a.Size(), weights.GetCapacity()), 1);
    for (unsigned long done = 0; done < n;)
    {
        unsigned long const m = std::min(chunk, n - done);
        float* const a = m_workspace->a.Data();
        float* const b = m_workspace->b.Data();
        m_readerA.Process(a, m, offset + done);
        m_readerB.Process(b, m, offset + done);
        weights.Prepare(m_runningLaw, m_fadeA, m_fadeB, m_incrementA, m_incrementB, m);
        float const* const wa = weights.A();
        float const* const wb = weights.B();
        float* const o = out + done;
        if (adding)
            for (unsigned long i = 0; i < m; ++i)
                o[i] = o[i] + (wa[i] * a[i] + wb[i] * b[i]);
        else
            for (unsigned long i = 0; i < m; ++i)
                o[i] = wa[i] * a[i] + wb[i] * b[i];
        // Taken before returning, since another tap sharing the workspace may prepare its own
        // weights next.
        m_fadeA = weights.EndA();
        m_fadeB = weights.EndB();
        done += m;
    }
}

void CrossFadingTapOut::readActive(float* out, unsigned long n, bool adding, unsigned long offset)
{
    TapOut& reader = isBActive() ? m_readerB : m_readerA;
    if (!adding)
    {
        reader.Process(out, n, offset);
        return;
    }
    // The fade's buffer can serve again here, because ProcessFading has already mixed its samples
    // into out.
    float* const scratch = m_workspace->a.Data();
    unsigned long const chunk = std::max<unsigned long>(m_workspace->a.Size(), 1);
    for (unsigned long done = 0; done < n;)
    {
        unsigned long const m = std::min(chunk, n - done);
        reader.Process(scratch, m, offset + done);
        Array::Add(out + done, scratch, m);
        done += m;
    }
}

void CrossFadingTapOut::ProcessBlock(float* out, unsigned long n, bool adding)
{
    update();
    std::int64_t const block = static_cast<std::int64_t>(n);
    if (m_fadeSamplesLeft >= block)
    {
        ProcessFading(out, n, adding);
        m_fadeSamplesLeft -= block;
        endFadeIfOver();
    }
    else if (m_fadeSamplesLeft > 0)
    {
        // The fade ends inside the block: the rest comes from the reader faded in.
        unsigned long const fading = static_cast<unsigned long>(m_fadeSamplesLeft);
        ProcessFading(out, fading, adding);
        m_fadeSamplesLeft = 0;
        endFadeIfOver();
        readActive(out + fading, n - fading, adding, fading);
    }
    else
    {
        readActive(out, n, adding, 0);
    }
}

bool CrossFadingTapOut::prepareFixedBlock(unsigned long n, FixedBlock& block)
{
    // A false return below does not undo this. ProcessBlock can follow for the same block, and its
    // own update() will not apply the change twice.
    update();
    if (m_fadeSamplesLeft <= 0)
    {
        TapOut& reader = isBActive() ? m_readerB : m_readerA;
        if (reader.GetRamp().IsRamping())
            return false;
        block = FixedBlock{reader.GetRamp().GetCurrentValue(), 0.0, reader.GetInterpolationMode(), nullptr, nullptr,
                           &reader.GetWeightCache(), nullptr};
        return true;
    }
    // A fade read as ProcessFading reads it: the whole block in one stretch of weights.
    FadeWeights& weights = m_workspace->weights;
    // Refused when the fade ends inside the block, when the block would need several stretches, or
    // when the readers glide or differ in mode, since a FixedBlock holds one delay per reader and
    // a single mode.
    if (m_fadeSamplesLeft < static_cast<std::int64_t>(n) || n > weights.GetCapacity() || n > m_workspace->a.Size() ||
        m_readerA.GetRamp().IsRamping() || m_readerB.GetRamp().IsRamping() ||
        m_readerA.GetInterpolationMode() != m_readerB.GetInterpolationMode())
        return false;
    // The tap's phases stay where they are until finishFadeBlock, so ProcessBlock can still render
    // this block if the owner does not read it.
    weights.Prepare(m_runningLaw, m_fadeA, m_fadeB, m_incrementA, m_incrementB, n);
    block = FixedBlock{m_readerA.GetRamp().GetCurrentValue(), m_readerB.GetRamp().GetCurrentValue(),
                       m_readerA.GetInterpolationMode(), weights.A(), weights.B(), &m_readerA.GetWeightCache(),
                       &m_readerB.GetWeightCache()};
    return true;
}

void CrossFadingTapOut::finishFadeBlock(unsigned long n) noexcept
{
    // Reads the entry prepared last, so any Prepare on this workspace since prepareFixedBlock
    // could give this tap another fade's phases.
    FadeWeights const& weights = m_workspace->weights;
    m_fadeA = weights.EndA();
    m_fadeB = weights.EndB();
    m_fadeSamplesLeft -= static_cast<std::int64_t>(n);
    endFadeIfOver();
}

void CrossFadingTapOut::SetInterpolationMode(InterpolationMode const& mode) noexcept
{
    m_readerA.SetInterpolationMode(mode);
    m_readerB.SetInterpolationMode(mode);
}

void CrossFadingTapOut::SetSamplerate(double samplerate)
{
    // A running fade keeps the length and steps it started with; the next one is measured at the
    // new rate.
    m_samplerate = samplerate;
    m_readerA.SetSamplerate(samplerate);
    m_readerB.SetSamplerate(samplerate);
}

void CrossFadingTapOut::SetMaxBlockSize(unsigned int maxBlockSize)
{
    // A shared workspace is left alone, as resizing it here would drop weights that other taps may
    // reuse.
    if (m_workspace == &m_ownWorkspace)
        m_ownWorkspace.SetCapacity(maxBlockSize);
    m_maxBlockSize = maxBlockSize;
}

void CrossFadingTapOut::Clear() noexcept
{
    m_readerA.Clear();
    m_readerB.Clear();
}

// ---- MultiCrossFadingTapOut ----

MultiCrossFadingTapOut::MultiCrossFadingTapOut(unsigned int numTaps)
    : AudioProcessorWithOscInAudioInterrupt(1, numTaps),
      m_line(Delay::DefaultDelayLineLength, Delay::DefaultInterpolationMode)
{
    m_taps.Reserve(numTaps);
    m_workspace.SetCapacity(512);
    for (unsigned int i = 0; i < numTaps; ++i)
        m_taps.PushBack(new CrossFadingTapOut(m_line, &m_workspace));
    addSubProcessor(m_line);
}

// m_line is declared before m_taps and so is destroyed after them, which keeps the readers' line
// alive as long as they are.
MultiCrossFadingTapOut::~MultiCrossFadingTapOut() = default;

void MultiCrossFadingTapOut::ShareWorkspace(CrossFadingTapOut::Workspace* shared) noexcept
{
    for (CrossFadingTapOut* tap : m_taps)
        tap->UseWorkspace(shared != nullptr ? shared : &m_workspace);
}

void MultiCrossFadingTapOut::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    if (!IsInletActive(0))
    {
        Mute(outputs);
        return;
    }
    unsigned long const n = inputs.GetNumSamples();
    // Written before the taps read, so that a delay of 0 gives the current block. Advancing comes
    // last because all taps read relative to the same write index.
    m_line.TapIn(inputs.GetChannel(0), n, 0);
    unsigned int const count = std::min<unsigned int>(GetNumTaps(), outputs.GetNumChannels());
    for (unsigned int i = 0; i < count; ++i)
        m_taps[i]->ProcessBlock(outputs.GetChannel(i), n, false);
    m_line.AdvanceWriteIndex(n);
}

void MultiCrossFadingTapOut::setSamplerate(double newSamplerate)
{
    for (CrossFadingTapOut* tap : m_taps)
        tap->SetSamplerate(newSamplerate);
}

void MultiCrossFadingTapOut::setMaxBlockSize(unsigned int newMaxBlockSize)
{
    // Drops the stored weights, but running fades carry on, since each tap holds its own phases.
    m_workspace.SetCapacity(newMaxBlockSize);
    for (CrossFadingTapOut* tap : m_taps)
        tap->SetMaxBlockSize(newMaxBlockSize);
}

void MultiCrossFadingTapOut::clearState()
{
    for (CrossFadingTapOut* tap : m_taps)
        tap->Clear();
}

} // namespace zsp
