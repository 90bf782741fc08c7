#include "filters/VortaAirAbsorption.h"

#include "dsp/ZspSignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using Vorta::AirAbsorption;
using zsp::Immediateness;

// −0.002 dB per metre at 1 kHz, growing with the square of the frequency in kHz.
double ExpectedHighGain(double metres, double hertz)
{
    return -0.002 * std::min(std::abs(metres), 100.0) * (hertz / 1000.0) * (hertz / 1000.0);
}

TEST(AirAbsorption, ParametersFollowDistanceAndFrequency)
{
    AirAbsorption air;
    EXPECT_EQ(air.GetRolloffFrequency(), 10000.0);
    EXPECT_NEAR(air.GetParameters().fl, 10000.0 / std::sqrt(1000.0), 1e-9);
    EXPECT_EQ(air.GetParameters().Gh, 0.0);

    struct Case
    {
        double metres, hertz;
    };
    Case const cases[] = {{0.0, 8000.0}, {17.16, 8000.0}, {1.0, 1000.0}, {100.0, 5000.0},
                          {250.0, 5000.0}, {-17.16, 8000.0}, {3.5, 12000.0}};
    for (Case const& c : cases)
    {
        air.SetRolloffFrequency(c.hertz, Immediateness::Immediate);
        air.SetDistance(c.metres, Immediateness::Immediate);
        zsp::HLShelf::Parameters const& p = air.GetParameters();
        double const gh = ExpectedHighGain(c.metres, c.hertz);
        EXPECT_NEAR(p.Gh, gh, 1e-12) << c.metres << " m, " << c.hertz << " Hz";
        EXPECT_NEAR(p.Gm, gh / 1000.0, 1e-15);
        EXPECT_EQ(p.G0, 0.0);
        EXPECT_EQ(p.Gl, 0.0);
        EXPECT_EQ(p.fh, c.hertz);
        EXPECT_NEAR(p.fl, c.hertz / std::sqrt(1000.0), 1e-9);
    }

    // A 50 ms line at 8 kHz.
    air.SetRolloffFrequency(8000.0, Immediateness::Immediate);
    air.SetDistance(17.16, Immediateness::Immediate);
    EXPECT_NEAR(air.GetParameters().Gh, -2.1965, 5e-5);
    EXPECT_NEAR(air.GetParameters().Gm, -0.0021965, 5e-8);
    EXPECT_NEAR(air.GetParameters().fl, 252.98, 5e-3);
}

TEST(AirAbsorption, RolloffFrequencyLimits)
{
    AirAbsorption air;
    air.SetRolloffFrequency(50.0, Immediateness::Immediate);
    EXPECT_EQ(air.GetRolloffFrequency(), 100.0);
    air.SetRolloffFrequency(std::nan(""), Immediateness::Immediate);
    EXPECT_EQ(air.GetRolloffFrequency(), 100.0);
    air.SetRolloffFrequency(30000.0, Immediateness::Immediate);
    EXPECT_NEAR(air.GetRolloffFrequency(), 13945.64, 5e-3);
    EXPECT_NEAR(air.GetRolloffFrequency(), 44100.0 / std::sqrt(10.0), 1e-9);

    // The limit follows the sample rate.
    air.SetSamplerate(96000.0);
    air.SetRolloffFrequency(20000.0, Immediateness::Immediate);
    EXPECT_EQ(air.GetRolloffFrequency(), 20000.0);
    air.SetDistance(10.0, Immediateness::Immediate);
    air.SetSamplerate(44100.0);
    EXPECT_NEAR(air.GetRolloffFrequency(), 13945.64, 5e-3);
    EXPECT_NEAR(air.GetParameters().Gh, ExpectedHighGain(10.0, 44100.0 / std::sqrt(10.0)), 1e-12);
}

// The impulse response of the filter after a change at once.
std::vector<double> ImpulseResponse(AirAbsorption& air, unsigned long length)
{
    air.Clear();
    std::vector<float> samples(length, 0.0f);
    samples[0] = 1.0f;
    air.Process(samples.data(), samples.data(), length); // in place
    return {samples.begin(), samples.end()};
}

double MagnitudeDb(std::vector<double> const& h, double normalisedFrequency)
{
    double re = 0.0, im = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n)
    {
        re += h[n] * std::cos(2.0 * std::numbers::pi * normalisedFrequency * double(n));
        im -= h[n] * std::sin(2.0 * std::numbers::pi * normalisedFrequency * double(n));
    }
    return 20.0 * std::log10(std::hypot(re, im));
}

TEST(AirAbsorption, ResponseIsAHighShelf)
{
    // The shelf keeps the low band at 0 dB and takes Gh at the Nyquist frequency exactly; at the
    // roll-off frequency the response sits halfway, in dB, between the middle and high gains.
    double const fs = 48000.0;
    for (double metres : {0.0, 5.0, 40.0, 100.0})
        for (double hertz : {2000.0, 8000.0})
        {
            AirAbsorption air;
            air.SetSamplerate(fs);
            air.SetRolloffFrequency(hertz, Immediateness::Immediate);
            air.SetDistance(metres, Immediateness::Immediate);
            std::vector<double> const h = ImpulseResponse(air, 8192);
            double const gh = ExpectedHighGain(metres, hertz);
            double const gm = gh / 1000.0;
            // The biquad runs with single-precision coefficients: near DC, where its two poles
            // sit close to 1, their rounding moves the gain by up to a few 1e-4 dB.
            EXPECT_NEAR(MagnitudeDb(h, 0.0), 0.0, 2e-3) << metres << " m, " << hertz << " Hz";
            EXPECT_NEAR(MagnitudeDb(h, 0.5), gh, 1e-4) << metres << " m, " << hertz << " Hz";
            EXPECT_NEAR(MagnitudeDb(h, hertz / fs), 0.5 * (gm + gh), 0.01) << metres << " m, " << hertz << " Hz";
        }

    // No distance: the signal passes unchanged.
    AirAbsorption flat;
    std::vector<double> const h = ImpulseResponse(flat, 16);
    EXPECT_FLOAT_EQ(float(h[0]), 1.0f);
    for (std::size_t n = 1; n < h.size(); ++n)
        EXPECT_EQ(h[n], 0.0);
}

TEST(AirAbsorption, BufferProcessingNeedsAConnectedInput)
{
    AirAbsorption air;
    air.SetDistance(20.0, Immediateness::Immediate);
    zsp::AudioBuffer<float> in(1, 64), out(1, 64);
    zsp::testing::Fill(in, 0.5f);
    zsp::testing::Connect(air, {1, 1});
    air.Process(out, in);
    EXPECT_NEAR(out.GetChannel(0)[63], 0.5f, 1e-3);
    zsp::testing::Connect(air, {0, 1});
    air.Process(out, in);
    for (unsigned long t = 0; t < 64; ++t)
        EXPECT_EQ(out.GetChannel(0)[t], 0.0f);
}

} // namespace
