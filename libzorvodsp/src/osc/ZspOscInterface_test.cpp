#include "osc/ZspOscInterface.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "osc/ZspOscAddressMap.h"
#include "osc/ZspOscInterfaceTestSupport.h"
#include "osc/ZspOscLimits.h"
#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using zsp::MessageFlag;
using zsp::OscAddress;
using zsp::OscBundle;
using zsp::OscInterface;
using zsp::OscMessage;
using zsp::String;
using zsp::testing::CatchException;
using zsp::testing::ConsoleRecorder;

namespace
{

// Turns one line of text into a message: "/ok 1" becomes the address "/ok" with the argument 1.
OscMessage InterfaceMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

// Kinds as ConsoleRecorder stores them in the first half of a post. The expected posts below
// compare these numbers, so they must agree with the notifier's own kinds.
constexpr int kMessage = 0;
constexpr int kWarning = 1;
constexpr int kError = 2;

// Handles "/ok" and "/channel/..." (four channels), refuses "/no", and throws for "/throw",
// "/warn" and "/empty"; records every message it is offered with its flag. The common
// vocabulary comes first, as in every object.
class Recorder : public OscInterface
{
public:
    // The answer has three forms: true for handled, false for an address it does not know, and an
    // exception for a known address with a bad value. The tests tell them apart by what reaches
    // the console.
    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override
    {
        // Common messages return here and are not recorded. One under "/set" comes back into this
        // method without its prefix, so it is recorded in its stripped form.
        if (ProcessCommonMessage(message, flag))
            return true;
        // Recorded before any outcome is decided, so refused and throwing messages appear in the
        // list too. The " [silent]" suffix lets a plain text comparison check the flag as well.
        received.push_back(message.ToString().GetStdString() + (flag.IsSilent() ? " [silent]" : ""));
        if (onMessage)
            onMessage(message);
        if (message.PatternMatches("/throw"))
            throw zsp::Exception(String("bad value"), ZSP_HERE);
        // This exception type must be posted as a warning, whereas the plain Exception above is
        // posted as an error.
        if (message.PatternMatches("/warn"))
            throw zsp::exceptions::ExceptionalWarning(String("odd value"), ZSP_HERE);
        // An exception from outside the library, with no text: its console line must end after the
        // quoted message, without a "Reason" part.
        if (message.PatternMatches("/empty"))
            throw std::runtime_error("");
        if (message.GetPattern().StartsWith(OscAddress("/channel")))
        {
            // An invalid index leaves by exception, so the true below is reached just for indexes
            // the check accepts. With four channels "/channel/4/gain 1" is handled and
            // "/channel/5/gain 1" throws.
            detectIndexError(message, OscAddress("/channel"), channels);
            return true;
        }
        return message.PatternMatches("/ok") || message.PatternMatches("/source/1/xyz") ||
               message.PatternMatches("/x");
    }

    // One message plus a nested bundle, so that "/post/state" has something to flatten: the nested
    // message must come out as a line of its own.
    OscBundle GetCurrentStateAsOscBundle() const override
    {
        OscBundle state(InterfaceMessage("/ok 1"));
        OscBundle nested(InterfaceMessage("/source/1/xyz 1 2 3"));
        state.AddBundle(nested);
        return state;
    }

    using OscInterface::getQueue;
    using OscInterface::processBundle;

    // Offered messages in the order of arrival, as text. Tests clear it between their stages.
    std::vector<std::string> received;
    // Optional hook, called after the message is recorded and before it is answered. Tests use it
    // to act on the object from inside a running handler.
    std::function<void(OscMessage const&)> onMessage;
    // Upper bound for "/channel" indexes, which count from 1.
    unsigned int channels = 4;
};

using Texts = std::vector<std::string>;

} // namespace

