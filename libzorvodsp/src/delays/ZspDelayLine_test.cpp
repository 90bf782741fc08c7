/*
 * Exercises zsp::Delay from outside: ring sizing and growth, glides, the interpolation modes, OSC
 * messages, console reports and allocation counts. Samples reach the ring through Process, which
 * also moves the write index, or through TapIn, which leaves it alone; TapOut then reads at a
 * given distance behind that index. Inputs are mostly an impulse, a ramp or numbered samples, so
 * the delay really applied can be worked out from the output values. Other tests compare a line
 * sample for sample with a second line or with a run in other block sizes. Each test builds its
 * own lines, so their order does not matter.
 */
#include "delays/ZspDelayLine.h"
#include "delays/ZspTapOut.h"

#include "common/ZspConsoleLogCapture.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscInterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using zsp::Delay;
using Mode = zsp::Delay::InterpolationMode;
using zsp::Immediateness;
using zsp::MessageFlag;
using zsp::OscMessage;
using zsp::String;
using zsp::testing::CatchException;

namespace
{

// Parses one line of text, an address followed by its arguments, into the message the OSC tests
// hand to a line.
OscMessage DelayLineMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

// Gives the bundle's messages as text in bundle order, so that a whole state, order included, is
// checked by one comparison.
std::vector<std::string> StateLines(zsp::OscBundle const& bundle)
{
    std::vector<std::string> lines;
    for (String const& line : bundle.ToStringArray())
        lines.push_back(line.GetStdString());
    return lines;
}

// Runs `in` through the line in blocks of `block` frames.
std::vector<float> RunBlocks(Delay& line, std::vector<float> const& in, unsigned long block)
{
    std::vector<float> out(in.size());
    // The last block is cut to what remains: 5000 samples in blocks of 64 make 78 full blocks and
    // one of 8. A block of 0 would never advance k, so callers pass at least 1.
    for (unsigned long k = 0; k < in.size(); k += block)
        line.Process(out.data() + k, in.data() + k, std::min<unsigned long>(block, in.size() - k));
    return out;
}

// Pseudo-random samples from a fixed seed: two calls with the same length return the same signal,
// which the exact comparisons between runs rely on.
std::vector<float> Noise(unsigned long length)
{
    std::vector<float> in(length);
    unsigned int seed = 12345;
    for (float& v : in)
    {
        // A linear congruential step; the unsigned product wraps by definition, so the sequence is
        // well defined. The lowest bits of such a generator repeat quickly, hence the shift. The
        // 16 bits kept, 0 to 65535, map to -1 up to just below 1.
        seed = seed * 1103515245u + 12345u;
        v = static_cast<float>((seed >> 8) & 0xffff) / 32768.0f - 1.0f;
    }
    return in;
}

} // namespace

TEST(DelayLine, InterpolationModeTable)
{
    EXPECT_EQ(Delay::GetListOfInterpolationMode(String(", ")),
              "nearest, linear, lagrange3, hermite3, watte3, bspline3, parabolic, allpass, nearestxfade");
    struct Case
    {
        char const* name;
        Mode mode;
    };
    // Lookup ignores case, accepts surrounding quotes and a space before the digit, and takes
    // names without their digit, so "hermite" finds Hermite3.
    Case const cases[] = {{"LAGRANGE", Mode::Lagrange3},     {"\"lin\"", Mode::Linear},
                          {"hermite", Mode::Hermite3},       {"lagrange 3", Mode::Lagrange3},
                          {"Watte", Mode::Watte3},           {"bspline", Mode::BSpline3},
                          {"nearestxfade", Mode::NearestXfade}, {"allpass", Mode::Allpass}};
    for (Case const& c : cases)
        EXPECT_EQ(Delay::GetInterpolationMode(String(c.name)), c.mode) << c.name;
    EXPECT_EQ(Delay::GetInterpolationModeName(Mode::NearestXfade), "nearestxfade");
    EXPECT_EQ(Delay::GetInterpolationModeName(Mode::Parabolic), "parabolic");
    // The list above holds nine names and the value 9 belongs to none of them. Going from mode to
    // name then yields empty text, whereas going from an unknown name to a mode throws.
    EXPECT_EQ(Delay::GetInterpolationModeName(static_cast<Mode>(9)), "");

    auto const thrown = CatchException([] { Delay::GetInterpolationMode(String("cubic")); });
    EXPECT_TRUE(thrown.thrown);
    EXPECT_EQ(thrown.text, "invalid interpolation mode : \"cubic\"");
    EXPECT_EQ(thrown.file, "ZspDelayLine");
}

