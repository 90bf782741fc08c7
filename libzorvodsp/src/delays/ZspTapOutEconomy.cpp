/*
 * Reads a delay line at whole samples whenever that is enough, and interpolates while a delay
 * glides. TapOutEconomy keeps the requested mode beside the current one held by its TapOut:
 * changes of mode, delay, rate or block size bring the requested mode back, and the next Process
 * decides whether Nearest will do. MultiTapOutEconomy owns one line and its taps; for a block it
 * writes the input, lets the connected taps read, and moves the write index last.
 */
#include "delays/ZspTapOutEconomy.h"

#include "delays/ZspMultiTapOut.h"

#include <algorithm>

namespace zsp
{

// ---- TapOutEconomy ----

void TapOutEconomy::SwitchToNearestDelayValueWhenPossible(bool enable) noexcept
{
    // Switching on takes effect at the next Process, while switching off restores the requested
    // mode at once.
    m_switchToNearest = enable;
    if (!enable)
        restoreRequestedMode();
}

void TapOutEconomy::SetInterpolationMode(InterpolationMode const& mode) noexcept
{
    m_requestedMode = mode;
    restoreRequestedMode();
}

void TapOutEconomy::SetDelay(Milliseconds delay, Immediateness const& immediateness)
{
    m_tap.SetDelay(delay, immediateness);
    // Process can only change the mode to Nearest, so it has to be undone here. Otherwise a tap
    // that had settled would step through its next glide in whole samples.
    restoreRequestedMode();
}

void TapOutEconomy::SetSamplerate(double samplerate)
{
    m_tap.SetSamplerate(samplerate);
    restoreRequestedMode();
}

// NearestXfade gives way to Nearest even during a glide; the other modes wait until the glide is
// over. A settled delay of 10.3 samples is then read at 10.
void TapOutEconomy::Process(float* out, unsigned long n)
{
    // Decided at the start of a block: a block in which a glide ends is still interpolated.
    if (m_switchToNearest &&
        (m_tap.GetInterpolationMode() == InterpolationMode::NearestXfade || !m_tap.IsGliding()))
        m_tap.SetInterpolationMode(InterpolationMode::Nearest);
    m_tap.Process(out, n);
}

// ---- MultiTapOutEconomy ----

MultiTapOutEconomy::MultiTapOutEconomy(unsigned int numTaps, Milliseconds maxDelay)
    : AudioProcessorWithOscInAudioInterrupt(1, numTaps), m_line(maxDelay, Delay::DefaultInterpolationMode)
{
    m_taps.Reserve(numTaps);
    for (unsigned int i = 0; i < numTaps; ++i)
        m_taps.PushBack(new TapOutEconomy(m_line));
    addSubProcessor(m_line);
}

MultiTapOutEconomy::~MultiTapOutEconomy() = default;

void MultiTapOutEconomy::SetNumDelays(unsigned int numTaps)
{
    unsigned long const current = m_taps.Size();
    if (numTaps > current)
    {
        // Without a tap 0 the new taps keep the defaults of a new tap.
        bool const model = current != 0;
        // This is tap 0's current mode, not its requested one. If tap 0 has settled and reads with
        // Nearest, the new taps get Nearest as their requested mode.
        InterpolationMode const mode = model ? m_taps[0]->GetInterpolationMode() : InterpolationMode::Nearest;
        Milliseconds const time = model ? m_taps[0]->GetInterpolationTime() : Delay::DefaultInterpolationTime;
        m_taps.Reserve(numTaps);
        for (unsigned long i = current; i < numTaps; ++i)
        {
            TapOutEconomy* const tap = new TapOutEconomy(m_line);
            m_taps.PushBack(tap);
            // A new tap assumes 44100 Hz, so it needs the processor's rate before delays in
            // milliseconds are set on it.
            tap->SetSamplerate(samplerate);
            tap->SetInterpolationMode(mode);
            tap->SetInterpolationTime(time);
        }
    }
    else
    {
        // Taps are removed from the end, so the remaining ones keep their indices and delays.
        while (m_taps.Size() > numTaps)
            m_taps.DeleteAndRemove(m_taps.Size() - 1);
    }
    SetNumOutputs(numTaps);
}

void MultiTapOutEconomy::SetInterpolationMode(InterpolationMode const& mode) noexcept
{
    // The line keeps the mode for GetInterpolationModeAsString, which goes on naming it after the
    // taps have switched to Nearest.
    m_line.SetInterpolationMode(mode);
    for (TapOutEconomy* tap : m_taps)
        tap->SetInterpolationMode(mode);
}

void MultiTapOutEconomy::SetInterpolationTime(Milliseconds time) noexcept
{
    m_line.SetInterpolationTime(time);
    for (TapOutEconomy* tap : m_taps)
        tap->SetInterpolationTime(time);
}

void MultiTapOutEconomy::SetDelay(unsigned int tap, Milliseconds delay, Immediateness const& immediateness)
{
    m_taps[tap]->SetDelay(delay, immediateness);
}

void MultiTapOutEconomy::SetDelayInSamples(unsigned int tap, double samples, Immediateness const& immediateness)
{
    // The tap's own rate is used because TapOut::SetDelay multiplies by it again: 2 samples at
    // 44100 Hz become about 0.0454 ms and then 2 samples once more. Not-a-number fails the
    // comparison and is treated like a negative delay.
    TapOutEconomy& reader = *m_taps[tap];
    // A negative delay leaves the delay alone but still brings the requested mode back.
    double const ms = samples >= 0.0 ? samples * 1000.0 / reader.GetTap().GetSamplerate() : -1.0;
    reader.SetDelay(Milliseconds(ms), immediateness);
}

Vector<double> MultiTapOutEconomy::GetDelays() const
{
    Vector<double> delays;
    delays.Reserve(m_taps.Size());
    for (TapOutEconomy const* tap : m_taps)
        delays.PushBack(tap->GetDelay().count());
    return delays;
}

void MultiTapOutEconomy::SwitchToNearestDelayValueWhenPossible(bool enable) noexcept
{
    for (TapOutEconomy* tap : m_taps)
        tap->SwitchToNearestDelayValueWhenPossible(enable);
}

void MultiTapOutEconomy::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    Process(outputs, inputs.GetChannel(0), inputs.GetNumSamples());
}