TEST(OscInterface, BundleDispatchVisitsEveryElementAndReportsFailures)
{
    // Kept for the whole scope. A second capture would end this one, so no helper that captures
    // the log itself may be called while it lives.
    zsp::testing::ConsoleLogCapture const log;
    Recorder object;
    // Declared after the object, hence destroyed before it: the recorder must deregister while the
    // notifier still exists.
    ConsoleRecorder console(object);

    // The refused element stands in the middle and the throwing one after it. That "/throw" is
    // still offered shows that a failure does not stop the bundle; it just makes the final result
    // false.
    OscBundle bundle(InterfaceMessage("/ok"));
    bundle.Add(InterfaceMessage("/no 1"));
    bundle.Add(InterfaceMessage("/throw"));
    EXPECT_FALSE(object.ProcessMessageOrBundle(bundle, MessageFlag::kNotify));
    EXPECT_EQ(object.received, (Texts{"/ok", "/no 1", "/throw"}));
    std::vector<ConsoleRecorder::Post_t> const expected = {
        {kError, "when processing \"/no 1\". Reason: unknown address"},
        {kError, "when processing \"/throw\". Reason: bad value"},
    };
    EXPECT_EQ(console.posts, expected);

    // Warnings, empty reasons, nested bundles; a bundle whose elements all pass is true.
    object.received.clear();
    console.Clear();
    // The inner bundle sits between two plain messages, so the expected order "/ok", "/warn 2",
    // "/empty", "/ok 3" shows that a nested bundle is run in its place and that its failures do
    // not stop the outer one.
    OscBundle inner(InterfaceMessage("/warn 2"));
    inner.Add(InterfaceMessage("/empty"));
    OscBundle outer(InterfaceMessage("/ok"));
    outer.AddBundle(inner);
    outer.Add(InterfaceMessage("/ok 3"));
    EXPECT_FALSE(object.ProcessMessageOrBundle(outer, MessageFlag::kNotify));
    EXPECT_EQ(object.received, (Texts{"/ok", "/warn 2", "/empty", "/ok 3"}));
    std::vector<ConsoleRecorder::Post_t> const expectedNested = {
        {kWarning, "when processing \"/warn 2\". Reason: odd value"},
        {kError, "when processing \"/empty\""},
    };
    EXPECT_EQ(console.posts, expectedNested);

    console.Clear();
    OscBundle good(InterfaceMessage("/ok"));
    good.AddBundle(OscBundle(InterfaceMessage("/ok 2")));
    EXPECT_TRUE(object.ProcessMessageOrBundle(good, MessageFlag::kNotify));
    // An empty bundle has no element that could fail, so it counts as success.
    EXPECT_TRUE(object.ProcessMessageOrBundle(OscBundle(), MessageFlag::kNotify));
    EXPECT_TRUE(console.posts.empty());
}

TEST(OscInterface, SingleMessages)
{
    zsp::testing::ConsoleLogCapture const log;
    Recorder object;
    ConsoleRecorder console(object);
    EXPECT_TRUE(object.ProcessMessageOrBundle(InterfaceMessage("/ok"), MessageFlag::kNotify));
    EXPECT_FALSE(object.ProcessMessageOrBundle(InterfaceMessage("/no \"text\""), MessageFlag::kNotify));
    // Quotes inside the message are not escaped in the console line, hence the doubled quote at
    // the end of the quoted part.
    EXPECT_EQ(console.Texts(), (Texts{"when processing \"/no \"text\"\". Reason: unknown address"}));
    // A single message's exception goes to the caller (the host wrapper reports it).
    EXPECT_THROW(object.ProcessMessageOrBundle(InterfaceMessage("/throw"), MessageFlag::kNotify), zsp::Exception);
    // Still the one post from "/no": the exception that went to the caller left no line on the
    // console.
    EXPECT_EQ(console.posts.size(), 1u);
}

