// The resampler module: filter design, kernels against scipy's windowed-sinc design, tones
// converted at fixed ratios and along a time map, its look-ahead, block-size independence and
// its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "resampler/resampler.h"
#include "testsupport/capture.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

using namespace pvtest;

namespace {

constexpr double kResTestPi = std::numbers::pi;

// A resampler fed by a block frame of its own: each fed block of n samples stands for an
// interval of n / dilation input samples (one break point at each end), as a synthesis emits it.
struct ResamplerRig {
    Globals g{0, nullptr};
    DataFrame src;
    std::unique_ptr<Module_Resampler> r;
    double rate;
    double inputTime = 0;  // s, unstretched input time reached
    std::vector<float> out;
    std::vector<int> blockSizes;

    ResamplerRig(double inRate, double newRate, bool timeVarying, float att, int maxBlock, bool share = false,
                 float centsMargin = 0)
        : src(maxBlock, SIGNAL, false, FloatAllocator()), rate(inRate) {
        g.breakPoints.initBPdefaults();
        src.fhead.mSampleRate = inRate;
        r = std::make_unique<Module_Resampler>(&g, 0);
        r->mShareKernels = share;
        r->init(newRate, timeVarying, att, centsMargin, 0);
        r->connect(&src);
    }
    // Feeds n samples stretched by dilation, with resampling factors f0 at the start and f1 at the
    // end of the interval; returns the run status and appends the output.
    int feed(const float* x, int n, double dilation = 1.0, double f0 = 1.0, double f1 = 1.0) {
        auto& h = src.fhead;
        const double t0 = inputTime;
        inputTime += n / dilation / rate;
        h.origTimes.assign(2, 0.0);
        h.origTimes[0] = t0;
        h.origTimes[1] = inputTime;
        h.mSegEndTime = inputTime;
        h.mInTime = t0;
        h.mvDilation.assign(1, dilation);
        h.mvTransp.assign(2, f0);
        h.mvTransp[1] = f1;
        h.mLength = n;
        h.mEndOfStream = false;
        std::copy(x, x + n, src.mBD.begin());
        return collect(r->run(true));
    }
    // End of stream: runs until the module reports the end; returns the number of calls.
    int finish() {
        src.fhead.mEndOfStream = true;
        src.fhead.mLength = 0;
        src.fhead.origTimes.clear();
        int calls = 0;
        while (collect(r->run(true)) != kRunEnd && calls < 1000) ++calls;
        return calls;
    }
    int collect(int status) {
        const int n = r->mOut->fhead.mLength;
        blockSizes.push_back(n);
        out.insert(out.end(), r->mOut->mBD.begin(), r->mOut->mBD.begin() + n);
        return status;
    }
    void feedAll(const std::vector<float>& x, int block, double dilation = 1.0, double f = 1.0) {
        for (std::size_t i = 0; i < x.size(); i += static_cast<std::size_t>(block)) {
            const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - i));
            feed(x.data() + i, n, dilation, f, f);
        }
    }
};

std::vector<float> resTestSine(int n, double freq, double rate, double amp = 0.5) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(amp * std::sin(2 * kResTestPi * freq * i / rate));
    return x;
}

// Least-squares fit of a sinusoid of known frequency over y[first, last): its amplitude and the
// RMS of what remains.
struct ResToneFit {
    double amp;
    double residualRms;
};
ResToneFit resFitTone(const std::vector<float>& y, int first, int last, double freq, double rate) {
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int i = first; i < last; ++i) {
        const double w = 2 * kResTestPi * freq * i / rate;
        const double s = std::sin(w), c = std::cos(w);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[static_cast<std::size_t>(i)] * s;
        yc += y[static_cast<std::size_t>(i)] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double r2 = 0;
    for (int i = first; i < last; ++i) {
        const double w = 2 * kResTestPi * freq * i / rate;
        const double e = y[static_cast<std::size_t>(i)] - a * std::sin(w) - b * std::cos(w);
        r2 += e * e;
    }
    return {std::hypot(a, b), std::sqrt(r2 / (last - first))};
}

double resDb(double x) { return 20 * std::log10(x); }

// The error a call raises, its kind, code and text; "(none)" when it returns.
template <class F>
std::string resErrorOf(F&& f) {
    try {
        f();
    } catch (const tmx_2_99_122::TMXError& e) {
        return std::to_string(e.getType()) + " " + std::to_string(e.getCode()) + " " + e.what();
    }
    return "(none)";
}

// Tap n of the oversampled filter of a kernel (row n mod L, column n div L).
float resTap(const Module_Resampler& r, int kernel, int n) {
    const int row = 2 * r.mHalfLength + 3;
    return r.mKernels[kernel][(n % r.mPhases) * row + n / r.mPhases];
}

}  // namespace

