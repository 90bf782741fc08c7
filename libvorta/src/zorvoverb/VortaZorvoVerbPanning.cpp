// The engine's panning type: three panners of one type, built off the audio thread while audio
// runs and swapped in between blocks.
#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbAddresses.h"

#include "common/ZspExceptions.h"
#include "files/ZspFile.h"
#include "hrtf/VortaHrtf.h"
#include "common/ZspURL.h"
#include "pan/VortaBinauralPanningDirect.h"
#include "pan/VortaBinauralPanningNearfield.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaWfsPanning.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace Vorta
{

namespace
{

bool isPanningTypeAddress(zsp::OscMessage const& message) { return message.PatternMatches(ZorvoVerbAddress().panningType); }

bool isHrtfAddress(zsp::OscMessage const& message)
{
    return message.PatternMatches(ZorvoVerbAddress().hrtf) || message.PatternMatches(ZorvoVerbAddress().load);
}

// "/source/<N>/..." spelt out with N beyond the panner's sources. The user's sources are the
// direct panner's; the early pair and the diffuse channels are fewer and do not take such a
// message (which would report the index as invalid although the direct panner took it).
bool addressesSourceBeyond(Pan const& panner, zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.GetNumPatterns() < 3 || !(pattern.GetPattern(0) == "source"))
        return false;
    std::string_view const number = pattern.GetPattern(1).ToStringView();
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    unsigned long index = 0;
    for (char const c : number)
        index = 10 * index + static_cast<unsigned long>(c - '0');
    return index > panner.GetNumInputs();
}

// Allocates nothing for a known name (the audio thread runs a repeated name in place).
Pan::Type typeOf(zsp::String const& name)
{
    zsp::StringMap<Pan::Type> const& types = Pan::getPanTypeMap();
    long const index = types.indexOf(name);
    if (index < 0)
        throw zsp::Exception("invalid panning type : " + name.Quoted('"'), ZSP_HERE);
    return types.GetValueAtIndex(index);
}

// The factory's answer for one role, or its reason for refusing.
std::unique_ptr<Pan> makeEnginePanner(unsigned int inputs, unsigned int outputs, Pan::Type const& type,
                                Pan::SubType const& role)
{
    zsp::String reason;
    if (!Pan::SupportsConfiguration(type, outputs, reason))
    {
        if (reason.IsEmpty())
            reason = "The " + Pan::GetTypeName(type).Quoted('"') + " panning type does not support " +
                     zsp::String(outputs) + " output channels.";
        throw zsp::Exception(reason, ZSP_HERE);
    }
    std::unique_ptr<Pan> panner(Pan::Create(inputs, outputs, type, role));
    if (panner == nullptr || dynamic_cast<NullPanning*>(panner.get()) != nullptr)
        throw zsp::Exception("no panner is available for the panning type " + Pan::GetTypeName(type).Quoted('"') +
                                 " (" + Pan::GetSubTypeName(role) + ") with " + zsp::String(inputs) + " inputs and " +
                                 zsp::String(outputs) + " outputs",
                             ZSP_HERE);
    return panner;
}

} // namespace

class ZorvoVerb::PanningChange : public zsp::PreparedChange
{
public:
    explicit PanningChange(ZorvoVerb& engine_) : engine(engine_) {}
    void Install() override
    {
        if (counted)
            engine.layoutChangesInFlight.fetch_sub(1, std::memory_order_acq_rel);
        counted = false;
        engine.installPanning(*this);
    }

    ZorvoVerb& engine;
    bool counted = false; // among the engine's layout changes in flight (see prepareChange)
    Pan::Type type = Pan::Type::Vbap;
    // The "/panning/type" message, for a refusal at its turn (queued changes only).
    zsp::OscMessage message{zsp::OscAddressPattern("/")};
    // Refused where it was prepared, on the layout the moves queued before it make: no panners;
    // at its turn the refusal (the whole console text, made here) is reported and the type stays.
    bool refused = false;
    zsp::String refusal;
    std::unique_ptr<Pan> direct;
    std::unique_ptr<Pan> early;
    std::unique_ptr<Pan> diffuse;
    zsp::Point3Array layout; // the speakers the panners were built for
    double samplerate = 44100.0;
    unsigned int blockSize = 512;
    // The sources (and the early width) the panners were given, placed where they were built.
    zsp::Point3Array sources;
    double earlyWidth = 0.0;
    unsigned int lastPlaced = 0;
};

