// Loudspeaker moves while audio runs: the new layout, and the tables the panners build from it
// (triangulations, pairings, hulls), are made on the sending thread; the audio thread swaps them
// into the live panners between blocks, in queue order, so that a source moved after a
// loudspeaker move is panned onto the new layout.
#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbAddresses.h"

#include "common/ZspExceptions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Vorta
{

namespace
{

// "/speakers/..." or "/speaker/...", "/speaker/number" excepted. A wildcard in the first word
// ("/*/2/aed") may reach other addresses too: `whole` is then set, and the message runs whole at
// its turn, its layout part taking what was prepared.
bool isLayoutMove(zsp::OscMessage const& message, bool& whole)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.GetNumPatterns() < 2)
        return false;
    zsp::String const& first = pattern.GetPattern(0);
    whole = false;
    if (!(first == "speaker" || first == "speakers"))
    {
        if (!zsp::OscAddressPattern::HasWildcardCharacters(first.ToStringView()) ||
            !(zsp::OscAddressPattern::matchOscPattern(first, "speaker") ||
              zsp::OscAddressPattern::matchOscPattern(first, "speakers")) ||
            message.PatternMatches(ZorvoVerbAddress().speakerNumber))
            return false;
        whole = true;
    }
    return !(pattern.GetNumPatterns() == 2 && pattern.GetPattern(1) == "number");
}

