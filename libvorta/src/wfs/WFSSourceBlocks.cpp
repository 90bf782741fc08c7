/*
 * Renders one source of a wave field: DelayGainProcessing spreads its mono input over the speakers
 * with a delay and a gain each, and DirectivityProcessing runs one FIR filter per speaker channel.
 * Both take a position by call or OSC message, look up the nearest grid point of a set held by the
 * WFSProcessor and hand new values to their sub-processors when the point changes or the caller
 * forces it. Without a set or a grid point the first gives silence and the second passes its input
 * through. The audio calls read what the position calls have stored, so a position has to arrive
 * before the first sound.
 */
#include "wfs/WFSSourceBlocks.h"

#include "geometry/ZspCoordinatesFormat.h"
#include "math/ZspArray.h"
#include "wfs/WFSProcessor.h"

#include <algorithm>
#include <cmath>

namespace wfs
{

namespace
{

// Length of the work rows until setMaxBlockSize() fits them to the real block size.
constexpr unsigned long kBlockWorkFrames = 512;

// Exactly one argument of type i, h, f or d.
bool isOneBlockNumber(zsp::OscMessage const& m) noexcept { return m.GetNumArguments() == 1 && m.GetArgument(0).IsNumber(); }

// Exactly one argument of type T, F, i or h; true for T and for the integer 1.
bool readBlockFlag(zsp::OscMessage const& m, bool& value) noexcept
{
    // On a false return the value stays as it was, so callers may pass the same variable to
    // several tests.
    if (m.GetNumArguments() != 1)
        return false;
    zsp::OscArgument const& a = m.GetArgument(0);
    switch (a.GetType())
    {
    case 'T': value = true; return true;
    case 'F': value = false; return true;
    // Other integers are accepted and mean false: "/mute 2" is handled and unmutes.
    case 'i': value = a.GetInt32() == 1; return true;
    case 'h': value = a.GetInt64() == 1; return true;
    default: return false;
    }
}

bool isOneBlockString(zsp::OscMessage const& m) noexcept { return m.GetNumArguments() == 1 && m.GetArgument(0).GetType() == 's'; }

// A message under the block's root, with more than two address parts.
bool isUnderSourceRoot(zsp::OscMessage const& message, zsp::String const& root)
{
    // "/source/3/mute" has three parts and passes; "/source/3" alone has two, and nothing would be
    // left after the callers trim the first two.
    return message.GetPattern().GetNumPatterns() > 2 && message.PatternStartsWith(root);
}

// A position message on a copy of the position; false (untouched) when it is none or not finite.
bool readBlockPosition(zsp::OscMessage const& rest, zsp::Point3 const& current, zsp::Point3& result)
{
    // Starting from the current position lets a message that sets some coordinates keep the
    // others.
    zsp::Point3 p = current;
    if (!p.ProcessMessageWithoutThrow(rest))
        return false;
    // A NaN or an infinity must not reach the nearest-point search or be stored as the position.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;
    result = p;
    return true;
}

// Just the value 1 forces an update; any other flag value leaves the unchanged-point shortcut in
// place.
bool isForcedByFlag(zsp::MessageFlag const& flag) noexcept { return flag.value == 1; }

} // namespace

// ---- delay and gain ----

DelayGainProcessing::DelayGainProcessing(WFSProcessor const& processor_, unsigned int number)
    : zsp::AudioProcessorWithOscInAudioInterrupt(1, processor_.GetNumOutputs()), processor(processor_),
      root(zsp::String("/source/") + zsp::String(number)), tapOut(processor_.GetNumOutputs()),
      gains(processor_.GetNumOutputs()), work(processor_.GetNumOutputs(), kBlockWorkFrames),
      scaledDelays(processor_.GetNumOutputs()),
      pieceScratch(processor_.GetNumOutputs() * zsp::DiagonalSignalMatrix::kMaxBlockPieces),
      rampColumn(processor_.GetNumOutputs()), rampRows(processor_.GetNumOutputs())
{
    // The view has channels but no samples yet; Render() points it at the work rows for every
    // block.
    workView.Resize(work.GetNumChannels(), 0);
    tapOut.SetInterpolationMode(DefaultDelayInterpolationMode);
    tapOut.SetCrossFadeTime(zsp::GenericTapOut::Milliseconds(DefaultDelayInterpolationTime));
    tapOut.SetMode(DefaultDelayMode);
    tapOut.SetMaxDelay(zsp::GenericTapOut::Milliseconds(InitialMaxDelay));
    // Gains start at zero without a ramp, so the source is silent until a grid point is chosen.
    gains.SetGains(0.0, zsp::Immediateness::Immediate);
    gains.SetRampTime(Milliseconds(DefaultRampTime));
    addSubProcessor(gains);
    addSubProcessor(tapOut);
}

DelayGainProcessing::~DelayGainProcessing() = default;

// Turns a position into per-speaker delays and gains. The set's values apply to whole grid points,
// so moving within the area of one point changes nothing unless force is set.
void DelayGainProcessing::SetSourcePosition(zsp::Point3 const& newPosition, bool force,
                                            zsp::Immediateness const& immediateness)
{
    // Stored before the early returns, so a position sent while no set is present is still there
    // for a later forced call.
    position = newPosition;
    WfsFilterSet const* const set = processor.GetFilterSet();
    if (set == nullptr)
        return;
    // The lookup uses x and y alone; height has no influence on the chosen point.
    int const p = processor.GetFilterIndex().GetNearestPointIndex(position.x, position.y);
    // A negative index means no point was found; the upper check keeps the index inside the set it
    // is about to be used on.
    if (p < 0 || static_cast<unsigned int>(p) >= set->GetPoints().size())
        return;
    // Skipping an unchanged point avoids restarting ramps towards the same targets. Changes of
    // other inputs, such as the delay scaling, have to pass force.
    if (p == currentGridPoint && !force)
        return;
    currentGridPoint = p;
    WfsFilterPoint const& point = set->GetPoints()[static_cast<std::size_t>(p)];
    unsigned int const n = GetNumOutputs();
    // Every point has one value per speaker (the loader sizes unfilled points, silent).
    for (unsigned int s = 0; s < n; ++s)
        scaledDelays[s] = s < point.delays.Size() ? point.delays[s] : 0.0;
    // Delays are scaled on a copy, so the set stays unchanged: 20 ms at 150 % becomes 30 ms, and a
    // later 100 % gives 20 ms again.
    if (delayScaling != 100.0)
        for (unsigned int s = 0; s < n; ++s)
            scaledDelays[s] *= delayScaling / 100.0;
    // Delays and gains get the same immediateness, so they start moving to the new point together.
    tapOut.SetDelays(scaledDelays, immediateness);
    if (point.gains.Size() >= n)
        gains.SetGains(point.gains, immediateness);
    else
        gains.SetGains(0.0, immediateness);
}

// Keeps the scaling within 0 to 200 %. With the loader's limit of 1000 ms, a scaled delay thus
// reaches 2000 ms at most.
void DelayGainProcessing::SetDelayScaling(double percent)
{
    if (!std::isfinite(percent) || percent == delayScaling)
        return;
    delayScaling = std::clamp(percent, 0.0, 200.0);
    // Forced because the grid point is the same and only the factor has changed.
    SetSourcePosition(position, true, zsp::Immediateness::Ramped);
}

// The single condition for producing sound, shared by Process() and ProcessAdding().
bool DelayGainProcessing::IsRendering() const noexcept
{
    return !IsMuted() && currentGridPoint >= 0 && processor.GetFilterSet() != nullptr;
}

// Three kinds of result: empty without a point or set, zeros while muted, otherwise the scaled
// delays. These are the targets last set, not the values a running ramp has reached.
zsp::Vector<double> DelayGainProcessing::GetCurrentDelays() const
{
    WfsFilterSet const* const set = processor.GetFilterSet();
    if (currentGridPoint < 0 || set == nullptr)
        return {};
    if (IsMuted())
        return zsp::Vector<double>(GetNumOutputs());
    return scaledDelays;
}

zsp::Vector<double> DelayGainProcessing::GetCurrentGains() const
{
    WfsFilterSet const* const set = processor.GetFilterSet();
    if (currentGridPoint < 0 || set == nullptr)
        return {};
    if (IsMuted())
        return zsp::Vector<double>(GetNumOutputs());
    zsp::Vector<double> const& g = set->GetPoints()[static_cast<std::size_t>(currentGridPoint)].gains;
    // The same fallback as in SetSourcePosition(): a point with too few gains counts as silent on
    // every output.
    return g.Size() >= GetNumOutputs() ? g : zsp::Vector<double>(GetNumOutputs());
}

// Tries to delay, scale and sum in one pass per speaker. On false the caller has to render the
// block by the two-stage path.
bool DelayGainProcessing::renderFused(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& input,
                                      bool adding)
{
    zsp::MultiCrossFadingTapOut& taps = tapOut.GetCrossFadingTaps();
    unsigned int const channels = gains.GetNumChannels();
    unsigned long const n = input.GetNumSamples();
    zsp::DiagonalSignalMatrix::BlockPlan plan;
    // Every test comes before the input is written to the delay line, so after a false return
    // Render() can feed the same block without writing it twice. PlanBlock() stands last and runs
    // only when everything else fits.
    if (tapOut.GetMode() != zsp::GenericTapOut::Mode::XDelay || !taps.IsInletActive(0) || channels == 0 ||
        taps.GetNumTaps() != channels || work.GetNumChannels() != channels || outputs.GetNumChannels() != channels ||
        input.GetNumChannels() == 0 || (!adding && gains.GetNumActiveInlets() == 0) || !gains.PlanBlock(n, plan))
        return false;
    // What the tap block and the gain matrix would do, one speaker at a time: a tap that reads
    // fixed delays (steady, or fading through the block) is read, blended, scaled and summed in
    // one pass; a gliding one, or one whose fade ends inside the block, goes through its own
    // block and the gains after it.
    zsp::Delay& line = taps.GetLine();
    // The input goes in before any tap reads, so delays shorter than the block find their samples.
    line.TapIn(input.GetChannel(0), n, 0);
    if (gains.IsSteady())
        renderSteadyGains(outputs, n, adding);
    else
        renderPieces(outputs, n, plan, adding);
    // Moved on once, after the last channel, because all taps read the block relative to the same
    // write position.
    line.AdvanceWriteIndex(n);
    // Takes the same plan the channels were rendered with, so the gains continue in the next block
    // where this one ended.
    gains.FinishBlock(plan);
    return true;
}

// The case without gain ramps, where one number per channel replaces the per-sample gains.
void DelayGainProcessing::renderSteadyGains(zsp::AudioBufferBase<float>& outputs, unsigned long n, bool adding)
{
    // Every channel at one gain through the block (the pieces' gain, held): a tap read alone is
    // read and scaled in one pass; a fading one blends its readers at that gain.
    zsp::MultiCrossFadingTapOut& taps = tapOut.GetCrossFadingTaps();
    zsp::Delay& line = taps.GetLine();
    for (unsigned int j = 0; j < gains.GetNumChannels(); ++j)
    {
        zsp::CrossFadingTapOut& tap = taps.GetTap(j);
        float* const out = outputs.GetChannel(j);
        // An inactive inlet is rendered at gain 0 instead of being skipped: without adding, its
        // output still has to be overwritten.
        float const gain = gains.IsInletActive(j) ? static_cast<float>(gains.GetCurrentGain(j)) : 0.0f;
        // One piece over the whole block with equal start and end gain, so no per-sample gains are
        // needed and the pointer is null.
        zsp::GainPiece const held{n, gain, gain, nullptr};
        zsp::CrossFadingTapOut::FixedBlock block;
        // No weights means a single reader at delayA; with weights, the readers at delayA and
        // delayB are blended. If the preparation or the read returns false, the tap goes through
        // its own block below.
        if (tap.PrepareFixedBlock(n, block) &&
            (block.weightsA == nullptr
                 ? line.TapOutScaled(out, n, block.delayA, block.mode, gain, adding, block.cacheA)
                 : line.TapOutScaledPieces(out, block.delayA, block.delayB, block.mode, block.weightsA,
                                           block.weightsB, &held, 1, adding, block.cacheA, block.cacheB)))
        {
            // Called only after a fused read, to move the tap's state past the block; on the other
            // path ProcessBlock() does the tap's work itself.
            tap.FinishFixedBlock(n);
            continue;
        }
        // The delayed signal needs a row of its own, since in adding mode the output already holds
        // other signals that must not be scaled.
        float* const copy = work.GetChannel(j);
        tap.ProcessBlock(copy, n, false);
        zsp::Array::MulPieces(out, copy, &held, 1, adding);
    }
}

// The case with gain ramps: the block is cut into the plan's pieces, and within a piece each
// channel's gain runs from a start to an end value.
void DelayGainProcessing::renderPieces(zsp::AudioBufferBase<float>& outputs, unsigned long n,
                                       zsp::DiagonalSignalMatrix::BlockPlan const& plan, bool adding)
{
    zsp::MultiCrossFadingTapOut& taps = tapOut.GetCrossFadingTaps();
    zsp::Delay& line = taps.GetLine();
    unsigned int const channels = gains.GetNumChannels();
    // Every channel's gains over the pieces; the ramps' gains per sample filled for all channels
    // at once (their running sums overlap) into the work rows, which a tap that goes through its
    // own block overwrites only after it has taken its own gains from its pieces.
    unsigned int const k = zsp::DiagonalSignalMatrix::kMaxBlockPieces;
    // Channel j owns k consecutive entries, so piece p lies at j * k + p; with k = 4, piece 1 of
    // channel 2 is entry 9. The stride is k even if the plan has fewer pieces.
    for (unsigned int j = 0; j < channels; ++j)
        gains.GetChannelPieces(j, plan, pieceScratch.Data() + j * k);
    // The offset is the piece's first sample: lengths of 100 and 412 give offsets 0 and 100.
    for (unsigned int p = 0, offset = 0; p < plan.numPieces; offset += static_cast<unsigned int>(plan.lengths[p]), ++p)
    {
        // One ramping channel is enough to fill the piece for all channels, because FillRamps()
        // works on all of them together.
        bool ramps = false;
        for (unsigned int j = 0; j < channels && !ramps; ++j)
            ramps = pieceScratch[j * k + p].start != pieceScratch[j * k + p].end;
        // A piece without ramps keeps the entries as GetChannelPieces() delivered them.
        if (!ramps)
            continue;
        for (unsigned int j = 0; j < channels; ++j)
        {
            // Collects piece p of every channel side by side, since in the scratch they lie k
            // entries apart.
            rampColumn[j] = pieceScratch[j * k + p];
            rampRows[j] = work.GetChannel(j) + offset;
            pieceScratch[j * k + p].gains = rampRows[j];
        }
        zsp::Array::FillRamps(rampRows.Data(), rampColumn.Data(), channels, plan.lengths[p]);
    }
    for (unsigned int j = 0; j < channels; ++j)
    {
        zsp::CrossFadingTapOut& tap = taps.GetTap(j);
        float* const out = outputs.GetChannel(j);
        zsp::GainPiece const* const pieces = pieceScratch.Data() + j * k;
        zsp::CrossFadingTapOut::FixedBlock block;
        if (tap.PrepareFixedBlock(n, block) &&
            line.TapOutScaledPieces(out, block.delayA, block.delayB, block.mode, block.weightsA, block.weightsB,
                                    pieces, plan.numPieces, adding, block.cacheA, block.cacheB))
        {
            tap.FinishFixedBlock(n);
            continue;
        }
        float* const copy = work.GetChannel(j);
        tap.ProcessBlock(copy, n, false);
        zsp::Array::MulPieces(out, copy, pieces, plan.numPieces, adding);
    }
}

// Uses the fused pass if it applies, otherwise delays into the work rows and then applies the
// gains to the outputs. The block must not be longer than the work rows.
void DelayGainProcessing::Render(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& input,
                                 bool adding)
{
    if (renderFused(outputs, input, adding))
        return;
    unsigned long const n = input.GetNumSamples();
    // The rows are as long as the largest block, while the view is cut to this block's n samples.
    workView.SetNumSamples(n);
    // The pointers are set anew each time, because setMaxBlockSize() may have moved the rows.
    for (unsigned int c = 0; c < work.GetNumChannels(); ++c)
        workView.SetChannel(c, work.GetChannel(c));
    tapOut.Process(workView, input);
    if (adding)
        gains.ProcessAdding(outputs, workView);
    else
        gains.Process(outputs, workView);
}

void DelayGainProcessing::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    // Muting is asked first, as IsRendering() is false both for a muted source and for one without
    // a point.
    if (IsMuted())
        Mute(outputs);
    else if (IsRendering())
        Render(outputs, inputs, false);
    else
        outputs.Zero();
}