class ZorvoVerb::HrtfChange : public zsp::PreparedChange
{
public:
    explicit HrtfChange(ZorvoVerb& engine_) : engine(engine_) {}
    void Install() override { engine.installHrtf(*this); }

    ZorvoVerb& engine;
    std::unique_ptr<Hrtf> set; // null: a refused set, nothing to install
    // For the direct binaural panner: its voices for the set's filter kind and size, taken when
    // the set in use has another kind or size (the voices replaced stay here).
    std::unique_ptr<BinauralPanningDirect::PreparedVoices> voices;
    // For the near-field binaural panner: its ears' HRTF (or compensation) stages for the set's
    // filter kind and size, taken in the same case (the stages replaced stay here).
    std::unique_ptr<BinauralPanningNearfield::PreparedStages> stages;
    std::unique_ptr<NearfieldCompensationFilters> compensation; // "/nearfield/file" instead
    // Made here, posted when the set is installed: the audio thread builds no text.
    zsp::String loaded;
    zsp::String warning;
    zsp::String lengthWarning; // a set too long to render in real time for the engine's sources
    double samplerate = 44100.0; // the rate the warning was made for
};

// ---- what a preparing thread may read ----

namespace
{
// As many points as `points` holds, three coordinates each from `values`.
void LoadPublishedPoints(std::atomic<double> const* values, zsp::Point3Array& points)
{
    for (unsigned long i = 0; i < points.Size(); ++i)
        points[i] = zsp::Point3(values[3 * i].load(std::memory_order_acquire),
                                values[3 * i + 1].load(std::memory_order_acquire),
                                values[3 * i + 2].load(std::memory_order_acquire));
}
} // namespace

void ZorvoVerb::publishSetup() noexcept
{
    std::uint32_t const s = published.sequence.load(std::memory_order_relaxed);
    published.sequence.store(s + 1, std::memory_order_relaxed);
    // The values are stored with release and loaded with acquire, so that a reader that sees
    // one of them also sees the odd sequence number stored before it (no fences: they are
    // outside what the thread sanitizer models).
    unsigned int const n = std::min<unsigned int>(static_cast<unsigned int>(speakerPositions.Size()), MaximumSpeakers);
    published.numSpeakers.store(n, std::memory_order_release);
    for (unsigned int i = 0; i < n; ++i)
    {
        published.layout[3 * i].store(speakerPositions[i].x, std::memory_order_release);
        published.layout[3 * i + 1].store(speakerPositions[i].y, std::memory_order_release);
        published.layout[3 * i + 2].store(speakerPositions[i].z, std::memory_order_release);
    }
    published.samplerate.store(GetSamplerate(), std::memory_order_release);
    published.blockSize.store(GetMaxBlockSize(), std::memory_order_release);
    published.sequence.store(s + 2, std::memory_order_release);
    publishLayoutSettings();
}

void ZorvoVerb::publishSources(unsigned int index) noexcept
{
    if (index >= MaximumSources)
        return;
    std::uint32_t const s = published.sourcesSequence.load(std::memory_order_relaxed);
    published.sourcesSequence.store(s + 1, std::memory_order_relaxed);
    zsp::Point3 const& p = sourcePositions[index];
    published.sources[3 * index].store(p.x, std::memory_order_release);
    published.sources[3 * index + 1].store(p.y, std::memory_order_release);
    published.sources[3 * index + 2].store(p.z, std::memory_order_release);
    published.lastPlacedSource.store(lastPlacedSource, std::memory_order_release);
    published.sourcesSequence.store(s + 2, std::memory_order_release);
}

void ZorvoVerb::publishEarlyWidth() noexcept
{
    std::uint32_t const s = published.sourcesSequence.load(std::memory_order_relaxed);
    published.sourcesSequence.store(s + 1, std::memory_order_relaxed);
    published.earlyWidth.store(earlyWidth, std::memory_order_release);
    published.sourcesSequence.store(s + 2, std::memory_order_release);
}

