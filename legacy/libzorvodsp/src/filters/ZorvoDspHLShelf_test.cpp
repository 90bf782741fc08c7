/*
 * Measures a filter with low, mid and high gains split at two crossovers and compares it with
 * results found another way. MeasuredDb drives the real filter with a sine and reads the settled
 * peak, while ClosedFormDb computes the same figure without running it, so an error in the design
 * or the recursion shows as a gap between the two. Further tests pin down how parameters are
 * ordered, bounded or kept, when the filter memory survives, and that the paired loop matches
 * separate filters bit for bit.
 */
#include "filters/ZorvoDspHLShelf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace legacy::zorvodsp {
namespace {

// Steady-state gain in dB of a sine at f Hz (peak of the last 4096 of 16384 samples).
double MeasuredDb(HLShelf& shelf, double f, double fs = 44100.0) {
    // Clearing the memory keeps readings independent, so one shelf can be measured at several
    // frequencies in turn.
    shelf.Reset();
    std::vector<float> x(16384), y(16384);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(std::sin(2 * M_PI * f * static_cast<double>(i) / fs));
    shelf.ProcessMono(y.data(), x.data(), static_cast<uint32_t>(x.size()));
    double peak = 0;
    // The first 12288 samples let the transient die away. The 4096 left span about 1.9 periods at
    // 20 Hz (2205 samples each), so even the lowest tone tested shows a full crest.
    for (size_t i = 12288; i < y.size(); ++i) peak = std::max(peak, std::fabs(static_cast<double>(y[i])));
    return 20 * std::log10(peak);
}

// The two prewarped analogue sections (s + Yi)/(s + Xi), s = j tan(pi f / fs), evaluated in double:
// the bilinear transform maps them exactly onto the digital response.
double ClosedFormDb(double low, double mid, double high, double f1, double f2, double f, double fs = 44100.0) {
    const double w = std::tan(M_PI * f / fs);
    auto section = [w](double g, double fc) {
        // Placing x and y at the crossover divided and multiplied by sqrt(g) gives a gain of g at
        // DC, 1 far above, and exactly sqrt(g) at fc, which is half the step in dB.
        const double x = std::tan(M_PI * fc / 44100.0) / std::sqrt(g), y = x * g;
        return std::sqrt((w * w + y * y) / (w * w + x * x));
    };
    // Each section carries only the step between neighbouring regions, on top of the high gain. At
    // DC g1 * g2 * g3 leaves low, between the crossovers g2 * g3 leaves mid, and above both g3
    // leaves high.
    const double g1 = std::pow(10, (low - mid) / 20), g2 = std::pow(10, (mid - high) / 20), g3 = std::pow(10, high / 20);
    return 20 * std::log10(g3 * section(g1, f1) * section(g2, f2));
}

TEST(LegacyHLShelf, FlatAndGainOnly) {
    HLShelf shelf;
    EXPECT_TRUE(shelf.IsFlat());
    std::vector<float> x(64), y(64);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i) - 20.0f;
    shelf.ProcessMono(y.data(), x.data(), 64);
    EXPECT_EQ(y, x);
    shelf.SetParameters(-6.0f, 0.0f, 0.0f, 0.0f, 250.0f, 4000.0f);
    shelf.ProcessMono(y.data(), x.data(), 64);
    EXPECT_NEAR(shelf.GetLinearGain(), 0.501187f, 1e-6f);
    // Exact equality holds only if the gain-only path is a single float multiplication per sample.
    for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(y[i], x[i] * shelf.GetLinearGain());
    std::vector<float> state;
    shelf.GetState(state);
    // The memory must follow the signal even when the output is just a scaled copy, so that a
    // later shelf starts from real history. Here the last inputs are 43 and 42, and the last
    // output is 43 * 0.501187, about 21.55.
    EXPECT_EQ(state[0], x[63]);
    EXPECT_EQ(state[1], x[62]);
    EXPECT_EQ(state[2], y[63]);
    EXPECT_EQ(shelf.GetNumCoefficients(), 6);
    shelf.SetOrder(12);
    EXPECT_EQ(shelf.GetOrder(), 2);
}

TEST(LegacyHLShelf, LowShelfResponse) {
    HLShelf shelf;
    shelf.SetParameters(0.0f, 6.0f, 0.0f, 0.0f, 250.0f, 4000.0f);
    EXPECT_FALSE(shelf.IsFlat());
    EXPECT_TRUE(shelf.CheckStability());
    EXPECT_NEAR(MeasuredDb(shelf, 20.0), 6.0, 0.1);
    EXPECT_NEAR(MeasuredDb(shelf, 250.0), 3.0, 0.1);  // geometric mean at the crossover
    for (double f : {60.0, 500.0, 1000.0, 3000.0, 10000.0})
        EXPECT_NEAR(MeasuredDb(shelf, f), ClosedFormDb(6, 0, 0, 250, 4000, f), 0.02) << f;
    EXPECT_NEAR(MeasuredDb(shelf, 15000.0), 0.0, 0.05);
    // With low and mid equal, the first section is unity and only the second shapes the sound. At
    // 4000 Hz it gives half of the step, so about -6 dB is expected there.
    shelf.SetParameters(0.0f, 0.0f, 0.0f, -12.0f, 250.0f, 4000.0f);
    EXPECT_NEAR(MeasuredDb(shelf, 20000.0), -12.0, 0.3);
    EXPECT_NEAR(MeasuredDb(shelf, 4000.0), ClosedFormDb(0, 0, -12, 250, 4000, 4000.0), 0.02);
}

