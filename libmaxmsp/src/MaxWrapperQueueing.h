// Where a message for a processor runs. While the host's audio runs (and always inside Ableton
// Live) messages are queued for the audio thread; otherwise they run at once on the delivering
// thread. Preset file work never runs on the audio thread: while messages are queued, a preset
// message is moved to the main thread instead.
#pragma once

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"

#include <mutex>

namespace maxmsp
{

// Inside Ableton Live, or the host's DSP is on.
bool MustQueueMessages();

// The policy that each processor's OSC interface asks before it runs a bundle it read itself (a
// preset, a snapshot): the same answer as MustQueueMessages.
class MspMessageQueueingPolicy : public zsp::MessageQueueingPolicy
{
public:
    bool MustQueueMessages() const override;
};

// Parses the addresses the tests below compare with; main thread, before audio runs.
void PrepareQueueing();

// A message of the common vocabulary that reads or writes a preset file ("/preset/export",
// "/preset/save", "/preset/store", "/preset/load", "/preset/import" or "/preset/recall" with
// one string), also under any number of "/set" prefixes.
bool IsPresetFileMessage(zsp::OscMessage const& message);
// The same for any message of a bundle, nested bundles included.
bool ContainsPresetFileMessage(zsp::OscBundle const& bundle);
// Whether a message of the bundle (nested bundles included) loads a preset file.
bool ContainsPresetLoadMessage(zsp::OscBundle const& bundle);

// Bundles waiting for an object's turn on the main thread. Filled by the thread that delivers
// messages (main or scheduler, never the audio thread), emptied on the main thread.
class MainThreadWork
{
public:
    void Add(zsp::OscBundle&& bundle);
    // Everything added so far, in order, as nested bundles of one bundle.
    zsp::OscBundle TakeAll();

private:
    std::mutex mutex;
    zsp::OscBundle pending;
};

} // namespace maxmsp
