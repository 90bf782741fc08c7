// The memory sound input channel and the memory output channel, driven as the library will
// drive them: fill the ring with the requested frames, run, read.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "modules/canal.h"
#include "modules/ocanal_mem.h"
#include "modules/patch.h"
#include "testsupport/capture.h"
#include "testsupport/tempfile.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {

// Interleaved input fed into a track's ring, framesRequested frames at a time.
struct Feeder {
    std::vector<float> samples;  // interleaved
    int channels = 1;
    // Counts frames, not samples, and persists between calls, so each feed continues where the
    // last one stopped.
    std::size_t next = 0;        // next frame to deliver

    // Plays the caller's part of the ring protocol: the channel raises framesRequested, and this
    // writes that many frames and counts the request down to 0. It must run before the channel
    // does, or the channel cuts a window that has not been filled.
    void feed(Globals& g, int track = 0) {
        std::vector<float>& ring = g.inputRing[track];
        const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
        while (g.framesRequested[track] > 0 && next < frames) {
            for (int c = 0; c < channels; ++c) {
                ring[static_cast<std::size_t>(g.ringWriteIndex[track])] = samples[next * channels + c];
                // The wrap is tested after each sample, not after each frame, so it holds even if
                // the ring's size is not a multiple of the channel count. Each return to index 0
                // adds one lap.
                if (++g.ringWriteIndex[track] >= static_cast<int>(ring.size())) {
                    g.ringWriteIndex[track] = 0;
                    ++g.ringLaps[track];
                }
            }
            ++next;
            --g.framesRequested[track];
        }
        // The end is announced only when a request cannot be met in full. If the last input frame
        // exactly satisfies a request, the end shows at the next feed that asks for more.
        if (g.framesRequested[track] > 0) g.inputEnded = true;
    }
};

// Input i holds i + 1, so that the ring's zeros stand apart.
std::vector<float> ramp(std::size_t n) {
    std::vector<float> v(n);
    // Floats hold whole numbers exactly up to 2^24, far above the longest ramp used here, 200000,
    // so a cut sample can be compared for equality and names its own input index.
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i + 1);
    return v;
}

// Holds the globals, one channel and its feeder. The members are destroyed in reverse order, so
// the channel, which was built on g, goes before g does.
struct Input {
    Globals g{0, nullptr};
    std::unique_ptr<Canal_Num_Mem> canal;
    Feeder feeder;

    // Fills in the settings without building the channel, so a test can still change g before
    // make() reads them. A window of 0 leaves the length to the break points of BP_WINDOW1.
    explicit Input(double window, bool autoStep = true, double step = 32, int channels = 1) {
        g.channelCount = channels;
        ParametresCanal& p = g.canal1;
        p.kind = "num-mem";
        p.sampleRate = 44100;
        p.windowSamples = window;
        p.autoIncrement = autoStep;
        p.stepSamples = step;
        feeder.channels = channels;
    }
    void make() { canal.reset(new_canal_num_mem(&g, &g.canal1, 0, 0)); }
    // One frame: feed what is requested, cut.
    std::int32_t frame() {
        feeder.feed(g);
        return canal->run(true);
    }
    const DataFrame& out() const { return *canal->mOut; }
};

}  // namespace

TEST(InputChannel, FirstFrameOfEvenAndOddWindows) {
    struct Case {
        int window;
        double position;
        int zeros;
        int requested;
    } cases[] = {{1024, 0.5, 511, 513}, {1025, 0.0, 512, 513}};
    // The even window's centre falls between two samples, so the position is moved to 0.5 to let
    // the window begin on a whole sample: 0.5 - 511.5 = -511 gives 511 zeros and 1024 - 511 = 513
    // requested. The odd window begins at 0 - 512 = -512, giving 512 zeros and again 513
    // requested.
    for (const Case& c : cases) {
        Input in(c.window);
        in.make();
        EXPECT_EQ(in.canal->position, c.position) << c.window;
        EXPECT_EQ(in.g.framesRequested[0], c.requested) << c.window;
        in.feeder.samples = ramp(10000);
        ASSERT_EQ(in.frame(), 0);
        const DataFrame& f = in.out();
        EXPECT_EQ(f.fhead.mLength, c.window);
        for (int i = 0; i < c.zeros; ++i) ASSERT_EQ(f.mBD[i], 0.0f) << i;
        for (int i = c.zeros; i < c.window; ++i) ASSERT_EQ(f.mBD[i], static_cast<float>(i - c.zeros + 1)) << i;
        EXPECT_FALSE(f.mIsZero);
        // The first frame's hop is an eighth of its length; its segment times are the start.
        EXPECT_EQ(f.fhead.mHop, c.window * 0.125);
        EXPECT_EQ(f.fhead.mDisplacement, c.window * 0.125);
        ASSERT_EQ(f.fhead.origTimes.size(), 2);
        EXPECT_EQ(f.fhead.origTimes[0], 0.0);
        EXPECT_EQ(f.fhead.origTimes[1], 0.0);
        // The header's input time is the real centre of the window, so the even window reports 0.5
        // / 44100 although its segment times are 0.
        EXPECT_EQ(f.fhead.mInTime, c.position / 44100.0);
    }
}