TEST(OscInterface, IndexErrors)
{
    struct Case
    {
        char const* message;
        unsigned int count;
        char const* error; // empty: passes
    };
    // Numbers are valid from 1 to count, so 4 of 4 passes while 0, -2 and 5 fail, and with a count
    // of 0 even 1 fails. "*" and "?" can only fail when there are no elements at all, and then
    // with a different text. The word "channel" in the texts comes from the address passed to the
    // check.
    Case const cases[] = {
        {"/channel/5/gain 1", 4, "invalid channel index \"5\" ?"},
        {"/channel/0/gain 1", 4, "invalid channel index \"0\" ?"},
        {"/channel/-2/gain 1", 4, "invalid channel index \"-2\" ?"},
        {"/channel/4/gain 1", 4, ""},
        {"/channel/1", 4, ""},
        {"/channel/1", 0, "invalid channel index \"1\" ?"},
        {"/channel/*/gain 1", 0, "there is no channel"},
        {"/channel/?/gain 1", 0, "there is no channel"},
        {"/channel/*/gain 1", 4, ""},
        {"/channel/* 1", 0, ""},         // no part after the index
        {"/channel/[1-9]/gain 1", 0, ""}, // a range raises nothing
        {"/channel/all/gain 1", 4, ""},
        {"/channel", 0, ""},
    };
    for (Case const& c : cases)
    {
        // CatchException is used before the log capture further down begins. After that point
        // CatchExceptionInCapture would be the one to call.
        auto const thrown = CatchException(
            [&] { OscInterface::DetectIndexError(InterfaceMessage(c.message), OscAddress("/channel"), c.count); });
        // A case that passes leaves the text empty, so one comparison covers both outcomes.
        EXPECT_EQ(thrown.text, c.error) << c.message << " / " << c.count;
        if (thrown.thrown)
        {
            EXPECT_EQ(thrown.file, "ZspOscInterface") << c.message;
        }
    }

    // Reported through the dispatch like any failure.
    zsp::testing::ConsoleLogCapture const log;
    Recorder object;
    ConsoleRecorder console(object);
    // Here the bound comes from Recorder::channels, which is 4, so index 5 throws inside the
    // handler and the bundle dispatch posts the reason.
    EXPECT_FALSE(object.ProcessMessageOrBundle(OscBundle(InterfaceMessage("/channel/5/gain 0.5")), MessageFlag::kNotify));
    EXPECT_EQ(console.Texts(), (Texts{"when processing \"/channel/5/gain 0.5\". Reason: invalid channel index \"5\" ?"}));
}

TEST(OscInterface, IndexErrorsAgainstTheElementsNumbers)
{
    struct Case
    {
        char const* message;
        std::vector<unsigned int> valid;
        char const* error; // empty: passes
    };
    // This form of the check takes the list of existing numbers instead of a count. With {2, 7,
    // 9}, index 7 passes although there are three elements, and index 1 fails although it is not
    // above three. An empty list acts like a count of 0 for wildcards.
    Case const cases[] = {
        {"/source/*/xyz 1 2 3", {}, "there is no source"},
        {"/source/?/xyz 1 2 3", {}, "there is no source"},
        {"/source/* 1", {}, ""},
        {"/source/5/xyz 1 2 3", {1, 2, 3}, "invalid source index \"5\" ?"},
        {"/source/2/gain 1", {1, 2, 3}, ""},
        {"/source/all/gain 1", {1, 2, 3}, ""},
        {"/source/7/gain 1", {2, 7, 9}, ""}, // the elements' own numbers, not 1..count
        {"/source/1/gain 1", {2, 7, 9}, "invalid source index \"1\" ?"},
        {"/source", {}, ""},
    };
    Recorder object;
    for (Case const& c : cases)
    {
        zsp::Vector<unsigned int> valid;
        for (unsigned int v : c.valid)
            valid.PushBack(v);
        auto const thrown =
            CatchException([&] { object.detectIndexError(InterfaceMessage(c.message), OscAddress("/source"), valid); });
        EXPECT_EQ(thrown.text, c.error) << c.message;
    }
}

TEST(OscInterface, QueueRunsInOrderOutsideTheLock)
{
    Recorder object;
    // Running an empty queue succeeds and calls no handler.
    EXPECT_TRUE(object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false));
    EXPECT_TRUE(object.received.empty());

    // A message, a bundle of two and another message: the bundle must keep its place and its inner
    // order, giving 1, 2, 3, 4.
    object.AddToQueue(InterfaceMessage("/ok 1"));
    OscBundle bundle(InterfaceMessage("/ok 2"));
    bundle.Add(InterfaceMessage("/ok 3"));
    object.AddToQueue(bundle);
    object.AddToQueue(InterfaceMessage("/ok 4"));
    EXPECT_TRUE(object.HasMessagesInQueue());

    // A handler that queues a message: it waits for the next run, and the lock is free while
    // handlers run (another thread can append at once).
    bool appended = false;
    object.onMessage = [&](OscMessage const& message) {
        // "/ok 2" is the first element of the queued bundle, so the hook fires in the middle of a
        // run, with "/ok 3" and "/ok 4" still to come.
        if (message.ToString() == "/ok 2")
        {
            object.AddToQueue(InterfaceMessage("/ok 5"));
            // The join waits inside the handler. If the run held the queue's lock while calling
            // handlers, the sender could not append and the test would hang here instead of
            // failing.
            std::thread sender([&] { object.AddToQueue(InterfaceMessage("/ok 6")); });
            sender.join();
            appended = true;
            // A run started from inside a run returns true without handling anything. Otherwise
            // "/ok 5" and "/ok 6" would show up ahead of "/ok 3" in the list below.
            EXPECT_TRUE(object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, true)); // not now
        }
    };
    EXPECT_TRUE(object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false));
    EXPECT_TRUE(appended);
    // The run handles what was pending when it began. Messages 5 and 6, appended meanwhile, stay
    // for the next run.
    EXPECT_EQ(object.received, (Texts{"/ok 1", "/ok 2", "/ok 3", "/ok 4"}));
    object.onMessage = nullptr;
    EXPECT_TRUE(object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, true));
    EXPECT_EQ(object.received, (Texts{"/ok 1", "/ok 2", "/ok 3", "/ok 4", "/ok 5", "/ok 6"}));
    EXPECT_FALSE(object.HasMessagesInQueue());

    // The queue's result: false when an element was not handled.
    zsp::testing::ConsoleLogCapture const log;
    ConsoleRecorder console(object);
    object.AddToQueue(InterfaceMessage("/no"));
    EXPECT_FALSE(object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false));
    EXPECT_EQ(console.Texts(), (Texts{"when processing \"/no\". Reason: unknown address"}));
}

