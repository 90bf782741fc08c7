// The message queue under threads: senders on their own threads while the audio runs.
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

#include "dsp/ZspInterruptTestSupport.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using zsp::MessageFlag;
using zsp::OscBundle;
using zsp::OscMessage;
using zsp::testing::GainProcessor;
using zsp::testing::InterruptHost;

// Two threads queue bundles at once while the audio runs: one prepares into the processor's kept
// bundle, the other (finding it in use) into a bundle of its own. Every value arrives once, each
// sender's in its order.
TEST(AudioProcessorWithOscInAudioInterrupt, BundlesFromTwoSendersAtOnceEachArriveInOrder)
{
    GainProcessor p;
    p.Configure(48000, 64, true);
    constexpr int kPerSender = 3000;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        InterruptHost host(2, 64);
        while (!stop)
            host.Run(p, 0.5);
        host.Run(p, 0.5);
    });
    auto send = [&p](int sender) {
        for (int i = 0; i < kPerSender; ++i)
        {
            OscMessage value{zsp::OscAddressPattern("/value")};
            value.Add(2 * i + sender);
            OscBundle bundle(value);
            if (i % 2 == 0)
                bundle.AddBundle(OscBundle(OscMessage::CreateFromText(zsp::String("/gain 0.5"))));
            p.ProcessOsc(bundle, MessageFlag::kNotify, true);
        }
    };
    std::thread first(send, 0);
    std::thread second(send, 1);
    first.join();
    second.join();
    stop = true;
    audio.join();

    ASSERT_EQ(p.values.size(), static_cast<std::size_t>(2 * kPerSender));
    int next[2] = {0, 1};
    for (GainProcessor::Value const& v : p.values)
    {
        int const sender = v.value % 2;
        ASSERT_EQ(v.value, next[sender]);
        next[sender] += 2;
    }
}

// A state read holds the queue back, never the audio: blocks go on while a reader reads, the
// reader sees the state of a block boundary, and what was sent meanwhile runs at the first
// block after the read.
TEST(AudioProcessorWithOscInAudioInterrupt, AStateReadHoldsTheQueueBackButNotTheBlocks)
{
    struct SlowStateProcessor : GainProcessor
    {
        mutable std::atomic<bool> reading{false};
        std::atomic<bool> finish{false};
        OscBundle getCurrentStateAsOscBundle() const override
        {
            reading = true;
            while (!finish)
                std::this_thread::yield();
            return GainProcessor::getCurrentStateAsOscBundle();
        }
    };
    SlowStateProcessor p;
    p.Configure(48000, 64, true);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        InterruptHost host(2, 64);
        while (!stop)
            host.Run(p, 0.5);
    });
    auto gainIn = [](OscBundle const& state) {
        for (zsp::String const& line : state.Flattened().ToStringArray())
            if (line.StartsWith(zsp::String("/gain ")))
                return std::string(line.c_str());
        return std::string();
    };
    OscBundle read;
    std::thread reader([&] { read = p.GetCurrentStateAsOscBundle(); });
    while (!p.reading)
        std::this_thread::yield();
    p.ProcessOsc(OscMessage::CreateFromText(zsp::String("/gain 0.25")), MessageFlag::kNotify, true);
    long const blocksBefore = p.blocks;
    while (p.blocks < blocksBefore + 20)
        std::this_thread::yield();
    p.finish = true;
    reader.join();
    EXPECT_EQ(gainIn(read), "/gain 1");
    while (gainIn(p.GetCurrentStateAsOscBundle()) != "/gain 0.25")
        std::this_thread::yield();
    stop = true;
    audio.join();
}
