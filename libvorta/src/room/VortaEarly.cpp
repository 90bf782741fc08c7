/*
 * Sends one or two input channels through multi-tap delay lines, so that each output carries its
 * input at its own delay, and computes a matching gain pattern on request. With two inputs the
 * outputs alternate between a left and a right bank, and locate is the one place that maps an
 * output index to a bank and tap for setting and reading delays. Process applies the same
 * alternation when it copies the banks' results out. Delays arrive through SetDelays or as OSC
 * messages and end in the banks, which are also where they are read back from.
 * GetRecommendedEarlyGains is independent of the object: Process does not apply its gains.
 */
#include "room/VortaEarly.h"

#include "common/ZspExceptions.h"
#include "delays/ZspDelayPatterns.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscIndexMatching.h"
#include "room/VortaDelayChannelsOsc.h"
#include "room/VortaDelgen.h"
#include "utils/ZspBibliography.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorta
{

namespace
{

// Initial early pattern: a generator set squeezed into a short window.
constexpr Early::Milliseconds initialMinimum{22.22};
// The window is 17.49 ms wide, below the 20 ms at which GetRecommendedEarlyGains starts to ease
// its group attenuation.
constexpr Early::Milliseconds initialMaximum{39.71};

// One address object serves both ProcessMessage and the saved state, so the two cannot drift
// apart. It is built on the first call and stays valid afterwards, so returning a reference is
// fine.
zsp::OscAddress const& NumInputsAddress()
{
    static zsp::OscAddress const address("/numinputs");
    return address;
}

// Messages ramp unless the flag asks for an immediate change.
zsp::Immediateness ImmediatenessOf(zsp::MessageFlag const& flag) noexcept
{
    // Only the value 1 means immediate; 0 and every other value ramp.
    return flag.value == 1 ? zsp::Immediateness::Immediate : zsp::Immediateness::Ramped;
}

// Does no checking of its own: callers test the argument types, and for lists the count, before
// they read.
double NumberArgument(zsp::OscMessage const& message, unsigned long index = 0)
{
    return message.GetArgument(index).GetValueAsDouble();
}

} // namespace

Early::Early(unsigned int numOutputs, unsigned int numInputs)
    : AudioProcessorWithOscInAudioInterrupt(numInputs, numOutputs), m_leftBuffer(1, 512), m_rightBuffer(1, 512)
{
    // This runs before either bank exists, and the code below relies on it: one input means no
    // right bank, two means both.
    if (numInputs != 1 && numInputs != 2)
        throw zsp::Exception(zsp::String("invalid number of input channels"), ZSP_HERE);

    // With two inputs each bank takes half the outputs, rounded down: 8 outputs give 4 taps each,
    // 7 give 3 each.
    unsigned int const tapsPerBank = numInputs == 2 ? numOutputs / 2 : numOutputs;
    m_left = std::make_unique<zsp::MultiTapOutEconomy>(tapsPerBank, DefaultMaximumDelay);
    addSubProcessor(*m_left);
    if (numInputs == 2)
    {
        m_right = std::make_unique<zsp::MultiTapOutEconomy>(tapsPerBank, DefaultMaximumDelay);
        addSubProcessor(*m_right);
    }
    // Has to follow the creation of the banks: it uses m_left directly and tests m_right to choose
    // the channel layout.
    SetNumDelays(numOutputs);
    m_numChannelDelays = numOutputs;
    Configure(samplerate, maxBlockSize, true);

    Delgen generator(numOutputs, Delgen::DefaultMinimum, Delgen::DefaultMaximum, 0.5);
    // The result is kept as well as applied, because GetInitialDelays must still return it after
    // the delays have been changed.
    m_initialDelays = generator.SetMinMax(initialMinimum, initialMaximum, 0.5);

    m_left->SetInterpolationMode(DefaultInterpolationMode);
    if (m_right)
        m_right->SetInterpolationMode(DefaultInterpolationMode);
    // Immediate, so the stage starts on its initial pattern instead of ramping towards it.
    SetDelays(m_initialDelays, zsp::Immediateness::Immediate);
    m_left->SwitchToNearestDelayValueWhenPossible(false);
    if (m_right)
        m_right->SwitchToNearestDelayValueWhenPossible(false);
}

Early::~Early() = default;

// ---- delays ----

bool Early::locate(unsigned int index, zsp::MultiTapOutEconomy*& bank, unsigned int& tap) const noexcept
{
    if (m_right)
    {
        // Even indices go left and odd ones right, two outputs per tap: index 5 is tap 2 of the
        // right bank.
        bank = (index % 2 == 0) ? m_left.get() : m_right.get();
        tap = index / 2;
    }
    else
    {
        bank = m_left.get();
        tap = index;
    }
    // With 7 outputs and two inputs each bank has 3 taps, so index 6 maps to tap 3 of the left
    // bank and the answer is false. The bank and tap are written even then, so callers must test
    // the result before using them.
    return tap < bank->GetNumTaps();
}

// An index without a tap is ignored silently. The value is passed on as it is; the list setters
// clamp negative milliseconds before they call this.
void Early::setDelay(unsigned int index, Milliseconds delay, zsp::Immediateness const& immediateness)
{
    zsp::MultiTapOutEconomy* bank = nullptr;
    unsigned int tap = 0;
    if (locate(index, bank, tap))
        bank->SetDelay(tap, delay, immediateness);
}

// The sample count goes straight to the bank, with no conversion to milliseconds here.
void Early::setDelayInSamples(unsigned int index, double samples, zsp::Immediateness const& immediateness)
{
    zsp::MultiTapOutEconomy* bank = nullptr;
    unsigned int tap = 0;
    if (locate(index, bank, tap))
        bank->SetDelayInSamples(tap, samples, immediateness);
}

void Early::SetNumDelays(unsigned int numDelays)
{
    // Read before SetNumOutputs replaces it, since it marks where the new delays begin.
    unsigned int const previous = GetNumOutputs();
    SetNumOutputs(numDelays);
    if (m_right)
    {
        // The work buffers need one channel per tap of their bank, so they change size together
        // with it.
        m_leftBuffer.Resize(numDelays / 2, maxBlockSize);
        m_rightBuffer.Resize(numDelays / 2, maxBlockSize);
        m_left->SetNumDelays(numDelays / 2);
        m_right->SetNumDelays(numDelays / 2);
    }
    else
    {
        m_left->SetNumDelays(numDelays);
    }
    // Runs only when the set grows. The spread is measured over the whole new set, not over the
    // added part: growing from 4 to 8 gives index 4 about 31.4 ms and index 7 exactly 40 ms.
    for (unsigned int i = previous; i < numDelays; ++i)
    {
        // A single delay has no spread to divide.
        double const spread = numDelays > 1 ? 20.0 * i / (numDelays - 1) : 0.0;
        setDelay(i, Milliseconds(20.0 + spread), zsp::Immediateness::Ramped);
    }
}

void Early::SetDelays(zsp::Vector<double> const& milliseconds, zsp::Immediateness const& immediateness)
{
    // The shorter of the two lengths wins: surplus values are dropped, and outputs beyond the list
    // keep their delays.
    unsigned long const count = std::min<unsigned long>(milliseconds.Size(), GetNumOutputs());
    for (unsigned long i = 0; i < count; ++i)
        setDelay(static_cast<unsigned int>(i), Milliseconds(std::max(milliseconds[i], 0.0)), immediateness);
}

double Early::GetDelay(unsigned int index) const noexcept
{
    zsp::MultiTapOutEconomy* bank = nullptr;
    unsigned int tap = 0;
    // The conditional covers the whole condition: both tests must pass before the bank is read,
    // otherwise the result is 0.
    return index < GetNumOutputs() && locate(index, bank, tap) ? bank->GetDelay(tap).count() : 0.0;
}

zsp::Vector<double> Early::GetDelays() const
{
    zsp::Vector<double> delays(GetNumOutputs());
    for (unsigned int i = 0; i < GetNumOutputs(); ++i)
    {
        zsp::MultiTapOutEconomy* bank = nullptr;
        unsigned int tap = 0;
        // An output without a tap still gets an entry, so the list has one value per output, the
        // length ProcessMessage demands when the list is sent back.
        delays[i] = locate(i, bank, tap) ? bank->GetDelay(tap).count() : 0.0;
    }
    return delays;
}

Early::Milliseconds Early::GetLength() const
{
    // Read tap by tap, as GetDelays does, without building the list (the audio thread asks).
    if (GetNumOutputs() == 0)
        return Milliseconds(0.0);
    double smallest = 0.0;
    double largest = 0.0;
    for (unsigned int i = 0; i < GetNumOutputs(); ++i)
    {
        zsp::MultiTapOutEconomy* bank = nullptr;
        unsigned int tap = 0;
        // An output without a tap counts as 0 ms, as in GetDelays.
        double const delay = locate(i, bank, tap) ? bank->GetDelay(tap).count() : 0.0;
        // minmax_element's rule: the first smallest, the last largest (equal values agree).
        if (i == 0 || delay < smallest)
            smallest = delay;
        if (i == 0 || !(delay < largest))
            largest = delay;
    }
    return Milliseconds(std::fabs(largest - smallest));
}

// ---- recommended gains ----

void Early::GetRecommendedEarlyGains(zsp::Vector<double>& gains, unsigned int n, double shape,
                                     Milliseconds earlyLength, bool normalise)
{
    // The shape is built in the result itself: nothing is allocated when its size is kept.
    zsp::Vector<double>& shaped = gains;
    shaped.Resize(n);
    // The flat value matters when shape is not a number: clamp passes it through, every comparison
    // below fails, and these ones remain.
    std::fill(shaped.begin(), shaped.end(), 1.0);
    double const o = std::clamp(shape, 0.0, 1.0);
    double const count = n;
    for (unsigned int i = 0; i < n; ++i)
    {
        // For n = 4, falling runs 1, 0.75, 0.5, 0.25 and rising runs the other way. One element is
        // therefore exactly 1, which keeps the sum below above zero.
        double const falling = (count - i) / count;
        double const rising = (i + 1.0) / count;
        // The exponents meet at the borders, so the pattern changes smoothly with the shape: both
        // formulas give 1 at 0.25, 0 at 0.5 and 1 at 0.75. Halfway through the outer ranges, at
        // 0.125 and 0.875, the exponent is 2. The inner clamps keep the divisions finite at 0 and
        // 1, where the exponent reaches about a million and leaves only the element equal to 1.
        if (o <= 0.25)
            shaped[i] = std::pow(falling, 1.0 / std::clamp(4.0 * o, 0.000001, 1.0));
        else if (o <= 0.5)
            shaped[i] = std::pow(falling, 1.0 - 4.0 * (o - 0.25));
        else if (o <= 0.75)
            shaped[i] = std::pow(rising, 4.0 * (o - 0.5));
        else if (o <= 1.0)
            shaped[i] = std::pow(rising, 1.0 / (1.0 - std::clamp(4.0 * (o - 0.75), 0.0, 0.999999)));
        // A shape that is not a number keeps the flat pattern.
    }

    double sum = 0.0;
    for (double const g : shaped)
        sum += g;
    // The sum must be complete before this loop, which overwrites the shape in place. For n = 4
    // and shape 0.25 the sum is 2.5 and the scale 1.6, giving -1.6, 1.2, 0.8, -0.4. With n = 0 the
    // loop, and so the division, never runs.
    for (unsigned int i = 0; i < n; ++i)
        gains[i] = randomPhase[i % randomPhase.size()] * shaped[i] * (count / sum);
    // Small sets end here, so earlyLength and normalise have no effect on them.
    if (n <= 8)
        return;

    // The factors of drand48 from its initial state, drawn anew for every set: the same shape
    // and length give the same gains (a state sent back is the same room), and no engine touches
    // the process's generator, which the audio threads of several boxes would share.
    unsigned short generator[3] = {kRandomSeed[0], kRandomSeed[1], kRandomSeed[2]};
    // Each call advances the local generator state, so the factors depend on the position in the
    // set. They come after the scaling, so the magnitudes now sum only roughly to n.
    for (unsigned int i = 0; i < n; ++i)
        gains[i] *= 0.95 + erand48(generator) * (1.05 - 0.95);

    // Inner reflections of each group are weaker in a short pattern. A length that is not a
    // number counts as a short one.
    double const length = earlyLength.count();
    double attenuation = 0.1;
    // A length of 40 ms gives 0.55; from 60 ms on the factor is 1 and nothing is attenuated.
    if (length >= 20.0)
        attenuation = std::clamp((std::min(length, maximumEarlyLength.count()) - 20.0) / 40.0 * 0.9 + 0.1, 0.1, 1.0);
    // A quarter of n, rounded down. Because n is above 8 here, the group is at least 2 and the
    // modulo below never divides by zero.
    unsigned int const group = static_cast<unsigned int>(n * 2 * 0.125);
    double weights = 0.0;
    for (unsigned int i = 0; i < n; ++i)
    {
        // The first and last reflection of each group keep their level. For n = 16 the groups hold
        // 4, and positions 1 and 2 are attenuated; for n = 9 to 11 they hold 2, so there are no
        // inner reflections.
        unsigned int const r = i % group;
        if (r != 0 && r != group - 1)
        {
            gains[i] *= attenuation;
            weights += attenuation;
        }
        else
        {
            weights += 1.0;
        }
    }
    // For n = 16 and an attenuation of 0.1 the weights add up to 8.8, and each gain is multiplied
    // by 4 / sqrt(8.8), about 1.35. Without attenuation the weights total n and the factor is 1.
    if (normalise)
        for (double& g : gains)
            g *= std::sqrt(count) / std::sqrt(weights);
}

// ---- processing ----

void Early::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const frames = inputs.GetNumSamples();
    // With one input the taps are already in output order, so the bank writes straight to the
    // outputs and needs no work buffer.
    if (!m_right)
    {
        m_left->Process(outputs, inputs.GetChannel(0), frames);
        return;
    }

    // Limited by both the delay set and the buffer passed in, so the copies below stay within the
    // channels of outputs.
    unsigned int const pairs = std::min(GetNumOutputs() / 2, outputs.GetNumChannels() / 2);
    // The work buffers hold one maximum block; a longer block runs in pieces.
    unsigned long const chunk = std::min(m_leftBuffer.GetNumSamples(), m_rightBuffer.GetNumSamples());
    // With 512-sample buffers a block of 1200 runs as 512, 512 and 176. The test on chunk prevents
    // an endless loop when the buffers are empty, as offset would then never advance.
    for (unsigned long offset = 0; offset < frames && chunk > 0; offset += chunk)
    {
        unsigned long const n = std::min(chunk, frames - offset);
        // Both banks process the same n samples in every piece, which keeps left and right aligned
        // in time.
        m_left->Process(m_leftBuffer, inputs.GetChannel(0) + offset, n);
        m_right->Process(m_rightBuffer, inputs.GetChannel(1) + offset, n);
        for (unsigned int k = 0; k < pairs; ++k)
        {
            // Tap k of the left bank becomes output 2k and tap k of the right one 2k + 1, the
            // reverse of the mapping in locate. The two must change together.
            std::copy_n(m_leftBuffer.GetChannel(k), n, outputs.GetChannel(2 * k) + offset);
            std::copy_n(m_rightBuffer.GetChannel(k), n, outputs.GetChannel(2 * k + 1) + offset);
        }
    }
    // The last output of an odd stereo set has no tap.
    for (unsigned int c = 2 * pairs; c < outputs.GetNumChannels(); ++c)
        std::fill_n(outputs.GetChannel(c), outputs.GetNumSamples(), 0.0f);
}

