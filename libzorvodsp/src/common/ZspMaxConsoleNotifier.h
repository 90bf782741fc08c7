// The channel through which library objects report messages, warnings, errors and bugs to
// whoever listens (the host wrapper posts them to the Max console). Without a listener a
// notification goes nowhere.
//
// No lock: listeners are added and removed on the main thread; sends may come from the audio
// thread, so a listener's Post must not block for long. Sending while another thread adds or
// removes a listener is not supported. A failure on the audio thread is sent with SendText, which
// makes its line without allocating; a listener that can keep such a line without allocating
// (the host wrapper's console, until the main thread posts it) overrides PostText.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspVector.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string_view>

namespace zsp
{

class MaxConsoleNotifier
{
public:
    struct Notification
    {
        enum Kind : std::int32_t
        {
            kMessage = 0,
            kWarning = 1,
            kError = 2,
            kBug = 3,
        };

        std::int32_t kind = kMessage;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void Post(MaxConsoleNotifier const& sender, Notification const& kind, String const& text) = 0;
        // A line SendText made: Post of a copy here (which allocates).
        virtual void PostText(MaxConsoleNotifier const& sender, Notification const& kind, std::string_view text);
    };

    // The longest line SendText makes, in bytes: what goes beyond is cut.
    static constexpr std::size_t kTextBytes = 1023;

    MaxConsoleNotifier() noexcept = default;
    // The listeners are not owned: they are neither deleted nor told.
    virtual ~MaxConsoleNotifier() = default;

    // Null and already registered listeners are ignored; others go to the end of the list.
    virtual void AddMaxConsoleListener(Listener* listener);
    // Null and absent listeners are ignored; the others keep their order.
    virtual void RemoveMaxConsoleListener(Listener* listener);

    // Post(*this, kind, text) on every listener, in registration order.
    void Send(Notification const& kind, String const& text) const;
    void SendMessage(String const& text) const;
    void SendWarning(String const& text) const;
    void SendError(String const& text) const;
    // Each line as a message to every listener before the next line.
    void SendMessage(StringArray const& lines) const;
    // The pieces joined into one line (cut at kTextBytes) on the caller's stack, then PostText on
    // every listener: allocates nothing itself, for failures on the audio thread. A listener's
    // failure is swallowed.
    void SendText(Notification const& kind, std::initializer_list<std::string_view> pieces) const noexcept;
    // After a report of that exception (its text, or a line made from it) was sent: once a
    // listener has it, the exception's log entry is not also copied to standard error
    // (zsp::Exception::MarkReported). Allocates nothing.
    void NoteReported(std::exception const& reported) const noexcept;
    // A caught failure as an error line (`prefix`, then its text) through SendText, noted as
    // reported: what every catch on the audio thread does. Allocates nothing.
    void SendFailure(std::exception const& failure, std::string_view prefix = {}) const noexcept;

    unsigned long GetNumListeners() const noexcept { return m_listeners.Size(); }

private:
    Vector<Listener*> m_listeners;
};

} // namespace zsp