void DelayGainProcessing::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    // A source that is not rendering leaves the outputs as they are, so the sum of the other
    // sources is kept.
    if (IsRendering())
        Render(outputs, inputs, true);
}

void DelayGainProcessing::setMaxBlockSize(unsigned int maxBlockSize)
{
    zsp::AudioProcessorWithOscInAudioInterrupt::setMaxBlockSize(maxBlockSize);
    // Resized only on a real change, which spares the allocation when the same size is set again.
    if (work.GetNumSamples() != maxBlockSize)
        work.Resize(work.GetNumChannels(), maxBlockSize);
}

// Reads one setting or a position from a message under this source's root, the first match ending
// the search. True means the address and the argument types fit, even if the value itself was
// ignored.
bool DelayGainProcessing::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!isUnderSourceRoot(message, root))
        return false;
    zsp::OscMessage const rest = message.WithFirstPatternsTrimmed(2);
    if (rest.PatternMatches("/ramp/time") && isOneBlockNumber(rest))
    {
        double const ms = rest.GetArgument(0).GetValueAsDouble();
        // NaN and infinity are dropped, and a negative time becomes 0, so the ramp time stays
        // valid.
        if (std::isfinite(ms))
            SetRampTime(Milliseconds(std::max(ms, 0.0)));
        return true;
    }
    if (rest.PatternMatches("/interpolation/time") && isOneBlockNumber(rest))
    {
        double const ms = rest.GetArgument(0).GetValueAsDouble();
        if (std::isfinite(ms))
            tapOut.SetCrossFadeTime(zsp::GenericTapOut::Milliseconds(std::max(ms, 0.0)));
        return true;
    }
    if (rest.PatternMatches("/interpolation/mode") && isOneBlockString(rest))
    {
        tapOut.SetInterpolationMode(rest.GetArgument(0).GetValueAsString());
        return true;
    }
    if (rest.PatternMatches("/delay/mode") && isOneBlockString(rest))
    {
        tapOut.SetMode(rest.GetArgument(0).GetValueAsString());
        return true;
    }
    if (rest.PatternMatches("/delay/scaling") && isOneBlockNumber(rest))
    {
        // Passed on unchecked, because SetDelayScaling() drops values that are not finite and
        // clamps the rest.
        SetDelayScaling(rest.GetArgument(0).GetValueAsDouble());
        return true;
    }
    bool mute = false;
    if (rest.PatternMatches("/mute") && readBlockFlag(rest, mute))
    {
        MuteDsp(mute);
        return true;
    }
    zsp::Point3 p;
    // Tried last, after the named settings, with the current position as the base for coordinates
    // the message does not give.
    if (readBlockPosition(rest, position, p))
    {
        // Moves with ramps; a flag value of 1 applies the values again even if the grid point
        // stays the same.
        SetSourcePosition(p, isForcedByFlag(flag), zsp::Immediateness::Ramped);
        return true;
    }
    return false;
}

