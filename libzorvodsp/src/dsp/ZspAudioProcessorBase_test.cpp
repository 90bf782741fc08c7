/*
 * Checks the processor base through a small derived processor that writes its hook calls to a text
 * log, so the tests can compare both which hooks ran and in what order. Processors in a tree can
 * share one log, which makes the order between parent and sub-processors visible. The host-facing
 * tests build blocks of doubles in two memory layouts, send them through Perform, and compare the
 * output with values worked out from known channel gains. A call counter tells a block that
 * reached Process from one that was bypassed or silenced. A listener that reads the latency from
 * inside its callback covers mute, bypass and latency changes.
 */
#include "dsp/ZspAudioProcessorBase.h"
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using zsp::AudioBufferBase;
using zsp::AudioProcessorBase;

namespace
{

// Output k = input k × (k + 2) for k below both counts, other outputs 0; records the hooks.
class RecordingProcessor : public AudioProcessorBase
{
public:
    // Without a shared log the pointer refers to this object's own log. A shared log must outlive
    // the processor, which holds only its address. The base constructor cannot reach the overrides
    // below, so a new processor's log starts empty, and the tests compare complete logs on that
    // basis.
    RecordingProcessor(unsigned int numIn, unsigned int numOut, std::string name_ = "p",
                       std::vector<std::string>* sharedLog = nullptr)
        : AudioProcessorBase(numIn, numOut), name(std::move(name_)), log(sharedLog != nullptr ? sharedLog : &ownLog)
    {
    }

    // The gains start at 2 and differ per channel, so a processed block cannot be mistaken for a
    // bypassed copy, and swapped channels show up in the result.
    void Process(AudioBufferBase<float>& out, AudioBufferBase<float> const& in) override
    {
        // Counted even when the block has no samples or no outputs, where the output could not
        // show that Process ran.
        ++processCalls;
        for (unsigned int k = 0; k < out.GetNumChannels(); ++k)
            for (unsigned long s = 0; s < out.GetNumSamples(); ++s)
                out.GetChannel(k)[s] = k < in.GetNumChannels() ? in.GetChannel(k)[s] * static_cast<float>(k + 2) : 0.0f;
    }

    void Adopt(AudioProcessorBase& sub) { addSubProcessor(sub); }
    void Adopt(AudioProcessorBase* sub) { addSubProcessor(sub); }
    // The value is stored before the listeners are told, because they ask for the latency during
    // the callback.
    void SetLatency(unsigned int samples)
    {
        latency = samples;
        notifyLatencyChanged();
    }

    std::string name;
    std::vector<std::string>* log;
    std::vector<std::string> ownLog;
    int processCalls = 0;
    unsigned int latency = 0;
    // The answer given to the base's outlet query; false makes it look as if nobody listens.
    bool outletsHeard = true;

protected:
    // The cast keeps the log text short: 48000.0 is logged as "48000", where to_string on a double
    // would add six decimals. A fraction of a hertz would be dropped.
    void setSamplerate(double sr) override { log->push_back(name + ".sr " + std::to_string(static_cast<int>(sr))); }
    void setMaxBlockSize(unsigned int n) override { log->push_back(name + ".bs " + std::to_string(n)); }
    void clearState() override { log->push_back(name + ".clear"); }
    void setNumInputs(unsigned int n) override { log->push_back(name + ".in " + std::to_string(n)); }
    void setNumOutputs(unsigned int n) override { log->push_back(name + ".out " + std::to_string(n)); }
    void enterAudioCallback() override { log->push_back(name + ".enter"); }
    // Logs the shape of the block the base hands on, channels first: two channels of four samples
    // give "p.about 2x4".
    void aboutToProcess(AudioBufferBase<float> const& in) override
    {
        log->push_back(name + ".about " + std::to_string(in.GetNumChannels()) + "x" + std::to_string(in.GetNumSamples()));
    }
    unsigned int getLatencyInSamples() const override { return latency; }
    bool atLeastOneOutletConnected() const override { return outletsHeard; }
};

class CountingListener : public AudioProcessorBase::LatencyListener
{
public:
    // The latency is read during the call, so lastLatency shows what a listener sees at that
    // moment. It would be stale if the base told its listeners before storing the new flag.
    void LatencyChanged(AudioProcessorBase const& processor) override
    {
        ++calls;
        lastLatency = processor.GetLatencyInSamples();
    }
    int calls = 0;
    // A start value that no test sets as a latency, so a listener that was never called stands out
    // from one that was told 0.
    unsigned int lastLatency = 12345;
};

// Host blocks: one contiguous block of channels × samples doubles, or separate vectors.
struct HostBlock
{
    // Separate channels sit inside their vectors at offset 1, between guard values.
    static constexpr double kGuard = -77.0;
    // A separate channel gets three extra doubles: one guard before the samples and two after. For
    // 3 samples the vector has 6 entries, with samples at 1 to 3 and guards at 0, 4 and 5. The
    // contiguous block has no guards around it, but its samples also start at the guard value.
    HostBlock(unsigned int channels, unsigned int samples, bool contiguous)
        : storage(contiguous ? 1 : channels, std::vector<double>(contiguous ? channels * samples : samples + 3, kGuard))
    {
        // These pointers go into the vectors' memory, so the storage must not be resized once they
        // are taken.
        for (unsigned int c = 0; c < channels; ++c)
            pointers.push_back(contiguous ? storage[0].data() + c * samples : storage[c].data() + 1);
    }
    double** Out() { return pointers.data(); }
    // C++ does not convert double** to double const** implicitly, so the const is added by a cast.
    double const** In() { return const_cast<double const**>(pointers.data()); }
    std::vector<std::vector<double>> storage;
    std::vector<double*> pointers;
};

} // namespace

