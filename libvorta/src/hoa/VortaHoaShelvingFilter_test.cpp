/*
 * Checks the crossover filters against stored reference data and against the properties that the
 * two bands must have together. Coefficients are compared directly and through their frequency
 * response, and audio is sent through a two-channel bank in two blocks and compared sample by
 * sample. The remaining cases cover clamping, the crossover message, the bundles observers
 * receive, and muted inlets, whose outputs are pre-filled with a marker value so that a write
 * shows up.
 */
#include "hoa/VortaHoaShelvingFilter.h"

#include "hoa/VortaHoaShelvingFilterFixture_test.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{

using Vorta::HoaShelvingFilter;
using Vorta::MultiHoaShelvingFilter;

// H(e^jω) of one section at f Hz.
std::complex<double> response(zsp::BiquadCoefficients const& c, double f, double fs)
{
    // z⁻¹ on the unit circle at f. The denominator adds a1 and a2, so the recursion these
    // coefficients describe subtracts the past outputs.
    std::complex<double> const z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
    return (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (c.a0 + c.a1 * z1 + c.a2 * z1 * z1);
}

double dB(std::complex<double> h) { return 20.0 * std::log10(std::abs(h)); }

void expectRelative(double actual, double expected, double tolerance, char const* what)
{
    // The tolerance is relative for expected values above 1 in magnitude and absolute below: 1e-12
    // allows 1.8e-12 around -1.8 but still 1e-12 around 0.002.
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

TEST(HoaShelvingFilter, CoefficientsMatchSquaredButterworthPairs)
{
    for (auto const& c : CrossoverFixture::kCases)
    {
        SCOPED_TRACE(c.crossover);
        zsp::BiquadCoefficients low;
        zsp::BiquadCoefficients high;
        HoaShelvingFilter::ComputeDualBandBiquadCoefficients(low, high, c.crossover, c.samplerate);
        double const lowValues[] = {low.b0, low.b1, low.b2};
        double const highValues[] = {high.b0, high.b1, high.b2};
        for (int k = 0; k < 3; ++k)
        {
            expectRelative(lowValues[k], c.low[k], 1e-12, "low b");
            expectRelative(highValues[k], c.high[k], 1e-12, "high b");
        }
        // Both bands are held to the same reference denominator; the shared poles are what keeps
        // them in phase.
        for (zsp::BiquadCoefficients const* s : {&low, &high})
        {
            EXPECT_EQ(s->a0, 1.0);
            expectRelative(s->a1, c.den[1], 1e-12, "a1");
            expectRelative(s->a2, c.den[2], 1e-12, "a2");
        }
    }
}

// Both bands −6.02 dB at the crossover, in phase, summing to an all-pass.
TEST(HoaShelvingFilter, BandsSumToAnAllPass)
{
    HoaShelvingFilter filter;
    filter.Configure(48000.0, 64, true);
    EXPECT_EQ(filter.GetCrossover(), 700.0);
    auto const& low = filter.GetLowPassCoefficients();
    auto const& high = filter.GetHighPassCoefficients();
    // -6.02 dB is an amplitude of one half, so two bands in phase add up to 1 at the crossover.
    EXPECT_NEAR(dB(response(low, 700.0, 48000.0)), -6.02, 0.01);
    EXPECT_NEAR(dB(response(high, 700.0, 48000.0)), -6.02, 0.01);
    EXPECT_NEAR(dB(response(low, 100.0, 48000.0)), -0.18, 0.01);
    // The low band's gain is 1 / (1 + r²), where r is the ratio of tan(π f / fs) at f and at the
    // crossover. For 5000 Hz r is about 7.4, which gives 1 / 55.8 or -34.9 dB.
    EXPECT_NEAR(dB(response(low, 5000.0, 48000.0)), -34.9, 0.05);
    for (double f : {1.0, 20.0, 350.0, 700.0, 1400.0, 5000.0, 15000.0, 23999.0})
    {
        auto const l = response(low, f, 48000.0);
        auto const h = response(high, f, 48000.0);
        EXPECT_NEAR(std::abs(l + h), 1.0, 1e-12) << f;
        // The magnitudes of two complex numbers add up to the magnitude of their sum only when
        // both have the same phase, so this one comparison tests the phase without computing an
        // angle.
        EXPECT_NEAR(std::abs(l) + std::abs(h), std::abs(l + h), 1e-12) << f; // in phase
    }
}

TEST(HoaShelvingFilter, CrossoverIsClampedAndFollowsTheSampleRate)
{
    HoaShelvingFilter filter;
    struct Case
    {
        double asked;
        double stored;
    };
    // One value below the range, one above, one inside that must stay as it is, and a negative
    // one.
    for (Case const c : {Case{50.0, 100.0}, Case{20000.0, 16000.0}, Case{1000.0, 1000.0}, Case{-3.0, 100.0}})
    {
        filter.SetCrossover(c.asked);
        EXPECT_EQ(filter.GetCrossover(), c.stored) << c.asked;
    }
    // A new rate recomputes the pair for the same crossover.
    filter.SetCrossover(1000.0);
    filter.Configure(44100.0, 64, true);
    zsp::BiquadCoefficients low;
    zsp::BiquadCoefficients high;
    HoaShelvingFilter::ComputeDualBandBiquadCoefficients(low, high, 1000.0, 44100.0);
    // Exact equality works because the filter runs the same function on the same arguments; the
    // expected set is normalised first to have the form the filter keeps.
    EXPECT_EQ(filter.GetLowPassCoefficients(), low.WithNormalizedDenominator());
    filter.Configure(96000.0, 64, true);
    // low still holds the 44.1 kHz design, so a difference shows that the new rate reached the
    // coefficients.
    EXPECT_NE(filter.GetLowPassCoefficients(), low.WithNormalizedDenominator());
}

TEST(HoaShelvingFilter, CrossoverMessage)
{
    HoaShelvingFilter filter;
    // The fold adds the arguments in order; with an empty pack it does nothing and the message
    // stays without arguments.
    auto message = [](auto... args) {
        zsp::OscMessage m{zsp::OscAddressPattern("/crossover")};
        (m.Add(args), ...);
        return m;
    };
    // An integer argument counts as a number too.
    EXPECT_TRUE(filter.ProcessMessage(message(1000), zsp::MessageFlag()));
    EXPECT_EQ(filter.GetCrossover(), 1000.0);
    EXPECT_TRUE(filter.ProcessMessage(message(20000.0), zsp::MessageFlag()));
    EXPECT_EQ(filter.GetCrossover(), 16000.0);
    // No argument, two, or a text: not taken, nothing changes.
    EXPECT_FALSE(filter.ProcessMessage(message(), zsp::MessageFlag()));
    EXPECT_FALSE(filter.ProcessMessage(message(500, 600), zsp::MessageFlag()));
    EXPECT_FALSE(filter.ProcessMessage(message("500"), zsp::MessageFlag()));
    // Still the value of the last accepted message.
    EXPECT_EQ(filter.GetCrossover(), 16000.0);

    zsp::OscBundle const state = filter.GetCurrentStateAsOscBundle(false);
    // The assertion stops the test before an empty bundle is indexed; further messages may follow
    // the crossover.
    ASSERT_GE(state.Size(), 1u);
    zsp::OscMessage const& first = *state[0].GetMessage();
    EXPECT_TRUE(first.PatternMatches("/crossover"));
    ASSERT_EQ(first.GetNumArguments(), 1u);
    EXPECT_EQ(first.GetArgument(0).GetValueAsDouble(), 16000.0);
}

// Observers receive both sections, normalised, on every update.
TEST(HoaShelvingFilter, ObserversReceiveTheCoefficients)
{
    struct Recorder : zsp::OscObserver
    {
        std::vector<zsp::OscBundle> received;
        // The bundle is copied, so it can be examined after the callback has returned.
        void OscStateChanged(zsp::OscBundle const& bundle) override { received.push_back(bundle); }
    } recorder;
    HoaShelvingFilter filter;
    filter.AddOscObserver(&recorder);
    filter.SetCrossover(2000.0);
    filter.RemoveOscObserver(&recorder);
    // The update in the constructor ran before the recorder was added, so only the one from
    // SetCrossover is counted.
    ASSERT_EQ(recorder.received.size(), 1u);
    zsp::OscBundle const& b = recorder.received[0];
    ASSERT_EQ(b.Size(), 2u);
    EXPECT_TRUE(b[0].GetMessage()->PatternMatches("/lowpass/cascades"));
    zsp::OscMessage const& second = *b[1].GetMessage();
    EXPECT_TRUE(second.PatternMatches("/highpass/cascades"));
    ASSERT_EQ(second.GetNumArguments(), 5u);
    zsp::BiquadCoefficients low;
    zsp::BiquadCoefficients high;
    // Configure has not been called, so the expected values are those for 44100 Hz, the rate the
    // filter starts with.
    HoaShelvingFilter::ComputeDualBandBiquadCoefficients(low, high, 2000.0, 44100.0);
    // Both values lie between 0.5 and 1 in magnitude, where neighbouring floats are about 6e-8
    // apart; rounding costs at most half of that and stays within 1e-7.
    EXPECT_NEAR(second.GetArgument(0).GetValueAsDouble(), high.b0, 1e-7); // sent as float32
    EXPECT_NEAR(second.GetArgument(4).GetValueAsDouble(), high.a2, 1e-7);
}

// Both bands of every channel against scipy's filtering of the same input.
TEST(MultiHoaShelvingFilter, SplitsEveryChannelLikeTheReference)
{
    for (auto const& c : CrossoverFixture::kCases)
    {
        SCOPED_TRACE(c.crossover);
        unsigned const n = CrossoverFixture::kNumSamples;
        MultiHoaShelvingFilter filter(2);
        EXPECT_EQ(filter.GetNumOutputs(), 4u);
        filter.Configure(c.samplerate, n, true);
        filter.SetCrossover(c.crossover);
        zsp::AudioBuffer<float> in(2, n);
        zsp::AudioBuffer<float> out(4, n);
        for (unsigned s = 0; s < n; ++s)
        {
            in.GetChannel(0)[s] = static_cast<float>(CrossoverFixture::kInput[s]);
            // The second channel is the first times -0.5. The filters are linear, so its expected
            // bands are the reference times -0.5, and swapped channels or a state shared between
            // them would show.
            in.GetChannel(1)[s] = static_cast<float>(-0.5 * CrossoverFixture::kInput[s]);
        }
        // Two halves: the state carries over between blocks.
        zsp::AudioBuffer<float> inHalf(2, n / 2);
        zsp::AudioBuffer<float> outHalf(4, n / 2);
        // n has to be even: with an odd n the last sample would belong to neither half.
        for (unsigned half = 0; half < 2; ++half)
        {
            for (unsigned ch = 0; ch < 2; ++ch)
                std::copy_n(in.GetChannel(ch) + half * n / 2, n / 2, inHalf.GetChannel(ch));
            filter.Process(outHalf, inHalf);
            // outHalf is reused for the second block, so each half is saved before the next call.
            for (unsigned ch = 0; ch < 4; ++ch)
                std::copy_n(outHalf.GetChannel(ch), n / 2, out.GetChannel(ch) + half * n / 2);
        }
        // Single-precision taps: the poles of the low crossovers (near 1) shift slightly.
        double const kTolerance = 5e-5;
        for (unsigned s = 0; s < n; ++s)
        {
            // Outputs 0 and 1 are the bands of the first channel, 2 and 3 those of the second.
            EXPECT_NEAR(out.GetChannel(0)[s], c.lowOut[s], kTolerance) << s;
            EXPECT_NEAR(out.GetChannel(1)[s], c.highOut[s], kTolerance) << s;
            EXPECT_NEAR(out.GetChannel(2)[s], -0.5 * c.lowOut[s], kTolerance) << s;
            EXPECT_NEAR(out.GetChannel(3)[s], -0.5 * c.highOut[s], kTolerance) << s;
        }
    }
}

TEST(MultiHoaShelvingFilter, CrossoverReachesEveryFilter)
{
    MultiHoaShelvingFilter filter(3);
    EXPECT_EQ(filter.GetNumOutputs(), 6u);
    EXPECT_EQ(filter.GetCrossover(), 700.0);
    filter.SetCrossover(50.0);
    EXPECT_EQ(filter.GetCrossover(), 100.0);
    filter.SetCrossover(1e6);
    // Each filter is asked on its own, because the bank's GetCrossover reads only the first.
    for (unsigned ch = 0; ch < 3; ++ch)
        EXPECT_EQ(filter.GetFilter(ch).GetCrossover(), 16000.0);

    // Without channels the crossover still reads back.
    MultiHoaShelvingFilter none(0);
    EXPECT_EQ(none.GetCrossover(), 700.0);
    none.SetCrossover(20000.0);
    EXPECT_EQ(none.GetCrossover(), 16000.0);
}

// A silent inlet (auto-mute) leaves its two bands unwritten in both forms.
TEST(MultiHoaShelvingFilter, InactiveInletsAreNotWritten)
{
    unsigned const n = 8000; // one block of 1 s at 8 kHz reaches the auto-mute threshold
    MultiHoaShelvingFilter filter(2);
    filter.Configure(8000.0, n, true);
    filter.SetAutoMuteThreshold(std::chrono::duration<double>(1.0));
    std::vector<std::vector<double>> hostIn(2, std::vector<double>(n, 0.0));
    std::vector<std::vector<double>> hostOut(4, std::vector<double>(n, 0.0));
    // One non-zero sample keeps inlet 0 active, while inlet 1 receives a full second of zeros.
    hostIn[0][0] = 1.0;
    double const* inPtr[] = {hostIn[0].data(), hostIn[1].data()};
    double* outPtr[] = {hostOut[0].data(), hostOut[1].data(), hostOut[2].data(), hostOut[3].data()};
    // This call establishes the inlets' activity; the Process calls below only consult it.
    filter.Perform(outPtr, 4, inPtr, 2, n);
    ASSERT_TRUE(filter.IsInletActive(0));
    ASSERT_FALSE(filter.IsInletActive(1));

    unsigned const m = 16;
    zsp::AudioBuffer<float> in(2, m);
    zsp::AudioBuffer<float> out(4, m);
    // 7 is a marker that the filtered impulse does not produce, so a sample still equal to 7 was
    // not written.
    for (unsigned ch = 0; ch < 4; ++ch)
        std::fill_n(out.GetChannel(ch), m, 7.0f);
    in.GetChannel(0)[0] = 1.0f;
    // The muted inlet gets a signal as well, which shows that the skip follows the recorded
    // activity and not the content of this buffer.
    in.GetChannel(1)[0] = 1.0f;
    filter.Process(out, in);
    EXPECT_NE(out.GetChannel(0)[0], 7.0f);
    EXPECT_NE(out.GetChannel(1)[0], 7.0f);
    for (unsigned s = 0; s < m; ++s)
    {
        EXPECT_EQ(out.GetChannel(2)[s], 7.0f);
        EXPECT_EQ(out.GetChannel(3)[s], 7.0f);
    }

    // Each vector holds two channels one after the other: the first m samples for inlet 0, the
    // next m for inlet 1. The loop at the end therefore starts at m.
    std::vector<float> low(2 * m, 7.0f);
    std::vector<float> high(2 * m, 7.0f);
    float const* inputs[] = {in.GetChannel(0), in.GetChannel(1)};
    float* lows[] = {low.data(), low.data() + m};
    float* highs[] = {high.data(), high.data() + m};
    filter.Process(inputs, lows, highs, m);
    EXPECT_NE(low[0], 7.0f);
    for (unsigned s = m; s < 2 * m; ++s)
    {
        EXPECT_EQ(low[s], 7.0f);
        EXPECT_EQ(high[s], 7.0f);
    }
}

} // namespace