TEST(DelayLine, BufferSizing)
{
    // N = next power of two ≥ trunc((M + 50 ms) × rate) + 8193, M with the 8192-sample margin.
    Delay const standard;
    // Worked through: M is 200 + 185.76 = 385.76 ms, 435.76 ms at 44100 Hz is 19217 samples, and
    // with 8193 more that is 27410, rounded up to 32768.
    EXPECT_EQ(standard.GetBufferSize(), 32768u);
    EXPECT_NEAR(standard.GetMaxDelay().count(), 200.0 + 8192.0 * 1000.0 / 44100.0, 1e-9);
    // The constructor adds the margin here too: 1235.76 ms gives 54497 + 8193 = 62690 samples,
    // which still fits 65536.
    EXPECT_EQ(Delay(1000ms, Mode::Linear).GetBufferSize(), 65536u);

    Delay line(200ms, Mode::Nearest);
    // Unlike the constructor, SetMaxDelay takes the length as given, without the 8192-sample
    // margin.
    line.SetMaxDelay(100ms); // 6615 + 8193 → 16384
    EXPECT_EQ(line.GetBufferSize(), 16384u);
    EXPECT_EQ(line.GetAllocatedSize(), 32768u) << "storage never shrinks";
    // A negative maximum is ignored and the earlier 100 ms stays in force.
    line.SetMaxDelay(-5ms);
    EXPECT_EQ(line.GetMaxDelay(), 100ms);

    // A delay beyond the maximum raises it (and grows and clears the ring).
    line.SetDelay(2000ms, Immediateness::Immediate); // 90405 + 8193 → 131072
    // The new maximum is exactly the requested delay, again with no margin added.
    EXPECT_EQ(line.GetMaxDelay(), 2000ms);
    EXPECT_EQ(line.GetBufferSize(), 131072u);
    EXPECT_EQ(line.GetAllocatedSize(), 131072u);

    // The rate sizes the ring too: 200 ms + margin at 96 kHz.
    Delay fast;
    fast.SetSamplerate(96000.0);
    EXPECT_EQ(fast.GetBufferSize(), 65536u); // (385.76 + 50) ms × 96 kHz + 8193 = 50026
}

TEST(DelayLine, GrowingClearsButReusedStorageKeepsItsContent)
{
    Delay line(200ms, Mode::Nearest);
    std::vector<float> in(100, 0.0f);
    // With the write index at 100 after the block, the impulse at position 50 lies 50 samples
    // back, which is the delay both probes use.
    in[50] = 1.0f;
    std::vector<float> out(100);
    line.Process(out.data(), in.data(), in.size()); // write index now 100
    float state = 0.0f;
    float probe = 0.0f;

    line.SetMaxDelay(100ms); // logical 16384, storage kept
    line.SetMaxDelay(200ms); // back to 32768 within the storage: not cleared
    line.TapOut(&probe, 1, 50.0, Mode::Nearest, state);
    EXPECT_EQ(probe, 1.0f);

    line.SetMaxDelay(3000ms); // beyond the storage: the ring restarts silent
    // 3050 ms is 134505 samples; with 8193 more that makes 142698, and the next power of two is
    // 262144.
    EXPECT_EQ(line.GetAllocatedSize(), 262144u);
    line.TapOut(&probe, 1, 50.0, Mode::Nearest, state);
    EXPECT_EQ(probe, 0.0f);
}

