// The kernel handle interface driven as its callers drive it: argument vector in, interleaved
// samples in blocks, samples out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "testsupport/alloc_counter.h"
#include "tmx/fpmode.h"
#include "tmx/tmxlib.h"

namespace {

using namespace tmx_2_99_122;

// An argument vector kept alive with its strings.
struct HandleArgs {
    std::vector<std::string> words;
    std::vector<const char*> argv;
    explicit HandleArgs(std::vector<std::string> w) : words(std::move(w)) {
        words.insert(words.begin(), "tmx");
        for (const std::string& s : words) argv.push_back(s.c_str());
    }
    int argc() const { return static_cast<int>(argv.size()); }
};

std::string handleLastError() {
    char text[512];
    return getErrorMessage(text, sizeof text) ? std::string(text) : std::string("<none>");
}

// A kernel that analyses with 1024-sample windows and resynthesises (transposition 0: the
// input comes back).
struct HandleKernel {
    P_handle* h = nullptr;
    int delay = -1;
    explicit HandleKernel(int preroll, int channels = 1, int bufferFrames = 256) {
        HandleArgs a({"-Imem", "-M1024", "-R48000", "-numC", std::to_string(channels), "-Afft", "-Z", "--"});
        EXPECT_FALSE(tmxinit(a.argc(), a.argv.data(), &h, bufferFrames, preroll, &delay)) << handleLastError();
    }
    ~HandleKernel() { shutdown(h); }
    HandleKernel(const HandleKernel&) = delete;
    HandleKernel& operator=(const HandleKernel&) = delete;
};

// Two partials and a click, peak 0.75.
std::vector<float> handleSignal(int frames, int channels) {
    std::vector<float> v(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[static_cast<std::size_t>(i) * channels + c] = static_cast<float>(
                0.5 * std::sin(2 * M_PI * (440.0 + 110 * c) * i / 48000.0) + 0.25 * std::sin(2 * M_PI * 3125.3 * i / 48000.0 + 1.0));
    v[static_cast<std::size_t>(frames / 3) * channels] = 0.75f;
    return v;
}

// Feeds the input in blocks of n frames, reading whatever is ready after each block, then drains
// by alternating processToEOF and getOutput until nothing comes. The output read.
template <class T>
std::vector<T> handleRun(P_handle* h, const std::vector<T>& in, int channels, int n) {
    std::vector<T> out;
    std::vector<T> block(static_cast<std::size_t>(4096) * channels);
    const int frames = static_cast<int>(in.size()) / channels;
    auto take = [&] {
        for (int got; (got = getOutput(h, block.data(), 4096, nullptr)) > 0;)
            out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got) * channels);
    };
    for (int i = 0; i < frames; i += n) {
        EXPECT_GE((process<T, T>(h, in.data() + static_cast<std::ptrdiff_t>(i) * channels, std::min(n, frames - i), nullptr, 0)), 0);
        take();
    }
    while (processToEOF(h, 512) > 0) take();
    return out;
}

}  // namespace

TEST(KernelHandle, TranspositionZeroGivesTheInputBackAfterTheReportedDelay) {
    // The pre-roll fills the output with silence: a caller reading from the start gets its input
    // back exactly the reported delay later, whatever its block size, up to the rounding of one
    // FFT and inverse FFT in single precision (1e-5 of the peak 0.75), and the drain gives back
    // the whole input. Without pre-roll the delay is 0. Blocks of 64 and 100 frames read the same
    // stream.
    for (int channels : {1, 2}) {
        const std::vector<float> in = handleSignal(12000, channels);
        std::vector<float> first;
        int firstDelay = -1;
        for (int n : {64, 100}) {
            for (int preroll : {10, 0}) {
                HandleKernel k(preroll, channels);
                ASSERT_NE(k.h, nullptr);
                if (preroll == 0) EXPECT_EQ(k.delay, 0);
                else EXPECT_GT(k.delay, 1024);
                const std::vector<float> out = handleRun(k.h, in, channels, n);
                const std::size_t lead = static_cast<std::size_t>(k.delay) * channels;
                ASSERT_EQ(out.size(), in.size() + lead) << "block " << n << " pre-roll " << preroll;
                for (std::size_t i = 0; i < lead; ++i) ASSERT_NEAR(out[i], 0.0f, 0.75e-5) << i;
                for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[lead + i], in[i], 0.75e-5) << i;
                if (preroll == 0) continue;
                if (first.empty()) {
                    first = out;
                    firstDelay = k.delay;
                } else {
                    EXPECT_EQ(k.delay, firstDelay);
                    EXPECT_EQ(out, first);
                }
            }
        }
    }
}

