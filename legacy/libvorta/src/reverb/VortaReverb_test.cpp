#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "math/ZorvoDspRandom.h"
#include "reverb/VortaReverb.h"

namespace legacy {
namespace Vorta {
namespace {

// Runs the tail on the input in blocks of `block`: line i gets the input delayed by i samples and
// negated on odd lines (identical lines would meet the feedback matrix's one symmetric vector).
// Returns the outputs, line after line.
std::vector<std::vector<float>> RunTail(Reverb& tail, const std::vector<float>& input, uint32_t block) {
    const size_t n = static_cast<size_t>(tail.GetNumLines());
    std::vector<std::vector<float>> out(n, std::vector<float>(input.size()));
    std::vector<std::vector<float>> in(n, std::vector<float>(input.size(), 0.0f));
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = i; k < input.size(); ++k) in[i][k] = (i % 2 ? -1.0f : 1.0f) * input[k - i];
    }
    for (size_t start = 0; start < input.size(); start += block) {
        const uint32_t count = static_cast<uint32_t>(std::min<size_t>(block, input.size() - start));
        std::vector<const float*> ins;
        std::vector<float*> outs;
        for (size_t i = 0; i < n; ++i) {
            ins.push_back(in[i].data() + start);
            outs.push_back(out[i].data() + start);
        }
        tail.Process(outs.data(), ins.data(), count);
    }
    return out;
}

TEST(LegacyReverbTail, DefaultDelaysAndLimits) {
    std::unique_ptr<Reverb> tail(Reverb::Create(8, 44100.0f));
    ASSERT_NE(tail, nullptr);
    const float expected[8] = {52.91f, 69.48f, 76.69f, 88.95f, 107.05f, 118.53f, 131.30f, 147.09f};
    float sum = 0.0f;
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(tail->GetDelay(i), expected[i], 0.01f) << i;
        sum += tail->GetDelay(i);
    }
    EXPECT_NEAR(sum, 792.0f, 1.0f);
    std::unique_ptr<Reverb> sixteen(Reverb::Create(16, 44100.0f));
    float lowest = 1e9f, highest = 0.0f;
    for (int i = 0; i < 16; ++i) {
        lowest = std::min(lowest, sixteen->GetDelay(i));
        highest = std::max(highest, sixteen->GetDelay(i));
    }
    EXPECT_NEAR(lowest, 43.21f, 0.01f);
    EXPECT_NEAR(highest, 52.91f, 0.01f);
    EXPECT_EQ(Reverb::Create(1, 44100.0f), nullptr);
    EXPECT_EQ(Reverb::Create(65, 44100.0f), nullptr);
    EXPECT_EQ(Reverb::Create(8, 0.0f), nullptr);

    std::vector<float> delays(8, 0.0f);
    delays[1] = 2000.0f;
    delays[2] = -3.0f;
    tail->SetDelays(delays.data());
    EXPECT_FLOAT_EQ(tail->GetDelay(0), 64000.0f / 44100.0f);
    EXPECT_FLOAT_EQ(tail->GetDelay(1), 1500.0f);
    EXPECT_FLOAT_EQ(tail->GetDelay(2), 64000.0f / 44100.0f);
    EXPECT_EQ(tail->GetMaxChunk(), 64u);
}

TEST(LegacyReverbTail, ChunksDoNotDependOnTheHostBlock) {
    std::vector<float> noise(6400);
    zorvodsp::SeedRandom(11);
    for (float& x : noise) x = static_cast<float>(zorvodsp::Random()) / 16384.0f - 1.0f;
    std::unique_ptr<Reverb> a(Reverb::Create(8, 48000.0f)), b(Reverb::Create(8, 48000.0f));
    a->Prepare(48000.0f, 64, true);
    b->Prepare(48000.0f, 100, true);
    // The input gain is constant over a chunk: blocks agree once its 30 ms glide is over.
    const std::vector<float> settle(4800, 0.0f);
    RunTail(*a, settle, 64);
    RunTail(*b, settle, 100);
    const auto outA = RunTail(*a, noise, 64);
    const auto outB = RunTail(*b, noise, 100);  // chunks of 64 and 36
    for (size_t i = 0; i < outA.size(); ++i) {
        for (size_t k = 0; k < noise.size(); ++k) ASSERT_EQ(outA[i][k], outB[i][k]) << i << " " << k;
    }
    double energy = 0.0;
    for (float x : outA[3]) energy += x * x;
    EXPECT_GT(energy, 1.0);
}

TEST(LegacyReverbTail, LargeDecayChangesClearSmallOnesGlide) {
    std::unique_ptr<Reverb> tail(Reverb::Create(8, 44100.0f));
    tail->SetDecayTime(1.0f);
    const int clears = tail->GetClearCount();
    tail->SetDecayTime(20.0f);
    EXPECT_EQ(tail->GetClearCount(), clears + 1);
    tail->SetDecayTime(2.0f);
    const int before = tail->GetClearCount();
    std::vector<float> silence(4410, 0.0f);
    RunTail(*tail, silence, 64);  // the ramp reaches 2 s's gain
    tail->SetDecayTime(2.5f);
    EXPECT_EQ(tail->GetClearCount(), before);
    EXPECT_NE(tail->GetInputGain(), tail->GetInputGainTarget());
}