void ZorvoVerb::readPublishedSources(zsp::Point3Array& positions, double& width, unsigned int& lastPlaced) const
{
    unsigned int const n = std::min(GetNumSources(), MaximumSources);
    positions.Resize(n);
    for (;;)
    {
        std::uint32_t const before = published.sourcesSequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        LoadPublishedPoints(published.sources.data(), positions);
        width = published.earlyWidth.load(std::memory_order_acquire);
        lastPlaced = published.lastPlacedSource.load(std::memory_order_acquire);
        if (published.sourcesSequence.load(std::memory_order_relaxed) == before)
            return;
    }
}

void ZorvoVerb::readPublishedSetup(zsp::Point3Array& layout, double& samplerate, unsigned int& blockSize) const
{
    for (;;)
    {
        std::uint32_t const before = published.sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        unsigned int const n = published.numSpeakers.load(std::memory_order_acquire);
        layout.Resize(n);
        LoadPublishedPoints(published.layout.data(), layout);
        samplerate = published.samplerate.load(std::memory_order_acquire);
        blockSize = published.blockSize.load(std::memory_order_acquire);
        if (published.sequence.load(std::memory_order_relaxed) == before)
            return;
    }
}

// ---- building and installing ----

std::unique_ptr<ZorvoVerb::PanningChange> ZorvoVerb::preparePanning(Pan::Type const& type,
                                                                    zsp::Point3Array const* layout)
{
    auto change = std::make_unique<PanningChange>(*this);
    change->type = type;
    readPublishedSetup(change->layout, change->samplerate, change->blockSize);
    if (layout != nullptr && layout->Size() == change->layout.Size())
        change->layout = *layout;
    unsigned int const numSpeakers = static_cast<unsigned int>(change->layout.Size());
    change->direct = makeEnginePanner(GetNumSources(), numSpeakers, type, Pan::SubType::Direct);
    change->early = makeEnginePanner(2, numSpeakers, type, Pan::SubType::Early);
    change->diffuse = makeEnginePanner(numInternals, numSpeakers, type, Pan::SubType::Diffuse);
    for (Pan* panner : {change->direct.get(), change->early.get(), change->diffuse.get()})
    {
        panner->AddMaxConsoleListener(&pannerPosts);
        panner->SetSamplerate(change->samplerate);
        panner->SetMaxBlockSize(change->blockSize);
        panner->Clear();
    }
    // The built-in HRTF set of the engine's rate.
    if (auto* binaural = dynamic_cast<BinauralPanning*>(change->direct.get()))
        binaural->MatchBuiltInSetToRate();
    change->direct->SetLoudspeakerPositions(change->layout, zsp::Immediateness::Immediate);
    change->early->SetLoudspeakerPositions(change->layout, zsp::Immediateness::Immediate);
    // The sources placed here (panning laws, filter designs, spherical harmonics of every
    // source), not in the block that installs the panners.
    readPublishedSources(change->sources, change->earlyWidth, change->lastPlaced);
    try
    {
        placeSourcesInNewPanners(*change->direct, *change->early, change->sources, change->earlyWidth,
                                 change->lastPlaced);
        for (Pan* panner : {change->direct.get(), change->early.get(), change->diffuse.get()})
            panner->GatherForFirstBlock();
    }
    catch (std::exception const& e)
    {
        // Placed again where the panners are installed, which reports what refuses it there.
        zsp::MarkReported(e);
        change->sources.Resize(0);
    }
    return change;
}

