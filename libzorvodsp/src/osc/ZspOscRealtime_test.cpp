// The message path of the audio thread: numbered addresses resolved from the message's own index
// select what the address texts selected, and copying, trimming and queueing short messages
// neither allocate nor free once their texts have been seen.
#include "common/ZspExceptions.h"
#include "geometry/ZspPoint3.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscIndexMatching.h"
#include "osc/ZspOscInputStream.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"
#include "osc/ZspOscOutputStream.h"
#include "osc/ZspThreadSafeOscBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zsp::OscAddressPattern;
using zsp::OscMessage;
using zsp::String;

namespace
{

// Parsing builds a String from the literal, which may allocate, so the tests that count heap use
// make their messages before the counter starts or after its figure has been read.
OscMessage RealtimeMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

// The 1-based items that "/source/1", "/source/2", ... select by a prefix test: the rule the
// index reading must keep.
std::vector<unsigned long> ByAddressTexts(OscMessage const& message, unsigned long count)
{
    // Each item costs one built text and one prefix test, the plain but slow reading that the
    // index reading is measured against. The prefix is compared part by part, not character by
    // character: "/source/12/aed" has to select 12 and not also 1, although "/source/1" is a
    // leading piece of its text.
    std::vector<unsigned long> selected;
    for (unsigned long i = 1; i <= count; ++i)
        if (message.PatternStartsWith("/source/" + String(i)))
            selected.push_back(i);
    return selected;
}

std::vector<unsigned long> ByIndex(OscMessage const& message, unsigned long count)
{
    // The address part at position 1 is read as the index, with "source" at position 0. The
    // callback receives zero-based items, so 1 is added to make the list comparable with the
    // 1-based one of ByAddressTexts.
    std::vector<unsigned long> selected;
    zsp::OscIndexMatching::ForEachMatchingIndex(message.GetPattern(), 1, count,
                                                [&](unsigned long i) { selected.push_back(i + 1); });
    return selected;
}

// Every line is checked twice: against a list written out by hand, and against the prefix rule.
// The first fixes the meaning, the second shows that both readings share it, so a change to either
// one alone fails here.
TEST(OscIndexMatching, SelectsWhatTheAddressTextsSelect)
{
    struct Case
    {
        // An OSC address followed by its arguments. Only the address decides the selection; the
        // numbers after it just make the line a complete message.
        char const* line;
        std::vector<unsigned long> expected; // of 12 items
    };
    // A plain index selects an item only when its text is exactly the decimal text of that item:
    // "3" selects 3, while "03", "0", "-1" and "x" select nothing. The twenty-digit index is
    // larger than a 64-bit integer can hold and must select nothing instead of wrapping round to
    // some item. "[!1]" stands for a single character, which is why 10, 11 and 12 are absent from
    // its list.
    std::vector<Case> const cases = {
        {"/source/3/xyz 1 2 3", {3}},
        {"/source/12/aed 0 0 1", {12}},
        {"/source/13/aed 0 0 1", {}},
        {"/source/0/aed 0 0 1", {}},
        {"/source/03/aed 0 0 1", {}},
        {"/source/-1/aed 0 0 1", {}},
        {"/source/99999999999999999999/aed 0 0 1", {}},
        {"/source/x/aed 0 0 1", {}},
        {"/source/*/aed 0 0 1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // An index part holding '*' or '?' selects every index (the index rule of the matcher).
        {"/source/?/azim 10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"/source/1?/azim 10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"/source/[2-4]/azim 10", {2, 3, 4}},
        {"/source/[11]/azim 10", {11}},
        {"/source/{1,3,12}/azim 10", {1, 3, 12}},
        {"/source/[!1]/azim 10", {2, 3, 4, 5, 6, 7, 8, 9}},
        {"/s*/2/azim 10", {2}},
        {"/source/5/a*", {5}},
    };
    for (Case const& c : cases)
    {
        OscMessage const message = RealtimeMessage(c.line);
        EXPECT_EQ(ByIndex(message, 12), c.expected) << c.line;
        EXPECT_EQ(ByIndex(message, 12), ByAddressTexts(message, 12)) << c.line;
    }
    // With no items at all, even a valid index selects nothing.
    EXPECT_TRUE(ByIndex(RealtimeMessage("/source/1/aed 0 0 1"), 0).empty());
    // Here the 1 is an argument and the address has the single part "source", so there is no index
    // part to read and nothing is selected.
    EXPECT_TRUE(ByIndex(RealtimeMessage("/source 1"), 4).empty());
}

// "/channel/N/delay" and "/row/I/col/J" read their indices once: the items selected are those
// whose full address the pattern matches.
TEST(OscIndexMatching, NumberedAddressesSelectWhatTheirAddressesSelect)
{
    // The list mixes plain, zero-padded and out-of-range indices, wildcards in the name, index and
    // last part, and addresses that are one part too short or too long for one of the two forms
    // tested below.
    char const* const patterns[] = {
        "/channel/3/delay",  "/channel/12/delay",  "/channel/13/delay", "/channel/03/delay",
        "/channel/*/delay",  "/channel/[2-4]/delay", "/channel/{1,12}/delay/samples", "/channel/3/delay/samples",
        "/chan*/3/delay",    "/*/2/*",              "/channel/3/del?y",  "/channel/3",
        "/channel/3/delay/x", "/channel/?/delay/samples", "/channels/3/delay", "/channel/1?/delay",
    };
    for (char const* text : patterns)
    {
        OscAddressPattern const pattern{String(text)};
        // The first two lists are filled by the index reading and the other two by matching
        // complete addresses. Both kinds hold 1-based items in rising order, so they can be
        // compared directly.
        std::vector<unsigned long> plain, samples, plainByAddress, samplesByAddress;
        // The braces hold the parts that must follow the number. With {"delay"} the address has
        // three parts, with {"delay", "samples"} four, and a pattern is expected to match only the
        // form with its own number of parts.
        zsp::OscIndexMatching::ForEachMatchingNumberedAddress(pattern, "channel", {"delay"}, 12,
                                                              [&](unsigned long i) { plain.push_back(i + 1); });
        zsp::OscIndexMatching::ForEachMatchingNumberedAddress(pattern, "channel", {"delay", "samples"}, 12,
                                                              [&](unsigned long i) { samples.push_back(i + 1); });
        // The reference answer: each of the 12 addresses is written out in full and matched
        // against the pattern.
        for (unsigned long k = 1; k <= 12; ++k)
        {
            if (pattern.Matches(zsp::OscAddress("/channel/" + String(k) + "/delay")))
                plainByAddress.push_back(k);
            if (pattern.Matches(zsp::OscAddress("/channel/" + String(k) + "/delay/samples")))
                samplesByAddress.push_back(k);
            // SelectsIndex looks at one part only and ignores the name before it and whatever
            // follows. For "/channels/3/delay" it is expected to be true at k = 3, although the
            // lists for "/channel/N/delay" stay empty. It takes the zero-based item, hence k - 1,
            // while the text matched on the other side is that of k.
            EXPECT_EQ(zsp::OscIndexMatching::SelectsIndex(pattern, 1, 12, k - 1),
                      zsp::OscAddressPattern::matchOscPattern(pattern.GetPattern(1), String(k)) &&
                          pattern.GetNumPatterns() > 1)
                << text << " " << k;
        }
        EXPECT_EQ(plain, plainByAddress) << text;
        EXPECT_EQ(samples, samplesByAddress) << text;
    }
}

// The trim is done once before the counter starts, because the first trim to a new text has to
// store that text. The counted part then covers one copy and one trim of the same message.
TEST(OscMessageRealtime, CopiesAndTrimsShortMessagesWithoutAllocating)
{
    OscMessage const message = RealtimeMessage("/source/12/azimelev 10 20");
    OscMessage const warm = message.WithFirstPatternsTrimmed(2); // stores "/azimelev" once
    zsp::testing::AllocationCounter const counter;
    OscMessage const copy(message);
    OscMessage const trimmed = message.WithFirstPatternsTrimmed(2);
    // The heap use is read before the comparisons below, whose ToString calls and temporary texts
    // are not part of what is measured.
    ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse());
    EXPECT_EQ(trimmed.ToString(), "/azimelev 10 20");
    EXPECT_EQ(copy.ToString(), message.ToString());
    EXPECT_EQ(trimmed.GetPattern(), warm.GetPattern());
    // Three parts less the two trimmed leave one.
    EXPECT_EQ(trimmed.GetPattern().GetNumPatterns(), 1u);
}

TEST(OscMessageRealtime, TrimmingIntoAKeptMessageGivesWhatTrimmingGives)
{
    // Message after message into one kept message: the same text, parts, wildcard flag and
    // arguments as WithFirstPatternsTrimmed, whether the kept pattern is reused or replaced.
    char const* const lines[] = {"/source/1/aed 10 20 2",    "/source/2/aed 30 0 1",   "/source/3/xyz 1 2 3",
                                 "/source/*/xyz 4 5 6",      "/source/4/x*z 1 1 1",    "/source/5/aed/extra 1",
                                 "/source/6/aed",            "/source/7/aed 1 2 3 4",  "/sources/1/aed 1 2 3",
                                 "/source/12/azimelev 10 20", "/a/b 1",                "/source/1/aed 10 20 2",
                                 "/source//2/aed 1",         "/source/2//aed 1",       "/source/3/aed/ 1",
                                 "/source/4/aed 1"};
    // One kept message per count runs through the whole list, so each line is assigned over the
    // result of the line before it. Neighbouring lines leave equal, different, wildcard, longer
    // and empty-part rests, which makes the order of the list part of the test.
    for (unsigned int count : {1u, 2u})
    {
        OscMessage kept = RealtimeMessage("/");
        for (char const* line : lines)
        {
            OscMessage const message = RealtimeMessage(line);
            // At least one part has to remain after trimming. "/a/b 1" has two parts, so it is
            // used for a count of 1 and skipped for 2.
            if (count >= message.GetPattern().GetNumPatterns())
                continue;
            // The freshly trimmed message is the reference. The kept one must equal it in full,
            // with no part, flag or argument left over from the previous line.
            OscMessage const expected = message.WithFirstPatternsTrimmed(count);
            message.AssignWithFirstPatternsTrimmed(kept, count);
            EXPECT_EQ(kept.ToString(), expected.ToString()) << line;
            EXPECT_EQ(kept.GetPattern().GetNumPatterns(), expected.GetPattern().GetNumPatterns()) << line;
            for (unsigned long i = 0; i < expected.GetPattern().GetNumPatterns(); ++i)
                EXPECT_EQ(kept.GetPattern().GetPattern(i), expected.GetPattern().GetPattern(i)) << line;
            EXPECT_EQ(kept.GetPattern().HasWildcards(), expected.GetPattern().HasWildcards()) << line;
            EXPECT_EQ(kept.GetNumArguments(), expected.GetNumArguments()) << line;
        }
    }
    // The same rest again: nothing looked up, nothing allocated or freed.
    OscMessage kept = RealtimeMessage("/");
    // The two addresses differ only in the parts that are trimmed away. Both leave "/aed", so the
    // second assignment finds its pattern already in place and only has new argument values to
    // bring in.
    OscMessage const first = RealtimeMessage("/source/1/aed 10 20 2");
    OscMessage const second = RealtimeMessage("/source/64/aed 30 40 3");
    first.AssignWithFirstPatternsTrimmed(kept, 2);
    // The counter starts after the first assignment, which still has to replace the "/" that the
    // kept message began with.
    zsp::testing::AllocationCounter const counter;
    second.AssignWithFirstPatternsTrimmed(kept, 2);
    ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse());
    EXPECT_EQ(kept.ToString(), "/aed 30 40 3");
}