TEST(InputChannel, FixedStepsRoundWithTiesToEven) {
    Input in(1024, false, 100.5);
    in.make();
    in.feeder.samples = ramp(100000);
    std::vector<double> displacements;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(in.frame(), 0);
        displacements.push_back(in.canal->displacement);
    }
    // The exact positions are 100.5, 201, 301.5, 402 and 502.5, which round to 100, 201, 302, 402
    // and 502. The steps are the differences of the rounded values, so the rounding error does not
    // build up.
    EXPECT_EQ(displacements, (std::vector<double>{100, 101, 101, 100, 100}));
    // Each frame starts where its rounded analysis position says.
    EXPECT_EQ(in.canal->analysisPosition, 502.5);
    // Every frame is centred on its rounded position: its last sample is input index
    // round(position - 511.5) + 1023, which holds that index + 1.
    for (int k = 0; k < 20; ++k) {
        // The position must be read before the frame is cut, because run moves it on to the next
        // frame.
        const double p = in.canal->position;
        ASSERT_EQ(in.frame(), 0);
        EXPECT_EQ(in.out().mBD[1023], static_cast<float>(std::nearbyint(p - 511.5) + 1024)) << k;
    }
}

TEST(InputChannel, AutomaticStepFollowsDilation) {
    struct Case {
        double dilation;
        double hop;
    } cases[] = {{1.0, 128.0}, {2.0, 1024.0 / 14.0}, {0.5, 128.0}};
    // The step is 1024 / max(8, 7 * dilation). A dilation of 2 gives 1024 / 14, about 73.1, while
    // 0.5 gives 7 * 0.5 = 3.5, where the analysis bound of 8 takes over and the step stays at 128.
    for (const Case& c : cases) {
        Input in(1024);
        in.g.breakPoints.initBP(BP_DILATION, c.dilation);
        in.make();
        in.feeder.samples = ramp(100000);
        ASSERT_EQ(in.frame(), 0);
        ASSERT_EQ(in.frame(), 0);
        // The step may be adjusted a little from its computed length, so up to a 24th of it is
        // allowed either way, about 5.3 samples for 128.
        EXPECT_NEAR(in.canal->hop, c.hop, c.hop / (3 * 8.0)) << c.dilation;
        EXPECT_NEAR(in.out().fhead.mvDilation[0], c.dilation, 1e-12);
    }
}

TEST(InputChannel, EndGraceFrameThenTheEnd) {
    Input in(1024, false, 256);
    in.make();
    in.feeder.samples = ramp(2000);
    int frames = 0;
    std::int32_t r = 0;
    while ((r = in.frame()) == 0 && frames < 100) ++frames;
    // Nine calls return 0 and the tenth returns -1. The limit of 100 in the loop keeps the test
    // from hanging if the end is never reached.
    EXPECT_EQ(r, -1);
    // The channel learns the input's length only once the feeder has failed to meet a request;
    // before that the end is unknown.
    EXPECT_EQ(in.canal->endSample, 2000);
    // Analysis positions 0, 256, ..., 1792 lie within the input; 2048 is the grace frame.
    EXPECT_EQ(frames, 9);
    // The call that reports the end still leaves a valid output frame: empty, silent and marked,
    // so that a following module can see the end in the header.
    EXPECT_EQ(in.out().fhead.mLength, 0);
    EXPECT_TRUE(in.out().mIsZero);
    EXPECT_TRUE(in.out().fhead.mEndOfStream);
}

TEST(InputChannel, PlacedFrameMovesThePosition) {
    Input in(1024, false, 256);
    in.make();
    in.feeder.samples = ramp(100000);
    ASSERT_EQ(in.frame(), 0);
    ASSERT_EQ(in.frame(), 0);
    const double expected = in.canal->position;
    in.g.frameTimeGiven[0] = true;
    // The given place is in samples, like position, and not in seconds: the header's time below is
    // this value divided by the sample rate. The displacement then covers the regular step of 256
    // and the 1000 added here.
    in.g.frameTime[0] = expected + 1000;
    ASSERT_EQ(in.frame(), 0);
    in.g.frameTimeGiven[0] = false;
    EXPECT_EQ(in.out().fhead.mDisplacement, 256 + 1000);
    EXPECT_EQ(in.out().fhead.mInTime, (expected + 1000) / 44100.0);
}

TEST(InputChannel, SyncParameterChangesEndStepsOnBreakPoints) {
    Input in(1024);
    in.g.canal1.syncParamChanges = true;
    BPF& tr = in.g.breakPoints[BP_TRANSPOSITION];
    tr.clear();
    // Both break points hold 0 cents, so the transposition itself never changes. Only the time of
    // the second point, 200 samples, can shorten a step.
    tr.push_back(0.0, 0.0);
    tr.push_back(200.0 / 44100.0, 0.0);  // a break point inside the second step
    in.make();
    in.feeder.samples = ramp(100000);
    // Steps of 128: 0 -> 128, then 128 -> 200 (shortened onto the break point), then 200 -> 328.
    ASSERT_EQ(in.frame(), 0);
    EXPECT_NEAR(in.canal->segPositions.back(), 128.0, 128.0 / 24);
    ASSERT_EQ(in.frame(), 0);
    EXPECT_NEAR(in.canal->segPositions.back(), 200.0, 1e-9);
    // Being near is not enough: a segment that ended even slightly past the break point would mix
    // values from both sides of it.
    EXPECT_LE(in.canal->segPositions.back(), 200.0);
    ASSERT_EQ(in.frame(), 0);
    EXPECT_NEAR(in.canal->segPositions.front(), 200.0, 1e-9);
    // The shortening applies to that one step. The next starts on the break point and has the full
    // length again.
    EXPECT_NEAR(in.canal->segPositions.back() - in.canal->segPositions.front(), 128.0, 128.0 / 24);
}

