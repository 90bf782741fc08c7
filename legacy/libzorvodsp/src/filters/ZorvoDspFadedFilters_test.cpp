#include "filters/ZorvoDspFadedFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace legacy::zorvodsp {
namespace {

std::vector<float> Signal(size_t n) {
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.13f * static_cast<float>(i)) + 0.5f;
    return x;
}

// A one-cell cascade that is a pure gain g (vector g, 0, 0, 0, 0).
std::vector<float> Gain(float g) { return {g, 0, 0, 0, 0}; }

TEST(LegacyFadedFilters, FadeTimingAtBlocksOf64) {
    FadedBiquadCascade faded(1);
    faded.Prepare(44100.0f, 64, true);
    const std::vector<float> x = Signal(64 * 6);
    std::vector<float> y(x.size());
    faded.ProcessChannel(y.data(), x.data(), 64, false);
    for (size_t i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(y[i], x[i]);  // pass-through copies
    EXPECT_EQ(faded.GetFadeLength(), 221);

    faded.SetCoefficients(Gain(0.0f).data(), false);  // fade to silence, linear law
    for (int b = 1; b < 6; ++b) faded.ProcessChannel(y.data() + 64 * b, x.data() + 64 * b, 64, false);
    for (size_t i = 64; i < 128; ++i) EXPECT_EQ(y[i], x[i]) << i;  // priming: the old filter exactly
    // Fade over blocks 3 to 5 and 29 samples of block 6: weight of the old filter 1 - k/221.
    for (size_t k = 0; k < 221; ++k) EXPECT_NEAR(y[128 + k], x[128 + k] * (1.0f - k / 221.0f), 1e-5f) << k;
    for (size_t i = 128 + 221; i < 384; ++i) EXPECT_EQ(y[i], 0.0f) << i;
    EXPECT_EQ(faded.GetFadeState(), ActiveB);

    // Two changes in one block: only the newest is applied; immediate changes switch at once.
    faded.SetCoefficients(Gain(3.0f).data(), false);
    faded.SetCoefficients(Gain(2.0f).data(), true);
    faded.ProcessChannel(y.data(), x.data(), 64, false);
    for (size_t i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(y[i], 2.0f * x[i]);
    faded.fadeTimeMs = 0.0f;  // no fade time: immediate
    faded.SetCoefficients(Gain(0.5f).data(), false);
    faded.ProcessChannel(y.data(), x.data(), 64, false);
    for (size_t i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(y[i], 0.5f * x[i]);
}

TEST(LegacyFadedFilters, FadeLawsAndChangeDuringAFade) {
    const std::vector<float> ones(512, 1.0f);
    struct Law {
        int32_t shape;
        float mid;  // weight of each copy at the middle of the fade
    };
    for (const Law law : {Law{0, 0.5f}, Law{1, 0.70710677f}, Law{2, 0.5f}}) {
        FadedHLShelf a;
        a.fadeShape = law.shape;
        a.Prepare(44100.0f, 64, true);
        a.fadeTimeMs = 1.45f;  // ceil(63.945): 64 samples
        ASSERT_EQ(a.GetFadeLength(), 64);
        a.GetFilterA().SetParameters(0, 0, 0, 0, 250, 4000);
        a.SetCoefficients(std::vector<float>{-200.0f, 0, 0, 0, 250, 4000}.data(), false);  // about silence
        std::vector<float> y(64);
        a.ProcessChannel(y.data(), ones.data(), 64, false);  // priming
        a.ProcessChannel(y.data(), ones.data(), 64, false);  // fade
        EXPECT_NEAR(y[32], law.mid, 1e-5f) << law.shape;
    }
    EXPECT_EQ(FadeShapeFromString(String("cosine")), 1);
    EXPECT_EQ(FadeShapeFromString(String("squareCosine")), 2);
    EXPECT_EQ(FadeShapeFromString(String("sine")), 0);

    FadedBiquadCascade faded(1);
    faded.Prepare(44100.0f, 64, true);
    std::vector<float> y(64);
    faded.SetCoefficients(Gain(2.0f).data(), false);
    faded.ProcessChannel(y.data(), ones.data(), 64, false);
    faded.ProcessChannel(y.data(), ones.data(), 64, false);
    faded.SetCoefficients(Gain(4.0f).data(), false);  // waits for the running fade
    for (int b = 0; b < 4; ++b) faded.ProcessChannel(y.data(), ones.data(), 64, false);
    EXPECT_FLOAT_EQ(y[63], 2.0f);
    for (int b = 0; b < 6; ++b) faded.ProcessChannel(y.data(), ones.data(), 64, false);
    EXPECT_FLOAT_EQ(y[63], 4.0f);
    EXPECT_EQ(faded.GetFadeState(), ActiveA);
}

TEST(LegacyFadedFilters, MultiChannelShelfAndFir) {
    MultiFadedHLShelf shelf(2);
    shelf.Prepare(44100.0f, 64, true);
    const int16_t flags[4] = {1, 0, 1, 1};
    shelf.SetConnections(flags);
    std::vector<std::vector<float>> in(2, Signal(64)), out(2, std::vector<float>(64, 9.0f));
    const float* ip[2] = {in[0].data(), in[1].data()};
    float* op[2] = {out[0].data(), out[1].data()};
    for (int b = 0; b < 30; ++b) shelf.Perform(op, ip, 64, 0, 0, 0);
    for (size_t i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(out[0][i], in[0][i]);
    EXPECT_EQ(out[1], std::vector<float>(64, 0.0f));
    shelf.SetParameters(-6.0f, 0, 0, 0, 250, 4000);
    EXPECT_EQ(shelf.GetChannel(0).GetFadeLength(), 1323);  // 30 ms
    for (int b = 0; b < 30; ++b) shelf.Perform(op, ip, 64, 0, 0, 0);
    EXPECT_NEAR(out[0][10], in[0][10] * 0.501187f, 1e-5f);

    // FIR kind: an immediate change continues A's memory.
    FadedFirTimeDomain fir(2);
    fir.Prepare(44100.0f, 16, true);
    const std::vector<float> x = Signal(32);
    std::vector<float> y(32);
    const float delay1[3] = {0, 1, 0};
    fir.SetCoefficients(delay1, true);
    fir.ProcessChannel(y.data(), x.data(), 16, false);
    const float delay2[3] = {0, 0, 1};
    fir.SetCoefficients(delay2, true);
    fir.ProcessChannel(y.data() + 16, x.data() + 16, 16, false);
    EXPECT_EQ(y[16], x[14]);  // history carried over
    FadedFirFilter wrapped(3);
    wrapped.SetImplementation(0);
    EXPECT_EQ(wrapped.GetFilterA().GetOrder(), 3);
}

TEST(LegacyFadedFilters, BankFadesShareTheirWeightsBitForBit) {
    // Four channels of the bank against four lone faded shelves given the same changes: channel 2
    // gets a change of its own (out of step), channel 3 is unconnected; every law, every block
    // size of the fade's course. The bank computes one set of weights for the channels in step.
    for (const int32_t law : {0, 1, 2}) {
        for (const uint32_t block : {1u, 63u, 64u, 100u}) {
            MultiFadedHLShelf bank(4);
            bank.Prepare(48000.0f, block, true);
            const int16_t flags[8] = {1, 1, 1, 0, 1, 1, 1, 1};
            bank.SetConnections(flags);
            std::vector<FadedHLShelf> alone(3);
            for (uint32_t c = 0; c < 4; ++c) bank.GetChannel(c).fadeShape = law;
            const float defaults[6] = {0.0f, 0.0f, 0.0f, 0.0f, 250.0f, 4000.0f};  // the bank's first fade
            for (FadedHLShelf& f : alone) {
                f.fadeShape = law;
                f.Prepare(48000.0f, block, true);
                f.fadeTimeMs = 30.0f;
                f.SetCoefficients(defaults, false);
            }
            const std::vector<float> x = Signal(8000);
            std::vector<std::vector<float>> out(4, std::vector<float>(block)), want(3, std::vector<float>(block));
            const float change[6] = {-3.0f, 6.0f, -2.0f, 4.0f, 300.0f, 5000.0f};
            const float own[6] = {0.0f, -9.0f, 0.0f, 3.0f, 200.0f, 3000.0f};
            const float again[6] = {2.0f, 0.0f, 1.0f, -6.0f, 400.0f, 8000.0f};
            // Channel 2's own change once everything has settled, the bank's next change three
            // blocks later: channel 2 fades out of step with the others, then catches up.
            const uint32_t ownAt = (4000 + block - 1) / block * block, againAt = ownAt + 3 * block;
            for (uint32_t start = 0; start + block <= x.size(); start += block) {
                if (start == block * 2) {
                    bank.SetParameters(change[0], change[1], change[2], change[3], change[4], change[5]);
                    for (FadedHLShelf& f : alone) f.SetCoefficients(change, false);
                }
                if (start == ownAt) {
                    bank.GetChannel(2).SetCoefficients(own, false);
                    alone[2].SetCoefficients(own, false);
                }
                if (start == againAt) {
                    bank.SetParameters(again[0], again[1], again[2], again[3], again[4], again[5]);
                    for (FadedHLShelf& f : alone) f.SetCoefficients(again, false);
                }
                const float* ip[4] = {x.data() + start, x.data() + start, x.data() + start, x.data() + start};
                float* op[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
                bank.Perform(op, ip, block, 0, 0, 0);
                for (uint32_t c = 0; c < 3; ++c) {
                    alone[c].ProcessChannel(want[c].data(), x.data() + start, block, false);
                    ASSERT_EQ(out[c], want[c]) << "law " << law << ", block " << block << ", at " << start;
                }
                ASSERT_EQ(out[3], std::vector<float>(block, 0.0f));
            }
            // Three fades for channel 0 (the first setting, two changes), four for channel 2.
            EXPECT_EQ(bank.GetChannel(0).GetFadeState(), ActiveB);
            EXPECT_EQ(bank.GetChannel(2).GetFadeState(), ActiveA);
        }
    }
}

}  // namespace
}  // namespace legacy::zorvodsp
