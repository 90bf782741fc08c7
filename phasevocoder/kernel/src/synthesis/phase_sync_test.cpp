// Amplitude/phase to packed complex conversion, bin mapping and phase locking of synthesis
// frames, on small frames built here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "globals/globals.h"
#include "synthesis/synthese.h"

namespace {

// A synthesis module (FFT 16, window 16) and one of its frames.
struct SynthLockRig {
    Globals g{0, nullptr};
    DataFrame in;
    std::unique_ptr<Module_Synthese> s;
    std::unique_ptr<SynthFrame> f;
    SynthLockRig() : in(18, AMPFREQPS, true, FloatAllocator()) {
        BPF& bp = g.breakPoints[BP_WINDOW1];
        bp.clear();
        bp.push_back(0.0, 16 / 48000.0);
        g.analysis1.fftSize = 16;
        g.channelCount = 1;
        in.fhead.mSampleRate = 48000.0;
        in.fhead.mWindowLength = 16;
        s.reset(static_cast<Module_Synthese*>(new_synthetiseur(&g, 0)));
        s->connect(&in);
        f = std::make_unique<SynthFrame>(s.get(), 16, 16, 16, 48000.0);
    }
};

}  // namespace

TEST(SynthesisConversion, AmplitudePhaseToPackedSpectrum) {
    SynthLockRig r;
    SynthFrame& f = *r.f;
    const int n = 9;
    std::vector<float> phase(n, 0.0f);
    for (int k = 0; k < n; ++k) f.mAmp[k] = 1.0f + k;
    phase[2] = 0.5f;
    f.mAmp[3] = -2.0f;   // no negative amplitude inside the spectrum
    f.mAmp[0] = -1.5f;   // the DC keeps its sign
    phase[8] = 3.0f;     // a Nyquist phase near pi: negative Nyquist value
    f.amppha_to_carpac(phase.data(), n, 16, false);
    EXPECT_FLOAT_EQ(f.mBD[0], -1.5f);
    EXPECT_FLOAT_EQ(f.mBD[4], 3.0f * std::cos(0.5f));
    EXPECT_FLOAT_EQ(f.mBD[5], 3.0f * std::sin(0.5f));
    EXPECT_EQ(f.mBD[6], 0.0f);
    EXPECT_EQ(f.mBD[7], 0.0f);
    EXPECT_FLOAT_EQ(f.mBD[1], -9.0f);
    // With the window-centre term bin k turns by -k (W - 1) pi / (2n - 2).
    for (int k = 0; k < n; ++k) f.mAmp[k] = 1.0f;
    std::fill(phase.begin(), phase.end(), 0.0f);
    f.amppha_to_carpac(phase.data(), n, 16, true);
    for (int k = 1; k < n - 1; ++k) {
        const double e = -k * 15 * M_PI / 16;
        EXPECT_NEAR(f.mBD[2 * k], std::cos(e), 1e-5) << k;
        EXPECT_NEAR(f.mBD[2 * k + 1], std::sin(e), 1e-5) << k;
    }
}

TEST(SynthesisConversion, BinMapping) {
    SynthLockRig r;
    SynthFrame& f = *r.f;
    for (int k = 0; k < 18; ++k) f.mBD[k] = static_cast<float>(k + 1);
    zorevi::Container::ZorEVIVector<std::int32_t> map(8, 0);
    // All zeros: unchanged but the Nyquist slot.
    f.mapBins(map, r.s->mMapScratch);
    EXPECT_EQ(f.mBD[0], 1.0f);
    EXPECT_EQ(f.mBD[1], 0.0f);
    for (int k = 2; k < 16; ++k) EXPECT_EQ(f.mBD[k], static_cast<float>(k + 1));
    // Two bins onto one add as complex numbers; bins sent outside the spectrum are dropped.
    map[3] = 1;   // 3 -> 4, on top of 4
    map[5] = -9;  // outside
    map[7] = 1;   // past the top
    f.mapBins(map, r.s->mMapScratch);
    EXPECT_EQ(f.mBD[8], 7.0f + 9.0f);
    EXPECT_EQ(f.mBD[9], 8.0f + 10.0f);
    EXPECT_EQ(f.mBD[6], 0.0f);
    EXPECT_EQ(f.mBD[10], 0.0f);
    EXPECT_EQ(f.mBD[14], 0.0f);
}