TEST(AudioProcessorBase, ConstructionLimitsAndDefaults)
{
    // Exactly the limit, which must still be accepted; the first case below is one past it.
    RecordingProcessor p(8192, 3);
    EXPECT_EQ(p.GetNumInputs(), 8192u);
    EXPECT_EQ(p.GetSamplerate(), 44100.0);
    EXPECT_EQ(p.GetPreviousSamplerate(), 44100.0);
    EXPECT_EQ(p.GetMaxBlockSize(), 512u);
    EXPECT_FALSE(p.IsMuted());
    EXPECT_FALSE(p.IsBypassed());
    EXPECT_TRUE(p.SupportsInplaceProcessing());
    EXPECT_TRUE(p.GetTextInfos().IsEmpty());

    zsp::testing::ConsoleLogCapture log;
    struct Case
    {
        unsigned int in, out;
        char const* message;
    };
    // In the last case both counts are too large, and the message names the inputs, which fixes
    // the order of the two tests.
    for (Case const& c : {Case{8193, 1, "too many input channels : 8193"}, Case{1, 9000, "too many output channels : 9000"},
                          Case{9000, 9001, "too many input channels : 9000"}})
    {
        // Caught by hand because both the text and the location of the exception are compared.
        // FAIL leaves the whole test, so the remaining cases do not run if a constructor does not
        // throw.
        try
        {
            RecordingProcessor bad(c.in, c.out);
            FAIL() << c.message;
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.GetLocation().GetFile(), "ZspAudioProcessorBase");
        }
    }
}

TEST(AudioProcessorBase, ConfigureSamplerateAndBlockSize)
{
    RecordingProcessor p(1, 1);
    p.Configure(44100, 512, false); // nothing changes: nothing runs
    EXPECT_TRUE(p.ownLog.empty());

    p.Configure(0, 0, false); // differs from the present values: the defaults, then a clear
    // The rate hook runs first, then the block size, then the clear, so clearState already sees
    // the new configuration.
    EXPECT_EQ(p.ownLog, (std::vector<std::string>{"p.sr 44100", "p.bs 512", "p.clear"}));
    p.ownLog.clear();
    p.Configure(44100, 512, true); // forced
    EXPECT_EQ(p.ownLog.size(), 3u);

    p.Configure(48000, 64, false);
    EXPECT_EQ(p.GetSamplerate(), 48000.0);
    EXPECT_EQ(p.GetPreviousSamplerate(), 44100.0);
    EXPECT_EQ(p.GetMaxBlockSize(), 64u);

    struct Case
    {
        double requested, stored;
    };
    // Both bounds are themselves valid. The negative rate and the NaN both end at the lower one.
    for (Case const c : {Case{1000, 8000}, Case{500000, 384000}, Case{8000, 8000}, Case{384000, 384000},
                         Case{-5, 8000}, Case{std::nan(""), 8000}, Case{96000, 96000}})
    {
        // The previous rate is the one stored, not the one requested: after the request for 1000,
        // the next call must report 8000. The NaN case follows -5, so the rate goes from 8000 to
        // 8000, and the previous rate must still move on from 384000 to 8000.
        double const before = p.GetSamplerate();
        p.SetSamplerate(c.requested);
        EXPECT_EQ(p.GetSamplerate(), c.stored) << c.requested;
        EXPECT_EQ(p.GetPreviousSamplerate(), before);
    }
    p.SetMaxBlockSize(100000); // not clamped here
    EXPECT_EQ(p.GetMaxBlockSize(), 100000u);
}