TEST(OscMessageRealtime, ReadingAfterTheFirstPartsAnswersWhatTheTrimmedMessageAnswers)
{
    // Matching and coordinate parsing read on the message give the trimmed copy's answers and
    // errors: plain, wildcard and odd texts, against plain and wildcard-free addresses.
    char const* const lines[] = {"/listener/xyz 1 2 3",   "/listener/aed 10 20 2",  "/listener/ypr 1 2 3",
                                 "/listener/x*z 1 2 3",   "/listener/{xyz,aed} 1",  "/listener/[a-z]yz 1 1 1",
                                 "/l*/xyz 1 2 3",          "/listener//xyz 1 2 3",   "/listener/xyz/ 1 2 3",
                                 "/listener/head/radius 9", "/listener/*/radius 9", "/listener/nothing 1",
                                 "/listener 1 2 3",         "/reference/yaw 30",     "/listener/xyz",
                                 "/listener/xyz 1 two 3",   "/listener/aed 1 2 3 4"};
    zsp::OscAddress const addresses[] = {"/xyz", "/aed", "/ypr", "/head/radius", "/yaw", "/", "/nothing",
                                         "/x", "/listener/xyz"};
    // The counts run from no trimming at all to more parts than some of the lines have, so reading
    // past the end of an address is compared as well.
    for (unsigned long count : {0ul, 1ul, 2ul, 3ul})
        for (char const* line : lines)
        {
            OscMessage const message = RealtimeMessage(line);
            OscMessage trimmed = message;
            // Parts are taken off one at a time, so the reference is defined by repeated single
            // trims even where the count exceeds the number of parts.
            for (unsigned long i = 0; i < count; ++i)
                trimmed = trimmed.WithFirstPatternsTrimmed(1);
            for (zsp::OscAddress const& address : addresses)
                EXPECT_EQ(message.TrimmedPatternMatches(count, address), trimmed.PatternMatches(address))
                    << line << " after " << count << " vs " << address.ToString().GetStdString();
            // Turns every outcome into one text: whether the point was set, its three coordinates,
            // or the error's message. The point starts at 1, 2, 3, so a read that reports "unset"
            // but has changed a coordinate shows up as a difference too.
            auto const parse = [](auto&& read) -> std::string {
                zsp::Point3 point(1, 2, 3);
                try
                {
                    bool const set = read(point);
                    return (set ? "set " : "unset ") + std::to_string(point.x) + " " + std::to_string(point.y) +
                           " " + std::to_string(point.z);
                }
                catch (zsp::Exception const& error)
                {
                    return std::string("error ") + error.what();
                }
            };
            // Both ways of reading go through the same helper, so they must agree on the result,
            // on the coordinates and on the wording of an error.
            EXPECT_EQ(parse([&](zsp::Point3& p) { return p.ProcessMessageAfterFirstPatterns(message, count); }),
                      parse([&](zsp::Point3& p) { return p.ProcessMessage(trimmed); }))
                << line << " after " << count;
        }
    // Texts never trimmed before: nothing stored, nothing allocated or freed.
    OscMessage const wildcard = RealtimeMessage("/fresh9/{aed,xyz} 10 20 2");
    // There is no warm-up on purpose, unlike in the trimming tests above: "fresh9" occurs nowhere
    // else in these tests, and reading after the first parts must not depend on an earlier trim.
    OscMessage const plain = RealtimeMessage("/fresh9/aed 10 20 2");
    // The address is parsed ahead of the counter, since building it is not what is measured.
    zsp::OscAddress const aed("/aed");
    zsp::testing::AllocationCounter const counter;
    zsp::Point3 point;
    // Skipping one part leaves "{aed,xyz}", which matches "/aed" through its first alternative.
    EXPECT_TRUE(wildcard.TrimmedPatternMatches(1, aed));
    EXPECT_TRUE(plain.TrimmedPatternMatches(1, aed));
    EXPECT_TRUE(point.ProcessMessageAfterFirstPatterns(plain, 1));
    ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse());
}