TEST(Resampler, KaiserDesign) {
    struct Case {
        double inRate, outRate;
        float att;
        double beta;
        int h, phases;
    } cases[] = {
        {48000, 48000, 70, 0.1102 * (70 - 8.7), 44, 29},  // window of 89 * 29 = 2581 samples
        {48000, 48000, 50, 0.1102 * (50 - 8.7), 30, 9},
        {48000, 48000, 52, 0.1102 * (52 - 8.7), 31, 11},  // 10 phases made odd
        {48000, 48000, 21, 0.0, 10, 3},                     // rectangular window
        {44100, 48000, 70, 6.75526, 44, 29},                // upsampling: the input band sets the width
        {48000, 22050, 70, 6.75526, 95, 29},                // downsampling: width pi/10 of the output band
    };
    for (const Case& c : cases) {
        ResamplerRig rig(c.inRate, c.outRate, false, c.att, 256);
        Module_Resampler& r = *rig.r;
        EXPECT_NEAR(r.mBeta, c.beta, 1e-9) << c.att;
        EXPECT_EQ(r.mHalfLength, c.h) << c.att;
        EXPECT_EQ(r.mPhases, c.phases) << c.att;
        EXPECT_EQ(r.mWindow.size(), (2 * c.h + 1) * c.phases);
        if (c.outRate >= c.inRate) {
            EXPECT_EQ(r.mCutStep, 0.0);
        }
        EXPECT_EQ(r.get_antialiasing_filter(c.outRate), 0);
    }
    EXPECT_NEAR(ResamplerRig(48000, 48000, false, 50, 64).r->mBeta, 4.55126, 1e-12);

    // A tiny output rate would need more than 4000 half-taps: the attenuation falls by 6 dB steps.
    ResamplerRig low(48000, 300, false, 70, 64);
    EXPECT_LE(low.r->mHalfLength, 4000);
    EXPECT_LT(low.r->mStopAtt, 70);
    EXPECT_EQ(std::fmod(70 - low.r->mStopAtt, 6.0), 0.0);
}

TEST(Resampler, KernelsMatchScipyWindowedSinc) {
    std::ifstream in(std::string(ZORVO_TEST_DATA_DIR) + "/resampler_kernel.txt");
    ASSERT_TRUE(in.good());
    std::string line, word;
    std::unique_ptr<ResamplerRig> rig;
    int checked = 0;
    double peak = 1;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s >> word;
        if (word == "case") {
            std::string name;
            double rin, rout, att, beta;
            int L, h;
            s >> name >> rin >> rout >> att >> L >> h >> beta;
            rig = std::make_unique<ResamplerRig>(rin, rout, false, static_cast<float>(att), 256);
            EXPECT_EQ(rig->r->mPhases, L) << name;
            EXPECT_EQ(rig->r->mHalfLength, h) << name;
            EXPECT_NEAR(rig->r->mBeta, beta, 1e-12) << name;
            peak = resTap(*rig->r, 0, rig->r->mPhases * (h + 1));
        } else if (word == "tap") {
            int k;
            double v;
            s >> k >> v;
            const Module_Resampler& r = *rig->r;
            const int centre = r.mPhases * (r.mHalfLength + 1);
            ASSERT_NEAR(resTap(r, 0, centre + k), v, 2e-6 * peak) << k;
            ASSERT_NEAR(resTap(r, 0, centre - k), v, 2e-6 * peak) << k;
            ++checked;
        }
    }
    EXPECT_GT(checked, 4000);
}

TEST(Resampler, EachPhaseHasUnitGainAtZeroFrequency) {
    ResamplerRig rig(48000, 22050, false, 70, 256);
    const Module_Resampler& r = *rig.r;
    const int row = 2 * r.mHalfLength + 3;
    for (int k : {0, 1, 20}) {
        for (int p = 0; p < r.mPhases; ++p) {
            double sum = 0;
            for (int j = 0; j < row; ++j) sum += r.mKernels[k][p * row + j];
            EXPECT_NEAR(sum, 1.0, 1e-3) << "kernel " << k << " phase " << p;
        }
    }
}

TEST(Resampler, UpsamplingKeepsToneLevelAndFrequency) {
    // 44.1 -> 48 kHz: a 5 kHz tone comes out at 5 kHz of the new rate, at its level, with every
    // image and interpolation error at least 65 dB below it.
    ResamplerRig rig(44100, 48000, false, 70, 512);
    rig.feedAll(resTestSine(16384, 5000, 44100), 512);
    rig.finish();
    EXPECT_NEAR(static_cast<double>(rig.out.size()), 16384 * 48000.0 / 44100, 1.0);
    const ResToneFit fit = resFitTone(rig.out, 400, static_cast<int>(rig.out.size()) - 400, 5000, 48000);
    EXPECT_NEAR(resDb(fit.amp / 0.5), 0.0, 0.01);
    EXPECT_LT(resDb(fit.residualRms * std::sqrt(2.0) / fit.amp), -65.0);
}

