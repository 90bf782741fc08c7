/*
 * Sends each block through the shuffle into m_work and from there through the delay bank, and lets
 * OSC messages steer the delays. ProcessMessage offers a message to the base class first, then
 * matches the list, channel count, interpolation and per-channel addresses, writing what it
 * accepts to m_delays. The channel count is fixed by the constructor, and the delay lists, the
 * work buffer and the index checks rely on it. The state bundle uses addresses that ProcessMessage
 * accepts, so a saved state can be sent back to the same cluster.
 */
#include "room/VortaCluster.h"

#include "common/ZspExceptions.h"
#include "delays/ZspDelayPatterns.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscIndexMatching.h"
#include "room/VortaDelayChannelsOsc.h"
#include "utils/ZspBibliography.h"

#include <algorithm>

namespace Vorta
{

namespace
{

// The local static is built at the first call and shared afterwards, so testing a message against
// the prefix does not build an address each time.
zsp::OscAddress const& InterpolationAddress()
{
    static zsp::OscAddress const address("/interpolation");
    return address;
}

// Messages ramp unless the flag asks for an immediate change.
zsp::Immediateness ClusterImmediateness(zsp::MessageFlag const& flag) noexcept
{
    return flag.value == 1 ? zsp::Immediateness::Immediate : zsp::Immediateness::Ramped;
}

// Does not check the index or the type itself; callers first check the argument format or the list
// length.
double ClusterArgument(zsp::OscMessage const& message, unsigned long index = 0)
{
    return message.GetArgument(index).GetValueAsDouble();
}

} // namespace

Cluster::Cluster(unsigned int numChannels)
    : AudioProcessorWithOscInAudioInterrupt(numChannels, numChannels), m_delays(numChannels, maxDelayToAllocate),
      m_shuffle(numChannels), m_work(numChannels, 512)
{
    addSubProcessor(m_delays);
    addSubProcessor(m_shuffle);
    Configure(samplerate, maxBlockSize, true);

    m_delays.SetInterpolationMode(zsp::Delay::InterpolationMode::Nearest);
    m_delays.SetInterpolationTime(DefaultDelayInterpolationTime);
    m_initialDelays.Resize(numChannels);
    // The first channel gets 20 ms and the last 80 ms: three channels give 20, 50 and 80, and a
    // single channel gets 20.
    for (unsigned int i = 0; i < numChannels; ++i)
    {
        // One channel has no spread to divide.
        double const spread = numChannels > 1 ? 60.0 * i / (numChannels - 1) : 0.0;
        m_initialDelays[i] = 20.0 + spread;
    }
    // Immediate, so that a new cluster starts at these delays instead of ramping towards them.
    SetDelays(m_initialDelays, zsp::Immediateness::Immediate);
    m_delays.SwitchToNearestDelayValueWhenPossible(false);
}

Cluster::~Cluster() = default;

void Cluster::SetDelays(zsp::Vector<double> const& milliseconds, zsp::Immediateness const& immediateness)
{
    // The smaller of the two sizes keeps both indexes in range: surplus values are ignored, and
    // channels past the end of a short list keep their delay. The OSC lists are stricter and throw
    // on a length mismatch.
    unsigned long const count = std::min<unsigned long>(milliseconds.Size(), GetNumChannels());
    for (unsigned long i = 0; i < count; ++i)
        m_delays.SetDelay(static_cast<unsigned int>(i), Milliseconds(std::max(milliseconds[i], 0.0)), immediateness);
}

// ---- processing ----

void Cluster::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    // Shorter blocks resize the buffer as well as longer ones, so that both stages see the same
    // number of frames.
    if (inputs.GetNumSamples() != m_work.GetNumSamples())
        m_work.Resize(m_work.GetNumChannels(), inputs.GetNumSamples());
    // Mixing has to come before delaying. In the reverse order each output would hold a blend of
    // differently delayed channels instead of one mixed channel with a single delay.
    m_shuffle.Process(m_work, inputs);
    m_delays.Process(outputs, m_work);
}

void Cluster::setMaxBlockSize(unsigned int newMaxBlockSize) { m_work.Resize(GetNumChannels(), newMaxBlockSize); }

// Only the work buffer is zeroed here; the delay lines belong to m_delays, which the constructor
// registered as a sub-processor.
void Cluster::clearState() { m_work.Zero(); }

zsp::String Cluster::GetInletDescription(int index, zsp::PatchCordType const& cord) const
{
    return m_delays.GetInletDescription(index, cord);
}

zsp::String Cluster::GetOutletDescription(int index, zsp::PatchCordType const& cord) const
{
    return m_delays.GetOutletDescription(index, cord);
}

// ---- OSC ----

