/*
 * Writes one input channel into a shared delay line and reads it back through a set of taps, one
 * per output. Each block runs in a fixed order: the input goes into the line, the connected taps
 * read from it, and then the write position moves on. Settings held by both the line and the taps
 * are written to both, and the getters and the reported state read the line's copy. OSC messages
 * are matched row by row and end in the same setters, with delay changes always ramped. Tap
 * indices are zero-based in the code and one-based in addresses and outlet texts.
 */
#include "delays/ZspMultiTapOut.h"

#include "common/ZspExceptions.h"
#include "delays/ZspDelayPatterns.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscIndexMatching.h"

#include <cstring>

namespace zsp
{

namespace
{

// The index and type are not checked here: callers first check the format or the number of the
// arguments.
double NumberArgument(OscMessage const& message, unsigned long index = 0)
{
    return message.GetArgument(index).GetValueAsDouble();
}

} // namespace

MultiTapOut::MultiTapOut(unsigned int numTaps, Milliseconds maxDelay)
    : AudioProcessorWithOscInAudioInterrupt(1, numTaps), m_line(maxDelay, Delay::DefaultInterpolationMode)
{
    m_taps.Reserve(numTaps);
    m_tapDelayAddresses.Reserve(numTaps);
    // Counts from 1 because k goes into the address. Entry i of both vectors belongs to the same
    // tap, so m_taps[0] goes with "/channel/1/delay".
    for (unsigned int k = 1; k <= numTaps; ++k)
    {
        // Each tap is built on m_line, which is declared before m_taps: the line therefore exists
        // before the first tap and is destroyed after the last one.
        TapOut* const tap = new TapOut(m_line);
        m_taps.PushBack(tap);
        tap->SetInterpolationMode(m_line.GetInterpolationMode());
        m_tapDelayAddresses.PushBack(OscAddress("/channel/" + String(k) + "/delay"));
    }
}

MultiTapOut::~MultiTapOut() = default;

// ---- settings ----

void MultiTapOut::SetDelay(unsigned int tap, Milliseconds delay, Immediateness const& immediateness)
{
    m_taps[tap]->SetDelay(delay, immediateness);
}

void MultiTapOut::SetDelays(Vector<double> const& milliseconds, Immediateness const& immediateness)
{
    // Checked before the loop so that a short list moves no tap. A longer list is accepted and its
    // tail ignored: two taps given three values use the first two.
    if (milliseconds.Size() < m_taps.Size())
        ThrowIfListLengthDoesNotMatch(milliseconds.Size(), m_taps.Size(), String("delays"));
    for (unsigned long i = 0; i < m_taps.Size(); ++i)
        m_taps[i]->SetDelay(Milliseconds(milliseconds[i]), immediateness);
}

void MultiTapOut::SetInterpolationMode(InterpolationMode const& mode) noexcept
{
    // The getters and the reported state ask the line for the mode, so leaving it out would make
    // them disagree with what the taps do.
    m_line.SetInterpolationMode(mode);
    for (TapOut* tap : m_taps)
        tap->SetInterpolationMode(mode);
}

void MultiTapOut::SetInterpolationMode(String const& name)
{
    // The name is resolved first, so an unknown one throws while the line and the taps still have
    // their old mode.
    SetInterpolationMode(Delay::GetInterpolationMode(name));
}

void MultiTapOut::SetInterpolationTime(Milliseconds time) noexcept
{
    // The line and the taps can end up with different times: 20 ms followed by 0 ms leaves the
    // line, and so GetInterpolationTime, at 20 ms while the taps hold 0.
    m_line.SetInterpolationTime(time);
    for (TapOut* tap : m_taps)
        tap->SetInterpolationTime(time);
}

// ---- processing ----

void MultiTapOut::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    Process(outputs, inputs.GetChannel(0), inputs.GetNumSamples());
}