TEST(Resampler, DownsamplingRemovesWhatTheNewRateCannotCarry) {
    // 48 -> 22.05 kHz: a 15 kHz tone lies above the new Nyquist frequency and must vanish; a
    // 3 kHz tone passes at its level.
    for (const double freq : {15000.0, 3000.0}) {
        ResamplerRig rig(48000, 22050, false, 70, 480);
        rig.feedAll(resTestSine(9600, freq, 48000), 480);
        rig.finish();
        std::vector<float> body(rig.out.begin() + 300, rig.out.end() - 300);
        double rms = 0;
        for (float v : body) rms += static_cast<double>(v) * v;
        rms = std::sqrt(rms / static_cast<double>(body.size()));
        const double gainDb = resDb(rms * std::sqrt(2.0) / 0.5);
        if (freq > 11025)
            EXPECT_LT(gainDb, -65.0);
        else
            EXPECT_NEAR(gainDb, 0.0, 0.01);
    }
}

TEST(Resampler, TimeMapTranspositionByAnOctave) {
    // Behind a synthesis that stretched by 2, reading twice as fast (+1200 cents) gives back the
    // original duration with every frequency doubled.
    ResamplerRig rig(48000, 0, true, 70, 256);
    EXPECT_EQ(rig.r->get_antialiasing_filter(24000), 0);  // the default range: no transposition designed
    const std::vector<float> x = resTestSine(8192, 1000, 48000);
    rig.feedAll(x, 256, 2.0, 2.0);
    rig.finish();
    EXPECT_NEAR(static_cast<double>(rig.out.size()), 4096, 1.0);
    const ResToneFit fit = resFitTone(rig.out, 200, 3800, 2000, 48000);
    EXPECT_NEAR(fit.amp, 0.5, 0.005);
    EXPECT_LT(resDb(fit.residualRms * std::sqrt(2.0) / fit.amp), -60.0);
}

TEST(Resampler, TimeMapGlideFollowsTheFactors) {
    // A factor moving linearly from 1 to 2 over one segment: the output length is 2 len / (1 + 2)
    // and the kernel follows the largest factor.
    Globals g(0, nullptr);
    g.breakPoints.initBPdefaults();
    g.breakPoints.initBP(BP_TRANSPOSITION, 1200);
    DataFrame src(4096, SIGNAL, false, FloatAllocator());
    src.fhead.mSampleRate = 48000;
    Module_Resampler r(&g, 0);
    r.mShareKernels = false;
    r.init(0, true, 70, 0, 0);
    r.connect(&src);
    EXPECT_NEAR(r.mMinRate, 24000, 1e-9);
    EXPECT_NEAR(r.mMinCut, kResTestPi / 2, 1e-12);
    EXPECT_NEAR(r.mFilterRate, 24000, 1e-9);
    const std::vector<float> x = resTestSine(3000, 500, 48000);
    std::copy(x.begin(), x.end(), src.mBD.begin());
    auto& h = src.fhead;
    h.origTimes.assign(2, 0.0);
    h.origTimes[1] = 3000 / 48000.0;
    h.mSegEndTime = h.origTimes[1];
    h.mvDilation.assign(1, 1.0);
    h.mvTransp.assign(2, 1.0);
    h.mvTransp[1] = 2.0;
    h.mLength = 3000;
    EXPECT_EQ(r.run(true), kRunDelivered);
    EXPECT_NEAR(r.mSegOutLength, 2000, 1e-9);
    EXPECT_NEAR(r.mFilterRate, 24000, 1e-9);
    h.mEndOfStream = true;
    h.mLength = 0;
    h.origTimes.clear();
    EXPECT_EQ(r.run(true), kRunDelivered);
    EXPECT_EQ(r.mOut->fhead.mLength, 2000);
    ASSERT_EQ(r.mOut->fhead.origTimes.size(), 2);
    EXPECT_EQ(r.mOut->fhead.origTimes[1], 3000 / 48000.0);
    ASSERT_EQ(r.mOut->fhead.mvTransp.size(), 2);
    EXPECT_EQ(r.mOut->fhead.mvTransp[1], 2.0);
    EXPECT_EQ(r.mOut->fhead.mvDilation.size(), 1);
    // The end flag goes out, with nothing, in the call that finds no segment left.
    EXPECT_EQ(r.run(true), kRunEnd);
    EXPECT_EQ(r.mOut->fhead.mLength, 0);
    EXPECT_TRUE(r.mOut->fhead.mEndOfStream);
}