void ZorvoVerb::installPanning(PanningChange& change) noexcept
{
    if (change.refused)
    {
        SendError(change.refusal);
        dropLayoutNotPlayed();
        return;
    }
    bool placed = change.sources == sourcePositions && change.earlyWidth == earlyWidth &&
                  change.lastPlaced == lastPlacedSource;
    if (!(change.layout == speakerPositions))
    {
        // The layout the moves queued before it left is not the one the panners were built for
        // (rare): they take it here, and a type that refuses it is refused, as in place: the
        // panners, the type and the layout stay as they are.
        try
        {
            change.direct->SetLoudspeakerPositions(speakerPositions, zsp::Immediateness::Immediate);
            change.early->SetLoudspeakerPositions(speakerPositions, zsp::Immediateness::Immediate);
        }
        catch (std::exception const& e)
        {
            auto expected = static_cast<std::int32_t>(change.type);
            requestedPanningType.compare_exchange_strong(expected, static_cast<std::int32_t>(GetPanningType()),
                                                         std::memory_order_relaxed);
            dropLayoutNotPlayed();
            handleException(e, change.message, {zsp::MaxConsoleNotifier::Notification::kError});
            return;
        }
        placed = false;
    }
    directPanner.swap(change.direct);
    earlyPanner.swap(change.early);
    diffusePanner.swap(change.diffuse);
    // The state reports other addresses for another type: the shapes refusals are reported
    // with are read again before the next message is queued.
    markRefusalShapesStale();
    try
    {
        // What changed since the panners were prepared (rare): applied here, and the sources
        // placed again.
        for (Pan* panner : {directPanner.get(), earlyPanner.get(), diffusePanner.get()})
        {
            if (panner->GetSamplerate() != GetSamplerate())
            {
                panner->SetSamplerate(GetSamplerate());
                placed = false;
            }
            if (panner->GetMaxBlockSize() != GetMaxBlockSize())
            {
                panner->SetMaxBlockSize(GetMaxBlockSize());
                placed = false;
            }
        }
        if (!placed)
        {
            for (unsigned int i = 0; i < GetNumSources(); ++i)
                placeSourceInPanners(i, zsp::Immediateness::Immediate, true);
            // The early pair stays around the source positioned last.
            if (lastPlacedSource + 1 < GetNumSources())
                placeEarlyPair(sourcePositions[lastPlacedSource], zsp::Immediateness::Immediate, true);
        }
        publishLayoutSettings();
    }
    catch (std::exception const& e)
    {
        SendFailure(e, "panning type : ");
    }
}

void ZorvoVerb::SetPanningType(Pan::Type const& type)
{
    if (!configured)
        throw zsp::Exception("the panning type cannot be changed before the engine is configured", ZSP_HERE);
    std::unique_ptr<PanningChange> change;
    try
    {
        change = preparePanning(type);
    }
    catch (...)
    {
        dropLayoutNotPlayed(); // a loaded state's layout, kept for this type
        throw;
    }
    change->Install(); // the old panners go with the change
    requestedPanningType.store(static_cast<std::int32_t>(type), std::memory_order_relaxed);
}

void ZorvoVerb::SetPanningType(zsp::String const& name) { SetPanningType(typeOf(name)); }

Pan::Type ZorvoVerb::GetPanningType() const noexcept
{
    return directPanner ? directPanner->GetType() : Pan::Type::Null;
}

std::unique_ptr<ZorvoVerb::HrtfChange> ZorvoVerb::prepareHrtf(zsp::String const& name, bool compensation)
{
    zsp::Point3Array layout;
    double samplerate = 44100.0;
    unsigned int blockSize = 512;
    readPublishedSetup(layout, samplerate, blockSize);
    auto change = std::make_unique<HrtfChange>(*this);
    change->samplerate = samplerate;
    // Read errors throw here and are reported on this thread; a set the panner would refuse is
    // dropped here too, as the panner drops it.
    if (compensation)
    {
        bool const webAddress = zsp::URL::IsProbablyAWebsiteURL(name) && name.EndsWithIgnoreCase("sofa");
        // A name the search does not find is read as it is, for the loader's message.
        zsp::String path = name;
        if (!webAddress)
        {
            zsp::File const found = SearchInPath(name);
            path = found.IsEmpty() ? zsp::File(name).GetFullPathName() : found.GetFullPathName();
        }
        change->compensation = BinauralPanningNearfield::MakeCompensationFilters(path);
        if (!BinauralPanningNearfield::IsAcceptableCompensation(change->compensation.get()))
            change->compensation.reset();
        else
        {
            change->loaded = BinauralPanningNearfield::LoadedText(*change->compensation, true);
            change->warning = BinauralPanningNearfield::WarningText(*change->compensation, samplerate);
            change->lengthWarning =
                BinauralPanningDirect::LengthWarningText(*change->compensation, GetNumSources(), samplerate);
            change->stages = BinauralPanningNearfield::PrepareStages(*change->compensation, true, GetNumSources(),
                                                                     samplerate, blockSize);
        }
        return change;
    }
    change->set = BinauralPanningDirect::MakeHrtf(name, samplerate);
    if (!BinauralPanningDirect::IsAcceptable(change->set.get()))
        change->set.reset();
    else
    {
        change->loaded = BinauralPanningDirect::LoadedText(*change->set);
        change->warning = BinauralPanningDirect::WarningText(*change->set, samplerate);
        change->lengthWarning = BinauralPanningDirect::LengthWarningText(*change->set, GetNumSources(), samplerate);
        auto const requested = requestedPanningType.load(std::memory_order_relaxed);
        if (requested == static_cast<std::int32_t>(Pan::Type::Binaural))
            change->voices = BinauralPanningDirect::PrepareVoices(*change->set, GetNumSources(), samplerate, blockSize);
        else if (requested == static_cast<std::int32_t>(Pan::Type::NearfieldBinaural))
            change->stages =
                BinauralPanningNearfield::PrepareStages(*change->set, false, GetNumSources(), samplerate, blockSize);
    }
    return change;
}

