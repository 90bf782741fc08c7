#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "memory/ZspAllocationCounter.h"
#include "dsp/ZspInterruptTestSupport.h"
#include "osc/ZspOscInterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using zsp::AudioBufferBase;
using zsp::MessageFlag;
using zsp::OscArgument;
using zsp::OscBundle;
using zsp::OscMessage;
using zsp::String;
using zsp::testing::ConsoleRecorder;
using zsp::testing::GainProcessor;
using zsp::testing::InterruptHost;

namespace
{

using Texts = std::vector<std::string>;

OscMessage InterruptMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

// A message with arguments of exactly the given types.
template <typename... Arguments>
OscMessage Typed(char const* address, Arguments&&... arguments)
{
    OscMessage message{zsp::OscAddressPattern(address)};
    (message.AddArgument(std::forward<Arguments>(arguments)), ...);
    return message;
}

class CountingLatencyListener : public zsp::AudioProcessorBase::LatencyListener
{
public:
    void LatencyChanged(zsp::AudioProcessorBase const&) override { ++count; }
    int count = 0;
};

} // namespace

TEST(AudioProcessorWithOscInAudioInterrupt, DspVocabulary)
{
    GainProcessor p;
    p.Configure(48000, 64, true);
    CountingLatencyListener listener;
    p.AddLatencyListener(&listener);
    zsp::testing::ConsoleLogCapture const log;
    ConsoleRecorder console(p);
    MessageFlag const notify;

    // Booleans: 'T', 'F', and integers that are true only for 1.
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/mute", OscArgument::FromBool(true)), notify));
    EXPECT_TRUE(p.IsMuted());
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/mute", OscArgument::FromInt32(2)), notify));
    EXPECT_FALSE(p.IsMuted());
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/mute", OscArgument::FromInt64(1)), notify));
    EXPECT_TRUE(p.IsMuted());
    EXPECT_FALSE(p.ProcessDspMessage(Typed("/dsp/mute", OscArgument::FromFloat32(0)), notify));
    EXPECT_TRUE(p.IsMuted());
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/mute", OscArgument::FromBool(false)), notify));
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/bypass", OscArgument::FromInt32(1)), notify));
    EXPECT_TRUE(p.IsBypassed());
    EXPECT_EQ(listener.count, 5); // every mute and bypass message tells the listeners

    // Sample rate: any one number, clamped; no clear.
    int const clears = p.clears;
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/samplerate", OscArgument::FromFloat32(1000)), notify));
    EXPECT_EQ(p.GetSamplerate(), 8000);
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/samplerate", OscArgument::FromInt32(96000)), notify));
    EXPECT_EQ(p.GetSamplerate(), 96000);
    EXPECT_FALSE(p.ProcessDspMessage(Typed("/dsp/samplerate", OscArgument::FromString(String("fast"))), notify));
    // Zero and below are clamped as any other rate; a rate that is no number is refused, the rate kept.
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/samplerate", OscArgument::FromInt32(0)), notify));
    EXPECT_EQ(p.GetSamplerate(), 8000);
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/samplerate", OscArgument::FromInt32(96000)), notify));
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    {
        EXPECT_FALSE(p.ProcessDspMessage(Typed("/dsp/samplerate", OscArgument::FromFloat64(bad)), notify)) << bad;
        EXPECT_EQ(p.GetSamplerate(), 96000) << bad;
    }
    EXPECT_EQ(p.clears, clears);

    // Block size: one whole number from 0, clamped to 1..81920.
    struct Size
    {
        OscArgument argument;
        bool handled;
        unsigned int expected;
    };
    Size const sizes[] = {
        {OscArgument::FromInt32(0), true, 1},
        {OscArgument::FromInt32(100000), true, 81920},
        {OscArgument::FromFloat32(256.0f), true, 256},
        {OscArgument::FromInt64(512), true, 512},
        {OscArgument::FromFloat64(1e12), true, 81920},
        {OscArgument::FromFloat32(256.5f), false, 81920},
        {OscArgument::FromInt32(-5), false, 81920},
        {OscArgument::FromFloat32(-1.0f), false, 81920},
        {OscArgument::FromFloat64(std::numeric_limits<double>::infinity()), false, 81920},
        {OscArgument::FromFloat64(std::numeric_limits<double>::quiet_NaN()), false, 81920},
    };
    for (Size const& size : sizes)
    {
        EXPECT_EQ(p.ProcessDspMessage(Typed("/dsp/buffersize", size.argument), notify), size.handled)
            << size.argument.ToString();
        EXPECT_EQ(p.GetMaxBlockSize(), size.expected) << size.argument.ToString();
    }

    // Auto-mute.
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/automute", OscArgument::FromBool(true)), notify));
    EXPECT_TRUE(p.IsAutoMuteEnabled());
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/automute/attack", OscArgument::FromFloat32(0)), notify));
    EXPECT_FALSE(p.IsAutoMuteEnabled());
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/automute/active", OscArgument::FromInt32(1)), notify));
    EXPECT_TRUE(p.IsAutoMuteEnabled());
    EXPECT_EQ(p.GetAutoMuteThreshold().count(), 20.0); // the threshold in force
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/automute/attack", OscArgument::FromInt32(1000)), notify));
    EXPECT_EQ(p.GetAutoMuteThreshold().count(), 500.0);

    // Clear, latency, and what is not understood.
    EXPECT_TRUE(p.ProcessDspMessage(InterruptMessage("/dsp/clear"), notify));
    EXPECT_EQ(p.clears, clears + 1);
    EXPECT_FALSE(p.ProcessDspMessage(InterruptMessage("/dsp/clear 1"), notify));
    EXPECT_EQ(p.clears, clears + 1);
    unsigned int const blockSize = p.GetMaxBlockSize();
    EXPECT_TRUE(p.ProcessDspMessage(Typed("/dsp/latency", OscArgument::FromInt32(128)), notify));
    EXPECT_EQ(p.GetMaxBlockSize(), blockSize);
    for (char const* line : {"/dsp/latency", "/dsp/other 1", "/dsp", "/gain 1", "/dsp/post 1"})
        EXPECT_FALSE(p.ProcessDspMessage(InterruptMessage(line), notify)) << line;
    // Attack times outside 1 to 500 s say what they did.
    EXPECT_EQ(console.Texts(), (Texts{"/dsp/automute/attack 0: not above 0 s, auto-mute is off",
                                      "/dsp/automute/attack 1000: too large (set to 500)"}));
    console.Clear();

    // Through the processor's handler, wildcards included; unknown ones are reported.
    EXPECT_TRUE(p.ProcessOsc(Typed("/dsp/b*", OscArgument::FromBool(false)), notify, false));
    EXPECT_FALSE(p.IsBypassed());
    EXPECT_FALSE(p.ProcessOsc(Typed("/dsp/mute", OscArgument::FromFloat32(1)), notify, false));
    EXPECT_EQ(console.Texts(),
              (Texts{"when processing \"/dsp/mute 1\". Reason: not a boolean (true, false, 1 or 0): 1 (expects "
                     "[boolean])"}));
}

