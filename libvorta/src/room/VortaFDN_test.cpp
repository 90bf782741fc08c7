/*
 * Checks the feedback delay network base class through a small concrete subclass whose input gain
 * and air distance are fixed by each test. Render feeds a buffer through a network in host blocks
 * and returns the output as plain vectors, which the tests compare sample by sample. One test
 * follows an impulse against hand-computed values and one checks the delay limits. The other two
 * render the same noise through networks that differ in one setting.
 */
#include "room/VortaFDN.h"

#include "dsp/ZspSignalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Network = Vorta::FDNBase<zsp::FadedHLShelf, zsp::TapOutEconomy>;

// A network whose gains are set by hand: unit line filters, a chosen input gain and air loss.
class TestNetwork : public Network
{
public:
    // Settings are applied immediately, so two networks can be compared from the first sample
    // without a ramp in between. Delays are spaced 3 ms apart: four lines get 20, 23, 26 and 29
    // ms, or 960 to 1392 samples at 48 kHz.
    explicit TestNetwork(std::uint32_t n, double gain = 1.0, double airDistance = 0.0) : Network(n), x(gain)
    {
        Configure(48000.0, 64, true);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            structure.airAbsorptions[i]->SetDistance(airDistance, zsp::Immediateness::Immediate);
            SetLineDelay(i, Milliseconds(20.0 + 3.0 * i), zsp::Immediateness::Immediate);
        }
        update(zsp::Immediateness::Immediate);
    }

    // The gain comes from x alone and is set at once, whatever immediateness the caller asks for.
    void update(zsp::Immediateness const& /*immediateness*/) override
    {
        inputGain.SetValue(x, zsp::Immediateness::Immediate);
    }
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override
    {
        processBlock(outputs, inputs);
    }

private:
    void setSamplerate(double samplerate) override { structure.SetSamplerate(samplerate); }
    void setMaxBlockSize(unsigned int maxBlockSize) override { structure.SetMaxBlockSize(maxBlockSize); }
    void clearState() override
    {
        structure.Clear();
        lineBuffer.Zero();
        feedbackBuffer.Zero();
    }

    // Set in the initialiser list because the constructor body already reads it through update.
    double x;
};

// Only whole blocks are processed: a remainder shorter than `block` never reaches the network, so
// callers pick lengths that divide evenly, such as 1000 by 100 or 4096 by 64.
std::vector<std::vector<float>> Render(Network& network, zsp::AudioBuffer<float> const& input, unsigned long block)
{
    unsigned int const n = input.GetNumChannels();
    zsp::AudioBuffer<float> output(n, input.GetNumSamples());
    zsp::AudioBufferReference<float> in, out;
    in.Resize(n, block);
    out.Resize(n, block);
    for (unsigned long offset = 0; offset + block <= input.GetNumSamples(); offset += block)
    {
        for (unsigned int c = 0; c < n; ++c)
        {
            // The references point into the full buffers, moved on by `offset`, so no samples are
            // copied. The const_cast only satisfies the pointer type; Process takes its inputs as
            // const.
            in.SetChannel(c, const_cast<float*>(input.GetChannel(c)) + offset);
            out.SetChannel(c, output.GetChannel(c) + offset);
        }
        network.Process(out, in);
    }
    std::vector<std::vector<float>> channels(n);
    for (unsigned int c = 0; c < n; ++c)
        channels[c].assign(output.GetChannel(c), output.GetChannel(c) + input.GetNumSamples());
    return channels;
}