TEST(InputChannel, SyncWithFixedStepIsRefused) {
    Input in(1024, false, 256);
    in.g.canal1.syncParamChanges = true;
    // Ending a step on a break point means shortening it, which a fixed step does not allow, so
    // the combination is refused while the channel is being built.
    EXPECT_THROW(in.make(), tmx_2_99_122::ParameterError);
}

TEST(InputChannel, VaryingWindowReadsEveryFrameFromTheMiddleOfTheRing) {
    Input in(0);
    BPF& w = in.g.breakPoints[BP_WINDOW1];
    w.clear();
    w.push_back(0.0, 512.0 / 44100.0);
    w.push_back(0.1, 2048.0 / 44100.0);
    // Two doublings span the range of the break points. The permitted lengths are therefore a
    // fixed set, and the window moves between them in jumps and not continuously.
    in.g.windowLengthSteps[0] = 2;  // 512, 1024, 2048
    in.make();
    EXPECT_EQ(in.g.maxWindowLength[0], 2048);
    in.feeder.samples = ramp(200000);
    int checked = 0;
    for (int k = 0; k < 60; ++k) {
        // Position and length are both taken before the cut, since run prepares the next frame and
        // may change either one.
        const double position = in.canal->position;
        const int length = in.canal->frameLength;
        ASSERT_EQ(in.frame(), 0);
        const DataFrame& f = in.out();
        ASSERT_EQ(f.fhead.mLength, length);
        // The window's first input index follows from its own length. At the same position a
        // window of 1024 starts 511.5 samples before the centre and one of 2048 starts 1023.5
        // before it, and the values must still be the ramp's.
        const auto first = static_cast<long>(std::nearbyint(position - (length - 1) / 2.0));
        for (int i = 0; i < length; ++i) {
            const long index = first + i;
            ASSERT_EQ(f.mBD[i], index < 0 ? 0.0f : static_cast<float>(index + 1)) << k << " " << i;
        }
        checked += length > 512 ? 1 : 0;
    }
    // Makes sure that some frames were longer than 512. Without this the test would also pass if
    // the window never grew.
    EXPECT_GT(checked, 0);
}

TEST(InputChannel, InterleavedCutsAndTheSilenceTest) {
    // Three channels through a wrapping ring: channel 0 a ramp, channel 1 negative zeros with one
    // denormal, channel 2 zeros with one NaN. Only frames holding the denormal are not silent: a
    // non-finite sample is cut as 0.
    constexpr int kChannels = 3;
    // 5000 and 7000 lie far enough apart that no window of 1024 holds both, and both are reached
    // within the 60 frames, whose last window ends near sample 18213.
    constexpr long kDenormalAt = 5000;
    constexpr long kNanAt = 7000;
    Globals g(0, nullptr);
    g.channelCount = kChannels;
    g.canal1.kind = "num-mem";
    g.canal1.sampleRate = 44100;
    g.canal1.windowSamples = 1024;
    g.canal1.autoIncrement = false;
    g.canal1.stepSamples = 300;
    std::vector<std::unique_ptr<Canal_Num_Mem>> channels;
    // The three channels are built on the same track, so they share one interleaved ring and one
    // request count, and each cuts its own column.
    for (int c = 0; c < kChannels; ++c) channels.emplace_back(new_canal_num_mem(&g, &g.canal1, c, 0));
    Feeder feeder;
    feeder.channels = kChannels;
    const long n = 20000;
    feeder.samples.resize(static_cast<std::size_t>(n * kChannels));
    for (long i = 0; i < n; ++i) {
        feeder.samples[static_cast<std::size_t>(i * kChannels)] = static_cast<float>(i + 1);
        // A negative zero has its sign bit set and must still count as silence, while 1e-40 is
        // below the smallest normal float and must not. A test of the raw bits alone would fail
        // the first, and one that flushes denormals the second.
        feeder.samples[static_cast<std::size_t>(i * kChannels + 1)] = i == kDenormalAt ? 1e-40f : -0.0f;
        feeder.samples[static_cast<std::size_t>(i * kChannels + 2)] =
            i == kNanAt ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
    }
    int silent = 0;
    for (int k = 0; k < 60; ++k) {
        // One feed serves the whole round. The channels then all run before the next feed, because
        // they read the same stretch of the ring.
        feeder.feed(g);
        const long first = static_cast<long>(std::nearbyint(channels[0]->position - 511.5));
        for (auto& ch : channels) ASSERT_EQ(ch->run(true), 0) << k;
        const DataFrame& f0 = *channels[0]->mOut;
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(f0.mBD[i], first + i < 0 ? 0.0f : static_cast<float>(first + i + 1)) << k << " " << i;
        // Window starts are 300 k - 511, so frames 15 to 18, starting at 3989 to 4889, hold sample
        // 5000. The other 56 of the 60 must be reported silent.
        const bool holdsDenormal = first <= kDenormalAt && kDenormalAt < first + 1024;
        EXPECT_EQ(channels[1]->mOut->mIsZero, !holdsDenormal) << k;
        EXPECT_TRUE(channels[2]->mOut->mIsZero) << k;
        // The samples are checked as well as the flag, since a NaN left in the frame would spread
        // through any later sum.
        for (int i = 0; i < 1024; ++i) ASSERT_EQ(channels[2]->mOut->mBD[i], 0.0f) << k << " " << i;
        silent += channels[1]->mOut->mIsZero ? 1 : 0;
    }
    EXPECT_GT(silent, 40);
}