// The index is the zero-based outlet. With two taps and one cord per channel, index 1 gives "tap
// out #2" and index 2 gives "dumpout".
String TapOutletDescription(int index, PatchCordType const& cord, unsigned int n)
{
    if (cord.value == PatchCordType::kOneCordPerChannel)
    {
        if (index >= 0 && static_cast<unsigned int>(index) < n)
            return "tap out #" + String(index + 1);
    }
    else if (cord.value == PatchCordType::kMultichannelCord && index == 0)
    {
        // The closing parenthesis comes with the plural ending: "output (1 tap)" but "output (4
        // taps)".
        return "output (" + String(n) + " tap" + (n > 1 ? "s)" : ")");
    }
    return String("dumpout");
}

void MultiTapOut::Process(AudioBufferBase<float>& outputs, float const* in, unsigned long n)
{
    VectorBoolean const& inlets = analyzer.GetInletConnections();
    // An empty connection list counts as unconnected. Because the return comes before the write,
    // the line stands still and its old signal is heard again once the inlet is connected.
    if (inlets.Size() == 0 || !inlets.Get(0))
    {
        Mute(outputs);
        return;
    }
    // Written before the taps read, so that a delay shorter than the block finds its samples: at a
    // delay of 2, output sample 10 is input sample 8 of this same block.
    m_line.TapIn(in, n, 0);
    // The output buffer may have fewer channels than there are taps, in which case the remaining
    // taps do not run. Channels beyond the last tap are not written.
    unsigned int const count = std::min<unsigned int>(GetNumTaps(), outputs.GetNumChannels());
    for (unsigned int i = 0; i < count; ++i)
        if (IsOutletConnected(i))
            m_taps[i]->Process(outputs.GetChannel(i), n);
    // Comes after the loop so that all taps read relative to the same write position. Moving it up
    // would shift their delays by the block length.
    m_line.AdvanceWriteIndex(n);
}

String MultiTapOut::GetOutletDescription(int index, PatchCordType const& cord) const
{
    return TapOutletDescription(index, cord, GetNumTaps());
}

// ---- processor hooks ----

void MultiTapOut::setSamplerate(double newSamplerate)
{
    m_line.SetSamplerate(newSamplerate);
    // The taps keep a rate of their own, which the OSC handlers use to turn samples into
    // milliseconds. A tap left at the old rate would convert them wrongly.
    for (TapOut* tap : m_taps)
        tap->SetSamplerate(newSamplerate);
}

void MultiTapOut::setMaxBlockSize(unsigned int newMaxBlockSize) { m_line.SetMaxBlockSize(newMaxBlockSize); }

// Clears the stored signal and also each tap's own reading state, since either one could let old
// sound through. Delay settings are kept, and a glide under way goes on.
void MultiTapOut::clearState()
{
    m_line.Clear();
    for (TapOut* tap : m_taps)
        tap->Clear();
}

// ---- OSC ----

void MultiTapOut::applyDelayList(OscMessage const& message, bool inSamples)
{
    unsigned long const n = m_taps.Size();
    // Stricter than SetDelays: a list that is too long is refused as well. The throw comes before
    // any tap is changed.
    ThrowIfListLengthDoesNotMatch(message.GetNumArguments(), n, String("delays"));
    for (unsigned long i = 0; i < n; ++i)
    {
        // Samples are converted at the tap's own rate: 441 samples at 44100 Hz are 441 * 1000 /
        // 44100 = 10 ms. A negative sample count leaves its tap as it was, while the rest of the
        // list still applies.
        double const value = NumberArgument(message, i);
        TapOut& tap = *m_taps[i];
        if (!inSamples)
            tap.SetDelay(Milliseconds(value), Immediateness::Ramped);
        else if (value >= 0.0)
            tap.SetDelay(Milliseconds(value * 1000.0 / tap.GetSamplerate()), Immediateness::Ramped);
    }
}