TEST(KernelHandle, SixteenBitSamplesAreScaledInAndClampedOut) {
    // In: the integer times the float nearest 1/32767 (32767 -> 1.0, -32768 -> -1.0000305).
    {
        HandleKernel k(0);
        ASSERT_NE(k.h, nullptr);
        const short in[4] = {32767, -32768, 1, 0};
        std::vector<float>& ring = k.h->inputRing[0];
        const int at = k.h->ringWriteIndex[0];
        EXPECT_GT(getRequiredFrames(k.h, 0), 4);  // no frame completes: the samples stay in the ring
        EXPECT_EQ((process<short, short>(k.h, in, 4, nullptr, 0)), 0);
        EXPECT_EQ(ring[static_cast<std::size_t>(at)], 1.0f);
        EXPECT_EQ(ring[static_cast<std::size_t>(at + 1)], -1.0000305f);
        EXPECT_EQ(ring[static_cast<std::size_t>(at + 2)], 3.0518509e-05f);
        EXPECT_EQ(ring[static_cast<std::size_t>(at + 3)], 0.0f);
    }
    // Out: the value times 32767, rounded, with +-1 and beyond giving +-32767 (never -32768).
    // Values come back within 1e-5, so each one's 16-bit result is not at a rounding tie.
    {
        const std::vector<float> values = {2.0f, 1.0f, 1000.0f / 32767, 0.0f, -1000.0f / 32767, -1.0f, -1.5f};
        const std::vector<short> expected = {32767, 32767, 1000, 0, -1000, -32767, -32767};
        std::vector<float> in(6000, 0.0f);
        for (std::size_t i = 0; i < values.size(); ++i) in[3000 + 10 * i] = values[i];
        std::vector<std::vector<float>> outputs;
        for (int kind = 0; kind < 2; ++kind) {
            HandleKernel k(0);
            ASSERT_NE(k.h, nullptr);
            std::vector<short> shorts;
            std::vector<float> floats;
            short sblock[4096];
            float fblock[4096];
            for (int i = 0; i < 6000; i += 500) {
                process<float, float>(k.h, in.data() + i, 500, nullptr, 0);
                if (kind == 0)
                    for (int n; (n = getOutput(k.h, sblock, 4096, nullptr)) > 0;) shorts.insert(shorts.end(), sblock, sblock + n);
                else
                    for (int n; (n = getOutput(k.h, fblock, 4096, nullptr)) > 0;) floats.insert(floats.end(), fblock, fblock + n);
            }
            if (kind == 0) {
                ASSERT_GT(shorts.size(), 3000 + 10 * values.size());
                for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(shorts[3000 + 10 * i], expected[i]) << values[i];
            } else {
                ASSERT_GT(floats.size(), 3000 + 10 * values.size());
                for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(floats[3000 + 10 * i], values[i], 1e-5);
            }
        }
    }
}

TEST(KernelHandle, NonFiniteInputEntersAsZero) {
    // A burst of NaN and infinities gives the output of the same input with zeros in their place.
    std::vector<float> in = handleSignal(6000, 1);
    std::vector<float> zeroed = in;
    const float bad[3] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    for (int i = 2000; i < 2300; ++i) {
        in[static_cast<std::size_t>(i)] = bad[i % 3];
        zeroed[static_cast<std::size_t>(i)] = 0.0f;
    }
    HandleKernel a(10), b(10);
    const std::vector<float> outA = handleRun(a.h, in, 1, 64);
    const std::vector<float> outB = handleRun(b.h, zeroed, 1, 64);
    EXPECT_EQ(outA, outB);
    // Doubles too: a value beyond the float range rounds to an infinity and enters as 0.
    HandleKernel c(10);
    std::vector<double> din(in.begin(), in.end());
    din[2100] = 1e300;
    const std::vector<double> outC = handleRun(c.h, din, 1, 64);
    ASSERT_EQ(outC.size(), outA.size());
    for (std::size_t i = 0; i < outA.size(); ++i) ASSERT_EQ(static_cast<float>(outC[i]), outA[i]) << i;
}