TEST(InputChannel, WrongKindAndDeletion) {
    Input in(1024);
    in.g.canal1.kind = "num-num";
    // The constructor compares the configured kind with its own and ends the kernel's work on a
    // mismatch, before a channel exists.
    EXPECT_THROW(in.make(), tmx_2_99_122::KernelExit);
    Globals g(0, nullptr);
    Ocanal_Mem out(&g, 0);
    // The deleting function checks the module's type first. It must refuse here without freeing
    // anything, since this module lives on the stack.
    EXPECT_THROW(delete_canal_num_mem(&out), tmx_2_99_122::KernelExit);
    // The result is the reciprocal of the mean weighted by distance, not the mean of the
    // reciprocals: for the values 1 and 3 over 10 it is 10 / (2 * 10) = 0.5, where averaging 1 and
    // 1/3 would give about 0.67.
    EXPECT_DOUBLE_EQ(getMeanDilate({0, 10, 20}, {2, 2, 2}), 0.5);
    EXPECT_DOUBLE_EQ(getMeanDilate({0, 10}, {1, 3}), 0.5);
    // Here each value belongs to a whole interval, so there is one value fewer than positions: (1
    // * 10 + 4 * 20) / 30 = 3.
    EXPECT_DOUBLE_EQ(getMeanPC({0, 10, 30}, {1, 4}), 3.0);
    // With no points the mean is 0, and with one point it is that point's value. Neither case has
    // a length to divide by.
    EXPECT_DOUBLE_EQ(getMeanTransp({}, {}), 0.0);
    EXPECT_DOUBLE_EQ(getMeanTransp({5}, {2}), 2.0);
    EXPECT_DOUBLE_EQ(getMeanTransp({0, 10, 20}, {2, 2, 2}), 2.0);
    // Trapezoids: (1 + 3) / 2 over 10, (3 + 3) / 2 over 30.
    EXPECT_DOUBLE_EQ(getMeanTransp({0, 10, 40}, {1, 3, 3}), (2.0 * 10 + 3.0 * 30) / 40);
}

namespace {
// The pitch modulation's factor after t seconds of output: depth cents of a sine at rate Hz.
double modulationFactorAt(double rate, double depth, double t) {
    // 1200 cents are an octave, so a depth of 100 peaks at 2^(1/12), about 1.059. The sine starts
    // at phase 0, which makes the factor 1 at t = 0.
    return std::exp2(depth * std::sin(2.0 * M_PI * rate * t) / 1200.0);
}
}  // namespace

TEST(InputChannel, FixedStepCarriesTheModulationOverTwoPoints) {
    // 5 Hz, 100 cents, no envelope modulation of its own: the envelope follows the pitch.
    Input in(1024, false, 256);
    in.g.params.pitchModulation = ModulationParams{5, 5, 100, 100, 0.2};
    in.make();
    ASSERT_TRUE(in.canal->modulation);
    in.feeder.samples = ramp(100000);
    // At dilation 1 output time equals input time, so one step of 256 samples moves the modulation
    // on by about 5.8 ms.
    const double step = 256.0 / 44100.0;  // s of output per step at dilation 1
    // The first frame is taken outside the loop because it has no earlier frame to carry a step
    // from. The second is then k = 1, with factors at 0 and 1 step.
    ASSERT_EQ(in.frame(), 0);
    for (int k = 1; k < 12; ++k) {
        ASSERT_EQ(in.frame(), 0);
        // Frame k + 1 carries the step from frame k to k + 1: factors at k - 1 and k steps.
        const FrameHeader& h = in.out().fhead;
        const double a = modulationFactorAt(5, 100, (k - 1) * step);
        const double b = modulationFactorAt(5, 100, k * step);
        ASSERT_EQ(h.mvTransp.size(), 2);
        EXPECT_NEAR(h.mvTransp[0], a, 1e-12) << k;
        EXPECT_NEAR(h.mvTransp[1], b, 1e-12) << k;
        // With two points the mean over the step is the plain average of both factors. It stands
        // in the envelope's field because the envelope follows the pitch here.
        EXPECT_NEAR(h.mEnvTransp, (a + b) / 2.0, 1e-12) << k;
    }
    // A reset starts the modulation again from phase 0.
    in.canal->reset();
    EXPECT_EQ(in.canal->modulation->pitch.phase, 0.0);
    EXPECT_EQ(in.canal->modulation->pitch.factor, 1.0);

    // Not centred on the start ("-U"): the first frame begins at sample 0 and is centred on
    // 511.5; its segment from the start already carries the modulation over 511 samples.
    Input late(1024, false, 256);
    late.g.params.pitchModulation = ModulationParams{5, 5, 100, 100, 0.2};
    late.g.canal1.centreOnStart = false;
    late.make();
    late.feeder.samples = ramp(100000);
    const double first = modulationFactorAt(5, 100, 511.0 / 44100.0);
    // The segment that leads to the first frame is computed during construction, so it can be read
    // before any frame has been cut. It starts at phase 0, hence the factor 1.
    ASSERT_EQ(late.canal->segTransposition.size(), 2u);
    EXPECT_EQ(late.canal->segTransposition[0], 1.0);
    EXPECT_NEAR(late.canal->segTransposition[1], first, 1e-12);
    ASSERT_EQ(late.frame(), 0);
    ASSERT_EQ(late.frame(), 0);
    // The second frame picks up the modulation where the first left it, at 511 samples, and ends
    // at 511 + 256 = 767. Restarting at phase 0 would give 1 here.
    EXPECT_NEAR(late.out().fhead.mvTransp[0], first, 1e-12);
    EXPECT_NEAR(late.out().fhead.mvTransp[1], modulationFactorAt(5, 100, (511.0 + 256.0) / 44100.0), 1e-12);
}

