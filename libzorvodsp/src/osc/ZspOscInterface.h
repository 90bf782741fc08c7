// The OSC endpoint of every controllable object: audio processors, generators and GUI
// components. It hands messages and bundles to the object's handler (ProcessMessage), reports
// what nobody handled and what failed to its console listeners, keeps the queue of messages
// waiting for the audio thread, answers the common vocabulary ("/preset/...", "/post/...",
// "/set/..."), and holds the object's preset manager, its observers and its file-name searcher.
//
// Threads: senders append to the queue under its recursive lock; the audio thread only tries
// the lock and moves the pending elements out; handlers always run outside the lock. Messages
// that do not come through the queue (a message run at once, a preset, a snapshot) first let
// whatever is still queued run, so an old queued message never lands on top of a newer value.
#pragma once

#include "common/ZspBoundedText.h"
#include "common/ZspMaxConsoleNotifier.h"
#include "common/ZspString.h"
#include "containers/ZspVector.h"
#include "files/ZspFile.h"
#include "osc/ZspFilePathSearcher.h"
#include "osc/ZspMessageFlag.h"
#include "osc/ZspOscAddress.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"
#include "osc/ZspOscObserver.h"
#include "osc/ZspOscPresetManager.h"
#include "osc/ZspThreadSafeOscBundle.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace zsp
{

class OscRefusalShapes;

// Whether messages that arrive outside the queue (presets, snapshots) must be queued for the
// audio thread instead of running on the calling thread: the host wrapper answers "the host's
// audio is running". Without a policy they run at once.
class MessageQueueingPolicy
{
public:
    virtual ~MessageQueueingPolicy() = default;
    virtual bool MustQueueMessages() const = 0;
};

class OscInterface : public MaxConsoleNotifier, public OscPresetManager::Listener
{
public:
    OscInterface();
    // Pending queue elements are discarded; nothing is posted or notified.
    ~OscInterface() override;
    OscInterface(OscInterface const&) = delete;
    OscInterface& operator=(OscInterface const&) = delete;

    // ---- the object's side (overridden by subclasses) ----
    // True when the message was handled; nothing here. A subclass offers the message to
    // ProcessCommonMessage (or its processor base's combined handler) before its own addresses.
    virtual bool ProcessMessage(OscMessage const& message, MessageFlag const& flag);
    // The whole state as messages; an empty bundle here.
    virtual OscBundle GetCurrentStateAsOscBundle() const;
    // The common vocabulary's entries when the flag is set; nothing otherwise.
    virtual OscDocumentation GetOscDocumentation(bool withCommonMessages) const;
    virtual MaxMspDocumentation GetMaxMspDocumentation() const;

    // ---- running messages now ----
    // ProcessMessage; a message it does not take is reported as unhandled. Exceptions of the
    // handler pass to the caller.
    bool ProcessMessageOrBundle(OscMessage const& message, MessageFlag const& flag);
    // processBundle: every element is run, failures are reported, false when one failed.
    bool ProcessMessageOrBundle(OscBundle const& bundle, MessageFlag const& flag);

    // ---- the queue ----
    // A copy of the message, or of the whole bundle as one nested element; waits for the lock.
    void AddToQueue(OscMessage const& message);
    void AddToQueue(OscBundle const& bundle);
    // Runs what is pending, in order of arrival, through processBundle outside the lock. With
    // waitForLock false a busy lock leaves everything for the next call. True when nothing was
    // pending or everything was handled.
    bool ProcessMessageOrBundleInQueue(MessageFlag const& flag, bool waitForLock);
    // Waits for the lock: not for the audio thread.
    bool HasMessagesInQueue();

    // ---- messages that do not come through the host's queue decision ----
    // A policy is owned; setting another (or null) deletes the previous one.
    void SetMessageQueueingPolicy(MessageQueueingPolicy* policy);
    bool MustQueueMessages() const;
    // Runs a bundle that the object itself produced or read (a preset, a snapshot): queued as
    // one element (true at once; the flag becomes kNotify, as for every queued message) when
    // the policy asks for it, unless this thread is the one running the queue; otherwise at
    // once, after whatever is still queued.
    bool ApplyBundle(OscBundle const& bundle, MessageFlag const& flag);

    // ---- the state at a moment of the message order ----
    // A save (a preset file, a dump) holds the state that the messages before it left, whatever
    // comes after it and wherever its file work then runs. MarkStateMoment(false), while messages
    // run at once: what is still queued runs first and the state is taken now. MarkStateMoment(
    // true), while they are queued: a marker goes into the queue in the save's place, and the
    // state is taken when a run of the queue reaches it; a run that may not allocate (the audio
    // thread's, mustStopAtMoments) stops there instead, tells the moment listener, and the rest of
    // the queue waits, block after block, until TakeHeldMoment or TakeStateAtMoment has taken the
    // state on another thread. The moment's number (from 1); any thread but the audio thread.
    virtual std::uint64_t MarkStateMoment(bool queued);
    // The state of that moment, moved out (once). When the queue has not reached it yet: with
    // runQueueHere (nothing runs the queue elsewhere meanwhile: the host's audio is off, or no
    // longer runs this object) the queue runs on this thread up to and beyond it, and nothing
    // then means the moment is lost; without, nothing: ask again when the listener says that
    // the queue waits at a moment. Not on the audio thread.
    virtual std::optional<OscBundle> TakeStateAtMoment(std::uint64_t moment, bool runQueueHere);
    // The state of the moment the queue waits at, taken now on this thread (kept for
    // TakeStateAtMoment), and the queue released: its next run goes on after the marker. So a
    // thread that the moment listener wakes takes the state without waiting for the one that
    // does the reader's work. False when the queue waits at no moment. Not on the audio thread.
    virtual bool TakeHeldMoment();
    // Told on the audio thread, which it must not hold up: no allocation, no lock, no post.
    class MomentListener
    {
    public:
        virtual ~MomentListener() = default;
        virtual void StateMomentReached() noexcept = 0;
    };
    // Not owned; null for none.
    void SetMomentListener(MomentListener* listener) noexcept { m_momentListener.store(listener); }
    // The moment the queue waits at, or 0.
    std::uint64_t GetHeldMoment() const noexcept { return m_heldMoment.load(std::memory_order_acquire); }

    // ---- the common vocabulary ----
    // "/preset/export|save|store" and "/preset/load|import|recall" with one string, "/post/state",
    // "/post/doc", "/post/version", "/post/symbols" without arguments, and "/set/..." (the rest
    // handed to ProcessMessage with kSilent). False for anything else.
    bool ProcessCommonMessage(OscMessage const& message, MessageFlag const& flag);
    // How many "/set" levels may be nested by wildcard parts ("/s?t/s?t/...").
    static constexpr unsigned int kMaximumSetLevels = 16;
    static OscDocumentation GetCommonMessagesDocumentation();

    // What a message does with a preset file, as ProcessCommonMessage decides it: save for
    // "/preset/export", "/preset/save" or "/preset/store" with one string, load for
    // "/preset/load", "/preset/import" or "/preset/recall" with one string (the first address
    // the pattern matches, wildcards included), also under any number of "/set" prefixes, whose
    // count goes to `setPrefixes` (such a message runs with kSilent). Every test of whether a
    // message touches a file asks this. Allocates nothing.
    enum class PresetFileWork
    {
        kNone,
        kSave,
        kLoad,
    };
    static PresetFileWork GetPresetFileWork(OscMessage const& message, unsigned long* setPrefixes = nullptr) noexcept;
    // The files such messages name: File::CleanPresetFilenameFromMaxMSP and
    // File::LoadFilenameFromMaxMsp of the string, ".txt" added to a name without extension.
    static File PresetFileToSave(String const& name);
    static File PresetFileToLoad(String const& name);

    // ---- numbered addresses ----
    // For a message under a numbered address such as "/channel/3/gain", with the number of
    // items: throws "there is no channel" for a wildcard index beyond the second part when
    // there are no items, and "invalid channel index "5" ?" for an integer index outside
    // 1..count. Any other index passes.
    static void DetectIndexError(OscMessage const& message, OscAddress const& address, unsigned int count);
    void detectIndexError(OscMessage const& message, OscAddress const& address, unsigned int count) const;
    // The same for collections whose elements keep their own numbers: "there is no source" for
    // a wildcard index beyond the second part when there are none, and "invalid source index
    // "5" ?" for an integer index that is not among validIndices.
    void detectIndexError(OscMessage const& message, OscAddress const& root,
                          Vector<unsigned int> const& validIndices) const;

    // ---- refusals noted by the handlers ----
    // The reason the message run last noted for its refusal (empty: none) and the kind it is
    // posted with: for an owner that offers its messages to this object's handler itself and
    // reports the refusal as its own. Allocates nothing.
    std::string_view GetNotedRefusalReason() const noexcept { return m_refusalReason.ToStringView(); }
    std::int32_t GetNotedRefusalKind() const noexcept { return m_refusalKind; }

    // ---- observers (not owned) ----
    void AddOscObserver(OscObserver* observer);
    void RemoveOscObserver(OscObserver* observer);
    bool HasObserver() const noexcept { return !m_observers.IsEmpty(); }
    void SendToObservers(OscBundle const& bundle);

    // ---- files ----
    // Owned; the previous searcher is deleted.
    void SetFilePathSearcher(FilePathSearcher* searcher);
    // The searcher's answer, or File::CleanMaxMspFilename of the name without a searcher.
    File SearchInPath(String const& name) const;
    bool SavePreset(File const& file);
    // A state taken before, at the save's moment (MarkStateMoment, TakeStateAtMoment).
    bool SavePreset(File const& file, OscBundle const& state);
    bool LoadPreset(File const& file, MessageFlag const& flag);
    // A saved state held in a bundle (the patcher's), loaded as a preset from no file.
    bool LoadPresetFrom(OscBundle const& bundle, MessageFlag const& flag);
    OscPresetManager& GetPresetManager() noexcept { return m_presetManager; }
    OscPresetManager const& GetPresetManager() const noexcept { return m_presetManager; }

    // A message of a preset that sets what the host decides (a processor's sample rate and block
    // size, which follow the host's audio settings): the preset manager skips it. The text of
    // what stays ("the host's sample rate 44100 Hz") when the preset's value differs, an empty
    // text when it is the same; nothing for any other message (the default: every message).
    virtual std::optional<String> DescribeHostSetting(OscMessage const& message) const;
    // A saved state about to be applied as a whole by a preset load (a file's, or the patcher's
    // bundle): a processor whose state sets one thing twice, once where its order puts it and
    // once after what it depends on, may arrange it here (the default: nothing); what it notes
    // holds until EndLoadedState, which the load calls however it ends. Calling thread.
    virtual void BeginLoadedState(OscBundle& state);
    virtual void EndLoadedState() noexcept;

    // ---- reference texts (from GetMaxMspDocumentation) ----
    String GetMaxMspDigest() const;
    String GetMaxMspCompleteDescription() const;
    String GetMaxMspSeeAlso() const;

protected:
    friend class OscPresetManager; // loads saved states through processBundle

    // Bundle dispatch: each message to ProcessMessage (unhandled ones reported; an
    // ExceptionalWarning posted as a warning, another standard exception as an error, and the
    // dispatch goes on), each nested bundle to processBundle. True when every element was handled.
    virtual bool processBundle(OscBundle const& bundle, MessageFlag const& flag);

    // Error "when processing "<message>". Reason: <why>" (RefusalReason: unknown address, wrong
    // argument count or kind, from the object's documentation and state). On the thread running
    // the queue (the audio thread while audio runs) of an object whose sending side called
    // refreshRefusalShapes, the line is written, without allocating, into storage made with the
    // object, from the shapes read there.
    void notifyUnhandledMessage(OscMessage const& message);
    // Reads the shapes of the documentation and state anew when they may have changed since the
    // last reading (and at the first call): on a thread that may allocate, while the queue does
    // not run (the caller holds what keeps it from running).
    void refreshRefusalShapes();
    bool refusalShapesAreStale() const noexcept { return m_refusalShapesStale.load(std::memory_order_acquire); }
    // The vocabulary or the state's addresses changed (a new panning type): the next
    // refreshRefusalShapes reads them again. Any thread; allocates nothing.
    void markRefusalShapesStale() noexcept { m_refusalShapesStale.store(true, std::memory_order_release); }
    // A handler that refuses a message (returns false) for a reason only it knows (a file that
    // cannot be read) leaves the reason here for the report of that message; the next message
    // run clears it.
    void noteRefusalReason(String const& reason)
    {
        m_refusalReason = reason;
        m_refusalKind = Notification::kError;
    }
    // The same for a fixed text, kept within the storage made with the object (what does not
    // fit is cut): allocates nothing, for handlers that run on the audio thread. A warning is
    // posted as one (what the object does not support, as ExceptionalWarning is).
    void noteRefusalReason(std::string_view reason, std::int32_t kind = Notification::kError) noexcept;
    // A reason made of pieces (parts of the message among them), written into the same storage
    // after the writer is returned: allocates nothing. The text noted before is cleared.
    BoundedText noteRefusal(std::int32_t kind = Notification::kError) noexcept;
    bool hasRefusalReason() const noexcept { return m_refusalReason.IsNotEmpty(); }
    // DetectIndexError's refusal of an integer index outside 1..count ("invalid <word> index
    // "5" ?"), noted instead of thrown: true when noted. Allocates nothing.
    bool noteIndexRefusal(OscMessage const& message, std::string_view word, unsigned int count) noexcept;
    // "when processing "<message>". Reason: <what>" (without the reason part when it is empty).
    static String describeFailure(OscMessage const& message, String const& reason);
    // "<message>: " and the pieces, sent with that kind: a note about a message the handler took
    // (a value it clamped). Where the queue runs, written without allocating into the storage of
    // notifyUnhandledMessage.
    void sendNote(OscMessage const& message, Notification const& kind, std::initializer_list<std::string_view> pieces);
    // describeFailure of the exception's text, sent with that kind; where the queue runs, written
    // without allocating into the storage of notifyUnhandledMessage.
    void handleException(std::exception const& exception, OscMessage const& message,
                         MaxConsoleNotifier::Notification const& kind);

    // While this thread runs a preset's messages: the first `count` refusals are reported, the
    // others only counted (EndRefusalReportLimit gives how many).
    void limitRefusalReports(unsigned long count) noexcept;
    unsigned long endRefusalReportLimit() noexcept;

    // Before a message runs outside the queue: lets what is still queued run first, unless this
    // thread is already running the queue (then the pending ones are newer and wait).
    void runQueuedMessagesFirst();
    bool isRunningQueueOnThisThread() const noexcept;
    // Whether a run of the queue on this thread stops at a moment's marker instead of taking the
    // state there: the runs that may not allocate (the audio thread's).
    virtual bool mustStopAtMoments() const noexcept { return false; }
    // For owners that need the queue's lock around more than one step.
    ThreadSafeOscBundle& getQueue() noexcept { return m_queue; }
    // How ApplyBundle queues a bundle for the audio thread: AddToQueue here; a processor may
    // first prepare the work its messages ask for on the calling thread.
    virtual void queueBundleForAudioThread(OscBundle const& bundle) { AddToQueue(bundle); }

private:
    // True when the refusal about to be reported is one beyond the limit (counted instead).
    bool refusalReportSkipped() noexcept;
    // Builds the process-wide addresses that ProcessCommonMessage compares with.
    static void prepareCommonAddresses();
    bool runQueue(OscBundle& pending, MessageFlag const& flag);
    // ProcessMessage with the reports of processBundle: false when not handled or failed.
    bool processOneMessage(OscMessage const& message, MessageFlag const& flag);
    // Runs the elements of `pending` from `first` on (processBundle's dispatch), a marker of a
    // moment taking the state (takeStateNow) or, where mustStopAtMoments, stopping the run: then
    // the moment is held, `stoppedAt` is the element after the marker and true is returned in
    // `stopped`.
    // `mayStop` false: the run takes the state at every marker (its elements are not kept).
    bool runElements(OscBundle const& pending, unsigned long first, MessageFlag const& flag, bool mayStop,
                     bool& stopped, unsigned long& stoppedAt);
    // m_pending from m_resumeAt on; false when it stopped again at a moment. Its elements are
    // handed to m_ran once they all ran.
    bool runPendingFrom(MessageFlag const& flag, bool& result);
    // The address and the process's token of the markers, made on first use (before audio runs:
    // the constructor asks).
    static OscAddress const& momentMarkerAddress();
    static std::int64_t momentMarkerToken();
    // The moment of a marker message of this interface, or 0.
    std::uint64_t momentOfMarker(OscMessage const& message) const noexcept;
    // Takes the state for the moment now (allocates; not the audio thread).
    void takeStateNow(std::uint64_t moment);
    std::optional<OscBundle> takeTakenState(std::uint64_t moment);
    // The held moment's state taken here when this thread may; false when the queue must wait.
    bool takeHeldMomentHere();

    String m_refusalReason; // see noteRefusalReason
    // The "/set" levels ProcessCommonMessage is in (one thread at a time runs the handlers).
    unsigned int m_setLevels = 0;
    std::int32_t m_refusalKind = Notification::kError;
    // What notifyUnhandledMessage reads and writes on the thread running the queue.
    std::unique_ptr<OscRefusalShapes> m_refusalShapes;
    std::atomic<bool> m_refusalShapesStale{true};
    String m_refusalLine;
    OscPresetManager m_presetManager;
    ThreadSafeOscBundle m_queue;
    Vector<OscObserver*> m_observers;
    FilePathSearcher* m_filePathSearcher = nullptr;
    MessageQueueingPolicy* m_queueingPolicy = nullptr;

    // The drained elements, and those that ran, handed back to the queue at the next drain:
    // draining and running on the audio thread neither allocates nor frees.
    OscBundle m_pending;
    OscBundle m_ran;
    std::atomic<bool> m_pendingInUse{false};
    // The thread running handlers of the queue, or the default id.
    std::atomic<std::thread::id> m_queueRunner{};

    // Moments: the states taken, until their readers take them (any thread but the audio one).
    struct TakenState
    {
        std::uint64_t moment;
        OscBundle state;
    };
    std::mutex m_takenStatesLock;
    std::vector<TakenState> m_takenStates;
    std::atomic<std::uint64_t> m_nextMoment{1};
    // The moment the queue waits at (0: none); set by the runner that stopped, cleared by the
    // thread that took its state.
    std::atomic<std::uint64_t> m_heldMoment{0};
    // After a stopped run: the first element of m_pending that has not run (the runner's).
    bool m_resumePending = false;
    unsigned long m_resumeAt = 0;
    // Only markers made here carry it.
    std::int64_t const m_momentToken;
    std::atomic<MomentListener*> m_momentListener{nullptr};

    // The thread whose refusals limitRefusalReports limits (the default id: none), and its counts.
    std::atomic<std::thread::id> m_refusalLimitThread{};
    unsigned long m_refusalsLeft = 0;
    unsigned long m_refusalsUnreported = 0;
};

} // namespace zsp
