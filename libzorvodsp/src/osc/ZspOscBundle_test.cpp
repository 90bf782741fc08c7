/*
 * Checks bundles through their text form, argument types and time tags, mostly on one shared
 * nested example. The helpers turn text into messages and messages into standard strings, so that
 * a failed comparison shows readable values. The bundle tests cover ownership, flattening,
 * parsing, one-value messages and address prefixes. The last two tests hand bundles through a
 * locked queue, one of them with a second thread that holds the lock at a known moment.
 */
#include "osc/ZspOscBundle.h"

#include "memory/ZspAllocationCounter.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscAddressMap.h"
#include "osc/ZspOscTestSupport.h"
#include "osc/ZspThreadSafeOscBundle.h"
#include "utils/ZspColors.h"
#include "geometry/ZspQuaternion.h"

#include "OsServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using zsp::OscAddress;
using zsp::OscAddressPattern;
using zsp::OscBundle;
using zsp::OscMessage;
using zsp::String;
using zsp::StringArray;
using zsp::testing::CatchException;

namespace
{

OscMessage BundleMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

// Converts to standard strings so that whole lists can be compared in one EXPECT_EQ and are
// printed on failure.
std::vector<std::string> Lines(StringArray const& array)
{
    std::vector<std::string> lines;
    for (String const& s : array)
        lines.push_back(s.GetStdString());
    return lines;
}

using Lines_t = std::vector<std::string>;

// "i:1 f:2" - argument types and texts of one message.
std::string Describe(OscMessage const& message)
{
    std::string text;
    // The space goes in front of every argument but the first, so there is none at the end, and a
    // message without arguments gives an empty text.
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
        text.append(i > 0 ? " " : "")
            .append(1, message.GetArgument(i).GetType())
            .append(":")
            .append(message.GetArgument(i).ToString().GetStdString());
    return text;
}

// The bundle of the examples: /1, then a bundle of /2 and of a bundle of /3, then /4.
OscBundle Nested()
{
    OscBundle innermost(BundleMessage("/3"));
    OscBundle inner(BundleMessage("/2"));
    inner.AddBundle(innermost);
    // Must be set before inner is moved into outer, because the tag travels with the move. The
    // innermost bundle keeps the default tag 1, which leaves three different tags in the example.
    inner.SetTimeTag(77);
    OscBundle outer(BundleMessage("/1"));
    outer.AddBundle(std::move(inner));
    outer.Add(BundleMessage("/4"));
    outer.SetTimeTag(99);
    return outer;
}

} // namespace

TEST(OscBundle, ElementsAndCopies)
{
    OscBundle empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsNotEmpty());
    EXPECT_EQ(empty.GetTimeTag(), 1u);

    OscBundle const nested = Nested();
    ASSERT_EQ(nested.Size(), 3u);
    EXPECT_NE(nested[0].GetMessage(), nullptr);
    EXPECT_EQ(nested[0].GetBundle(), nullptr);
    ASSERT_NE(nested[1].GetBundle(), nullptr);
    EXPECT_EQ(nested[1].GetBundle()->GetTimeTag(), 77u); // taken over from the expiring bundle

    OscBundle copy(nested);
    EXPECT_EQ(copy.GetTimeTag(), 99u);
    // Different addresses show that the nested bundle was cloned, not shared, so clearing the copy
    // below cannot reach the original.
    EXPECT_NE(copy[1].GetBundle(), nested[1].GetBundle());
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetTimeTag(), 99u);
    // The ", " separates the three top-level entries only; the nested bundle is one entry with its
    // own line break.
    EXPECT_EQ(nested.ToString(", "), "/1, /2\n/3, /4");
}

