/*
 * Delivers each text to the registered listeners synchronously on the calling thread, in list
 * order. Send takes a String and calls Post. SendText builds its line on the stack and calls
 * PostText, which falls back to Post with a copy unless overridden. The failure path runs through
 * SendText and then marks the exception, so a caught error is both shown and noted.
 */
#include "common/ZspMaxConsoleNotifier.h"

#include "common/ZspExceptions.h"

#include <algorithm>
#include <cstring>

namespace zsp
{

void MaxConsoleNotifier::Listener::PostText(MaxConsoleNotifier const& sender, Notification const& kind,
                                           std::string_view text)
{
    // The temporary String lives only until Post returns, so a listener that keeps the text must
    // copy it.
    Post(sender, kind, String(text));
}

void MaxConsoleNotifier::AddMaxConsoleListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    // One entry per listener means each text arrives once and a single removal unregisters it
    // completely.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        return;
    m_listeners.PushBack(listener);
}

void MaxConsoleNotifier::RemoveMaxConsoleListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    auto const found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found != m_listeners.end())
        m_listeners.Remove(static_cast<unsigned long>(found - m_listeners.begin()));
}

// An exception from Post leaves this loop, and the listeners after it get nothing; SendText
// differs in that.
void MaxConsoleNotifier::Send(Notification const& kind, String const& text) const
{
    // By index, re-reading the size: a listener that removes itself while posting never makes
    // the loop walk freed storage.
    for (unsigned long i = 0; i < m_listeners.Size(); ++i)
        m_listeners[i]->Post(*this, kind, text);
}

void MaxConsoleNotifier::SendMessage(String const& text) const { Send({Notification::kMessage}, text); }
void MaxConsoleNotifier::SendWarning(String const& text) const { Send({Notification::kWarning}, text); }
void MaxConsoleNotifier::SendError(String const& text) const { Send({Notification::kError}, text); }

void MaxConsoleNotifier::NoteReported(std::exception const& reported) const noexcept
{
    // With no listener nobody received the report, so the exception stays unmarked.
    if (GetNumListeners() > 0)
        MarkReported(reported);
}

void MaxConsoleNotifier::SendFailure(std::exception const& failure, std::string_view prefix) const noexcept
{
    SendText({Notification::kError}, {prefix, failure.what()});
    NoteReported(failure);
}

void MaxConsoleNotifier::SendMessage(StringArray const& lines) const
{
    for (String const& line : lines)
        SendMessage(line);
}

void MaxConsoleNotifier::SendText(Notification const& kind, std::initializer_list<std::string_view> pieces) const noexcept
{
    char line[kTextBytes + 1];
    std::size_t length = 0;
    for (std::string_view const piece : pieces)
    {
        // length never exceeds kTextBytes, so the subtraction cannot wrap. With pieces of 5 and
        // 3000 bytes, n is 5 and then 1018; any later piece copies 0 bytes.
        std::size_t const n = std::min(piece.size(), kTextBytes - length);
        std::memcpy(line + length, piece.data(), n);
        length += n;
    }
    // The view points into this stack frame and has no terminating null; it is valid only during
    // the PostText calls.
    std::string_view const text(line, length);
    for (unsigned long i = 0; i < m_listeners.Size(); ++i)
    {
        // The try sits inside the loop so that one throwing listener does not keep the line from
        // the rest. The default PostText allocates and may throw, and an exception leaving this
        // noexcept method would end the process.
        try
        {
            m_listeners[i]->PostText(*this, kind, text);
        }
        catch (...)
        {
        }
    }
}

} // namespace zsp