TEST(AudioProcessorWithOscInAudioInterrupt, StateDocumentationAndStatus)
{
    GainProcessor p;
    p.Configure(48000, 64, true);
    p.gain = 0.5f;
    EXPECT_EQ(p.GetCurrentStateAsOscBundle().ToString(String("|")),
              "/gain 0.5|/dsp/mute false|/dsp/bypass false|/dsp/samplerate 48000|/dsp/buffersize 64|"
              "/dsp/automute/attack 20|/dsp/automute false|/dsp/latency 0");
    OscBundle const state = p.GetCurrentStateAsOscBundle();
    std::string types;
    for (OscBundle::Element const& element : state)
        types += element.GetMessage()->GetArgument(0).GetType();
    EXPECT_EQ(types, "fFFfifFi");
    EXPECT_EQ(p.GetCurrentStateAsOscBundle(false).ToString(String("|")), "/gain 0.5");
    zsp::OscInterface const& asInterface = p;
    EXPECT_EQ(asInterface.GetCurrentStateAsOscBundle().Size(), 8u);

    // The state sent back to the processor is accepted without error.
    zsp::testing::ConsoleLogCapture const log;
    ConsoleRecorder console(p);
    EXPECT_TRUE(p.ProcessOsc(state, MessageFlag::kNotify, false));
    EXPECT_TRUE(console.posts.empty());
    // Auto-mute comes back as it was: the threshold in the state does not switch it on.
    EXPECT_FALSE(p.IsAutoMuteEnabled());
    p.EnableAutoMute(true);
    p.SetAutoMuteThreshold(std::chrono::duration<double>(3));
    OscBundle const withAutoMute = p.GetCurrentStateAsOscBundle();
    GainProcessor fresh;
    fresh.Configure(48000, 64, true);
    EXPECT_TRUE(fresh.ProcessOsc(withAutoMute, MessageFlag::kNotify, false));
    EXPECT_TRUE(fresh.IsAutoMuteEnabled());
    EXPECT_EQ(fresh.GetAutoMuteThreshold().count(), 3.0);
    p.EnableAutoMute(false);

    zsp::OscDocumentation const doc = p.GetOscDocumentation(true);
    ASSERT_EQ(doc.GetNumEntries(), 1u + 7u + 16u);
    Texts patterns;
    for (unsigned long i = 0; i < 9; ++i)
        patterns.push_back(doc.GetEntry(i).GetPattenAsString().GetStdString());
    EXPECT_EQ(patterns, (Texts{"/gain", "/dsp/mute", "/dsp/bypass", "/dsp/automute", "/dsp/automute/attack",
                               "/dsp/post", "/dsp/clear", "/dump/dsp/latency", "/post/version"}));
    EXPECT_EQ(doc.GetEntry(1).ToString(),
              "/dsp/mute [boolean] : mute the DSP rendering. CPU resources are not used when the DSP is muted. Note "
              "that this is applied whitout ramping/crossfade, so this might generate clicks");
    EXPECT_EQ(doc.GetEntry(4).ToString(),
              "/dsp/automute/attack [number] : set the duration (in seconds) before auto-muting");
    EXPECT_EQ(doc.GetEntry(7).title, "dump latency");
    EXPECT_EQ(p.GetOscDocumentation(false).GetNumEntries(), 1u);

    // "/post/doc" prints them all.
    EXPECT_TRUE(p.ProcessOsc(InterruptMessage("/post/doc"), MessageFlag::kNotify, false));
    EXPECT_EQ(console.posts.size(), 24u);
    EXPECT_EQ(console.posts[0].second, "/gain [number] : the gain");
    console.Clear();

    // "/dsp/post": eight lines; the latency in milliseconds (no decimals) and samples.
    p.latency = 64;
    EXPECT_TRUE(p.ProcessOsc(InterruptMessage("/dsp/post"), MessageFlag::kNotify, false));
    EXPECT_EQ(console.Texts(), (Texts{"samplerate : 48 kHz", "buffersize : 64", "number of inlets : 2",
                                      "number of outlets : 2", "number of connected inlets : 2",
                                      "number of connected outlets : 2", "number of active inlets : 2",
                                      "latency : 1 ms = 64 samples"}));
    p.MuteDsp(true);
    EXPECT_EQ(p.getDspStatus()[7], "latency : 0");
    EXPECT_EQ(p.GetDspStateAsOscBundle()[6].GetMessage()->ToString(), "/dsp/latency 0");
    p.MuteDsp(false);
    EXPECT_EQ(p.GetDspStateAsOscBundle()[6].GetMessage()->ToString(), "/dsp/latency 64");

    // A processor without the "/dsp" part neither reports nor documents it, but understands it.
    p.withDsp = false;
    EXPECT_EQ(p.GetCurrentStateAsOscBundle().ToString(String("|")), "/gain 0.5");
    EXPECT_EQ(p.GetOscDocumentation(true).GetNumEntries(), 1u + 16u);
    EXPECT_TRUE(p.ProcessOsc(InterruptMessage("/dsp/mute 1"), MessageFlag::kNotify, false));
    EXPECT_TRUE(p.IsMuted());
}