// A longer maximum taken without allocating: every sample written stays at its delay, whether
// the ring is laid out anew in its storage or moved into storage made beforehand (the old storage
// coming back to be freed elsewhere); the line then reads as one that was long from the start.
TEST(DelayLine, RaisingTheMaximumKeepsTheSignalAndAllocatesNothing)
{
    // At 44100 Hz, 300 ms needs 15435 + 8193 = 23628 samples, a ring of 32768, while 900 ms needs
    // 41895 + 8193 = 50088, a ring of 65536.
    for (double const raised : {300.0, 900.0}) // within the 32768-sample storage; beyond it
    {
        SCOPED_TRACE(raised);
        Delay line(200ms, Mode::Nearest);
        line.SetMaxDelay(100ms); // a 16384-sample ring in 32768 samples of storage
        Delay reference(Delay::Milliseconds(raised), Mode::Nearest);
        std::vector<float> in(1000), out(1000);
        // 30 blocks: the ring of 16384 wraps, so older samples lie after the write index.
        for (int b = 0; b < 30; ++b)
        {
            // Sample n, counted from 0 over all blocks, holds n + 1, so a value read back tells
            // which sample it was. The values stay below 2^24, where a float holds integers
            // exactly.
            for (std::size_t i = 0; i < in.size(); ++i)
                in[i] = static_cast<float>(b * 1000 + int(i) + 1);
            line.Process(out.data(), in.data(), in.size());
            reference.Process(out.data(), in.data(), in.size());
        }
        std::uint64_t const ring = Delay::RingSizeFor(Delay::Milliseconds(raised), 44100.0);
        // Made before the counter starts, because this is the step that allocates; RaiseMaxDelay
        // is only handed the result.
        zsp::Vector<float> storage = Delay::MakeRingStorage(ring);
        bool raisedOk = false;
        {
            // The counter lives in its own scope around the raise, so allocations made by the rest
            // of the test are not counted.
            zsp::testing::AllocationCounter const counter;
            raisedOk = line.RaiseMaxDelay(Delay::Milliseconds(raised), storage);
            EXPECT_EQ(counter.GetCount(), 0u);
            EXPECT_EQ(counter.GetFreeCount(), 0u);
        }
        ASSERT_TRUE(raisedOk);
        EXPECT_EQ(line.GetMaxDelay().count(), raised);
        EXPECT_EQ(line.GetBufferSize(), ring);
        // The storage in use moved out only when the ring outgrew it.
        EXPECT_EQ(storage.Size(), raised == 300.0 ? ring + 8 : 32768u + 8);
        float state = 0.0f;
        // After 30000 samples a delay of d reads sample 30000 - d, whose value is 30001 - d. The
        // longest, 16383, reads 13618, almost the oldest sample a ring of 16384 still held.
        for (double const delay : {1.0, 999.0, 12000.0, 16000.0, 16383.0})
        {
            // The two start at different values, so a read that wrote nothing could not pass as a
            // match.
            float probe = -1.0f, expected = -2.0f;
            line.TapOut(&probe, 1, delay, Mode::Nearest, state);
            reference.TapOut(&expected, 1, delay, Mode::Nearest, state);
            EXPECT_EQ(probe, expected) << delay;
            EXPECT_EQ(probe, static_cast<float>(30001.0 - delay)) << delay;
        }
        // Older than what the shorter ring held: silence.
        float probe = -1.0f;
        line.TapOut(&probe, 1, 20000.0, Mode::Nearest, state);
        EXPECT_EQ(probe, 0.0f);
        // Blocks after it read as the long line's.
        line.SetDelayInSamples(13000.0, Immediateness::Immediate);
        // 13000 samples stay below 300 ms, which is 13230, so setting this delay does not raise
        // the maximum and clear the ring. The blocks that follow therefore read samples written
        // before the raise.
        reference.SetDelayInSamples(13000.0, Immediateness::Immediate);
        std::vector<float> expected(1000);
        for (int b = 0; b < 3; ++b)
        {
            line.Process(out.data(), in.data(), in.size());
            reference.Process(expected.data(), in.data(), in.size());
            EXPECT_EQ(out, expected);
        }
    }
    // Storage too small for the ring: refused, nothing changed; a maximum not above: nothing to do.
    Delay line(200ms, Mode::Nearest);
    // 1024 samples are far below the 262144 that 3000 ms calls for.
    zsp::Vector<float> small = Delay::MakeRingStorage(1024);
    EXPECT_FALSE(line.RaiseMaxDelay(3000ms, small));
    EXPECT_EQ(line.GetBufferSize(), 32768u);
    EXPECT_EQ(small.Size(), 1024u + 8);
    // 100 ms is below the present 385.76 ms, so the call succeeds without needing the storage,
    // small as it is, and the maximum is not lowered.
    EXPECT_TRUE(line.RaiseMaxDelay(100ms, small));
    EXPECT_DOUBLE_EQ(line.GetMaxDelay().count(), 200.0 + 8192.0 * 1000.0 / 44100.0);
}