TEST(OscInterface, BusyLockLeavesTheQueueForTheNextRun)
{
    Recorder object;
    object.AddToQueue(InterfaceMessage("/ok 1"));
    // A handshake between the threads: locked tells the test that the lock is held, release tells
    // the sender to let it go.
    std::atomic<bool> locked{false}, release{false};
    std::thread sender([&] {
        // Takes the queue's own lock, in another thread, so that the run below meets a lock held
        // by someone else.
        std::lock_guard<zsp::CriticalSection> const lock(object.getQueue().GetLock());
        locked = true;
        while (!release)
            std::this_thread::yield();
    });
    // Without this wait the run could come before the sender has the lock, and would then process
    // the message.
    while (!locked)
        std::this_thread::yield();
    // The run must return while the lock is still held, since release is set only afterwards;
    // waiting for the lock would block forever. True here means that nothing failed, not that the
    // queue was run.
    EXPECT_TRUE(object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false));
    EXPECT_TRUE(object.received.empty());
    release = true;
    // Joining first guarantees that the lock is free, so the second run finds the message still
    // queued.
    sender.join();
    EXPECT_TRUE(object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false));
    EXPECT_EQ(object.received, (Texts{"/ok 1"}));
}

TEST(OscInterface, CommonVocabulary)
{
    // The tests below call ProcessCommonMessage directly rather than through ProcessMessage, so
    // false means "not common" and anything in received must have come by way of "/set".
    Recorder object;
    ConsoleRecorder console(object);
    MessageFlag const notify(MessageFlag::kNotify);

    // "/post/state": the flattened state, one console line per message.
    EXPECT_TRUE(object.ProcessCommonMessage(InterfaceMessage("/post/state"), notify));
    EXPECT_EQ(console.Texts(), (Texts{"/ok 1", "/source/1/xyz 1 2 3"}));
    console.Clear();

    // "/post/doc": one line per entry of the object's documentation.
    EXPECT_TRUE(object.ProcessCommonMessage(InterfaceMessage("/post/doc"), notify));
    // An assertion that ends the test on failure, because the lines below index up to posts[15].
    ASSERT_EQ(console.posts.size(), 16u);
    EXPECT_EQ(console.posts[0].second, "/post/version : print the version in the Max Console");
    EXPECT_EQ(console.posts[4].second, "/preset/load [string] : load a preset from file (.txt, .osc, .coll)");
    EXPECT_EQ(console.posts[15].second, "/help/font/size [number] : set the font size of the help window");
    console.Clear();

    // "/post/version": taken, silent; the host wrapper prints the version.
    EXPECT_TRUE(object.ProcessCommonMessage(InterfaceMessage("/post/version"), notify));
    EXPECT_TRUE(console.posts.empty());

    // "/post/symbols": every key of the process-wide address map.
    zsp::OscAddressMap::GetGlobalSymbols()["/a/symbol/for/the/test"];
    EXPECT_TRUE(object.ProcessCommonMessage(InterfaceMessage("/post/symbols"), notify));
    // The map is shared by the whole process and may hold keys from elsewhere, so the count is
    // compared with the map itself and the key added above is searched for, not expected at a
    // fixed position.
    EXPECT_EQ(console.posts.size(), zsp::OscAddressMap::GetGlobalSymbols().Size());
    EXPECT_NE(std::find(console.posts.begin(), console.posts.end(),
                        ConsoleRecorder::Post_t{kMessage, "/a/symbol/for/the/test"}),
              console.posts.end());
    console.Clear();

    // Not common: arguments where none are expected, other addresses, the host's own.
    for (char const* line : {"/post/state 1", "/post/version 1", "/post/other", "/dump", "/status", "/help/open",
                             "/set", "/preset/load", "/preset/load 1", "/preset/load a b", "/preset/other x"})
        EXPECT_FALSE(object.ProcessCommonMessage(InterfaceMessage(line), notify)) << line;
    EXPECT_TRUE(console.posts.empty());
    // A message that is not common is left to the caller: the vocabulary neither posts a line nor
    // passes it to the handler. A bare "/set" is among them, as nothing would remain after
    // stripping.
    EXPECT_TRUE(object.received.empty());

    // "/set": the rest goes to the handler with kSilent, whatever flag came, and its result
    // is the answer; "/set" spelt out any number of times is stripped at once, a wildcard that
    // matches it once per pass through the vocabulary, 16 passes at most (no address recurses
    // until the stack runs out).
    EXPECT_TRUE(object.ProcessCommonMessage(InterfaceMessage("/set/source/1/xyz 1 2 3"), notify));
    // The handler does not know "/no", and its false becomes the answer.
    EXPECT_FALSE(object.ProcessCommonMessage(InterfaceMessage("/set/no"), notify));
    EXPECT_TRUE(object.ProcessCommonMessage(InterfaceMessage("/set/set/x 4"), notify));
    std::string sets, wildcards;
    // Stops with room left for the "/x" added below. With a limit of 100 bytes, for example, the
    // loop would end at 92 bytes, or 23 prefixes, and the full address would have 94.
    while (sets.size() + 8 < zsp::OscLimits::kMaximumAddressBytes) // as long as an address may be
        sets += "/set";
    // As many wildcard levels as are allowed, each costing one pass, so this is the longest such
    // address that still reaches "/x".
    for (unsigned int i = 0; i < OscInterface::kMaximumSetLevels; ++i)
        wildcards += "/s?t";
    EXPECT_TRUE(object.ProcessCommonMessage(InterfaceMessage((sets + "/x 5").c_str()), notify));
    EXPECT_TRUE(object.ProcessCommonMessage(InterfaceMessage((wildcards + "/x 6").c_str()), notify));
    EXPECT_EQ(object.received, (Texts{"/source/1/xyz 1 2 3 [silent]", "/no [silent]", "/x 4 [silent]",
                                      "/x 5 [silent]", "/x 6 [silent]"}));
    // One level more: the deepest level does not take it, and each level's handler then
    // refuses what it holds.
    object.received.clear();
    EXPECT_FALSE(object.ProcessCommonMessage(InterfaceMessage((wildcards + "/s?t/x 7").c_str()), notify));
    // Each allowed pass strips one level and offers the rest to the handler. The innermost call
    // keeps one "/s?t", refuses it and returns false, so the level above records and refuses its
    // own longer form, and so on outwards: one record per level.
    EXPECT_EQ(object.received.size(), OscInterface::kMaximumSetLevels);
}