TEST(AudioProcessorWithOscInAudioInterrupt, QueuedMessagesRunAtTheNextBlock)
{
    GainProcessor p;
    p.Configure(48000, 64, true);
    InterruptHost host(2, 64);
    host.Run(p, 0.5);
    EXPECT_EQ(host.Out(1), 0.5);

    // While audio runs: queued, true at once whatever the message, applied at the next block.
    EXPECT_TRUE(p.ProcessOsc(InterruptMessage("/gain 0.25"), MessageFlag::kNotify, true));
    EXPECT_TRUE(p.ProcessOsc(Typed("/dsp/mute", OscArgument::FromBool(true)), MessageFlag::kNotify, true));
    EXPECT_EQ(p.gain, 1.0f);
    EXPECT_FALSE(p.IsMuted());
    EXPECT_EQ(host.Out(1), 0.5); // the earlier block is unchanged
    host.Run(p, 0.5);
    EXPECT_TRUE(p.IsMuted());
    EXPECT_EQ(host.Out(0), 0.0);
    EXPECT_EQ(host.Out(1, 63), 0.0);

    OscBundle unmuteAndBypass(InterruptMessage("/dsp/mute 0"));
    unmuteAndBypass.Add(InterruptMessage("/dsp/bypass 1"));
    EXPECT_TRUE(p.ProcessOsc(unmuteAndBypass, MessageFlag::kNotify, true));
    host.Run(p, 0.5);
    EXPECT_EQ(host.Out(1, 10), 0.5); // bypassed: the input
    p.ProcessOsc(InterruptMessage("/dsp/bypass 0"), MessageFlag::kNotify, true);
    host.Run(p, 0.5);
    EXPECT_EQ(host.Out(1, 10), 0.125);

    // Failures of queued messages are reported by the audio thread's run; the block goes on.
    zsp::testing::ConsoleLogCapture const log;
    ConsoleRecorder console(p);
    EXPECT_TRUE(p.ProcessOsc(InterruptMessage("/nothing 1"), MessageFlag::kNotify, true));
    EXPECT_TRUE(p.ProcessOsc(InterruptMessage("/fail"), MessageFlag::kNotify, true));
    EXPECT_TRUE(p.ProcessOsc(InterruptMessage("/panic"), MessageFlag::kNotify, true));
    EXPECT_TRUE(console.posts.empty());
    host.Run(p, 0.5);
    EXPECT_EQ(console.Texts(), (Texts{"when processing \"/nothing 1\". Reason: unknown address",
                                      "when processing \"/fail\". Reason: no such thing", "unknown error occurred"}));
    EXPECT_EQ(host.Out(0), 0.125);
    EXPECT_TRUE(p.ProcessOsc(InterruptMessage("/gain 2"), MessageFlag::kNotify, true));
    host.Run(p, 0.5);
    EXPECT_EQ(host.Out(0), 1.0);
}

