// What a signal object registers with its processor: the console listener that posts the
// processor's notifications in the object's name, and the latency listener that reports
// "/dsp/latency" out of the object's dump outlet.
#pragma once

#include "common/ZspMaxConsoleNotifier.h"
#include "common/ZspString.h"
#include "dsp/ZspAudioProcessorBase.h"

#include <consoleposts.h>

#include <maxsdk.h>

#include <cstdint>
#include <string_view>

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

// A kind of kept line posted as it is (Console::postMessage, postWarning, postError or postBug
// of kind & 3), as the entry points post their failures: kPostedAsItIs | kError.
constexpr std::int32_t kPostedAsItIs = 0x100;

// PostNotification of a line kept on the audio thread, on the main thread (the poster of the
// consoles' consoleposts::AudioThreadPosts), or the line as it is for kPostedAsItIs.
void PostKeptNotification(t_object* x, std::int32_t kind, char const* text, void* context);

// Posts on the audio thread wait for the main thread (a post allocates): the processor's
// notifications and perform's failures are kept in storage made with the object and posted in
// order by PostNotification from the main thread at its next turn (consoleposts::AudioThreadPosts:
// up to 32 waiting posts of up to 1023 bytes; the posts beyond are counted and reported as
// dropped once there is room again).
template <typename O, typename T>
class MaxMspConsole : public zsp::MaxConsoleNotifier::Listener
{
public:
    static constexpr std::uint32_t kWaitingPosts = 32;

    MaxMspConsole(O* owner, T* processor)
        : owner(owner), processor(processor),
          audioThreadPosts(reinterpret_cast<t_object*>(owner), kWaitingPosts, &PostKeptNotification)
    {
    }
    ~MaxMspConsole() override
    {
        if (processor != nullptr)
            processor->RemoveMaxConsoleListener(this);
    }
    MaxMspConsole(MaxMspConsole const&) = delete;
    MaxMspConsole& operator=(MaxMspConsole const&) = delete;

    void Post(zsp::MaxConsoleNotifier const& sender, zsp::MaxConsoleNotifier::Notification const& kind,
              zsp::String const& text) override
    {
        PostText(sender, kind, text.ToStringView());
    }
    void PostText(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind,
                  std::string_view text) override
    {
        if (isr() != 0)
        {
            audioThreadPosts.Keep(kind.kind, text);
            return;
        }
        audioThreadPosts.PostKept(); // what the audio thread kept comes first
        PostNotification(reinterpret_cast<t_object*>(owner), kind, zsp::String(text));
    }

    // Perform's failures: the audio thread keeps them here.
    consoleposts::AudioThreadPosts& GetAudioThreadPosts() noexcept { return audioThreadPosts; }

private:
    O* owner;
    T* processor;
    consoleposts::AudioThreadPosts audioThreadPosts;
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
