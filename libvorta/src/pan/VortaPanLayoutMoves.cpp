// Loudspeaker moves of a panner driven by its own messages while audio runs: the sending thread
// parses the message and computes the new layout and, for the types that keep layout tables
// (triangulations, pairings, hulls, trees, layers), builds a panner of the same type for it. At
// the message's turn the audio thread runs the message, whose loudspeaker handler takes the
// prepared layout (copied into storage of the same size) and tables (AdoptLayoutFrom) instead of
// parsing and rebuilding them in place. Whatever the sending thread could not
// foresee (a layout, listener or setting changed in between, a refused layout) runs in place as
// before, with the same results and errors. A wildcard selecting several loudspeakers is given
// whole to the prepared panner, which moves them one after the other as the receiver does (for
// the types without tables, the layouts of those steps are handed over one after the other).
#include "pan/VortaPan.h"

#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscIndexMatching.h"
#include "pan/VortaNullPanning.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>
#include <vector>

namespace Vorta
{

namespace
{

bool panMoveLayoutIsFinite(zsp::Point3Array const& layout)
{
    return std::all_of(layout.begin(), layout.end(), [](zsp::Point3 const& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

// The loudspeaker word the first word of a loudspeaker message stands for: "speakers" or
// "speaker" spelt out, or a wildcard that selects exactly one of them ("/speake?s/aed",
// "/sp*r/2/aed"). Such a message reaches one loudspeaker handler, which takes what is prepared
// (when the layout is still the one it was prepared from); whatever other family the wildcard
// reaches runs as in place, in the receiver's order. Empty for anything else: a wildcard
// selecting both words ("/*/2/aed", "/speaker*/...") may reach both handlers, and runs in place.
zsp::String const& panMoveWord(zsp::OscAddressPattern const& pattern)
{
    static zsp::String const none, speakers("speakers"), speaker("speaker");
    if (pattern.GetNumPatterns() < 2)
        return none;
    zsp::String const& first = pattern.GetPattern(0);
    if (first == speakers || first == speaker)
        return first;
    if (!zsp::OscAddressPattern::HasWildcardCharacters(first.ToStringView()))
        return none;
    bool const all = zsp::OscAddressPattern::matchOscPattern(first, speakers);
    bool const one = zsp::OscAddressPattern::matchOscPattern(first, speaker);
    return all == one ? none : all ? speakers : speaker;
}

// "/speakers/..." or "/speaker/N/..." (see panMoveWord).
bool panMoveIsCandidate(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    zsp::String const& word = panMoveWord(pattern);
    return word == "speakers" || (word == "speaker" && pattern.GetNumPatterns() >= 3);
}

// "/listener/..." or "/reference/...", spelt out in the first word.
bool panMoveIsListenerMove(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.GetNumPatterns() < 2)
        return false;
    zsp::String const& first = pattern.GetPattern(0);
    return first == "listener" || first == "reference";
}

// The layout a loudspeaker message makes from `layout`, as the receiver's handlers compute it:
// "/speakers/<format>" (a whole layout of the panner's size) or "/speaker/N/<coordinates>" with
// exactly one loudspeaker selected. False for anything else, or anything that may fail;
// `several`: false because the index selects several loudspeakers.
bool panMoveApply(zsp::OscMessage const& message, zsp::Point3Array& layout, bool& several)
{
    several = false;
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.GetNumPatterns() < 2)
        return false;
    zsp::String const& first = panMoveWord(pattern);
    if (first == "speakers")
    {
        if (!pattern.StartsWith(zsp::CommonPatterns::speakers()))
            return false;
        zsp::Point3Array const positions = zsp::Point3Array::FromOscMessage(message);
        if (positions.Size() != layout.Size())
            return false;
        layout = positions;
        return true;
    }
    if (!(first == "speaker") || pattern.GetNumPatterns() < 3 || !pattern.StartsWith(zsp::CommonPatterns::speaker()))
        return false;
    unsigned long selected = 0;
    unsigned int count = 0;
    zsp::OscIndexMatching::ForEachMatchingIndex(pattern, 1, static_cast<unsigned int>(layout.Size()),
                                                [&](unsigned long j) {
                                                    selected = j;
                                                    ++count;
                                                });
    several = count > 1;
    if (count != 1)
        return false;
    zsp::Point3 position = layout[selected];
    if (!position.ProcessMessage(message.WithFirstPatternsTrimmed(2)))
        return false;
    layout[selected] = position;
    return true;
}

// For a "/speaker/<wildcard>/<coordinates>" selecting several loudspeakers: the layouts the
// receiver hands over one after the other (one per loudspeaker whose coordinates the message
// sets, each checked). False when one of them has two loudspeakers in one place (the receiver
// throws there); `steps` then holds those before it.
bool panMoveSteps(zsp::OscMessage const& message, zsp::Point3Array const& base, std::vector<zsp::Point3Array>& steps)
{
    zsp::Point3Array layout = base;
    zsp::OscMessage const rest = message.WithFirstPatternsTrimmed(2);
    bool refused = false;
    zsp::OscIndexMatching::ForEachMatchingIndex(message.GetPattern(), 1, static_cast<unsigned int>(layout.Size()),
                                                [&](unsigned long j) {
                                                    if (refused)
                                                        return;
                                                    zsp::Point3 position = layout[j];
                                                    if (!position.ProcessMessage(rest))
                                                        return;
                                                    layout[j] = position;
                                                    try
                                                    {
                                                        Pan::ThrowIfCoincident(layout);
                                                    }
                                                    catch (std::exception const&)
                                                    {
                                                        refused = true;
                                                        return;
                                                    }
                                                    steps.push_back(layout);
                                                });
    return !refused;
}

} // namespace

Pan::PublishedLayout::PublishedLayout(unsigned int numSpeakers)
    : layout(std::make_unique<std::atomic<double>[]>(3 * static_cast<std::size_t>(numSpeakers)))
{
}

class Pan::LayoutMove : public zsp::PreparedChange, public Pan::PreparedLayout
{
public:
    LayoutMove(Pan& pan_, zsp::OscMessage const& message_) : pan(pan_), message(message_) {}
    void Install() override
    {
        if (counted)
            pan.layoutMovesInFlight.fetch_sub(1, std::memory_order_acq_rel);
        counted = false;
        pan.installLayoutMove(*this);
    }