TEST(AudioProcessorWithOscInAudioInterrupt, MessagesLeftWhenAudioStopsNeverLandOnNewerValues)
{
    GainProcessor p;
    InterruptHost host(2, 64);
    host.Run(p, 1.0);
    p.ProcessOsc(InterruptMessage("/gain 0.25"), MessageFlag::kNotify, true);
    p.ProcessOsc(InterruptMessage("/dsp/mute 1"), MessageFlag::kNotify, true);
    // Audio stops before a block ran them; the next message runs at once, after them.
    EXPECT_TRUE(p.ProcessOsc(InterruptMessage("/gain 0.75"), MessageFlag::kNotify, false));
    EXPECT_EQ(p.gain, 0.75f);
    EXPECT_TRUE(p.IsMuted());
    EXPECT_FALSE(p.HasMessagesInQueue());
    // Audio restarts: nothing old is left to undo the newer value.
    p.ProcessOsc(InterruptMessage("/dsp/mute 0"), MessageFlag::kNotify, false);
    host.Run(p, 1.0);
    EXPECT_EQ(p.gain, 0.75f);
    EXPECT_EQ(host.Out(0), 0.75);

    // The same for a bundle run at once.
    p.ProcessOsc(InterruptMessage("/gain 0.25"), MessageFlag::kNotify, true);
    EXPECT_TRUE(p.ProcessOsc(OscBundle(InterruptMessage("/gain 0.5")), MessageFlag::kNotify, false));
    host.Run(p, 1.0);
    EXPECT_EQ(host.Out(0), 0.5);
}