TEST(DelayLine, ImpossibleSizesAreRefusedAndTheLineKeepsWorking)
{
    Delay line(200ms, Mode::Linear);
    line.SetDelayInSamples(10.0, Immediateness::Immediate);
    // One length is infinite, the other finite but with a sample count that fits no integer type;
    // both end in the same exception.
    for (double const ms : {std::numeric_limits<double>::infinity(), 1e300})
    {
        auto const thrown = CatchException([&] { line.SetDelay(Delay::Milliseconds(ms), Immediateness::Ramped); });
        EXPECT_TRUE(thrown.thrown);
        EXPECT_EQ(thrown.text, "out of memory");
        EXPECT_EQ(thrown.file, "ZspDelayLine");
        EXPECT_TRUE(CatchException([&] { line.SetMaxDelay(Delay::Milliseconds(ms)); }).thrown);
    }
    // Not-a-number is ignored like a negative value.
    line.SetDelay(Delay::Milliseconds(std::nan("")), Immediateness::Immediate);
    line.SetDelayInSamples(-3.0, Immediateness::Immediate);
    line.SetMaxDelay(Delay::Milliseconds(std::nan("")));

    // Neither the throwing calls nor the ignored ones left a trace: size and delay are as before,
    // and the ramped request that threw began no glide.
    EXPECT_EQ(line.GetBufferSize(), 32768u);
    EXPECT_DOUBLE_EQ(line.GetDelayInSamples(), 10.0);
    EXPECT_FALSE(line.IsGliding());
    std::vector<float> in(32, 0.0f);
    in[0] = 1.0f;
    std::vector<float> const out = RunBlocks(line, in, 32);
    // The impulse comes out 10 samples later at full height, since a whole-number delay needs no
    // blending of neighbours.
    EXPECT_EQ(out[10], 1.0f);
}

TEST(DelayLine, GlideTimingAndStateReportsTheTarget)
{
    // 30 ms at 44100 Hz: the glide lasts llrint(1323) samples, whatever the block size.
    for (unsigned long block : {1ul, 64ul, 100ul})
    {
        Delay line(200ms, Mode::Linear);
        line.SetDelayInSamples(10.0, Immediateness::Immediate);
        // The second call only sets a target; the delay in use moves while Process runs, which is
        // why the two getters differ until then.
        line.SetDelayInSamples(20.0, Immediateness::Ramped);
        EXPECT_DOUBLE_EQ(line.GetDelayInSamples(), 20.0) << "the target, at once";
        EXPECT_DOUBLE_EQ(line.GetCurrentDelayInSamples(), 10.0);

        std::vector<float> in(3000);
        // On a ramp of 0.001 per sample, an output value gives away the position it was read from.
        for (unsigned long k = 0; k < in.size(); ++k)
            in[k] = 0.001f * static_cast<float>(k);
        std::vector<float> out(in.size());
        unsigned long glideEnd = 0;
        for (unsigned long k = 0; k < in.size(); k += block)
        {
            unsigned long const n = std::min<unsigned long>(block, in.size() - k);
            line.Process(out.data() + k, in.data() + k, n);
            // IsGliding is looked at after whole blocks only, so the end is noted as the end of
            // the block in which the glide finishes.
            if (glideEnd == 0 && !line.IsGliding())
                glideEnd = k + n;
        }
        // 1323 rounded up to a whole number of blocks: 1323 for blocks of 1, 1344 for 64 and 1400
        // for 100.
        EXPECT_EQ(glideEnd, block * ((1323 + block - 1) / block)) << block;

        // A ramp read at delay d gives k − d: the delay moves from 10 to 20 without going back
        // and is exactly 20 from the end of the glide on.
        double previous = 10.0;
        // Starting at 30 keeps each read within the ramp, as the delay never exceeds 20; earlier
        // outputs could come from the silence before the first sample.
        for (unsigned long k = 30; k < in.size(); ++k)
        {
            double const d = static_cast<double>(k) - out[k] / 0.001;
            if (k < 1323)
            {
                // The expected delay follows a straight line, for example 15 about halfway
                // through, at sample 661.
                EXPECT_NEAR(d, 10.0 + 10.0 * static_cast<double>(k) / 1323.0, 0.05) << block << " " << k;
                EXPECT_GE(d, previous - 0.02);
            }
            else if (k >= glideEnd)
            {
                EXPECT_NEAR(d, 20.0, 0.002) << block << " " << k;
            }
            previous = d;
        }
    }
}