TEST(KernelHandle, PreRollFillsTheOutputWithSilence) {
    HandleKernel k(10);
    ASSERT_NE(k.h, nullptr);
    const int level = getOBufLevel(k.h);
    EXPECT_GE(level, 10);
    // The current delay is what is in flight: the reported delay less the silence ready.
    EXPECT_EQ(getCurrDelay(k.h), k.delay - level);
    std::vector<float> out(static_cast<std::size_t>(level));
    int left = -1;
    EXPECT_EQ(getOutput(k.h, out.data(), level + 100, &left), level);  // asking for more gives the level
    EXPECT_EQ(left, 0);
    for (float x : out) EXPECT_EQ(x, 0.0f);
    // A negative count reads nothing and leaves the level argument alone.
    left = 77;
    EXPECT_EQ(getOutput(k.h, out.data(), -1, &left), 0);
    EXPECT_EQ(left, 77);
    EXPECT_EQ(getWindowSize(k.h, 0), 1024);
    EXPECT_EQ(getWindowSize(k.h, 1), -1);  // not a memory input
    EXPECT_EQ(getRequiredFrames(k.h, 1), 0);
    EXPECT_EQ(getRequiredFrames(k.h, 2), 0);
    EXPECT_EQ(getWindowSize(k.h, -1), -1);
}

TEST(KernelHandle, DrainingEndsAndLaterInputReturns) {
    HandleKernel k(0);
    ASSERT_NE(k.h, nullptr);
    const std::vector<float> in = handleSignal(3000, 1);
    EXPECT_GE((process<float, float>(k.h, in.data(), 3000, nullptr, 0)), 0);
    // processToEOF(h, n) returns once n frames are ready; 0 runs to the end.
    std::vector<float> block(3000);
    EXPECT_GE(processToEOF(k.h, 1), 1);
    std::size_t total = 0;
    for (int n; (n = getOutput(k.h, block.data(), 3000, nullptr)) > 0;) total += static_cast<std::size_t>(n);
    const int rest = processToEOF(k.h, 0);
    EXPECT_EQ(total + static_cast<std::size_t>(rest), in.size());
    EXPECT_EQ(getOutput(k.h, block.data(), 3000, nullptr), rest);
    EXPECT_EQ(processToEOF(k.h, 0), 0);
    // The network has ended and asks for nothing: input given now is not taken, and the call
    // returns (with the level) instead of waiting for a request that never comes.
    EXPECT_EQ((process<float, float>(k.h, in.data(), 3000, nullptr, 0)), 0);
    EXPECT_EQ((process<float, float>(k.h, nullptr, 3000, nullptr, 0)), 0);
}

TEST(KernelHandle, ZeroFramesFeedNothingAndNullInputFeedsZeros) {
    HandleKernel k(0);
    ASSERT_NE(k.h, nullptr);
    const std::vector<float> in(500, 0.25f);
    const int required = getRequiredFrames(k.h, 0);
    EXPECT_EQ((process<float, float>(k.h, in.data(), 0, in.data(), 500)), 0);
    EXPECT_EQ(getRequiredFrames(k.h, 0), required);
    EXPECT_EQ(k.h->inputFrames, 0);
    // A null input advances exactly as zeros would.
    HandleKernel z(0);
    const std::vector<float> zeros(3000, 0.0f);
    EXPECT_EQ((process<float, float>(k.h, nullptr, 3000, nullptr, 0)), (process<float, float>(z.h, zeros.data(), 3000, nullptr, 0)));
    EXPECT_EQ(getRequiredFrames(k.h, 0), getRequiredFrames(z.h, 0));
    EXPECT_EQ(k.h->inputFrames, 3000);
}

