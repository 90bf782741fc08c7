// The work of an object that must keep its place in the message order while it runs later on
// the main thread: the readers of its state ("/preset/export", with its dialog and file; a save
// of the OSC vocabulary while messages are queued, "/preset/save NAME", ...; "/dump" and
// "/dump/dsp/latency" while messages are queued), and the preset loads, whose file is read and
// applied there. Several in one burst (set, save, set, load, set, save) each take effect at their
// own place: a reader holds the state the messages before it left, a load's content overrides
// what came before it and what comes after it applies after it.
//
// A reader marks its moment where its message arrives (zsp::OscInterface::MarkStateMoment): at
// once while the object's messages run at once, else as a marker in the object's queue, which
// the audio thread's run stops at until the state is taken: by the state taker's thread, which
// the audio thread wakes there (StateTaker), so the queue goes on at the next block whatever the
// main thread does meanwhile, or by the main thread when its turn comes first (this object's
// queue element, set there too). Its work follows on the main thread, in the order of arrival,
// once the state of its moment is taken.
//
// A load has no place in the queue until its file is read: from its arrival until its turn on the
// main thread, everything that arrives for the object waits here behind it (messages and bundles,
// handed back to the owner at their turn as they would have run on arrival; readers, whose moment
// is marked at their turn). So the queue, or the state when messages run at once, receives the
// loaded content and what follows it in their order. The file work keeps the message order too:
// a load's turn waits until the saves before it have written their files, so a load of a file
// that a save before it writes reads what that save wrote.
#pragma once

#include "MaxWrapperStateTaker.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"