// Which messages save or load a preset file: the decision of the common vocabulary, asked by
// everything that keeps file work off the audio thread.
TEST(OscInterface, PresetFileWork)
{
    using Work = OscInterface::PresetFileWork;
    struct Case
    {
        char const* line;
        Work work;
        unsigned long setPrefixes;
    };
    Case const cases[] = {
        {"/preset/load a.txt", Work::kLoad, 0},
        {"/preset/import a.txt", Work::kLoad, 0},
        {"/preset/recall a", Work::kLoad, 0},
        {"/preset/export a.coll", Work::kSave, 0},
        {"/preset/save a", Work::kSave, 0},
        {"/preset/store a", Work::kSave, 0},
        // Wildcards: the first address matched, the saving ones first.
        {"/preset/* a.osc", Work::kSave, 0},
        {"/preset/l*d a.txt", Work::kLoad, 0},
        {"/*/load a.txt", Work::kLoad, 0},
        // Under "/set", spelt out or matched by a wildcard.
        {"/set/preset/load a.txt", Work::kLoad, 1},
        {"/set/set/set/preset/save a", Work::kSave, 3},
        {"/s?t/preset/recall a", Work::kLoad, 1},
        {"/*/preset/load a.txt", Work::kLoad, 1},
        // Not a file: other arguments, other addresses.
        {"/preset/load", Work::kNone, 0},
        {"/preset/load 1", Work::kNone, 0},
        {"/preset/load a b", Work::kNone, 0},
        {"/preset/other a", Work::kNone, 0},
        {"/preset/load/more a", Work::kNone, 0},
        {"/set", Work::kNone, 0},
        {"/set/gain a", Work::kNone, 0},
        {"/source/1/preset/load a", Work::kNone, 0},
        {"/keymapping/load a.xml", Work::kNone, 0},
    };
    for (Case const& c : cases)
    {
        // A value that no case expects, so a correct count proves that the call wrote it.
        unsigned long prefixes = 99;
        EXPECT_EQ(OscInterface::GetPresetFileWork(InterfaceMessage(c.line), &prefixes), c.work) << c.line;
        // The number of prefixes is checked just for messages that do file work; for the others
        // the test sets no rule.
        if (c.work != Work::kNone)
        {
            EXPECT_EQ(prefixes, c.setPrefixes) << c.line;
        }
    }
}

