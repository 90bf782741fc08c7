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
// The wrapper's own messages, which a bundle ("FullPacket") may hold too: "/dump" and
// "/dump/dsp/latency" spelt out without arguments (the replies out of the dump outlet), and
// "/preset/export" spelt out with one string (a save that says "file saved" as the host method
// does). A bundle that holds one (nested bundles included) runs message by message.
enum class WrapperMessage
{
    kNone,
    kDump,
    kDumpLatency,
    kExport,
};
WrapperMessage GetWrapperMessage(zsp::OscMessage const& message);
bool ContainsWrapperMessage(zsp::OscBundle const& bundle);
// Each message of a bundle in order, nested bundles' in their place.
template <typename Run>
void ForEachMessage(zsp::OscBundle const& bundle, Run const& run)
{
    for (zsp::OscBundle::Element const& element : bundle)
    {
        if (zsp::OscMessage const* message = element.GetMessage())
            run(*message);
        else if (zsp::OscBundle const* nested = element.GetBundle())
            ForEachMessage(*nested, run);
    }
}
// "/post/state" spelt out without arguments, or a message that saves or loads a preset file, in
// a bundle (nested bundles included): a bundle that holds one runs message by message while
// messages are queued or wait behind a load.
bool ContainsReaderOrPresetFileMessage(zsp::OscBundle const& bundle);

} // namespace maxmsp