TEST(SynthesisPhaseLocking, WithinAFrame) {
    SynthLockRig r;
    SynthFrame& f = *r.f;
    DataFrame& in = r.in;
    for (int k = 0; k < 9; ++k) in.mPha[k] = 0.1f * k;
    in.mPhaseLock.resize(9);
    in.mPhaseLock.fill(0);
    in.mPhaseLock[3] = 1;   // follows bin 4
    in.mPhaseLock[5] = -1;  // follows bin 4
    std::vector<float> phases(9, 1.0f);
    phases[4] = 2.0f;
    f.syncPhasesInFrame(in, phases, true, true);
    EXPECT_NEAR(phases[3], (0.3f - 0.4f) + 2.0f, 1e-6);
    EXPECT_NEAR(phases[5], (0.5f - 0.4f) + 2.0f, 1e-6);
    EXPECT_EQ(phases[6], 1.0f);
    // Reading backwards by less than a third of the window: the differences change sign.
    in.fhead.mSmallBackStep = true;
    std::fill(phases.begin(), phases.end(), 1.0f);
    phases[4] = 2.0f;
    f.syncPhasesInFrame(in, phases, true, true);
    EXPECT_NEAR(phases[3], -(0.3f - 0.4f) + 2.0f, 1e-6);
    in.fhead.mSmallBackStep = false;
    // Transient bins take their analysed phase whatever their codes.
    in.mTransBins.resize(9);
    in.mTransBins[3] = true;
    std::fill(phases.begin(), phases.end(), 1.0f);
    f.syncPhasesInFrame(in, phases, true, true);
    EXPECT_FLOAT_EQ(phases[3], 0.3f);
    // A reference outside the spectrum leaves the bin alone.
    in.mTransBins.clear();
    in.mPhaseLock[8] = 5;
    std::fill(phases.begin(), phases.end(), 1.0f);
    f.syncPhasesInFrame(in, phases, true, true);
    EXPECT_EQ(phases[8], 1.0f);
}