TEST(OscInterface, Documentation)
{
    Recorder object;
    // With false the common entries are left out, and as Recorder adds none of its own, nothing
    // remains.
    EXPECT_TRUE(object.GetOscDocumentation(false).IsEmpty());
    zsp::OscDocumentation const doc = object.GetOscDocumentation(true);
    Texts patterns;
    for (String const& pattern : doc.GetAllPatterns())
        patterns.push_back(pattern.GetStdString());
    // The order matters: "/post/doc" prints the entries in this sequence, and the numbers given to
    // GetEntry below count from 0 in it, so "/dump" is entry 3.
    EXPECT_EQ(patterns, (Texts{"/post/version", "/post/doc", "/post/state", "/dump", "/preset/load", "/preset/export",
                               "/status", "/status/open", "/status/close", "/status/openorclose",
                               "/status/font/size", "/help", "/help/open", "/help/close", "/help/openorclose",
                               "/help/font/size"}));
    EXPECT_EQ(doc.GetEntry(9).ToString(),
              "/status/openorclose : open the status window if it was closed; close it if it was opened");
    EXPECT_EQ(doc.GetEntry(9).title, "open status window");
    EXPECT_EQ(doc.GetEntry(10).ToString(), "/status/font/size [number] : set the font size of the status window");
    EXPECT_EQ(doc.GetEntry(3).title, "dump current state");
    // Recorder does not override these two, so the values are the defaults of the base class.
    EXPECT_EQ(object.GetMaxMspDigest(), "");
    EXPECT_EQ(object.GetMaxMspCompleteDescription(), "<br/><br/>");
}

namespace
{

// Counts its living instances in a variable of the test, which makes it visible when the object
// deletes a searcher. The fixed answer, the same for any name, tells which searcher was asked.
class CountingSearcher : public zsp::FilePathSearcher
{
public:
    CountingSearcher(int& alive, char const* answer) : m_alive(alive), m_answer(answer) { ++m_alive; }
    ~CountingSearcher() override { --m_alive; }
    zsp::File SearchInPath(String const&) const override { return zsp::File(m_answer); }

private:
    int& m_alive;
    char const* m_answer;
};

// Keeps the size of each bundle it receives, so both the number of calls and their order can be
// compared.
class CountingObserver : public zsp::OscObserver
{
public:
    void OscStateChanged(OscBundle const& bundle) override { sizes.push_back(bundle.Size()); }
    std::vector<unsigned long> sizes;
};

} // namespace