bool layoutIsFinite(zsp::Point3Array const& layout)
{
    return std::all_of(layout.begin(), layout.end(), [](zsp::Point3 const& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

} // namespace

class ZorvoVerb::LayoutChange : public zsp::PreparedChange
{
public:
    LayoutChange(ZorvoVerb& engine_, zsp::OscMessage const& message_) : engine(engine_), message(message_) {}
    // A change sent through "/set/<address>": `message` is the message as it was sent (what the
    // console names, and what runs when the layout changed unforeseen), `runs` the address after
    // "/set", made here and run silently at its turn, as "/set" runs it, without being built
    // anew on the audio thread.
    LayoutChange(ZorvoVerb& engine_, zsp::OscMessage const& sent, zsp::OscMessage const& runs_)
        : engine(engine_), message(sent), runs(runs_), throughSet(true)
    {
    }
    // A change never installed (the engine deleted first) leaves the count as it is: the engine
    // may be gone, and a count left too high only makes later moves start from the last one
    // prepared, which the install checks.
    void Install() override
    {
        if (counted)
            engine.layoutChangesInFlight.fetch_sub(1, std::memory_order_acq_rel);
        counted = false;
        engine.installLayout(*this);
    }

    ZorvoVerb& engine;
    zsp::OscMessage message;  // run as it is when the layout changed unforeseen
    zsp::OscMessage runs{zsp::OscAddressPattern("/")}; // see the second constructor
    bool throughSet = false;
    // What the message's handlers are given at its turn: `runs` for a change sent through "/set".
    zsp::OscMessage const& Running() const noexcept { return throughSet ? runs : message; }
    zsp::Point3Array base;    // the layout the move was applied to
    zsp::Point3Array layout;  // the layout it makes
    LayoutTables tables;      // what judgeLayout made of it
    bool counted = false; // among the engine's moves in flight
    // Refused: at its turn the refusal is reported with the text made here, and nothing else
    // changes (for a layout, the moves after it start from the layout before it).
    bool refused = false;
    zsp::String refusal; // the whole console text of the refusal
    // A wildcard first word: the message runs whole (see installLayout).
    bool whole = false;
    // A phantom or triangulation change, or a reference move: the layout stays; the message runs
    // whole at its turn, the direct and early panners' handlers taking what was prepared for
    // them (offerToPanners).
    bool settings = false;
    Pan::PreparedLayout directSettings;
    Pan::PreparedLayout earlySettings;
};

void ZorvoVerb::publishLayoutSettings() noexcept
{
    Pan const* const panners[] = {directPanner.get(), earlyPanner.get()};
    for (int i = 0; i < 2; ++i)
        if (panners[i] != nullptr)
            published.layoutSettings[static_cast<std::size_t>(i)].store(panners[i]->GetLayoutSettings().Packed(),
                                                                        std::memory_order_release);
    // The early panner is offered the same messages: one listener for both.
    if (panners[0] != nullptr)
    {
        zsp::Point3 const& p = panners[0]->GetListenerPosition();
        zsp::Quaternion const& q = panners[0]->GetListenerOrientation();
        double const listener[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        for (std::size_t i = 0; i < published.listener.size(); ++i)
            published.listener[i].store(listener[i], std::memory_order_release);
    }
}

void ZorvoVerb::readRequestedListener(zsp::Point3& position, zsp::Quaternion& orientation) const noexcept
{
    if (layoutChangesInFlight.load(std::memory_order_acquire) > 0)
    {
        position = requestedListenerPosition;
        orientation = requestedListenerOrientation;
        return;
    }
    double listener[7];
    for (std::size_t i = 0; i < published.listener.size(); ++i)
        listener[i] = published.listener[i].load(std::memory_order_acquire);
    position = zsp::Point3(listener[0], listener[1], listener[2]);
    orientation = zsp::Quaternion(listener[3], listener[4], listener[5], listener[6]);
}

Pan::LayoutSettings ZorvoVerb::readPublishedLayoutSettings(Pan::SubType const& role) const noexcept
{
    std::size_t const i = role == Pan::SubType::Early ? 1 : 0;
    return Pan::LayoutSettings::FromPacked(published.layoutSettings[i].load(std::memory_order_acquire));
}

void ZorvoVerb::readRequestedLayout(zsp::Point3Array& layout, std::array<Pan::LayoutSettings, 2>& settings,
                                    double& samplerate, unsigned int& blockSize) const
{
    readPublishedSetup(layout, samplerate, blockSize);
    settings = {readPublishedLayoutSettings(Pan::SubType::Direct), readPublishedLayoutSettings(Pan::SubType::Early)};
    if (layoutChangesInFlight.load(std::memory_order_acquire) > 0 && requestedLayout.Size() == layout.Size())
    {
        layout = requestedLayout;
        settings = requestedSettings;
    }
}

ZorvoVerb::RequestedSetup ZorvoVerb::readRequestedSetup(zsp::Point3Array& layout) const
{
    RequestedSetup setup;
    readRequestedLayout(layout, setup.settings, setup.samplerate, setup.blockSize);
    readRequestedListener(setup.listener, setup.orientation);
    return setup;
}

ZorvoVerb::RequestedSetup ZorvoVerb::livePannersSetup() const
{
    RequestedSetup setup;
    if (directPanner == nullptr || earlyPanner == nullptr)
        return setup;
    // The early panner is offered the same messages: one listener for both.
    setup.settings = {directPanner->GetLayoutSettings(), earlyPanner->GetLayoutSettings()};
    setup.samplerate = directPanner->GetSamplerate();
    setup.blockSize = directPanner->GetMaxBlockSize();
    setup.listener = directPanner->GetListenerPosition();
    setup.orientation = directPanner->GetListenerOrientation();
    return setup;
}

ZorvoVerb::LayoutTables ZorvoVerb::judgeLayout(Pan::Type const& type, zsp::Point3Array const& layout,
                                               RequestedSetup const& setup) const
{
    // Coincident loudspeakers: no type takes them, not even one a loaded state names.
    Pan::ThrowIfCoincident(layout);
    LayoutTables tables;
    if (!Pan::KeepsLayoutTables(type))
        return tables;
    try
    {
        tables.direct = Pan::CreatePreparedForLayout(type, Pan::SubType::Direct, GetNumSources(), layout, setup.settings[0],
                                                     setup.samplerate, setup.blockSize, setup.listener, setup.orientation);
        tables.early = Pan::CreatePreparedForLayout(type, Pan::SubType::Early, 2, layout, setup.settings[1],
                                                    setup.samplerate, setup.blockSize, setup.listener, setup.orientation);
    }
    catch (std::exception const&)
    {
        // A plain message's layout is taken or refused as it comes; a loaded state's layout
        // and type are taken together, its type's line building on the layout next.
        if (!keptForLoadedState(type))
            throw;
        tables = LayoutTables();
        tables.keptForState = true;
    }
    return tables;
}

void ZorvoVerb::acceptLayout(zsp::Point3Array const& layout, LayoutTables& tables)
{
    if (!tables.keptForState)
    {
        Pan* const live[] = {directPanner.get(), earlyPanner.get()};
        Pan* const prepared[] = {tables.direct.get(), tables.early.get()};
        for (int i = 0; i < 2; ++i)
            if (live[i] != nullptr &&
                (prepared[i] == nullptr || !live[i]->AdoptLayoutFrom(*prepared[i], zsp::Immediateness::Immediate)))
                live[i]->SetLoudspeakerPositions(layout, zsp::Immediateness::Immediate);
    }
    if (&layout != &speakerPositions)
        speakerPositions = layout; // same size: the storage is reused
    publishSetup();
}

void ZorvoVerb::recordRequested(zsp::Point3Array const& layout, std::array<Pan::LayoutSettings, 2> const& settings,
                                zsp::Point3 const& listener, zsp::Quaternion const& orientation, bool& counted)
{
    requestedLayout = layout;
    requestedSettings = settings;
    requestedListenerPosition = listener;
    requestedListenerOrientation = orientation;
    layoutChangesInFlight.fetch_add(1, std::memory_order_acq_rel);
    counted = true;
}

std::unique_ptr<zsp::PreparedChange> ZorvoVerb::prepareLayout(zsp::OscMessage const& message,
                                                              zsp::OscMessage const* sent)
{
    bool whole = false;
    if (!isLayoutMove(message, whole) || message.HasNonFiniteNumber())
        return nullptr;
    zsp::OscMessage const& reported = sent != nullptr ? *sent : message;
    std::lock_guard<std::mutex> const lock(layoutSenders);
    auto change = sent != nullptr ? std::make_unique<LayoutChange>(*this, *sent, message)
                                  : std::make_unique<LayoutChange>(*this, message);
    change->whole = whole;
    RequestedSetup const from = readRequestedSetup(change->base);
    auto const& [settings, samplerate, blockSize, listener, orientation] = from;
    change->layout = change->base;
    try
    {
        if (!change->layout.ProcessSpeakerMessage(message) || !layoutIsFinite(change->layout))
            return nullptr;
        keepAsReported(change->layout);
    }
    catch (std::exception const& e)
    {
        zsp::MarkReported(e); // a malformed move: refused (and reported) at its turn, the layout kept
        return nullptr;
    }
    auto const type = static_cast<Pan::Type>(requestedPanningType.load(std::memory_order_relaxed));
    try
    {
        change->tables = judgeLayout(type, change->layout, from);
    }
    catch (std::exception const& e)
    {
        // Refused at its turn, nothing changed: the moves after it start from the layout before it.
        change->refused = true;
        change->refusal = describeFailure(reported, zsp::String(e.what()));
        if (GetNumListeners() > 0)
            zsp::MarkReported(e); // with the text made here, at its turn
        return change;
    }
    // A layout leaves the settings as they are.
    recordRequested(change->layout, settings, listener, orientation, change->counted);
    return change;
}

std::unique_ptr<ZorvoVerb::LayoutChange> ZorvoVerb::makeSettingsChange(zsp::OscMessage const& message,
                                                                       zsp::OscMessage const* sent)
{
    auto change = sent != nullptr ? std::make_unique<LayoutChange>(*this, *sent, message)
                                  : std::make_unique<LayoutChange>(*this, message);
    change->settings = true;
    return change;
}

std::unique_ptr<zsp::PreparedChange> ZorvoVerb::prepareLayoutSettings(zsp::OscMessage const& message,
                                                                      zsp::OscMessage const* sent)
{
    auto const type = static_cast<Pan::Type>(requestedPanningType.load(std::memory_order_relaxed));
    if (!Pan::IsLayoutSettingsMessage(message) || !Pan::LayoutSettingsShapeTables(type) ||
        message.HasNonFiniteNumber())
        return nullptr;
    std::lock_guard<std::mutex> const lock(layoutSenders);
    auto change = makeSettingsChange(message, sent);
    RequestedSetup const from = readRequestedSetup(change->base);
    auto const& [settings, samplerate, blockSize, listener, orientation] = from;
    change->layout = change->base;
    change->directSettings.base = change->base;
    change->earlySettings.base = change->base;
    std::array<Pan::LayoutSettings, 2> after = settings;
    if (!Pan::PrepareLayoutSettingsChange(type, Pan::SubType::Direct, GetNumSources(), samplerate, blockSize, listener,
                                          orientation, settings[0], message, change->directSettings, after[0]))
        return nullptr;
    // A refusal by the direct panner ends the message there: the early panner never sees it.
    if (!change->directSettings.refused &&
        !Pan::PrepareLayoutSettingsChange(type, Pan::SubType::Early, 2, samplerate, blockSize, listener, orientation,
                                          settings[1], message, change->earlySettings, after[1]))
        return nullptr;
    change->refused = change->directSettings.refused || change->earlySettings.refused;
    // The settings in use again (a state sent back): nothing to build; in place, the panners
    // keep their tables and gains.
    if (!change->refused && after == settings)
        return nullptr;
    zsp::String const reason =
        change->directSettings.refused ? change->directSettings.refusal : change->earlySettings.refusal;
    if (change->refused && !reason.IsEmpty())
        return refusedHere(std::move(change), reason);
    // Refused without a reason: the message runs at its turn and reports it there; the settings
    // it leaves (the setters keep them on a refusal) are those the next changes are prepared with.
    recordRequested(change->base, after, listener, orientation, change->counted);
    return change;
}

std::unique_ptr<zsp::PreparedChange> ZorvoVerb::prepareReferenceMove(zsp::OscMessage const& message,
                                                                     zsp::OscMessage const* sent)
{
    auto const type = static_cast<Pan::Type>(requestedPanningType.load(std::memory_order_relaxed));
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    // Spelt out: no group of the engine takes "/reference/...", its panners alone do.
    if (pattern.GetNumPatterns() < 2 || !(pattern.GetPattern(0) == "reference") || !Pan::KeepsLayoutTables(type) ||
        message.HasNonFiniteNumber())
        return nullptr;
    std::lock_guard<std::mutex> const lock(layoutSenders);
    auto change = makeSettingsChange(message, sent); // runs whole, the panners taking what was prepared
    RequestedSetup const from = readRequestedSetup(change->base);
    auto const& [settings, samplerate, blockSize, listener, orientation] = from;
    change->layout = change->base;
    change->directSettings.base = change->base;
    change->earlySettings.base = change->base;
    zsp::Point3 after;
    zsp::Quaternion afterOrientation = orientation;
    // The early panner is given the same message from the same listener: the direct panner's
    // steps, built for it. A step a panner refuses (a planar type seeing its layout tilted)
    // refuses the whole move: reported at its turn, the listener and tables left as they are.
    if (!Pan::PrepareListenerMove(type, Pan::SubType::Direct, GetNumSources(), samplerate, blockSize, listener,
                                  orientation, settings[0], message, change->directSettings, after, afterOrientation))
        return nullptr; // in place at its turn, as before
    if (change->directSettings.refused)
    {
        zsp::String const reason = change->directSettings.refusal;
        return refusedHere(std::move(change), reason);
    }
    if (!Pan::PrepareListenerMove(type, Pan::SubType::Early, 2, samplerate, blockSize, listener, orientation,
                                  settings[1], message, change->earlySettings, after, afterOrientation,
                                  &change->directSettings))
        return nullptr;
    if (change->earlySettings.refused)
    {
        zsp::String const reason = change->earlySettings.refusal;
        return refusedHere(std::move(change), reason);
    }
    recordRequested(change->base, settings, after, afterOrientation, change->counted);
    return change;
}

std::unique_ptr<zsp::PreparedChange> ZorvoVerb::refusedHere(std::unique_ptr<LayoutChange> change,
                                                            zsp::String const& reason)
{
    if (reason.IsEmpty())
        return nullptr; // no reason known here: in place at its turn, as before
    change->refused = true;
    change->refusal = describeFailure(change->message, reason);
    // Nothing of it is installed, nor recorded for the changes after it.
    change->directSettings = Pan::PreparedLayout();
    change->earlySettings = Pan::PreparedLayout();
    return change;
}

void ZorvoVerb::refuseLayoutSettingsInPlace(zsp::OscMessage const& message) const
{
    Pan const* const panners[] = {directPanner.get(), earlyPanner.get()};
    if (panners[0] == nullptr || panners[1] == nullptr || message.HasNonFiniteNumber())
        return;
    Pan::Type const type = panners[0]->GetType();
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    bool const settingsChange = Pan::IsLayoutSettingsMessage(message) && Pan::LayoutSettingsShapeTables(type);
    bool const referenceMove =
        pattern.GetNumPatterns() >= 2 && pattern.GetPattern(0) == "reference" && Pan::KeepsLayoutTables(type);
    if (!(settingsChange || referenceMove))
        return;
    Pan::PreparedLayout changes[2];
    zsp::Point3 after;
    zsp::Quaternion afterOrientation = zsp::Quaternion::Identity();
    for (int i = 0; i < 2; ++i)
    {
        Pan const& panner = *panners[i];
        Pan::PreparedLayout& change = changes[i];
        change.base = panner.GetSpeakersPositions(Pan::Positioning::Absolute);
        Pan::LayoutSettings afterSettings;
        bool const prepared =
            settingsChange
                ? Pan::PrepareLayoutSettingsChange(type, panner.GetSubType(), panner.GetNumInputs(),
                                                   panner.GetSamplerate(), panner.GetMaxBlockSize(),
                                                   panner.GetListenerPosition(), panner.GetListenerOrientation(),
                                                   panner.GetLayoutSettings(), message, change, afterSettings)
                : Pan::PrepareListenerMove(type, panner.GetSubType(), panner.GetNumInputs(), panner.GetSamplerate(),
                                           panner.GetMaxBlockSize(), panner.GetListenerPosition(),
                                           panner.GetListenerOrientation(), panner.GetLayoutSettings(), message,
                                           change, after, afterOrientation, i == 1 ? &changes[0] : nullptr);
        if (!prepared)
            return; // nothing to find here: applied in place
        if (change.refused)
        {
            if (change.refusal.IsEmpty())
                return;
            // The panner's text as it is (already in the library's log once).
            throw std::runtime_error(change.refusal.GetStdString());
        }
    }
}

namespace
{
// A change whose whole work was done where it was prepared.
class DoneChange : public zsp::PreparedChange
{
public:
    void Install() override {}
};
} // namespace

std::unique_ptr<zsp::PreparedChange> ZorvoVerb::prepareTripletsExport(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    auto const type = static_cast<Pan::Type>(requestedPanningType.load(std::memory_order_relaxed));
    if (!(pattern.GetNumPatterns() == 2 && pattern.GetPattern(0) == "export" && pattern.GetPattern(1) == "triplets") ||
        !Pan::LayoutSettingsShapeTables(type))
        return nullptr;
    std::unique_ptr<Pan> direct;
    {
        std::lock_guard<std::mutex> const lock(layoutSenders);
        zsp::Point3Array layout;
        RequestedSetup const from = readRequestedSetup(layout);
        // A layout the panners refuse throws: reported here, as its export would be.
        direct = Pan::CreatePreparedForLayout(type, Pan::SubType::Direct, GetNumSources(), layout, from.settings[0],
                                              from.samplerate, from.blockSize, from.listener, from.orientation);
    }
    // The file is written here, from the direct panner's tables for the layout the changes
    // queued so far leave; the message then has nothing left to do at its turn.
    if (direct == nullptr || !direct->ProcessMessage(message, zsp::MessageFlag::kNotify))
        return nullptr;
    return std::make_unique<DoneChange>();
}

void ZorvoVerb::installLayout(LayoutChange& change) noexcept
{
    try
    {
        bool const foreseen = change.base == speakerPositions;
        if (foreseen && change.refused && change.settings && !change.refusal.IsEmpty())
        {
            // Refused where it was prepared (a setting, or the layout seen from the listener it
            // moves to): reported; the panners keep their settings, listener and tables.
            SendError(change.refusal);
            return;
        }
        if ((change.refused && change.settings) || !foreseen)
        {
            // A refused settings change, or a move the sending thread could not foresee ran in
            // between: the message runs here, as it would have at its turn.
            if (!ProcessMessage(change.message, zsp::MessageFlag::kNotify))
                notifyUnhandledMessage(change.message);
            return;
        }
        if (change.refused && !change.whole)
        {
            refuseLayout(change);
            return;
        }
        if (change.settings || change.whole)
        {
            // Every group the message reaches, in order; the loudspeaker group takes the
            // prepared layout (processSpeakerMessage), the panners their prepared settings
            // (offerToPanners).
            installingLayout = &change;
            bool const handled = ProcessMessage(change.Running(), change.throughSet ? zsp::MessageFlag::kSilent
                                                                                     : zsp::MessageFlag::kNotify);
            installingLayout = nullptr;
            if (!handled)
                notifyUnhandledMessage(change.message);
            return;
        }
        adoptPreparedLayout(change);
    }
    catch (zsp::exceptions::ExceptionalWarning const& warning)
    {
        installingLayout = nullptr;
        handleException(warning, change.message, {zsp::MaxConsoleNotifier::Notification::kWarning});
    }
    catch (std::exception const& error)
    {
        installingLayout = nullptr;
        handleException(error, change.message, {zsp::MaxConsoleNotifier::Notification::kError});
    }
}

bool ZorvoVerb::takePreparedLayout(zsp::OscMessage const& message)
{
    if (installingLayout == nullptr || installingLayout->settings || &message != &installingLayout->Running() ||
        !(installingLayout->base == speakerPositions))
        return false;
    if (installingLayout->refused)
        refuseLayout(*installingLayout); // the rest of the message runs on
    else
        adoptPreparedLayout(*installingLayout);
    return true;
}

void ZorvoVerb::refuseLayout(LayoutChange const& change)
{
    if (!change.refusal.IsEmpty())
        SendError(change.refusal);
}

bool ZorvoVerb::offerToPanner(Pan& panner, zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    LayoutChange* const change = installingLayout;
    if (change != nullptr && change->settings && &message == &change->Running())
    {
        if (&panner == directPanner.get())
            return panner.ProcessMessageTaking(message, flag, change->directSettings);
        if (&panner == earlyPanner.get())
            return panner.ProcessMessageTaking(message, flag, change->earlySettings);
    }
    return panner.ProcessMessage(message, flag);
}

void ZorvoVerb::adoptPreparedLayout(LayoutChange& change)
{
    // The layout the panners render already (a state sent back): their tables and gains stay.
    if (layoutInUse(change.layout))
        return;
    acceptLayout(change.layout, change.tables);
}

} // namespace Vorta
