// Shape-delay estimation and the reference phases of shape invariance, on frames built here.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "synthesis/synthese.h"

namespace {

constexpr double kShapeTestRate = 48000.0;

// A synthesis module with shape invariance behind an analysis frame (FFT N, window W).
struct ShapeRig {
    Globals g{0, nullptr};
    DataFrameAna in;
    std::unique_ptr<Module_Synthese> s;
    int W, N;
    ShapeRig(int w, int n, int method) : in(n + 2, AMPFREQPS, FloatAllocator()), W(w), N(n) {
        BPF& bp = g.breakPoints[BP_WINDOW1];
        bp.clear();
        bp.push_back(0.0, W / kShapeTestRate);
        g.analysis1.fftSize = N;
        g.channelCount = 1;
        g.params.shape = 1;
        g.params.shOvMod = method;
        in.fhead.mSampleRate = kShapeTestRate;
        in.fhead.mWindowLength = W;
        s.reset(static_cast<Module_Synthese*>(new_synthetiseur(&g, 0)));
        s->connect(&in);
        s->mCurrentInput = &in;
    }
};

// The centre-referenced spectrum (N/2 + 1 bins) of partials h f0 sqrt(1 + 0.05 h^2) (amplitude
// 1/h; inharmonic, so that no shift but 0 aligns them) seen by a Hann window of W samples whose
// centre lies at time t (samples), by a direct DFT.
std::vector<zorevi::cplx<float>> shapeTestSpectrum(double f0, int harmonics, double t, int W, int N) {
    std::vector<zorevi::cplx<float>> X(static_cast<std::size_t>(N / 2 + 1));
    const double mid = (W - 1) / 2.0;
    std::vector<double> xw(static_cast<std::size_t>(W));
    for (int m = 0; m < W; ++m) {
        double x = 0;
        for (int h = 1; h <= harmonics; ++h)
            x += std::cos(2 * M_PI * f0 * h * std::sqrt(1 + 0.05 * h * h) * (t + m - mid) / kShapeTestRate) / h;
        xw[static_cast<std::size_t>(m)] = (0.5 - 0.5 * std::cos(2 * M_PI * m / (W - 1))) * x;
    }
    for (int k = 0; k <= N / 2; ++k) {
        std::complex<double> sum;
        for (int m = 0; m < W; ++m) sum += xw[static_cast<std::size_t>(m)] * std::polar(1.0, -2 * M_PI * k * (m - mid) / N);
        X[static_cast<std::size_t>(k)] = zorevi::cplx<float>(static_cast<float>(sum.real()), static_cast<float>(sum.imag()));
    }
    return X;
}

// The rig's current frame: twelve partials of 187.5 Hz at time 0, the voiced region reaching
// past them, the previous frame's amplitudes flat. Returns the frame's spectrum.
std::vector<zorevi::cplx<float>> setTwelvePartialFrame(ShapeRig& r) {
    const std::vector<zorevi::cplx<float>> current = shapeTestSpectrum(187.5, 12, 0.0, 1024, 1024);
    r.in.mvOriCplx.assign(current.begin(), current.end());
    r.in.mOriCplxRefPos = 1;
    r.in.fhead.mVUF = 187.5 * 12 * 2.9;
    r.s->mShapePrevAmp.assign(200, 1.0f);
    return current;
}

}  // namespace