void ZorvoVerb::installHrtf(HrtfChange& change) noexcept
{
    auto* const direct = dynamic_cast<BinauralPanningDirect*>(directPanner.get());
    auto* const nearfield = dynamic_cast<BinauralPanningNearfield*>(directPanner.get());
    try
    {
        // The panning type changed in between, or the set was refused: nothing to install.
        bool installed = false;
        if (change.compensation != nullptr)
            installed = nearfield != nullptr &&
                        nearfield->InstallCompensationFilters(change.compensation, false, change.stages.get());
        else if (change.set != nullptr && direct != nullptr)
            installed = direct->InstallHrtf(change.set, false, change.voices.get());
        else if (change.set != nullptr && nearfield != nullptr)
            installed = nearfield->InstallHrtf(change.set, false, change.stages.get());
        if (!installed)
            return;
        SendMessage(change.loaded);
        // Made for the rate published when the set was read; the rate rarely changes in between.
        if (change.samplerate == GetSamplerate())
            for (zsp::String const* warning : {&change.warning, &change.lengthWarning})
                if (!warning->IsEmpty())
                    SendWarning(*warning);
    }
    catch (std::exception const& e)
    {
        SendFailure(e, "hrtf : ");
    }
}

// ---- messages ----

// A WFS set read off the audio thread, one load per panner that renders WFS, with the stages
// installing it would otherwise allocate.
class ZorvoVerb::WfsLoadChange : public zsp::PreparedChange
{
public:
    explicit WfsLoadChange(ZorvoVerb& engine_) : engine(engine_) {}
    void Install() override
    {
        // The panners in place now: a type changed since the read leaves the set unused.
        Pan* const panners[] = {engine.directPanner.get(), engine.earlyPanner.get()};
        wfs::WFSProcessor::PreparedLoad* const loads[] = {direct.get(), early.get()};
        for (int i = 0; i < 2; ++i)
        {
            auto* const wfsPanner = dynamic_cast<WfsPanning*>(panners[i]);
            if (wfsPanner == nullptr || loads[i] == nullptr)
                continue;
            try
            {
                wfsPanner->InstallWfsLoad(*loads[i]);
            }
            catch (std::exception const& e)
            {
                engine.SendFailure(e);
            }
        }
    }

    ZorvoVerb& engine;
    std::unique_ptr<wfs::WFSProcessor::PreparedLoad> direct;
    std::unique_ptr<wfs::WFSProcessor::PreparedLoad> early;
};