TEST(OscBundle, GuiValueMessagesAndRemovalByAddress)
{
    OscBundle bundle;
    bundle.AddNewMessage(OscAddressPattern("/gain"), 0.25f);
    bundle.AddNewMessage(OscAddressPattern("/color"), zsp::ColorRGBA(1.f, 0.5f, 0.f, 0.75f));
    bundle.AddNewMessage(String("/area/1/color"), zsp::ColorRGBA(zsp::Colors::blue));
    bundle.AddNewMessage("/area/2/color", zsp::ColorRGBA(0.f, 0.f, 0.f, 0.f));
    bundle.AddNewMessage(OscAddressPattern("/listener/quaternion"), zsp::Quaternion{0.1, 0.2, 0.3, 0.9});
    EXPECT_EQ(bundle.ToString(String("\n")), String("/gain 0.25\n/color 1 0.5 0 0.75\n/area/1/color 0 0 1 1\n"
                                                   "/area/2/color 0 0 0 0\n/listener/quaternion 0.1 0.2 0.3 0.9"));
    // A double argument is stored as a 32-bit float, so the value to compare with is 0.1f; the
    // double 0.1 would not be equal.
    OscMessage const narrowed(OscAddressPattern("/x"), 0.1);
    ASSERT_EQ(narrowed.GetNumArguments(), 1u);
    EXPECT_EQ(narrowed.GetArgument(0).GetType(), 'f');
    EXPECT_EQ(narrowed.GetArgument(0).GetFloat32(), 0.1f);

    OscBundle mixed;
    mixed.Add(BundleMessage("/freq/min 20"));
    mixed.Add(BundleMessage("/gain 3"));
    mixed.Add(BundleMessage("/freq/min 30"));
    mixed.AddBundle(OscBundle(BundleMessage("/freq/min 40")));
    // Here the wildcard is in the stored message, and the address given to the removal is
    // concrete. Elements 4, 2 and 0 are removed, while the /freq/min 40 inside the nested bundle
    // at index 3 stays because only top-level messages are examined.
    mixed.Add(BundleMessage("/freq/* 50"));
    EXPECT_EQ(mixed.RemoveMessageIfPatternMatches(String("/freq/min")), 3u); // the pattern's wildcards apply
    EXPECT_EQ(mixed.ToString(String("|")), String("/gain 3|/freq/min 40"));
    EXPECT_EQ(mixed.RemoveMessageIfPatternMatches(String("/nothing")), 0u);
}

TEST(OscBundle, Flattening)
{
    OscBundle const nested = Nested();
    OscBundle const flat = nested.Flattened();
    EXPECT_EQ(Lines(flat.ToStringArray()), (Lines_t{"/1", "/2", "/3", "/4"}));
    // Neither the outer tag 99 nor the inner 77 survives, because the messages were collected in a
    // new bundle.
    EXPECT_EQ(flat.GetTimeTag(), 1u);
    for (OscBundle::Element const& element : flat)
        EXPECT_NE(element.GetMessage(), nullptr);

    OscBundle plain(BundleMessage("/a 1"));
    // With nothing nested, Flattened returns a plain copy, so this tag is kept.
    plain.SetTimeTag(5);
    OscBundle const plainCopy = plain.Flattened();
    EXPECT_EQ(plainCopy.GetTimeTag(), 5u);
    EXPECT_EQ(plainCopy.ToString(", "), "/a 1");

    OscBundle target(BundleMessage("/0"));
    target.AddFlattening(nested);
    target.AddFlattening(Nested()); // from an expiring bundle
    // The size goes from 1 to 5 to 9 with the two calls above, and appending the bundle to itself
    // doubles that to 18. The expected text is the same nine messages twice in order.
    target.AddFlattening(target);   // from itself
    EXPECT_EQ(target.Size(), 18u);
    EXPECT_EQ(target.ToString(""), "/0/1/2/3/4/1/2/3/4/0/1/2/3/4/1/2/3/4");
}

TEST(OscBundle, TextForm)
{
    OscBundle bundle(BundleMessage("/a 1"));
    OscBundle inner(BundleMessage("/b"));
    inner.Add(BundleMessage("/c \"x\""));
    bundle.AddBundle(inner);
    // Two elements give two entries, although the second one holds two lines.
    EXPECT_EQ(Lines(bundle.ToStringArray()), (Lines_t{"/a 1", "/b\n/c \"x\""}));

    OscBundle two(BundleMessage("/a 1"));
    two.Add(BundleMessage("/b"));
    EXPECT_EQ(two.ToString(", "), "/a 1, /b");
    EXPECT_EQ(OscBundle().ToString(", "), "");

    two.CopyToClipboard(String("\n"));
    EXPECT_EQ(osservices::GetClipboardText(), "/a 1\n/b");
}

