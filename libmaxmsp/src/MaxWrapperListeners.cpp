/*
 * Posts notifications on the Max console in an object's name and reports a processor's latency
 * through the object's dump outlet. PostNotification words a text by its kind;
 * PostKeptNotification replays a kept line, either through PostNotification or unchanged. The two
 * listener classes detach themselves on destruction, and a latency change on the audio thread only
 * sets a qelem, whose callback sends the report later.
 */
#include "MaxWrapperListeners.h"

#include "MaxWrapperConsole.h"
#include "MaxWrapperOsc.h"

#include "osc/ZspOscAddressMap.h"
#include "osc/ZspOscMessage.h"

namespace maxmsp
{

namespace
{

bool StartsWithWhenProcessing(zsp::String const& text) { return text.StartsWith("when processing "); }

} // namespace

void PostNotification(t_object* x, zsp::MaxConsoleNotifier::Notification const& kind, zsp::String const& text) noexcept
{
    // Joining the texts can throw, and this function is noexcept: without the catch an exception
    // would end the process. The line is then lost.
    try
    {
        switch (kind.kind)
        {
        case zsp::MaxConsoleNotifier::Notification::kMessage:
            Console::postMessage(x, text);
            break;
        case zsp::MaxConsoleNotifier::Notification::kWarning:
            // For example, "when processing /x" is posted as "warning occurred when processing
            // /x"; other warnings stay unchanged.
            Console::postWarning(x, StartsWithWhenProcessing(text) ? "warning occurred " + text : text);
            break;
        case zsp::MaxConsoleNotifier::Notification::kError:
            if (StartsWithWhenProcessing(text))
                Console::postError(x, "error occurred " + text);
            else if (text == "unknown error occurred")
                Console::postError(x, text);
            else
                Console::postError(x, "error occurred: " + text);
            break;
        case zsp::MaxConsoleNotifier::Notification::kBug:
            Console::postBug(x, text);
            break;
        default:
            break;
        }
    }
    catch (...)
    {
    }
}

void PostKeptNotification(t_object* x, std::int32_t kind, char const* text, void*)
{
    // The flag 0x100 lies above the two bits of the kind, so both travel in one integer.
    if ((kind & kPostedAsItIs) == 0)
    {
        PostNotification(x, {kind}, zsp::String(text));
        return;
    }
    try
    {
        // The mask removes the flag before the comparison. What matches none of the three cases is
        // posted as a bug.
        switch (kind & 3)
        {
        case zsp::MaxConsoleNotifier::Notification::kMessage:
            Console::postMessage(x, text);
            break;
        case zsp::MaxConsoleNotifier::Notification::kWarning:
            Console::postWarning(x, text);
            break;
        case zsp::MaxConsoleNotifier::Notification::kError:
            Console::postError(x, text);
            break;
        default:
            Console::postBug(x, text);
            break;
        }
    }
    catch (...)
    {
    }
}

// ---- NotifierConsole ----

NotifierConsole::NotifierConsole(t_object* owner, zsp::MaxConsoleNotifier& notifier) : owner(owner), notifier(notifier)
{
    // Attached in the body, when owner is already set, because a notification may arrive from here
    // on.
    notifier.AddMaxConsoleListener(this);
}

NotifierConsole::~NotifierConsole() { notifier.RemoveMaxConsoleListener(this); }

MspLatencyListener::MspLatencyListener(t_object* owner, zsp::AudioProcessorBase* processor)
    : owner(owner), processor(processor),
      deferredReport(qelem_new(this, reinterpret_cast<method>(&MspLatencyListener::reportFromMainThread)))
{
    // Parsed here, on the main thread, so that later reports only find it.
    (void)zsp::OscAddressMap::GetGlobalSymbols()["/dsp/latency"];
}

MspLatencyListener::~MspLatencyListener()
{
    // The qelem holds a pointer to this listener and must not outlive it.
    if (deferredReport != nullptr)
        qelem_free(deferredReport);
    // The processor is called here, so a non-null one must still be alive when the listener is
    // destroyed.
    if (processor != nullptr)
        processor->RemoveLatencyListener(this);
}

void MspLatencyListener::LatencyChanged(zsp::AudioProcessorBase const& changed)
{
    if (isr() != 0 && deferredReport != nullptr)
    {
        // Setting a qelem that is already set queues no second call, so several changes before its
        // turn give one report.
        qelem_set(deferredReport);
        return;
    }
    report(changed);
}

void MspLatencyListener::reportFromMainThread(MspLatencyListener* listener)
{
    // Reads the latency at the time of the report, not at the time of the change.
    if (listener->processor != nullptr)
        listener->report(*listener->processor);
}

void MspLatencyListener::report(zsp::AudioProcessorBase const& changed)
{
    zsp::OscMessage message{zsp::OscAddressPattern(zsp::OscAddressMap::GetGlobalSymbols()["/dsp/latency"])};
    message.Add(static_cast<int>(changed.GetLatencyInSamples()));
    DumpOsc(owner, message);
}

} // namespace maxmsp