TEST(KernelHandle, ProcessFrameRefusesAFrameOfTheWrongSize) {
    HandleKernel k(0, 2);
    ASSERT_NE(k.h, nullptr);
    setErrorMessage("");
    std::vector<short> frame(2 * 1024, 0);
    EXPECT_EQ(processFrame(k.h, frame.data(), 1023, 0.0), -1);
    EXPECT_EQ(handleLastError(), "processFrame called with wrong frame size");
    EXPECT_GE(processFrame(k.h, frame.data(), 1024, 0.0), 0);
    EXPECT_EQ(k.h->inputFrames, 512);
    EXPECT_EQ(processFrame<float>(nullptr, nullptr, 1024, 0.0), -1);
}

TEST(KernelHandle, LastErrorTextIsCopiedWithinTheGivenLength) {
    setErrorMessage("abcdef");
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_TRUE(getErrorMessage(buf, 1));
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(getErrorMessage(buf, 4));
    EXPECT_STREQ(buf, "abc");
    EXPECT_TRUE(getErrorMessage(buf, 8));
    EXPECT_STREQ(buf, "abcdef");
    // A length of 0 or less writes nothing.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_FALSE(getErrorMessage(buf, 0));
    EXPECT_FALSE(getErrorMessage(buf, -5));
    EXPECT_EQ(buf[0], 'x');
    storeErrorMessage(std::runtime_error("from an exception"));
    EXPECT_EQ(handleLastError(), "from an exception");
}

TEST(KernelHandle, FailuresAndNullHandles) {
    // A malformed vector: failure, no handle, delay 0, the parser's text.
    setErrorMessage("");
    HandleArgs bad({"-Imem", "-M1024", "-nosuchoption", "--"});
    P_handle* h = reinterpret_cast<P_handle*>(&bad);
    int delay = 5;
    EXPECT_TRUE(tmxinit(bad.argc(), bad.argv.data(), &h, 256, 10, &delay));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(delay, 0);
    EXPECT_NE(handleLastError(), "");
    // A refused output buffer size: the started kernel is shut down (nothing leaks), failure
    // with the buffer's text.
    setErrorMessage("");
    HandleArgs good({"-Imem", "-M1024", "-R48000", "-Afft", "-Z", "--"});
    h = reinterpret_cast<P_handle*>(&good);
    EXPECT_TRUE(tmxinit(good.argc(), good.argv.data(), &h, 0, 10, &delay));
    EXPECT_EQ(h, nullptr);
    EXPECT_NE(handleLastError().find("TMXIOBuffer::initBuffers"), std::string::npos);
    EXPECT_TRUE(tmxinit(good.argc(), good.argv.data(), nullptr, 256, 10, &delay));
    // A null handle is refused or ignored everywhere.
    float x[4] = {};
    EXPECT_EQ((process<float, float>(nullptr, x, 4, nullptr, 0)), -1);
    EXPECT_EQ(process(nullptr), -1);
    EXPECT_EQ(processToEOF(nullptr, 0), 0);
    EXPECT_EQ(getOutput<float>(nullptr, x, 4, nullptr), 0);
    EXPECT_EQ(getCurrDelay(nullptr), 0);
    EXPECT_EQ(getWindowSize(static_cast<P_handle*>(nullptr), 0), -1);
    EXPECT_EQ(getRequiredFrames(static_cast<P_handle*>(nullptr), 0), 0);
    shutdown(nullptr);
}