TEST(OscBundle, CreateFromText)
{
    OscBundle const bundle = OscBundle::CreateFromText(StringArray{"/a 1;", "", "  ", "/b 2,"});
    EXPECT_EQ(Lines(bundle.ToStringArray()), (Lines_t{"/a 1", "/b 2"}));
    EXPECT_EQ(bundle.GetTimeTag(), 1u);

    // Only the last ';' is dropped. The other one stays attached to the 1, which makes the
    // argument a string instead of a number.
    OscBundle const twice = OscBundle::CreateFromText(StringArray{"/a 1;;"});
    ASSERT_EQ(twice.Size(), 1u);
    EXPECT_EQ(Describe(*twice[0].GetMessage()), "s:\"1;\"");

    // The text of a nested bundle reads back flat.
    OscBundle const nested = Nested();
    // Splitting at line feeds separates the nested bundle's lines from one another as well, so the
    // structure is lost but the messages and their order are kept.
    EXPECT_EQ(OscBundle::CreateFromText(StringArray::SplitString(nested.ToString(String::NewLine()), '\n', false))
                  .ToString(", "),
              "/1, /2, /3, /4");

    // Despite the variable's name, this call is expected to succeed.
    auto const refused = CatchException([] { OscBundle::CreateFromText(StringArray{"/a 1", "/b b,c"}); });
    EXPECT_FALSE(refused.thrown); // 'b,c' is an argument, not part of the address
    // The valid first line does not help: the exception leaves CreateFromText and no partial
    // bundle is returned.
    auto const bad = CatchException([] { OscBundle::CreateFromText(StringArray{"/a 1", "/b,c 1"}); });
    EXPECT_EQ(bad.text, "OSC format error: anormal ','");
}

TEST(OscBundle, OneValueMessages)
{
    using Milliseconds = OscBundle::Milliseconds;
    OscBundle bundle;
    bundle.AddNewMessage("/x", Milliseconds(250.0));
    // Integers go out as signed 32-bit 'i', so a value above 2147483647 wraps: 4000000000 -
    // 4294967296 = -294967296.
    bundle.AddNewMessage("/u", 4000000000u);
    bundle.AddNewMessage("/i", -3);
    bundle.AddNewMessage("/d", 0.1);
    // An empty text still appends an argument, seen as s:"" in the expected list, so the message
    // does not end up without one.
    bundle.AddNewMessage("/s", String());
    bundle.AddNewMessage("/b", true);
    bundle.AddNewMessage("/q", zsp::Quaternion::Identity());
    bundle.AddNewMessage("/v", zsp::Vector<double>{1.0, 2.5});
    bundle.AddNewMessage(String("/f"), 0.25f);
    bundle.AddNewMessage(String("/t"), false);
    // A pattern object bypasses the address lookup, which is how the brackets get through as
    // wildcards.
    bundle.AddNewMessage(OscAddressPattern("/p/[1-3]"), 2.0);
    // Shared addresses go through the AddNewMessage template that takes an OscAddress, which wraps
    // them in a pattern without a text lookup.
    bundle.AddNewMessage(zsp::CommonPatterns::mute(), true);
    bundle.AddNewMessage(zsp::CommonPatterns::ypr(), zsp::Quaternion(0.5, 0.25, 0.125, 1.0));
    bundle.addNewMessage(OscAddress("/m"), Milliseconds(1.5));

    // One line per call above, in the same order; the indexed checks below depend on it, with /d
    // at 3 and /p/[1-3] at 10.
    Lines_t const expected{"/x f:250",
                           "/u i:-294967296",
                           "/i i:-3",
                           "/d f:0.1",
                           "/s s:\"\"",
                           "/b T:true",
                           "/q f:0 f:0 f:0 f:1",
                           "/v f:1 f:2.5",
                           "/f f:0.25",
                           "/t F:false",
                           "/p/[1-3] f:2",
                           "/mute T:true",
                           "/ypr f:0.5 f:0.25 f:0.125 f:1",
                           "/m f:1.5"};
    Lines_t described;
    for (OscBundle::Element const& element : bundle)
        described.push_back(element.GetMessage()->GetPattern().ToString().GetStdString() + " " +
                            Describe(*element.GetMessage()));
    EXPECT_EQ(described, expected);
    EXPECT_EQ(bundle[3].GetMessage()->GetArgument(0).GetFloat32(), 0.1f);
    EXPECT_TRUE(bundle[10].GetMessage()->GetPattern().HasWildcards());
    EXPECT_NE(zsp::OscAddressMap::GetGlobalSymbols().Find("/x"), nullptr); // looked up once, kept

    // The lookup throws before a message is built, so the bundle must still hold its 14 messages
    // afterwards.
    auto const thrown = CatchException([&] { bundle.AddNewMessage("/bad address", 1.0); });
    EXPECT_EQ(thrown.text, "OSC format error: Character \" \" not allowed in address pattern \"/bad address\"");
    EXPECT_EQ(bundle.Size(), expected.size());
}

