// What a signal object registers with its processor: the console listener that posts the
// processor's notifications in the object's name, and the latency listener that reports
// "/dsp/latency" out of the object's dump outlet.
#pragma once

#include "common/ZspMaxConsoleNotifier.h"
#include "common/ZspString.h"
#include "dsp/ZspAudioProcessorBase.h"

#include <maxsdk.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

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

// Posts made on the audio thread (a post allocates), kept in storage made with the object and
// posted in order by PostNotification from the main thread at its next turn: up to 32 waiting
// posts of up to 1023 bytes (a longer text is cut); the posts beyond are counted and reported as
// dropped once there is room again. One audio thread keeps, the main thread posts.
class AudioThreadPosts
{
public:
    explicit AudioThreadPosts(t_object* owner);
    ~AudioThreadPosts();
    AudioThreadPosts(AudioThreadPosts const&) = delete;
    AudioThreadPosts& operator=(AudioThreadPosts const&) = delete;

    // The audio thread: keeps the post and asks the main thread for a turn. Never allocates.
    void Keep(zsp::MaxConsoleNotifier::Notification const& kind, zsp::String const& text) noexcept;

private:
    static constexpr std::uint32_t kSlots = 32;
    static constexpr std::size_t kTextBytes = 1024;
    struct Slot
    {
        std::int32_t kind = 0;
        char text[kTextBytes] = {};
    };
    static void postFromMainThread(AudioThreadPosts* posts);

    t_object* owner;
    std::unique_ptr<Slot[]> slots;
    std::atomic<std::uint32_t> written{0}; // counts, the slot is the count modulo kSlots
    std::atomic<std::uint32_t> posted{0};
    std::atomic<std::uint32_t> dropped{0};
    void* turn;
};

template <typename O, typename T>
class MaxMspConsole : public zsp::MaxConsoleNotifier::Listener
{
public:
    MaxMspConsole(O* owner, T* processor)
        : owner(owner), processor(processor), audioThreadPosts(reinterpret_cast<t_object*>(owner))
    {
    }
    ~MaxMspConsole() override
    {
        if (processor != nullptr)
            processor->RemoveMaxConsoleListener(this);
    }
    MaxMspConsole(MaxMspConsole const&) = delete;
    MaxMspConsole& operator=(MaxMspConsole const&) = delete;

    // On the audio thread the post waits for the main thread (AudioThreadPosts).
    void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind,
              zsp::String const& text) override
    {
        if (isr() != 0)
        {
            audioThreadPosts.Keep(kind, text);
            return;
        }
        PostNotification(reinterpret_cast<t_object*>(owner), kind, text);
    }

private:
    O* owner;
    T* processor;
    AudioThreadPosts audioThreadPosts;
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