TEST(AudioProcessorBase, SubProcessorsFollowInTheirOrder)
{
    // Declared before the processors that hold its address, so it is destroyed after them.
    std::vector<std::string> log;
    RecordingProcessor parent(1, 1, "parent", &log);
    RecordingProcessor a(1, 1, "a", &log);
    RecordingProcessor b(1, 1, "b", &log);
    parent.Configure(48000, 128, false);
    log.clear();

    parent.Adopt(a); // configured at once from the parent
    EXPECT_EQ(log, (std::vector<std::string>{"a.sr 48000", "a.bs 128", "a.clear"}));
    parent.Adopt(&b);
    parent.Adopt(a);       // already there: configured again, not added twice
    parent.Adopt(nullptr); // ignored
    log.clear();

    parent.SetSamplerate(96000); // sub-processors first
    parent.SetMaxBlockSize(32);  // parent first
    parent.Clear();              // parent first, depth first
    // The rate travels up the tree, while block size and clear travel down. Each sub-processor
    // appears once per call, which also shows that adopting a second time left the list at a, b.
    EXPECT_EQ(log, (std::vector<std::string>{"a.sr 96000", "b.sr 96000", "parent.sr 96000", "parent.bs 32", "a.bs 32",
                                             "b.bs 32", "parent.clear", "a.clear", "b.clear"}));
    EXPECT_EQ(a.GetSamplerate(), 96000.0);
    EXPECT_EQ(b.GetMaxBlockSize(), 32u);
}

TEST(AudioProcessorBase, ChannelCountChangesReconfigureTheTree)
{
    std::vector<std::string> log;
    RecordingProcessor p(2, 2, "p", &log);
    RecordingProcessor sub(1, 1, "s", &log);
    p.Adopt(sub);
    log.clear();
    p.SetNumInputs(2); // unchanged: nothing
    EXPECT_TRUE(log.empty());
    // The constructor would refuse 9000 outputs.
    p.SetNumInputsAndOutputs(3, 9000); // no limit after construction
    EXPECT_EQ(p.GetNumInputs(), 3u);
    EXPECT_EQ(p.GetNumOutputs(), 9000u);
    // Two complete rounds, one per changed count: the count's own hook, the rate, the block size,
    // then the clear. The input round ends before the output count changes. The hooks run although
    // rate and block size keep their values.
    EXPECT_EQ(log, (std::vector<std::string>{"p.in 3", "s.sr 44100", "p.sr 44100", "p.bs 512", "s.bs 512", "p.clear",
                                             "s.clear", "p.out 9000", "s.sr 44100", "p.sr 44100", "p.bs 512",
                                             "s.bs 512", "p.clear", "s.clear"}));
}

TEST(AudioProcessorBase, MuteBypassAndLatencyListeners)
{
    RecordingProcessor p(1, 1);
    // Set before any listener is added, so this notification is not in the counts below.
    p.SetLatency(64);
    CountingListener first, second;
    p.AddLatencyListener(&first);
    p.AddLatencyListener(&first); // once only
    p.AddLatencyListener(nullptr);
    p.AddLatencyListener(&second);
    EXPECT_EQ(p.GetLatencyInSamples(), 64u);

    p.MuteDsp(true);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.lastLatency, 0u); // muted: no latency
    EXPECT_EQ(p.GetLatencyInSamples(), 0u);
    p.MuteDsp(false);
    EXPECT_EQ(first.lastLatency, 64u);

    p.BypassDsp(true);
    EXPECT_EQ(second.calls, 3);
    EXPECT_EQ(second.lastLatency, 0u);
    p.BypassDsp(false);

    p.RemoveLatencyListener(&first);
    p.RemoveLatencyListener(nullptr);
    p.SetLatency(32); // derived processors report their own changes
    // The first listener saw mute on, mute off, bypass on and bypass off, then was removed. The
    // second also saw the new latency, its fifth call.
    EXPECT_EQ(first.calls, 4);
    EXPECT_EQ(second.calls, 5);
    EXPECT_EQ(second.lastLatency, 32u);
}