TEST(InputChannel, AutomaticStepBoundsTheStepByTheModulationDepth) {
    // Resampling mode: the step is computed for the largest factor the modulation may reach,
    // 1024 / max(8, 7 * 2^(depth / 1200)) samples, although the factor starts at 1.
    struct Case {
        double depth;
        double hop;
    } cases[] = {{0.0, 128.0}, {600.0, 1024.0 / (7.0 * std::sqrt(2.0))}, {1200.0, 1024.0 / 14.0}};
    // A depth of 600 cents gives 7 * 1.414 = 9.9 and a step of about 103.4, and 1200 cents give 14
    // and about 73.1. At 0.5 Hz the factor has hardly left 1 after one frame, so a step taken from
    // the current factor would be 128 in all three cases.
    for (const Case& c : cases) {
        Input in(1024);
        in.g.params.pitchModulation = ModulationParams{0.5, 0.5, c.depth, c.depth, 0.2};
        in.make();
        in.feeder.samples = ramp(100000);
        ASSERT_EQ(in.frame(), 0);
        EXPECT_NEAR(in.canal->hop, c.hop, c.hop / 24.0) << c.depth;
        for (int k = 0; k < 6; ++k) ASSERT_EQ(in.frame(), 0);
        // The segment's points carry the modulation at their output time (dilation 1).
        const double end = in.canal->segPositions.back();
        EXPECT_NEAR(in.canal->segTransposition.back(), modulationFactorAt(0.5, c.depth, end / 44100.0), 1e-12)
            << c.depth;
        EXPECT_NEAR(in.canal->segEnvTransposition.back(), in.canal->segTransposition.back(), 1e-12);
    }
    // Without a positive lowest rate there is no modulation.
    Input plain(1024);
    plain.g.params.pitchModulation = ModulationParams{0, 0, 100, 100, 0.2};
    plain.make();
    // The depth of 100 alone does not switch the modulation on; with a rate of 0 the channel
    // leaves the pointer empty.
    EXPECT_FALSE(plain.canal->modulation);
}

TEST(SegmentDisplacement, TranspositionModesAndSubSegments) {
    // Window 1024, analysis oversampling 8, synthesis 7: L(d) = 1024 / max(8, 7 d).
    struct Case {
        int mode;       // 0 resampling, 1 automatic, 2 spectral
        double cents;
        int subSegments;
        double dilation;
        double hop;
        double segmentDilation;  // each sub-segment's, with the resampling correction
    } cases[] = {
        {0, 0, 1, 1, 128, 1},
        {0, 1200, 1, 1, 1024.0 / 14, 2},      // resampled up: stepped as dilation 2
        {0, -1200, 1, 1, 128, 0.5},
        {1, -1200, 1, 1, 128, 0.5},           // automatic, down: redone with the correction
        {1, 1200, 1, 1, 128, 1},              // automatic, up: spectral, stays as computed
        {2, 1200, 1, 1, 128, 1},
        {2, 0, 4, 2, 1024.0 / 14, 2},         // four sub-segments of 1024 / 56
    };
    for (const Case& c : cases) {
        Input in(1024);
        // The mode decides whether transposition counts as dilation. Resampling up an octave
        // doubles it, 7 * 2 = 14, while spectral transposition leaves the step at 1024 / 8.
        in.g.analysis1.transpositionMode = c.mode;
        in.g.canal1.subSegments = c.subSegments;
        // Transposition and dilation are each set to one constant value, so all sub-segments of a
        // step have to agree and can be checked against a single number.
        in.g.breakPoints.initBP(BP_TRANSPOSITION, c.cents);
        in.g.breakPoints.initBP(BP_DILATION, c.dilation);
        in.make();
        in.feeder.samples = ramp(100000);
        ASSERT_EQ(in.frame(), 0);
        const Module_Canal& k = *in.canal;
        const std::string what = std::to_string(c.mode) + " " + std::to_string(c.cents);
        EXPECT_NEAR(k.hop, c.hop, c.hop / 24.0) << what;
        // Dilation belongs to a sub-segment and position to its ends, so there is one position
        // more than there are dilations: 4 sub-segments have 5 positions.
        ASSERT_EQ(k.segDilation.size(), static_cast<std::size_t>(c.subSegments)) << what;
        ASSERT_EQ(k.segPositions.size(), static_cast<std::size_t>(c.subSegments + 1)) << what;
        for (double d : k.segDilation) EXPECT_NEAR(d, c.segmentDilation, 1e-12) << what;
        for (std::size_t i = 1; i < k.segPositions.size(); ++i)
            EXPECT_NEAR(k.segPositions[i] - k.segPositions[i - 1], c.hop / c.subSegments, c.hop / 24.0) << what;
        // The transposition factor is recorded in every mode, even where it did not change the
        // step: 1200 cents give 2 in spectral mode too.
        EXPECT_NEAR(k.segTransposition.back(), std::exp2(c.cents / 1200.0), 1e-12) << what;
    }
    // A limit inside the step ends it there, never after; a limit already reached still
    // gives one sub-segment; no break point ahead gives 2^62.
    Input in(1024);
    in.make();
    // Start and limit are given in seconds while the resulting positions are in samples. The
    // unlimited step would be 128, so the limit at 50 cuts it.
    in.canal->adapt_segdisplacement(nullptr, 0.0, 50.0 / 44100.0);
    ASSERT_EQ(in.canal->segPositions.size(), 2u);
    EXPECT_LE(in.canal->segPositions.back() / 44100.0, 50.0 / 44100.0);
    EXPECT_NEAR(in.canal->segPositions.back(), 50.0, 1e-9);
    // Start and limit coincide, so the sub-segment has length 0. Two equal positions are still
    // stored, and code that reads the front and back of the list keeps working.
    in.canal->adapt_segdisplacement(nullptr, 0.01, 0.01);
    ASSERT_EQ(in.canal->segPositions.size(), 2u);
    EXPECT_EQ(in.canal->segPositions[1], in.canal->segPositions[0]);
    EXPECT_EQ(in.canal->getNextBPFTime(1.0, false), kUnknownTime);
}