TEST(AudioProcessorWithOscInAudioInterrupt, AutoMuteBlockCounts)
{
    GainProcessor p(1);
    p.Configure(8000, 64, true);
    InterruptHost host(1, 64);
    // 1 s of silence at 8000 Hz is 125 blocks of 64: the 125th block is the first inactive one.
    p.ProcessOsc(InterruptMessage("/dsp/automute/attack 1"), MessageFlag::kNotify, true);
    host.Run(p, 0.0); // runs the message, then its own block counts as the first silent one
    for (int block = 1; block < 130; ++block)
        host.Run(p, 0.0);
    host.Run(p, 0.5);
    ASSERT_EQ(p.activity.size(), 131u);
    for (unsigned long b = 0; b < 124; ++b)
        EXPECT_TRUE(p.activity[b]) << b;
    for (unsigned long b = 124; b < 130; ++b)
        EXPECT_FALSE(p.activity[b]) << b;
    EXPECT_TRUE(p.activity[130]); // the first block with signal

    // Disabled through OSC: active again whatever comes in.
    p.ProcessOsc(InterruptMessage("/dsp/automute 0"), MessageFlag::kNotify, true);
    for (int block = 0; block < 200; ++block)
        host.Run(p, 0.0);
    EXPECT_TRUE(p.activity.back());
}