TEST(Resampler, LookAheadIsTheMeasuredDelayOfAnImpulse) {
    // Fed one sample per call and draining what each call gives, as a real-time host would, the
    // impulse at input sample k comes out in the call that feeds sample k + delay, at output
    // position k.
    for (const float att : {70.0f, 52.0f, 21.0f}) {
        ResamplerRig rig(48000, 48000, false, att, 8);
        const int k = 100;
        int arrivedAt = -1;
        std::size_t emitted = 0;
        for (int i = 0; i < 400; ++i) {
            const float x = i == k ? 1.0f : 0.0f;
            rig.feed(&x, 1);
            if (arrivedAt < 0 && rig.out.size() > static_cast<std::size_t>(k)) arrivedAt = i;
            emitted = rig.out.size();
        }
        EXPECT_EQ(arrivedAt - k, static_cast<int>(resampler_delay(rig.r.get()))) << att;
        EXPECT_EQ(emitted, static_cast<std::size_t>(400 - resampler_delay(rig.r.get()))) << att;
        const auto peak = std::max_element(rig.out.begin(), rig.out.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(peak - rig.out.begin(), k) << att;
    }
}

TEST(Resampler, OutputDoesNotDependOnTheBlockSize) {
    std::vector<float> x(6000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(0.3 * std::sin(0.05 * static_cast<double>(i)) + 0.2 * std::sin(0.71 * static_cast<double>(i)));
    struct Case {
        double newRate;
        bool timeVarying;
        double dilation, factor;
    } cases[] = {{48000, false, 1, 1}, {0, true, 1.3, 1.3}};
    for (const Case& c : cases) {
        std::vector<float> outputs[3];
        const int blocks[3] = {64, 100, 1};
        for (int b = 0; b < 3; ++b) {
            ResamplerRig rig(44100, c.newRate, c.timeVarying, 70, 128);
            rig.feedAll(x, blocks[b], c.dilation, c.factor);
            rig.finish();
            outputs[b] = rig.out;
        }
        for (int b = 1; b < 3; ++b) {
            ASSERT_EQ(outputs[b].size(), outputs[0].size()) << blocks[b];
            for (std::size_t i = 0; i < outputs[0].size(); ++i)
                ASSERT_NEAR(outputs[b][i], outputs[0][i], 1e-5) << blocks[b] << " at " << i;
        }
    }
}

// Where its runs stop changes no sample: the same blocks (a glide of the factor across each,
// +-1000 cents) taken in one run each, and by a paced caller whose calls compute a few samples
// each and stop wherever their share ends (as when the frames of some channels of a box come
// blocks later), give the same output to the bit.
TEST(Resampler, OutputDoesNotDependOnWhereItsRunsStop) {
    constexpr int kBlock = 2048, kBlocks = 60;
    std::vector<float> x(static_cast<std::size_t>(kBlock) * kBlocks);
    std::uint32_t seed = 11;
    auto uniform = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(0.6 * std::sin(2.9 * static_cast<double>(i)) + 0.6 * (uniform() - 0.5));
    std::vector<double> factors(kBlocks + 1);
    for (double& f : factors) f = std::exp2((uniform() - 0.5) * 2000 / 1200);
    std::vector<float> outputs[3];
    const int caps[3] = {0, 3, 29};
    for (int k = 0; k < 3; ++k) {
        ResamplerRig rig(48000, 0, true, 70, kBlock, false, 1200);
        if (caps[k] > 0) {
            // Every sample computed is due: each call computes its share and stops there.
            rig.g.paceLag = 0;
            rig.g.inputFrames = 0;
            rig.g.paceCap = caps[k];
        }
        int held = 0;
        for (int b = 0; b < kBlocks; ++b) {
            ++rig.g.paceCall;
            rig.feed(x.data() + static_cast<std::size_t>(b) * kBlock, kBlock, 1.0, factors[b], factors[b + 1]);
            for (int calls = 0; rig.r->mHeldBack && calls < 10000; ++calls, ++held) {
                ++rig.g.paceCall;
                rig.collect(rig.r->run(false));
            }
        }
        rig.finish();
        if (caps[k] > 0) {
            EXPECT_GT(held, kBlocks) << caps[k];
        }
        outputs[k] = rig.out;
    }
    ASSERT_GT(outputs[0].size(), x.size() / 2);
    for (int k = 1; k < 3; ++k) {
        ASSERT_EQ(outputs[k].size(), outputs[0].size()) << caps[k];
        int differing = 0;
        for (std::size_t i = 0; i < outputs[0].size(); ++i) differing += outputs[k][i] != outputs[0][i];
        EXPECT_EQ(differing, 0) << "paced by " << caps[k] << " samples a call";
    }
}

TEST(Resampler, KernelStoreSharesOnlyIdenticalDesigns) {
    // 70 and 70.5 dB give the same bank size and cut-offs but another Kaiser window: the bank
    // published for one is never taken by the other.
    ResamplerRig a(48000, 48000, false, 70, 64, true);
    ResamplerRig b(48000, 48000, false, 70.5f, 64, true);
    ResamplerRig own(48000, 48000, false, 70.5f, 64, false);
    ASSERT_EQ(a.r->mPhases, b.r->mPhases);
    ASSERT_EQ(a.r->mHalfLength, b.r->mHalfLength);
    const int n = b.r->mPhases * (2 * b.r->mHalfLength + 3);
    EXPECT_TRUE(std::equal(b.r->mKernels[0], b.r->mKernels[0] + n, own.r->mKernels[0]));
    EXPECT_FALSE(std::equal(b.r->mKernels[0], b.r->mKernels[0] + n, a.r->mKernels[0]));
    ResamplerRig again(48000, 48000, false, 70, 64, true);
    EXPECT_TRUE(std::equal(again.r->mKernels[0], again.r->mKernels[0] + n, a.r->mKernels[0]));
}

TEST(Resampler, KernelsOfAWideRangeTakeTheLengthTheirCutOffNeeds) {
    // The cents margin sets the range: up to an octave every kernel has the bank's length; up to
    // four octaves the kernels of higher cut-offs are shorter, each a Kaiser-windowed sinc of
    // transition width max(pi / 160, min(cut-off, pi / 2) / 10). Every kernel, centred where the
    // longest is, passes up to its band edge and stops from its cut-off on within the design's
    // attenuation of the ideal low-pass (1 inside, 0 above the cut-off).
    for (const float att : {50.0f, 70.0f}) {
        ResamplerRig octave(48000, 0, true, att, 256, false, 1200);
        for (int k = 0; k < Module_Resampler::kKernelCount; ++k)
            EXPECT_EQ(octave.r->kernelHalfLength(k), octave.r->mHalfLength) << k;

        ResamplerRig wide(48000, 0, true, att, 256, false, 4800);
        Module_Resampler& r = *wide.r;
        ASSERT_NEAR(r.mMinCut, kResTestPi / 16, 1e-12);
        const int L = r.mPhases;
        const double delta = std::pow(10.0, -(att - 1.0) / 20);
        for (int k = 0; k < Module_Resampler::kKernelCount; ++k) {
            const double cut = kResTestPi / 16 + k * (kResTestPi - kResTestPi / 16) / 20;
            const double dw = std::max(static_cast<double>(static_cast<float>(kResTestPi / 160)),
                                       std::min(cut, kResTestPi / 2) / 10);
            const int h = static_cast<int>(std::ceil((att - 8) / 2.285 / static_cast<float>(dw) * 0.5));
            EXPECT_EQ(r.kernelHalfLength(k), h) << k;
            // Nothing outside the kernel's own taps.
            const int centre = L * (r.mHalfLength + 1);
            const int reach = L * (r.kernelHalfLength(k) + 1);
            for (int n = reach + 1; n <= L * (r.mHalfLength + 1); ++n)
                ASSERT_EQ(resTap(r, k, centre + n), 0.0f) << k;
            if (k % 4 != 0) continue;
            // The response of the oversampled filter read at the input rate, over a grid of the
            // pass band (0 to cut - dw) and of the stop band (cut to pi).
            double worstPass = 0, worstStop = 0;
            for (int j = 0; j <= 100; ++j) {
                const bool pass = j <= 50;
                const double w = pass ? (cut - dw) * j / 50 : cut + (kResTestPi - cut) * (j - 51) / 49;
                double sum = resTap(r, k, centre);
                for (int n = 1; n <= reach; ++n)
                    sum += 2 * resTap(r, k, centre + n) * std::cos(w * n / L);
                const double gain = sum / L;
                if (pass)
                    worstPass = std::max(worstPass, std::fabs(gain - 1));
                else
                    worstStop = std::max(worstStop, std::fabs(gain));
            }
            EXPECT_LT(worstPass, delta) << "kernel " << k << " at " << att << " dB";
            EXPECT_LT(worstStop, delta) << "kernel " << k << " at " << att << " dB";
        }
        EXPECT_LT(r.kernelHalfLength(Module_Resampler::kKernelCount - 1), r.mHalfLength / 7);
    }
}

TEST(Resampler, SummedTranspositionRange) {
    Globals g(0, nullptr);
    BreakPointDesc& bp = g.breakPoints;
    bp.initBPdefaults();
    bp[BP_TRANSPOSITION].clear();
    bp[BP_TRANSPOSITION].push_back(0.0, 100.0);
    bp[BP_TRANSPOSITION].push_back(1.0, 700.0);
    bp[BP_TRANSPOSITION].push_back(1.0, -500.0);
    bp[BP_TRANSPOSITION_NC].clear();
    bp[BP_TRANSPOSITION_NC].push_back(0.5, -100.0);
    bp[BP_TRANSPOSITION_NC].push_back(2.0, 200.0);
    bp.startTime = 0;
    bp.endTime = 3;
    // Largest: 700 at t = 1, where the second function has risen to 0; smallest: -500 just after
    // the first function's jump there.
    EXPECT_NEAR(bp.readBPmaxval(BP_TRANSPOSITION, BP_TRANSPOSITION_NC, std::plus<float>()), 700.0, 1e-3);
    EXPECT_NEAR(bp.readBPminval(BP_TRANSPOSITION, BP_TRANSPOSITION_NC, std::plus<float>()), -500.0, 1e-3);
    bp[BP_TRANSPOSITION_NC].clear();
    EXPECT_NE(resErrorOf([&] { bp.readBPminval(BP_TRANSPOSITION, BP_TRANSPOSITION_NC, std::plus<float>()); })
                  .find("called for empty BPF type2"),
              std::string::npos);
}

TEST(Resampler, RefusalsAndWarnings) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(installCapture());
        Globals g(0, nullptr);
        g.breakPoints.initBPdefaults();
        // Blocks of spectra are refused at connection.
        DataFrame spectra(64, TMX_COMPLEX, false, FloatAllocator());
        Module_Resampler r1(&g, 0);
        r1.init(48000, false, 70, 0, 0);
        const std::string e1 = resErrorOf([&] { r1.connect(&spectra); });
        PV_CHECK(e1.find("17 -42") == 0);
        PV_CHECK(e1.find("resampler:connectformaterror") != std::string::npos);
        // A fixed ratio without an output rate has nothing to design for.
        DataFrame samples(64, SIGNAL, false, FloatAllocator());
        samples.fhead.mSampleRate = 44100;
        Module_Resampler r2(&g, 0);
        r2.init(0, false, 70, 0, 0);
        const std::string e2 = resErrorOf([&] { r2.connect(&samples); });
        PV_CHECK(e2.find("17 -42") == 0);
        PV_CHECK(e2.find("resampler:badrate") != std::string::npos);
        // Blocks so long that the output buffer would not fit its int size are refused.
        DataFrame longBlocks(64, SIGNAL, false, FloatAllocator());
        longBlocks.fhead.mSampleRate = 44100;
        longBlocks.mLimit = 300000000;
        Module_Resampler r4(&g, 0);
        r4.init(48000, false, 70, 0, 0);
        const std::string e4 = resErrorOf([&] { r4.connect(&longBlocks); });
        PV_CHECK(e4.find("17 -42") == 0);
        PV_CHECK(e4.find("resampler:buffertoolarge") != std::string::npos);
        // A kernel index past the bank uses the last kernel and warns once per process.
        Module_Resampler r3(&g, 0);
        r3.init(22050, false, 70, 0, 0);
        r3.mShareKernels = false;
        r3.connect(&samples);
        takeCaptured();
        r3.mCutStep /= 4;
        PV_CHECK_EQ(r3.get_antialiasing_filter(44100), 20);
        PV_CHECK(takeCaptured().find("antialiasing filter overrun") != std::string::npos);
        PV_CHECK_EQ(r3.get_antialiasing_filter(44100), 20);
        PV_CHECK_EQ(r3.get_antialiasing_filter(1), 0);  // below the lowest cut-off: kernel 0, no warning
        PV_CHECK(takeCaptured().find("overrun") == std::string::npos);
    });
}