TEST(InputChannel, ProgressClockGoesToTheLastProcessedChannel) {
    struct Case {
        bool oneChannel;
        bool keepOthers;
        int selected;
        std::vector<bool> clocks;
    } cases[] = {{false, false, 0, {false, false, true}},
                 {true, true, 1, {false, true, false}},
                 {true, false, 1, {false, false, true}}};
    // With all channels processed the last one, 2, has the clock. When only channel 1 is processed
    // and the others are kept, the clock moves to 1; without keepOthers the selection does not
    // move it.
    for (const Case& c : cases) {
        Globals g(0, nullptr);
        g.channelCount = 3;
        ParametresCanal& p = g.canal1;
        p.kind = "num-mem";
        p.sampleRate = 44100;
        p.windowSamples = 1024;
        p.clockValue = 0.5;
        p.oneChannel = c.oneChannel;
        p.keepOthers = c.keepOthers;
        p.processedChannel = c.selected;
        std::vector<std::unique_ptr<Canal_Num_Mem>> channels;
        for (int i = 0; i < 3; ++i) {
            channels.emplace_back(new_canal_num_mem(&g, &p, i, 0));
            // Checked straight after each construction, so a channel must decide from the channel
            // count and the settings alone, before the later channels exist.
            EXPECT_EQ(channels.back()->clock != nullptr, c.clocks[static_cast<std::size_t>(i)]) << i;
        }
        for (auto& ch : channels)
            if (ch->clock) {
                EXPECT_EQ(ch->clock->interval, 0.5);
                EXPECT_EQ(ch->clock->duration, 4.611686018427388e18 / 44100.0);
            }
    }
    // The second track never keeps a clock.
    Globals g(0, nullptr);
    g.channelCount = 1;
    g.canal2.kind = "num-mem";
    g.canal2.sampleRate = 44100;
    g.canal2.windowSamples = 1024;
    g.canal2.clockValue = 1;
    std::unique_ptr<Canal_Num_Mem> second(new_canal_num_mem(&g, &g.canal2, 0, 1));
    // This channel is the only one and has a clock value of 1, so on the first track it would get
    // the clock. The track index alone rules it out.
    EXPECT_EQ(second->clock, nullptr);
}

TEST(InputChannel, VoicedUnvoicedSourceLoadsForEveryChannel) {
    pvtest::TempFile file("0 300\n1 500\n");
    struct Case {
        std::string source;
        bool negative;
        double valueAtHalf;
    } cases[] = {{"-1", true, -1.0}, {"250", false, 250.0}, {file.c_str(), false, 400.0}};
    // The same text field takes a number or a file name. A number becomes a constant function, and
    // the file's points (0, 300) and (1, 500) are interpolated to 400 at half a second.
    for (const Case& c : cases) {
        Globals g(0, nullptr);
        g.channelCount = 2;
        g.canal1.kind = "num-mem";
        g.canal1.sampleRate = 44100;
        g.canal1.windowSamples = 1024;
        g.canal1.vufText = c.source;
        std::unique_ptr<Canal_Num_Mem> c0(new_canal_num_mem(&g, &g.canal1, 0, 0));
        std::unique_ptr<Canal_Num_Mem> c1(new_canal_num_mem(&g, &g.canal1, 1, 0));
        EXPECT_EQ(g.negativeVuf, c.negative) << c.source;
        EXPECT_EQ(c1->vufFileName, c.source);
        const MBPF& vuf = g.vufFunction[0];
        // Both channels load the source, yet the track keeps a single list. Channel 1 has to go
        // through listIndex, which maps it to list 0; using the channel number directly would run
        // past the end.
        ASSERT_EQ(vuf.numLists(), 1);
        EXPECT_EQ(vuf.listIndex(1), 0);
        EXPECT_DOUBLE_EQ(vuf.getVal(vuf.listIndex(1), 0.5), c.valueAtHalf);
    }
    // A source that gives nothing ends the construction and leaves no trace of the channel.
    pvtest::TempFile empty("# nothing\n");
    // A file that holds only a comment line and a file that does not exist are treated alike:
    // neither yields a value.
    for (std::string source : {std::string(empty.c_str()), std::string("/nonexistent/vuf.txt")}) {
        Globals g(0, nullptr);
        g.channelCount = 1;
        g.canal1.kind = "num-mem";
        g.canal1.sampleRate = 44100;
        g.canal1.windowSamples = 1024;
        g.canal1.vufText = source;
        EXPECT_THROW(new_canal_num_mem(&g, &g.canal1, 0, 0), tmx_2_99_122::KernelExit) << source;
        // The object never comes into being when its constructor throws, so whatever it had
        // registered in the globals has to be withdrawn again, or later code would find a channel
        // that is gone.
        EXPECT_TRUE(g.soundInputs[0].empty());
        EXPECT_EQ(g.soundInputCount, 0);
        EXPECT_EQ(g.inputStartEnd, nullptr);
    }
}

