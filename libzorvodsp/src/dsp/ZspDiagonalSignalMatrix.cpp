/*
 * Applies one gain per channel and moves changed gains along straight lines that start and end on
 * the boundaries of a running period. Setters write the pending gains; at a boundary swapGains
 * shifts pending to current and current to previous, and the mix draws its line from previous to
 * current. Owners that apply the gains themselves call PlanBlock, then GetChannelPieces per
 * channel, then FinishBlock, with no change of gains or ramp time in between, and so follow the
 * same lines and period. Gain messages over OSC end in the same setters, always ramped.
 */
#include "dsp/ZspDiagonalSignalMatrix.h"

#include "common/ZspExceptions.h"
#include "dsp/ZspMatrixMixing.h"
#include "math/ZspArray.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscIndexMatching.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zsp
{

DiagonalSignalMatrix::DiagonalSignalMatrix(unsigned int numChannels)
    : AudioProcessorWithOscInAudioInterrupt(numChannels, numChannels)
{
    previousGains.Resize(numChannels);
    currentGains.Resize(numChannels);
    pendingGains.Resize(numChannels);
    // Uses the sample rate the base class reports at this point; setSamplerate derives the period
    // again later.
    computeRampPeriod(kDefaultRampTime);
}

DiagonalSignalMatrix::~DiagonalSignalMatrix() = default;

void DiagonalSignalMatrix::SetRampTime(Milliseconds const& time) { computeRampPeriod(time.count()); }

// Turns a time into whole samples: 30 ms at 48000 Hz gives 1440 samples and an increment of
// 1/1440. Only the place in the period is reset. The gain vectors stay, so a ramp in progress runs
// again from its previous gain.
void DiagonalSignalMatrix::computeRampPeriod(double milliseconds)
{
    // NaN fails every comparison, so it needs its own test to become 0.
    rampTime = (std::isnan(milliseconds) || milliseconds < 0.0) ? 0.0 : milliseconds;
    double const samples = std::trunc(rampTime * 0.001 * GetSamplerate());
    // The limit is tested in double because converting a value outside the int32 range is
    // undefined. The lower bound of 1 keeps the increment finite and lets the loops that cut
    // blocks advance by at least one sample each time.
    rampLength = samples >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
                     ? std::numeric_limits<std::int32_t>::max()
                     : std::max<std::int32_t>(1, static_cast<std::int32_t>(samples));
    rampIncrement = 1.0 / static_cast<double>(rampLength);
    rampPosition = 0;
}

// The argument is not read: computeRampPeriod asks GetSamplerate, so the base class must already
// hold the new rate. The time is kept in milliseconds so that the length can be derived again.
void DiagonalSignalMatrix::setSamplerate(double /*samplerate*/) { computeRampPeriod(rampTime); }

// ---- gains ----

void DiagonalSignalMatrix::commitPending(Immediateness const& immediateness)
{
    // Cleared for ramped changes too, since a new pending value alone can make the three vectors
    // differ.
    steadyKnown = false;
    if (IsRamped(immediateness))
        return;
    // With all three vectors equal the mix holds the gain instead of ramping. The place in the
    // period is left alone, so later boundaries do not move.
    std::copy(pendingGains.begin(), pendingGains.end(), currentGains.begin());
    std::copy(pendingGains.begin(), pendingGains.end(), previousGains.begin());
}

void DiagonalSignalMatrix::SetGains(VectorSpan<double> gains, Immediateness const& immediateness)
{
    // The gain vectors keep one value per channel: the mix reads them for every channel.
    std::copy_n(gains.Data(), std::min(gains.Size(), pendingGains.Size()), pendingGains.begin());
    commitPending(immediateness);
}

void DiagonalSignalMatrix::SetGains(Vector<double> const& gains, Immediateness const& immediateness)
{
    std::copy_n(gains.Data(), std::min(gains.Size(), pendingGains.Size()), pendingGains.begin());
    commitPending(immediateness);
}

void DiagonalSignalMatrix::SetGains(double gain, Immediateness const& immediateness)
{
    std::fill(pendingGains.begin(), pendingGains.end(), gain);
    commitPending(immediateness);
}

void DiagonalSignalMatrix::SetGain(unsigned int channel, double gain, Immediateness const& immediateness)
{
    pendingGains[channel] = gain;
    commitPending(immediateness);
}

// An answer of "not steady" is forgotten here, because this boundary may be the one that ends the
// ramp; IsSteady then compares again.
void DiagonalSignalMatrix::swapGains()
{
    // Steady gains stay steady through a boundary.
    steadyKnown = steadyKnown && steady;
    // The current gains must be saved before they are overwritten, as they are where the next line
    // starts. The pending gains are kept, so two boundaries without a new change make all three
    // vectors equal.
    std::copy(currentGains.begin(), currentGains.end(), previousGains.begin());
    std::copy(pendingGains.begin(), pendingGains.end(), currentGains.begin());
    rampPosition = 0;
}

// ---- audio ----

bool DiagonalSignalMatrix::PlanBlock(unsigned long n, BlockPlan& plan) const noexcept
{
    // Walks the period on a local copy of the position and changes no member. With a period of 100
    // at position 64, a block of 64 becomes 36 samples from position 64 with no boundary passed,
    // and 28 from position 0 with one passed. An empty block gives no pieces and true.
    plan.numSamples = n;
    plan.numPieces = 0;
    std::int32_t position = rampPosition;
    unsigned int boundaries = 0;
    for (unsigned long remaining = n; remaining != 0;)
    {
        // Tested only while samples remain, so a block that fits exactly into the last piece is
        // accepted. After false the plan is only partly filled and must not be used.
        if (plan.numPieces == kMaxBlockPieces)
            return false;
        unsigned long const m = std::min(static_cast<unsigned long>(rampLength - position), remaining);
        plan.lengths[plan.numPieces] = m;
        plan.positions[plan.numPieces] = static_cast<float>(position);
        plan.boundaries[plan.numPieces] = boundaries;
        ++plan.numPieces;
        position += static_cast<std::int32_t>(m);
        if (position >= rampLength)
        {
            position = 0;
            ++boundaries;
        }
        remaining -= m;
    }
    return true;
}

// Reads the gains as they stand before the block, so it must run before FinishBlock, which shifts
// them.
void DiagonalSignalMatrix::GetChannelPieces(unsigned int channel, BlockPlan const& plan, GainPiece* pieces) const noexcept
{
    bool const heard = IsInletActive(channel);
    float const increment = static_cast<float>(rampIncrement);
    for (unsigned int p = 0; p < plan.numPieces; ++p)
    {
        GainPiece& piece = pieces[p];
        piece.length = plan.lengths[p];
        piece.gains = nullptr;
        if (!heard)
        {
            piece.start = piece.end = 0.0f;
            continue;
        }
        // The gains a boundary brings: the current ones become the previous, the pending ones
        // current (swapGains).
        unsigned int const passed = plan.boundaries[p];
        // No boundary passed runs previous to current, one runs current to pending, and two or
        // more stay at pending, which is how repeated swaps would leave the vectors.
        double const before = passed == 0 ? previousGains[channel] : (passed == 1 ? currentGains[channel] : pendingGains[channel]);
        double const after = passed == 0 ? currentGains[channel] : pendingGains[channel];
        // Narrowed before the comparison, as in the mix: two doubles that round to the same float
        // are held, not ramped.
        float const a = static_cast<float>(before);
        float const b = static_cast<float>(after);
        if (a == b)
        {
            piece.start = piece.end = a;
            continue;
        }
        // As mix: from the gain at the piece's place in the period to the gain after it.
        float const position = plan.positions[p];
        // The arithmetic must stay the same as in mix, operation for operation, or owners get
        // other bits. From 0 to 0.5 over 100 samples, a piece of 36 at position 64 runs from about
        // 0.32 to 0.5.
        float const step = (b - a) * increment;
        piece.start = a + step * position;
        piece.end = a + step * (position + static_cast<float>(piece.length));
    }
}

// Compares the doubles once and keeps the answer until the gains change. Inlet activity plays no
// part, so connecting or disconnecting an inlet need not clear it. Without channels the answer is
// true.
bool DiagonalSignalMatrix::IsSteady() const noexcept
{
    if (!steadyKnown)
    {
        steady = true;
        for (unsigned int j = 0; j < GetNumChannels() && steady; ++j)
            steady = previousGains[j] == currentGains[j] && currentGains[j] == pendingGains[j];
        steadyKnown = true;
    }
    return steady;
}

// Goes piece by piece because a piece ends at a boundary at the latest, so each boundary gets its
// own swap. The plan must have been made from the present position and ramp length.
void DiagonalSignalMatrix::FinishBlock(BlockPlan const& plan) noexcept
{
    for (unsigned int p = 0; p < plan.numPieces; ++p)
    {
        rampPosition += static_cast<std::int32_t>(plan.lengths[p]);
        if (rampPosition >= rampLength)
            swapGains();
    }
}

void DiagonalSignalMatrix::SkipSamples(unsigned long n) noexcept
{
    // Two boundaries bring the pending gains into both the previous and the current ones; from
    // there on a boundary changes nothing, and only the place in the period moves.
    if (n == 0)
        return;
    // With a period of 240 at position 100, skipping 500 samples takes 140 to the first boundary
    // and 240 to the second, leaving 120.
    for (int boundaries = 0; boundaries < 2; ++boundaries)
    {
        unsigned long const m = std::min(static_cast<unsigned long>(rampLength - rampPosition), n);
        n -= m;
        rampPosition += static_cast<std::int32_t>(m);
        // The samples ran out inside the period, so no further boundary is due.
        if (rampPosition < rampLength)
            return;
        swapGains();
    }
    // Whole periods are dropped by the remainder, so a long skip costs no more than a short one.
    // In the example above the position becomes 120.
    rampPosition = static_cast<std::int32_t>(n % static_cast<unsigned long>(rampLength));
}

void DiagonalSignalMatrix::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    // Leaving before the mix is what keeps the period still; ProcessAdding has no such exit.
    if (GetNumChannels() == 0 || GetNumActiveInlets() == 0)
    {
        outputs.Zero();
        return;
    }
    mix(outputs, inputs, Mode::Replacing);
}