TEST(OscInterface, SearcherAndObservers)
{
    // Declared outside the inner scope because the last searcher still writes to it when the
    // object is destroyed.
    int alive = 0;
    {
        Recorder object;
        // Without a searcher the path comes back as it was given.
        EXPECT_EQ(object.SearchInPath(String("/tmp/x.txt")).GetFullPathName(), "/tmp/x.txt");
        object.SetFilePathSearcher(new CountingSearcher(alive, "/a"));
        object.SetFilePathSearcher(new CountingSearcher(alive, "/b"));
        // The object owns its searcher: setting the second one deleted the first, so one of the
        // two is alive.
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(object.SearchInPath(String("x")).GetFullPathName(), "/b");

        EXPECT_FALSE(object.HasObserver());
        object.SendToObservers(OscBundle(InterfaceMessage("/ok")));
        CountingObserver first, second;
        object.AddOscObserver(&first);
        object.AddOscObserver(&second);
        // Registering the same observer again has no effect. The first observer gets one call for
        // the next bundle, not two, and a single removal is enough to silence it.
        object.AddOscObserver(&first);
        EXPECT_TRUE(object.HasObserver());
        object.SendToObservers(OscBundle(InterfaceMessage("/ok")));
        object.RemoveOscObserver(&first);
        // An empty bundle is still delivered, which gives the second observer its size of 0.
        object.SendToObservers(OscBundle());
        EXPECT_EQ(first.sizes, (std::vector<unsigned long>{1}));
        EXPECT_EQ(second.sizes, (std::vector<unsigned long>{1, 0}));
    }
    // Destroying the object deleted the searcher it held last.
    EXPECT_EQ(alive, 0);
}

namespace
{

// A policy whose answer the test can change at any time: the flag belongs to the test and is read
// anew at each question, so audio can "stop" after the policy has been handed over.
class Switch : public zsp::MessageQueueingPolicy
{
public:
    explicit Switch(std::atomic<bool>& on) : m_on(on) {}
    bool MustQueueMessages() const override { return m_on; }

private:
    std::atomic<bool>& m_on;
};

} // namespace

TEST(OscInterface, BundlesOfTheObjectFollowTheQueueingPolicy)
{
    Recorder object;
    OscBundle const preset(InterfaceMessage("/ok 10"));
    EXPECT_FALSE(object.MustQueueMessages());
    EXPECT_TRUE(object.ApplyBundle(preset, MessageFlag::kSilent)); // no policy: at once
    EXPECT_EQ(object.received, (Texts{"/ok 10 [silent]"}));
    object.received.clear();

    std::atomic<bool> audioRunning{true};
    object.SetMessageQueueingPolicy(new Switch(audioRunning));
    EXPECT_TRUE(object.MustQueueMessages());

    // Audio running: queued behind what is pending, run by the next queue run.
    object.AddToQueue(InterfaceMessage("/ok 1"));
    // True although nothing has run yet: for a queued bundle the result says nothing about how its
    // elements will fare.
    EXPECT_TRUE(object.ApplyBundle(preset, MessageFlag::kNotify));
    object.AddToQueue(InterfaceMessage("/ok 2"));
    EXPECT_TRUE(object.received.empty());
    object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false);
    EXPECT_EQ(object.received, (Texts{"/ok 1", "/ok 10", "/ok 2"}));
    object.received.clear();

    // A handler of the queue applying a bundle (a preset recalled by a queued message): at
    // once, before the elements that follow it.
    object.onMessage = [&](OscMessage const& message) {
        // The policy still asks for queueing here, yet the bundle runs inside the handler. Had it
        // been queued, the order would be 1, 2, 10. The preset's "/ok 10" also passes through this
        // hook but does not match, so it does not apply the preset again.
        if (message.ToString() == "/ok 1")
            object.ApplyBundle(preset, MessageFlag::kNotify);
    };
    object.AddToQueue(InterfaceMessage("/ok 1"));
    object.AddToQueue(InterfaceMessage("/ok 2"));
    object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false);
    EXPECT_EQ(object.received, (Texts{"/ok 1", "/ok 10", "/ok 2"}));
    object.received.clear();
    // The next stage queues "/ok 1" again, and with the hook in place that would apply the preset
    // a second time.
    object.onMessage = nullptr;

    // Audio stopped with messages left: they run first, then the bundle.
    object.AddToQueue(InterfaceMessage("/ok 1"));
    // Switched off after the message was queued, which leaves one behind that no audio run will
    // fetch.
    audioRunning = false;
    // ApplyBundle empties the queue itself before it runs the bundle; the test makes no queue run
    // here. Applying the bundle first would let the older "/ok 1" override newer state.
    EXPECT_TRUE(object.ApplyBundle(preset, MessageFlag::kNotify));
    EXPECT_EQ(object.received, (Texts{"/ok 1", "/ok 10"}));
    EXPECT_FALSE(object.HasMessagesInQueue());
}