void Early::setMaxBlockSize(unsigned int newMaxBlockSize)
{
    // One input needs no work buffers, because Process then bypasses them.
    if (!m_right)
        return;
    m_leftBuffer.Resize(m_leftBuffer.GetNumChannels(), newMaxBlockSize);
    m_rightBuffer.Resize(m_rightBuffer.GetNumChannels(), newMaxBlockSize);
}

zsp::String Early::GetInletDescription(int index, zsp::PatchCordType const& cord) const
{
    // Separate left and right labels make sense only with two inputs on separate cords; the base
    // class describes the rest.
    if (!m_right || cord.value != zsp::PatchCordType::kOneCordPerChannel)
        return AudioProcessorWithOscInAudioInterrupt::GetInletDescription(index, cord);
    if (index == 0)
        return zsp::String("input (left) #1");
    if (index == 1)
        return zsp::String("input (right) #2");
    return zsp::String();
}

zsp::String Early::GetOutletDescription(int index, zsp::PatchCordType const& cord) const
{
    if (cord.value == zsp::PatchCordType::kOneCordPerChannel)
    {
        // Labels count from 1, so index 0 is tap #1. Any index outside the taps, negative ones
        // included, is described as the dumpout.
        if (index >= 0 && static_cast<unsigned int>(index) < GetNumOutputs())
            return "tap #" + zsp::String(static_cast<unsigned int>(index + 1));
        return zsp::String("dumpout");
    }
    if (cord.value == zsp::PatchCordType::kMultichannelCord)
        return AudioProcessorWithOscInAudioInterrupt::GetOutletDescription(index, cord);
    return zsp::String();
}