// Uses the addresses ProcessMessage() reads, so the bundle can be sent back to restore the
// settings. The grid point is left out, since it follows from the position.
zsp::OscBundle DelayGainProcessing::getCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.Add(position.CreateOscMessage(zsp::Coordinates::Format::Xyz, root));
    // Generic in the value, so strings, floats and the mute flag share one way of building a
    // message.
    auto add = [&](char const* address, auto value) {
        zsp::OscMessage m(zsp::OscAddressPattern(root + address));
        m.Add(value);
        b.Add(std::move(m));
    };
    add("/interpolation/mode", tapOut.GetInterpolationModeAsString().ToLowerCase());
    add("/interpolation/time", static_cast<float>(tapOut.GetInterpolationTime().count()));
    add("/delay/mode", tapOut.GetModeName());
    add("/delay/scaling", static_cast<float>(delayScaling));
    add("/ramp/time", static_cast<float>(gains.GetRampTime().count()));
    add("/mute", IsMuted());
    return b;
}

// ---- directivity ----

DirectivityProcessing::DirectivityProcessing(WFSProcessor const& processor_, unsigned int number)
    : zsp::AudioProcessorWithOscInAudioInterrupt(processor_.GetNumOutputs(), processor_.GetNumOutputs()),
      processor(processor_), root(zsp::String("/source/") + zsp::String(number)),
      firTaps(std::make_unique<zsp::MultiFirXfadingTaps>(processor_.GetNumOutputs()))
{
    // Index 0 is the widest aperture, 180 degrees; updateDirectivityFilter() sets both values
    // again before it uses the weights.
    converter.setApertureIndex(0.0);
    converter.setOrientation(0.0);
    addSubProcessor(*firTaps);
}