TEST(AudioProcessorBase, InletAndOutletDescriptions)
{
    // The two processors differ in their counts so that the texts cover the singular "1 channel",
    // the plural, and an outlet count that differs from the inlet count.
    RecordingProcessor eight(8, 1);
    RecordingProcessor one(1, 4);
    zsp::PatchCordType const perChannel(0);
    zsp::PatchCordType const multichannel(1);
    EXPECT_EQ(eight.GetInletDescription(3, perChannel), "input #4");
    EXPECT_EQ(eight.GetInletDescription(8, perChannel), "");
    EXPECT_EQ(eight.GetInletDescription(-1, perChannel), "");
    EXPECT_EQ(eight.GetInletDescription(0, multichannel), "input (8 channels)");
    EXPECT_EQ(one.GetInletDescription(0, multichannel), "input (1 channel)");
    // A multichannel cord makes a single inlet or outlet whatever the channel count, so index 1 is
    // already past the end, as it is for the four outputs below.
    EXPECT_EQ(one.GetInletDescription(1, multichannel), "");
    EXPECT_EQ(one.GetOutletDescription(3, perChannel), "output #4");
    EXPECT_EQ(one.GetOutletDescription(4, perChannel), "dumpout");
    EXPECT_EQ(one.GetOutletDescription(0, multichannel), "output (4 channels)");
    EXPECT_EQ(one.GetOutletDescription(1, multichannel), "dumpout");
}

// The host path: doubles rounded to the nearest float going in, floats widened exactly coming
// out; missing inputs silent, surplus host outputs silent, whatever the host's layout.
TEST(AudioProcessorBase, HostPerformConvertsAndPadsChannels)
{
    // 1 + 2^-24 is halfway between two floats (ties to even: 1); 1 + 2^-24 + 2^-30 rounds up.
    double const halfway = 1.0 + std::ldexp(1.0, -24);
    // Floats just above 1 are 2^-23 apart, so the extra 2^-30 puts this value past the midpoint
    // and it rounds to 1 + 2^-23. A double holds the sum exactly.
    double const aboveHalf = halfway + std::ldexp(1.0, -30);
    double const up = 1.0 + std::ldexp(1.0, -23);

    // Both layouts are needed because contiguous channels may be converted as one run, while
    // separate ones cannot.
    for (bool const contiguous : {true, false})
    {
        SCOPED_TRACE(contiguous);
        RecordingProcessor p(4, 4); // host supplies 2 inputs and takes 6 outputs
        HostBlock in(2, 3, contiguous);
        HostBlock out(6, 3, contiguous);
        in.pointers[0][0] = halfway;
        in.pointers[0][1] = aboveHalf;
        in.pointers[0][2] = 0.1;
        in.pointers[1][0] = -3.0;
        in.pointers[1][1] = 1e-3;
        in.pointers[1][2] = 7.0;
        // A value that is neither silence nor a result, so the zeros expected below must have been
        // written by Perform.
        for (double* c : out.pointers)
            std::fill(c, c + 3, 99.0);

        p.Perform(out.Out(), 6, in.In(), 2, 3);
        EXPECT_EQ(p.processCalls, 1);
        // Output k = input k × (k + 2), computed in float.
        EXPECT_EQ(out.pointers[0][0], 2.0);
        EXPECT_EQ(out.pointers[0][1], 2.0 * up);
        // The expected value is computed in float and then widened; the double 0.2 would not be
        // equal to it.
        EXPECT_EQ(out.pointers[0][2], static_cast<double>(0.1f * 2.0f));
        EXPECT_EQ(out.pointers[1][0], -9.0);
        EXPECT_EQ(out.pointers[1][1], static_cast<double>(1e-3f * 3.0f));
        EXPECT_EQ(out.pointers[1][2], 21.0);
        for (unsigned int c = 2; c < 6; ++c) // inputs 3 and 4 silent; host outputs 5 and 6 silenced
            EXPECT_EQ(std::vector<double>(out.pointers[c], out.pointers[c] + 3), std::vector<double>(3, 0.0)) << c;
        if (!contiguous) // nothing written around the separate host channels
        {
            for (std::vector<double> const& c : out.storage)
                EXPECT_EQ((std::vector<double>{c[0], c[4], c[5]}), std::vector<double>(3, HostBlock::kGuard));
        }
    }
}