TEST(KernelHandle, ConstantTranspositionAndDilation) {
    HandleKernel k(0);
    ASSERT_NE(k.h, nullptr);
    BreakPointDesc& bp = static_cast<Globals*>(k.h)->breakPoints;
    set_const_transpose(k.h, 100, 20);
    set_const_dilate(k.h, 1.5);
    ASSERT_EQ(bp[BP_TRANSPOSITION].size(), 1);
    EXPECT_EQ(bp[BP_TRANSPOSITION].front().value, 120.0);
    ASSERT_EQ(bp[BP_ENV_TRANSPOSITION].size(), 1);
    EXPECT_EQ(bp[BP_ENV_TRANSPOSITION].front().value, 20.0);
    ASSERT_EQ(bp[BP_DILATION].size(), 1);
    EXPECT_EQ(bp[BP_DILATION].front().value, 1.5);
    // Unchanged values leave the functions alone (the same point stays).
    const BPF::Point_t* before = &bp[BP_TRANSPOSITION].front();
    set_const_transpose(k.h, 100, 20);
    EXPECT_EQ(&bp[BP_TRANSPOSITION].front(), before);
    set_const_transpose(k.h, std::nan(""), 0);  // a NaN always rebuilds, and never equals itself
    EXPECT_TRUE(std::isnan(bp[BP_TRANSPOSITION].front().value));
}

TEST(KernelHandle, AnalysisHopsBelowOneSampleTakeEveryInputSample) {
    // Transposing up by resampling shortens the analysis hop by the transposition factor: window
    // 256 at oversampling 32 and +4800 cents (16 times) gives a hop of half a sample, so two
    // frames start at each input sample and the second asks for no new one. Every block is still
    // taken whole: the output is as long as the input (with the delay and the drain), and a sine
    // of amplitude 0.5 comes out at 2^(cents / 1200) times its frequency and within 1 dB of its
    // level, against the closed form (zero crossings over a steady second half). The tone is
    // 1100 Hz, so that a window of 64 holds more than one of its periods.
    struct Case {
        int window;
        const char* oversampling;
        double cents;
    };
    for (const Case& c : {Case{256, "32", 4800}, Case{128, "16", 4800}, Case{64, "48", 4800}, Case{128, "24", 3600},
                          Case{64, "32", 2400}}) {
        SCOPED_TRACE(std::to_string(c.window) + " " + c.oversampling + " " + std::to_string(c.cents));
        HandleArgs a({"-Imem", "-M" + std::to_string(c.window), "-R48000", "-Afft", "-Z", "-oversamp", c.oversampling,
                      "-trans", std::to_string(c.cents), "--"});
        P_handle* h = nullptr;
        int delay = -1;
        ASSERT_FALSE(tmxinit(a.argc(), a.argv.data(), &h, 64, 0, &delay)) << handleLastError();
        const int frames = 9600;
        std::vector<float> in(frames);
        for (int i = 0; i < frames; ++i) in[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * 1100.0 * i / 48000.0));
        const std::vector<float> out = handleRun(h, in, 1, 64);
        shutdown(h);
        ASSERT_GE(out.size(), in.size());
        EXPECT_LE(out.size(), in.size() + 2 * static_cast<std::size_t>(c.window));
        const std::size_t from = in.size() / 2, to = in.size();
        double energy = 0;
        int crossings = 0;
        for (std::size_t i = from; i < to; ++i) {
            energy += static_cast<double>(out[i]) * out[i];
            if (i > from && (out[i - 1] < 0) != (out[i] < 0)) ++crossings;
        }
        const double seconds = static_cast<double>(to - from) / 48000.0;
        const double hz = 1100.0 * std::exp2(c.cents / 1200);
        EXPECT_NEAR(crossings / (2 * seconds), hz, 0.005 * hz);
        EXPECT_NEAR(10 * std::log10(energy / static_cast<double>(to - from) / 0.125), 0.0, 1.0);
    }
}