TEST(OscMessageRealtime, ParsesAKnownPatternTextWithoutAllocatingAndAsTheFirstTime)
{
    String const text("/source/*/aed");
    // This first parse makes the text known; the counter in the block below sees only the second
    // parse of the same text.
    OscAddressPattern const first(text);
    {
        zsp::testing::AllocationCounter const counter;
        OscAddressPattern const again(text);
        ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse());
        EXPECT_EQ(again, first);
        EXPECT_TRUE(again.HasWildcards());
        ASSERT_EQ(again.GetNumPatterns(), 3u);
        EXPECT_EQ(again.GetPattern(1), "*");
    }
    // The bracket is not closed. The second attempt shows that a failed parse leaves nothing
    // behind that would let the same text through later.
    for (int i = 0; i < 2; ++i) // a refused text is refused every time
        EXPECT_THROW(OscAddressPattern("/a/[b"), zsp::Exception);
    // The first pass parses the text new and the second parses it again, and both must give the
    // same parts. The written form drops the trailing slashes while the part count still includes
    // one empty last part, so ToString alone does not tell how many parts a pattern has.
    for (int i = 0; i < 2; ++i)
    {
        OscAddressPattern const trailing("/a/b//");
        EXPECT_EQ(trailing.ToString(), "/a/b");
        EXPECT_EQ(trailing.GetNumPatterns(), 3u); // "a", "b" and the last, empty part
        EXPECT_FALSE(trailing.HasWildcards());
    }
}