std::unique_ptr<zsp::PreparedChange> ZorvoVerb::prepareWfsLoad(zsp::OscMessage const& message)
{
    if (!configured || !message.CheckArgumentsFormat("s", true) || !message.PatternMatches(ZorvoVerbAddress().load) ||
        requestedPanningType.load(std::memory_order_relaxed) != static_cast<std::int32_t>(Pan::Type::Wfs))
        return nullptr;
    zsp::File const file(message.GetArgument(0).GetValueAsString());
    if (file.GetFullPathName().IsEmpty())
        return nullptr; // loads nothing: the message runs at its turn
    zsp::Point3Array layout;
    double samplerate = 0.0;
    unsigned int blockSize = 0;
    readPublishedSetup(layout, samplerate, blockSize);
    auto change = std::make_unique<WfsLoadChange>(*this);
    change->direct = wfs::WFSProcessor::PrepareLoadFor(static_cast<unsigned int>(layout.Size()),
                                                       WfsPanning::ResolveWfsFile(file), nullptr);
    change->early = wfs::WFSProcessor::ShareLoad(*change->direct);
    // What installing would allocate (FIRs of another length, longer delay lines), made here.
    unsigned int const numSpeakers = static_cast<unsigned int>(layout.Size());
    wfs::WFSProcessor::PrepareStages(*change->direct, GetNumSources(), numSpeakers, samplerate, blockSize);
    wfs::WFSProcessor::PrepareStages(*change->early, 2, numSpeakers, samplerate, blockSize);
    // A set of another speaker count still replaces the panners' sets (they fall silent).
    if (!change->direct->error.IsEmpty())
        handleException(zsp::Exception(change->direct->error,
                                       zsp::SourceLineInfo("WFSProcessor", change->direct->errorLine), true, false),
                        message, {zsp::MaxConsoleNotifier::Notification::kError});
    else
        SendMessage(change->direct->notice);
    return change;
}

std::unique_ptr<zsp::PreparedChange> ZorvoVerb::prepareChange(zsp::OscMessage const& message,
                                                              zsp::MessageFlag const& /*flag*/)
{
    if (configured)
    {
        if (std::unique_ptr<zsp::PreparedChange> move = prepareLayout(message))
            return move;
        // "/set/<address>" runs the address (silently): a loudspeaker move sent so is prepared
        // as the move itself, so that the layout never changes where the moves queued after it
        // could not foresee it.
        zsp::OscAddressPattern const& pattern = message.GetPattern();
        if (pattern.GetNumPatterns() >= 3 && pattern.GetPattern(0) == "set")
        {
            zsp::OscMessage const runs = message.WithFirstPatternsTrimmed(1);
            if (std::unique_ptr<zsp::PreparedChange> move = prepareLayout(runs, &message))
                return move;
            if (std::unique_ptr<zsp::PreparedChange> settings = prepareLayoutSettings(runs, &message))
                return settings;
            if (std::unique_ptr<zsp::PreparedChange> reference = prepareReferenceMove(runs, &message))
                return reference;
        }
        if (std::unique_ptr<zsp::PreparedChange> settings = prepareLayoutSettings(message))
            return settings;
        if (std::unique_ptr<zsp::PreparedChange> reference = prepareReferenceMove(message))
            return reference;
        if (std::unique_ptr<zsp::PreparedChange> triplets = prepareTripletsExport(message))
            return triplets;
    }
    if (!configured || !message.CheckArgumentsFormat("s", true))
        return nullptr;
    auto const requested = requestedPanningType.load(std::memory_order_relaxed);
    bool const hrtfPanner = requested == static_cast<std::int32_t>(Pan::Type::Binaural) ||
                            requested == static_cast<std::int32_t>(Pan::Type::NearfieldBinaural);
    if (isHrtfAddress(message) && hrtfPanner)
        return prepareHrtf(message.GetArgument(0).GetValueAsString());
    if (message.PatternMatches(ZorvoVerbAddress().nearfieldFile) && requested == static_cast<std::int32_t>(Pan::Type::NearfieldBinaural))
    {
        // An empty name (a state sent back) loads nothing: the message runs at its turn.
        if (message.GetArgument(0).GetValueAsString().IsEmpty())
            return nullptr;
        return prepareHrtf(message.GetArgument(0).GetValueAsString(), true);
    }
    if (message.PatternMatches(ZorvoVerbAddress().load))
        return prepareWfsLoad(message);
    if (!isPanningTypeAddress(message))
        return nullptr;
    Pan::Type const type = typeOf(message.GetArgument(0).GetValueAsString());
    // The type asked for last: the message is queued as it is and accepted at its turn.
    if (static_cast<std::int32_t>(type) == requestedPanningType.load(std::memory_order_relaxed))
        return nullptr;
    std::unique_ptr<PanningChange> change;
    std::optional<zsp::Exception> firstRefusal; // of the first build, when the one below repeats it
    {
        // Built for the layout the changes queued before it make, and then the state the
        // loudspeaker moves queued after it are prepared from (the new panners' settings), so
        // that those are taken too.
        std::lock_guard<std::mutex> const lock(layoutSenders);
        zsp::Point3Array layout;
        std::array<Pan::LayoutSettings, 2> settings;
        double samplerate = 0.0;
        unsigned int blockSize = 0;
        readRequestedLayout(layout, settings, samplerate, blockSize);
        try
        {
            change = preparePanning(type, &layout);
        }
        catch (std::exception const& e)
        {
            if (layoutChangesInFlight.load(std::memory_order_acquire) > 0)
            {
                // Refused on the layout the changes queued before it make: at its turn, where it
                // would have been refused in place (after a loaded state's layout kept for this
                // type, which then leaves the state). The type asked for stays the one before.
                if (GetNumListeners() > 0)
                    zsp::MarkReported(e);
                auto refused = std::make_unique<PanningChange>(*this);
                refused->type = type;
                refused->refused = true;
                refused->refusal = describeFailure(message, zsp::String(e.what()));
                return refused;
            }
            if (auto const* library = dynamic_cast<zsp::Exception const*>(&e))
                firstRefusal.emplace(*library);
            change.reset(); // built below as before, for the published layout
        }
        if (change != nullptr)
        {
            // New panners start with the listener at the origin.
            recordRequested(change->layout, {change->direct->GetLayoutSettings(), change->early->GetLayoutSettings()},
                            change->direct->GetListenerPosition(), change->direct->GetListenerOrientation(),
                            change->counted);
        }
    }
    if (change == nullptr)
    {
        try
        {
            change = preparePanning(type);
        }
        catch (...)
        {
            if (firstRefusal)
                firstRefusal->MarkReported(); // the same refusal: reported once, as this one
            throw;
        }
    }
    change->message = message;
    requestedPanningType.store(static_cast<std::int32_t>(type), std::memory_order_relaxed);
    return change;
}