TEST(ShapeInvariance, CrossCorrelationFindsTheShift) {
    // Method 2 without transposition: the previous sinusoidal spectrum (the same tone 3 samples
    // later) against the current one. The cross-correlation peaks 3 samples away from
    // the nominal delay, whatever the nominal delay.
    ShapeRig r(1024, 1024, 2);
    const std::vector<zorevi::cplx<float>> current = shapeTestSpectrum(187.5, 12, 0.0, 1024, 1024);
    const std::vector<zorevi::cplx<float>> previous = shapeTestSpectrum(187.5, 12, 3.0, 1024, 1024);
    r.in.mvOriCplx.assign(current.begin(), current.end());
    r.in.mOriCplxRefPos = 1;
    r.in.fhead.mVUF = 187.5 * 12 * 2.9;  // the voiced region holds the 12 partials
    r.in.fhead.mDisplacement = 256;
    for (double nominal : {0.0, 100.0}) {
        SCOPED_TRACE(nominal);
        const int b = r.s->getLastSinBin(r.in, true);
        r.s->mShapePrevSinSpec.assign(previous.begin(), previous.begin() + b + 1);
        r.s->mShapeDelayInfo = ShapeDelayInfo();
        EXPECT_TRUE(r.s->getShapeInvDelay(0, nominal, false, 0, 1.0, 1.0, true));
        EXPECT_NEAR(r.s->mShapeDelayInfo.delay, nominal + 3.0, 0.1);
        EXPECT_FALSE(r.s->mShapeDelayInfo.noShape);
        // Estimating twice for one frame is refused.
        EXPECT_THROW(r.s->getShapeInvDelay(0, nominal, false, 0, 1.0, 1.0, true), tmx_2_99_122::InternalError);
    }
    // No voiced region: nothing to estimate, the nominal delay stays.
    r.in.fhead.mVUF = 0;
    r.s->mShapeDelayInfo = ShapeDelayInfo();
    EXPECT_FALSE(r.s->getShapeInvDelay(0, 50.0, false, 0, 1.0, 1.0, true));
    EXPECT_TRUE(r.s->mShapeDelayInfo.noShape);
    EXPECT_EQ(r.s->mShapeDelayInfo.delay, 50.0);
}

TEST(ShapeInvariance, PhaseCoherenceWithoutComponentsKeepsTheNominalDelay) {
    // Method 1 (phase coherence): a frame without peaks in its voiced region, or a weight
    // threshold of 0, gives no component: the delay is not reliable and stays nominal.
    ShapeRig r(1024, 1024, 1);
    const std::vector<zorevi::cplx<float>> current = setTwelvePartialFrame(r);
    r.s->mShapeDelayInfo = ShapeDelayInfo();
    EXPECT_FALSE(r.s->getShapeInvDelay(0, 64.0, false, 0, 1.0, 1.0, true));
    EXPECT_EQ(r.s->mShapeDelayInfo.delay, 64.0);
    EXPECT_FALSE(r.s->mShapeDelayInfo.twoDelays);
    // The amplitudes of the voiced region were refreshed.
    const int b = r.s->getLastSinBin(r.in, true);
    ASSERT_EQ(static_cast<int>(r.s->mShapeAmp.size()), b + 1);
    EXPECT_FLOAT_EQ(r.s->mShapeAmp[4], std::abs(current[4]));
}

TEST(ShapeInvariance, ReferencePhasesAndTheirUpdate) {
    // A reliable delay: the reference phases are the analysis phases advanced by the delay at the
    // bin frequencies; after synthesis they become the phases of the kept spectrum.
    ShapeRig r(1024, 1024, 2);
    const std::vector<zorevi::cplx<float>> current = shapeTestSpectrum(187.5, 12, 0.0, 1024, 1024);
    r.in.mvOriCplx.assign(current.begin(), current.end());
    r.in.mOriCplxRefPos = 1;
    r.in.fhead.mVUF = 187.5 * 12 * 2.9;
    r.in.fhead.mDisplacement = 256;
    r.in.resize(1024 + 2, false);
    for (int k = 0; k <= 512; ++k) {
        r.in.mAmp[k] = std::abs(current[static_cast<std::size_t>(k)]);
        r.in.mPha[k] = std::arg(current[static_cast<std::size_t>(k)]);
        r.in.mFre[k] = static_cast<float>(k * kShapeTestRate / 1024);
    }
    r.in.mFre[4] = 187.5f * 1.02f;
    const int b = r.s->getLastSinBin(r.in, true);
    r.s->mShapePrevSinSpec.assign(current.begin(), current.begin() + b + 1);
    r.s->mShapeDelayInfo = ShapeDelayInfo();
    const double delay = r.s->prepareShapeInvariant(0, 0.0, false, 0, 1.0, 1.0);
    EXPECT_TRUE(r.s->mShapeDelayInfo.valid);
    EXPECT_NEAR(delay, 0.0, 0.1);
    ASSERT_EQ(r.s->mShapeRefPhase.size(), 513u);
    for (int k : {4, 9, 30}) {
        const double expected = std::arg(current[static_cast<std::size_t>(k)]) + 2 * M_PI * r.in.mFre[k] * delay / kShapeTestRate;
        EXPECT_NEAR(std::remainder(r.s->mShapeRefPhase[static_cast<std::size_t>(k)] - expected, 2 * M_PI), 0.0, 1e-4) << k;
    }
    EXPECT_EQ(r.s->mShapeLastBin, b);
    ASSERT_EQ(static_cast<int>(r.s->mShapePrevSinSpec.size()), b + 1);
    for (float& p : r.s->mShapeRefPhase) p = 0.5f;
    r.s->updateLastSinPhase();
    EXPECT_EQ(r.s->mShapePrevSinSpec[0], zorevi::cplx<float>());
    EXPECT_NEAR(std::arg(r.s->mShapePrevSinSpec[8]), 0.5, 1e-6);
    EXPECT_NEAR(std::abs(r.s->mShapePrevSinSpec[8]), std::abs(current[8]), 1e-3 * std::abs(current[8]));
}