// Counts what each queued message ran.
class RealtimeRecorder : public zsp::OscInterface
{
public:
    bool ProcessMessage(OscMessage const& message, zsp::MessageFlag const&) override
    {
        // Reads the first argument without asking for the count, so every message queued in these
        // tests carries at least one.
        sum += message.GetArgument(0).GetValueAsDouble();
        ++count;
        return true;
    }
    // Sum and count together show that each message ran once with its own value. Neither is
    // synchronised, because the tests queue and run on one thread; they reset both before a run
    // they check.
    double sum = 0.0;
    int count = 0;
};

TEST(OscQueueRealtime, RunningTheQueueNeitherAllocatesNorFreesAndSendersReuseWhatRan)
{
    RealtimeRecorder recorder;
    // Queues ten messages with the same value and different addresses. They are built from text
    // here, which allocates, so this is called outside the counted blocks.
    auto sendRound = [&](double value) {
        for (int i = 0; i < 10; ++i)
            recorder.AddToQueue(RealtimeMessage(("/source/" + std::to_string(i + 1) + "/x " + std::to_string(value)).c_str()));
    };
    for (int round = 0; round < 4; ++round) // warm: the queue's storage and reusable messages grow
    {
        // Each warm round queues the same eleven messages, by address and number, as a measured
        // round, so storage has grown to the needed size before anything is counted.
        recorder.AddToQueue(RealtimeMessage("/source/3/x 2"));
        sendRound(1.0);
        recorder.ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false);
    }
    for (int round = 0; round < 3; ++round)
    {
        // Made before the counter starts, so that only the queueing itself is measured.
        OscMessage const next = RealtimeMessage("/source/3/x 2");
        {
            zsp::testing::AllocationCounter const sender;
            recorder.AddToQueue(next); // assigned into a message that ran before
            ZSP_EXPECT_NO_HEAP_USE(sender.GetHeapUse());
        }
        // The inner block has ended the sender's counter by now, so the allocations of these ten
        // messages are not counted.
        sendRound(0.5);
        recorder.sum = 0.0;
        recorder.count = 0;
        // Started after all queueing, so it measures only the side that runs the queue.
        zsp::testing::AllocationCounter const owner;
        EXPECT_TRUE(recorder.ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false));
        ZSP_EXPECT_NO_HEAP_USE(owner.GetHeapUse());
        EXPECT_EQ(recorder.count, 11);
        // One message of 2 and ten of 0.5: 2 + 10 * 0.5 = 7. A message left over from the warm
        // rounds, which sent 1.0, would change the sum.
        EXPECT_DOUBLE_EQ(recorder.sum, 7.0);
    }
    // Runs with nothing pending, and a hand-back no sender has taken yet, take nothing.
    recorder.count = 0;
    // An empty queue still reports success and runs nothing, with either value of the last
    // argument.
    EXPECT_TRUE(recorder.ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false));
    EXPECT_TRUE(recorder.ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, true));
    EXPECT_EQ(recorder.count, 0);
    // The empty runs above must not disturb the queue: ten messages sent afterwards all run.
    sendRound(1.0);
    EXPECT_TRUE(recorder.ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, true));
    EXPECT_EQ(recorder.count, 10);
}

