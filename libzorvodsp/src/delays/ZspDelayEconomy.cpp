/*
 * Keeps a delay line on cheap whole-sample reads while its delay stands still, and stacks such
 * lines into a multichannel processor. The setters put the requested mode back into the line. Each
 * Process call first runs applySwitchingRule, which may replace that mode with Nearest, and then
 * lets the line read the block. The line's own mode is therefore overwritten state, and
 * m_requestedMode is what it is restored from. The multichannel class forwards settings to its
 * channels and reports mode and interpolation time from channel 0.
 */
#include "delays/ZspDelayEconomy.h"

#include <locale>
#include <sstream>

namespace zsp
{

// ---- DelayEconomy ----

DelayEconomy::DelayEconomy(Milliseconds maxDelay, InterpolationMode mode)
    : AudioProcessorWithOscInAudioInterrupt(1, 1), m_requestedMode(mode), m_line(maxDelay, mode)
{
    // Makes sample rate and block size changes reach the line before the two hooks below run.
    addSubProcessor(m_line);
}

DelayEconomy::~DelayEconomy() = default;

void DelayEconomy::SwitchToNearestDelayValueWhenPossible(bool enable) noexcept
{
    m_switchToNearest = enable;
    // Switching off must undo a Nearest already written into the line, since applySwitchingRule
    // returns early from now on. Switching on takes effect at the next Process call.
    if (!enable)
        restoreRequestedMode();
}

void DelayEconomy::SetInterpolationMode(InterpolationMode const& mode) noexcept
{
    m_requestedMode = mode;
    restoreRequestedMode();
}

void DelayEconomy::SetDelay(Milliseconds delay, Immediateness const& immediateness)
{
    // The line's current sample rate does the conversion: 10 ms at 44100 Hz is 441 samples. A NaN
    // fails the comparison and is ignored too.
    if (delay.count() >= 0.0)
        m_line.SetDelayInSamples(delay.count() * 0.001 * m_line.GetSamplerate(), immediateness);
    restoreRequestedMode();
}

void DelayEconomy::SetDelayInSamples(double samples, Immediateness const& immediateness)
{
    m_line.SetDelayInSamples(samples, immediateness);
    // applySwitchingRule never leaves Nearest by itself, so without this a new glide would be read
    // in whole-sample steps.
    restoreRequestedMode();
}

void DelayEconomy::applySwitchingRule() noexcept
{
    if (!m_switchToNearest)
        return;
    // Decided at the start of a block: a block in which a glide ends is still interpolated.
    if (m_line.GetInterpolationMode() == InterpolationMode::NearestXfade || !m_line.IsGliding())
        m_line.SetInterpolationMode(InterpolationMode::Nearest);
}

void DelayEconomy::Process(float* out, float const* in, unsigned long n)
{
    applySwitchingRule();
    m_line.Process(out, in, n);
}

void DelayEconomy::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    // Comes before the connection test, so the reported mode is up to date even after a block that
    // is only muted.
    applySwitchingRule();
    if (m_line.IsChannelConnected(0))
        m_line.Process(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
    else
        m_line.Mute(outputs);
}

void DelayEconomy::setSamplerate(double) { restoreRequestedMode(); }

void DelayEconomy::setMaxBlockSize(unsigned int) { restoreRequestedMode(); }

// ---- MultiDelayEconomy ----

MultiDelayEconomy::MultiDelayEconomy(unsigned int numChannels, Milliseconds maxDelay)
    : MultichannelProcessor<DelayEconomy>(numChannels)
{
    // The maximum is not stored: it reaches the channels present now, while one added later keeps
    // the default length from createNewProcessor.
    if (maxDelay.count() >= 0.0)
        for (DelayEconomy* channel : processors)
            channel->SetMaxDelay(maxDelay);
}

MultiDelayEconomy::~MultiDelayEconomy() = default;

DelayEconomy* MultiDelayEconomy::createNewProcessor()
{
    return new DelayEconomy(Delay::DefaultDelayLineLength, Delay::DefaultInterpolationMode);
}

void MultiDelayEconomy::SetInterpolationMode(InterpolationMode const& mode) noexcept
{
    for (DelayEconomy* channel : processors)
        channel->SetInterpolationMode(mode);
}

void MultiDelayEconomy::SetInterpolationMode(String const& name)
{
    SetInterpolationMode(Delay::GetInterpolationMode(name));
}

String MultiDelayEconomy::GetInterpolationModeAsString() const
{
    if (processors.IsEmpty())
        return String();
    return Delay::GetInterpolationModeName(processors[0]->GetInterpolationMode());
}

MultiDelayEconomy::Milliseconds MultiDelayEconomy::GetInterpolationTime() const noexcept
{
    return processors.IsEmpty() ? Delay::DefaultInterpolationTime : processors[0]->GetInterpolationTime();
}

void MultiDelayEconomy::SetInterpolationTime(Milliseconds time) noexcept
{
    // Checked here because DelayEconomy::SetInterpolationTime passes its value to the line
    // unchecked.
    if (time.count() > 0.0)
        for (DelayEconomy* channel : processors)
            channel->SetInterpolationTime(time);
}

void MultiDelayEconomy::SetDelay(unsigned int channel, Milliseconds delay, Immediateness const& immediateness)
{
    processors[channel]->SetDelay(delay, immediateness);
}

void MultiDelayEconomy::SetDelayInSamples(unsigned int channel, double samples, Immediateness const& immediateness)
{
    processors[channel]->SetDelayInSamples(samples, immediateness);
}

Vector<double> MultiDelayEconomy::GetDelays() const
{
    Vector<double> delays;
    delays.Reserve(processors.Size());
    for (DelayEconomy const* channel : processors)
        delays.PushBack(channel->GetDelay().count());
    return delays;
}

void MultiDelayEconomy::SwitchToNearestDelayValueWhenPossible(bool enable) noexcept
{
    for (DelayEconomy* channel : processors)
        channel->SwitchToNearestDelayValueWhenPossible(enable);
}

StringArray MultiDelayEconomy::GetTextInfos() const
{
    std::ostringstream delays;
    // Keeps a decimal point and no digit grouping whatever the global locale is.
    delays.imbue(std::locale::classic());
    delays << "current delays [samples] : ";
    for (DelayEconomy const* channel : processors)
        delays << channel->GetDelayInSamples() << " ";
    StringArray lines;
    lines.PushBack("current interpolation mode : " + GetInterpolationModeAsString());
    lines.PushBack(String(delays.str()));
    return lines;
}

String MultiDelayEconomy::GetInletDescription(int index, PatchCordType const& cord) const
{
    if (cord.value != PatchCordType::kOneCordPerChannel)
        return MultichannelProcessor<DelayEconomy>::GetInletDescription(index, cord);
    // Labels count from 1, so index 1 gives "in tap #2"; an index outside the channels gives an
    // empty text.
    if (index >= 0 && static_cast<unsigned int>(index) < GetNumChannels())
        return "in tap #" + String(index + 1);
    return String();
}

String MultiDelayEconomy::GetOutletDescription(int index, PatchCordType const& cord) const
{
    if (cord.value == PatchCordType::kMultichannelCord)
        return MultichannelProcessor<DelayEconomy>::GetOutletDescription(index, cord);
    // What is not a channel's tap falls through to "dumpout", unknown cord types included: with 3
    // channels, index 3 gets it.
    if (cord.value == PatchCordType::kOneCordPerChannel && index >= 0 &&
        static_cast<unsigned int>(index) < GetNumChannels())
        return "out tap #" + String(index + 1);
    return String("dumpout");
}

} // namespace zsp