TEST(Resampler, GraphFactoryAndReset) {
    Globals g(0, nullptr);
    g.params.resampleRate = 32000;
    g.params.resS = 60;
    g.params.resM = 100;
    std::unique_ptr<Module> m(new_resampler(&g, 0));
    auto* r = dynamic_cast<Module_Resampler*>(m->matchesType(Module_Resampler::mResamplerID));
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->mName, "temporal resampling module");
    EXPECT_EQ(r->mSex, kRoleBi);
    EXPECT_EQ(r->mType, kModuleResampler);
    EXPECT_EQ(r->mNewRate, 32000);
    EXPECT_FALSE(r->mTimeVarying);
    EXPECT_EQ(r->mStopAtt, 60);
    EXPECT_EQ(r->mCentsMargin, 100);
    EXPECT_EQ(m->matchesType(ModuleID{}), nullptr);

    // After a reset the same input gives the same output again.
    ResamplerRig rig(48000, 32000, false, 70, 256);
    const std::vector<float> x = resTestSine(2048, 700, 48000);
    rig.feedAll(x, 256);
    rig.finish();
    const std::vector<float> first = rig.out;
    rig.r->reset();
    rig.out.clear();
    rig.inputTime = 0;
    rig.feedAll(x, 256);
    rig.finish();
    EXPECT_EQ(rig.out, first);
}