// ---- OSC ----

bool Early::processChannelMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness)
{
    if (!message.CheckArgumentsFormat("n", true))
        return false;
    double const value = NumberArgument(message);
    // The channel is read from the address once; a wildcard index reaches every channel it
    // matches.
    bool handled = false;
    // Both address forms are tried, so a pattern that matches both sets the milliseconds first and
    // the samples after. The result stays false when no channel matched, which lets ProcessMessage
    // go on to its index check.
    zsp::OscIndexMatching::ForEachMatchingNumberedAddress(
        message.GetPattern(), "channel", {"delay"}, m_numChannelDelays, [&](unsigned long i) {
            setDelay(static_cast<unsigned int>(i), Milliseconds(value), immediateness);
            handled = true;
        });
    zsp::OscIndexMatching::ForEachMatchingNumberedAddress(
        message.GetPattern(), "channel", {"delay", "samples"}, m_numChannelDelays, [&](unsigned long i) {
            setDelayInSamples(static_cast<unsigned int>(i), value, immediateness);
            handled = true;
        });
    return handled;
}

bool Early::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    // Messages the base class takes never reach the branches below.
    if (processCommonAndDspMessage(message, flag))
        return true;

    zsp::Immediateness const immediateness = ImmediatenessOf(flag);
    unsigned int const n = GetNumOutputs();
    // The branches do not return early, because one OSC pattern may match several addresses; each
    // match is carried out in the order written.
    bool handled = false;
    if (message.PatternMatches(zsp::DelayPatterns::delaysSamples()) && message.AllArgumentsAreNumbers())
    {
        // Checked before the first delay is set, so a list of the wrong length throws and changes
        // nothing.
        zsp::ThrowIfListLengthDoesNotMatch(message.GetNumArguments(), n, zsp::String("delays"));
        for (unsigned int i = 0; i < n; ++i)
            setDelayInSamples(i, NumberArgument(message, i), immediateness);
        handled = true;
    }
    if (message.PatternMatches(zsp::CommonPatterns::delays()) && message.AllArgumentsAreNumbers())
    {
        zsp::ThrowIfListLengthDoesNotMatch(message.GetNumArguments(), n, zsp::String("delays"));
        for (unsigned int i = 0; i < n; ++i)
            setDelay(i, Milliseconds(std::max(NumberArgument(message, i), 0.0)), immediateness);
        handled = true;
    }
    if (message.PatternMatches(zsp::DelayPatterns::channelNumber()) && message.CheckArgumentsFormat("u", true))
    {
        // The count can be confirmed but not changed: the current value is accepted, which lets a
        // saved state be sent back to a stage of the same size, and any other value throws.
        if (NumberArgument(message) != static_cast<double>(n))
            throw zsp::Exception(zsp::String("cannot change the number of channels"), ZSP_HERE);
        handled = true;
    }
    if (message.PatternMatches(NumInputsAddress()) && message.CheckArgumentsFormat("u", true))
    {
        if (NumberArgument(message) != static_cast<double>(GetNumInputs()))
            throw zsp::Exception(zsp::String("cannot change the number of input channels"), ZSP_HERE);
        handled = true;
    }
    if (message.PatternMatches(zsp::DelayPatterns::interpolationMode()) && message.CheckArgumentsFormat("s", true))
    {
        // The name is converted once and given to both banks, so left and right interpolate the
        // same way.
        InterpolationMode const mode = zsp::Delay::GetInterpolationMode(message.GetArgument(0).GetValueAsString());
        m_left->SetInterpolationMode(mode);
        if (m_right)
            m_right->SetInterpolationMode(mode);
        handled = true;
    }
    if (message.PatternMatches(zsp::DelayPatterns::interpolationTime()) && message.CheckArgumentsFormat("n", true))
    {
        Milliseconds const time(NumberArgument(message));
        // A negative time, or one that is not a number, is ignored, yet the message still counts
        // as handled.
        if (time.count() >= 0.0)
        {
            m_left->SetInterpolationTime(time);
            if (m_right)
                m_right->SetInterpolationTime(time);
        }
        handled = true;
    }
    bool const underChannel = message.GetPattern().StartsWith(zsp::CommonPatterns::channel());
    if (underChannel && processChannelMessage(message, immediateness))
        handled = true;
    // Looks for a bad channel index only after everything else has declined the message.
    if (!handled && underChannel)
        detectIndexError(message, zsp::CommonPatterns::channel(), n);
    return handled;
}