void DiagonalSignalMatrix::ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    mix(outputs, inputs, Mode::Adding);
}

void DiagonalSignalMatrix::mix(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs, Mode mode)
{
    // The smallest of the three counts keeps every channel access inside both buffers and the gain
    // vectors. The length comes from the inputs, so the outputs must hold at least as many
    // samples.
    unsigned int const numChannels =
        std::min({GetNumChannels(), inputs.GetNumChannels(), outputs.GetNumChannels()});
    unsigned long remaining = inputs.GetNumSamples();
    unsigned long offset = 0;
    while (remaining != 0)
    {
        unsigned long const m = std::min(static_cast<unsigned long>(rampLength - rampPosition), remaining);
        float const position = static_cast<float>(rampPosition);
        float const increment = static_cast<float>(rampIncrement);
        // All channels run within one chunk because swapGains shifts the gains of every channel
        // together; a whole block per channel would shift them too early for the next one.
        for (unsigned int j = 0; j < numChannels; ++j)
        {
            float* const out = outputs.GetChannel(j) + offset;
            if (!IsInletActive(j))
            {
                if (mode == Mode::Replacing)
                    std::memset(out, 0, m * sizeof(float));
                continue;
            }
            float const* const in = inputs.GetChannel(j) + offset;
            float const a = static_cast<float>(previousGains[j]);
            float const b = static_cast<float>(currentGains[j]);
            if (a != b)
            {
                // In single precision, from the gain at the chunk's position in the period to the
                // gain after its m samples.
                float const step = (b - a) * increment;
                float const start = a + step * position;
                float const end = a + step * (position + static_cast<float>(m));
                if (mode == Mode::Replacing)
                    Array::MulRamp(out, in, start, end, m);
                else
                    Array::MulRampAdd(out, in, start, end, m);
            }
            else if (mode == Mode::Replacing)
            {
                Array::Mul(out, in, a, m);
            }
            else
            {
                Array::MulAdd(out, in, a, m);
            }
        }
        // A chunk never passes the boundary, so the position meets rampLength exactly. The swap
        // must come before the next chunk reads the gains.
        rampPosition += static_cast<std::int32_t>(m);
        if (rampPosition >= rampLength)
            swapGains();
        remaining -= m;
        offset += m;
    }
}