TEST(Resampler, ExtremeTranspositionsStayFiniteAndBounded) {
    // Four octaves up and down, glides and jumps between them: every sample finite, none above
    // the input's amplitude by more than the kernels' ripple.
    Globals g(0, nullptr);
    g.breakPoints.initBPdefaults();
    BPF& t = g.breakPoints[BP_TRANSPOSITION];
    t.clear();
    t.push_back(0.0, -4800.0);
    t.push_back(1.0, 4800.0);
    DataFrame src(512, SIGNAL, false, FloatAllocator());
    src.fhead.mSampleRate = 48000;
    Module_Resampler r(&g, 0);
    r.mShareKernels = false;
    r.init(0, true, 70, 0, 0);
    r.connect(&src);
    const std::vector<float> x = resTestSine(512 * 16, 150, 48000);
    struct Step {
        double dilation, f0, f1;
    } steps[] = {{16, 16, 16}, {1.0 / 16, 1.0 / 16, 1.0 / 16}, {4, 1, 16}, {16, 16, 16}, {0.25, 1.0 / 16, 1},
                 {1, 1, 1}, {1.0 / 16, 1.0 / 16, 1.0 / 16}, {2, 16, 1.0 / 16}};
    double time = 0;
    double expected = 0;  // a segment read from factor f0 to f1 gives 2 len / (f0 + f1) samples
    std::size_t produced = 0;
    float peak = 0;
    bool finite = true;
    auto take = [&] {
        for (int i = 0; i < r.mOut->fhead.mLength; ++i) {
            const float y = r.mOut->mBD[i];
            finite = finite && std::isfinite(y);
            peak = std::max(peak, std::fabs(y));
        }
        produced += static_cast<std::size_t>(r.mOut->fhead.mLength);
    };
    auto& h = src.fhead;
    for (int b = 0; b < 16; ++b) {
        const Step& s = steps[b % 8];
        expected += 2 * 512 / (s.f0 + s.f1);
        h.origTimes.assign(2, time);
        time += 512 / s.dilation / 48000;
        h.origTimes[1] = h.mSegEndTime = time;
        h.mvDilation.assign(1, s.dilation);
        h.mvTransp.assign(2, s.f0);
        h.mvTransp[1] = s.f1;
        h.mLength = 512;
        std::copy(x.begin() + b * 512, x.begin() + (b + 1) * 512, src.mBD.begin());
        r.run(true);
        take();
    }
    h.mEndOfStream = true;
    h.mLength = 0;
    h.origTimes.clear();
    while (r.run(true) != kRunEnd) take();
    EXPECT_TRUE(finite);
    EXPECT_LT(peak, 0.5f * 1.01f);
    EXPECT_GT(peak, 0.45f);
    EXPECT_NEAR(static_cast<double>(produced), expected, 1.0);
}