// The process sees every host sample within ±kLargestInput, in both host layouts: NaN and
// infinities as 0, finite samples beyond the bound (beyond the float range too) as the bound.
// The processor multiplies channel 1 by 2 and channel 2 by 3.
TEST(AudioProcessorBase, HostPerformHoldsInputWithinTheLargestInput)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const largest = zsp::AudioProcessorBase::kLargestInput;
    // The expected numbers below are written out for this bound.
    EXPECT_EQ(largest, 1e6);
    for (bool const contiguous : {true, false})
    {
        SCOPED_TRACE(contiguous);
        RecordingProcessor p(2, 2);
        HostBlock in(2, 5, contiguous);
        HostBlock out(2, 5, contiguous);
        // The value 3.4e38 still fits a float but is held at 1e6, giving 2e6 after the gain of 2.
        // The value 1e300 does not fit, so it has to be bounded while still a double; once
        // narrowed it could not be told from an infinity, which must read as 0. The value
        // -999999.5 is inside the bound and exact in float, so it only doubles to -1999999.
        double const values[2][5] = {{std::nan(""), 0.25, inf, 3.4e38, -999999.5}, {-inf, 1e300, -0.5, -1e38, 2e6}};
        for (unsigned int c = 0; c < 2; ++c)
            std::copy(values[c], values[c] + 5, in.pointers[c]);
        p.Perform(out.Out(), 2, in.In(), 2, 5);
        EXPECT_EQ(std::vector<double>(out.pointers[0], out.pointers[0] + 5),
                  (std::vector<double>{0.0, 0.5, 0.0, 2e6, -1999999.0}));
        EXPECT_EQ(std::vector<double>(out.pointers[1], out.pointers[1] + 5),
                  (std::vector<double>{0.0, 3e6, -1.5, -3e6, 3e6}));
    }
}

TEST(AudioProcessorBase, BlockDecisionOrder)
{
    RecordingProcessor p(2, 2);
    HostBlock in(2, 4, true);
    HostBlock out(2, 4, true);
    for (unsigned int k = 0; k < 8; ++k)
        in.storage[0][k] = k + 1;

    p.Perform(out.Out(), 2, in.In(), 2, 4);
    EXPECT_EQ(p.ownLog, (std::vector<std::string>{"p.enter", "p.about 2x4"}));
    // Channel 0 holds 1 to 4 and is doubled; channel 1 holds 5 to 8 and is tripled, giving 15 to
    // 24.
    EXPECT_EQ(out.storage[0], (std::vector<double>{2, 4, 6, 8, 15, 18, 21, 24}));

    p.BypassDsp(true);
    p.Perform(out.Out(), 2, in.In(), 2, 4);
    EXPECT_EQ(out.storage[0], (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));

    p.MuteDsp(true); // mute wins over bypass
    p.Perform(out.Out(), 2, in.In(), 2, 4);
    EXPECT_EQ(out.storage[0], std::vector<double>(8, 0.0));
    // Still the one call from the first block: neither the bypassed nor the muted block reached
    // Process.
    EXPECT_EQ(p.processCalls, 1);

    p.MuteDsp(false);
    p.BypassDsp(false);
    p.outletsHeard = false; // nobody listens: silence, no Process
    // The muted block left zeros here, so the buffer is refilled to show that silence is really
    // written.
    std::fill(out.storage[0].begin(), out.storage[0].end(), 5.0);
    p.Perform(out.Out(), 2, in.In(), 2, 4);
    EXPECT_EQ(out.storage[0], std::vector<double>(8, 0.0));
    EXPECT_EQ(p.processCalls, 1);

    // Without outputs the outlet test does not apply: the block is processed.
    RecordingProcessor sink(1, 0);
    sink.outletsHeard = false;
    // With no output channels, a null table is passed for that side.
    sink.Perform(nullptr, 0, in.In(), 1, 4);
    EXPECT_EQ(sink.processCalls, 1);

    // A zero-length block goes through the same decisions without touching memory.
    p.outletsHeard = true;
    p.Perform(out.Out(), 2, in.In(), 2, 0);
    EXPECT_EQ(p.processCalls, 2);

    // DoProcess: Process, ProcessAdding (the base clears), or nothing.
    zsp::AudioBuffer<float> fin(2, 2), fout(2, 2);
    fin.GetChannel(0)[0] = 1.0f;
    p.DoProcess(fout, fin, AudioProcessorBase::ProcessingMode(0));
    EXPECT_EQ(fout.GetChannel(0)[0], 2.0f);
    // An unknown mode leaves the outputs as they were, so the 2 from the replacing call is still
    // there.
    p.DoProcess(fout, fin, AudioProcessorBase::ProcessingMode(7));
    EXPECT_EQ(fout.GetChannel(0)[0], 2.0f);
    p.DoProcess(fout, fin, AudioProcessorBase::ProcessingMode(1));
    EXPECT_EQ(fout.GetChannel(0)[0], 0.0f);
    // Two calls came from the host blocks and one from the replacing mode; the base's
    // ProcessAdding does not call Process.
    EXPECT_EQ(p.processCalls, 3);
}