TEST(DelayLine, OutputDoesNotDependOnTheBlockSize)
{
    std::vector<float> const in = Noise(5000);
    for (Mode const mode : {Mode::Nearest, Mode::Linear, Mode::Lagrange3, Mode::Allpass, Mode::NearestXfade,
                            Mode::Hermite3, Mode::Watte3, Mode::BSpline3, Mode::Parabolic})
    {
        std::vector<float> reference;
        for (unsigned long block : {64ul, 100ul, 1ul})
        {
            Delay line(200ms, mode);
            // A fractional delay makes the interpolating modes really interpolate; 123.375 is
            // exact in binary, so it brings no rounding of its own.
            line.SetDelayInSamples(123.375, Immediateness::Immediate);
            std::vector<float> const out = RunBlocks(line, in, block);
            // The run in blocks of 64 comes first and becomes the reference that the other two
            // must equal exactly.
            if (reference.empty())
                reference = out;
            else
                EXPECT_EQ(out, reference) << Delay::GetInterpolationModeName(mode).GetStdString() << " " << block;
        }

        // A glide: the per-block delay runs differ slightly, the output after it is identical.
        std::vector<std::vector<float>> glides;
        for (unsigned long block : {64ul, 100ul, 1ul})
        {
            Delay line(200ms, mode);
            line.SetDelayInSamples(50.25, Immediateness::Immediate);
            line.SetDelayInSamples(70.625, Immediateness::Ramped);
            glides.push_back(RunBlocks(line, in, block));
        }
        // By sample 1500 the glide of 1323 samples is over for each block size, the last block
        // containing it ending at 1400.
        for (unsigned long k = 1500; k < in.size(); ++k)
        {
            EXPECT_EQ(glides[1][k], glides[0][k]) << k;
            EXPECT_EQ(glides[2][k], glides[0][k]) << k;
        }
    }
}

TEST(DelayLine, SamplerateChangeKeepsTheDelayInMilliseconds)
{
    Delay line(200ms, Mode::Linear);
    line.SetDelay(10ms, Immediateness::Immediate);
    // 10 ms is 441 samples at 44100 Hz and 480 at 48000 Hz: the time is kept and the sample count
    // follows the rate.
    EXPECT_DOUBLE_EQ(line.GetDelayInSamples(), 441.0);
    line.SetSamplerate(48000.0);
    EXPECT_DOUBLE_EQ(line.GetDelayInSamples(), 480.0);
    EXPECT_NEAR(line.GetDelay().count(), 10.0, 1e-12);
    EXPECT_TRUE(line.IsGliding()) << "the new length is reached by a glide";
    EXPECT_DOUBLE_EQ(line.GetCurrentDelayInSamples(), 441.0);
    EXPECT_EQ(line.GetBufferSize(), 32768u); // (385.76 + 50) ms × 48 kHz + 8193 = 29110

    // The rate it runs at again (a DSP start), or the delay it holds, is no glide: a glide to the
    // length held would read every sample of it per sample, at that one delay. Its readers alike.
    Delay settled(200ms, Mode::Linear);
    settled.SetSamplerate(48000.0);
    // Set at once, so that no glide is under way and one found later can only come from the
    // repeated calls below.
    settled.SetDelay(10ms, Immediateness::Immediate);
    zsp::TapOut tap(settled);
    tap.SetSamplerate(48000.0);
    tap.SetDelay(5ms, Immediateness::Immediate);
    settled.SetSamplerate(48000.0);
    settled.SetDelay(10ms, Immediateness::Ramped);
    tap.SetSamplerate(48000.0);
    tap.SetDelay(5ms, Immediateness::Ramped);
    EXPECT_FALSE(settled.IsGliding());
    EXPECT_FALSE(tap.IsGliding());
    EXPECT_DOUBLE_EQ(settled.GetCurrentDelayInSamples(), 480.0);
    // 5 ms goes from 240 to 480 samples for the tap, although the line it reads stays at 48000 Hz.
    tap.SetSamplerate(96000.0);
    EXPECT_TRUE(tap.IsGliding()) << "another rate: the new length by a glide";
}

