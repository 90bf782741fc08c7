/*
 * Checks delivery by letting several listeners write into one shared log and comparing that log
 * with the exact expected sequence. Since an entry holds the listener, sender, kind and text, one
 * comparison covers order, routing and content together. The tests cover the String sends,
 * registration rules, and the joined line of SendText.
 */
#include "common/ZspMaxConsoleNotifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zsp::MaxConsoleNotifier;
using zsp::String;
using zsp::StringArray;

namespace
{

// The defaulted comparison lets whole logs be compared with one EXPECT_EQ; sender is compared by
// address, so it tells two notifiers apart.
struct Entry
{
    std::string listener;
    MaxConsoleNotifier const* sender;
    int kind;
    std::string text;
    bool operator==(Entry const&) const = default;
};

// Records into a log shared by all listeners, so the order across listeners shows.
class RecordingListener : public MaxConsoleNotifier::Listener
{
public:
    // The log is held by reference and must outlive the listener, which is why each test declares
    // it first.
    RecordingListener(std::string name, std::vector<Entry>& log) : m_name(std::move(name)), m_log(log) {}
    void Post(MaxConsoleNotifier const& sender, MaxConsoleNotifier::Notification const& kind,
              String const& text) override
    {
        // Copies the text, since the String passed in may be a temporary of the default PostText.
        m_log.push_back({m_name, &sender, kind.kind, text.GetStdString()});
    }

private:
    std::string m_name;
    std::vector<Entry>& m_log;
};

} // namespace

// The outer order is the order of the sends and the inner order that of registration: A and B both
// get "hello" before either gets "careful".
TEST(MaxConsoleNotifier, KindsReachEveryListenerInOrder)
{
    std::vector<Entry> log;
    RecordingListener a("A", log), b("B", log);
    MaxConsoleNotifier notifier;
    notifier.AddMaxConsoleListener(&a);
    notifier.AddMaxConsoleListener(&b);

    notifier.SendMessage(String("hello"));
    notifier.SendWarning(String("careful"));
    notifier.SendError(String("failed"));
    // kBug has no shortcut method of its own, so it goes through Send directly.
    notifier.Send({MaxConsoleNotifier::Notification::kBug}, String("bug"));

    std::vector<Entry> const expected = {
        {"A", &notifier, 0, "hello"},  {"B", &notifier, 0, "hello"},  {"A", &notifier, 1, "careful"},
        {"B", &notifier, 1, "careful"}, {"A", &notifier, 2, "failed"}, {"B", &notifier, 2, "failed"},
        {"A", &notifier, 3, "bug"},    {"B", &notifier, 3, "bug"},
    };
    EXPECT_EQ(log, expected);
}

TEST(MaxConsoleNotifier, LinesGoToAllListenersOneAfterTheOther)
{
    std::vector<Entry> log;
    RecordingListener a("A", log), b("B", log);
    MaxConsoleNotifier notifier;
    notifier.AddMaxConsoleListener(&a);
    notifier.AddMaxConsoleListener(&b);

    // Three lines and two listeners give six entries, grouped by line and not by listener.
    notifier.SendMessage(StringArray{String("1"), String("2"), String("3")});
    std::vector<Entry> const expected = {
        {"A", &notifier, 0, "1"}, {"B", &notifier, 0, "1"}, {"A", &notifier, 0, "2"},
        {"B", &notifier, 0, "2"}, {"A", &notifier, 0, "3"}, {"B", &notifier, 0, "3"},
    };
    EXPECT_EQ(log, expected);

    log.clear();
    // An empty array sends nothing at all, not one empty message.
    notifier.SendMessage(StringArray());
    EXPECT_TRUE(log.empty());
}

TEST(MaxConsoleNotifier, RegistrationAndRemoval)
{
    std::vector<Entry> log;
    RecordingListener a("A", log), b("B", log), c("C", log);
    MaxConsoleNotifier notifier;

    notifier.SendError(String("nobody listens")); // accepted, goes nowhere
    notifier.AddMaxConsoleListener(nullptr);
    notifier.RemoveMaxConsoleListener(nullptr);
    notifier.RemoveMaxConsoleListener(&a); // absent
    EXPECT_EQ(notifier.GetNumListeners(), 0u);

    notifier.AddMaxConsoleListener(&a);
    // The second registration must leave the count at 1; otherwise the single removal below would
    // leave A still listening.
    notifier.AddMaxConsoleListener(&a); // not twice
    EXPECT_EQ(notifier.GetNumListeners(), 1u);
    notifier.RemoveMaxConsoleListener(&a); // once is enough
    EXPECT_EQ(notifier.GetNumListeners(), 0u);
    notifier.SendMessage(String("x"));
    EXPECT_TRUE(log.empty());

    notifier.AddMaxConsoleListener(&a);
    notifier.AddMaxConsoleListener(&b);
    notifier.AddMaxConsoleListener(&c);
    // Removing from the middle shows that the neighbours stay registered and keep their order, A
    // before C.
    notifier.RemoveMaxConsoleListener(&b);
    notifier.SendMessage(String("y"));
    std::vector<Entry> const expected = {{"A", &notifier, 0, "y"}, {"C", &notifier, 0, "y"}};
    EXPECT_EQ(log, expected);

    // Two notifiers route independently, each naming itself as the sender.
    log.clear();
    MaxConsoleNotifier other;
    // B was removed from the first notifier but can still register here: a listener holds no link
    // to a notifier.
    other.AddMaxConsoleListener(&b);
    other.SendWarning(String("z"));
    EXPECT_EQ(log, (std::vector<Entry>{{"B", &other, 1, "z"}}));
}

// SendText joins its pieces into one line, cut at kTextBytes, and hands it to PostText: a plain
// listener receives it through Post, one that overrides PostText receives the text itself.
TEST(MaxConsoleNotifier, SendTextJoinsThePiecesAndCutsTheLine)
{
    std::vector<Entry> log;
    RecordingListener plain("plain", log);
    struct TextListener : RecordingListener
    {
        using RecordingListener::RecordingListener;
        void PostText(MaxConsoleNotifier const&, MaxConsoleNotifier::Notification const& kind,
                      std::string_view text) override
        {
            // The view ends with the call, so the text is copied here. Post is not called for this
            // listener, and therefore the shared log holds entries from "plain" alone.
            texts.emplace_back(std::to_string(kind.kind) + " " + std::string(text));
        }
        std::vector<std::string> texts;
    } keeper("keeper", log);
    MaxConsoleNotifier notifier;
    notifier.AddMaxConsoleListener(&plain);
    notifier.AddMaxConsoleListener(&keeper);

    notifier.SendText({MaxConsoleNotifier::Notification::kError}, {"panning type : ", "no such type"});
    // Together with the 5 bytes of "cut: " this makes 3005 bytes, well over the limit, so the cut
    // falls inside the second piece.
    std::string const longText(3000, 'x');
    notifier.SendText({MaxConsoleNotifier::Notification::kWarning}, {"cut: ", longText});

    // The prefix takes 5 of the 1023 bytes, which leaves 1018 for the x's.
    std::string const cut = "cut: " + std::string(MaxConsoleNotifier::kTextBytes - 5, 'x');
    std::vector<Entry> const expected = {{"plain", &notifier, 2, "panning type : no such type"},
                                         {"plain", &notifier, 1, cut}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(keeper.texts, (std::vector<std::string>{"2 panning type : no such type", "1 " + cut}));
}