// A packet of the shape a sender repeats (source moves, flags, a long address, a nested bundle,
// new values each time) decoded into the bundle that held the previous one: once warm, nothing is
// allocated or freed.
TEST(OscCodecRealtime, DecodingIntoReusedStorageNeitherAllocatesNorFreesOnceWarm)
{
    // Encodes 28 source messages, one flag and one nested bundle, 30 elements in all. The bytes
    // are copied into a vector because the stream that owns them ends with the call.
    auto packet = [](int round) {
        zsp::OscBundle bundle;
        for (int i = 0; i < 28; ++i)
            bundle.Add(RealtimeMessage(("/source/" + std::to_string(i + 1) + "/aed " + std::to_string(round) + " 0 2").c_str()));
        // The flag changes with the round's parity, so the kept message has to switch between the
        // true and false argument types.
        bundle.Add(RealtimeMessage(round % 2 == 0 ? "/dsp/mute true" : "/dsp/mute false"));
        zsp::OscBundle nested(RealtimeMessage(("/reverb/air/freq " + std::to_string(9000 + round)).c_str()));
        nested.Add(RealtimeMessage("/preset/name \"hall\""));
        bundle.AddBundle(nested);
        zsp::OscOutputStream stream;
        EXPECT_TRUE(stream.WriteBundle(bundle));
        return std::vector<char>(stream.GetData(), stream.GetData() + stream.GetDataSize());
    };
    // Lives across all rounds; its storage is what the later decodes reuse.
    zsp::OscBundle reused;
    // Two warm rounds are run so that both values of the flag have been decoded once.
    for (int round = 0; round < 2; ++round)
    {
        std::vector<char> const bytes = packet(round);
        zsp::OscInputStream(bytes.data(), bytes.size()).ReadPacketInto(reused, bytes.size());
    }
    for (int round = 2; round < 5; ++round)
    {
        // Encoding allocates and therefore happens ahead of the counter.
        std::vector<char> const bytes = packet(round);
        {
            zsp::testing::AllocationCounter const counter;
            zsp::OscInputStream(bytes.data(), bytes.size()).ReadPacketInto(reused, bytes.size());
            ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse()) << "round " << round;
        }
        // A fatal check, since the elements read next exist only if the size is right: 28 + 1 + 1
        // = 30.
        ASSERT_EQ(reused.Size(), 30u);
        // Element 27 is the last source message. Its first argument is the round number, so a
        // value kept from the previous round would be noticed.
        EXPECT_EQ(reused[27].GetMessage()->GetArgument(0).GetValueAsDouble(), double(round));
        EXPECT_EQ(reused[29].GetBundle()->ToString(" ").GetStdString(),
                  "/reverb/air/freq " + std::to_string(9000 + round) + " /preset/name \"hall\"");
    }
}

