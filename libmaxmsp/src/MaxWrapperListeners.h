// What a signal object registers with its processor: the console listener that posts the
// processor's notifications in the object's name, and the latency listener that reports
// "/dsp/latency" out of the object's dump outlet.
#pragma once

#include "common/ZspMaxConsoleNotifier.h"
#include "common/ZspString.h"
#include "dsp/ZspAudioProcessorBase.h"

#include <maxsdk.h>

namespace maxmsp
{

// Posts a processor's notification in the object's name: a message as it is; a warning as
// "warning occurred " and the text when the text starts with "when processing "; an error as
// "error occurred " and the text in that case, as it is when it is "unknown error occurred",
// else as "error occurred: " and the text; a bug as it is. Other kinds post nothing. Never throws.
void PostNotification(t_object* x, zsp::MaxConsoleNotifier::Notification const& kind, zsp::String const& text) noexcept;

// Posts in the object's name, by PostNotification, what a notifier outside the processor sends
// (a process-wide one, such as the panner factory's) from construction, where it attaches
// itself, to destruction, where it detaches. Both on the main thread.
class NotifierConsole : public zsp::MaxConsoleNotifier::Listener
{
public:
    NotifierConsole(t_object* owner, zsp::MaxConsoleNotifier& notifier);
    ~NotifierConsole() override;
    NotifierConsole(NotifierConsole const&) = delete;
    NotifierConsole& operator=(NotifierConsole const&) = delete;

    void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind,
              zsp::String const& text) override
    {
        PostNotification(owner, kind, text);
    }

private:
    t_object* owner;
    zsp::MaxConsoleNotifier& notifier;
};

template <typename O, typename T>
class MaxMspConsole : public zsp::MaxConsoleNotifier::Listener
{
public:
    MaxMspConsole(O* owner, T* processor) noexcept : owner(owner), processor(processor) {}
    ~MaxMspConsole() override
    {
        if (processor != nullptr)
            processor->RemoveMaxConsoleListener(this);
    }
    MaxMspConsole(MaxMspConsole const&) = delete;
    MaxMspConsole& operator=(MaxMspConsole const&) = delete;

    void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind,
              zsp::String const& text) override
    {
        PostNotification(reinterpret_cast<t_object*>(owner), kind, text);
    }

private:
    O* owner;
    T* processor;
};

// "/dsp/latency" with the processor's latency in samples (one int32) out of the owner's dump
// outlet. A change reported on the audio thread is sent from the main thread, at its next turn:
// building and sending a message allocates.
class MspLatencyListener : public zsp::AudioProcessorBase::LatencyListener
{
public:
    // Registers nothing: the owner adds it to the processor.
    MspLatencyListener(t_object* owner, zsp::AudioProcessorBase* processor);
    // Removes itself from the processor's listeners.
    ~MspLatencyListener() override;
    MspLatencyListener(MspLatencyListener const&) = delete;
    MspLatencyListener& operator=(MspLatencyListener const&) = delete;

    void LatencyChanged(zsp::AudioProcessorBase const& processor) override;

private:
    static void reportFromMainThread(MspLatencyListener* listener);
    void report(zsp::AudioProcessorBase const& processor);

    t_object* owner;
    zsp::AudioProcessorBase* processor;
    void* deferredReport;
};

} // namespace maxmsp