bool MultiTapOut::processTapMessage(OscMessage const& message)
{
    // Anything but a channel address with a single number is turned down here, so the argument can
    // be read without further checks.
    if (!message.GetPattern().StartsWith(CommonPatterns::channel()) || !message.CheckArgumentsFormat("n", true))
        return false;
    double const value = NumberArgument(message);
    // The tap is read from the address once; a wildcard index reaches every tap it matches.
    bool handled = false;
    // The callback gets a zero-based index, so "/channel/2/delay" moves m_taps[1]. It runs for
    // matching taps only, so an index out of range leaves handled false and ProcessMessage can
    // report it.
    OscIndexMatching::ForEachMatchingNumberedAddress(message.GetPattern(), "channel", {"delay"}, m_taps.Size(),
                                                     [&](unsigned long i) {
                                                         m_taps[i]->SetDelay(Milliseconds(value), Immediateness::Ramped);
                                                         handled = true;
                                                     });
    OscIndexMatching::ForEachMatchingNumberedAddress(
        message.GetPattern(), "channel", {"delay", "samples"}, m_taps.Size(), [&](unsigned long i) {
            TapOut& tap = *m_taps[i];
            if (value >= 0.0)
                tap.SetDelay(Milliseconds(value * 1000.0 / tap.GetSamplerate()), Immediateness::Ramped);
            // Set for a negative value too: the address was recognised, even though the delay
            // stays as it was.
            handled = true;
        });
    return handled;
}

bool MultiTapOut::ProcessMessage(OscMessage const& message, MessageFlag const& flag)
{
    // Messages common to all processors come first; one taken there is not matched against the
    // rows below.
    if (processCommonAndDspMessage(message, flag))
        return true;

    // Every row that matches is applied; delay changes by message always glide.
    bool handled = false;
    if (message.PatternMatches(DelayPatterns::delaysSamples()) && message.AllArgumentsAreNumbers())
    {
        // A list of the wrong length throws out of ProcessMessage, so none of the later rows is
        // tried.
        applyDelayList(message, true);
        handled = true;
    }
    if (message.PatternMatches(CommonPatterns::delays()) && message.AllArgumentsAreNumbers())
    {
        applyDelayList(message, false);
        handled = true;
    }
    if (message.PatternMatches(DelayPatterns::channelNumber()) && message.CheckArgumentsFormat("u", true))
    {
        // The tap count is fixed, so this only confirms it: 2 sent to a two-tap object passes and
        // 4 throws. The reported state includes this message, so it can be sent back to an object
        // with the same number of taps.
        if (NumberArgument(message) != static_cast<double>(GetNumTaps()))
            throw Exception(String("cannot change number of channels"), ZSP_HERE);
        handled = true;
    }
    if (message.PatternMatches(DelayPatterns::interpolationMode()) && message.CheckArgumentsFormat("s", true))
    {
        SetInterpolationMode(message.GetArgument(0).GetValueAsString());
        handled = true;
    }
    if (message.PatternMatches(DelayPatterns::interpolationTime()) && message.CheckArgumentsFormat("n", true))
    {
        SetInterpolationTime(Milliseconds(NumberArgument(message)));
        handled = true;
    }
    if (message.PatternMatches(CommonPatterns::length()) && message.CheckArgumentsFormat("n", true))
    {
        SetMaxDelay(Milliseconds(NumberArgument(message)));
        handled = true;
    }
    if (processTapMessage(message))
        handled = true;
    // With a single tap the address needs no channel index. With more taps these short forms are
    // not matched, as they would not say which tap is meant.
    if (m_taps.Size() == 1 && message.CheckArgumentsFormat("n", true))
    {
        TapOut& tap = *m_taps[0];
        if (message.PatternMatches(CommonPatterns::delay()))
        {
            tap.SetDelay(Milliseconds(NumberArgument(message)), Immediateness::Ramped);
            handled = true;
        }
        // As with the indexed form, a negative number of samples is taken as handled but changes
        // nothing.
        if (message.PatternMatches(DelayPatterns::delaySamples()))
        {
            double const samples = NumberArgument(message);
            if (samples >= 0.0)
                tap.SetDelay(Milliseconds(samples * 1000.0 / tap.GetSamplerate()), Immediateness::Ramped);
            handled = true;
        }
    }
    // An index outside 1..N is reported rather than left as an unhandled message.
    if (!handled && message.GetPattern().StartsWith(CommonPatterns::channel()))
        detectIndexError(message, CommonPatterns::channel(), GetNumTaps());
    return handled;
}