// ---- OSC ----

bool DiagonalSignalMatrix::ProcessMessage(OscMessage const& message, MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;
    unsigned int const numChannels = GetNumChannels();
    // The blocks below that change something set this instead of returning, so a pattern that
    // matches several of them is applied by each.
    bool handled = false;

    unsigned long long count = 0;
    if (message.PatternMatches(channelNumberAddress) && MatrixMixing::ReadCount(message, count))
    {
        // The channel count is fixed here: a message with the present count is accepted, which
        // lets a saved state be sent back, and another count is refused.
        if (count != numChannels)
            throw Exception("cannot change /channel/number", ZSP_HERE);
        return true;
    }

    double value = 0.0;
    if (message.PatternStartsWith(CommonPatterns::ramp().ToString()) && MatrixMixing::ReadNumber(message, value) &&
        message.PatternMatches(rampTimeAddress))
    {
        computeRampPeriod(value);
        handled = true;
    }

    if (message.PatternStartsWith(CommonPatterns::gains().ToString()) && message.AllArgumentsAreNumbers())
    {
        Vector<double> values(message.GetNumArguments());
        for (unsigned long k = 0; k < values.Size(); ++k)
            values[k] = message.GetArgument(k).GetValueAsDouble();
        // Runs before the full address is compared and before a gain is touched. On four channels
        // "/gains/gain 1 2" is therefore refused for its length, while "/gains/gain 1 2 3 4"
        // passes here and ends up unhandled.
        ThrowIfListLengthDoesNotMatch(values.Size(), numChannels, "gains");
        if (message.PatternMatches(CommonPatterns::gains()))
        {
            SetGains(values, Immediateness::Ramped);
            handled = true;
        }
        else if (message.PatternMatches(gainsDbAddress))
        {
            for (double& v : values)
                v = MatrixMixing::DecibelsToGain(v);
            SetGains(values, Immediateness::Ramped);
            handled = true;
        }
    }

    if (message.PatternStartsWith(CommonPatterns::channel().ToString()))
    {
        // For "/channel/9/gain 1" on four channels no index matches, so this returns false and
        // detectIndexError gets to report the index. It is skipped when an earlier block has
        // already handled the message.
        if (processChannelMessage(message))
            handled = true;
        else if (!handled)
            detectIndexError(message, CommonPatterns::channel(), numChannels);
    }
    return handled;
}

