// The base of every concrete processor: an audio processor with auto-mute that is also an OSC
// endpoint. While the host's audio runs, messages are queued and run by the audio thread at the
// start of the next block (enterAudioCallback), so a parameter never changes inside a block
// and processing code needs no lock. Adds the "/dsp" vocabulary (mute, bypass, sample rate,
// block size, auto-mute, clear, status), its state and its documentation.
//
// Work that does not belong on the audio thread is asked for through prepareChange: while
// messages are queued, the thread that receives such a message does the work and queues a
// change in the message's place, which the audio thread installs between blocks in queue order
// without a lock; what it replaces is released off the audio thread (at the next message sent
// to the processor or when the processor is deleted).
//
// The state is read on any thread (a dump, the status window, a preset export) while the audio
// thread runs no message: readers hold the state guard, and the audio thread only tries it
// before it runs the queue; while a reader holds it, the queue waits for the next block. So a
// reader sees the state of a block boundary and the audio thread never waits for one.
//
// A subclass implements Process, overrides ProcessMessage (offering each message to
// processCommonAndDspMessage first, then to its own addresses) and the hooks
// getCurrentStateAsOscBundle and getOscDocumentation for its own part.
#pragma once

#include "containers/ZspStringArray.h"
#include "dsp/ZspAudioProcessorWithAutoMute.h"
#include "dsp/ZspPreparedChange.h"
#include "osc/ZspOscInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace zsp
{

class AudioProcessorWithOscInAudioInterrupt : public AudioProcessorWithAutoMute, public OscInterface
{
public:
    // The "/dsp/buffersize" range.
    static constexpr unsigned int kMinOscBlockSize = 1;
    static constexpr unsigned int kMaxOscBlockSize = 81920;

    AudioProcessorWithOscInAudioInterrupt(unsigned int numInputs, unsigned int numOutputs);
    ~AudioProcessorWithOscInAudioInterrupt() override;

    // The host's entries. queued true: a copy goes to the queue and the result is true whatever
    // the message is (it is reported when the audio thread runs it); console reports and preset
    // files ("/post/...", "/dsp/post", "/preset/...") run at once on the calling thread instead,
    // in a bundle too, holding the state guard (texts and files have no place on the audio
    // thread). queued false: the queue's leftovers (audio stopped before they ran) run first,
    // then the message runs now, holding the state guard; the result is the handler's, an
    // unhandled message is reported.
    bool ProcessOsc(OscMessage const& message, MessageFlag const& flag, bool queued);
    bool ProcessOsc(OscBundle const& bundle, MessageFlag const& flag, bool queued);
    // Work the host keeps off the audio thread while audio runs (a preset file saved or loaded):
    // the message runs now on the calling thread, without the queue's leftovers, holding the
    // state guard, so that no queued message runs meanwhile. Its handler may only read the state
    // and queue what it loads.
    bool ProcessOscBesideAudio(OscMessage const& message, MessageFlag const& flag);

    // A save's moment in message order (OscInterface::MarkStateMoment), under the state guard:
    // while messages are queued the audio thread's run stops at the marker, the queue waiting
    // until TakeHeldMoment or TakeStateAtMoment has taken the state on another thread; the blocks
    // go on meanwhile.
    std::uint64_t MarkStateMoment(bool queued) override;
    std::optional<OscBundle> TakeStateAtMoment(std::uint64_t moment, bool runQueueHere) override;
    // Under the state guard too: while it is held the audio thread's next block skips the queue.
    bool TakeHeldMoment() override;

    // Deletes what installed changes replaced; not on the audio thread.
    void ReleaseInstalledChanges() noexcept { preparedChanges.ReleaseInstalled(); }
    PreparedChangeQueue const& GetPreparedChanges() const noexcept { return preparedChanges; }

    // "/dsp/samplerate" and "/dsp/buffersize" (also under "/set") with a number: the host's
    // settings, which a preset does not change.
    std::optional<String> DescribeHostSetting(OscMessage const& message) const override;

    // The "/dsp" vocabulary; false for anything else or for arguments its address refuses.
    bool ProcessDspMessage(OscMessage const& message, MessageFlag const& flag);

    // The processor's own messages, then (when supportsOscDspMessages) the "/dsp" state; any
    // thread, under the state guard (see the file comment).
    OscBundle GetCurrentStateAsOscBundle() const override;
    OscBundle GetCurrentStateAsOscBundle(bool withDspState) const;
    // "/dsp/mute", "/dsp/bypass", "/dsp/samplerate", "/dsp/buffersize", "/dsp/automute/attack",
    // "/dsp/automute" and "/dsp/latency", in this order; any thread, under the state guard.
    OscBundle GetDspStateAsOscBundle() const;
    // The processor's own entries, the "/dsp" entries and the common vocabulary's.
    OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;
    // "samplerate : 48 kHz", buffer size, inlets, outlets, connected and active inlets, latency.
    StringArray getDspStatus() const;

protected:
    // Runs the queue (runQueuedMessages) when no reader holds the state guard (try-lock only).
    void enterAudioCallback() override;
    // The audio thread's run of the queue at the start of a block, under the state guard: a
    // subclass that works around the run overrides this and calls it. Failures escaping the run
    // are sent as errors (SendText: nothing allocated) and the block goes on.
    virtual void runQueuedMessages();

    // The audio thread's run of the queue within a host block.
    bool mustStopAtMoments() const noexcept override { return runningInHostBlock; }

    // ProcessCommonMessage, then ProcessDspMessage.
    bool processCommonAndDspMessage(OscMessage const& message, MessageFlag const& flag);

    // The calling thread's part of a message that will be queued: null (the default) queues the
    // message itself; a change is queued in its place instead. May throw: the message then
    // fails on the calling thread (reported there) and nothing is queued.
    virtual std::unique_ptr<PreparedChange> prepareChange(OscMessage const& message, MessageFlag const& flag);
    // Presets and snapshots applied while messages are queued take the same path.
    void queueBundleForAudioThread(OscBundle const& bundle) override;

    // ---- the subclass's part ----
    virtual OscDocumentation getOscDocumentation() const;
    virtual OscBundle getCurrentStateAsOscBundle() const;
    // False: the "/dsp" part is neither reported nor documented (still understood).
    virtual bool supportsOscDspMessages() const { return true; }

private:
    // The message to queue for `message` (itself, or the installing message of its change);
    // nothing when preparing failed (reported).
    std::optional<OscMessage> prepareForQueue(OscMessage const& message, MessageFlag const& flag);
    // `to` becomes a copy of the bundle with every message prepared (failed messages are left
    // out), assigned into the messages and nested bundles it holds where the shapes agree.
    void prepareForQueue(OscBundle& to, OscBundle const& bundle, MessageFlag const& flag);
    // Prepares the bundle into the kept bundle (or, while another thread uses that, into one of
    // its own) and queues it: a bundle of a shape queued before allocates nothing here.
    void queuePrepared(OscBundle const& bundle, MessageFlag const& flag);
    // Before a message is queued: the shapes its refusal would be reported with, read again
    // when stale and the state guard is free (the queue waits meanwhile; a busy guard leaves
    // them for a later message).
    void prepareRefusalShapes();
    // "/dsp/prepared" with the id and the token: installs the change.
    bool installPreparedChange(OscMessage const& message) noexcept;

    // Held by readers of the state; tried by the audio thread before it runs the queue.
    // Recursive: a message run from the queue may read the state ("/post/state").
    mutable std::recursive_mutex stateGuard;
    // True while the audio thread runs the queue at the start of a host block (under the guard).
    bool runningInHostBlock = false;
    PreparedChangeQueue preparedChanges;
    // The last bundle prepared for the queue, kept for the next one; one sender at a time.
    OscBundle preparedBundle;
    std::atomic<bool> preparedBundleInUse{false};
    // Only installing messages made here carry it.
    std::int64_t const preparedChangeToken;
};

} // namespace zsp
