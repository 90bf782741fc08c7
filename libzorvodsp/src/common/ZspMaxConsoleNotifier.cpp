#include "common/ZspMaxConsoleNotifier.h"

#include "common/ZspExceptions.h"

#include <algorithm>

namespace zsp
{

void MaxConsoleNotifier::AddMaxConsoleListener(Listener* listener)
{
    if (listener == nullptr)
        return;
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

void MaxConsoleNotifier::SendReport(Notification const& kind, String const& text, std::exception const& reported) const
{
    Send(kind, text);
    if (GetNumListeners() > 0)
        MarkReported(reported);
}

void MaxConsoleNotifier::SendMessage(StringArray const& lines) const
{
    for (String const& line : lines)
        SendMessage(line);
}

} // namespace zsp