// A packet's hand-over to the audio thread: the sender decodes it into its kept bundle and
// queues it; the queue copies it into a bundle that ran before. Once warm, neither side
// allocates or frees, and every message of the packet runs.
TEST(OscQueueRealtime, HandingOverADecodedPacketNeitherAllocatesNorFreesOnEitherSide)
{
    // Sixteen messages with the round as their value and one with the value 1 inside a nested
    // bundle, so the totals below depend on the nested message running as well.
    auto packet = [](int round) {
        zsp::OscBundle bundle;
        for (int i = 0; i < 16; ++i)
            bundle.Add(RealtimeMessage(("/source/" + std::to_string(i + 1) + "/x " + std::to_string(round)).c_str()));
        zsp::OscBundle nested(RealtimeMessage("/reverb/air/freq 1"));
        bundle.AddBundle(nested);
        zsp::OscOutputStream stream;
        EXPECT_TRUE(stream.WriteBundle(bundle));
        return std::vector<char>(stream.GetData(), stream.GetData() + stream.GetDataSize());
    };
    RealtimeRecorder recorder;
    zsp::OscBundle decoded; // the sender's
    // The warm rounds take the same path as the measured ones: decode, queue, run. Each stage has
    // its own storage to grow, so leaving one out here would make it allocate later.
    for (int round = 0; round < 4; ++round)
    {
        std::vector<char> const bytes = packet(round);
        zsp::OscInputStream(bytes.data(), bytes.size()).ReadPacketInto(decoded, bytes.size());
        recorder.AddToQueue(decoded);
        recorder.ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false);
    }
    for (int round = 4; round < 8; ++round)
    {
        std::vector<char> const bytes = packet(round);
        {
            // Covers decoding and queueing together, and ends with the block so that the owner's
            // counter measures only the run.
            zsp::testing::AllocationCounter const sender;
            zsp::OscInputStream(bytes.data(), bytes.size()).ReadPacketInto(decoded, bytes.size());
            recorder.AddToQueue(decoded);
            ZSP_EXPECT_NO_HEAP_USE(sender.GetHeapUse()) << "round " << round;
        }
        recorder.sum = 0.0;
        recorder.count = 0;
        zsp::testing::AllocationCounter const owner;
        EXPECT_TRUE(recorder.ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false));
        ZSP_EXPECT_NO_HEAP_USE(owner.GetHeapUse()) << "round " << round;
        EXPECT_EQ(recorder.count, 17);
        // Round 4 gives 16 * 4 + 1 = 65. Each round has a different total, so a bundle that still
        // held the values of an earlier round would fail.
        EXPECT_DOUBLE_EQ(recorder.sum, 16.0 * round + 1.0);
    }
}