DirectivityProcessing::~DirectivityProcessing() = default;

// Looks up the directivity grid, which is separate from the filter grid and may lead to a
// different index for the same position.
void DirectivityProcessing::SetSourcePosition(zsp::Point3 const& newPosition, bool force)
{
    position = newPosition;
    if (processor.GetDirectivitySet() == nullptr)
        return;
    int const p = processor.GetDirectivityIndex().GetNearestPointIndex(position.x, position.y);
    // Just the lower bound is tested here; updateDirectivityFilter() checks the index against the
    // number of points.
    if (p < 0)
        return;
    if (p != currentGridPoint || force)
    {
        // Set before the update, which takes the point from this member.
        currentGridPoint = p;
        updateDirectivityFilter();
    }
}

// Changes just the channels whose length differs, so calling it again with the same length does
// nothing.
void DirectivityProcessing::SetFiltersLength(unsigned int length)
{
    for (unsigned int s = 0; s < firTaps->GetNumChannels(); ++s)
        if (firTaps->GetChannel(s).GetNumCoefficients() != length)
            firTaps->SetNumCoefficients(s, length);
}

unsigned int DirectivityProcessing::GetFiltersLength() const noexcept
{
    // The first channel stands for all, as the filters are given one common length; without
    // channels the length is 0.
    return firTaps->GetNumChannels() == 0 ? 0u : firTaps->GetChannel(0).GetNumCoefficients();
}