void MultiTapOutEconomy::Process(AudioBufferBase<float>& outputs, float const* in, unsigned long n)
{
    if (!IsInletActive(0))
    {
        Mute(outputs);
        return;
    }
    // Written before the taps read, so that a delay of 0 returns the current block.
    m_line.TapIn(in, n, 0);
    // The smaller count keeps the loop inside both the taps and the output channels.
    unsigned int const count = std::min<unsigned int>(GetNumTaps(), outputs.GetNumChannels());
    for (unsigned int i = 0; i < count; ++i)
        if (IsOutletConnected(i))
            m_taps[i]->Process(outputs.GetChannel(i), n);
    // Moved after the last read, because the taps measure their delays from the index at the start
    // of the block.
    m_line.AdvanceWriteIndex(n);
}

String MultiTapOutEconomy::GetOutletDescription(int index, PatchCordType const& cord) const
{
    return TapOutletDescription(index, cord, GetNumTaps());
}

void MultiTapOutEconomy::setSamplerate(double newSamplerate)
{
    for (TapOutEconomy* tap : m_taps)
        tap->SetSamplerate(newSamplerate);
}

void MultiTapOutEconomy::setMaxBlockSize(unsigned int newMaxBlockSize)
{
    // The taps do not use the size; the call brings their requested mode back.
    for (TapOutEconomy* tap : m_taps)
        tap->SetMaxBlockSize(newMaxBlockSize);
}

void MultiTapOutEconomy::clearState()
{
    // Resets the taps' allpass state; their delays, glides and modes stay as they are.
    for (TapOutEconomy* tap : m_taps)
        tap->Clear();
}

} // namespace zsp