OscBundle MultiTapOut::getCurrentStateAsOscBundle() const
{
    OscBundle state;
    // Delays are reported in milliseconds even when they were set in samples. The mode and time
    // below are the line's, so a time accepted by the taps alone does not show here.
    state.AddNewMessage(DelayPatterns::channelNumber(), GetNumTaps());
    for (unsigned long i = 0; i < m_taps.Size(); ++i)
        state.AddNewMessage(m_tapDelayAddresses[i], m_taps[i]->GetDelay().count());
    state.AddNewMessage(CommonPatterns::length(), m_line.GetMaxDelay().count());
    state.AddNewMessage(DelayPatterns::interpolationMode(), m_line.GetInterpolationModeAsString());
    state.AddNewMessage(DelayPatterns::interpolationTime(), m_line.GetInterpolationTime().count());
    return state;
}

// These entries are descriptive text and take no part in the matching, so an address added to
// ProcessMessage has to be added here by hand.
OscDocumentation MultiTapOut::getOscDocumentation() const
{
    String const list("[number][number][number]...");
    OscDocumentation doc;
    doc.Add(OscAddressPattern("/channel/number"), 'i', "set the number of channels", "number of channels");
    doc.Add(OscAddressPattern("/delays"), list, "set the list of delays (in msec)", "set delays");
    doc.Add(OscAddressPattern("/delays/samples"), list, "set the list of delays (in samples)", "set delays");
    doc.Add(OscAddressPattern("/length"), 'n', "set the allocated delay length (in msec)", "allocate delay length");
    doc.Add(OscAddressPattern("/channel/[index]/delay"), 'n', "set the delay (in msec) for the i-th channel",
            "set delay");
    doc.Add(OscAddressPattern("/channel/[index]/delay/samples"), 'n',
            "set the delay (in samples) for the i-th channel", "set delay");
    // The accepted names come from Delay itself, so the text follows its list of modes without a
    // copy kept here.
    doc.Add(OscAddressPattern("/interpolation/mode"), 's', "set the interpolation mode", "set interpolation mode",
            Delay::GetListOfInterpolationMode(String(", ")));
    doc.Add(OscAddressPattern("/interpolation/time"), 'n', "set the interpolation time (in msec)",
            "set interpolation time");
    return doc;
}

MaxMspDocumentation MultiTapOut::GetMaxMspDocumentation() const
{
    // All of this is fixed text: nothing in it depends on the number of taps or the current
    // settings.
    MaxMspDocumentation doc;
    doc.digest = "Multichannel tapout from a delayline";
    doc.description = "vorta5.tapout~ is similar to Max/MSP <o>tapout~</o>/<o>tapin~</o> but it can process several "
                      "delays in parallel. vorta5.tapout~ uses an interpolated fractional delay for smooth "
                      "variations. Delays are specified in milliseconds or samples";
    doc.references = "Splitting the unit delay: tools for fractional delay filter design. IEEE Signal Processing "
                     "Magazine, vol. 13, no. 1, pp. 30-60, January 1996";
    doc.seeAlso = "vorta5.delay~, vorta5.comb~, vorta5.allpass~, vorta5.early~, vorta5.cluster~, vorta5.reverb~, "
                  "vorta5.delaygen~, vorta5.roomsize~, vorta5.mc.connect~, comb~, allpass~, tapin~, tapout~, delay~";
    return doc;
}

} // namespace zsp