TEST(KernelHandle, TimeStretchesWithAnalysisHopsBelowOneSampleTakeEveryInputSample) {
    // Stretching shortens the analysis hop by the dilation as well: window 64 at oversampling 48
    // and a dilation of 3 gives 0.44 samples, window 128 at 32 and 10 gives 0.4. The output is
    // the dilation times as long as the input, and a sine of amplitude 0.5 keeps its frequency
    // and its level within 1 dB (zero crossings and energy over the steady middle), against the
    // closed form.
    struct Case {
        int window;
        const char* oversampling;
        double dilation;
    };
    for (const Case& c : {Case{64, "48", 3}, Case{128, "32", 10}}) {
        SCOPED_TRACE(std::to_string(c.window) + " " + c.oversampling + " " + std::to_string(c.dilation));
        HandleArgs a({"-Imem", "-M" + std::to_string(c.window), "-R48000", "-Afft", "-Z", "-oversamp", c.oversampling,
                      "-D" + std::to_string(c.dilation), "--"});
        P_handle* h = nullptr;
        int delay = -1;
        ASSERT_FALSE(tmxinit(a.argc(), a.argv.data(), &h, 64, 0, &delay)) << handleLastError();
        const int frames = 4800;
        std::vector<float> in(frames);
        for (int i = 0; i < frames; ++i) in[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * 1100.0 * i / 48000.0));
        const std::vector<float> out = handleRun(h, in, 1, 64);
        shutdown(h);
        const double stretched = c.dilation * frames;
        ASSERT_GE(static_cast<double>(out.size()), stretched - 1);
        EXPECT_LE(static_cast<double>(out.size()), stretched + 2 * c.dilation * c.window);
        const auto from = static_cast<std::size_t>(stretched / 4), to = static_cast<std::size_t>(stretched * 3 / 4);
        double energy = 0;
        int crossings = 0;
        for (std::size_t i = from; i < to; ++i) {
            energy += static_cast<double>(out[i]) * out[i];
            if (i > from && (out[i - 1] < 0) != (out[i] < 0)) ++crossings;
        }
        const double seconds = static_cast<double>(to - from) / 48000.0;
        EXPECT_NEAR(crossings / (2 * seconds), 1100.0, 0.005 * 1100.0);
        EXPECT_NEAR(10 * std::log10(energy / static_cast<double>(to - from) / 0.125), 0.0, 1.0);
    }
}

TEST(KernelHandle, SteadyProcessingAllocatesNothing) {
    for (int n : {64, 100}) {
        HandleKernel k(10);
        ASSERT_NE(k.h, nullptr);
        const std::vector<float> in = handleSignal(48000, 1);
        std::vector<float> out(static_cast<std::size_t>(n));
        std::size_t allocations = 0;
        for (int i = 0; i + n <= 48000; i += n) {
            pvtest::AllocationScope scope;
            process<float, float>(k.h, in.data() + i, n, nullptr, 0);
            getOutput(k.h, out.data(), n, nullptr);
            if (i >= 24000) allocations += scope.count();  // after the start-up frames
        }
        EXPECT_EQ(allocations, 0u) << "blocks of " << n;
    }
}

TEST(KernelHandle, AnalysisRecordsOfOneTypeAtATime) {
    // An F0 network queues one record per estimate; a read for another record type stops at the
    // first F0 record and leaves it queued.
    HandleArgs a({"-Af0", "-Imem", "-nmt", "-numC", "1", "-M1024", "-N1024", "-R48000", "--"});
    P_handle* h = nullptr;
    int delay = -1;
    ASSERT_FALSE(tmxinit(a.argc(), a.argv.data(), &h, 256, 10, &delay)) << handleLastError();
    EXPECT_EQ(delay, 0);  // record output: no pre-roll
    std::vector<float> tone(9600);
    for (std::size_t i = 0; i < tone.size(); ++i)
        for (int k = 1; k <= 6; ++k) tone[i] += static_cast<float>(0.1 / k * std::sin(2 * M_PI * 200.0 * k * i / 48000.0));
    const int queued = process<float, float>(h, tone.data(), 9600, nullptr, 0);
    ASSERT_GT(queued, 0);
    EXPECT_EQ(getOBufLevel(h), queued);
    VufInfo v[4];
    int level = -1;
    EXPECT_EQ(getOutput(h, v, 4, &level), 0);
    EXPECT_EQ(level, queued);
    float samples[8];
    EXPECT_EQ(getOutput(h, samples, 8, nullptr), 0);  // no sample output
    std::vector<F0Info> f(static_cast<std::size_t>(queued) + 5);
    EXPECT_EQ(getOutput(h, f.data(), queued + 5, &level), queued);
    EXPECT_EQ(level, 0);
    // Away from the start the estimate is the tone's 200 Hz, on channel 0, in time order.
    EXPECT_NEAR(f[static_cast<std::size_t>(queued) - 1].values[0], 200.0f, 2.0f);
    for (int i = 1; i < queued; ++i) {
        EXPECT_EQ(f[static_cast<std::size_t>(i)].channel, 0);
        EXPECT_GE(f[static_cast<std::size_t>(i)].time, f[static_cast<std::size_t>(i) - 1].time);
    }
    EXPECT_GT(processToEOF(h, 0), 0);
    shutdown(h);
}