// Time until a coefficient change has fully passed: the filter's length plus the crossfade. 480
// taps at 48000 Hz take 10 ms, so a 50 ms fade gives 60 ms.
std::chrono::duration<double, std::milli> DirectivityProcessing::GetSettlingTime() const noexcept
{
    return std::chrono::duration<double, std::milli>(1000.0 * GetFiltersLength() / GetSamplerate()) +
           firTaps->GetCrossFadeTime();
}

// Prepares a complete replacement without touching any running filter; TakeFilters() then puts it
// in place. Lengths are set before Configure(), which gets the final sizes that way.
std::unique_ptr<zsp::MultiFirXfadingTaps> DirectivityProcessing::MakeFilters(unsigned int numSpeakers,
                                                                            unsigned int length, double samplerate,
                                                                            unsigned int blockSize)
{
    auto filters = std::make_unique<zsp::MultiFirXfadingTaps>(numSpeakers);
    for (unsigned int s = 0; s < numSpeakers; ++s)
        filters->SetNumCoefficients(s, length);
    filters->Configure(samplerate, blockSize, true);
    return filters;
}

// Exchanges the filters for prepared ones. On success the caller's pointer holds the old filters,
// so their memory is released by the caller and not in this call; on false both sides are
// unchanged.
bool DirectivityProcessing::TakeFilters(std::unique_ptr<zsp::MultiFirXfadingTaps>& filters) noexcept
{
    // Channel count and sampling rate must agree, because state is carried over channel by
    // channel; the length may differ.
    if (filters == nullptr || filters->GetNumChannels() != firTaps->GetNumChannels() ||
        filters->GetSamplerate() != firTaps->GetSamplerate())
        return false;
    // The running filters' state moves into the new ones before they take over, so the signal is
    // carried on instead of starting from empty filters.
    for (unsigned int s = 0; s < filters->GetNumChannels(); ++s)
        filters->GetChannel(s).TakeStateOf(firTaps->GetChannel(s));
    filters->SetCrossFadeTime(firTaps->GetCrossFadeTime());
    // Must come before the swap, which exchanges what the two names refer to: afterwards *firTaps
    // would already be the new object.
    replaceSubProcessor(*firTaps, *filters);
    firTaps.swap(filters);
    return true;
}