TEST(DelayLine, TapInWritesWithoutMovingTheWriteIndex)
{
    Delay line(200ms, Mode::Nearest);
    std::uint64_t const size = line.GetBufferSize();
    float const block[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // The offset counts from the write index, here 0, so the samples land at 32766, 32767, 0 and
    // 1.
    line.TapIn(block, 4, -2); // wraps to the end of the ring
    EXPECT_EQ(line.GetWriteIndex(), 0u);
    float out[4];
    float state = 0.0f;
    line.TapOut(out, 4, 2.0, Mode::Nearest, state); // positions −2 … 1
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[3], 4.0f);
    // The index wraps at the ring size: one full turn plus 3 ends at 3.
    line.AdvanceWriteIndex(static_cast<unsigned long>(size) + 3);
    EXPECT_EQ(line.GetWriteIndex(), 3u);
}

TEST(DelayLine, OscVocabularyAndState)
{
    Delay line(200ms, Mode::Linear);
    MessageFlag const flag;
    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/delay 100"), flag));
    EXPECT_TRUE(line.IsGliding()) << "delays set by message glide";
    // The state already gives 100 ms although the glide has not run, so a saved state holds the
    // target and not a passing value.
    EXPECT_EQ(StateLines(line.GetCurrentStateAsOscBundle(false)),
              (std::vector<std::string>{"/delay 100", "/length 385.76", "/interpolation/mode \"linear\"",
                                        "/interpolation/time 30"}));

    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/delay/samples 441"), flag));
    EXPECT_NEAR(line.GetDelay().count(), 10.0, 1e-12);
    // True means the address and argument types were recognised, not that the value was taken: the
    // delay remains 441 samples.
    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/delay -4"), flag)) << "handled, ignored";
    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/delay/samples -4"), flag));
    EXPECT_DOUBLE_EQ(line.GetDelayInSamples(), 441.0);

    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/length 500"), flag));
    EXPECT_EQ(line.GetMaxDelay(), 500ms);
    // 550 ms is 24255 samples, plus 8193 makes 32448, which just fits the present ring.
    EXPECT_EQ(line.GetBufferSize(), 32768u);

    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/interpolation/mode LAGRANGE"), flag));
    EXPECT_EQ(line.GetInterpolationMode(), Mode::Lagrange3);
    // Built by hand so that the quotes are part of the string argument itself and reach the mode
    // lookup.
    OscMessage quoted{zsp::OscAddressPattern("/interpolation/mode")};
    quoted.AddArgument(zsp::OscArgument::FromString(String("\"lin\"")));
    EXPECT_TRUE(line.ProcessMessage(quoted, flag));
    EXPECT_EQ(line.GetInterpolationMode(), Mode::Linear);
    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/interpolation/mode hermite"), flag));
    EXPECT_EQ(line.GetInterpolationMode(), Mode::Hermite3);
    // Called directly, ProcessMessage lets the exception through to the caller, and the mode set
    // before stays.
    auto const thrown = CatchException([&] { line.ProcessMessage(DelayLineMessage("/interpolation/mode cubic"), flag); });
    EXPECT_EQ(thrown.text, "invalid interpolation mode : \"cubic\"");
    EXPECT_EQ(line.GetInterpolationMode(), Mode::Hermite3);

    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/interpolation/time 0"), flag));
    // A time of 0 is handled but ignored, leaving 30 ms.
    EXPECT_EQ(line.GetInterpolationTime(), 30ms);
    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/interpolation/time 12.5"), flag));
    EXPECT_EQ(line.GetInterpolationTime(), 12.5ms);

    // Wrong types or counts match nothing; the common vocabulary still answers.
    EXPECT_FALSE(line.ProcessMessage(DelayLineMessage("/delay fast"), flag));
    EXPECT_FALSE(line.ProcessMessage(DelayLineMessage("/delay 1 2"), flag));
    // The mode is accepted as text only; a number is not taken as an index into the list.
    EXPECT_FALSE(line.ProcessMessage(DelayLineMessage("/interpolation/mode 3"), flag));
    EXPECT_FALSE(line.ProcessMessage(DelayLineMessage("/feedback 0.5"), flag));
    EXPECT_TRUE(line.ProcessMessage(DelayLineMessage("/dsp/mute 1"), flag));

    EXPECT_EQ(StateLines(line.GetCurrentStateAsOscBundle(false)),
              (std::vector<std::string>{"/delay 10", "/length 500", "/interpolation/mode \"hermite3\"",
                                        "/interpolation/time 12.5"}));
}