TEST(Resampler, SegmentsFollowTheTimeMap) {
    Globals g(0, nullptr);
    g.breakPoints.initBPdefaults();
    DataFrame src(256, SIGNAL, false, FloatAllocator());
    src.fhead.mSampleRate = 48000;
    Module_Resampler r(&g, 0);
    r.mShareKernels = false;
    r.init(0, true, 70, 0, 0);
    r.connect(&src);
    // Three intervals of 48 input samples, the middle one of zero duration: it makes no segment but
    // uses up one count of the first factor run; the third interval takes the second factor.
    auto& h = src.fhead;
    const double t[] = {0.0, 0.001, 0.001, 0.002};
    h.origTimes.assign(t, t + 4);
    h.mSegEndTime = 0.002;
    const double d[] = {1, 1, 3};
    h.mvDilation.assign(d, d + 3);
    const double f[] = {1, 1, 1, 1};
    h.mvTransp.assign(f, f + 4);
    h.mvOriToVSegFactors.resize(2);
    h.mvOriToVSegFactors[0] = 1.0;
    h.mvOriToVSegFactors[1] = 2.0;
    h.mvNumOriToVSegFactors.resize(2);
    h.mvNumOriToVSegFactors[0] = 2;
    h.mvNumOriToVSegFactors[1] = 1;
    h.mLength = 0;
    EXPECT_EQ(r.run(true), kRunDelivered);
    EXPECT_EQ(r.mOut->fhead.mLength, 0);
    EXPECT_TRUE(r.mOut->fhead.origTimes.empty());  // nothing goes out before its segment is complete
    ASSERT_EQ(r.mSegments.size(), 2);
    const SegInfo& a = *r.mSegments.front();
    const SegInfo& b = *r.mSegments.back();
    EXPECT_NEAR(a.start, 0.0, 1e-9);
    EXPECT_NEAR(a.end, 48.0, 1e-9);
    EXPECT_EQ(a.factor, 1.0);
    EXPECT_NEAR(b.start, 48.0, 1e-9);
    EXPECT_NEAR(b.end, 48.0 + 3 * 48 * 2, 1e-9);
    EXPECT_EQ(b.factor, 2.0);
    ASSERT_EQ(b.header.origTimes.size(), 2);
    EXPECT_EQ(b.header.origTimes[0], 0.001);
    EXPECT_EQ(b.header.origTimes[1], 0.002);
    EXPECT_EQ(b.header.mvDilation[0], 3.0);
    EXPECT_EQ(b.header.mvDilation[2], 3.0);
    EXPECT_EQ(b.header.mLength, -1);
    EXPECT_EQ(b.header.mEnvTransp, -1.0);
}