// Decay time from the Schroeder integral of the summed output energy: the -5..-35 dB slope, doubled.
double T30(const std::vector<double>& energy, double samplerate) {
    std::vector<double> edc(energy.size());
    double total = 0.0;
    for (size_t k = energy.size(); k-- > 0;) edc[k] = (total += energy[k]);
    size_t at5 = 0, at35 = 0;
    for (size_t k = 0; k < edc.size(); ++k) {
        const double db = 10.0 * std::log10(edc[k] / edc[0]);
        if (at5 == 0 && db <= -5.0) at5 = k;
        if (at35 == 0 && db <= -35.0) {
            at35 = k;
            break;
        }
    }
    return 2.0 * static_cast<double>(at35 - at5) / samplerate;
}

TEST(LegacyReverbTail, BroadbandDecayFollowsTr0) {
    for (float tr0 : {0.5f, 1.5f}) {
        std::unique_ptr<Reverb> tail(Reverb::Create(8, 44100.0f));
        tail->SetAirAbsorption(false);
        tail->SetHighDecayRatio(1.0f);
        tail->SetDecayTime(tr0);
        std::vector<float> silence(4410, 0.0f);
        RunTail(*tail, silence, 64);
        std::vector<float> impulse(static_cast<size_t>(44100 * tr0 * 1.2f), 0.0f);
        impulse[0] = 1.0f;
        const auto out = RunTail(*tail, impulse, 64);
        std::vector<double> energy(impulse.size(), 0.0);
        for (const auto& line : out)
            for (size_t k = 0; k < line.size(); ++k) energy[k] += static_cast<double>(line[k]) * line[k];
        EXPECT_NEAR(T30(energy, 44100.0) / tr0, 1.0, 0.1) << tr0;
    }
}

// With infinite set the loop is lossless: whatever enters stays, so a continuous input adds up
// for as long as it plays. Two minutes of full-scale noise on every line (at 8 kHz, which changes
// nothing in the law and costs a sixth of 48 kHz; the high crossover below its Nyquist frequency):
// the energy grows in proportion to the time, N·P·t / D for N lines of D seconds in all fed at
// power P (1/3), so the RMS of the last 20 s is about sqrt(110 / 30) times that of 20 to 40 s; it
// reaches about 20 (+26 dBFS; peaks near 100), far below 1000. Input at the external's largest
// input (1e6) then fills the lines within a fraction of a second, and they are held at the largest
// level: the output's peak reaches it and goes no further.
TEST(LegacyReverbTail, AnInfiniteTailAddsUpItsInputWithinTheLargestLevel) {
    const float rate = 8000.0f;
    const int n = 8;
    std::unique_ptr<Reverb> tail(Reverb::Create(n, rate));
    tail->SetHighCrossover(3000.0f);
    tail->SetAirAbsorption(false);
    tail->SetInfinite(true);
    const uint32_t block = 64;
    std::vector<std::vector<float>> in(n, std::vector<float>(block)), out(n, std::vector<float>(block));
    std::vector<const float*> ins;
    std::vector<float*> outs;
    for (int i = 0; i < n; ++i) {
        ins.push_back(in[static_cast<size_t>(i)].data());
        outs.push_back(out[static_cast<size_t>(i)].data());
    }
    zorvodsp::SeedRandom(5);
    std::vector<double> energy;  // per second, every line
    double peak = 0.0;
    auto run = [&](int seconds, float amplitude) {
        peak = 0.0;
        for (int second = 0; second < seconds; ++second) {
            double sum = 0.0;
            for (int b = 0; b < static_cast<int>(rate) / static_cast<int>(block); ++b) {
                for (auto& channel : in)
                    for (float& x : channel) x = amplitude * (static_cast<float>(zorvodsp::Random()) / 16384.0f - 1.0f);
                tail->Process(outs.data(), ins.data(), block);
                for (const auto& channel : out)
                    for (float y : channel) {
                        peak = std::max(peak, std::isfinite(y) ? std::fabs(static_cast<double>(y)) : HUGE_VAL);
                        sum += static_cast<double>(y) * y;
                    }
            }
            energy.push_back(sum / (n * static_cast<double>(rate)));
        }
    };
    run(120, 1.0f);
    ASSERT_TRUE(std::isfinite(peak));
    EXPECT_LT(peak, 1e3);
    auto rms = [&energy](int from, int to) {
        double sum = 0.0;
        for (int k = from; k < to; ++k) sum += energy[static_cast<size_t>(k)];
        return std::sqrt(sum / (to - from));
    };
    const double growth = rms(100, 120) / rms(20, 40);
    EXPECT_GT(growth, 0.85 * std::sqrt(110.0 / 30.0)) << rms(100, 120);
    EXPECT_LT(growth, 1.15 * std::sqrt(110.0 / 30.0)) << rms(100, 120);
    EXPECT_GT(rms(100, 120), 5.0);

    run(2, 1e6f);
    EXPECT_LE(peak, Reverb::kLargestLevel * 1.001);
    EXPECT_GT(peak, Reverb::kLargestLevel * 0.9);
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