bool DiagonalSignalMatrix::processChannelMessage(OscMessage const& message)
{
    OscAddressPattern const& pattern = message.GetPattern();
    unsigned long const numParts = pattern.GetNumPatterns();
    // "/channel/3/gain" has three parts and "/channel/3/gain/db" four; part 1 is the index.
    if (numParts != 3 && numParts != 4)
        return false;
    auto matches = [&pattern](unsigned long part, OscAddress const& word) {
        return OscAddressPattern::matchOscPattern(pattern.GetPattern(part), word.GetLastPattern());
    };
    double value = 0.0;
    bool const isNumber = MatrixMixing::ReadNumber(message, value);
    bool const linear = numParts == 3 && isNumber && matches(2, CommonPatterns::gain());
    bool const decibels = numParts == 4 && isNumber && matches(2, CommonPatterns::gain()) && matches(3, CommonPatterns::db());
    bool const name = numParts == 3 && message.CheckArgumentsFormat("s", true) && matches(2, CommonPatterns::name());
    // The form is settled before the indices are visited, so a false result means either a wrong
    // form or no matching channel.
    if (!linear && !decibels && !name)
        return false;

    // The channel index is read from the address once (a wildcard part is matched per channel).
    bool handled = false;
    OscIndexMatching::ForEachMatchingIndex(pattern, 1, GetNumChannels(), [&](unsigned long k) {
        if (linear)
            SetGain(static_cast<unsigned int>(k), value, Immediateness::Ramped);
        else if (decibels)
            SetGain(static_cast<unsigned int>(k), MatrixMixing::DecibelsToGain(value), Immediateness::Ramped);
        // A channel name is accepted and has no effect here.
        handled = true;
    });
    return handled;
}

// Reports the pending gains, so a state taken during a ramp holds its target. They are written as
// linear gains, which avoids a detour through decibels, and the ramp time is the one kept after
// negative or NaN values became 0.
OscBundle DiagonalSignalMatrix::getCurrentStateAsOscBundle() const
{
    OscBundle state;
    state.AddNewMessage(channelNumberAddress, GetNumChannels());
    for (unsigned int k = 0; k < GetNumChannels(); ++k)
        state.AddNewMessage("/channel/" + String(k + 1) + "/gain", pendingGains[k]);
    state.AddNewMessage(rampTimeAddress, Milliseconds(rampTime));
    return state;
}

// The channel name address is accepted by processChannelMessage but not listed here, as it has no
// effect.
OscDocumentation DiagonalSignalMatrix::getOscDocumentation() const
{
    String const list("[number][number][number]...");
    OscDocumentation documentation;
    documentation.Add(OscAddressPattern("/channel/number"), 'i', "set the number of channels", "number of channels");
    documentation.Add(OscAddressPattern("/gains"), list, "set the list of gains (linear)", "set gains");
    documentation.Add(OscAddressPattern("/gains/db"), list, "set the list of gains (in dB)", "set gains");
    documentation.Add(OscAddressPattern("/channel/[index]/gain"), 'n', "set gain (linear) for the i-th channel", "set gain");
    documentation.Add(OscAddressPattern("/channel/[index]/gain/db"), 'n', "set gain (in dB) for the i-th channel", "set gain");
    documentation.Add(OscAddressPattern("/ramp/time"), 'n', "set ramp time (in msec)", String());
    return documentation;
}

MaxMspDocumentation DiagonalSignalMatrix::GetMaxMspDocumentation() const
{
    MaxMspDocumentation documentation;
    documentation.digest = "Diagonal signal matrix";
    documentation.description =
        "vorta5.diagmatrix~ is similar to <o>matrix~</o> but restricted to diagonal matrix (for efficiency)";
    documentation.seeAlso = "vorta5.mul~, vorta5.routing~, vorta5.matrix, vorta5.matrix~, vorta5.mc~, *~, matrix~, matrixctrl";
    return documentation;
}

} // namespace zsp