TEST(AudioProcessorWithOscInAudioInterrupt, EveryMessageSentWhileAudioRunsAppliesOnceInOrderBetweenBlocks)
{
    GainProcessor p;
    p.Configure(48000, 64, true);
    constexpr int kMessages = 20000;
    std::atomic<bool> stop{false};
    std::thread::id audioThread;
    std::thread audio([&] {
        audioThread = std::this_thread::get_id();
        InterruptHost host(2, 64);
        while (!stop)
            host.Run(p, 0.5);
        host.Run(p, 0.5); // whatever was queued before the stop
    });

    for (int i = 0; i < kMessages; ++i)
    {
        OscMessage value{zsp::OscAddressPattern("/value")};
        value.Add(i);
        if (i % 3 == 0)
            p.ProcessOsc(value, MessageFlag::kNotify, true);
        else
            p.ProcessOsc(OscBundle(value), MessageFlag::kNotify, true); // bundles keep their place
        OscMessage gain{zsp::OscAddressPattern("/gain")};
        gain.Add(static_cast<float>(i % 7));
        p.ProcessOsc(gain, MessageFlag::kNotify, true);
        if (i % 500 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    stop = true;
    audio.join();

    ASSERT_EQ(p.values.size(), static_cast<std::size_t>(kMessages));
    long previousBlock = -1;
    long blocksWithMessages = 0;
    for (int i = 0; i < kMessages; ++i)
    {
        GainProcessor::Value const& v = p.values[static_cast<std::size_t>(i)];
        ASSERT_EQ(v.value, i);
        ASSERT_FALSE(v.duringProcess) << i;
        ASSERT_EQ(v.thread, audioThread) << i;
        ASSERT_GE(v.block, previousBlock) << i;
        blocksWithMessages += v.block != previousBlock;
        previousBlock = v.block;
    }
    EXPECT_EQ(p.changedInsideBlock, 0);
    EXPECT_GT(blocksWithMessages, 1); // the run really overlapped the sending
}

TEST(AudioProcessorWithOscInAudioInterrupt, TheAudioThreadPathDoesNotAllocate)
{
    GainProcessor p(8);
    p.Configure(48000, 64, true);
    InterruptHost host(8, 64);
    OscMessage const gain = InterruptMessage("/gain 0.5");
    OscMessage const mute = Typed("/dsp/mute", OscArgument::FromBool(false));
    OscMessage const bypass = Typed("/dsp/bypass", OscArgument::FromInt32(0));
    OscBundle nested(gain);
    nested.Add(mute);
    // Warm-up: conversion buffers sized, the queue's storage grown on both sides of the swap.
    for (int i = 0; i < 3; ++i)
    {
        for (int k = 0; k < 4; ++k)
            p.ProcessOsc(gain, MessageFlag::kNotify, true);
        host.Run(p, 0.5);
        p.ProcessOsc(gain, MessageFlag::kNotify, true);
        p.ProcessOsc(mute, MessageFlag::kNotify, true);
        p.ProcessOsc(nested, MessageFlag::kNotify, true);
        p.ProcessOsc(bypass, MessageFlag::kNotify, true);
        host.Run(p, 0.5);
    }

    std::size_t allocations = 0, senderAllocations = 0, senderFrees = 0;
    for (int round = 0; round < 20; ++round)
    {
        {
            // The sender's side: messages and the bundle (prepared into the processor's kept
            // bundle) are copied into what ran before.
            zsp::testing::AllocationCounter const sender;
            p.ProcessOsc(gain, MessageFlag::kNotify, true);
            p.ProcessOsc(mute, MessageFlag::kNotify, true);
            p.ProcessOsc(nested, MessageFlag::kNotify, true);
            p.ProcessOsc(bypass, MessageFlag::kNotify, true);
            // The first round's pattern grows the senders' pool of handed-back elements once.
            if (round > 0)
            {
                senderAllocations += sender.GetCount();
                senderFrees += sender.GetFreeCount();
            }
        }
        zsp::testing::AllocationCounter const counter;
        host.Run(p, 0.5); // try-lock, drain, handlers, process
        host.Run(p, 0.5); // empty queue
        allocations += counter.GetCount();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(senderAllocations, 0u);
    EXPECT_EQ(senderFrees, 0u);
    EXPECT_EQ(host.Out(7, 63), 0.25);
}

// The bundle prepared for the queue reuses the previous one's storage: bundles of changing
// shapes (nested or flat, longer or shorter, a nested bundle where a message was) still queue
// exactly what was sent, in order.
TEST(AudioProcessorWithOscInAudioInterrupt, BundlesOfChangingShapesQueueWhatWasSent)
{
    GainProcessor p;
    p.Configure(48000, 64, true);
    InterruptHost host(2, 64);
    int next = 0;
    auto value = [&next] {
        OscMessage message{zsp::OscAddressPattern("/value")};
        message.Add(next++);
        return message;
    };
    std::vector<int> sent;
    for (int round = 0; round < 6; ++round)
    {
        OscBundle bundle;
        for (int k = 0; k <= round % 3; ++k)
            bundle.Add(value());
        if (round % 2 == 0)
        {
            OscBundle nested(value());
            nested.AddBundle(OscBundle(value()));
            bundle.AddBundle(nested);
        }
        else
        {
            bundle.AddBundle(OscBundle());
            bundle.Add(value());
        }
        for (int i = static_cast<int>(sent.size()); i < next; ++i)
            sent.push_back(i);
        p.ProcessOsc(bundle, MessageFlag::kNotify, true);
        if (round % 2 == 1)
            host.Run(p, 0.5);
    }
    host.Run(p, 0.5);
    std::vector<int> ran;
    for (GainProcessor::Value const& v : p.values)
        ran.push_back(v.value);
    EXPECT_EQ(ran, sent);
}
