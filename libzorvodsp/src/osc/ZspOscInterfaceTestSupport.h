// Test aid of the OSC interface tests: a console listener that records what an object posts.
#pragma once

#include "common/ZspMaxConsoleNotifier.h"
#include "osc/ZspOscTestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace zsp::testing
{

class ConsoleRecorder : public MaxConsoleNotifier::Listener
{
public:
    using Post_t = std::pair<int, std::string>; // kind, text

    explicit ConsoleRecorder(MaxConsoleNotifier& notifier) : m_notifier(notifier) { notifier.AddMaxConsoleListener(this); }
    ~ConsoleRecorder() override { m_notifier.RemoveMaxConsoleListener(this); }
    ConsoleRecorder(ConsoleRecorder const&) = delete;
    ConsoleRecorder& operator=(ConsoleRecorder const&) = delete;

    void Post(MaxConsoleNotifier const&, MaxConsoleNotifier::Notification const& kind, String const& text) override
    {
        posts.emplace_back(kind.kind, text.GetStdString());
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (Post_t const& post : posts)
            texts.push_back(post.second);
        return texts;
    }
    void Clear() { posts.clear(); }

    std::vector<Post_t> posts;

private:
    MaxConsoleNotifier& m_notifier;
};

// As CatchException, inside a test that captures the system log for its whole scope (a second
// capture would end the first).
template <typename Action>
ThrownException CatchExceptionInCapture(Action&& action)
{
    ThrownException result;
    try
    {
        action();
    }
    catch (Exception const& e)
    {
        result.thrown = true;
        result.text = e.what();
        result.file = e.GetLocation().GetFile().GetStdString();
    }
    return result;
}

} // namespace zsp::testing