void ZorvoVerb::BeginLoadedState(zsp::OscBundle& state)
{
    std::uint64_t types = 0;
    arrangeLoadedState(state, types);
    loadedStateTypes.store(types, std::memory_order_relaxed);
}

void ZorvoVerb::arrangeLoadedState(zsp::OscBundle& state, std::uint64_t& types)
{
    // A preset that loads presets holds each one as a bundle in its place: each is a state of
    // its own.
    for (zsp::OscBundle::Element& element : state)
        if (zsp::OscBundle* nested = element.GetBundle())
            arrangeLoadedState(*nested, types);
    // The panning type a message names, if it names one.
    auto const typeNamed = [](zsp::OscMessage const* message, Pan::Type& type) {
        if (message == nullptr || !isPanningTypeAddress(*message) || !message->CheckArgumentsFormat("s", true))
            return false;
        zsp::StringMap<Pan::Type> const& names = Pan::getPanTypeMap();
        long const index = names.indexOf(message->GetArgument(0).GetValueAsString());
        if (index < 0)
            return false;
        type = names.GetValueAtIndex(index);
        return true;
    };
    auto const movesLoudspeakers = [](zsp::OscMessage const* message) {
        if (message == nullptr)
            return false;
        zsp::OscAddressPattern const& pattern = message->GetPattern();
        return pattern.GetNumPatterns() >= 2 && (pattern.GetPattern(0) == "speakers" || pattern.GetPattern(0) == "speaker") &&
               !(pattern.GetNumPatterns() == 2 && pattern.GetPattern(1) == "number");
    };
    // A state names its panning type first and its loudspeakers later, and the layout of the box
    // it is loaded into may refuse that type where the state's own layout takes it (a line of
    // loudspeakers refuses "vbap", a ring "vbap3d"): the type and its layout are taken together.
    // The layout's lines run first, in their order, and until the type's line a layout that the
    // box's current type refuses is kept for the state's type without a refusal
    // (keptForLoadedState); the type's line then builds on it, or says why it cannot.
    unsigned long const count = state.Size();
    unsigned long first = count;
    Pan::Type type = Pan::Type::Null;
    for (unsigned long i = 0; i < count && first == count; ++i)
        if (typeNamed(state[i].GetMessage(), type))
            first = i;
    if (first == count)
        return;
    types |= std::uint64_t{1} << static_cast<unsigned>(type);
    // The layout's lines after the type's (up to a line naming another type: a state of its own).
    unsigned long end = first + 1;
    bool layoutAfter = false;
    for (Pan::Type again = type; end < count; ++end)
    {
        if (typeNamed(state[end].GetMessage(), again) && again != type)
            break;
        layoutAfter |= movesLoudspeakers(state[end].GetMessage());
    }
    if (!layoutAfter)
        return;
    auto const moved = [&](unsigned long i) { return i > first && i < end && movesLoudspeakers(state[i].GetMessage()); };
    zsp::OscBundle arranged;
    arranged.SetTimeTag(state.GetTimeTag());
    arranged.Reserve(count);
    for (unsigned long i = 0; i < first; ++i)
        arranged.AddElement(std::move(state[i]));
    for (unsigned long i = first + 1; i < end; ++i)
        if (moved(i))
            arranged.AddElement(zsp::OscBundle::Element(*state[i].GetMessage()));
    for (unsigned long i = first; i < count; ++i)
        if (!moved(i))
            arranged.AddElement(std::move(state[i]));
    state = std::move(arranged);
}