// Computes each speaker's FIR as a weighted sum of its harmonics, with weights from aperture and
// orientation. Returns without a change if the point or the set is missing.
void DirectivityProcessing::updateDirectivityFilter()
{
    WfsDirectivitySet const* const set = processor.GetDirectivitySet();
    if (currentGridPoint < 0 || set == nullptr || static_cast<std::size_t>(currentGridPoint) >= set->GetPoints().size())
        return;
    unsigned int const length = set->GetFiltersLength();
    // The buffer belongs to the processor, so nothing in it may be relied on after this call.
    zsp::Vector<double>& buffer = processor.GetDirectivityScratch();
    if (buffer.Size() < length)
        return; // installed with the set; never short
    // Aperture in degrees to the table index: 10 degrees and below give 99, 180 and above 0.
    double const index = aperture < 10.0 ? 99.0 : 99.0 + (std::min(aperture, 180.0) - 10.0) / -170.0 * 99.0;
    // Brings the angle into 0 up to but not including 360: -30 becomes 330 and 725 becomes 5.
    double angle = orientation;
    while (angle < 0.0)
        angle += 360.0;
    while (angle >= 360.0)
        angle -= 360.0;
    // An aperture of 95 degrees arrives here as 99 - 85 / 170 * 99 = 49.5, halfway through the
    // table.
    converter.setApertureIndex(index);
    converter.setOrientation(angle);
    // Has to follow both setters and precede getWeights(), or the weights would belong to the
    // previous aperture and angle.
    converter.updateSphericalHarmonics();
    auto const& w = converter.getWeights();
    // Harmonics beyond the nine weights are ignored.
    unsigned int const harmonics = std::min<unsigned int>(set->GetNumHarmonics(), ApertureOrientationConverter::NumWeights);
    WfsDirectivityPoint const& point = set->GetPoints()[static_cast<std::size_t>(currentGridPoint)];
    for (unsigned int s = 0; s < GetNumOutputs() && s < point.filters.size(); ++s)
    {
        // Cleared for every speaker, since the sum below adds to what is there. The buffer may be
        // longer than the filter, so only the part in use is cleared.
        std::fill(buffer.begin(), buffer.begin() + length, 0.0);
        for (unsigned int k = 0; k < harmonics && k < point.filters[s].size(); ++k)
        {
            zsp::Vector<double> const& h = point.filters[s][k];
            // A zero weight adds nothing, and a harmonic shorter than the filter would be read
            // past its end.
            if (w[k] == 0.0 || h.Size() < length)
                continue;
            // Weights 1, 0.5 and 0 give h0 + 0.5 * h1: the first is added without multiplying and
            // the third is skipped above.
            if (w[k] == 1.0)
                zsp::Array::Add(buffer.Data(), h.Data(), length);
            else
                zsp::Array::MulAdd(buffer.Data(), h.Data(), w[k], length);
        }
        // Handed over before the next speaker reuses the buffer.
        firTaps->SetCoefficients(s, zsp::VectorSpan<double const>(buffer.Data(), length));
    }
}