TEST(OscBundle, PrefixingEveryMessage)
{
    OscBundle bundle(BundleMessage("/xyz 1 2 3"));
    bundle.AddBundle(OscBundle(BundleMessage("/aed")));
    OscBundle const prefixed = bundle.WithPatternPrepended(String("/source/1"));
    EXPECT_EQ(prefixed.ToString(", "), "/source/1/xyz 1 2 3, /source/1/aed");
    // The prefixed bundle is a separate deep copy, so the source keeps its patterns, also in the
    // nested bundle.
    EXPECT_EQ(bundle.ToString(", "), "/xyz 1 2 3, /aed");
    EXPECT_TRUE(prefixed[0].GetMessage()->PatternMatches("/source/1/xyz"));

    // The root as a prefix must not add a second slash or change anything else.
    bundle.PrependPattern(OscAddress("/"));
    EXPECT_EQ(bundle.ToString(", "), "/xyz 1 2 3, /aed");
    bundle.PrependPattern(OscAddress("/speaker/2"));
    EXPECT_EQ(bundle.ToString(", "), "/speaker/2/xyz 1 2 3, /speaker/2/aed");

    auto const thrown = CatchException([&] { bundle.WithPatternPrepended(String("/a?")); });
    EXPECT_EQ(thrown.text, "OSC format error: Character \"?\" not allowed in address pattern \"/a?\"");
}

TEST(ThreadSafeOscBundle, AppendAndTake)
{
    zsp::ThreadSafeOscBundle queue;
    OscBundle three(BundleMessage("/a"));
    three.Add(BundleMessage("/b"));
    three.Add(BundleMessage("/c"));
    queue.Add(BundleMessage("/first 1"));
    // Passed as an lvalue and needed again on the next line, so the queue must not empty it.
    queue.add(three);
    queue.add<OscBundle const>(three);

    // Starts with old content to show that taking replaces what the target holds instead of
    // appending to it.
    OscBundle taken(BundleMessage("/stale"));
    queue.TakeContent(taken);
    // One message and two nested bundles make three elements; flattened, they would be seven.
    ASSERT_EQ(taken.Size(), 3u); // the bundles stay nested
    EXPECT_NE(taken[1].GetBundle(), nullptr);
    EXPECT_EQ(taken.ToString(", "), "/first 1, /a\n/b\n/c, /a\n/b\n/c");
    EXPECT_EQ(taken.GetTimeTag(), 1u);
    EXPECT_TRUE(queue.IsEmpty());

    // Taking from an empty queue also succeeds and leaves the target empty, so nothing from the
    // previous round is seen twice.
    queue.TakeContent(taken);
    EXPECT_TRUE(taken.IsEmpty());
}

// The audio thread tries the lock: a busy lock leaves the content for the next block, and
// taking the content out allocates nothing.
TEST(ThreadSafeOscBundle, TryTakeOnTheAudioThread)
{
    zsp::ThreadSafeOscBundle queue;
    queue.Add(BundleMessage("/gain 0.5"));
    OscBundle pending;
    // Room is reserved before the counted section below, so that growing this vector cannot be
    // what allocates there.
    pending.Reserve(8);

    // Sequences the two threads without sleeping: 1 means that the sender holds the lock, 2 that
    // it may let go. The sender's lock lasts until its lambda returns.
    std::atomic<int> stage{0};
    std::thread sender([&] {
        zsp::ScopedLock const lock(queue.GetLock());
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    // This and the next check are EXPECT, not ASSERT: a fatal failure would return here with the
    // thread still joinable, and its destructor would then terminate the program.
    EXPECT_FALSE(queue.TryTakeContent(pending));
    EXPECT_TRUE(pending.IsEmpty());
    stage.store(2);
    // After the join the lock is certainly free, so the next attempt cannot fail because of the
    // sender.
    sender.join();

    {
        // The inner scope limits the counter to the take itself, since the ToString call further
        // down may allocate.
        zsp::testing::AllocationCounter const counter;
        EXPECT_TRUE(queue.TryTakeContent(pending));
        EXPECT_EQ(counter.GetCount(), 0u);
    }
    ASSERT_EQ(pending.Size(), 1u);
    EXPECT_EQ(pending.ToString(""), "/gain 0.5");
    EXPECT_TRUE(queue.IsEmpty());
}