TEST(DelayLine, BadMessagesArePostedAndLeaveTheLineWorking)
{
    zsp::testing::ConsoleLogCapture const log;
    Delay line(200ms, Mode::Linear);
    zsp::testing::ConsoleRecorder console(line);
    zsp::OscBundle bundle;
    bundle.Add(DelayLineMessage("/interpolation/mode cubic"));
    bundle.Add(DelayLineMessage("/length 1e300"));
    bundle.Add(DelayLineMessage("/delay 20"));
    // Here the failures do not reach the caller: each bad message becomes one console text, the
    // result is false, and the messages after it still run.
    EXPECT_FALSE(line.ProcessOsc(bundle, MessageFlag(), false));
    ASSERT_EQ(console.Texts().size(), 2u);
    EXPECT_EQ(console.Texts()[0],
              "when processing \"/interpolation/mode \"cubic\"\". Reason: invalid interpolation mode : \"cubic\"");
    EXPECT_NE(console.Texts()[1].find("Reason: out of memory"), std::string::npos) << console.Texts()[1];
    EXPECT_EQ(line.GetBufferSize(), 32768u);
    EXPECT_EQ(line.GetDelay(), 20ms) << "the rest of the bundle still runs";
}

TEST(DelayLine, TextInfosAndProcessorSurface)
{
    Delay line(200ms, Mode::Linear);
    line.SetDelayInSamples(441.0, Immediateness::Immediate);
    zsp::StringArray const infos = line.GetTextInfos();
    // The entry gives the delay in both units, 441 samples being 10 ms at 44100 Hz.
    ASSERT_EQ(infos.Size(), 1u);
    EXPECT_EQ(infos[0], "current delay : 441 samples = 10 msec");

    // The buffer form uses channel 0 when it is connected and mutes otherwise.
    zsp::AudioBuffer<float> in(1, 16), out(1, 16);
    in.GetChannel(0)[0] = 1.0f;
    line.SetDelayInSamples(3.0, Immediateness::Immediate);
    line.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 1.0f);
    short const counts[] = {1, 0};
    line.SetInletsAndOutletsStatus(counts, false);
    // A leftover 5 is planted so that the zero checked below proves the output is overwritten with
    // silence and not merely left untouched.
    out.GetChannel(0)[3] = 5.0f;
    line.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 0.0f);
}

TEST(DelayLine, ProcessingAllocatesNothing)
{
    Delay line(200ms, Mode::Lagrange3);
    // Anything that may allocate, such as sizing for the rate and creating the buffers, comes
    // before the counter is constructed.
    line.Configure(48000.0, 256, true);
    std::vector<float> const in = Noise(1000);
    std::vector<float> out(1000);
    line.SetDelay(20ms, Immediateness::Ramped);
    zsp::testing::AllocationCounter const counter;
    // 20 blocks are 5120 samples, while a 30 ms glide at 48000 Hz takes 1440, so both kinds of
    // read are covered.
    for (int k = 0; k < 20; ++k)
        line.Process(out.data(), in.data(), 256); // glide, then fixed reads
    line.Process(out.data(), in.data(), 1000);    // a block beyond the maximum, read in pieces
    EXPECT_EQ(counter.GetCount(), 0u);
}
