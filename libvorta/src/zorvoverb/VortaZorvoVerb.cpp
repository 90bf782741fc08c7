#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbAddresses.h"

#include "geometry/ZspCoordinatesConverter.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "math/ZspArray.h"
#include "utils/VortaSpeakers.h"
#include "zorvoverb/VortaRoomIRParameters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Vorta
{

namespace
{
constexpr unsigned int kInitialChannels = 6;
constexpr unsigned int kInitialFrames = 512;

// The gain of this block (its value at the block's start), then the ramp moves on by the block.
double TakeBlockGain(zsp::Ramp& ramp, unsigned long frames) noexcept
{
    double const value = ramp.GetCurrentValue();
    ramp.Advance(frames);
    return value;
}

void ResizeFrames(zsp::AudioBuffer<float>& buffer, unsigned int frames)
{
    if (buffer.GetNumSamples() != frames)
        buffer.Resize(buffer.GetNumChannels(), frames);
}
} // namespace

std::array<float, 3> ZorvoVerb::ReportedFloats(zsp::Point3 const& position)
{
    // Point3Array::CreateOscBundle in "aed", each a 32-bit float.
    return {static_cast<float>(position.GetNavigationalAzimuth()), static_cast<float>(position.GetNavigationalElevation()),
            static_cast<float>(position.Length())};
}

namespace
{
// A position as the state reports it, from the floats reported for it.
zsp::Point3 FromReported(zsp::Point3 const& position, std::array<float, 3> const& floats, double const* aed)
{
    // The values "/dump" writes, read back as a message reads them.
    double const reported[3] = {floats[0] + 0.0, floats[1] + 0.0, floats[2] + 0.0};
    // Made from the very values (to the bit): converting them again would give the position.
    if (aed != nullptr && std::equal(std::begin(reported), std::end(reported), aed, [](double r, double a) {
            return std::bit_cast<std::uint64_t>(r) == std::bit_cast<std::uint64_t>(a);
        }))
        return {position.x + 0.0, position.y + 0.0, position.z + 0.0};
    if (!std::all_of(std::begin(reported), std::end(reported), [](double v) { return std::isfinite(v); }))
        return position; // beyond the float range: no message sets it again anyway
    zsp::Point3 result;
    zsp::CoordinatesConverter::Float2Coordinates(result, zsp::Coordinates::Format::Aed, reported, 3);
    // No -0 (the text of a preset reads "-0" as 0).
    return {result.x + 0.0, result.y + 0.0, result.z + 0.0};
}
} // namespace

zsp::Point3 ZorvoVerb::AsReported(zsp::Point3 const& position, double const* aed)
{
    return FromReported(position, ReportedFloats(position), aed);
}

zsp::Point3 ZorvoVerb::AsKept(zsp::Point3 const& position, zsp::Point3 const& byDefault)
{
    return AsKept(position, byDefault, ReportedFloats(byDefault), nullptr);
}

zsp::Point3 ZorvoVerb::AsKept(zsp::Point3 const& position, zsp::Point3 const& byDefault,
                              std::array<float, 3> const& defaultFloats, double const* aed)
{
    // A new box's positions are no 32-bit floats: its own state gives them as their reported
    // floats, which set them exactly again.
    std::array<float, 3> const floats = ReportedFloats(position);
    return floats == defaultFloats ? byDefault : FromReported(position, floats, aed);
}

void ZorvoVerb::keepAsReported(zsp::Point3Array& layout) const
{
    for (unsigned long i = 0; i < layout.Size(); ++i)
        layout[i] = i < defaultLayout.Size() ? AsKept(layout[i], defaultLayout[i]) : AsReported(layout[i]);
}

ZorvoVerb::ZorvoVerb(unsigned int numInternalChannels)
    : zsp::AudioProcessorWithOscInAudioInterrupt(kInitialChannels, kInitialChannels),
      numInternals(numInternalChannels),
      early(numInternalChannels, 1),
      cluster(numInternalChannels),
      late(numInternalChannels),
      directFilter(kInitialChannels),
      roomFilter(1),
      earlyFilter(2),
      clusterFilter(numInternalChannels),
      directBuffer(kInitialChannels, kInitialFrames),
      roomSend(1, kInitialFrames),
      earlyPair(2, kInitialFrames),
      tailBuffer(numInternalChannels, kInitialFrames),
      earlyOutput(numInternalChannels, kInitialFrames),
      clusterOutput(numInternalChannels, kInitialFrames),
      lateOutput(numInternalChannels, kInitialFrames),
      earlyDelays(numInternalChannels, Delgen::DefaultMinimum, Delgen::DefaultMaximum, 0.5),
      clusterDelays(numInternalChannels, Delgen::DefaultMinimum, Delgen::DefaultMaximum, 0.5),
      lateDelays(numInternalChannels, Delgen::DefaultMinimum, Delgen::DefaultMaximum, 0.5),
      directDistanceGains(kInitialChannels),
      roomSendDistanceGains(kInitialChannels),
      sourcePositions(kInitialChannels),
      speakerPositions(kInitialChannels),
      earlyGains(numInternalChannels)
{
    // One delay per internal channel: the recomputations write into this storage.
    delayScratch.Reserve(numInternalChannels);
    for (StageDelays& stage : stageDelays)
    {
        stage.set.Resize(numInternalChannels);
        stage.structure.Resize(numInternalChannels);
    }
    panningTypeUsage = "/panning/type takes one panning type name (" + Pan::GetListOfAvailablePanType(", ") + ")";
    // The stored section levels are 0 dB: a new engine plays at the level its state reports.
    for (zsp::Ramp* gain : {&directGain, &earlyGain, &clusterGain, &lateGain})
        gain->Start(1.0, Milliseconds(0.0));
    std::fill(earlyGains.begin(), earlyGains.end(), 1.0);
    late.EnableAirAbsorption(true);

    addSubProcessor(early);
    addSubProcessor(cluster);
    addSubProcessor(late);
    addSubProcessor(directFilter);
    addSubProcessor(roomFilter);
    addSubProcessor(earlyFilter);
    addSubProcessor(clusterFilter);
    // The direct filters run on the sources' own signals: a source that auto-mute holds
    // inactive skips its filter too.
    directFilter.FollowInletsActivityOf(this);
    // Looked up here (they are built on first use), so that the audio thread only reads them.
    (void)ZorvoVerbAddress();
    prepareLinesInUse();
    (void)zsp::Coordinates::getCoordinatesFormatMap();
    (void)Pan::getPanTypeMap();
}

ZorvoVerb::~ZorvoVerb() { deletePanners(); }

bool ZorvoVerb::SupportsConfiguration(unsigned int numSources, unsigned int numSpeakers, unsigned int numInternalChannels)
{
    return numInternalChannels >= MinimumInternals && numInternalChannels <= MaximumInternals && numSpeakers >= 1 &&
           numSpeakers <= MaximumSpeakers && numSources >= 1 && numSources <= MaximumSources &&
           Pan::SupportsConfiguration(Pan::Type::Vbap, numSpeakers);
}

void ZorvoVerb::deletePanners() noexcept
{
    diffusePanner.reset();
    earlyPanner.reset();
    directPanner.reset();
}

void ZorvoVerb::Configure(double samplerate, unsigned int maxBlockSize, unsigned int numSources, unsigned int numSpeakers)
{
    if (configured)
    {
        SetSamplerate(samplerate);
        SetMaxBlockSize(maxBlockSize);
        Clear();
        return;
    }
    sourcePositions.Resize(numSources);
    speakerPositions.Resize(numSpeakers);
    speakersScratch.Resize(numSpeakers);
    // A "/sources/..." list of every source in any format: read into this storage.
    sourcesScratch.Reserve(numSources);
    sourceValuesScratch.Reserve(3 * static_cast<unsigned long>(numSources));
    directDistanceGains.resize(numSources);
    roomSendDistanceGains.resize(numSources);
    earlyGains.Resize(numInternals);
    std::fill(earlyGains.begin(), earlyGains.end(), 1.0);

    directPanner.reset(Pan::Create(numSources, numSpeakers, Pan::Type::Vbap, Pan::SubType::Direct));
    earlyPanner.reset(Pan::Create(2, numSpeakers, Pan::Type::Vbap, Pan::SubType::Early));
    diffusePanner.reset(Pan::Create(numInternals, numSpeakers, Pan::Type::Vbap, Pan::SubType::Diffuse));
    // The factory answers a request it cannot serve with a null panner: the engine needs all three.
    auto const missing = [](std::unique_ptr<Pan> const& panner) {
        return panner == nullptr || panner->GetType() == Pan::Type::Null;
    };
    if (missing(directPanner) || missing(earlyPanner) || missing(diffusePanner))
    {
        deletePanners();
        return;
    }

    // The default layout and source positions are kept as they are computed; a message that
    // gives one of them as the state reports it sets it exactly (see AsKept).
    defaultLayout = Speakers::GetDefaultPositionsFor2D(numSpeakers);
    SetSpeakersPositions(defaultLayout);

    // The stages keep the delays they were made with until the first time-structure message
    // (their state, sent back, gives them again: see getCurrentStateAsOscBundle).

    directBuffer.Resize(numSources, directBuffer.GetNumSamples());
    directFilter.SetNumChannels(numSources);
    // Each source's filter: auto-mute asks whether it is at rest (isInletAtRest).
    for (unsigned int i = 0; i < directFilter.GetNumChannels(); ++i)
        directFilter.GetChannelProcessor(i).SetRestTracking(true);
    roomFilter.SetNumChannels(1);
    earlyFilter.SetNumChannels(2);
    clusterFilter.SetNumChannels(numInternals);

    updateRecommendedEarlyGains();

    configured = true;
    SetNumInputsAndOutputs(numSources, numSpeakers);

    defaultSourcePositions = Speakers::GetDefaultPositions(numSources);
    defaultSourceFloats.clear();
    for (unsigned long i = 0; i < defaultSourcePositions.Size(); ++i)
        defaultSourceFloats.push_back(ReportedFloats(defaultSourcePositions[i]));
    for (unsigned int i = 0; i < numSources && i < defaultSourcePositions.Size(); ++i)
        SetSourcePosition(i, defaultSourcePositions[i]);

    SetSamplerate(samplerate);
    SetMaxBlockSize(maxBlockSize);
    Clear();
}

void ZorvoVerb::SetSpeakersPositions(zsp::Point3Array const& positions)
{
    // The tables are built beside the live panners, which take them only when the type accepts
    // the layout: as a move prepared while audio runs.
    Pan::Type const type = directPanner != nullptr ? directPanner->GetType() : Pan::Type::Null;
    LayoutTables tables = judgeLayout(type, positions, livePannersSetup()); // a refusal throws here
    acceptLayout(positions, tables);
}

bool ZorvoVerb::layoutInUse(zsp::Point3Array const& layout) const
{
    auto const same = [&layout](zsp::Point3Array const& other) {
        return other.Size() == layout.Size() && std::equal(layout.begin(), layout.end(), other.begin());
    };
    if (!same(speakerPositions))
        return false;
    for (Pan const* panner : {directPanner.get(), earlyPanner.get()})
        if (panner != nullptr && !same(panner->GetSpeakersPositions(Pan::Positioning::Absolute)))
            return false;
    return true;
}

void ZorvoVerb::SetSourcePosition(unsigned int index, zsp::Point3 const& requested, double const* aed)
{
    // The position the state reports, so that the state sent back places the source exactly
    // where it was (a position given in xyz moves by less than a 32-bit float's step).
    zsp::Point3 const position =
        index < defaultSourcePositions.Size()
            ? AsKept(requested, defaultSourcePositions[index], defaultSourceFloats[index], aed)
            : AsReported(requested, aed);
    // The direct panner renders the source again only where it moves (Pan::SetSourcePosition).
    if (directPanner && !(directPanner->GetSourcePositions()[index] == position))
        sourceChanged(index);
    sourcePositions[index] = position;
    lastPlacedSource = index;
    publishSources(index);
    WakeInlet(index); // its panning ramps start: a silent source renders them
    if (heldEarlyPair.holding && earlyPanner && earlyPanner->LastSourceMoveWins())
    {
        if (directPanner)
            directPanner->SetSourcePosition(index, position, zsp::Immediateness::Ramped, false);
        holdEarlyPair(position);
    }
    else
    {
        placeSourceInPanners(index, zsp::Immediateness::Ramped, false);
    }
    double distance = position.Length();
    // Not a number (an infinite coordinate) counts as far away.
    if (!(distance <= MaximumSourceDistance))
        distance = MaximumSourceDistance;
    distance = std::max(distance, MinimumSourceDistance);
    directDistanceGains[index].Start(1.0 / (distance * distance), DistanceRampTime);
    roomSendDistanceGains[index].Start(1.0 / distance, DistanceRampTime);
}

void ZorvoVerb::placeSourceInPanners(unsigned int index, zsp::Immediateness const& immediateness, bool force)
{
    zsp::Point3 const& position = sourcePositions[index];
    // Placed again where it stands, settled: the same gains and filters from where they stand.
    if (directPanner && (!(directPanner->GetSourcePositions()[index] == position) ||
                         (force && !sourceSettled(index))))
        sourceChanged(index);
    if (directPanner)
        directPanner->SetSourcePosition(index, position, immediateness, force);
    placeEarlyPair(position, immediateness, force);
}

void ZorvoVerb::placeEarlyPair(zsp::Point3 const& position, zsp::Immediateness const& immediateness, bool force)
{
    if (!earlyPanner)
        return;
    zsp::Point3 plus;
    zsp::Point3 minus;
    earlyPairOf(position, plus, minus);
    bool const moved = !(earlyPanner->GetSourcePositions()[0] == plus) || !(earlyPanner->GetSourcePositions()[1] == minus);
    if (moved || (force && !settled(renderSettling.earlyPair)))
        earlyPairChanged();
    earlyPanner->SetSourcePosition(0, plus, immediateness, force);
    earlyPanner->SetSourcePosition(1, minus, immediateness, force);
}

void ZorvoVerb::placeEarlyPairAroundLastSource()
{
    if (lastPlacedSource >= GetNumSources())
        return;
    zsp::Point3 const& position = sourcePositions[lastPlacedSource];
    if (heldEarlyPair.holding && earlyPanner && earlyPanner->LastSourceMoveWins())
        holdEarlyPair(position);
    else
        placeEarlyPair(position, zsp::Immediateness::Ramped, false);
}

ZorvoVerb::EarlyPairRotation ZorvoVerb::EarlyPairRotation::For(double width) noexcept
{
    EarlyPairRotation r;
    r.width = width;
    r.halfWidth = width * 0.5 * std::numbers::pi / 180.0;
    r.cosPlus = std::cos(r.halfWidth);
    r.sinPlus = std::sin(r.halfWidth);
    r.cosMinus = std::cos(-r.halfWidth);
    r.sinMinus = std::sin(-r.halfWidth);
    return r;
}

void ZorvoVerb::EarlyPairRotation::Apply(zsp::Point3 const& position, zsp::Point3& plus,
                                         zsp::Point3& minus) const noexcept
{
    // zsp::Point3::RotateXY by ±half the width (none for a width of 0).
    if (halfWidth == 0.0)
    {
        plus = position;
        minus = position;
        return;
    }
    plus = position.RotatedXY(cosPlus, sinPlus);
    minus = position.RotatedXY(cosMinus, sinMinus);
}

void ZorvoVerb::earlyPairOf(zsp::Point3 const& position, zsp::Point3& plus, zsp::Point3& minus) noexcept
{
    if (!(earlyPairRotation.width == earlyWidth))
        earlyPairRotation = EarlyPairRotation::For(earlyWidth);
    earlyPairRotation.Apply(position, plus, minus);
}

void ZorvoVerb::placeSourcesInNewPanners(Pan& direct, Pan& early, zsp::Point3Array const& positions,
                                         double earlyWidth, unsigned int lastPlaced)
{
    EarlyPairRotation const rotation = EarlyPairRotation::For(earlyWidth);
    auto placePair = [&](zsp::Point3 const& position) {
        zsp::Point3 plus;
        zsp::Point3 minus;
        rotation.Apply(position, plus, minus);
        early.SetSourcePosition(0, plus, zsp::Immediateness::Immediate, true);
        early.SetSourcePosition(1, minus, zsp::Immediateness::Immediate, true);
    };
    unsigned int const n = std::min(static_cast<unsigned int>(positions.Size()), direct.GetNumInputs());
    for (unsigned int i = 0; i < n; ++i)
    {
        direct.SetSourcePosition(i, positions[i], zsp::Immediateness::Immediate, true);
        placePair(positions[i]);
    }
    // The early pair stays around the source positioned last.
    if (lastPlaced + 1 < n)
        placePair(positions[lastPlaced]);
}

void ZorvoVerb::holdEarlyPair(zsp::Point3 const& position) noexcept
{
    HeldEarlyPair& held = heldEarlyPair;
    zsp::Point3 plus;
    zsp::Point3 minus;
    earlyPairOf(position, plus, minus);
    // The positions the early panner would hold before this placement.
    zsp::Point3 const& plusBefore = held.pending ? held.plus : earlyPanner->GetSourcePositions()[0];
    zsp::Point3 const& minusBefore = held.pending ? held.minus : earlyPanner->GetSourcePositions()[1];
    held.plusMoved = held.plusMoved || !(plus == plusBefore);
    held.minusMoved = held.minusMoved || !(minus == minusBefore);
    held.plus = plus;
    held.minus = minus;
    held.pending = true;
}

void ZorvoVerb::placeHeldEarlyPair() noexcept
{
    HeldEarlyPair& held = heldEarlyPair;
    if (!held.pending)
        return;
    held.pending = false;
    bool const plusMoved = held.plusMoved;
    bool const minusMoved = held.minusMoved;
    held.plusMoved = false;
    held.minusMoved = false;
    if (!earlyPanner)
        return;
    try
    {
        // Forced when moved: the last placement recomputes even if it comes back to the position
        // held before the run, as the placements one by one would have.
        // Placed where it stands and settled, it stays so (the same gains from where they are).
        if (!(earlyPanner->GetSourcePositions()[0] == held.plus) || !(earlyPanner->GetSourcePositions()[1] == held.minus) ||
            ((plusMoved || minusMoved) && !settled(renderSettling.earlyPair)))
            earlyPairChanged();
        earlyPanner->SetSourcePosition(0, held.plus, zsp::Immediateness::Ramped, plusMoved);
        earlyPanner->SetSourcePosition(1, held.minus, zsp::Immediateness::Ramped, minusMoved);
    }
    catch (std::exception const& e)
    {
        SendFailure(e);
    }
}

void ZorvoVerb::runQueuedMessages()
{
    heldEarlyPair.holding = true;
    zsp::AudioProcessorWithOscInAudioInterrupt::runQueuedMessages();
    heldEarlyPair.holding = false;
    placeHeldEarlyPair();
}

void ZorvoVerb::setSamplerate(double samplerate)
{
    for (unsigned int i = 0; i < directDistanceGains.size(); ++i)
    {
        roomSendDistanceGains[i].SetSamplerate(samplerate);
        directDistanceGains[i].SetSamplerate(samplerate);
    }
    for (zsp::Ramp* gain : {&directGain, &earlyGain, &clusterGain, &lateGain})
        gain->SetSamplerate(samplerate);
    for (Pan* panner : {directPanner.get(), earlyPanner.get(), diffusePanner.get()})
        if (panner != nullptr)
            panner->SetSamplerate(samplerate);
    publishSetup();
    allChanged();
}

void ZorvoVerb::setMaxBlockSize(unsigned int maxBlockSize)
{
    for (Pan* panner : {directPanner.get(), earlyPanner.get(), diffusePanner.get()})
        if (panner != nullptr)
            panner->SetMaxBlockSize(maxBlockSize);
    for (zsp::AudioBuffer<float>* buffer :
         {&earlyOutput, &clusterOutput, &lateOutput, &directBuffer, &roomSend, &earlyPair, &tailBuffer})
        ResizeFrames(*buffer, maxBlockSize);
    publishSetup();
    allChanged();
}

void ZorvoVerb::clearState()
{
    for (Pan* panner : {directPanner.get(), earlyPanner.get(), diffusePanner.get()})
        if (panner != nullptr)
            panner->Clear();
    allChanged();
}

void ZorvoVerb::updateRecommendedEarlyGains()
{
    Early::GetRecommendedEarlyGains(earlyGains, numInternals, earlyShape, early.GetLength(), true);
}

void ZorvoVerb::updateEarlyDelays()
{
    RoomIRParameters::Span const span =
        RoomIRParameters::BoundSpan(earlyStart, earlyEnd, Default::Early::MaxStart, Default::Early::MaxEnd);
    zsp::Vector<double>& delays = delayScratch;
    delays = earlyDelays.SetMinMax(Milliseconds(span.start), Milliseconds(span.end),
                                   RoomIRParameters::BoundDistribution(earlyDistribution));
    RoomIRParameters::ApplyRoomOffset(delays, roomOffset);
    early.SetDelays(delays, zsp::Immediateness::Ramped);
    stageDelaysDerived(0, delays);
    stagesChanged(true, false, false);
    updateRecommendedEarlyGains();
}

void ZorvoVerb::updateClusterDelays()
{
    // Relative to the early delays: the cluster is fed by the early output.
    RoomIRParameters::Span const span = RoomIRParameters::BoundSpan(
        clusterStart - earlyStart, clusterEnd - earlyEnd, Default::Cluster::MaxStart, Default::Cluster::MaxEnd);
    zsp::Vector<double>& delays = delayScratch;
    delays = clusterDelays.SetMinMax(Milliseconds(span.start), Milliseconds(span.end),
                                     RoomIRParameters::BoundDistribution(clusterDistribution));
    RoomIRParameters::ApplyRoomOffset(delays, roomOffset);
    cluster.SetDelays(delays, zsp::Immediateness::Ramped);
    stageDelaysDerived(1, delays);
    stagesChanged(false, true, false);
}

void ZorvoVerb::updateReverbDelays()
{
    double start = lateStart - clusterStart;
    if (!(start >= 0.0))
        start = 0.0;
    start = std::min(start, Default::Reverb::MaxStart);
    double const sum = modalDensity >= 0.2 ? std::min(modalDensity, 4.0) * 1000.0 : 200.0;
    double const distribution = numInternals < 9 ? 0.5 : 0.3;
    zsp::Vector<double>& delays = delayScratch;
    delays = lateDelays.SetMinSum(Milliseconds(start), Milliseconds(sum), distribution);
    RoomIRParameters::ApplyRoomOffset(delays, roomOffset);
    unsigned int const lines = std::min<unsigned int>(late.GetNumChannels(), static_cast<unsigned int>(delays.Size()));
    for (unsigned int i = 0; i < lines; ++i)
        late.SetLineDelay(i, Milliseconds(delays[i]), zsp::Immediateness::Ramped);
    stageDelaysDerived(2, delays);
    late.update(zsp::Immediateness::Ramped);
    stagesChanged(false, false, true);
}

unsigned long ZorvoVerb::getSettlingSamples() const
{
    Pan::Milliseconds const settling =
        directFilter.GetCrossFadeTime() + (directPanner != nullptr ? directPanner->GetSourceSettlingTime() : Pan::Milliseconds(0.0));
    double const samples = std::ceil(settling.count() * 0.001 * GetSamplerate());
    return samples > 0.0 && samples < 1e15 ? static_cast<unsigned long>(samples) : 0UL;
}

bool ZorvoVerb::isInletAtRest(unsigned int inlet)
{
    bool const filterAtRest = inlet >= directFilter.GetNumChannels() || directFilter.IsBypassed() ||
                              directFilter.GetChannelProcessor(inlet).IsAtRest();
    return filterAtRest && (directPanner == nullptr || directPanner->IsSourceAtRest(inlet));
}

void ZorvoVerb::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (!configured)
    {
        outputs.Zero();
        return;
    }
    unsigned long const frames = inputs.GetNumSamples();
    // The stages run on this block's frames: a block shorter than the maximum (the end of a
    // longer host block taken in pieces) must not run the room for a whole maximum block.
    // Within the room sized for the maximum, nothing is allocated.
    for (zsp::AudioBuffer<float>* buffer :
         {&directBuffer, &roomSend, &earlyPair, &tailBuffer, &earlyOutput, &clusterOutput, &lateOutput})
        ResizeFrames(*buffer, static_cast<unsigned int>(frames));
    double const f = std::sqrt(1.0 / numInternals);
    double const e = std::sqrt(static_cast<double>(GetNumSources()));

    double const gDirect = directFilter.IsBypassed() ? 1.0 : TakeBlockGain(directGain, frames);
    double const gEarly = earlyFilter.IsBypassed() ? 1.0 : TakeBlockGain(earlyGain, frames);
    double const gCluster = clusterFilter.IsBypassed() ? 1.0 : TakeBlockGain(clusterGain, frames);
    double const gLate = TakeBlockGain(lateGain, frames);

    directFilter.Perform(directBuffer, inputs);

    roomSend.Zero();
    unsigned long const sendFrames = std::min(roomSend.GetNumSamples(), frames);
    unsigned int const numSources = std::min(GetNumSources(), inputs.GetNumChannels());
    // A source that auto-mute holds inactive (only zeros for the attack time, then the settling
    // time of its path, getSettlingSamples) costs nothing on its own path: no send, no filter,
    // no gain, no panning. Its distance ramps still move, so that its first sound plays at the
    // gains a source never muted would have.
    unsigned int rendered = 0;
    for (unsigned int i = 0; i < numSources; ++i)
    {
        float const r = static_cast<float>(TakeBlockGain(roomSendDistanceGains[i], frames));
        if (!IsInletActive(i))
            continue;
        zsp::Array::MulAdd(roomSend.GetChannel(0), inputs.GetChannel(i), r, sendFrames);
        ++rendered;
    }
    sourcesRendered.store(rendered, std::memory_order_relaxed);
    roomFilter.Perform(roomSend, roomSend);

    early.Process(earlyOutput, roomSend);
    cluster.Process(clusterOutput, earlyOutput);
    late.Process(lateOutput, clusterOutput);

    outputs.Zero();

    float const directScale = static_cast<float>(e * f * gDirect);
    for (unsigned int i = 0; i < GetNumSources(); ++i)
    {
        float const t = static_cast<float>(TakeBlockGain(directDistanceGains[i], frames));
        if (directBuffer.GetNumSamples() != 0 && IsInletActive(i))
            zsp::Array::Mul(directBuffer.GetChannel(i), t * directScale, directBuffer.GetNumSamples());
    }
    directPanner->FollowInletsActivityOf(this); // whichever panner the last type change installed
    directPanner->ProcessAdding(outputs, directBuffer);

    for (unsigned int j = 0; j < numInternals; ++j)
        zsp::Array::Mul(earlyOutput.GetChannel(j), static_cast<float>(earlyGains[j]), earlyOutput.GetNumSamples());

    // Even internal channels fold onto the left of the pair, odd ones onto the right.
    float const foldGain = static_cast<float>(gEarly * f);
    unsigned long const foldFrames = std::min(earlyPair.GetNumSamples(), earlyOutput.GetNumSamples());
    for (unsigned int j = 0; j < std::max(2u, numInternals); ++j)
    {
        float* const pair = earlyPair.GetChannel(j % 2);
        float const* const source = earlyOutput.GetChannel(j % numInternals);
        if (j < std::min(2u, numInternals))
            zsp::Array::Mul(pair, source, foldGain, foldFrames);
        else
            zsp::Array::MulAdd(pair, source, foldGain, foldFrames);
    }
    earlyFilter.Perform(earlyPair, earlyPair);
    earlyPanner->ProcessAdding(outputs, earlyPair);

    unsigned long const tailFrames = std::min(tailBuffer.GetNumSamples(), clusterOutput.GetNumSamples());
    float const clusterScale = static_cast<float>(gCluster * f);
    for (unsigned int j = 0; j < numInternals; ++j)
        zsp::Array::Mul(tailBuffer.GetChannel(j), clusterOutput.GetChannel(j), clusterScale, tailFrames);
    clusterFilter.Perform(tailBuffer, tailBuffer);
    float const lateScale = static_cast<float>(gLate * f);
    for (unsigned int j = 0; j < numInternals; ++j)
        zsp::Array::MulAdd(tailBuffer.GetChannel(j), lateOutput.GetChannel(j), lateScale, tailFrames);

    diffusePanner->ProcessAdding(outputs, tailBuffer);
    // One writer: a plain load and store, no read-modify-write.
    samplesProcessed.store(samplesProcessed.load(std::memory_order_relaxed) + frames, std::memory_order_relaxed);
    blocksProcessed.store(blocksProcessed.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

zsp::String ZorvoVerb::GetInletDescription(int index, zsp::PatchCordType const& cord) const
{
    if (cord.IsMultichannel())
        return zsp::AudioProcessorWithOscInAudioInterrupt::GetInletDescription(index, cord);
    if (cord.value == zsp::PatchCordType::kOneCordPerChannel && index >= 0 &&
        static_cast<unsigned int>(index) < GetNumInputs())
        return "source #" + zsp::String(static_cast<unsigned int>(index + 1));
    return zsp::String();
}

zsp::String ZorvoVerb::GetOutletDescription(int index, zsp::PatchCordType const& cord) const
{
    unsigned int const numSpeakers = GetNumOutputs();
    if (cord.value == zsp::PatchCordType::kOneCordPerChannel)
    {
        if (index >= 0 && static_cast<unsigned int>(index) < numSpeakers)
            return "speaker #" + zsp::String(static_cast<unsigned int>(index + 1));
        return "dumpout";
    }
    if (cord.IsMultichannel() && index == 0)
        return "output (" + zsp::String(numSpeakers) + " speaker" + (numSpeakers > 1 ? "s)" : ")");
    return "dumpout";
}

zsp::MaxMspDocumentation ZorvoVerb::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation documentation;
    documentation.digest = "Artificial room reverberator";
    documentation.description = "vorta5.zorvoverb~ is a room reverberator with a 'low level' control interface";
    documentation.seeAlso = "vorta5.zorvoverb, vorta5.early~, vorta5.cluster~, vorta5.reverb~";
    return documentation;
}

} // namespace Vorta