TEST(InputChannel, HeaderCarriesRealTimeValuesAndEnvelopeWarpArrays) {
    Input in(1024, false, 256);
    in.make();
    in.feeder.samples = ramp(100000);
    in.g.rtParams.assign(3, 0.25);
    in.g.rtParams.setColumn(true);
    const float warp[4] = {0.f, 0.5f, 1.f, 2.f};
    in.g.envWarpControl.append(warp, 4, true);
    // The second array is shorter than the first, so the header must keep each array's own length
    // as well as its values.
    in.g.envWarpControl.append(warp, 2);
    ASSERT_EQ(in.frame(), 0);
    const FrameHeader& h = in.out().fhead;
    EXPECT_EQ(h.mvRtParams.size(), 3);
    EXPECT_EQ(h.mvRtParams[2], 0.25);
    EXPECT_TRUE(h.mvRtParams.isColumn());
    // The header is filled from the globals at each run, so values set between two runs reach the
    // very next frame.
    EXPECT_TRUE(h.mRtParamVectors == in.g.envWarpControl);
    // Arrays cleared by the caller leave the next frame without them.
    in.g.envWarpControl.clear();
    ASSERT_EQ(in.frame(), 0);
    EXPECT_TRUE(in.out().fhead.mRtParamVectors.empty());
}

TEST(InputChannel, PrintShowsEverySetting) {
    // Capturing output, setting the environment and loading messages all change the whole process,
    // so they are kept away from the other tests. Text printed during construction is discarded
    // first, so a match can only come from print(). The automatic increment of 64 is an eighth of
    // the shortest window, 512.
    PV_IN_FRESH_PROCESS({
        PV_CHECK(pvtest::installCapture());
        setenv("TMXADMIN", (std::string(ZORVO_BINARY_DIR) + "/share/tmx-test").c_str(), 1);
        std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
        LoadMessages(base, "english");
        pvtest::takeCaptured();
        Globals g(0, nullptr);
        g.channelCount = 2;
        g.params.pitchModulation = ModulationParams{5, 5, 100, 100, 0.2};
        BPF& w = g.breakPoints[BP_WINDOW1];
        w.clear();
        w.push_back(0.0, 512.0 / 44100.0);
        w.push_back(1.0, 2048.0 / 44100.0);
        g.windowLengthSteps[0] = 2;
        g.canal1.kind = "num-mem";
        g.canal1.sampleRate = 44100;
        g.canal1.windowSamples = 0;
        g.canal1.vufText = "-1";
        std::unique_ptr<Canal_Num_Mem> c0(new_canal_num_mem(&g, &g.canal1, 0, 0));
        pvtest::takeCaptured();
        c0->print();
        const std::string text = pvtest::takeCaptured();
        for (const char* expected :
             {"ica-num-mem:moduletype", ":oversampling_ana 8", ":oversampling_synth_skip -1", ":increment-auto 64",
              ":track 1", ":Mminmax 512 2048", ":M 512", ":M 1024", ":M 2048", ":nchans ocanal-son:stereo",
              ":packingformat ocanal-son:float 32", ":samplerate 44.1", ":duration_unknown", ":processall",
              ":f0file general:unset", ":vuffile -1", ":fixed-pitch-freq 5", ":fixed-pitch-amp 100"})
            if (text.find(expected) == std::string::npos) pvtest::failCheck(__FILE__, __LINE__, expected + ("\n" + text));
    });
}

