#include "MaxWrapperListeners.h"

#include "MaxWrapperConsole.h"
#include "MaxWrapperOsc.h"

#include "osc/ZspOscAddressMap.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace maxmsp
{

namespace
{

bool StartsWithWhenProcessing(zsp::String const& text) { return text.StartsWith("when processing "); }

} // namespace

void PostNotification(t_object* x, zsp::MaxConsoleNotifier::Notification const& kind, zsp::String const& text) noexcept
{
    try
    {
        switch (kind.kind)
        {
        case zsp::MaxConsoleNotifier::Notification::kMessage:
            Console::postMessage(x, text);
            break;
        case zsp::MaxConsoleNotifier::Notification::kWarning:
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

// ---- AudioThreadPosts ----

AudioThreadPosts::AudioThreadPosts(t_object* owner_)
    : owner(owner_), slots(std::make_unique<Slot[]>(kSlots)),
      turn(qelem_new(this, reinterpret_cast<method>(&AudioThreadPosts::postFromMainThread)))
{
}

AudioThreadPosts::~AudioThreadPosts()
{
    if (turn != nullptr)
        qelem_free(turn);
}

void AudioThreadPosts::Keep(zsp::MaxConsoleNotifier::Notification const& kind, zsp::String const& text) noexcept
{
    std::uint32_t const w = written.load(std::memory_order_relaxed);
    if (w - posted.load(std::memory_order_acquire) >= kSlots)
        dropped.fetch_add(1, std::memory_order_relaxed);
    else
    {
        Slot& slot = slots[w % kSlots];
        slot.kind = kind.kind;
        std::string_view const bytes = text.ToStringView();
        std::size_t const n = std::min(bytes.size(), kTextBytes - 1);
        std::memcpy(slot.text, bytes.data(), n);
        slot.text[n] = '\0';
        written.store(w + 1, std::memory_order_release);
    }
    if (turn != nullptr)
        qelem_set(turn);
}

void AudioThreadPosts::postFromMainThread(AudioThreadPosts* posts)
{
    std::uint32_t const end = posts->written.load(std::memory_order_acquire);
    for (std::uint32_t p = posts->posted.load(std::memory_order_relaxed); p != end; ++p)
    {
        Slot const& slot = posts->slots[p % kSlots];
        PostNotification(posts->owner, {slot.kind}, zsp::String(slot.text));
        posts->posted.store(p + 1, std::memory_order_release);
    }
    if (std::uint32_t const lost = posts->dropped.exchange(0, std::memory_order_relaxed); lost != 0)
        PostNotification(posts->owner, {zsp::MaxConsoleNotifier::Notification::kWarning},
                         zsp::String(lost) + " console posts of the audio thread were dropped");
}

// ---- NotifierConsole ----

NotifierConsole::NotifierConsole(t_object* owner, zsp::MaxConsoleNotifier& notifier) : owner(owner), notifier(notifier)
{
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
    if (deferredReport != nullptr)
        qelem_free(deferredReport);
    if (processor != nullptr)
        processor->RemoveLatencyListener(this);
}

void MspLatencyListener::LatencyChanged(zsp::AudioProcessorBase const& changed)
{
    if (isr() != 0 && deferredReport != nullptr)
    {
        qelem_set(deferredReport);
        return;
    }
    report(changed);
}

void MspLatencyListener::reportFromMainThread(MspLatencyListener* listener)
{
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
