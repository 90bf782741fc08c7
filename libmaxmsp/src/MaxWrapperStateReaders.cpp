#include "MaxWrapperStateReaders.h"

#include "MaxWrapperConsole.h"
#include "MaxWrapperExceptions.h"
#include "MaxWrapperFiles.h"
#include "MaxWrapperOsc.h"

#include "common/ZspExceptions.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace maxmsp
{

namespace
{

zsp::OscMessage MessageOf(char const* address) { return zsp::OscMessage(zsp::OscAddressPattern(address)); }

// The "/dsp/latency" of a state, as the latency listener sends it (one int32).
std::optional<zsp::OscMessage> LatencyOf(zsp::OscBundle const& state)
{
    for (zsp::OscBundle::Element const& element : state)
    {
        if (zsp::OscMessage const* message = element.GetMessage())
        {
            if (message->GetNumArguments() == 1 && message->GetPattern().ToString() == zsp::String("/dsp/latency"))
            {
                zsp::OscMessage latency = MessageOf("/dsp/latency");
                latency.Add(static_cast<int>(message->GetArgument(0).GetValueAsDouble()));
                return latency;
            }
        }
        else if (zsp::OscBundle const* nested = element.GetBundle())
        {
            if (std::optional<zsp::OscMessage> found = LatencyOf(*nested))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

StateReaders::StateReaders(t_object* owner_, zsp::OscInterface& oscInterface_, RunsQueueHere runsQueueHere_,
                           method turn_, Delivery delivery_)
    : owner(owner_), oscInterface(oscInterface_), runsQueueHere(runsQueueHere_), turn(turn_),
      delivery(std::move(delivery_)),
      momentReached(qelem_new(this, reinterpret_cast<method>(&StateReaders::onMomentReached)))
{
    StateTaker::Add(this);
    oscInterface.SetMomentListener(this);
    quittask_install(reinterpret_cast<method>(&StateReaders::onHostQuits), this);
}

StateReaders::~StateReaders()
{
    quittask_remove(reinterpret_cast<method>(&StateReaders::onHostQuits), this);
    // After a take of this object's state under way on the taker's thread.
    StateTaker::Remove(this);
    oscInterface.SetMomentListener(nullptr);
    if (momentReached != nullptr)
        qelem_free(momentReached);
}

bool StateReaders::IsExportForm(long argc, t_atom const* argv)
{
    return argc <= 0 || (argc == 1 && argv != nullptr && atom_gettype(argv) == A_SYM);
}

void StateReaders::Export(long argc, t_atom const* argv, bool queued)
{
    Entry entry(Kind::kExport, MessageOf("/preset/export"));
    if (argc > 0)
        entry.atoms.assign(argv, argv + argc);
    add(std::move(entry), queued);
}

void StateReaders::Save(zsp::OscMessage const& message, bool queued, bool announce)
{
    Entry entry(Kind::kSave, message);
    entry.announce = announce;
    add(std::move(entry), queued);
}

void StateReaders::Dump(bool queued) { add(Entry(Kind::kDump, MessageOf("/dump")), queued); }

void StateReaders::DumpLatency(bool queued) { add(Entry(Kind::kLatency, MessageOf("/dump/dsp/latency")), queued); }

bool StateReaders::IsPostState(zsp::OscMessage const& message)
{
    return message.GetNumArguments() == 0 && message.GetPattern().ToString() == zsp::String("/post/state");
}

void StateReaders::PostState(bool queued) { add(Entry(Kind::kPostState, MessageOf("/post/state")), queued); }

void StateReaders::Load(long argc, t_atom const* argv)
{
    Entry entry(Kind::kLoad, MessageOf("/preset/load"));
    if (argc > 0 && argv != nullptr)
        entry.atoms.assign(argv, argv + argc);
    push(std::move(entry));
}

void StateReaders::Load(zsp::OscMessage const& message) { push(Entry(Kind::kLoadMessage, message)); }

bool StateReaders::HoldBehindLoads(zsp::OscMessage const& message)
{
    {
        std::lock_guard<std::mutex> const guard(lock);
        if (!anyWaitsForItsPlace())
            return false;
        entries.push_back(Entry(Kind::kMessage, message));
    }
    defer_low(owner, turn, nullptr, 0, nullptr);
    return true;
}

bool StateReaders::HoldBehindLoads(zsp::OscBundle const& bundle)
{
    {
        std::lock_guard<std::mutex> const guard(lock);
        if (!anyWaitsForItsPlace())
            return false;
        Entry entry(Kind::kBundle, MessageOf("/"));
        entry.bundle = bundle;
        entries.push_back(std::move(entry));
    }
    defer_low(owner, turn, nullptr, 0, nullptr);
    return true;
}

bool StateReaders::Waits()
{
    std::lock_guard<std::mutex> const guard(lock);
    return anyWaitsForItsPlace();
}

bool StateReaders::RepliesWait()
{
    std::lock_guard<std::mutex> const guard(lock);
    return std::any_of(entries.begin(), entries.end(), [](Entry const& entry) {
        return waitsForItsPlace(entry) || entry.kind == Kind::kDump || entry.kind == Kind::kLatency;
    });
}

bool StateReaders::anyWaitsForItsPlace() const
{
    return std::any_of(entries.begin(), entries.end(), waitsForItsPlace);
}

void StateReaders::add(Entry&& entry, bool queued)
{
    {
        std::lock_guard<std::mutex> const guard(lock);
        // Behind a load not applied yet (or what waits behind one), the moment is marked at the
        // reader's own turn on the main thread, which comes after theirs.
        if (!anyWaitsForItsPlace())
            entry.moment = markMoment(queued);
        entries.push_back(std::move(entry));
    }
    defer_low(owner, turn, nullptr, 0, nullptr);
}

void StateReaders::push(Entry&& entry)
{
    {
        std::lock_guard<std::mutex> const guard(lock);
        entries.push_back(std::move(entry));
    }
    defer_low(owner, turn, nullptr, 0, nullptr);
}

std::uint64_t StateReaders::markMoment(bool queued)
{
    // Before the marker is queued: the audio thread may reach it at once. (Without the thread
    // the main thread takes the state, later.) Not for a queue that only the main thread runs.
    if (queued && !runsQueueHere())
        StateTaker::Start();
    return oscInterface.MarkStateMoment(queued);
}

StateReaders::Turn StateReaders::takeNextTurn(bool mayOpenDialog)
{
    Entry* entry = nullptr;
    {
        std::lock_guard<std::mutex> const guard(lock);
        auto const next = std::find_if(entries.begin(), entries.end(), [](Entry const& e) { return !e.turnTaken; });
        if (next == entries.end())
            return Turn::kNone;
        // The entries before it had their turn and wait for the state of their moment: a load
        // reads its file only once the saves among them have written theirs.
        if ((next->kind == Kind::kLoad || next->kind == Kind::kLoadMessage) &&
            std::any_of(entries.begin(), next,
                        [](Entry const& e) { return e.kind == Kind::kExport || e.kind == Kind::kSave; }))
            return Turn::kWaiting;
        entry = &*next;
        if (isReader(entry->kind) && entry->moment == 0)
            entry->moment = markMoment(!runsQueueHere());
    }
    // Elements of a deque keep their place while others are added behind them, and only
    // Complete, on this thread, removes those whose turn was taken.
    run(*entry, mayOpenDialog);
    std::lock_guard<std::mutex> const guard(lock);
    // Only now: what arrives while a load runs waits behind it.
    entry->turnTaken = true;
    return Turn::kTaken;
}

void StateReaders::advance(bool mayOpenDialog, bool runQueueHere)
{
    for (;;)
    {
        Complete(runQueueHere);
        if (owedTurns == 0)
            return;
        Turn const taken = takeNextTurn(mayOpenDialog);
        if (taken == Turn::kWaiting)
            return; // the save's state is not taken yet: Complete comes again when it is
        if (taken == Turn::kNone)
            owedTurns = 0;
        else
            --owedTurns;
    }
}

void StateReaders::run(Entry& entry, bool mayOpenDialog)
{
    try
    {
        switch (entry.kind)
        {
        case Kind::kExport:
        {
            zsp::String path;
            if (!entry.atoms.empty())
                path = PrependPathIfNeeded(zsp::String(atom_getsym(entry.atoms.data())->s_name));
            else if (mayOpenDialog)
                path = OpenSaveAsDialogForTxtFile();
            std::lock_guard<std::mutex> const guard(lock);
            entry.path = path;
            entry.cancelled = path.IsEmpty();
            return;
        }
        case Kind::kSave:
        case Kind::kDump:
        case Kind::kLatency:
        case Kind::kPostState:
            return;
        case Kind::kLoad:
            // Without a file name and no dialog possible (the object is being freed): dropped.
            if (!entry.atoms.empty() || mayOpenDialog)
                RunPresetLoad(owner, &oscInterface, static_cast<long>(entry.atoms.size()), entry.atoms.data());
            return;
        case Kind::kLoadMessage:
            if (delivery.load)
                delivery.load(entry.message);
            else
                oscInterface.ProcessMessageOrBundle(entry.message, zsp::MessageFlag::kNotify);
            return;
        case Kind::kMessage:
            if (delivery.message)
                delivery.message(entry.message);
            else
                oscInterface.ProcessMessageOrBundle(entry.message, zsp::MessageFlag::kNotify);
            return;
        case Kind::kBundle:
            if (delivery.bundle)
                delivery.bundle(entry.bundle);
            else
                oscInterface.ProcessMessageOrBundle(entry.bundle, zsp::MessageFlag::kNotify);
            return;
        }
    }
    catch (...)
    {
        PostThrownException(owner);
    }
}

void StateReaders::TakeTurn()
{
    if (hostQuit)
        return;
    // A turn that a dialog's loop lets in while another runs comes back after it, in its place.
    if (inTurn)
    {
        defer_low(owner, turn, nullptr, 0, nullptr);
        return;
    }
    inTurn = true;
    try
    {
        ++owedTurns;
        advance(true, runsQueueHere());
    }
    catch (...)
    {
        PostThrownException(owner);
    }
    inTurn = false;
}

void StateReaders::Finish()
{
    if (hostQuit)
    {
        // The host stopped its deferred work between two calls: none of what waits is begun.
        std::lock_guard<std::mutex> const guard(lock);
        entries.clear();
        owedTurns = 0;
        return;
    }
    try
    {
        // Each turn after the readers before it are done: so a load comes after the saves before
        // it (Complete with the queue run here completes every reader whose turn was taken).
        do
            Complete(true);
        while (takeNextTurn(false) == Turn::kTaken);
        owedTurns = 0;
    }
    catch (...)
    {
        PostThrownException(owner);
    }
}

void StateReaders::Complete(bool runQueueHere)
{
    for (;;)
    {
        std::uint64_t moment = 0;
        {
            std::lock_guard<std::mutex> const guard(lock);
            if (entries.empty() || !entries.front().turnTaken)
                return;
            if (!isReader(entries.front().kind))
            {
                // Run at its turn: nothing more to do.
                entries.pop_front();
                continue;
            }
            moment = entries.front().moment;
        }
        // Moments follow the queue's order: when this one is not reached, no later one is.
        std::optional<zsp::OscBundle> const state = oscInterface.TakeStateAtMoment(moment, runQueueHere);
        if (!state && !runQueueHere)
            return;
        Entry entry(Kind::kDump, MessageOf("/dump"));
        {
            std::lock_guard<std::mutex> const guard(lock);
            entry = std::move(entries.front());
            entries.pop_front();
        }
        if (!state)
        {
            Console::postError(owner, "error occurred when processing " + entry.message.ToString().Quoted('"') +
                                          ". Reason: the state of its moment was lost (the object's queue was discarded)");
            continue;
        }
        if (!entry.cancelled)
            perform(entry, *state);
    }
}

void StateReaders::perform(Entry const& entry, zsp::OscBundle const& state)
{
    switch (entry.kind)
    {
    case Kind::kExport:
        SavePreset(owner, &oscInterface, entry.path, state);
        return;
    case Kind::kDump:
        try
        {
            DumpFullPacket(owner, state, false);
        }
        catch (...)
        {
            PostThrownException(owner);
        }
        return;
    case Kind::kLatency:
        try
        {
            if (std::optional<zsp::OscMessage> const latency = LatencyOf(state))
                DumpOsc(owner, *latency);
        }
        catch (...)
        {
            PostThrownException(owner);
        }
        return;
    case Kind::kPostState:
        try
        {
            oscInterface.SendMessage(state.Flattened().ToStringArray());
        }
        catch (...)
        {
            PostThrownException(owner);
        }
        return;
    case Kind::kSave:
        // As the same message run at once reports it: nothing when saved, unless announced.
        try
        {
            zsp::File const file =
                zsp::OscInterface::PresetFileToSave(entry.message.GetArgument(0).GetValueAsString());
            if (oscInterface.SavePreset(file, state) && entry.announce)
            {
                zsp::String const written = oscInterface.GetPresetManager().GetLastSavedFile().GetFullPathName();
                Console::postMessage(owner, "file saved: " + (written.IsEmpty() ? file.GetFullPathName() : written)
                                                                 .Quoted('"'));
            }
        }
        catch (std::exception const& error)
        {
            zsp::String text = "error occurred when processing " + entry.message.ToString().Quoted('"');
            if (zsp::String const reason(error.what()); reason.IsNotEmpty())
                text << ". Reason: " << reason;
            Console::postError(owner, text);
            oscInterface.NoteReported(error);
        }
        catch (...)
        {
            PostThrownException(owner);
        }
        return;
    default:
        return;
    }
}

void StateReaders::StateMomentReached() noexcept
{
    // Whichever comes first takes the state: the taker, or the main thread at its next turn
    // (so a host that runs its blocks and its main thread on one thread goes on as it did).
    stateAsked.store(true, std::memory_order_release);
    StateTaker::Wake();
    if (momentReached != nullptr)
        qelem_set(momentReached);
}

void StateReaders::TakeAskedState() noexcept
{
    if (!stateAsked.exchange(false, std::memory_order_acq_rel))
        return;
    try
    {
        // The queue element set where the audio thread stopped brings the main thread to it.
        oscInterface.TakeHeldMoment();
    }
    catch (...)
    {
        // Left held: the main thread takes it at its turn and reports what fails.
    }
}

void StateReaders::onHostQuits(StateReaders* readers) { readers->hostQuit = true; }

void StateReaders::onMomentReached(StateReaders* readers)
{
    if (readers->hostQuit)
        return;
    try
    {
        // Within a turn (a dialog's loop runs this), the turn goes on with the owed ones itself.
        if (readers->inTurn)
            readers->Complete(readers->runsQueueHere());
        else
            readers->advance(true, readers->runsQueueHere());
    }
    catch (...)
    {
        PostThrownException(readers->owner);
    }
}

} // namespace maxmsp