bool Cluster::processChannelMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness)
{
    // Tested before any address is matched, so a non-numeric argument changes no channel.
    if (!message.CheckArgumentsFormat("n", true))
        return false;
    double const value = ClusterArgument(message);
    // The channel is read from the address once; a wildcard index reaches every channel it
    // matches.
    bool handled = false;
    // The callback gets zero-based indexes although addresses count from 1: /channel/2/delay
    // arrives as i = 1.
    zsp::OscIndexMatching::ForEachMatchingNumberedAddress(
        message.GetPattern(), "channel", {"delay"}, GetNumChannels(), [&](unsigned long i) {
            // The value is passed on without a lower limit, unlike in the /delays list. A negative
            // time leaves the channel's delay as it was, and the message still counts as handled.
            m_delays.SetDelay(static_cast<unsigned int>(i), Milliseconds(value), immediateness);
            handled = true;
        });
    zsp::OscIndexMatching::ForEachMatchingNumberedAddress(
        message.GetPattern(), "channel", {"delay", "samples"}, GetNumChannels(), [&](unsigned long i) {
            m_delays.SetDelayInSamples(static_cast<unsigned int>(i), value, immediateness);
            handled = true;
        });
    // False when no index in range matched, which lets the caller go on to look for an index
    // error.
    return handled;
}

bool Cluster::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;

    zsp::Immediateness const immediateness = ClusterImmediateness(flag);
    unsigned int const n = GetNumChannels();
    bool handled = false;
    // The blocks from here on are not exclusive: a pattern with wildcards may match several
    // addresses, so the result is collected in handled instead of returned at the first match.
    if (message.PatternMatches(zsp::DelayPatterns::delaysSamples()) && message.AllArgumentsAreNumbers())
    {
        // Throws before the first delay is written, so a list of the wrong length leaves the whole
        // set unchanged.
        zsp::ThrowIfListLengthDoesNotMatch(message.GetNumArguments(), n, zsp::String("delays"));
        for (unsigned int i = 0; i < n; ++i)
            m_delays.SetDelayInSamples(i, ClusterArgument(message, i), immediateness);
        handled = true;
    }
    // Negative milliseconds become 0 here: 10 -5 30.5 sets 10, 0 and 30.5.
    if (message.PatternMatches(zsp::CommonPatterns::delays()) && message.AllArgumentsAreNumbers())
    {
        zsp::ThrowIfListLengthDoesNotMatch(message.GetNumArguments(), n, zsp::String("delays"));
        for (unsigned int i = 0; i < n; ++i)
            m_delays.SetDelay(i, Milliseconds(std::max(ClusterArgument(message, i), 0.0)), immediateness);
        handled = true;
    }
    if (message.PatternMatches(zsp::DelayPatterns::channelNumber()) && message.CheckArgumentsFormat("u", true))
    {
        // Repeating the present count is accepted, which lets the cluster's own state bundle be
        // replayed; a different count throws.
        if (ClusterArgument(message) != static_cast<double>(n))
            throw zsp::Exception(zsp::String("cannot change the number of channels"), ZSP_HERE);
        handled = true;
    }
    if (message.GetPattern().StartsWith(InterpolationAddress()))
    {
        if (message.PatternMatches(zsp::DelayPatterns::interpolationMode()) && message.CheckArgumentsFormat("s", true))
        {
            // An unknown mode name makes this call throw, and the previous mode stays in force.
            m_delays.SetInterpolationMode(message.GetArgument(0).GetValueAsString());
            handled = true;
        }
        if (message.PatternMatches(zsp::DelayPatterns::interpolationTime()) && message.CheckArgumentsFormat("n", true))
        {
            // A time of 0 leaves the previous interpolation time in place, and the message is
            // still reported as handled.
            m_delays.SetInterpolationTime(Milliseconds(ClusterArgument(message)));
            handled = true;
        }
    }
    bool const underChannel = message.GetPattern().StartsWith(zsp::CommonPatterns::channel());
    if (underChannel && processChannelMessage(message, immediateness))
        handled = true;
    // Reached only when nothing above took the message. With four channels /channel/5/delay throws
    // here, while a valid index with an argument of the wrong type falls through and returns
    // false.
    if (!handled && underChannel)
        detectIndexError(message, zsp::CommonPatterns::channel(), n);
    return handled;
}

zsp::OscBundle Cluster::getCurrentStateAsOscBundle() const
{
    zsp::OscBundle state;
    state.AddNewMessage(zsp::DelayPatterns::channelNumber(), GetNumChannels());
    state.AddNewMessage(zsp::CommonPatterns::delays(), GetDelays());
    state.AddNewMessage(zsp::DelayPatterns::interpolationMode(), GetInterpolationModeAsString().ToLowerCase());
    state.AddNewMessage(zsp::DelayPatterns::interpolationTime(), GetInterpolationTime().count());
    return state;
}

zsp::OscDocumentation Cluster::getOscDocumentation() const
{
    return DelayChannelsOscDocumentation();
}

zsp::MaxMspDocumentation Cluster::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "Second stage of the Vorta room module. Generates diffuse reflections";
    doc.description = "vorta5.cluster~ is the second processing stage of the Vorta room module. It generates a "
                      "diffuse set of reflections from the incoming early reflection stage. Inside a reverberator "
                      "engine, the number of delayed channels (<at>channels</at> attribute) is equal to the number "
                      "of internal channels (<at>internals</at> attribute of <o>vorta5.zorvoverb~</o>)";
    doc.references = zsp::Bibliography::Get({zsp::Bibliography::kEfficientModelsForReverberationAndDistance,
                                             zsp::Bibliography::kRealTimeSpatialProcessingOfSounds});
    doc.seeAlso = "vorta5.zorvoverb~, vorta5.early~, vorta5.reverb~, vorta5.delaygen~, vorta5.shuffle~, "
                  "vorta5.delay~, delay~, tapin~, tapout~";
    return doc;
}

} // namespace Vorta