    Pan& pan;
    zsp::OscMessage message; // run at its turn; its loudspeaker handler takes what is prepared
    bool counted = false;
};

bool Pan::IsLayoutSettingsMessage(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.GetNumPatterns() != 2)
        return false;
    zsp::String const& first = pattern.GetPattern(0);
    zsp::String const& second = pattern.GetPattern(1);
    // No other address of a panner starts with these words: the message reaches these handlers
    // alone (a wildcard second word such as "/phantom/*" may reach both phantoms).
    static zsp::String const zenith("zenith"), nadir("nadir"), mode("mode");
    return (first == "phantom" && (zsp::OscAddressPattern::matchOscPattern(second, zenith) ||
                                   zsp::OscAddressPattern::matchOscPattern(second, nadir))) ||
           (first == "triangulation" && zsp::OscAddressPattern::matchOscPattern(second, mode));
}

bool Pan::LayoutSettingsShapeTables(Type const& type) noexcept
{
    return type == Type::Vbap3D || type == Type::Vbip3D || type == Type::Vbap || type == Type::Vbip ||
           type == Type::DualBandVbp;
}

void Pan::publishLayoutIfChanged() noexcept
{
    std::uint32_t const settings = GetLayoutSettings().Packed();
    double const samplerate = GetSamplerate();
    std::uint32_t const blockSize = GetMaxBlockSize();
    if (publishedGeneration == layoutGeneration && publishedSettings == settings &&
        publishedSamplerate == samplerate && publishedBlockSize == blockSize)
        return;
    PublishedLayout& p = *published;
    std::uint32_t const s = p.sequence.load(std::memory_order_relaxed);
    p.sequence.store(s + 1, std::memory_order_relaxed);
    // The values are stored with release and loaded with acquire, so that a reader that sees
    // one of them also sees the odd sequence number stored before it (no fences: they are
    // outside what the thread sanitizer models).
    for (std::size_t i = 0; i < speakers.absolute.Size(); ++i)
    {
        p.layout[3 * i].store(speakers.absolute[i].x, std::memory_order_release);
        p.layout[3 * i + 1].store(speakers.absolute[i].y, std::memory_order_release);
        p.layout[3 * i + 2].store(speakers.absolute[i].z, std::memory_order_release);
    }
    double const listener[] = {listenerPosition.x,    listenerPosition.y,    listenerPosition.z,   listenerOrientation.x,
                               listenerOrientation.y, listenerOrientation.z, listenerOrientation.w};
    for (std::size_t i = 0; i < p.listener.size(); ++i)
        p.listener[i].store(listener[i], std::memory_order_release);
    p.samplerate.store(samplerate, std::memory_order_release);
    p.blockSize.store(blockSize, std::memory_order_release);
    p.settings.store(settings, std::memory_order_release);
    p.valid.store(true, std::memory_order_release);
    p.sequence.store(s + 2, std::memory_order_release);
    publishedGeneration = layoutGeneration;
    publishedSettings = settings;
    publishedSamplerate = samplerate;
    publishedBlockSize = blockSize;
}

void Pan::enterAudioCallback()
{
    publishLayoutIfChanged();
    zsp::AudioProcessorWithOscInAudioInterrupt::enterAudioCallback();
}

bool Pan::readPublishedLayout(zsp::Point3Array& layout, zsp::Point3& position, zsp::Quaternion& orientation,
                              double& samplerate, unsigned int& blockSize, LayoutSettings& settings) const
{
    PublishedLayout const& p = *published;
    layout.Resize(GetNumOutputs());
    for (;;)
    {
        std::uint32_t const before = p.sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        for (std::size_t i = 0; i < layout.Size(); ++i)
            layout[i] = zsp::Point3(p.layout[3 * i].load(std::memory_order_acquire),
                                    p.layout[3 * i + 1].load(std::memory_order_acquire),
                                    p.layout[3 * i + 2].load(std::memory_order_acquire));
        double listener[7];
        for (std::size_t i = 0; i < 7; ++i)
            listener[i] = p.listener[i].load(std::memory_order_acquire);
        samplerate = p.samplerate.load(std::memory_order_acquire);
        blockSize = p.blockSize.load(std::memory_order_acquire);
        std::uint32_t const packed = p.settings.load(std::memory_order_acquire);
        bool const valid = p.valid.load(std::memory_order_acquire);
        if (p.sequence.load(std::memory_order_relaxed) != before)
            continue;
        position = zsp::Point3(listener[0], listener[1], listener[2]);
        orientation = zsp::Quaternion(listener[3], listener[4], listener[5], listener[6]);
        settings = LayoutSettings::FromPacked(packed);
        return valid;
    }
}

void Pan::recordRequested(LayoutMove& move, zsp::Point3Array const& layout, LayoutSettings const& settings,
                          zsp::Point3 const& position, zsp::Quaternion const& orientation)
{
    requestedLayout = layout;
    requestedSettings = settings;
    requestedListenerPosition = position;
    requestedListenerOrientation = orientation;
    layoutMovesInFlight.fetch_add(1, std::memory_order_acq_rel);
    move.counted = true;
}

std::unique_ptr<zsp::PreparedChange> Pan::prepareChange(zsp::OscMessage const& message,
                                                        zsp::MessageFlag const& /*flag*/)
{
    // Nothing is made for any other message (a source move costs a few comparisons here).
    bool const settingsChange = IsLayoutSettingsMessage(message) && LayoutSettingsShapeTables(type);
    bool const listenerMove = panMoveIsListenerMove(message) && KeepsLayoutTables(type);
    if (!(settingsChange || listenerMove || panMoveIsCandidate(message)) || message.HasNonFiniteNumber())
        return nullptr; // (no handler of the panner takes a non-finite number)

    std::lock_guard<std::mutex> const lock(layoutSenders);
    auto move = std::make_unique<LayoutMove>(*this, message);
    zsp::Point3 position;
    zsp::Quaternion orientation = zsp::Quaternion::Identity();
    double samplerate = 0.0;
    unsigned int blockSize = 0;
    LayoutSettings settings;
    if (!readPublishedLayout(move->base, position, orientation, samplerate, blockSize, settings))
        return nullptr;
    if (layoutMovesInFlight.load(std::memory_order_acquire) > 0 && requestedLayout.Size() == move->base.Size())
    {
        move->base = requestedLayout;
        settings = requestedSettings;
        position = requestedListenerPosition;
        orientation = requestedListenerOrientation;
    }
    if (listenerMove)
        return prepareListenerMove(std::move(move), message, position, orientation, samplerate, blockSize, settings);
    if (settingsChange)
        return prepareSettingsChange(std::move(move), message, position, orientation, samplerate, blockSize, settings);
    zsp::Point3Array& layout = move->layout;
    layout = move->base;
    try
    {
        bool several = false;
        if (!panMoveApply(message, layout, several))
        {
            if (!several)
                return nullptr;
            if (KeepsLayoutTables(type))
                return prepareSeveralMoves(std::move(move), message, position, orientation, samplerate, blockSize,
                                           settings);
            bool const accepted = panMoveSteps(message, move->base, move->steps);
            if (accepted && move->steps.empty())
                return nullptr; // moves nothing: runs at its turn
            // A step refused (two loudspeakers in one place): the message runs in place at its
            // turn and reports it there, leaving the layout the steps before it made.
            move->refused = !accepted;
            move->layout = move->steps.empty() ? move->base : move->steps.back();
            recordRequested(*move, move->layout, settings, position, orientation);
            return move;
        }
        if (!panMoveLayoutIsFinite(layout))
            return nullptr;
        ThrowIfCoincident(layout);
    }
    catch (std::exception const&)
    {
        // Refused here (a malformed message, coincident loudspeakers): the message runs at its
        // turn and reports it there, leaving the layout as it was.
        return nullptr;
    }
    // The type never changes after construction.
    if (KeepsLayoutTables(type))
    {
        std::unique_ptr<Pan> prepared =
            createPrepared(type, subType, GetNumInputs(), GetNumOutputs(), samplerate, blockSize, position, orientation);
        if (prepared == nullptr || typeid(*prepared) != typeid(*this))
            return nullptr;
        prepared->SetLayoutSettings(settings);
        try
        {
            prepared->SetLoudspeakerPositions(layout, zsp::Immediateness::Immediate);
            move->prepared = std::move(prepared);
        }
        catch (std::exception const&)
        {
            // The type refuses the layout (not planar, not a line...): the message runs at its
            // turn and reports it there. The panner then keeps the refused layout, as a move
            // applied in place does, and the moves prepared after it start from that layout.
            move->refused = true;
        }
    }
    recordRequested(*move, layout, settings, position, orientation);
    return move;
}

bool Pan::PrepareListenerMove(Type const& type, SubType const& role, unsigned int numInputs, double samplerate,
                              unsigned int blockSize, zsp::Point3 const& listener,
                              zsp::Quaternion const& orientation, LayoutSettings const& settings,
                              zsp::OscMessage const& message, PreparedLayout& change, zsp::Point3& afterPosition,
                              zsp::Quaternion& afterOrientation, PreparedLayout const* sameSteps)
{
    auto const numOutputs = static_cast<unsigned int>(change.base.Size());
    change.listenerSteps.clear();
    change.refusal.Clear();
    if (sameSteps != nullptr)
    {
        // Another panner given the same message from the same listener and layout: its steps.
        for (PreparedLayout::ListenerStep const& step : sameSteps->listenerSteps)
            change.listenerSteps.push_back({step.position, step.orientation, nullptr});
    }
    else
    {
        // Where the message puts the listener, step by step, as the receiver computes it, on a
        // panner whose layout re-localisation costs nothing (every panner shares the listener
        // handlers).
        NullPanning probe(numInputs, numOutputs);
        probe.listenerPosition = listener;
        probe.listenerOrientation = orientation;
        try
        {
            probe.SetLoudspeakerPositions(change.base, zsp::Immediateness::Immediate);
        }
        catch (std::exception const&)
        {
            return false;
        }
        probe.recordedListenerSteps = &change.listenerSteps;
        try
        {
            probe.ProcessMessage(message, zsp::MessageFlag::kNotify);
        }
        catch (std::exception const&)
        {
            // What it set before failing stays, as at its turn.
        }
        probe.recordedListenerSteps = nullptr;
        afterPosition = probe.listenerPosition;
        afterOrientation = probe.listenerOrientation;
    }
    // The tables of each step: a panner of the class with that listener, the settings and the
    // layout. A step the type refuses (a planar type seeing the layout tilted) leaves the whole
    // move to run in place at its turn, where it reports the refusal.
    bool built = !change.listenerSteps.empty();
    for (PreparedLayout::ListenerStep& step : change.listenerSteps)
    {
        std::unique_ptr<Pan> prepared =
            createPrepared(type, role, numInputs, numOutputs, samplerate, blockSize, step.position, step.orientation);
        if (prepared == nullptr)
        {
            built = false;
            break;
        }
        try
        {
            prepared->SetLayoutSettings(settings);
            prepared->SetLoudspeakerPositions(change.base, zsp::Immediateness::Immediate);
            built = prepared->GetLayoutSettings() == settings;
        }
        catch (std::exception const& e)
        {
            built = false;
            change.refusal = zsp::String(e.what());
            zsp::MarkReported(e); // the move runs in place at its turn, which reports it
        }
        if (!built)
            break;
        step.prepared = std::move(prepared);
    }
    change.layout = change.base;
    if (!built)
    {
        // In place at its turn. Should the panner's refusal of the re-localised layout stop the
        // message earlier there, the moves prepared after it find another listener at their
        // adoption and run in place too.
        change.listenerSteps.clear();
        change.refused = true;
    }
    return true;
}

std::unique_ptr<zsp::PreparedChange> Pan::prepareListenerMove(std::unique_ptr<LayoutMove> move,
                                                              zsp::OscMessage const& message,
                                                              zsp::Point3 const& position,
                                                              zsp::Quaternion const& orientation, double samplerate,
                                                              unsigned int blockSize, LayoutSettings const& settings)
{
    zsp::Point3 afterPosition;
    zsp::Quaternion afterOrientation = orientation;
    if (!PrepareListenerMove(type, subType, GetNumInputs(), samplerate, blockSize, position, orientation, settings,
                             message, *move, afterPosition, afterOrientation))
        return nullptr;
    if (!move->listenerSteps.empty() && typeid(*move->listenerSteps.front().prepared) != typeid(*this))
    {
        move->listenerSteps.clear();
        move->refused = true;
    }
    // The moves queued after it are prepared for the listener it leaves.
    recordRequested(*move, move->base, settings, afterPosition, afterOrientation);
    return move;
}

std::unique_ptr<Pan> Pan::createPrepared(Type const& type, SubType const& role, unsigned int numInputs,
                                         unsigned int numOutputs, double samplerate, unsigned int blockSize,
                                         zsp::Point3 const& listener, zsp::Quaternion const& orientation)
{
    std::unique_ptr<Pan> prepared(Create(numInputs, numOutputs, type, role));
    if (prepared == nullptr || dynamic_cast<NullPanning*>(prepared.get()) != nullptr || prepared->GetType() != type)
        return nullptr;
    prepared->SetSamplerate(samplerate);
    prepared->SetMaxBlockSize(blockSize);
    // Taken as published (already normalised): the adoption compares them exactly.
    prepared->listenerPosition = listener;
    prepared->listenerOrientation = orientation;
    return prepared;
}

std::unique_ptr<Pan> Pan::CreatePreparedForLayout(Type const& type, SubType const& role, unsigned int numInputs,
                                                  zsp::Point3Array const& layout, LayoutSettings const& settings,
                                                  double samplerate, unsigned int blockSize,
                                                  zsp::Point3 const& listener, zsp::Quaternion const& orientation)
{
    std::unique_ptr<Pan> prepared = createPrepared(type, role, numInputs, static_cast<unsigned int>(layout.Size()),
                                                   samplerate, blockSize, listener, orientation);
    if (prepared == nullptr)
        return nullptr;
    prepared->SetLayoutSettings(settings);
    prepared->SetLoudspeakerPositions(layout, zsp::Immediateness::Immediate);
    return prepared;
}

std::unique_ptr<zsp::PreparedChange> Pan::prepareSeveralMoves(std::unique_ptr<LayoutMove> move,
                                                              zsp::OscMessage const& message,
                                                              zsp::Point3 const& position,
                                                              zsp::Quaternion const& orientation, double samplerate,
                                                              unsigned int blockSize, LayoutSettings const& settings)
{
    std::unique_ptr<Pan> prepared =
        createPrepared(type, subType, GetNumInputs(), GetNumOutputs(), samplerate, blockSize, position, orientation);
    if (prepared == nullptr || typeid(*prepared) != typeid(*this))
        return nullptr;
    try
    {
        prepared->SetLayoutSettings(settings);
        prepared->SetLoudspeakerPositions(move->base, zsp::Immediateness::Immediate);
        if (!(prepared->GetLayoutSettings() == settings))
            return nullptr;
    }
    catch (std::exception const&)
    {
        return nullptr; // the present layout is refused: everything runs in place
    }
    // The loudspeakers moved one after the other by the receiver, as at the message's turn.
    bool handled = false;
    try
    {
        handled = prepared->ProcessMessage(message, zsp::MessageFlag::kNotify);
    }
    catch (std::exception const&)
    {
        // One of the layouts on the way refused: the message runs in place at its turn and
        // reports it there, leaving the layout the moves before it made (as here).
        move->refused = true;
    }
    if (!handled && !move->refused)
        return nullptr;
    move->layout = prepared->speakers.absolute;
    if (!move->refused)
        move->prepared = std::move(prepared);
    recordRequested(*move, move->layout, settings, position, orientation);
    return move;
}

bool Pan::PrepareLayoutSettingsChange(Type const& type, SubType const& role, unsigned int numInputs,
                                      double samplerate, unsigned int blockSize, zsp::Point3 const& listener,
                                      zsp::Quaternion const& orientation, LayoutSettings const& settings,
                                      zsp::OscMessage const& message, PreparedLayout& change, LayoutSettings& after)
{
    // A panner as the live one is when the change runs, given the change by its own receiver.
    std::unique_ptr<Pan> prepared = createPrepared(type, role, numInputs, static_cast<unsigned int>(change.base.Size()),
                                                   samplerate, blockSize, listener, orientation);
    if (prepared == nullptr)
        return false;
    try
    {
        prepared->SetLayoutSettings(settings);
        prepared->SetLoudspeakerPositions(change.base, zsp::Immediateness::Immediate);
        if (!(prepared->GetLayoutSettings() == settings))
            return false;
    }
    catch (std::exception const&)
    {
        return false; // the present layout is refused: everything runs in place
    }
    bool handled = false;
    change.refused = false;
    change.refusal.Clear();
    try
    {
        handled = prepared->ProcessMessage(message, zsp::MessageFlag::kNotify);
    }
    catch (std::exception const& e)
    {
        change.refusal = zsp::String(e.what());
        zsp::MarkReported(e);
        // Refused (an unknown mode, the layout refused with the new settings): it runs in place
        // at its turn and reports it there; the settings it leaves are those the next moves
        // are prepared with.
        change.refused = true;
    }
    after = prepared->GetLayoutSettings();
    if (!handled && !change.refused)
        return false;
    if (!change.refused && after == settings)
        return false; // nothing to rebuild: runs in place
    change.settingsChange = true;
    change.before = settings;
    change.layout = change.base;
    if (!change.refused)
        change.prepared = std::move(prepared);
    return true;
}

std::unique_ptr<zsp::PreparedChange> Pan::prepareSettingsChange(std::unique_ptr<LayoutMove> move,
                                                                zsp::OscMessage const& message,
                                                                zsp::Point3 const& position,
                                                                zsp::Quaternion const& orientation, double samplerate,
                                                                unsigned int blockSize, LayoutSettings const& settings)
{
    LayoutSettings after;
    if (!PrepareLayoutSettingsChange(type, subType, GetNumInputs(), samplerate, blockSize, position, orientation,
                                     settings, message, *move, after) ||
        (move->prepared != nullptr && typeid(*move->prepared) != typeid(*this)))
        return nullptr;
    recordRequested(*move, move->base, after, position, orientation);
    return move;
}

void Pan::installLayoutMove(LayoutMove& move) noexcept
{
    try
    {
        if (!ProcessMessageTaking(move.message, zsp::MessageFlag::kNotify, move))
            notifyUnhandledMessage(move.message);
    }
    catch (zsp::exceptions::ExceptionalWarning const& warning)
    {
        handleException(warning, move.message, {zsp::MaxConsoleNotifier::Notification::kWarning});
    }
    catch (std::exception const& error)
    {
        handleException(error, move.message, {zsp::MaxConsoleNotifier::Notification::kError});
    }
}

bool Pan::ProcessMessageTaking(zsp::OscMessage const& message, zsp::MessageFlag const& flag, PreparedLayout& change)
{
    struct Disarm
    {
        Pan& pan;
        ~Disarm()
        {
            pan.installing = nullptr;
            pan.installingMessage = nullptr;
        }
    } const disarm{*this};
    installing = &change;
    installingMessage = &message;
    return ProcessMessage(message, flag);
}

bool Pan::takePreparedListenerStep(zsp::Immediateness const& immediateness)
{
    if (installing == nullptr || installing->refused || installing->nextListenerStep >= installing->listenerSteps.size())
        return false;
    PreparedLayout::ListenerStep& step = installing->listenerSteps[installing->nextListenerStep++];
    // Relocating the layout in place would give these tables: the same layout seen from the
    // same listener with the same settings (AdoptLayoutFrom checks the listener and settings;
    // it re-pans the sources as the relocation does, ramped or not).
    return step.prepared != nullptr && step.position == listenerPosition && step.orientation == listenerOrientation &&
           installing->base == speakers.absolute && AdoptLayoutFrom(*step.prepared, immediateness);
}

bool Pan::TakePreparedLayout(zsp::OscMessage const& message)
{
    if (installing == nullptr || &message != installingMessage || installing->refused ||
        !installing->listenerSteps.empty() || !(installing->base == speakers.absolute))
        return false;
    PreparedLayout& change = *installing;
    installing = nullptr; // taken once
    if (change.settingsChange)
        return change.prepared != nullptr && GetLayoutSettings() == change.before &&
               AdoptLayoutFrom(*change.prepared, zsp::Immediateness::Immediate, true);
    if (change.prepared != nullptr)
        return AdoptLayoutFrom(*change.prepared, zsp::Immediateness::Immediate);
    // Same size: the copies reuse the storage.
    if (!change.steps.empty())
    {
        for (zsp::Point3Array const& step : change.steps)
            SetLoudspeakerPositions(step, zsp::Immediateness::Immediate);
        return true;
    }
    SetLoudspeakerPositions(change.layout, zsp::Immediateness::Immediate);
    return true;
}

} // namespace Vorta