TEST(LegacyHLShelf, CrossoverRulesAndHostileValues) {
    HLShelf shelf;
    // Crossovers given in descending order come back swapped, so the lower one is stored first.
    shelf.SetParameters(0.0f, 3.0f, 0.0f, 0.0f, 5000.0f, 1000.0f);
    std::vector<float> p(6);
    shelf.GetCoefficients(p);
    EXPECT_EQ(p[4], 1000.0f);
    EXPECT_EQ(p[5], 5000.0f);
    // Out-of-range crossovers are clamped to 0 and to half of the 44100 Hz rate.
    shelf.SetParameters(0.0f, 3.0f, 0.0f, 0.0f, -10.0f, 1e9f);
    shelf.GetCoefficients(p);
    EXPECT_EQ(p[4], 0.0f);
    EXPECT_EQ(p[5], 22050.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    shelf.SetParameters(nan, inf, -inf, nan, nan, inf);  // every value kept
    shelf.GetCoefficients(p);
    EXPECT_EQ(p[1], 3.0f);
    EXPECT_TRUE(shelf.CheckStability());
    // A constant input is the hardest case for a crossover at 0 Hz, since a pole drifting onto or
    // past the unit circle would make the sum grow without end.
    std::vector<float> x(2048, 1.0f), y(2048);
    shelf.ProcessMono(y.data(), x.data(), 2048);
    for (float v : y) EXPECT_TRUE(std::isfinite(v));

    // Same rate keeps the state; another rate redesigns and clears it.
    shelf.Prepare(44100.0f, 64, true);
    // One block of ones leaves non-zero memory behind; without it the comparison after the
    // unchanged rate would prove nothing.
    shelf.ProcessMono(y.data(), x.data(), 64);
    std::vector<float> state;
    shelf.SetSamplerate(44100.0f);
    shelf.GetState(state);
    EXPECT_NE(state[0], 0.0f);
    shelf.SetSamplerate(48000.0f);
    shelf.GetState(state);
    EXPECT_EQ(state, std::vector<float>(4, 0.0f));
    HLShelf other;
    other.CopyParameters(shelf);
    other.GetCoefficients(p);
    // Half the rate is now 24000, yet 22050 stands: a new rate redesigns from the stored
    // parameters without altering them.
    EXPECT_EQ(p[5], 22050.0f);
}

TEST(LegacyHLShelf, PairOfFiltersInOneLoopIsBitExact) {
    // Two designs (or a flat one) run together give exactly what each gives alone, block after
    // block, memory and output gain included.
    struct Pair {
        float a[6], b[6];
    };
    // Values run as output gain, low, mid and high gain in dB, then the two crossovers. The second
    // pair has a gain-only first filter, and in the third the first filter has three equal gains,
    // so it is level at 3 dB.
    const Pair pairs[] = {{{0, 6, 0, -4, 250, 4000}, {-3, -9, 2, 5, 120, 9000}},
                          {{6, 0, 0, 0, 250, 4000}, {0, 12, -12, 3, 40, 18000}},
                          {{0, 3, 3, 3, 1000, 2000}, {0, 3, 0, 0, 500, 600}}};
    std::vector<float> x(700);
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.37f * static_cast<float>(i)) + 0.25f * std::cos(2.9f * i);
    for (const Pair& p : pairs) {
        HLShelf a, b, aloneA, aloneB;
        for (HLShelf* f : {&a, &b, &aloneA, &aloneB}) f->SetSamplerate(48000.0f);
        a.SetCoefficients(p.a);
        aloneA.SetCoefficients(p.a);
        b.SetCoefficients(p.b);
        aloneB.SetCoefficients(p.b);
        std::vector<float> ya(x.size()), yb(x.size()), wa(x.size()), wb(x.size());
        // Block lengths run 1, 3, 7, 15 up to 255, then the last 198 samples, so odd sizes and
        // single samples are covered. start must advance by the old n before n grows.
        for (uint32_t start = 0, n = 1; start < x.size(); start += n, n = n * 2 + 1) {
            n = std::min<uint32_t>(n, static_cast<uint32_t>(x.size()) - start);
            HLShelf::ProcessPair(a, ya.data() + start, b, yb.data() + start, x.data() + start, n);
            aloneA.ProcessMono(wa.data() + start, x.data() + start, n);
            aloneB.ProcessMono(wb.data() + start, x.data() + start, n);
        }
        EXPECT_EQ(ya, wa);
        EXPECT_EQ(yb, wb);
    }
}

}  // namespace
}  // namespace legacy::zorvodsp