TEST(AudioProcessorBase, BypassCopiesCommonChannelsAndSilencesTheRest)
{
    RecordingProcessor p(2, 3);
    zsp::AudioBuffer<float> in(2, 3), out(3, 3);
    for (unsigned int c = 0; c < 2; ++c)
        for (unsigned int k = 0; k < 3; ++k)
            in.GetChannel(c)[k] = static_cast<float>(10 * c + k + 1);
    // A leftover value in the output that has no input, which Bypass must overwrite with silence.
    out.GetChannel(2)[1] = 9.0f;
    p.Bypass(out, in);
    EXPECT_EQ(std::vector<float>(out.GetData(), out.GetData() + 9), (std::vector<float>{1, 2, 3, 11, 12, 13, 0, 0, 0}));

    // Doubles through separate channels, and a shorter input: only its length is copied.
    std::vector<double> a{1, 2}, b{3, 4}, x(3, 7.0), y(3, 7.0), z(3, 7.0);
    zsp::AudioBufferReference<double> din, dout;
    din.Resize(2, 2);
    din.SetChannel(0, a.data());
    din.SetChannel(1, b.data());
    dout.Resize(3, 3);
    dout.SetChannel(0, x.data());
    dout.SetChannel(1, y.data());
    dout.SetChannel(2, z.data());
    p.Bypass(dout, din);
    // The input is one frame shorter than the output, so the third sample of a copied channel
    // keeps its 7. The third channel has no input at all and is silenced over its full length.
    EXPECT_EQ(x, (std::vector<double>{1, 2, 7}));
    EXPECT_EQ(y, (std::vector<double>{3, 4, 7}));
    EXPECT_EQ(z, (std::vector<double>{0, 0, 0}));
    p.Mute(dout);
    // Mute covers the whole output length, including the sample that Bypass left at 7.
    EXPECT_EQ(x, (std::vector<double>{0, 0, 0}));
}

TEST(AudioProcessorBase, LongerHostBlocksGrowTheBuffers)
{
    RecordingProcessor p(1, 1);
    p.Configure(44100, 4, true);
    HostBlock in(1, 16, true), out(1, 16, true);
    std::fill(in.storage[0].begin(), in.storage[0].end(), 1.0);
    // The block is four times the announced 4 frames. Every one of the 16 samples must come out as
    // 1 × 2, with nothing lost or repeated where one piece ends and the next begins.
    p.Perform(out.Out(), 1, in.In(), 1, 16);
    EXPECT_EQ(out.storage[0], std::vector<double>(16, 2.0));
    EXPECT_EQ(p.GetMaxBlockSize(), 4u); // the announced size is not changed
}