TEST(SynthesisPhaseLocking, KeptPhasesForTheInterChannelStep) {
    SynthLockRig r;
    SynthFrame& f = *r.f;
    DataFrame& in = r.in;
    for (int k = 0; k < 9; ++k) in.mPha[k] = 0.1f * k;
    in.mPhaseLock.assign(9, 0);
    in.mChanLock.assign(4, 0);
    in.mChanLock[2] = 1;    // bin 2 follows the next channel
    in.mPhaseLock[1] = 1;   // bin 1 follows bin 2, which waits for the other channel
    in.mPhaseLock[3] = -1;  // bin 3 follows bin 2 as well
    in.mPhaseLock[4] = -2;  // beyond the inter codes, still following bin 2
    in.mPhaseLock[6] = 1;   // an ordinary locked bin
    std::vector<float> phases(9, 1.0f);
    f.syncPhasesInFrame(in, phases, true, false);
    // Kept: the analysed phase, or the difference to a reference that waits.
    ASSERT_EQ(f.mKeptPhase.size(), 5u);
    EXPECT_FLOAT_EQ(f.mKeptPhase[0], 0.0f);
    EXPECT_NEAR(f.mKeptPhase[1], 0.1f - 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(f.mKeptPhase[2], 0.2f);
    EXPECT_NEAR(f.mKeptPhase[3], 0.3f - 0.2f, 1e-6);
    EXPECT_NEAR(f.mKeptPhase[4], 0.4f - 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(phases[4], 0.4f);
    EXPECT_NEAR(phases[6], (0.6f - 0.7f) + 1.0f, 1e-6);
    EXPECT_EQ(f.mChanLock.size(), 4);
    EXPECT_EQ(f.mPhaseLock.size(), 5);
    // After the other channel set bin 2, the bins that follow it are decoded.
    r.s->mRunningPhases = phases;
    r.s->mRunningPhases[2] = 2.5f;
    r.s->decodeIntraPSAfterInterPS(f);
    EXPECT_NEAR(r.s->mRunningPhases[1], (0.1f - 0.2f) + 2.5f, 1e-6);
    EXPECT_NEAR(r.s->mRunningPhases[3], (0.3f - 0.2f) + 2.5f, 1e-6);
    EXPECT_NEAR(r.s->mRunningPhases[4], (0.4f - 0.2f) + 2.5f, 1e-6);
}

TEST(SynthesisConversion, FourLaneFormsMatchTheScalarOnes) {
    // The polynomial sine and cosine against the library's, over several turns and the quadrant
    // edges; the four-lane conversion against the scalar one.
    for (double x = -40.0; x <= 40.0; x += 0.0137) {
        float s = 0, c = 0;
        synthSinCos(static_cast<float>(x), s, c);
        EXPECT_NEAR(s, std::sin(static_cast<float>(x)), 2e-7 * (1 + std::fabs(x))) << x;
        EXPECT_NEAR(c, std::cos(static_cast<float>(x)), 2e-7 * (1 + std::fabs(x))) << x;
    }
    float s = 0, c = 0;
    synthSinCos(std::numeric_limits<float>::infinity(), s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    // Phases too large for the quadrant count's integer (a phase scaled by a huge factor): a
    // sine and cosine of the reduced angle, no overflow.
    for (float x : {1e19f, -1e19f, 3e30f, -std::numeric_limits<float>::max()}) {
        synthSinCos(x, s, c);
        const double r = std::remainder(static_cast<double>(x), 2.0 * M_PI);
        EXPECT_NEAR(s, std::sin(r), 1e-5) << x;
        EXPECT_NEAR(c, std::cos(r), 1e-5) << x;
    }
    SynthLockRig r;
    SynthFrame& f = *r.f;
    std::vector<float> phase(9);
    for (bool centre : {false, true}) {
        for (int k = 0; k < 9; ++k) {
            phase[static_cast<std::size_t>(k)] = 0.7f * k - 2.0f;
            f.mAmp[k] = k == 0 ? -0.5f : (k == 4 ? -1.0f : 0.3f * k);
        }
        f.amppha_to_carpac(phase.data(), 9, 13, centre);
        const std::vector<float> scalar(f.mBD.data(), f.mBD.data() + 16);
        for (int k = 0; k < 9; ++k) f.mAmp[k] = k == 0 ? -0.5f : (k == 4 ? -1.0f : 0.3f * k);
        f.vec_amppha_to_carpac(phase.data(), 9, 13, centre);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(f.mBD[i], scalar[static_cast<std::size_t>(i)], 2e-6) << i;
    }
}

namespace {

std::uint32_t floatBits(float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Amplitudes and phases of 33 bins (eight blocks of four and the Nyquist bin): ordinary values
// beside the ones the lanes must pass on exactly (signed zeros, negative and NaN amplitudes,
// phases too large for the lanes' integer conversion, non-finite phases).
void fourLaneInputs(std::vector<float>& amp, std::vector<float>& phase) {
    const int n = 33;
    amp.assign(n, 0.0f);
    phase.assign(n, 0.0f);
    for (int k = 0; k < n; ++k) {
        amp[static_cast<std::size_t>(k)] = 0.25f + 0.1f * k;
        phase[static_cast<std::size_t>(k)] = 0.37f * k * k - 40.0f;
    }
    amp[0] = -0.75f;  // the DC turns by pi
    amp[3] = -1.0f;
    amp[5] = -0.0f;
    amp[6] = std::numeric_limits<float>::quiet_NaN();
    phase[7] = -0.0f;
    phase[9] = 3.0e9f;  // beyond the lanes: the block goes through synthSinCos
    phase[14] = std::numeric_limits<float>::infinity();
    phase[19] = -5.0e20f;
    phase[22] = 1.0e-30f;
    phase[26] = -7.8539815f;  // near a quadrant edge
}

}  // namespace

TEST(SynthesisConversion, FourLaneConversionIsTheOneBinDefinitionInEveryLane) {
    // Bin k = 4j + l takes lane l's offset, (0, e, 2e, 3e) reduced below 2 pi and then 4e more
    // per block (reduced likewise), and synthSinCos of its phase less that offset.
    SynthLockRig r;
    const int n = 33, winSize = 61;
    SynthFrame f(r.s.get(), winSize, 64, 64, 48000.0);
    std::vector<float> amp, phase;
    fourLaneInputs(amp, phase);
    for (bool centre : {false, true}) {
        for (int k = 0; k < n; ++k) f.mAmp[k] = amp[static_cast<std::size_t>(k)];
        f.vec_amppha_to_carpac(phase.data(), n, winSize, centre);
        const float e = centre ? static_cast<float>((winSize - 1) * M_PI / (2.0 * n - 2.0)) : 0.0f;
        float step = 4 * e;
        while (step >= 6.2831855f) step -= 6.2831855f;
        float offset[4] = {0, e, 2 * e, 3 * e};
        for (float& o : offset)
            while (o >= 6.2831855f) o -= 6.2831855f;
        for (int k = 0; k < n - 1; ++k) {
            float a = amp[static_cast<std::size_t>(k)], ph = phase[static_cast<std::size_t>(k)];
            if (k == 0 && a < 0) {
                a = -a;
                ph += 3.14159265f;
            } else if (k > 0 && a <= 0) {
                a = 0;
            }
            float s = 0, c = 0;
            synthSinCos(ph - offset[k % 4], s, c);
            if (k > 0) {
                EXPECT_EQ(floatBits(f.mBD[2 * k]), floatBits(c * a)) << "bin " << k << " centre " << centre;
                EXPECT_EQ(floatBits(f.mBD[2 * k + 1]), floatBits(s * a)) << "bin " << k << " centre " << centre;
            } else {
                EXPECT_EQ(floatBits(f.mBD[0]), floatBits(c * a)) << "centre " << centre;
            }
            if (k % 4 == 3)
                for (float& o : offset) {
                    o += step;
                    if (o >= 6.2831855f) o -= 6.2831855f;
                }
        }
    }
}

TEST(SynthesisConversion, FourLaneFrequencyStepIsTheOneBinDefinitionInEveryLane) {
    // Bins 1 .. n - 2 advance to x - 2 pi round(x / (2 pi)) in single precision, x = phase +
    // frequency x 2 pi hop / rate, halves rounded away from zero.
    const int n = 33;
    DataFrame in(2 * n, AMPFREQ, true, FloatAllocator());
    in.fhead.mSampleRate = 48000.0;
    const double hop = 256.0;
    const float factor = static_cast<float>(2.0 * M_PI * hop / 48000.0);
    std::vector<float> freq(n), start(n);
    std::vector<float> amp, ignored;
    fourLaneInputs(amp, start);
    for (int k = 0; k < n; ++k) freq[static_cast<std::size_t>(k)] = 187.5f * k;
    // Phases whose quotient by 2 pi is a half exactly (frequency 0): the ties.
    int tie = 0;
    for (float q : {0.5f, -0.5f, 2.5f, -3.5f}) {
        float x = q / 0.15915494f;
        for (int i = 0; i < 64 && x * 0.15915494f != q; ++i) x = std::nextafter(x, x * 0.15915494f < q ? 1e9f : -1e9f);
        ASSERT_EQ(x * 0.15915494f, q);
        const std::size_t k = static_cast<std::size_t>(10 + 4 * tie++);
        start[k] = x;
        freq[k] = 0.0f;
    }
    start[27] = 5.0e7f;  // the quotient beyond 2^23: an integer already
    std::vector<float> phase = start;
    SynthFrame::vec_decodeFreq(in, freq.data(), n, phase, hop);
    for (int k = 1; k < n - 1; ++k) {
        const float x = start[static_cast<std::size_t>(k)] + freq[static_cast<std::size_t>(k)] * factor;
        const float want = x - 6.2831855f * std::round(x * 0.15915494f);
        EXPECT_EQ(floatBits(phase[static_cast<std::size_t>(k)]), floatBits(want)) << "bin " << k << " x " << x;
    }
}

TEST(SynthesisConversion, NearestIntegerOfTheWrapIsTheLibrarys) {
    // Halves on both sides of zero (ties to even), the edge of the exactly representable
    // fractions (2^23), signed zeros, tiny and huge values, infinities and NaN.
    std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f,
                                 8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f, 8388609.0f, 16777215.0f,
                                 1e-30f, -1e-30f, 3.0e38f, -3.0e38f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    for (float x = -40.0f; x <= 40.0f; x += 0.0371f) values.push_back(x);
    for (float v : values) {
        EXPECT_EQ(floatBits(synthNearestInteger(v)), floatBits(std::nearbyint(v))) << v;
        EXPECT_EQ(floatBits(synthWrap(v)), floatBits(v - 6.2831855f * std::nearbyint(v * 0.15915494f))) << v;
    }
    EXPECT_TRUE(std::isnan(synthNearestInteger(std::numeric_limits<float>::quiet_NaN())));
}