TEST(FeedbackDelayNetwork, SampleWrittenIsReadBackOneLineDelayLater)
{
    // Two lines of 100 samples: a 100-frame host block runs as 64 + 36. An impulse on input 0
    // enters both lines through the 2 × 2 Hadamard matrix (the permutation swaps its outputs)
    // and leaves them exactly 100 samples later, then every 100 samples, energy kept.
    TestNetwork network(2);
    EXPECT_TRUE(network.SetLineDelayInSamples(0, 100.0, zsp::Immediateness::Immediate) > 0.0);
    network.SetLineDelayInSamples(1, 100.0, zsp::Immediateness::Immediate);
    network.EnableAirAbsorption(false);
    EXPECT_EQ(network.GetSubBlockLength(), 64u);
    zsp::AudioBuffer<float> input(2, 1000);
    input.GetChannel(0)[0] = 1.0f;
    std::vector<std::vector<float>> const out = Render(network, input, 100);
    float const r = float(1.0 / std::sqrt(2.0));
    for (unsigned long t = 0; t < 300; ++t)
    {
        float const expected0 = t == 100 ? r : 0.0f;
        // At 100 both lines deliver r. Fed back through the matrix they give r·r + r·r = 1 and r·r
        // − r·r = 0, and the swap puts the 1 on output 1 at 200.
        float const expected1 = t == 100 ? r : t == 200 ? 1.0f : 0.0f;
        EXPECT_NEAR(out[0][t], expected0, 1e-6) << t;
        EXPECT_NEAR(out[1][t], expected1, 1e-6) << t;
    }
}

TEST(FeedbackDelayNetwork, DelayLimits)
{
    TestNetwork network(4);
    // 1 ms is 48 samples at 48 kHz, so the line is raised to 64 samples, about 1.333 ms.
    EXPECT_NEAR(network.SetLineDelay(0, Network::Milliseconds(1.0), zsp::Immediateness::Immediate), 64000.0 / 48000.0,
                1e-12);
    EXPECT_EQ(network.SetLineDelay(1, Network::Milliseconds(2000.0), zsp::Immediateness::Immediate), 1500.0);
    EXPECT_EQ(network.GetDelays()[1], 1500.0);
    EXPECT_NEAR(network.GetShortestDelay(), 64000.0 / 48000.0, 1e-12);
    // The shortest line is exactly 64 samples long, so the sub-block keeps its full length.
    EXPECT_EQ(network.GetSubBlockLength(), 64u);
}

TEST(FeedbackDelayNetwork, OutputDoesNotDependOnTheInputGain)
{
    zsp::AudioBuffer<float> input(8, 4096);
    zsp::testing::FillRandom(input, 11);
    TestNetwork unity(8, 1.0);
    TestNetwork scaled(8, 3.7);
    std::vector<std::vector<float>> const a = Render(unity, input, 64);
    std::vector<std::vector<float>> const b = Render(scaled, input, 64);
    double energy = 0.0;
    for (unsigned int c = 0; c < 8; ++c)
        for (unsigned long t = 0; t < 4096; ++t)
        {
            // The tolerance is absolute near zero and relative for large samples, since a gain of
            // 3.7 rounds differently in single precision.
            ASSERT_NEAR(a[c][t], b[c][t], 1e-5 * (1.0 + std::abs(a[c][t]))) << c << ", " << t;
            energy += double(a[c][t]) * a[c][t];
        }
    // Two silent outputs would also agree, so the render must carry real energy.
    EXPECT_GT(energy, 100.0);
}

TEST(FeedbackDelayNetwork, AirAbsorptionIsSkippedWhenDisabled)
{
    // With air disabled the line outputs are the filtered tap outputs alone: the same as a
    // network whose air absorption has no distance.
    zsp::AudioBuffer<float> input(4, 8192);
    zsp::testing::FillRandom(input, 5);
    TestNetwork plain(4, 1.0, 0.0);
    TestNetwork lossy(4, 1.0, 50.0);
    TestNetwork disabled(4, 1.0, 50.0);
    disabled.EnableAirAbsorption(false);
    std::vector<std::vector<float>> const a = Render(plain, input, 64);
    std::vector<std::vector<float>> const b = Render(lossy, input, 64);
    std::vector<std::vector<float>> const c = Render(disabled, input, 64);
    double difference = 0.0;
    for (unsigned int ch = 0; ch < 4; ++ch)
        for (unsigned long t = 0; t < 8192; ++t)
        {
            EXPECT_NEAR(c[ch][t], a[ch][t], 1e-6);
            difference = std::max(difference, double(std::abs(b[ch][t] - a[ch][t])));
        }
    // Shows that 50 of distance does change the output; otherwise the match between disabled and
    // plain would prove nothing.
    EXPECT_GT(difference, 1e-2);
}

} // namespace
