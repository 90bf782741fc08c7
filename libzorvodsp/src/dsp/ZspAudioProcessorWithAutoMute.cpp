/*
 * Tracks which inlets and outlets have cords and decides for each block which inlets are worth
 * rendering. At the start of a block, aboutToProcess lets the analyzer measure silence, takes
 * pending wake requests and then moves each inlet between three states: active, settling on its
 * silence, and resting. Only a resting inlet is skipped; signal ends the rest at once, and a wake
 * restarts the settling count. The result stands in `rendered`, which the activity queries read
 * while `holding` is set; otherwise they read the analyzer's flags. A processor that follows a
 * parent leaves all this to the parent's block, which therefore has to come first.
 */
#include "dsp/ZspAudioProcessorWithAutoMute.h"

#include <algorithm>

namespace zsp
{

AudioProcessorWithAutoMute::AudioProcessorWithAutoMute(unsigned int numInputs_, unsigned int numOutputs_)
    : AudioProcessorBase(numInputs_, numOutputs_), analyzer(numInputs_, numOutputs_)
{
    settledSamples.Resize(numInputs_);
    rendered.Resize(numInputs_);
    rendered.SetAll(true);
    resting.Resize(numInputs_);
    resting.SetAll(false);
    sizeWakeRequests(numInputs_);
}

// Replaces the whole array, since atomics can be neither copied nor moved, so pending requests for
// single inlets are dropped. The count is written last: if the allocation throws, the old array
// and its count still match.
void AudioProcessorWithAutoMute::sizeWakeRequests(unsigned long count)
{
    wakeRequests = std::make_unique<std::atomic<std::uint8_t>[]>(count);
    for (unsigned long i = 0; i < count; ++i)
        wakeRequests[i].store(0, std::memory_order_relaxed);
    numWakeRequests = count;
}

AudioProcessorWithAutoMute::~AudioProcessorWithAutoMute() = default;

// A null pointer leaves the flags as they were. Counts of zero or below mean unconnected.
void AudioProcessorWithAutoMute::SetInletsAndOutletsStatus(short const* counts, bool multichannel)
{
    if (counts == nullptr)
        return;
    VectorBoolean& inlets = analyzer.GetInletConnections();
    VectorBoolean& outlets = analyzer.GetOutletConnections();
    unsigned long const numInlets = inlets.Size();
    unsigned long const numOutlets = outlets.Size();
    if (multichannel)
    {
        // One multichannel cord per side; counts[1] exists only when there is an inlet side.
        if (numInlets != 0)
            inlets.SetAll(counts[0] > 0);
        if (numOutlets != 0)
            outlets.SetAll((numInlets != 0 ? counts[1] : counts[0]) > 0);
        return;
    }
    for (unsigned long i = 0; i < numInlets; ++i)
        inlets.Set(i, counts[i] > 0);
    // Outlet counts follow the inlet counts: with 3 inlets and 2 outlets, {1, 0, 2, 0, 3} gives
    // outlet 0 counts[3] = 0, unconnected, and outlet 1 counts[4] = 3, connected.
    for (unsigned long j = 0; j < numOutlets; ++j)
        outlets.Set(j, counts[numInlets + j] > 0);
}

void AudioProcessorWithAutoMute::EnableAutoMute(bool enable) { analyzer.Enable(enable); }

void AudioProcessorWithAutoMute::SetAutoMuteThreshold(std::chrono::duration<double> const& threshold)
{
    // The rate goes in first because the threshold is also held in samples: 2.5 s at 44100 Hz is
    // 110250.
    analyzer.SetSamplerate(samplerate);
    analyzer.SetThreshold(threshold);
}

bool AudioProcessorWithAutoMute::AreAllInletsAndOutletsConnected() const noexcept
{
    VectorBoolean const& inlets = analyzer.GetInletConnections();
    VectorBoolean const& outlets = analyzer.GetOutletConnections();
    return inlets.CountTrue() == inlets.Size() && outlets.CountTrue() == outlets.Size();
}

bool AudioProcessorWithAutoMute::isChannelConnected(unsigned int channel) const
{
    VectorBoolean const& inlets = analyzer.GetInletConnections();
    VectorBoolean const& outlets = analyzer.GetOutletConnections();
    return channel < inlets.Size() && channel < outlets.Size() && inlets.Get(channel) && outlets.Get(channel);
}

bool AudioProcessorWithAutoMute::isOutletConnected(unsigned int outlet) const
{
    VectorBoolean const& outlets = analyzer.GetOutletConnections();
    return outlet < outlets.Size() && outlets.Get(outlet);
}

bool AudioProcessorWithAutoMute::isInletActive(unsigned int inlet) const
{
    // Without auto-mute nothing is held: the analyzer's flags (connected) are the answer.
    return IsInletActive(inlet);
}

void AudioProcessorWithAutoMute::WakeInlet(unsigned int inlet) noexcept
{
    if (inlet >= numWakeRequests)
        return;
    // The inlet's flag is stored before the release store of the summary flag, so a block that
    // acquires the summary also sees the inlet's flag.
    wakeRequests[inlet].store(1, std::memory_order_relaxed);
    someWakeRequested.store(true, std::memory_order_release);
}

void AudioProcessorWithAutoMute::WakeAllInlets() noexcept { allWakeRequested.store(true, std::memory_order_release); }

void AudioProcessorWithAutoMute::takeWakeRequests() noexcept
{
    // A plain load first: most blocks find nothing and write nothing shared.
    if (allWakeRequested.load(std::memory_order_relaxed) && allWakeRequested.exchange(false, std::memory_order_acquire))
        std::fill(settledSamples.begin(), settledSamples.end(), 0UL);
    // The summary is cleared before the scan. A request that arrives during the scan raises it
    // again, so it is found now or by the next block; clearing it afterwards could lose that
    // request.
    if (!someWakeRequested.load(std::memory_order_relaxed) || !someWakeRequested.exchange(false, std::memory_order_acquire))
        return;
    unsigned long const count = std::min(numWakeRequests, settledSamples.Size());
    for (unsigned long i = 0; i < count; ++i)
        if (wakeRequests[i].load(std::memory_order_relaxed) != 0)
        {
            wakeRequests[i].store(0, std::memory_order_relaxed);
            settledSamples[i] = 0;
        }
}

bool AudioProcessorWithAutoMute::atLeastOneOutletConnected() const
{
    Vector<short> const& flags = analyzer.GetOutletConnections().GetFlags();
    return std::any_of(flags.begin(), flags.end(), [](short flag) { return flag != 0; });
}

void AudioProcessorWithAutoMute::setNumInputs(unsigned int n)
{
    VectorBoolean& inlets = analyzer.GetInletConnections();
    // An unchanged count must return here, or the connection flags and silence counters would be
    // reset for nothing.
    if (n == inlets.Size())
        return;
    // Activity and counters first: should the connection flags then fail to grow, they are
    // still the shorter list, which bounds every walk over the inlets.
    analyzer.setNumInputs(n);
    settledSamples.Resize(n);
    rendered.Resize(n);
    resting.Resize(n);
    sizeWakeRequests(n);
    inlets.Resize(n);
    inlets.SetAll(true);
    analyzer.markAllInletsAsConnected();
    std::fill(settledSamples.begin(), settledSamples.end(), 0UL);
    rendered.SetAll(true);
    resting.SetAll(false);
    // Until the next block runs, queries answer from the analyzer's freshly reset flags.
    holding = false;
}

void AudioProcessorWithAutoMute::setNumOutputs(unsigned int n)
{
    VectorBoolean& outlets = analyzer.GetOutletConnections();
    if (n == outlets.Size())
        return;
    outlets.Resize(n);
    outlets.SetAll(true);
}

void AudioProcessorWithAutoMute::aboutToProcess(AudioBufferBase<float> const& inputBuffer)
{
    if (activitySource != nullptr)
        return; // the parent has read these signals already
    analyzer.SetSamplerate(samplerate); // nothing unless the rate changed
    analyzer.Update(inputBuffer);
    bool const wasHolding = holding;
    holding = analyzer.IsEnabled();
    if (!holding)
    {
        // Every inlet is rendered while auto-mute is off: switched on again, each settles anew.
        if (wasHolding)
            std::fill(settledSamples.begin(), settledSamples.end(), 0UL);
        return;
    }
    // Taken before the loop, so a wake made ahead of this block already counts in it. While
    // auto-mute is off, requests stay pending.
    takeWakeRequests();
    // An inactive inlet is rendered on until its path has settled: this block counts towards it.
    unsigned long const settling = getSettlingSamples();
    unsigned long const frames = inputBuffer.GetNumSamples();
    unsigned long const count =
        std::min({rendered.Size(), settledSamples.Size(), resting.Size(), analyzer.GetActivity().Size()});
    for (unsigned long i = 0; i < count; ++i)
    {
        unsigned long& settled = settledSamples[i];
        if (analyzer.IsInletActive(static_cast<unsigned int>(i)))
        {
            settled = 0;
            resting.Set(i, false);
            rendered.Set(i, true);
            continue;
        }
        // Also true for a resting inlet when the settling time has grown since, which puts it back
        // to rendering.
        if (settled < settling)
        {
            // Woken or newly silent: rendered for its settling time before rest is asked.
            resting.Set(i, false);
            rendered.Set(i, true);
            // Compares the remainder instead of the sum, which could overflow, and stops at the
            // settling time. With settling 100 and blocks of 64, the count goes 0, 64, 100: two
            // blocks are rendered and the third asks for rest.
            settled = settling - settled > frames ? settled + frames : settling;
            continue;
        }
        // Once an inlet rests, isInletAtRest is not asked again until signal or a new settling
        // period clears the flag. With a settling time of 0 and the default answer, an inlet is
        // skipped in the very block that finds it inactive.
        if (!resting.Get(i))
            resting.Set(i, isInletAtRest(static_cast<unsigned int>(i)));
        rendered.Set(i, !resting.Get(i));
    }
}

} // namespace zsp