// A bundle copied into a handed-back bundle of another shape (messages where bundles were,
// longer and shorter) is the same deep copy a fresh element holds.
TEST(OscQueueRealtime, ABundleCopiedIntoAHandedBackOneEqualsTheBundle)
{
    // The two bundles are built to clash by position: the second element is a bundle in a and a
    // message in b, and the third is a message in a and a bundle in b.
    zsp::OscBundle a(RealtimeMessage("/a 1 2 3"));
    zsp::OscBundle inner(RealtimeMessage("/b/c \"text\""));
    // Set before inner is copied into a and b, so the nested copy carries its own time tag; b
    // replaces its copy with 7 further down.
    inner.SetTimeTag(99);
    a.AddBundle(inner);
    a.Add(RealtimeMessage("/d true"));
    zsp::OscBundle b(inner);
    b.Add(RealtimeMessage("/e 4"));
    b.AddBundle(zsp::OscBundle(RealtimeMessage("/f")));
    b.SetTimeTag(7);
    zsp::OscBundle const empty;
    zsp::OscBundle target;
    // One target takes all the sources in turn: a fresh fill, two changes of element kinds, a
    // shrink to nothing, a regrowth from empty, a single element and growth again.
    for (zsp::OscBundle const* source : std::vector<zsp::OscBundle const*>{&a, &b, &a, &empty, &b, &inner, &a})
    {
        zsp::ThreadSafeOscBundle::CopyReusing(target, *source);
        zsp::OscOutputStream copied, original;
        EXPECT_TRUE(copied.WriteBundle(target));
        EXPECT_TRUE(original.WriteBundle(*source));
        // Equal encodings mean equal content at every depth. The size is passed explicitly because
        // OSC data is padded with zero bytes, at which a plain C string would end.
        EXPECT_EQ(std::string(copied.GetData(), copied.GetDataSize()),
                  std::string(original.GetData(), original.GetDataSize()));
        EXPECT_EQ(target.GetTimeTag(), source->GetTimeTag());
    }
}

} // namespace