// False covers two cases that sound different: Process() gives silence when muted, but passes the
// signal on when the filter is disabled or has no point.
bool DirectivityProcessing::IsFiltering() const noexcept
{
    return !IsMuted() && enabled && currentGridPoint >= 0 && processor.GetDirectivitySet() != nullptr;
}

// Filters in place and does not look at mute or enable, so the caller has to ask IsFiltering()
// first. Buffer channels beyond the filters stay unchanged.
void DirectivityProcessing::Filter(zsp::AudioBufferBase<float>& buffer) noexcept
{
    unsigned long const n = buffer.GetNumSamples();
    for (unsigned int s = 0; s < buffer.GetNumChannels() && s < firTaps->GetNumChannels(); ++s)
        firTaps->GetChannel(s).Process(buffer.GetChannel(s), buffer.GetChannel(s), n);
}

void DirectivityProcessing::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (IsMuted())
        outputs.Zero();
    else if (IsFiltering())
        firTaps->Process(outputs, inputs);
    else
        Bypass(outputs, inputs);
}

// Uses the same root as DelayGainProcessing, and both read "/mute" and positions. A true result
// therefore does not mean that the other block needs no such message.
bool DirectivityProcessing::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!isUnderSourceRoot(message, root))
        return false;
    zsp::OscMessage const rest = message.WithFirstPatternsTrimmed(2);
    bool handled = false;
    if (rest.PatternMatches("/crossfade/time") && isOneBlockNumber(rest))
    {
        double const ms = rest.GetArgument(0).GetValueAsDouble();
        if (std::isfinite(ms))
            firTaps->SetCrossFadeTime(zsp::FirXfadingTaps::Milliseconds(std::max(ms, 0.0)));
        handled = true;
    }
    bool value = false;
    if (rest.PatternMatches("/directivity/enable") && readBlockFlag(rest, value))
    {
        // Takes effect with the next block. No new filters are needed, because positions update
        // them even while the directivity is disabled.
        enabled = value;
        handled = true;
    }
    if (rest.PatternMatches("/mute") && readBlockFlag(rest, value))
    {
        MuteDsp(value);
        handled = true;
    }
    zsp::Point3 p;
    if (readBlockPosition(rest, position, p))
    {
        // A new grid point recalculates the coefficients within this call.
        SetSourcePosition(p, isForcedByFlag(flag));
        handled = true;
    }
    return handled;
}

// Position and mute are not repeated here, since the delay and gain block reports them under the
// same root.
zsp::OscBundle DirectivityProcessing::getCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    zsp::OscMessage fade(zsp::OscAddressPattern(root + "/crossfade/time"));
    fade.Add(static_cast<float>(firTaps->GetCrossFadeTime().count()));
    b.Add(std::move(fade));
    zsp::OscMessage enable(zsp::OscAddressPattern(root + "/directivity/enable"));
    enable.Add(enabled);
    b.Add(std::move(enable));
    return b;
}

} // namespace wfs