TEST(ShapeInvariance, TransientBinsMoveByALinearPhase) {
    std::vector<float> phase(8, 0.25f);
    zorevi::Container::VectorSlice<float> slice(phase.data(), 8, 1);
    zorevi::Container::ZorEVIVector<zorevi::BoolEl> mask(8);
    mask[2] = true;
    mask[5] = true;
    zorevi::Container::ZorEVIVector<std::int32_t> offsets(8, 0);
    offsets[5] = 1;
    moveTransients(slice, mask, offsets, 0.1f, 2.0f);
    EXPECT_FLOAT_EQ(phase[1], 0.25f);
    EXPECT_NEAR(phase[2], 0.25 - 0.1 * 2 * 2, 1e-6);
    EXPECT_NEAR(phase[5], 0.25 - 0.1 * 2 * 6, 1e-6);
    // Wrapped into [-pi, pi].
    moveTransients(slice, mask, zorevi::Container::ZorEVIVector<std::int32_t>(), 1.0f, 10.0f);
    EXPECT_LE(std::fabs(phase[5]), M_PI);
}

TEST(ShapeInvariance, TransientWithoutAReliableDelayReadsItsRecord) {
    // A transient frame without a reliable delay (phase coherence, no peak in the voiced region)
    // reads the record that the analysis's hand-over wrote into its header (kind 1: start, end,
    // strength, largest amplitude): a strength above 0.9 restarts every bin, a weaker one keeps
    // the frame's transient bins; a frame without the record is refused.
    struct Case {
        int kind;
        std::vector<float> record;
        bool allBins;
        bool refused;
    } cases[] = {
        {1, {-0.001f, 0.002f, 1.0f, 0.5f}, true, false},
        {1, {-0.001f, 0.002f, 0.9f, 0.5f}, false, false},
        {1, {-0.001f, 0.002f, 0.0f, 0.0f}, false, false},
        {1, {-0.001f, 0.002f, 1.0f}, false, true},
        {1, {}, false, true},
        {3, {0.1f, 0.2f, 1.0f, 0.5f}, false, true},  // cepstral coefficients, no transient record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.record.size() << " values");
        ShapeRig r(1024, 1024, 1);
        setTwelvePartialFrame(r);
        r.in.mTransMask.assign(513, false);
        r.in.mTransMask[7] = true;
        r.in.fhead.mEnvCoefKind = c.kind;
        r.in.fhead.mvEnvCoefs.assign(c.record.begin(), c.record.end());
        r.s->mShapeDelayInfo = ShapeDelayInfo();
        if (c.refused) {
            EXPECT_THROW(r.s->prepareShapeInvariant(0, 64.0, true, 0, 1.0, 1.0), tmx_2_99_122::InternalError);
            continue;
        }
        EXPECT_EQ(r.s->prepareShapeInvariant(0, 64.0, true, 0, 1.0, 1.0), 64.0);
        EXPECT_FALSE(r.s->mShapeDelayInfo.valid);
        EXPECT_FALSE(r.s->mShapeDelayInfo.noShape);
        int marked = 0;
        for (int k = 0; k < r.in.mTransMask.size(); ++k) marked += r.in.mTransMask[k] ? 1 : 0;
        EXPECT_EQ(marked, c.allBins ? 513 : 1);
        // A frame that is no transient needs no record.
        r.s->mShapeDelayInfo = ShapeDelayInfo();
        r.in.fhead.mvEnvCoefs.clear();
        EXPECT_NO_THROW(r.s->prepareShapeInvariant(0, 64.0, false, 0, 1.0, 1.0));
    }
}
