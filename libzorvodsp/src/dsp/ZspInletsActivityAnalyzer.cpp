/*
 * Decides for each block which signal inlets count as active, from their patch cords and, when
 * auto-mute is enabled, from how long they have carried only zeros. Update handles one block at a
 * time: it compares each inlet's count of silent samples with a threshold in samples and publishes
 * the number of active inlets in an atomic. The setters of threshold and rate recompute that
 * threshold, so Update itself works in whole samples. Resizing and resetting publish the number
 * again, since it would otherwise lag behind the flags.
 */
#include "dsp/ZspInletsActivityAnalyzer.h"

#include <algorithm>

namespace zsp
{

// ---- InletsOutletsConnectionsStatus ----

InletsOutletsConnectionsStatus::InletsOutletsConnectionsStatus(unsigned int numInputs, unsigned int numOutputs)
{
    inletConnections.Resize(numInputs);
    inletConnections.SetAll(true);
    outletConnections.Resize(numOutputs);
    outletConnections.SetAll(true);
}

InletsOutletsConnectionsStatus::~InletsOutletsConnectionsStatus() = default;

void InletsOutletsConnectionsStatus::setNumInputs(unsigned int) {}

void InletsOutletsConnectionsStatus::markAllInletsAsConnected() {}

// ---- InletsActivityAnalyzer ----

namespace
{
bool HasNonZeroSample(float const* samples, unsigned long count) noexcept
{
    // A NaN compares unequal to 0 and so counts as signal; −0 counts as silence. Tested in
    // chunks that vectorise, stopping at the first chunk that holds signal.
    constexpr unsigned long kChunk = 16;
    unsigned long k = 0;
    for (; k + kChunk <= count; k += kChunk)
    {
        int any = 0;
        for (unsigned long j = 0; j < kChunk; ++j)
            any |= samples[k + j] != 0.0f ? 1 : 0;
        if (any != 0)
            return true;
    }
    // The remainder of fewer than 16 samples: of 100 samples, 96 go through the chunks and 4
    // through here.
    for (; k < count; ++k)
        if (samples[k] != 0.0f)
            return true;
    return false;
}
} // namespace

InletsActivityAnalyzer::InletsActivityAnalyzer(unsigned int numInputs, unsigned int numOutputs)
    : InletsOutletsConnectionsStatus(numInputs, numOutputs)
{
    activity.Resize(numInputs);
    activity.SetAll(true);
    silentSamples.Resize(numInputs);
    publishActivity();
}

InletsActivityAnalyzer::~InletsActivityAnalyzer() = default;

void InletsActivityAnalyzer::setNumInputs(unsigned int numInputs)
{
    activity.Resize(numInputs);
    silentSamples.Resize(numInputs);
    publishActivity();
}

void InletsActivityAnalyzer::markAllInletsAsConnected()
{
    std::fill(silentSamples.begin(), silentSamples.end(), 0UL);
    activity.SetAll(true);
    publishActivity();
}

void InletsActivityAnalyzer::SetThreshold(std::chrono::duration<double> const& newThreshold) noexcept
{
    double const seconds = newThreshold.count();
    // The negated test also catches NaN, which would otherwise reach the clamp.
    if (!(seconds > 0.0))
    {
        enabled = false;
        return;
    }
    enabled = true;
    threshold = std::clamp(seconds, MinThreshold, MaxThreshold);
    updateThresholdInSamples();
}

void InletsActivityAnalyzer::SetSamplerate(double newSamplerate) noexcept
{
    if (newSamplerate == samplerate || !(newSamplerate > 0.0))
        return;
    samplerate = newSamplerate;
    updateThresholdInSamples();
}

void InletsActivityAnalyzer::updateThresholdInSamples() noexcept
{
    // The fraction is cut off; 20 s at 44100 Hz give 882000 samples, the member's initial value.
    thresholdInSamples = static_cast<unsigned long>(threshold * samplerate);
}

void InletsActivityAnalyzer::Update(AudioBufferBase<float> const& inputs) noexcept
{
    // Bounded by every list, so a caller's buffer with fewer channels reads nothing beyond it.
    unsigned long const numInlets = std::min({inletConnections.Size(), activity.Size(), silentSamples.Size(),
                                              static_cast<unsigned long>(inputs.GetNumChannels())});
    unsigned long const numSamples = inputs.GetNumSamples();
    if (!enabled)
    {
        // Active exactly when connected: a copy of the flags, counted on the way.
        short const* const connections = inletConnections.Data();
        unsigned long active = 0;
        for (unsigned long i = 0; i < numInlets; ++i)
        {
            bool const connected = connections[i] != 0;
            activity.Set(i, connected);
            active += connected ? 1 : 0;
        }
        // A relaxed store is enough for a lone count; it orders nothing else, so a reader cannot
        // infer from it that the flags are up to date.
        numActive.store(active, std::memory_order_relaxed);
        return;
    }
    for (unsigned long i = 0; i < numInlets; ++i)
    {
        if (!inletConnections.Get(i))
        {
            activity.Set(i, false);
            continue;
        }
        float const* const samples = inputs.GetChannel(static_cast<unsigned int>(i));
        // An empty block counts as signal and resets the counter, while a null channel pointer in
        // a non-empty block counts as silence.
        if (numSamples == 0 || (samples != nullptr && HasNonZeroSample(samples, numSamples)))
        {
            silentSamples[i] = 0;
            activity.Set(i, true);
            continue;
        }
        unsigned long& silent = silentSamples[i];
        // Comparing the remaining distance avoids the sum silent + numSamples, which could wrap;
        // the first test keeps the subtraction from wrapping in turn. With a threshold of 48000
        // and blocks of 480, 99 silent blocks give 47520, and the 100th finds 480 <= 480 and turns
        // the inlet off.
        if (silent >= thresholdInSamples || thresholdInSamples - silent <= numSamples)
        {
            silent = thresholdInSamples;
            activity.Set(i, false);
        }
        else
        {
            silent += numSamples;
        }
    }
    publishActivity();
}

} // namespace zsp