void ZorvoVerb::dropLayoutNotPlayed() noexcept
{
    if (directPanner == nullptr)
        return;
    zsp::Point3Array const& played = directPanner->GetSpeakersPositions(Pan::Positioning::Absolute);
    if (played.Size() != speakerPositions.Size() ||
        std::equal(played.begin(), played.end(), speakerPositions.begin()))
        return;
    std::copy(played.begin(), played.end(), speakerPositions.begin());
    publishSetup();
}

void ZorvoVerb::EndLoadedState() noexcept { loadedStateTypes.store(0, std::memory_order_relaxed); }

bool ZorvoVerb::keptForLoadedState(Pan::Type const& type) const noexcept
{
    // A state being loaded names a type other than `type`, which takes the layout next.
    std::uint64_t const others = loadedStateTypes.load(std::memory_order_relaxed) &
                                 ~(std::uint64_t{1} << static_cast<unsigned>(type));
    return others != 0;
}

bool ZorvoVerb::processPanningTypeMessage(zsp::OscMessage const& message)
{
    if (!isPanningTypeAddress(message))
        return false;
    if (!message.CheckArgumentsFormat("s", true))
    {
        noteRefusalReason(panningTypeUsage.ToStringView());
        return false;
    }
    Pan::Type const type = typeOf(message.GetArgument(0).GetValueAsString());
    if (type != GetPanningType())
        SetPanningType(type);
    return true;
}

bool ZorvoVerb::offerToPanners(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    placeHeldEarlyPair();
    // Where the message runs as it arrives (no audio), a refusal is found as where it is
    // prepared: before the panners are touched. The queue's run (the audio thread) builds
    // nothing here: what it runs was prepared, or changes no table.
    if (!isRunningQueueOnThisThread() &&
        (installingLayout == nullptr || &message != &installingLayout->Running()))
        refuseLayoutSettingsInPlace(message);
    // Published also when a panner throws: what the message changed before stays.
    struct Publish
    {
        ZorvoVerb& engine;
        ~Publish() { engine.publishLayoutSettings(); }
    } const publish{*this};
    bool handled = false;
    for (Pan* panner : {directPanner.get(), earlyPanner.get(), diffusePanner.get()})
        if (panner != nullptr && (panner == directPanner.get() || !addressesSourceBeyond(*panner, message)))
        {
            bool const taken = offerToPanner(*panner, message, flag);
            // A panner's refusal is the engine's, and ends the message there; but a setting the
            // early pair's or the tail's panner does not support ("/spread" in the tail's) is no
            // refusal once the direct panner took it.
            std::string_view const reason = panner->GetNotedRefusalReason();
            bool const unsupportedAside = panner != directPanner.get() && handled &&
                                          panner->GetNotedRefusalKind() == zsp::MaxConsoleNotifier::Notification::kWarning;
            handled |= taken;
            if (!reason.empty() && !unsupportedAside)
            {
                noteRefusalReason(reason, panner->GetNotedRefusalKind());
                return false;
            }
        }
    return handled;
}

} // namespace Vorta
