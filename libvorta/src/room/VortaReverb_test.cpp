#include "room/VortaReverb.h"

#include "dsp/ZspSignalTestSupport.h"
#include "room/VortaDecayCurveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace
{

using Vorta::Reverb;
using Vorta::testing::DecayTime;
using Vorta::testing::EnergyDecayCurve;
using zsp::Immediateness;
using zsp::testing::Send;

constexpr zsp::MessageFlag kAtOnce{1};

std::vector<double> Delays(Reverb const& reverb)
{
    zsp::Vector<double> const d = reverb.GetDelays();
    return {d.begin(), d.end()};
}

std::vector<std::string> Lines(zsp::OscBundle const& bundle)
{
    std::vector<std::string> lines;
    for (auto const& element : bundle)
        lines.push_back(element.GetMessage()->ToString().GetStdString());
    return lines;
}

void ExpectDelays(Reverb const& reverb, std::vector<double> const& expected)
{
    std::vector<double> const delays = Delays(reverb);
    ASSERT_EQ(delays.size(), expected.size());
    for (std::size_t i = 0; i < delays.size(); ++i)
        EXPECT_NEAR(delays[i], expected[i], 1e-9) << "line " << i;
}

// ---- default delays ----

TEST(Reverb, DefaultDelaysSpreadFromTheShortestDelay)
{
    struct Case
    {
        unsigned int n;
        double sum; // ms: 1000 × h
        double ratio;
        double maximum;
    };
    // h = N(N + 1)/2 × 52.91 ms up to 8 lines unless that exceeds 0.8 s (then max(1.5 N c, 0.8));
    // 4.5 N × 52.91 ms above.
    Case const cases[] = {
        {2, 3 * 52.91, 0.5, 52.91 + (3 * 52.91 / 2 - 52.91) / 0.5},
        {4, 10 * 52.91, 0.5, 52.91 + (10 * 52.91 / 4 - 52.91) / 0.5},
        {8, 800.0, 0.5, 147.09},
        {16, 1.5 * 16 * 52.91, 0.3, 52.91 + (1.5 * 52.91 - 52.91) / 0.3},
    };
    for (Case const& c : cases)
    {
        Reverb const reverb(c.n);
        Vorta::Delgen reference(c.n, Vorta::Delgen::DefaultMinimum, Vorta::Delgen::DefaultMaximum, 0.5);
        zsp::Vector<double> const expected =
            reference.SetMinSum(Vorta::Delgen::Milliseconds(52.91), Vorta::Delgen::Milliseconds(c.sum), c.ratio);
        EXPECT_NEAR(reference.GetMaximum().count(), c.maximum, 1e-9) << c.n;
        std::vector<double> const delays = Delays(reverb);
        ASSERT_EQ(delays.size(), c.n);
        for (unsigned int i = 0; i < c.n; ++i)
            EXPECT_NEAR(delays[i], expected[i], 1e-9) << c.n << " lines, line " << i;
        EXPECT_NEAR(*std::min_element(delays.begin(), delays.end()), 52.91, 1e-9);
        EXPECT_EQ(reverb.GetShortestDelay(), 52.91);
    }
    // Sixteen lines: h = 4.5 × 16 × 0.05291 > 0.8, so h = max(1.5 × 16 × 0.05291, 0.8) = 1.26984.
    EXPECT_NEAR(1.5 * 16 * 0.05291, 1.26984, 1e-9);
}

// ---- gains from the reverberation times ----

// The closed forms: a line of d seconds loses 60·d/(tr0·tr) dB per pass in a band of relative
// decay time tr; its air absorption sees 343.2·d metres; the input gain is
// sqrt(N / Σ 10^(−6·d_i/tr0) − 1).
void ExpectGainsFollowTheTimes(Reverb const& reverb, double tr0, double trl, double trm, double trh, double fl,
                               double fh, std::string const& what)
{
    auto const& structure = reverb.GetStructure();
    double sum = 0.0;
    unsigned int const n = reverb.GetNumChannels();
    for (unsigned int i = 0; i < n; ++i)
    {
        double const d = std::min(reverb.GetDelays()[i] / 1000.0, 1.5);
        zsp::HLShelf::Parameters const& p = structure.filters[i]->GetParameters();
        EXPECT_EQ(p.G0, 0.0) << what;
        EXPECT_NEAR(p.Gl, -60.0 * d / (tr0 * trl), 1e-9) << what << ", line " << i;
        EXPECT_NEAR(p.Gm, -60.0 * d / (tr0 * trm), 1e-9) << what << ", line " << i;
        EXPECT_NEAR(p.Gh, -60.0 * d / (tr0 * trh), 1e-9) << what << ", line " << i;
        EXPECT_EQ(p.fl, fl) << what;
        EXPECT_EQ(p.fh, fh) << what;
        EXPECT_NEAR(structure.airAbsorptions[i]->GetDistance(), 343.2 * d, 1e-9) << what;
        sum += std::pow(10.0, -6.0 * d / tr0);
    }
    EXPECT_NEAR(reverb.GetInputGainRamp().GetTargetValue(), std::sqrt(n / sum - 1.0), 1e-9) << what;
}

TEST(Reverb, GainsFollowTheReverberationTimes)
{
    Reverb reverb(8);
    reverb.Configure(48000.0, 64, true);
    ExpectGainsFollowTheTimes(reverb, 1.995, 1.0, 1.0, 0.5, 250.0, 8000.0, "defaults");

    EXPECT_TRUE(Send(reverb, "/tr0 3.2", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/trl 1.5", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/trm 0.8", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/trh 0.25", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/fl 400", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/fh 6000", kAtOnce).handled);
    // Numbers in text messages travel as float32.
    auto f = [](double x) { return double(float(x)); };
    ExpectGainsFollowTheTimes(reverb, f(3.2), 1.5, f(0.8), 0.25, 400.0, 6000.0, "changed");

    // A 50 ms line with the default times.
    EXPECT_TRUE(Send(reverb, "/reset", kAtOnce).handled);
    reverb.update(Immediateness::Immediate);
    EXPECT_TRUE(Send(reverb, "/channel/1/delay 50", kAtOnce).handled);
    zsp::HLShelf::Parameters const& p = reverb.GetStructure().filters[0]->GetParameters();
    EXPECT_NEAR(p.Gm, -1.5038, 5e-5);
    EXPECT_NEAR(p.Gh, -3.0075, 5e-5);
    ExpectGainsFollowTheTimes(reverb, 1.995, 1.0, 1.0, 0.5, 250.0, 8000.0, "50 ms line");

    // Limits: tr0 from 0.1 s, relative times from 0.1, frequencies 10 .. 20000 Hz.
    EXPECT_TRUE(Send(reverb, "/tr0 0.05", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/trl 0", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/fl 1", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/fh 1e6", kAtOnce).handled);
    EXPECT_EQ(reverb.GetParameters().tr0, 0.1);
    EXPECT_EQ(reverb.GetParameters().trl, 0.1);
    EXPECT_EQ(reverb.GetParameters().fl, 10.0);
    EXPECT_EQ(reverb.GetParameters().fh, 20000.0);

    // Infinite: practically lossless lines; the input gain still follows tr0.
    EXPECT_TRUE(Send(reverb, "/reset", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/infinite 1").handled);
    EXPECT_TRUE(reverb.IsInfinite());
    for (unsigned int i = 0; i < 8; ++i)
    {
        EXPECT_LT(std::abs(reverb.GetStructure().filters[i]->GetParameters().Gh), 1e-6);
        EXPECT_LT(reverb.GetStructure().filters[i]->GetParameters().Gh, 0.0);
    }
    // The smoothed decay time is still on its way back from 0.1 s to 1.995 s ("/reset" ramps).
    double const T = reverb.GetDecayTimeRamp().GetCurrentValue();
    EXPECT_EQ(reverb.GetDecayTimeRamp().GetTargetValue(), 1.995);
    double sum = 0.0;
    for (double d : Delays(reverb))
        sum += std::pow(10.0, -6.0 * (d / 1000.0) / T);
    EXPECT_NEAR(reverb.GetInputGainRamp().GetTargetValue(), std::sqrt(8.0 / sum - 1.0), 1e-9);
}

TEST(Reverb, DecayTimeRamps)
{
    struct Case
    {
        double from, to;
        double rampMs; // 0: the smoothed time keeps its target
    };
    Case const cases[] = {{2.0, 4.0, 2000.0}, {2.0, 2.2, 500.0}, {2.0, 12.0, 5000.0}, {4.0, 2.0, 50.0}, {2.0, 2.005, 0.0}};
    for (Case const& c : cases)
    {
        Reverb reverb(4);
        reverb.Configure(48000.0, 64, true);
        reverb.SetDecayTime(Reverb::Seconds(c.from), Immediateness::Immediate);
        reverb.SetDecayTime(Reverb::Seconds(c.to), Immediateness::Ramped);
        zsp::Ramp const& ramp = reverb.GetDecayTimeRamp();
        if (c.rampMs == 0.0)
        {
            EXPECT_FALSE(ramp.IsRamping());
            EXPECT_EQ(ramp.GetTargetValue(), c.from);
            continue;
        }
        EXPECT_EQ(ramp.GetRampSamples(), static_cast<std::uint64_t>(std::llround(c.rampMs * 48.0))) << c.to;
        EXPECT_EQ(ramp.GetTargetValue(), c.to);

        // Each block advances the ramp and recomputes the gains from the value reached.
        zsp::AudioBuffer<float> in(4, 64), out(4, 64);
        for (int b = 0; b < 10; ++b)
            reverb.Process(out, in);
        double const reached = c.from + (c.to - c.from) * 640.0 / (c.rampMs * 48.0);
        EXPECT_NEAR(ramp.GetCurrentValue(), reached, 1e-9);
        double const d = reverb.GetDelays()[0] / 1000.0;
        EXPECT_NEAR(reverb.GetStructure().filters[0]->GetParameters().Gm, -60.0 * d / reached, 1e-9);
    }
}

// ---- delays ----

TEST(Reverb, DelayLimitsAndSubBlocks)
{
    Reverb reverb(8);
    reverb.Configure(48000.0, 64, true);
    EXPECT_EQ(reverb.GetSubBlockLength(), 64u);
    EXPECT_TRUE(Send(reverb, "/channel/2/delay 1", kAtOnce).handled);
    EXPECT_NEAR(Delays(reverb)[1], 64000.0 / 48000.0, 1e-9);
    EXPECT_EQ(reverb.GetSubBlockLength(), 64u);
    EXPECT_TRUE(Send(reverb, "/channel/3/delay 2000", kAtOnce).handled);
    EXPECT_EQ(Delays(reverb)[2], 1500.0);
    EXPECT_TRUE(Send(reverb, "/channel/4/delay/samples 4800", kAtOnce).handled);
    EXPECT_NEAR(Delays(reverb)[3], 100.0, 1e-9);

    // The shortest delay only decreases; at a lower rate it allows shorter sub-blocks.
    Reverb other(8);
    other.Configure(44100.0, 64, true);
    EXPECT_TRUE(Send(other, "/channel/1/delay 1", kAtOnce).handled);
    EXPECT_NEAR(other.GetShortestDelay(), 1.4512, 1e-4);
    EXPECT_TRUE(Send(other, "/channel/*/delay 60", kAtOnce).handled);
    ExpectDelays(other, std::vector<double>(8, 60.0));
    EXPECT_NEAR(other.GetShortestDelay(), 1.4512, 1e-4);
    other.Configure(22050.0, 64, true);
    EXPECT_EQ(other.GetSubBlockLength(), 32u);
}

TEST(Reverb, DelayListMessages)
{
    Reverb reverb(4);
    reverb.Configure(48000.0, 64, true);
    std::vector<double> const before = Delays(reverb);
    zsp::testing::MessageOutcome const shortList = Send(reverb, "/delays 50 60 70");
    EXPECT_EQ(shortList.posts, std::vector<std::string>{"when processing \"/delays 50 60 70\". Reason: invalid number "
                                                        "of delays. Expected 4 values but received 3 in list."});
    EXPECT_EQ(Delays(reverb), before);

    EXPECT_TRUE(Send(reverb, "/delays 50 60 70 80", kAtOnce).handled);
    ExpectDelays(reverb, {50, 60, 70, 80});
    EXPECT_TRUE(Send(reverb, "/delays/samples 4800 9600 2400 48", kAtOnce).handled);
    std::vector<double> const d = Delays(reverb);
    EXPECT_NEAR(d[0], 100.0, 1e-9);
    EXPECT_NEAR(d[1], 200.0, 1e-9);
    EXPECT_NEAR(d[2], 50.0, 1e-9);
    EXPECT_NEAR(d[3], 64000.0 / 48000.0, 1e-9);
    ExpectGainsFollowTheTimes(reverb, 1.995, 1.0, 1.0, 0.5, 250.0, 8000.0, "delays in samples");

    // Ramped by default: the tap glides to its target.
    EXPECT_TRUE(Send(reverb, "/channel/1/delay 120").handled);
    EXPECT_TRUE(reverb.GetStructure().taps[0]->GetTap().IsGliding());
}

// ---- the network ----

// Deterministic noise for one block.
void FillNoise(zsp::AudioBufferBase<float>& buffer, unsigned int seed)
{
    zsp::testing::FillRandom(buffer, seed);
}

TEST(Reverb, HostBlocksSplitIntoSubBlocksWithoutChangingTheOutput)
{
    // 100-frame host blocks run as 64 + 36 frames; the output is the one of 64-frame blocks.
    unsigned int const n = 8;
    unsigned long const total = 6400; // 64 blocks of 100, 100 blocks of 64
    zsp::AudioBuffer<float> input(n, total);
    FillNoise(input, 3);
    // Silence first, so that the filters' start-up fades are over in both.
    for (unsigned long t = 0; t < 3200; ++t)
        for (unsigned int c = 0; c < n; ++c)
            input.GetChannel(c)[t] = 0.0f;

    auto render = [&](unsigned long block) {
        Reverb reverb(n);
        reverb.Configure(48000.0, static_cast<unsigned int>(block), true);
        zsp::AudioBuffer<float> output(n, total);
        zsp::AudioBufferReference<float> in, out;
        in.Resize(n, block);
        out.Resize(n, block);
        for (unsigned long offset = 0; offset < total; offset += block)
        {
            for (unsigned int c = 0; c < n; ++c)
            {
                in.SetChannel(c, input.GetChannel(c) + offset);
                out.SetChannel(c, output.GetChannel(c) + offset);
            }
            reverb.Process(out, in);
        }
        return output;
    };
    zsp::AudioBuffer<float> const a = render(64);
    zsp::AudioBuffer<float> const b = render(100);
    double energy = 0.0;
    for (unsigned int c = 0; c < n; ++c)
        for (unsigned long t = 3200; t < total; ++t)
        {
            ASSERT_EQ(a.GetChannel(c)[t], b.GetChannel(c)[t]) << "channel " << c << ", sample " << t;
            energy += double(a.GetChannel(c)[t]) * a.GetChannel(c)[t];
        }
    EXPECT_GT(energy, 1.0);
}

std::vector<double> ImpulseResponseEnergy(Reverb& reverb, double samplerate, double seconds)
{
    unsigned int const n = reverb.GetNumChannels();
    unsigned long const block = 64;
    unsigned long const blocks = static_cast<unsigned long>(seconds * samplerate) / block;
    zsp::AudioBuffer<float> in(n, block), out(n, block);
    std::vector<double> energy;
    energy.reserve(blocks * block);
    for (unsigned long b = 0; b < blocks; ++b)
    {
        in.Zero();
        if (b == 0)
            for (unsigned int c = 0; c < n; ++c)
                in.GetChannel(c)[0] = 1.0f;
        reverb.Process(out, in);
        for (unsigned long t = 0; t < block; ++t)
        {
            double e = 0.0;
            for (unsigned int c = 0; c < n; ++c)
                e += double(out.GetChannel(c)[t]) * out.GetChannel(c)[t];
            energy.push_back(e);
        }
    }
    return energy;
}

TEST(Reverb, ImpulseResponseDecaysAtTheSetTime)
{
    // With equal relative times the line filters are plain gains of −60·d/tr0 dB per pass and
    // the mixing matrix is orthogonal, so once the echoes are dense every bit of energy in the
    // network falls by exactly 60 dB in tr0 seconds; air absorption is off, as it adds its own
    // high-frequency loss. The impulse enters all lines at once, so the first passes arrive as
    // discrete echoes whose build-up shapes the start of the curve (at tr0 = 0.5 s a pass costs
    // 6 to 18 dB, so the first 10 dB are one or two passes); the fit therefore starts at −15 dB
    // and spans 30 dB. There the measured times stay within 1 % of tr0 for 8 and 16 lines; the
    // 2 % tolerance leaves room for the curve's ripple, while a wrong law (a loss per second in
    // place of per pass, an amplitude in place of an energy, a line length off by one sub-block
    // at these delays) misses by far more.
    double const fs = 48000.0;
    for (unsigned int n : {8u, 16u})
        for (double tr0 : {0.5, 1.0, 2.0})
        {
            Reverb reverb(n);
            reverb.Configure(fs, 64, true);
            reverb.EnableAirAbsorption(false);
            reverb.SetRelativeDecayHigh(1.0, Immediateness::Immediate);
            reverb.SetDecayTime(Reverb::Seconds(tr0), Immediateness::Immediate);
            std::vector<double> const curve = EnergyDecayCurve(ImpulseResponseEnergy(reverb, fs, 1.5 * tr0 + 0.5));
            double const t30 = DecayTime(curve, fs, -15.0, -45.0);
            EXPECT_NEAR(t30 / tr0, 1.0, 0.02) << n << " lines, tr0 " << tr0;
        }
}

TEST(Reverb, HighFrequenciesDecayFaster)
{
    // The default high band decays in half the time: a tone above fh dies out about twice as
    // fast as one in the middle band.
    double const fs = 48000.0;
    auto decayOfTone = [&](double hertz) {
        Reverb reverb(8);
        reverb.Configure(fs, 64, true);
        reverb.EnableAirAbsorption(false);
        reverb.SetDecayTime(Reverb::Seconds(1.0), Immediateness::Immediate);
        unsigned long const block = 64;
        zsp::AudioBuffer<float> in(8, block), out(8, block);
        std::vector<double> energy;
        for (unsigned long b = 0; b < 1500; ++b)
        {
            for (unsigned long t = 0; t < block; ++t)
            {
                double const time = double(b * block + t) / fs;
                float const v = b < 150 ? float(std::sin(2.0 * 3.14159265358979 * hertz * time)) : 0.0f;
                for (unsigned int c = 0; c < 8; ++c)
                    in.GetChannel(c)[t] = c == 0 ? v : 0.0f;
            }
            reverb.Process(out, in);
            if (b >= 150)
                for (unsigned long t = 0; t < block; ++t)
                {
                    double e = 0.0;
                    for (unsigned int c = 0; c < 8; ++c)
                        e += double(out.GetChannel(c)[t]) * out.GetChannel(c)[t];
                    energy.push_back(e);
                }
        }
        return DecayTime(EnergyDecayCurve(energy), fs, -15.0, -45.0);
    };
    double const middle = decayOfTone(1000.0);
    double const high = decayOfTone(18000.0);
    EXPECT_NEAR(middle, 1.0, 0.1);
    EXPECT_NEAR(high, 0.5, 0.1);
}

TEST(Reverb, AirAbsorptionCanBeSwitchedOff)
{
    Reverb reverb(4);
    reverb.Configure(48000.0, 64, true);
    EXPECT_TRUE(Send(reverb, "/air 0").handled);
    EXPECT_FALSE(reverb.IsAirAbsorptionEnabled());
    zsp::OscMessage enable(zsp::OscAddressPattern("/air/enable"));
    enable.Add(true);
    EXPECT_TRUE(Send(reverb, enable).handled);
    EXPECT_TRUE(reverb.IsAirAbsorptionEnabled());
    EXPECT_TRUE(Send(reverb, "/air/freq 5").handled);
    for (auto const* air : reverb.GetStructure().airAbsorptions)
        EXPECT_EQ(air->GetRolloffFrequency(), 100.0);
    EXPECT_TRUE(Send(reverb, "/air/cutoff 6000").handled);
    EXPECT_EQ(reverb.GetStructure().airAbsorptions[3]->GetRolloffFrequency(), 6000.0);
}

// The shortest decay with the longest lines: a pass would cost 900 dB, far beyond what a line
// filter applies (its attenuation stops at -200 dB). The input gain compensates the energy the
// lines really keep, so it stays within single precision and the output stays finite; then
// infinite decay times coming and going between blocks leave the network running.
TEST(Reverb, ExtremeDecaySettingsKeepTheOutputFinite)
{
    Reverb reverb(8);
    reverb.Configure(48000.0, 64, true);
    EXPECT_TRUE(Send(reverb, "/delays 1500 1500 1500 1500 1500 1500 1500 1500", kAtOnce).handled);
    reverb.SetDecayTime(Reverb::Seconds(0.1), Immediateness::Immediate);
    // Every line keeps 10^-20 of its energy per pass: x = sqrt(N / (N * 1e-20) - 1).
    EXPECT_NEAR(reverb.GetInputGainRamp().GetTargetValue() / 1e10, 1.0, 1e-9);

    zsp::AudioBuffer<float> in(8, 64), out(8, 64);
    unsigned int seed = 7;
    auto run = [&](int blocks, char const* what) {
        for (int b = 0; b < blocks; ++b)
        {
            for (unsigned int c = 0; c < 8; ++c)
                for (unsigned int t = 0; t < 64; ++t)
                {
                    seed = seed * 1664525u + 1013904223u;
                    in.GetChannel(c)[t] = float(int(seed >> 8) - (1 << 23)) / float(1 << 23);
                }
            reverb.Process(out, in);
            for (unsigned int c = 0; c < 8; ++c)
                for (unsigned int t = 0; t < 64; ++t)
                    ASSERT_TRUE(std::isfinite(out.GetChannel(c)[t])) << what << ", block " << b;
        }
    };
    run(2000, "longest lines, shortest decay"); // 2.7 s: every line passes at least once
    for (double tr0 : {HUGE_VAL, 2.0, HUGE_VAL, 0.1, 1e300, 0.5})
    {
        reverb.SetDecayTime(Reverb::Seconds(tr0), Immediateness::Ramped);
        run(40, "decay time changes");
        EXPECT_TRUE(std::isfinite(reverb.GetDecayTimeRamp().GetCurrentValue())) << tr0;
    }
    run(200, "after the changes");
}

// Runs `seconds` of `input(t)` (sample index t, the same on every line) through the reverb in
// blocks of 64 and returns the largest output magnitude and each block's output energy.
template <typename Input>
std::pair<double, std::vector<double>> RunSignal(Reverb& reverb, double seconds, Input input, long& t)
{
    unsigned int const n = reverb.GetNumChannels();
    zsp::AudioBuffer<float> in(n, 64), out(n, 64);
    double peak = 0.0;
    std::vector<double> energy;
    for (long block = 0; block < long(seconds * 48000.0 / 64.0); ++block)
    {
        for (unsigned int c = 0; c < n; ++c)
            for (unsigned int i = 0; i < 64; ++i)
                in.GetChannel(c)[i] = float(input(t + i, c));
        t += 64;
        reverb.Process(out, in);
        double sum = 0.0;
        for (unsigned int c = 0; c < n; ++c)
            for (unsigned int i = 0; i < 64; ++i)
            {
                double const y = out.GetChannel(c)[i];
                peak = std::max(peak, std::isfinite(y) ? std::abs(y) : HUGE_VAL);
                sum += y * y;
            }
        energy.push_back(sum);
    }
    return {peak, energy};
}

// The input gain x = sqrt(N / S − 1) of lines `delays` (ms) at the decay time T, S = Σ 10^(−6d/T).
double InputGain(std::vector<double> const& delays, double T)
{
    double sum = 0.0;
    for (double d : delays)
        sum += std::pow(10.0, -6.0 * d / 1000.0 / T);
    return std::sqrt(double(delays.size()) / sum - 1.0);
}

TEST(Reverb, EndlessDecayTimesStayABoundedFreeze)
{
    // A loop that never gains holds at most the energy fed into it: fed x·u, its lines hold at
    // most x²·Σu², and every output sample, a line divided by the input gain x' of the moment,
    // stays below sqrt(Σu²)·x/x'. A unit impulse enters at tr0 = 2 s; tr0 then ramps to an
    // endless time, whose gains are those of the longest decay time, so x' falls to that time's
    // input gain and no further.
    for (double tr0 : {1e30, HUGE_VAL, 1e6})
    {
        Reverb reverb(8);
        reverb.Configure(48000.0, 64, true);
        reverb.SetDecayTime(Reverb::Seconds(2.0), Immediateness::Immediate);
        long t = 0;
        auto impulse = [](long sample, unsigned int channel) { return sample == 0 && channel == 0 ? 1.0 : 0.0; };
        RunSignal(reverb, 0.5, impulse, t);
        reverb.SetDecayTime(Reverb::Seconds(tr0), Immediateness::Ramped);
        double const peak = RunSignal(reverb, 8.0, impulse, t).first;
        double const bound = InputGain(Delays(reverb), 2.0) / InputGain(Delays(reverb), Reverb::kLongestDecayTime);
        EXPECT_LT(peak, bound) << tr0;
        EXPECT_GT(peak, 1e-3 * bound) << tr0; // still ringing
    }
}

// Infinite makes the loop lossless: whatever enters stays, so a continuous input adds up for as
// long as it plays. Two minutes of full-scale noise on every line (at the lowest sample rate,
// which changes nothing in the law and costs a sixth of 48 kHz; the shelves' crossovers below its
// Nyquist frequency): the energy grows in proportion to the time, N·P·t / D for N lines of D
// seconds in all fed at power P (1/3), so the RMS of the last 20 s is about sqrt(110 / 30) times
// that of 20 to 40 s; it reaches about 20 (+26 dBFS; peaks near 100), far below 1000. Input at
// the host's largest input (1e6) then fills the lines within a fraction of a second, and they are
// held at the largest level: the output's peak reaches it and goes no further.
TEST(Reverb, AnInfiniteTailAddsUpItsInputWithinTheLargestLevel)
{
    double const rate = zsp::AudioProcessorBase::kMinSamplerate;
    unsigned int const n = 8;
    Reverb reverb(n);
    reverb.Configure(rate, 64, true);
    reverb.SetCrossoverFrequencyHigh(3000.0, Immediateness::Immediate);
    reverb.EnableAirAbsorption(false);
    EXPECT_TRUE(Send(reverb, "/infinite 1", kAtOnce).handled);
    zsp::AudioBuffer<float> in(n, 64), out(n, 64);
    unsigned int seed = 3;
    std::vector<double> energy; // per second, every line
    double peak = 0.0;
    auto run = [&](double seconds, float amplitude) {
        peak = 0.0;
        for (long second = 0; second < long(seconds); ++second)
        {
            double sum = 0.0;
            for (long block = 0; block < long(rate) / 64; ++block)
            {
                for (unsigned int c = 0; c < n; ++c)
                    for (float& x : std::span(in.GetChannel(c), 64))
                    {
                        seed = seed * 1664525u + 1013904223u;
                        x = amplitude * (float(int(seed >> 8) - (1 << 23)) / float(1 << 23));
                    }
                reverb.Process(out, in);
                for (unsigned int c = 0; c < n; ++c)
                    for (float const y : std::span(out.GetChannel(c), 64))
                    {
                        peak = std::max(peak, std::isfinite(y) ? std::abs(double(y)) : HUGE_VAL);
                        sum += double(y) * y;
                    }
            }
            energy.push_back(sum / (double(n) * std::floor(rate / 64) * 64));
        }
    };
    run(120.0, 1.0f);
    ASSERT_TRUE(std::isfinite(peak));
    EXPECT_LT(peak, 1e3);
    auto rms = [&energy](long from, long to) {
        return std::sqrt(std::accumulate(energy.begin() + from, energy.begin() + to, 0.0) / double(to - from));
    };
    double const growth = rms(100, 120) / rms(20, 40);
    EXPECT_GT(growth, 0.85 * std::sqrt(110.0 / 30.0)) << rms(100, 120);
    EXPECT_LT(growth, 1.15 * std::sqrt(110.0 / 30.0)) << rms(100, 120);
    EXPECT_GT(rms(100, 120), 5.0);

    run(2.0, float(zsp::AudioProcessorBase::kLargestInput));
    EXPECT_LE(peak, Reverb::LargestLevel * 1.001);
    EXPECT_GT(peak, Reverb::LargestLevel * 0.9);
}

TEST(Reverb, LowCrossoversStayStable)
{
    // Both crossovers at the bottom, or bands whose gains differ by 60 dB and more per pass: the
    // line shelves' poles crowd z = 1. With the input gain constant, a loop that never gains keeps
    // every output sample of a unit impulse below 1 (see above).
    struct Case
    {
        double tr0, trl, trm, trh, fl, fh;
    };
    Case const cases[] = {
        {0.1, 1e30, 1.0, 0.1, 10.0, 10.0}, {0.1, HUGE_VAL, 1.0, 0.1, 10.0, 10.0}, {0.5, 10.0, 1.0, 0.5, 20.0, 10.0},
        {2.0, 1e6, 1e6, 1e6, 10.0, 10.0},  {0.1, 1.0, 1e30, 0.1, 10.0, 20.0},
    };
    for (Case const& c : cases)
    {
        Reverb reverb(8);
        reverb.Configure(48000.0, 64, true);
        reverb.SetDecayTime(Reverb::Seconds(c.tr0), Immediateness::Immediate);
        reverb.SetRelativeDecayLow(c.trl, Immediateness::Immediate);
        reverb.SetRelativeDecayMedium(c.trm, Immediateness::Immediate);
        reverb.SetRelativeDecayHigh(c.trh, Immediateness::Immediate);
        reverb.SetCrossoverFrequencyLow(c.fl, Immediateness::Immediate);
        reverb.SetCrossoverFrequencyHigh(c.fh, Immediateness::Immediate);
        long t = 0;
        auto impulse = [](long sample, unsigned int channel) { return sample == 0 && channel == 0 ? 1.0 : 0.0; };
        double const peak = RunSignal(reverb, 6.0, impulse, t).first;
        EXPECT_LT(peak, 1.0) << c.tr0 << " " << c.trl << " " << c.trm << " " << c.trh << " " << c.fl << " " << c.fh;
    }
}

TEST(Reverb, LowBandDecaysAtItsTimeWithLowCrossovers)
{
    // A constant input reaches the lines' low band only: at DC each shelf has exactly the low
    // band's gain, −60·d/(tr0·trl) dB per pass, so once the input stops the energy in the network
    // falls by 60 dB in tr0·trl seconds (air absorption off; the mixing is orthogonal). The slope
    // is fitted to the block energies from 0.5 s to 3.5 s after the stop (at least 20 dB). The
    // low band loses 0.3 to 1.8 dB per pass here, so a shelf whose taps misplace that gain by a
    // tenth or more shows at once. The network's lowest modes lie at a few hertz, where the shelf
    // has begun its transition: with crossovers at 20 Hz and 8 kHz (well-conditioned taps) the
    // measured time exceeds the set one by 4.7 %, hence the 8 % tolerance.
    struct Case
    {
        double tr0, trl, fl, fh;
    };
    Case const cases[] = {{0.5, 10.0, 20.0, 10.0}, {0.5, 10.0, 50.0, 50.0}, {1.0, 4.0, 30.0, 20.0}, {1.0, 6.0, 20.0, 8000.0}};
    for (Case const& c : cases)
    {
        Reverb reverb(8);
        reverb.Configure(48000.0, 64, true);
        reverb.EnableAirAbsorption(false);
        reverb.SetDecayTime(Reverb::Seconds(c.tr0), Immediateness::Immediate);
        reverb.SetRelativeDecayLow(c.trl, Immediateness::Immediate);
        reverb.SetCrossoverFrequencyLow(c.fl, Immediateness::Immediate);
        reverb.SetCrossoverFrequencyHigh(c.fh, Immediateness::Immediate);
        long t = 0;
        RunSignal(reverb, 3.0, [](long, unsigned int) { return 0.1; }, t);
        std::vector<double> const energy = RunSignal(reverb, 4.0, [](long, unsigned int) { return 0.0; }, t).second;
        double sx = 0, sy = 0, sxx = 0, sxy = 0, count = 0;
        for (std::size_t b = 0; b < energy.size(); ++b)
        {
            double const seconds = double(b) * 64.0 / 48000.0;
            if (seconds < 0.5 || seconds > 3.5)
                continue;
            double const level = 10.0 * std::log10(energy[b]);
            sx += seconds, sy += level, sxx += seconds * seconds, sxy += seconds * level, count += 1;
        }
        double const slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
        EXPECT_NEAR(-60.0 / slope / (c.tr0 * c.trl), 1.0, 0.08) << c.tr0 << " " << c.trl << " " << c.fl << " " << c.fh;
    }
}

// ---- vocabulary ----

TEST(Reverb, ErrorsAndUnhandledMessages)
{
    Reverb reverb(8);
    struct Case
    {
        char const* line;
        bool handled;
        std::vector<std::string> posts;
    };
    Case const cases[] = {
        {"/channel/number 8", true, {}},
        {"/channel/number 9", false,
         {"when processing \"/channel/number 9\". Reason: cannot change the number of channels"}},
        {"/channel/9/delay 60", false, {"when processing \"/channel/9/delay 60\". Reason: invalid channel index \"9\" ?"}},
        {"/interpolation/mode cubic", false,
         {"when processing \"/interpolation/mode \"cubic\"\". Reason: invalid interpolation mode : \"cubic\""}},
        {"/tr0", false, {"when processing \"/tr0\". Reason: wrong number of arguments (0 given), expects [number]"}},
        {"/tr0 long", false, {"when processing \"/tr0 \"long\"\". Reason: not a number: \"long\" (expects [number])"}},
        {"/reset 1", false, {"when processing \"/reset 1\". Reason: unknown address"}},
        {"/nothing 1", false, {"when processing \"/nothing 1\". Reason: unknown address"}},
    };
    for (Case const& c : cases)
    {
        zsp::testing::MessageOutcome const outcome = Send(reverb, c.line);
        EXPECT_EQ(outcome.handled, c.handled) << c.line;
        EXPECT_EQ(outcome.posts, c.posts) << c.line;
    }
    // A float is not a boolean.
    zsp::OscMessage air(zsp::OscAddressPattern("/air"));
    air.Add(1.0f);
    EXPECT_FALSE(Send(reverb, air).handled);
    // Numbers that are not finite are refused and change nothing.
    zsp::OscMessage infinite(zsp::OscAddressPattern("/tr0"));
    infinite.Add(HUGE_VAL);
    EXPECT_FALSE(Send(reverb, infinite).handled);
    zsp::OscMessage notANumber(zsp::OscAddressPattern("/channel/1/delay"));
    notANumber.Add(std::nan(""));
    EXPECT_FALSE(Send(reverb, notANumber).handled);
    EXPECT_EQ(reverb.GetParameters().tr0, 1.995);
}

TEST(Reverb, ResetKeepsDelaysAirAndInfinite)
{
    Reverb reverb(4);
    EXPECT_TRUE(Send(reverb, "/delays 70 80 90 100", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/air 0").handled);
    EXPECT_TRUE(Send(reverb, "/infinite 1").handled);
    EXPECT_TRUE(Send(reverb, "/tr0 3").handled);
    EXPECT_TRUE(Send(reverb, "/trh 0.3").handled);
    EXPECT_TRUE(Send(reverb, "/interpolation/mode linear").handled);
    EXPECT_TRUE(Send(reverb, "/interpolation/time 12").handled);
    EXPECT_TRUE(Send(reverb, "/reset").handled);
    Reverb::Parameters const& p = reverb.GetParameters();
    EXPECT_EQ(p.tr0, 1.995);
    EXPECT_EQ(p.trh, 0.5);
    ExpectDelays(reverb, {70, 80, 90, 100});
    EXPECT_FALSE(reverb.IsAirAbsorptionEnabled());
    EXPECT_TRUE(reverb.IsInfinite());
    EXPECT_EQ(reverb.GetStructure().lines[2]->GetInterpolationModeAsString(), "linear");
    EXPECT_EQ(reverb.GetStructure().taps[2]->GetInterpolationTime().count(), 12.0);
}

TEST(Reverb, StateDocumentationAndText)
{
    Reverb reverb(2);
    EXPECT_TRUE(Send(reverb, "/delays 60 75", kAtOnce).handled);
    EXPECT_TRUE(Send(reverb, "/air/freq 9000").handled);
    std::vector<std::string> const state = Lines(reverb.GetCurrentStateAsOscBundle(false));
    EXPECT_EQ(state, (std::vector<std::string>{"/channel/number 2", "/tr0 1.995", "/trl 1", "/trm 1", "/trh 0.5",
                                               "/fl 250", "/fh 8000", "/delays 60 75", "/air true", "/air/freq 9000",
                                               "/infinite false", "/interpolation/mode \"nearest\"",
                                               "/interpolation/time 30"}));

    // The state is accepted entry by entry by a reverberation of the same size.
    Reverb other(2);
    zsp::testing::ConsoleRecorder console(other);
    EXPECT_TRUE(other.ProcessOsc(reverb.GetCurrentStateAsOscBundle(false), zsp::MessageFlag(), false));
    EXPECT_TRUE(console.Texts().empty());
    ExpectDelays(other, {60, 75});

    zsp::OscDocumentation const doc = reverb.GetOscDocumentation(false);
    char const* const patterns[] = {"/channel/number", "/tr0", "/trl", "/trm", "/trh", "/fl", "/fh", "/infinite",
                                    "/air", "/air/freq", "/delays", "/delays/samples", "/interpolation/mode",
                                    "/interpolation/time", "/channel/[index]/delay", "/channel/[index]/delay/samples"};
    ASSERT_GE(doc.GetNumEntries(), 16u);
    for (unsigned long i = 0; i < 16; ++i)
        EXPECT_EQ(doc.GetEntry(i).GetPattenAsString(), patterns[i]);
    EXPECT_EQ(doc.GetEntry(0).description, "set the number of feedback channels");
    EXPECT_EQ(doc.GetEntry(9).title, "set air absorption frequency");
    EXPECT_NE(doc.GetEntry(12).description.GetStdString().find("nearest, linear"), std::string::npos);

    zsp::StringArray const text = reverb.GetTextInfos();
    std::vector<std::string> lines;
    for (unsigned long i = 0; i < text.Size(); ++i)
        lines.push_back(text[i].GetStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"tr0  = 1.995 sec", "trl  = 1", "trm  = 1", "trh  = 0.5",
                                               "fl   = 250 Hz", "fh   = 8 kHz"}));
    EXPECT_EQ(reverb.GetMaxMspDocumentation().digest, "Late reverberation");
}

} // namespace
