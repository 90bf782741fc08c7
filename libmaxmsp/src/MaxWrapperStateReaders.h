// The readers of an object's state that hold the state of their own moment in the message
// order, wherever their work then runs: "/preset/export" (its dialog and its file on the main
// thread), a save of the OSC vocabulary while messages are queued ("/preset/save NAME", ...) and
// "/dump" while messages are queued. Several in one burst (set, save, set, save) each hold their
// own moment.
//
// Each reader marks its moment where its message arrives (zsp::OscInterface::MarkStateMoment):
// at once while the object's messages run at once, else as a marker in the object's queue, which
// the audio thread's run stops at until the main thread has taken the state (this object's queue
// element, set from the audio thread, says when). The work follows on the main thread, in the
// readers' order, once the state of its moment is taken. A reader that arrives while a preset
// load of the object still waits for the main thread (the load is deferred there) marks its
// moment at its own turn on the main thread instead, after that load: a save never holds a
// moment from before a load sent ahead of it.
#pragma once

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"

#include <maxsdk.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace maxmsp
{

class StateReaders : public zsp::OscInterface::MomentListener
{
public:
    // Whether the main thread may run the object's queue itself (nothing runs it elsewhere).
    using RunsQueueHere = bool (*)();

    // `owner` posts and dumps in its name; the interface is the object's OSC entry (neither
    // owned); `turn` is the owner's deferred method that calls TakeTurn on these readers.
    StateReaders(t_object* owner, zsp::OscInterface& oscInterface, RunsQueueHere runsQueueHere, method turn);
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
    // A message that saves a preset file (zsp::OscInterface::GetPresetFileWork).
    void Save(zsp::OscMessage const& message, bool queued);
    void Dump(bool queued);
    // A preset load deferred to the main thread (before it is deferred), and its end there.
    void LoadDeferred() noexcept { deferredLoads.fetch_add(1); }
    void LoadRan() noexcept { deferredLoads.fetch_sub(1); }

    // ---- main thread ----
    // One reader's turn, in arrival order: its moment marked if it waited for a load, an
    // export's file chosen (dialog or name), then Complete.
    void TakeTurn();
    // The readers whose turn came and whose moment's state can be taken, in order. With
    // `runQueueHere` the queue runs here up to each moment.
    void Complete(bool runQueueHere);
    // When the object is freed, its audio stopped: every reader still waiting, its turn taken
    // now (an export without a file name, whose dialog can no longer open, is dropped) and its
    // work done with the queue run here.
    void Finish();

    void StateMomentReached() noexcept override;

private:
    enum class Kind
    {
        kExport,
        kSave,
        kDump,
    };
    struct Reader
    {
        Kind kind;
        std::uint64_t moment;  // 0 until marked
        bool turnTaken;        // its main-thread turn came: marked, and an export's file chosen
        bool cancelled;        // the dialog was cancelled: the state is taken and dropped
        std::vector<t_atom> atoms;
        zsp::String path;
        zsp::OscMessage message;
    };

    void add(Reader&& reader, bool queued);
    // The first reader whose turn has not come: marked, its file chosen. False when none.
    bool takeNextTurn(bool mayOpenDialog);
    void perform(Reader const& reader, zsp::OscBundle const& state);
    static void onMomentReached(StateReaders* readers);

    t_object* const owner;
    zsp::OscInterface& oscInterface;
    RunsQueueHere const runsQueueHere;
    method const turn;
    std::mutex lock; // the readers; never the audio thread
    std::deque<Reader> readers;
    std::atomic<int> deferredLoads{0};
    void* momentReached; // queue element
};

} // namespace maxmsp