TEST(KernelHandle, CallersFloatingPointModeComesBack) {
    // The kernel runs with flush-to-zero; the caller's own mode is restored on return, also
    // after a failure. Compared are the control bits (the low six are the sticky exception flags
    // that any arithmetic sets).
    auto control = [] { return tmx_internal::readMxcsr() & ~0x3Fu; };
    const std::uint32_t before = control();
    HandleKernel k(10);
    ASSERT_NE(k.h, nullptr);
    std::vector<float> in(640, 1e-39f);  // denormal input
    EXPECT_GE((process<float, float>(k.h, in.data(), 640, nullptr, 0)), 0);
    EXPECT_EQ(control(), before);
    std::vector<short> frame(10);
    EXPECT_EQ(processFrame(k.h, frame.data(), 10, 0.0), -1);
    EXPECT_EQ(control(), before);
    EXPECT_GE(processToEOF(k.h, 0), 0);
    EXPECT_EQ(control(), before);
}

TEST(KernelHandle, TransientRecordsWithTheirBands) {
    // A click in a steady tone gives a transient record within a hop of the click; the
    // extended form copies as many band edges as the caller has room for and tells how many
    // there are.
    const int click = 30000 + 123;
    std::vector<float> x(60000);
    for (std::size_t n = 0; n < x.size(); ++n)
        for (int k = 1; k <= 4; ++k) x[n] += static_cast<float>(0.2 / k * std::sin(2 * M_PI * 196.0 * k * n / 48000.0));
    x[static_cast<std::size_t>(click)] += 0.9f;
    HandleArgs a({"-Afft", "-OTE", "-Imem", "-nmt", "-numC", "1", "-M1024", "-N1024", "-R48000", "--"});
    P_handle* h = nullptr;
    ASSERT_FALSE(tmxinit(a.argc(), a.argv.data(), &h, 256, 0, nullptr)) << handleLastError();
    std::vector<ExtendedTransientInfo> records;
    float starts[3] = {-1, -1, -1};
    float ends[3] = {-1, -1, -1};
    auto take = [&] {
        ExtendedTransientInfo r;
        r.bandStarts = starts;
        r.bandEnds = ends;
        r.bandCapacity = 2;
        while (getOutput(h, &r, 1, nullptr) == 1) records.push_back(r);
    };
    for (std::size_t i = 0; i < x.size(); i += 5000) {
        ASSERT_GE((process<float, float>(h, x.data() + i, 5000, nullptr, 0)), 0);
        take();
    }
    while (processToEOF(h, 1) > 0) take();
    shutdown(h);
    // The tone's abrupt end (the drain pads with zeros) is a transient too.
    ASSERT_GE(records.size(), 1u);
    for (std::size_t i = 1; i < records.size(); ++i) EXPECT_GT(records[i].start, 1.2);
    const ExtendedTransientInfo& t = records.front();
    const double hop = 1024 / 8 / 48000.0;
    const double at = click / 48000.0;
    EXPECT_NEAR(t.start, at, hop);
    EXPECT_NEAR(t.end, at, hop);
    EXPECT_EQ(t.channel, 0);
    EXPECT_GE(t.numBands, 1);
    // At most bandCapacity edges were written: the third entries are untouched.
    EXPECT_EQ(starts[2], -1.0f);
    EXPECT_EQ(ends[2], -1.0f);
    EXPECT_GE(starts[0], 0.0f);
    EXPECT_GT(ends[0], starts[0]);
}
