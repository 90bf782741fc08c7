// Binaural panners of the older library: the ITD models and latency modes against their closed
// forms, the listener's position and yaw, the direct panner's HRTF rendering against a cascade
// computed here in double precision, its set loading, the ITD panner's delays and gains, and the
// IACC panner's coefficient rows and routing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "hrtf/VortaHrtf.h"
#include "pan/VortaBinauralPanners.h"
#include "pan/VortaPanningTypes.h"

namespace {

using legacy::Vorta::BinauralPanningDirect;
using legacy::Vorta::BinauralPanningIACC;
using legacy::Vorta::BinauralPanningITD;
using legacy::Vorta::HrtfPoint;
using legacy::Vorta::InterauralTimeDifference;
using legacy::zorvodsp::Point3;

Point3 BinauralAt(float x, float y, float z) { return Point3::Cartesian(x, y, z); }

// Stereo block helper: inputs and two outputs of n frames.
struct BinauralBlock {
    BinauralBlock(int sources, uint32_t frames)
        : n(frames), in(static_cast<size_t>(sources), std::vector<float>(frames, 0.0f)), out(2, std::vector<float>(frames, 0.0f)) {
        for (auto& c : in) inPtr.push_back(c.data());
        for (auto& c : out) outPtr.push_back(c.data());
    }
    uint32_t n;
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inPtr;
    std::vector<float*> outPtr;
};

TEST(LegacyBinauralItd, ModelsAndLatencyModes) {
    InterauralTimeDifference itd;
    const HrtfPoint none;
    struct Case {
        int model;
        Point3 at;
        double half;  // ms
    };
    const double pi = M_PI, a = 0.0875, k = 2.9137528;
    const Case cases[] = {
        {1, BinauralAt(1, 0, 0), (pi / 2 + 1) * a * k * 0.5},  // 0.3277 ms
        {1, BinauralAt(0, -1, 0), 0.0},
        {1, BinauralAt(-1, 0, 0), -(pi / 2 + 1) * a * k * 0.5},
        {0, BinauralAt(0.05f, 0, 0), 0.175 * k * 0.5},  // 0.2550 ms: the head radius bounds the distance
        {3, BinauralAt(0, 1, 0), 0.0},
        {3, BinauralAt(1, 0, 0), (1 + pi / 2) * a * k * 0.5},
        {4, BinauralAt(1, 0, 1), (pi / 2 + 1) * a * k * 0.5 * std::cos(pi / 4)},
        {6, BinauralAt(1, 0, 0), 0.0},
        // A source at the listener's position has the azimuth +90 degrees.
        {1, BinauralAt(0, 0, 0), (pi / 2 + 1) * a * k * 0.5},
    };
    for (const Case& c : cases) {
        itd.model = c.model;
        EXPECT_NEAR(itd.HalfDelay(c.at, 0.0f), c.half, 1e-5) << c.model;
    }
    EXPECT_NEAR((pi / 2 + 1) * a * k * 0.5, 0.3277, 1e-4);
    EXPECT_NEAR(0.175 * k * 0.5, 0.2550, 1e-4);

    // Model 5 far away tends to the straight-path difference, and equals model 0 within the head.
    itd.model = 5;
    EXPECT_NEAR(itd.HalfDelay(BinauralAt(100, 0, 0), 0.0f), (a + a * pi / 2) * k * 0.5, 1e-3);

    // Latency modes with the stored delay of model 2 (c = half of it) and models 7 and -1 as 2.
    HrtfPoint stored;
    float left = 0, right = 0;
    struct Latency {
        int model, mode;
        float delay, left, right;
    };
    const Latency latencies[] = {
        {2, 0, 0.0f, 1.0f, 1.0f},  {2, 0, 0.6f, 1.3f, 0.7f}, {7, 0, 3.0f, 3.0f, 0.0f}, {-1, 1, 0.6f, 0.6f, 0.0f},
        {2, 1, -0.6f, 0.0f, 0.6f}, {2, 2, 0.6f, 0.0f, 0.0f}, {6, 0, 0.6f, 1.0f, 1.0f}, {6, 1, 0.6f, 0.0f, 0.0f},
    };
    for (const Latency& c : latencies) {
        itd.model = c.model;
        itd.latencyMode = c.mode;
        stored.interauralDelay = c.delay;
        itd.ComputeDelays(BinauralAt(0, 1, 0), stored, left, right);
        EXPECT_NEAR(left, c.left, 1e-6f) << c.model << " " << c.mode << " " << c.delay;
        EXPECT_NEAR(right, c.right, 1e-6f) << c.model << " " << c.mode << " " << c.delay;
    }
    // Without a set, model 2 gives no delay at all.
    itd.model = 2;
    itd.latencyMode = 0;
    itd.ComputeDelaysFromSet(BinauralAt(1, 0, 0), nullptr, left, right);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
    // Positions that are not finite get no interaural delay.
    itd.model = 1;
    itd.ComputeDelays(BinauralAt(NAN, 1, 0), none, left, right);
    EXPECT_EQ(left, 1.0f);
    EXPECT_EQ(right, 1.0f);
}

TEST(LegacyBinauralPanning, ListenerAndOutputs) {
    BinauralPanningITD panner(1, 2);
    EXPECT_EQ(std::string(panner.GetOutputDescription(0).c_str()), "left");
    EXPECT_EQ(std::string(panner.GetOutputDescription(1).c_str()), "right");
    EXPECT_EQ(std::string(panner.GetOutputDescription(2).c_str()), "dumpout");
    EXPECT_EQ(std::string(panner.GetOutputDescription(-1).c_str()), "dumpout");
    EXPECT_EQ(panner.GetSourcePosition(0), BinauralAt(0, 1, 0));

    panner.SetListenerYaw(90.0f);
    panner.SetSourcePosition(0, BinauralAt(1, 0, 0), true, false);
    EXPECT_NEAR(panner.GetRelativePosition(0).x, 0.0f, 1e-6f);
    EXPECT_NEAR(panner.GetRelativePosition(0).y, 1.0f, 1e-6f);
    panner.SetListenerYaw(-90.0f);
    EXPECT_NEAR(panner.GetRelativePosition(0).y, -1.0f, 1e-6f);
    panner.SetListenerYaw(0.0f);
    panner.SetListenerPosition(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(panner.GetRelativePosition(0), BinauralAt(0, 0, 0));
    // The stored position is kept; only the relative one moves.
    EXPECT_EQ(panner.GetSourcePosition(0), BinauralAt(1, 0, 0));
}

TEST(LegacyBinauralItdPanner, DelaysAndGains) {
    BinauralPanningITD panner(3, 2);
    struct Case {
        Point3 at;
        float left, right, gainLeft, gainRight;
    };
    const Case cases[] = {
        {BinauralAt(1, 0, 0), 1.35f, 0.65f, 0.35710678f, 1.05710678f},
        {BinauralAt(0.5f, 0, 0), 1.175f, 0.825f, 0.53210678f, 0.88210678f},
        {BinauralAt(0, 1, 0), 1.0f, 1.0f, 0.70710678f, 0.70710678f},
        {BinauralAt(-3, 0, 0), 0.65f, 1.35f, 1.05710678f, 0.35710678f},
    };
    for (const Case& c : cases) {
        panner.SetSourcePosition(1, c.at, true, false);
        EXPECT_NEAR(panner.GetDelay(1, 0).GetDelayRamp().GetTarget(), c.left * 44.1f, 1e-3f);
        EXPECT_NEAR(panner.GetDelay(1, 1).GetDelayRamp().GetTarget(), c.right * 44.1f, 1e-3f);
        EXPECT_NEAR(panner.GetGain(1, 0).GetValue(), c.gainLeft, 1e-6f);
        EXPECT_NEAR(panner.GetGain(1, 1).GetValue(), c.gainRight, 1e-6f);
    }
    // Until its position is set a source is silent.
    EXPECT_EQ(panner.GetGain(0, 0).GetValue(), 0.0f);

    // One source whose input is inactive renders zeros.
    BinauralPanningITD single(1, 2);
    single.Prepare(44100.0f, 64, true);
    single.SetSourcePosition(0, BinauralAt(1, 0, 0), true, false);
    BinauralBlock block(1, 64);
    std::fill(block.in[0].begin(), block.in[0].end(), 1.0f);
    const int16_t flags[3] = {0, 1, 1};
    single.SetConnections(flags);
    single.Perform(block.outPtr.data(), block.inPtr.data(), 64, 0, 0, 0);
    for (const auto& channel : block.out)
        for (float v : channel) EXPECT_EQ(v, 0.0f);
}

TEST(LegacyBinauralIaccPanner, CoefficientRowsAndRouting) {
    // Exact table rows; 50 kHz takes the 44.1 kHz row.
    EXPECT_EQ(BinauralPanningIACC::MidCoefficients(48000.0f)[0], 0.501155674f);
    EXPECT_EQ(BinauralPanningIACC::SideCoefficients(48000.0f)[8], 0.964348376f);
    EXPECT_EQ(BinauralPanningIACC::MidCoefficients(22050.0f)[4], 0.884235024f);
    EXPECT_EQ(BinauralPanningIACC::SideCoefficients(384000.0f)[0], 0.499699056f);
    EXPECT_EQ(BinauralPanningIACC::MidCoefficients(50000.0f), BinauralPanningIACC::MidCoefficients(44100.0f));
    EXPECT_EQ(BinauralPanningIACC::MidCoefficients(44100.0f)[1], -1.933375f);

    // Four sources: 0 and 2 to the left channel, 1 and 3 to the right. With only source 2 (or
    // 3) carrying a signal the output is (mid + side, mid - side) of a one-sided pair, which is
    // the same as source 0 (or 1) alone.
    const auto render = [](int source, bool deactivateTwo) {
        BinauralPanningIACC panner(4, 2);
        panner.Prepare(48000.0f, 64, true);
        BinauralBlock block(4, 64);
        if (deactivateTwo) {
            // Activity is taken at the start of a host block: source 2 becomes inactive.
            const int16_t flags[6] = {1, 1, 0, 1, 1, 1};
            panner.SetConnections(flags);
            panner.Perform(block.outPtr.data(), block.inPtr.data(), 64, 0, 0, 0);
        }
        std::vector<float> out;
        for (int b = 0; b < 4; ++b) {
            for (auto& c : block.in) std::fill(c.begin(), c.end(), 0.0f);
            block.in[static_cast<size_t>(source)][0] = b == 0 ? 1.0f : 0.0f;
            panner.ProcessAdding(block.outPtr.data(), block.inPtr.data(), 64);
            for (int ear = 0; ear < 2; ++ear) {
                out.insert(out.end(), block.out[static_cast<size_t>(ear)].begin(), block.out[static_cast<size_t>(ear)].end());
                std::fill(block.out[static_cast<size_t>(ear)].begin(), block.out[static_cast<size_t>(ear)].end(), 0.0f);
            }
        }
        return out;
    };
    const std::vector<float> zero = render(0, false), two = render(2, false);
    const std::vector<float> one = render(1, false), three = render(3, false);
    EXPECT_EQ(zero, two);
    EXPECT_EQ(one, three);
    EXPECT_NE(zero, one);
    double energy = 0.0;
    for (float v : zero) energy += double(v) * v;
    EXPECT_GT(energy, 0.1);
    // An inactive source 2 is left out; an inactive source 0 is still read.
    // (The cascades' anti-denormal offset leaves traces far below any signal.)
    for (float v : render(2, true)) EXPECT_NEAR(v, 0.0f, 1e-12f);

    // An unconnected input silences the panner.
    BinauralPanningIACC panner(2, 2);
    panner.Prepare(44100.0f, 64, true);
    BinauralBlock block(2, 64);
    block.in[0][0] = 1.0f;
    const int16_t flags[4] = {1, 0, 1, 1};
    panner.SetConnections(flags);
    panner.Process(block.outPtr.data(), block.inPtr.data(), 64);
    for (const auto& channel : block.out)
        for (float v : channel) EXPECT_EQ(v, 0.0f);

    // One source: the second input reads as silence.
    BinauralPanningIACC single(1, 2);
    single.Prepare(44100.0f, 64, true);
    BinauralBlock alone(1, 64);
    alone.in[0][0] = 1.0f;
    single.Process(alone.outPtr.data(), alone.inPtr.data(), 64);
    for (const auto& channel : alone.out)
        for (float v : channel) EXPECT_TRUE(std::isfinite(v));
}

// The cascade (gain, then b1 b2 a1 a2 per cell) applied in double precision.
std::vector<double> BinauralCascadeReference(const float* c, int cells, const std::vector<double>& x) {
    std::vector<double> y(x.size());
    for (size_t k = 0; k < x.size(); ++k) y[k] = c[0] * x[k];
    for (int s = 0; s < cells; ++s) {
        const float* cell = c + 1 + 4 * s;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = v + cell[0] * x1 + cell[1] * x2 - cell[2] * y1 - cell[3] * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

TEST(LegacyBinauralDirectPanner, RendersTheNearestPointsFilters) {
    BinauralPanningDirect panner(1, 2);
    panner.Prepare(44100.0f, 64, true);
    // Latency mode 2: no delays, so each ear is its cascade alone, times 1/sqrt(2).
    panner.SetItdLatencyMode(2);
    panner.SetSourcePosition(0, Point3(-5.0f, 0.0f, 3.0f), true, false);
    ASSERT_EQ(panner.GetPointIndex(0), 261);
    const HrtfPoint& point = panner.GetHrtf().GetPoints()[261];
    BinauralBlock block(1, 64);
    std::vector<double> impulse(256, 0.0);
    impulse[0] = 1.0;
    std::vector<float> left, right;
    for (int b = 0; b < 4; ++b) {
        std::fill(block.in[0].begin(), block.in[0].end(), 0.0f);
        if (b == 0) block.in[0][0] = 1.0f;
        panner.Process(block.outPtr.data(), block.inPtr.data(), 64);
        left.insert(left.end(), block.out[0].begin(), block.out[0].end());
        right.insert(right.end(), block.out[1].begin(), block.out[1].end());
    }
    const std::vector<double> wantLeft = BinauralCascadeReference(point.GetLeftCoefficients(), 6, impulse);
    const std::vector<double> wantRight = BinauralCascadeReference(point.GetRightCoefficients(), 6, impulse);
    for (size_t k = 0; k < 256; ++k) {
        EXPECT_NEAR(left[k], wantLeft[k] * M_SQRT1_2, 1e-5) << k;
        EXPECT_NEAR(right[k], wantRight[k] * M_SQRT1_2, 1e-5) << k;
    }

    // ProcessAdding adds the unscaled rendering.
    panner.Reset();
    BinauralBlock adding(1, 64);
    adding.in[0][0] = 1.0f;
    panner.ProcessAdding(adding.outPtr.data(), adding.inPtr.data(), 64);
    EXPECT_NEAR(adding.out[0][0], wantLeft[0], 1e-6);

    // A second position within the same measured direction keeps the voice's filters; a listener
    // change recomputes it (force).
    const int settled = panner.GetFilter(0, 0).GetCascade().GetFadeState();
    panner.SetSourcePosition(0, Point3(-5.5f, 0.0f, 2.0f), false, false);
    panner.Process(block.outPtr.data(), block.inPtr.data(), 64);
    EXPECT_EQ(panner.GetFilter(0, 0).GetCascade().GetFadeState(), settled);
    EXPECT_EQ(panner.GetPointIndex(0), 261);
    panner.SetListenerPosition(0.0f, 0.0f, 0.0f);
    panner.Process(block.outPtr.data(), block.inPtr.data(), 64);
    EXPECT_NE(panner.GetFilter(0, 0).GetCascade().GetFadeState(), settled);
    EXPECT_EQ(panner.GetPointIndex(0), 261);
}

TEST(LegacyBinauralDirectPanner, DelaysFromTheStoredItd) {
    BinauralPanningDirect panner(2, 2);
    panner.Prepare(44100.0f, 64, true);
    panner.SetSourcePosition(1, BinauralAt(1, 0, 0), true, false);
    const int index = panner.GetPointIndex(1);
    const float stored = panner.GetHrtf().GetPoints()[static_cast<size_t>(index)].interauralDelay;
    EXPECT_GT(stored, 0.3f);  // on the right: the left ear is later
    const float c = 0.5f * stored;
    EXPECT_NEAR(panner.GetFilter(1, 0).GetDelay().GetDelayRamp().GetTarget(), (1.0f + c) * 44.1f, 1e-3f);
    EXPECT_NEAR(panner.GetFilter(1, 1).GetDelay().GetDelayRamp().GetTarget(), (1.0f - c) * 44.1f, 1e-3f);
}

TEST(LegacyBinauralDirectPanner, LoadsTheBuiltInSetAndKeepsItsSetOnFailure) {
    BinauralPanningDirect panner(1, 2);
    // A name no reader takes throws and keeps the set in use.
    EXPECT_THROW(panner.LoadHrtfFromFile("/nowhere/x.wav"), legacy::zorvodsp::Exception);
    EXPECT_EQ(panner.GetHrtf().GetNumPoints(), 710);
    EXPECT_EQ(panner.GetFilterLength(), 25);
    // The built-in set loads and keeps biquad filtering.
    EXPECT_TRUE(panner.LoadHrtfFromFile("kemar"));
    EXPECT_EQ(panner.GetFilteringMode(), 1);
    EXPECT_EQ(panner.GetFilter(0, 0).GetCascade().GetNumCells(), 6);
    ASSERT_NE(panner.GetHrtfInfo(), nullptr);
    EXPECT_EQ(panner.GetHrtfInfo()->subject, "KEMAR");
    std::vector<std::string> lines;
    panner.PrintInfos(lines);
    EXPECT_EQ(lines.size(), 15u);
}

}  // namespace
