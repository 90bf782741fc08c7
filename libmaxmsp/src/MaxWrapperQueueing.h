// Where a message for a processor runs. While the host's audio runs (and always inside Ableton
// Live) messages are queued for the audio thread; otherwise they run at once on the delivering
// thread. Preset file work never runs on the audio thread: while messages are queued, a save
// marks its moment in the queue and a load waits for the main thread (StateReaders).
#pragma once

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"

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

} // namespace maxmsp