#include <maxsdk.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace maxmsp
{

class StateReaders : public zsp::OscInterface::MomentListener, private StateTaker::Client
{
public:
    // Whether the main thread may run the object's queue itself (nothing runs it elsewhere).
    using RunsQueueHere = bool (*)();

    // How the owner runs what waited behind a load, at its turn on the main thread: a message or
    // a bundle as on arrival (queued or at once), and a load of the OSC vocabulary
    // ("/preset/import NAME", ...). An empty function: the interface runs it at once.
    struct Delivery
    {
        std::function<void(zsp::OscMessage const&)> message;
        std::function<void(zsp::OscBundle const&)> bundle;
        std::function<void(zsp::OscMessage const&)> load;
    };

    // `owner` posts and dumps in its name; the interface is the object's OSC entry (neither
    // owned); `turn` is the owner's deferred method that calls TakeTurn on these readers.
    StateReaders(t_object* owner, zsp::OscInterface& oscInterface, RunsQueueHere runsQueueHere, method turn,
                 Delivery delivery = {});
    ~StateReaders() override;
    StateReaders(StateReaders const&) = delete;
    StateReaders& operator=(StateReaders const&) = delete;

    // ---- where the message arrives (any thread but the audio thread) ----
    // `queued`: the object's messages are queued now. Each defers one turn (TakeTurn) to the
    // main thread, in the owner's name.
    // "/preset/export" with no atom (a dialog) or one symbol; false, and nothing done, for other
    // atoms (the caller reports them as before).
    static bool IsExportForm(long argc, t_atom const* argv);
    void Export(long argc, t_atom const* argv, bool queued);
    // A message that saves a preset file (zsp::OscInterface::GetPresetFileWork). `announce`: once
    // written, the console says "file saved: ..." as for the host method "/preset/export" (an
    // OSC "/preset/export" in a bundle); otherwise, as the message run at once, nothing.
    void Save(zsp::OscMessage const& message, bool queued, bool announce = false);
    void Dump(bool queued);
    // "/dump/dsp/latency": the "/dsp/latency" of the state at its moment.
    void DumpLatency(bool queued);
    // "/post/state" spelt out, without arguments: the state of its moment on the console, one
    // line per message, as the OSC vocabulary posts it.
    static bool IsPostState(zsp::OscMessage const& message);
    void PostState(bool queued);
    // "/preset/load" with its atoms (a dialog without any), and a message of the OSC vocabulary
    // that loads a preset file: read and applied at its turn.
    void Load(long argc, t_atom const* argv);
    void Load(zsp::OscMessage const& message);
    // While a load (or what waits behind one) has not taken its place: the message or bundle
    // waits behind it, and true; false otherwise (the caller runs it as usual).
    bool HoldBehindLoads(zsp::OscMessage const& message);
    bool HoldBehindLoads(zsp::OscBundle const& bundle);
    // Whether a load (or what waits behind one) has not taken its place yet.
    bool Waits();
    // Whether a reply that would go out now (a dump run at once) would come before work still
    // waiting here: a load not applied yet, a dump or latency not yet sent.
    bool RepliesWait();

    // ---- main thread ----
    // One turn, in arrival order: a load read and applied, what waited behind it run, a reader's
    // moment marked if it waited, an export's file chosen (dialog or name), then Complete. A
    // load's turn waits, with every turn after it, until the saves before it are written.
    void TakeTurn();
    // The readers whose turn came and whose moment's state can be taken, in order. With
    // `runQueueHere` the queue runs here up to each moment.
    void Complete(bool runQueueHere);
    // When the object is freed, its audio stopped: every turn still waiting is taken now (an
    // export or a load without a file name, whose dialog can no longer open, is dropped) and the
    // readers' work done with the queue run here. After the host quit (its quit tasks ran: an
    // interrupted run), nothing of it is begun any more: what waits is dropped, a save being
    // written when the host quit has been completed.
    void Finish();

    // The audio thread stopped at a moment: the state taker is woken and the queue element set;
    // the taker, or the main thread when it comes first, takes the state.
    void StateMomentReached() noexcept override;

private:
    // The taker's thread: the held moment's state taken.
    void TakeAskedState() noexcept override;
    enum class Kind
    {
        kExport,
        kSave,
        kDump,
        kLatency,
        kPostState,
        kLoad,        // the host method's atoms
        kLoadMessage, // the OSC vocabulary's
        kMessage,
        kBundle,
    };
    struct Entry
    {
        Entry(Kind kind_, zsp::OscMessage message_) : kind(kind_), message(std::move(message_)) {}
        Kind kind;
        std::uint64_t moment = 0; // a reader's, 0 until marked
        bool turnTaken = false;   // its main-thread turn came: a reader marked and its file chosen, or the work run
        bool cancelled = false;   // the dialog was cancelled: the state is taken and dropped
        bool announce = false;    // a save that says "file saved"
        std::vector<t_atom> atoms;
        zsp::String path;
        zsp::OscMessage message;
        zsp::OscBundle bundle;
    };
    static bool isReader(Kind kind) noexcept { return kind <= Kind::kPostState; }
    // Not yet in its place in the message order: later arrivals wait behind it.
    static bool waitsForItsPlace(Entry const& entry) noexcept { return !entry.turnTaken && entry.moment == 0; }
    bool anyWaitsForItsPlace() const;

    void add(Entry&& entry, bool queued);
    void push(Entry&& entry);
    // MarkStateMoment, the state taker started first when the moment is queued.
    std::uint64_t markMoment(bool queued);
    enum class Turn
    {
        kTaken,
        kNone,    // every turn has come
        kWaiting, // the next is a load, behind a save not written yet
    };
    // The first entry whose turn has not come: run, marked or its file chosen.
    Turn takeNextTurn(bool mayOpenDialog);
    // The turns owed taken, in order, each after Complete, until one must wait or none is owed.
    void advance(bool mayOpenDialog, bool runQueueHere);
    void run(Entry& entry, bool mayOpenDialog);
    void perform(Entry const& entry, zsp::OscBundle const& state);
    static void onMomentReached(StateReaders* readers);
    static void onHostQuits(StateReaders* readers);

    t_object* const owner;
    zsp::OscInterface& oscInterface;
    RunsQueueHere const runsQueueHere;
    method const turn;
    Delivery const delivery;
    std::mutex lock; // the entries; never the audio thread
    std::deque<Entry> entries;
    bool inTurn = false; // main thread: a turn runs (a dialog's loop may call back)
    // Main thread: the deferred turns that came while a load waited for the saves before it.
    unsigned long owedTurns = 0;
    // Main thread: the host quit; no turn is taken any more.
    bool hostQuit = false;
    void* momentReached; // queue element
    // Set by the audio thread where it stopped at a moment, for the state taker.
    std::atomic<bool> stateAsked{false};
};

} // namespace maxmsp