zsp::OscBundle Early::getCurrentStateAsOscBundle() const
{
    zsp::OscBundle state;
    // Each entry uses an address that ProcessMessage has a branch for, so a new setting needs a
    // line here and a branch there. The two counts come first, ahead of the delay list whose
    // length depends on them.
    state.AddNewMessage(zsp::DelayPatterns::channelNumber(), GetNumOutputs());
    state.AddNewMessage(NumInputsAddress(), GetNumInputs());
    state.AddNewMessage(zsp::CommonPatterns::delays(), GetDelays());
    state.AddNewMessage(zsp::DelayPatterns::interpolationMode(), GetInterpolationModeAsString().ToLowerCase());
    state.AddNewMessage(zsp::DelayPatterns::interpolationTime(), GetInterpolationTime().count());
    return state;
}

zsp::OscDocumentation Early::getOscDocumentation() const
{
    return DelayChannelsOscDocumentation();
}

zsp::MaxMspDocumentation Early::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "First stage of the Vorta room module. Generates early reflections";
    doc.description = "vorta5.early~ is the first processing stage of the Vorta room module. It generates first "
                      "order discrete echoes of its input. Inside a reverberator engine, the number of delayed "
                      "channels (<at>channels</at> attribute) is equal to the number of internal channels "
                      "(<at>internals</at> attribute of <o>vorta5.zorvoverb~</o>)";
    doc.references = zsp::Bibliography::Get({zsp::Bibliography::kEfficientModelsForReverberationAndDistance,
                                             zsp::Bibliography::kRealTimeSpatialProcessingOfSounds});
    doc.seeAlso = "vorta5.zorvoverb~, vorta5.cluster~, vorta5.reverb~, vorta5.delaygen~, vorta5.tapout~, "
                  "vorta5.delay~, delay~, tapin~, tapout~";
    return doc;
}

} // namespace Vorta