TEST(OutputChannel, StoresClipsAndEnds) {
    Globals g(0, nullptr);
    g.channelCount = 2;
    g.outSoundDefaults.samplePacking = 0;
    g.outSoundDefaults.sampleSize = 4;
    g.osControl.startOversampling = 4;
    std::unique_ptr<Ocanal_Mem> o0(new_ocanal_mem(&g, 0));
    std::unique_ptr<Ocanal_Mem> o1(new_ocanal_mem(&g, 1));
    EXPECT_TRUE(g.memoryOutput);
    // A new output channel begins in the start-up phase, where the oversampling of 4 set above
    // applies. The flag stays false until a frame with samples has been stored.
    EXPECT_FALSE(g.osControl.useStandardOversampling);
    DataFrame f0(16, SIGNAL, true, FloatAllocator());
    DataFrame f1(16, SIGNAL, true, FloatAllocator());
    f0.fhead.mSampleRate = 48000;
    f1.fhead.mSampleRate = 48000;
    // Connecting is what hands over the sample rate: the output takes it from the header of the
    // frame it will read.
    o0->connect(&f0);
    o1->connect(&f1);
    EXPECT_EQ(g.outputSampleRate, 48000.0);
    EXPECT_EQ(g.outputBuffer.getNumChannels(), 2);
    // An empty frame stores nothing and keeps the start-up oversampling.
    f0.fhead.mLength = 0;
    EXPECT_EQ(o0->run(true), 0);
    EXPECT_FALSE(g.osControl.useStandardOversampling);
    // Both channels get 0, 0.25, 0.5 and 0.75. The original time of 0.001 s is what the output
    // position is later computed from.
    for (DataFrame* f : {&f0, &f1}) {
        f->fhead.mLength = 4;
        for (int i = 0; i < 4; ++i) f->mBD[i] = 0.25f * i;
        f->fhead.origTimes.resize(1);
        f->fhead.origTimes[0] = 0.001;
    }
    f1.mBD[3] = 1.2f;
    g.sampleRate = 48000;
    EXPECT_EQ(o0->run(true), 0);
    // Checked between the two runs: channel 0 peaks at 0.75 and must not set the flag, so the
    // clipping found afterwards comes from channel 1's 1.2 alone.
    EXPECT_FALSE(g.outputClipped);
    EXPECT_TRUE(g.osControl.useStandardOversampling);
    EXPECT_EQ(o1->run(true), 0);
    EXPECT_TRUE(g.outputClipped);
    // The position follows from the frame's original time and the global sample rate, 0.001 *
    // 48000 = 48, and not from the 4 samples stored.
    EXPECT_EQ(g.outputFrames, 48);
    float read[8] = {};
    // The count is in frames, so 4 frames of 2 channels fill all 8 floats. They are interleaved,
    // which puts channel 1's last sample at index 7.
    EXPECT_EQ(g.outputBuffer.getData(read, 4), 4);
    EXPECT_EQ(read[7], 1.2f);  // kept unchanged
    f0.fhead.mEndOfStream = true;
    f1.fhead.mEndOfStream = true;
    EXPECT_EQ(o0->run(true), -1);
    // Channel 0 has ended, but its flag is held back until the last channel has ended too. A
    // reader that saw it earlier could stop before channel 1's data was complete.
    EXPECT_FALSE(g.outputBuffer.endFlag(0));
    EXPECT_EQ(o1->run(true), -1);
    EXPECT_TRUE(g.outputBuffer.endFlag(0) && g.outputBuffer.endFlag(1));
    o0->reset();
    // A reset returns the output to the start-up phase, as after construction, so the next run
    // begins with the start-up oversampling again.
    EXPECT_FALSE(g.osControl.useStandardOversampling);
    // With two thread parts the start-up oversampling is refused.
    g.parts.resize(2);
    EXPECT_THROW(o0->reset(), tmx_2_99_122::InternalError);
    g.outSoundDefaults.sampleSize = 2;
    // The parts are removed first so that only the sample size of 2 is left as a reason to refuse.
    // The exception type differs as well: KernelExit here, InternalError for the parts.
    g.parts.clear();
    EXPECT_THROW(new_ocanal_mem(&g, 0), tmx_2_99_122::KernelExit);
}

TEST(MemoryNetwork, PassThroughEqualsTheInputDelayed) {
    // Steps of a whole window tile the input: the output is the input after the first frame's
    // leading zeros, bit for bit.
    for (int window : {1024, 1025}) {
        // With the step equal to the window the frames neither overlap nor leave gaps: the 1024
        // window starts at -511, 513, 1537 and so on, so each input sample is written exactly
        // once.
        Input in(window, false, window);
        in.g.outSoundDefaults.samplePacking = 0;
        // The channel goes straight into the patch and in.canal stays empty, so the module has one
        // holder and is not deleted a second time when Input is destroyed.
        Module_Patch* chain = new_patch(new_canal_num_mem(&in.g, &in.g.canal1, 0, 0));
        in.g.patches.push_back(chain);
        push_module(chain, new_ocanal_mem(&in.g, 0));
        // The threads are prepared once the chain is complete, and the parts run below exist only
        // after that.
        ASSERT_TRUE(in.g.prepareThreads(&in.g));
        std::vector<float> input(20000);
        // The squared index modulo a prime gives an irregular signal, so a shift, a repeated block
        // or a lost block cannot pass unnoticed as it might with a periodic one.
        for (std::size_t i = 0; i < input.size(); ++i) input[i] = std::sin(0.001f * static_cast<float>(i * i % 7919));
        in.feeder.samples = input;
        std::vector<float> output;
        float block[512];
        // About twenty windows cover the input, so 1000 rounds are only a stop for a chain that
        // never ends. The status check after the loop tells the two outcomes apart.
        for (int guard = 0; guard < 1000; ++guard) {
            in.feeder.feed(in.g);
            in.g.parts[0].run(1);
            // The buffer is emptied after every run, in blocks of at most 512, until it returns 0.
            // A window of 1025 therefore takes three reads.
            for (int n; (n = in.g.outputBuffer.getData(block, 512)) > 0;) output.insert(output.end(), block, block + n);
            if (in.g.parts[0].status == -1) break;
        }
        ASSERT_EQ(in.g.parts[0].status, -1);
        const int zeros = (window - 1) / 2;
        // The output may be longer than the input plus the leading zeros, because the last window
        // reaches past the input's end. Only the part that matches the input is compared.
        ASSERT_GE(output.size(), input.size() + zeros);
        for (int i = 0; i < zeros; ++i) ASSERT_EQ(output[i], 0.0f) << i;
        for (std::size_t i = 0; i < input.size(); ++i) ASSERT_EQ(output[i + zeros], input[i]) << window << " " << i;
        // The patches are deleted while the globals still exist, and the list is then cleared so
        // that it holds no pointers to them when Input is destroyed.
        for (Module_Patch* p : in.g.patches) delete p;
        in.g.patches.clear();
    }
}
