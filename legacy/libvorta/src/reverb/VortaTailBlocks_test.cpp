/*
 * Checks the building blocks of the reverberation one by one, mostly against values worked out by
 * hand, and in two shuffle cases by comparing energy before and after. Two helpers reduce a block
 * to numbers that are easy to compare: one frame out of a new shuffle, and the settled level of an
 * air absorption filter in dB. Some later checks lean on earlier ones in the same case, because
 * they keep changing one object, so the order of the calls is part of what is tested. The cases
 * that draw random numbers seed the generator first, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "math/ZorvoDspRandom.h"
#include "reverb/VortaAirAbsorption.h"
#include "reverb/VortaDelayDistribution.h"
#include "reverb/VortaEarly.h"
#include "reverb/VortaIIRFilter.h"
#include "reverb/VortaShuffle.h"

namespace legacy {
namespace Vorta {
namespace {

// Runs a single frame through a new Shuffle, with input and output in separate buffers; input
// needs at least n values, one for each channel.
std::vector<float> ShuffleOnce(int n, const std::vector<float>& input) {
    Shuffle shuffle(n);
    std::vector<std::vector<float>> in(static_cast<size_t>(n)), out(static_cast<size_t>(n), std::vector<float>(1));
    std::vector<const float*> ins;
    std::vector<float*> outs;
    for (int i = 0; i < n; ++i) {
        // The assignment may allocate, so the pointer is taken after it; the outer vectors already
        // have their final size and do not move their channels.
        in[static_cast<size_t>(i)] = {input[static_cast<size_t>(i)]};
        ins.push_back(in[static_cast<size_t>(i)].data());
        outs.push_back(out[static_cast<size_t>(i)].data());
    }
    shuffle.Process(outs.data(), ins.data(), 1);
    std::vector<float> result;
    for (auto& channel : out) result.push_back(channel[0]);
    return result;
}

TEST(LegacyShuffle, MixesAndPermutes) {
    struct Case {
        int n;
        std::vector<float> in, out;
    };
    // With 4 channels each Hadamard coefficient is 1/sqrt(4) = 0.5, and channel 3 brings the signs
    // that the permutation then reorders. With 3 the reflection keeps 1 - 2/3 = 1/3 of a channel
    // on itself and sends -2/3 to the others; the 1/3 is expected last because mixed channel 0
    // leaves at output 2.
    const Case cases[] = {
        {4, {1, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {4, {0, 0, 0, 1}, {-0.5f, -0.5f, 0.5f, 0.5f}},
        {3, {1, 0, 0}, {-2.0f / 3, -2.0f / 3, 1.0f / 3}},
        {1, {0.25f}, {0.25f}},
        // Three independent 4 x 4 blocks, then the 12-channel permutation.
        {12, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<float> out = ShuffleOnce(c.n, c.in);
        for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-6f) << c.n << " channel " << i;
    }
    std::vector<int> perm;
    GetPermutationForChannels(perm, 8);
    // Read as output 0 taking mixed channel 6, output 1 taking 1, and so on up to output 7 taking
    // 0.
    EXPECT_EQ(perm, (std::vector<int>{6, 1, 2, 3, 5, 4, 7, 0}));
    GetPermutationForChannels(perm, 5);
    // Here the order is a rotation by one: output 4 takes mixed channel 0, the others take the
    // next channel up.
    EXPECT_EQ(perm, (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(Shuffle(12).GetMode(), Shuffle::kHadamardBlocks);
    EXPECT_EQ(Shuffle(6).GetMode(), Shuffle::kHouseholder);
    // Energy kept for every kind, and a block longer than the prepared one.
    for (int n : {5, 8, 12, 16}) {
        Shuffle shuffle(n);
        std::vector<std::vector<float>> data(static_cast<size_t>(n), std::vector<float>(700));
        std::vector<float*> channels;
        zorvodsp::SeedRandom(3);
        double before = 0.0, after = 0.0;
        for (auto& channel : data) {
            for (float& x : channel) {
                x = static_cast<float>(zorvodsp::Random()) / 32767.0f - 0.5f;
                // The sums run over the whole block and all channels, because the mix moves energy
                // between channels and only the total is kept.
                before += x * x;
            }
            channels.push_back(channel.data());
        }
        // The same pointers serve as input and output, so this also covers the in-place path,
        // which ShuffleOnce does not reach.
        shuffle.Process(channels.data(), channels.data(), 700);
        for (auto& channel : data)
            for (float x : channel) after += x * x;
        EXPECT_NEAR(after / before, 1.0, 1e-5) << n;
    }
}

// The mix as computed never returns a signal larger than it came, whatever the kind: the loop of
// the late reverberation runs it every pass, where the slightest gain would grow a lossless tail
// for ever. Probed with random amplitudes along the directions where a rounded coefficient acts
// alone: the mean of the channels (all equal, which the reflection sends back negated) and, for
// the Hadamard kinds, a channel alone (all alike there). The external's channel counts (2 to 16).
TEST(LegacyShuffle, NeverGains) {
    const uint32_t frames = 4096;
    for (int n = 2; n <= 16; ++n) {
        Shuffle shuffle(n);
        std::vector<float> amplitudes(frames);
        zorvodsp::SeedRandom(static_cast<unsigned>(n));
        for (float& a : amplitudes) a = static_cast<float>(zorvodsp::Random()) / 16384.0f - 1.0f;
        // Probe 0 drives all channels alike; probe 1, for the Hadamard kinds, drives channel 0
        // alone.
        const int probes = shuffle.GetMode() == Shuffle::kHouseholder ? 1 : 2;
        for (int v = 0; v < probes; ++v) {
            std::vector<std::vector<float>> in(static_cast<size_t>(n), std::vector<float>(frames, 0.0f));
            std::vector<std::vector<float>> out(static_cast<size_t>(n), std::vector<float>(frames));
            std::vector<const float*> ins;
            std::vector<float*> outs;
            for (int j = 0; j < n; ++j) {
                if (v == 0 || j == v - 1) in[static_cast<size_t>(j)] = amplitudes;
                ins.push_back(in[static_cast<size_t>(j)].data());
                outs.push_back(out[static_cast<size_t>(j)].data());
            }
            shuffle.Process(outs.data(), ins.data(), frames);
            double before = 0.0, after = 0.0;
            for (int i = 0; i < n; ++i) {
                for (uint32_t t = 0; t < frames; ++t) {
                    // The cast comes before the multiplication: the product of two floats is exact
                    // in double, so only the additions round, which the 1e-12 margin of the check
                    // below allows for.
                    before += static_cast<double>(ins[static_cast<size_t>(i)][t]) * ins[static_cast<size_t>(i)][t];
                    after += static_cast<double>(outs[static_cast<size_t>(i)][t]) * outs[static_cast<size_t>(i)][t];
                }
            }
            // (Beyond the sums' own rounding: a rounded coefficient acts at about 1e-8.)
            ASSERT_LE(after, before * (1.0 + 1e-12)) << n << " channels, " << (v == 0 ? "all equal" : "one channel");
            // The lower bound keeps a mix that loses energy, or returns silence, from passing on
            // the upper bound alone.
            EXPECT_GT(after, before * (1.0 - 1e-6)) << n << " channels";
        }
    }
}

// Level (dB) of a Nyquist-rate alternating sequence after the filter, once settled.
float NyquistGainDb(AirAbsorption& air) {
    // Only the last of the 4096 samples is measured, which leaves the others for the filter to
    // settle.
    std::vector<float> x(4096);
    for (size_t i = 0; i < x.size(); ++i) x[i] = i % 2 ? -1.0f : 1.0f;
    air.ProcessMono(x.data(), x.data(), static_cast<uint32_t>(x.size()));
    // The input alternates between 1 and -1, so an unchanged signal ends at magnitude 1, which is
    // 0 dB; fabs drops the sign of the last sample.
    return 20.0f * std::log10(std::fabs(x.back()));
}

TEST(LegacyAirAbsorption, DistanceAndFrequency) {
    AirAbsorption air(2);
    EXPECT_NEAR(NyquistGainDb(air), 0.0f, 1e-3f);  // distance 0: flat
    air.SetDistance(100.0f);
    EXPECT_NEAR(air.GetFilter().GetHighBandGain(), -20.0f, 1e-4f);
    EXPECT_NEAR(NyquistGainDb(air), -20.0f, 0.5f);
    // A negative distance is taken by its magnitude, and 250 gives the same -20 dB as 100 did, so
    // the high band gain has reached its floor.
    air.SetDistance(-250.0f);
    EXPECT_FLOAT_EQ(air.GetFilter().GetDistance(), 250.0f);
    EXPECT_NEAR(air.GetFilter().GetHighBandGain(), -20.0f, 1e-4f);
    air.SetFrequency(5000.0f);
    EXPECT_NEAR(air.GetFilter().GetHighBandGain(), -5.0f, 1e-4f);
    air.SetFrequency(30000.0f);
    // The 30000 Hz asked is held to 44100 / sqrt(10), about 13946 Hz; the low crossover lies
    // sqrt(1000) below that, at 441 Hz.
    EXPECT_FLOAT_EQ(air.GetFilter().GetFrequency(), 44100.0f / std::sqrt(10.0f));
    EXPECT_NEAR(air.GetFilter().GetLowCrossover(), 44100.0f / std::sqrt(10.0f) / std::sqrt(1000.0f), 1e-3f);
    air.SetSamplerate(96000.0f);
    // The bounded frequency is what the filter remembers: a higher rate does not bring back the
    // 30000 Hz asked before.
    EXPECT_FLOAT_EQ(air.GetFilter().GetFrequency(), 44100.0f / std::sqrt(10.0f));
    air.SetFrequency(-5.0f);
    EXPECT_EQ(air.GetFilter().GetFrequency(), 0.0f);
    EXPECT_EQ(air.GetFilter().GetHighBandGain(), 0.0f);
    // Prefilled with 7, the output can only read 0 later if Process wrote silence there rather
    // than leaving the channel untouched.
    std::vector<float> in(64, 1.0f), out(64, 7.0f);
    float* outs[1] = {out.data()};
    const float* ins[1] = {in.data()};
    const int16_t unconnected[2] = {0, 1};
    air.SetConnections(unconnected);
    air.Process(outs, ins, 64);
    EXPECT_EQ(out[5], 0.0f);
}

TEST(LegacyIIRFilter, ImpulseResponsesAndOrder) {
    const float impulse[4] = {1, 0, 0, 0};
    float out[4];
    // A filter that was given no coefficients must return silence, not pass its input through.
    IIRFilter silent(3);
    silent.ProcessMono(out, impulse, 4);
    for (float y : out) EXPECT_EQ(y, 0.0f);
    IIRFilter average(1);
    // The order is numerator first, then denominator: here y[t] = 0.5 x[t] + 0.5 x[t-1], so the
    // impulse gives 0.5, 0.5, 0.
    const float twoPoint[4] = {0.5f, 0.5f, 1.0f, 0.0f};
    average.SetCoefficients(twoPoint);
    average.ProcessMono(out, impulse, 4);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], 0.0f);
    IIRFilter pole(1);
    // The -0.5 is a denominator term and enters with its sign turned: y[t] = x[t] + 0.5 y[t-1],
    // which halves at every sample.
    const float onePole[4] = {1.0f, 0.0f, 1.0f, -0.5f};
    pole.SetCoefficients(onePole);
    pole.ProcessMono(out, impulse, 4);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], 0.25f);
    EXPECT_EQ(out[3], 0.125f);
    EXPECT_TRUE(pole.IsStable());
    // A last coefficient of -1 puts the pole on the unit circle, where the response no longer
    // decays; that already counts as unstable.
    const float unstable[4] = {1.0f, 0.0f, 1.0f, -1.0f};
    pole.SetCoefficients(unstable);
    EXPECT_FALSE(pole.IsStable());
    pole.SetCoefficients(onePole);
    pole.SetOrder(2);
    std::vector<float> c;
    pole.GetCoefficients(c);
    // Raising the order keeps the filter's response: numerator and denominator are each padded
    // with a zero at their own end, not at the end of the list.
    EXPECT_EQ(c, (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f, -0.5f, 0.0f}));
    EXPECT_EQ(IIRFilter(3).GetNumCoefficients(), 8);

    FadedIIRFilter faded(1);
    EXPECT_EQ(faded.GetNumPending(), 4u);
    faded.SetCoefficients(onePole, true);
    float y[4];
    faded.ProcessChannel(y, impulse, 4, false);
    // The third sample already has the full 0.25 of the new pole, so these coefficients took
    // effect without a fade.
    EXPECT_EQ(y[2], 0.25f);
}

TEST(LegacyDelayDistribution, RangesAndCentroids) {
    DelayDistribution four(4, 20.0f, 40.0f);
    const std::vector<float>& base = four.GetBaseValues();
    // The base values are (entry - 2) / 35, which maps entries 2 to 37 onto 0 to 1, as (11 - 2) /
    // 35 = 9/35.
    EXPECT_NEAR(base[0], 0.0f, 1e-7f);
    EXPECT_NEAR(base[3], 9.0f / 35.0f, 1e-6f);   // entry 11
    EXPECT_NEAR(base[5], 21.0f / 35.0f, 1e-6f);  // entry 23
    EXPECT_NEAR(base[7], 1.0f, 1e-7f);           // entry 37
    const float* d = four.SetRange(20.0f, 40.0f, 0.5f);
    EXPECT_FLOAT_EQ(d[0], 20.0f);
    EXPECT_FLOAT_EQ(d[3], 40.0f);
    // Mean of the normalised values moved to the centroid: p = (1/c - 1) / (1/mean - 1).
    const float mean = (0.0f + 9.0f / 35 + 21.0f / 35 + 1.0f) / 4;
    // The mean is 0.4643, so p = 1 / 1.1538 = 0.8667; the second delay moves from 25.14 up to
    // about 26.16, while the ends 0 and 1 stay put under any positive power.
    const float p = (1.0f / 0.5f - 1.0f) / (1.0f / mean - 1.0f);
    EXPECT_NEAR(d[1], 20.0f + 20.0f * std::pow(9.0f / 35, p), 1e-4f);  // selection order: 2, 11, 23, 37
    // An inverted range is not swapped here: the minimum wins and the maximum is raised just above
    // it. Callers that want the ends in order must sort them first.
    d = four.SetRange(30.0f, 10.0f, 0.05f);
    EXPECT_FLOAT_EQ(four.GetMin(), 30.0f);
    EXPECT_FLOAT_EQ(four.GetMax(), 30.0f + DelayDistribution::kSmallestSpan);
    EXPECT_FLOAT_EQ(four.GetCentroid(), 0.1f);
    four.SetRange(0.0f, 50.0f, 1.0f);
    EXPECT_FLOAT_EQ(four.GetMin(), 1.0f);
    EXPECT_FLOAT_EQ(four.GetCentroid(), 0.9f);

    DelayDistribution sixteen(16, 20.0f, 40.0f);
    sixteen.SetStartAndTotal(52.91f, 800.0f, 0.3f);
    // The expected range fits a total of 800 over 16 delays: their average of 50 lies 0.3 of the
    // span below the maximum, (52.91 - 50) / (52.91 - 43.21) = 0.3.
    EXPECT_NEAR(sixteen.GetMin(), 43.21f, 1e-2f);
    EXPECT_NEAR(sixteen.GetMax(), 52.91f, 1e-4f);

    DelayDistribution a(17, 20.0f, 40.0f);
    DelayDistribution b(17, 20.0f, 40.0f);
    // Two distributions built alike must agree exactly, so nothing may carry over from one
    // instance to the next.
    for (unsigned i = 0; i < 17; ++i) EXPECT_EQ(a.GetDelays()[i], b.GetDelays()[i]);
}

TEST(LegacyEarlyGains, ShapesSignsAndGroups) {
    std::vector<float> g;
    ComputeEarlyGains(g, 8, 0.5f, 17.5f, true);
    EXPECT_EQ(g, (std::vector<float>{-1, 1, 1, -1, -1, -1, 1, 1}));
    ComputeEarlyGains(g, 4, 0.25f, 17.5f, true);
    // The slope 4 : 3 : 2 : 1 is scaled by 0.4 so that the magnitudes add up to the number of
    // taps; in the same way a single sounding tap out of 5 gets 5.
    const float expected[4] = {-1.6f, 1.2f, 0.8f, -0.4f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(g[static_cast<size_t>(i)], expected[i], 1e-6f);
    ComputeEarlyGains(g, 4, 0.75f, 17.5f, true);  // rising linearly
    EXPECT_NEAR(g[3], -1.6f, 1e-6f);
    ComputeEarlyGains(g, 5, 0.0f, 17.5f, true);  // only the first tap
    EXPECT_NEAR(g[0], -5.0f, 1e-5f);
    EXPECT_NEAR(g[1], 0.0f, 1e-5f);

    // 12 taps (K = 3): taps 1, 4, 7, 10 scaled by g (span 10 ms: 0.1), random factors 0.95..1.05.
    g.assign(12, 0.0f);
    ComputeEarlyGains(g, 12, 0.5f, 10.0f, false);
    for (int i = 0; i < 12; ++i) {
        const float magnitude = std::fabs(g[static_cast<size_t>(i)]);
        const float group = (i % 3 == 1) ? 0.1f : 1.0f;
        EXPECT_GE(magnitude, 0.95f * group - 1e-6f) << i;
        EXPECT_LE(magnitude, 1.05f * group + 1e-6f) << i;
    }
    // 16 taps (K = 4), span 40 ms: inner taps 1, 2, 5, 6, ... at 0.55, normalised.
    ComputeEarlyGains(g, 16, 0.5f, 40.0f, true);
    // Eight outer taps at 1 and eight inner ones at 0.55 give 4 / sqrt(12.4), about 1.136.
    const float norm = std::sqrt(16.0f) / std::sqrt(8.0f + 8.0f * 0.55f);
    for (int i = 0; i < 16; ++i) {
        const float group = (i % 4 == 1 || i % 4 == 2) ? 0.55f : 1.0f;
        // The tolerance leaves room for the random factor of up to 5 percent on each tap.
        EXPECT_NEAR(std::fabs(g[static_cast<size_t>(i)]) / (group * norm), 1.0f, 0.051f) << i;
    }
}

TEST(LegacyEarlyAndCluster, DelaysAndDescriptions) {
    Early early(8, 1, 44100.0f);
    std::vector<float> taps(8);
    early.GetTapDelays(taps.data());
    EXPECT_NEAR(taps[0], 22.22f, 1e-3f);
    EXPECT_NEAR(early.GetTapSpan(), 39.71f - 22.22f, 1e-3f);
    EXPECT_EQ(std::string(early.GetOutputDescription(0).c_str()), "tap #1");
    // Index 8 is one past the last tap and names the dump outlet, whereas an input index past the
    // end gives an empty text.
    EXPECT_EQ(std::string(early.GetOutputDescription(8).c_str()), "dumpout");
    EXPECT_EQ(std::string(early.GetInputDescription(0).c_str()), "input #1");
    EXPECT_EQ(std::string(early.GetInputDescription(1).c_str()), "");
    Early stereo(4, 2, 44100.0f);
    EXPECT_EQ(std::string(stereo.GetInputDescription(1).c_str()), "input (right) #2");

    Cluster cluster(4, 44100.0f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cluster.GetDelay(i), 20.0f + 20.0f * static_cast<float>(i), 1e-3f);
    Cluster eight(8, 44100.0f);
    EXPECT_EQ(std::string(eight.GetInputDescription(5).c_str()), "in tap #6");
    EXPECT_EQ(std::string(eight.GetOutputDescription(8).c_str()), "dumpout");

    // An impulse into the early line comes out of tap 0 after its delay (nearest sample).
    std::vector<float> in(2048, 0.0f);
    in[0] = 1.0f;
    std::vector<std::vector<float>> out(8, std::vector<float>(2048));
    std::vector<float*> outs;
    for (auto& channel : out) outs.push_back(channel.data());
    const float* ins[1] = {in.data()};
    early.Prepare(44100.0f, 2048, true);
    early.Process(outs.data(), ins, 2048);
    // 22.22 ms at 44.1 samples per ms is 979.9, so the impulse is expected at sample 980, well
    // inside the 2048 processed.
    const long expectedAt = std::lround(22.22 * 44.1);
    // Exact equality holds only because the tap reads a whole sample; interpolation would spread
    // the impulse over its neighbours.
    EXPECT_EQ(out[0][static_cast<size_t>(expectedAt)], 1.0f);
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