TEST(Resampler, LastSegmentRoundsItsLength) {
    // At the end of the stream the last segment keeps a final sample that overshoots it by less
    // than half a sample and drops one that overshoots by half a sample or more.
    for (const double length : {10.4, 10.6, 10.5}) {
        ResamplerRig rig(48000, 48000, false, 70, 64);
        auto& h = rig.src.fhead;
        h.origTimes.assign(2, 0.0);
        h.origTimes[1] = h.mSegEndTime = length / 48000;
        h.mvDilation.assign(1, 1.0);
        h.mvTransp.assign(2, 1.0);
        h.mLength = 11;
        std::fill(rig.src.mBD.begin(), rig.src.mBD.begin() + 11, 0.25f);
        rig.collect(rig.r->run(true));
        rig.finish();
        EXPECT_EQ(rig.out.size(), length > 10.5 ? 11u : 10u) << length;
        for (float v : rig.out) EXPECT_NEAR(v, 0.25f, 1e-5);  // a constant stays constant
    }
}

TEST(Resampler, PrintsItsSettings) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(installCapture());
        setenv("TMXADMIN", (std::string(ZORVO_BINARY_DIR) + "/share/tmx-test").c_str(), 1);
        std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
        LoadMessages(base, "english");
        ResamplerRig fixed(44100, 22050, false, 70, 64);
        ResamplerRig varying(48000, 0, true, 50, 64);
        takeCaptured();
        fixed.r->print();
        const std::string a = takeCaptured();
        PV_CHECK(a.find("resampler:moduletype") != std::string::npos);
        PV_CHECK(a.find("oldrate 44.1") != std::string::npos);
        PV_CHECK(a.find("newrate 22.05") != std::string::npos);
        PV_CHECK(a.find("kaiser") != std::string::npos);
        PV_CHECK(a.find("windowsize " + std::to_string(2 * fixed.r->mHalfLength + 1)) != std::string::npos);
        PV_CHECK(a.find("stopatt 70") != std::string::npos);
        PV_CHECK(a.find("filterover 29") != std::string::npos);
        PV_CHECK(a.find("transpmode") == std::string::npos);
        varying.r->print();
        const std::string b = takeCaptured();
        PV_CHECK(b.find("transpmode") != std::string::npos);
        PV_CHECK(b.find("changepitch") != std::string::npos);
        PV_CHECK(b.find("oldrate") == std::string::npos);
        PV_CHECK(b.find("stopatt 50") != std::string::npos);
    });
}

TEST(Resampler, PrivateOwnerRestartsWithInit) {
    // As the analysis keeps one: connected once with a 600-cent margin (the bank reaches half an
    // octave up), then restarted with init before each use; a restarted use repeats the first.
    Globals g(0, nullptr);
    g.breakPoints.initBPdefaults();
    DataFrame src(512, SIGNAL, true, FloatAllocator());
    src.fhead.mSampleRate = 48000;
    Module_Resampler r(&g, 0);
    ASSERT_NE(r.matchesType(Module_Resampler::mResamplerID), nullptr);
    r.mShareKernels = false;
    r.init(48000, true, 50, 600, 0);
    r.connect(&src);
    EXPECT_NEAR(r.mMinRate, 48000 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(r.mMinCut, kResTestPi / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(r.mBeta, 4.55126, 1e-12);
    const std::vector<float> x = resTestSine(512, 2000, 48000);
    auto use = [&] {
        r.init(48000, true, 50, 1.5f, 0);
        auto& h = src.fhead;
        h.origTimes.assign(2, 0.0);
        h.origTimes[1] = h.mSegEndTime = 512 / 48000.0;
        h.mvDilation.assign(1, 1.0);
        h.mvTransp.assign(2, 1.25);
        h.mLength = 512;
        h.mEndOfStream = false;
        std::copy(x.begin(), x.end(), src.mBD.begin());
        std::vector<float> y;
        int status = r.run(true);
        for (int calls = 0; status != kRunEnd && calls < 10; ++calls) {
            y.insert(y.end(), r.mOut->mBD.begin(), r.mOut->mBD.begin() + r.mOut->fhead.mLength);
            h.mEndOfStream = true;
            h.mLength = 0;
            h.origTimes.clear();
            status = r.run(true);
        }
        return y;
    };
    const std::vector<float> first = use();
    EXPECT_NEAR(static_cast<double>(first.size()), 512 / 1.25, 1.0);
    EXPECT_EQ(use(), first);
}
