#include "filters/ZorvoDspMultiEqualizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace legacy::zorvodsp {
namespace {

// Peak of the last quarter of a 1 kHz sine (amplitude 1) through channel c, 64-frame blocks.
double PeakDb(Equalizer& eq, uint32_t c, size_t blocks = 256) {
    std::vector<std::vector<float>> in(2, std::vector<float>(64)), out(2, std::vector<float>(64));
    const float* ip[2] = {in[0].data(), in[1].data()};
    float* op[2] = {out[0].data(), out[1].data()};
    double peak = 0;
    for (size_t b = 0; b < blocks; ++b) {
        for (size_t i = 0; i < 64; ++i)
            in[0][i] = in[1][i] = static_cast<float>(std::sin(2 * M_PI * 1000.0 * static_cast<double>(b * 64 + i) / 44100.0));
        eq.Perform(op, ip, 64, 0, 0, 0);
        if (b >= blocks * 3 / 4)
            for (float v : out[c]) peak = std::max(peak, std::fabs(static_cast<double>(v)));
    }
    return 20 * std::log10(peak);
}

TEST(LegacyMultiEqualizer, PeakingBandOnOneChannel) {
    Equalizer eq(2, 3);
    eq.Prepare(44100.0f, 64, true);
    EXPECT_NEAR(PeakDb(eq, 0), 0.0, 0.01);  // transparent when new
    eq.SetBandType(0, 0, 7, true);
    eq.SetBandFrequency(0, 0, 1000.0f, true);
    eq.SetBandQ(0, 0, 1.0f, true);
    eq.SetBandGain(0, 0, 6.0f, true);
    EXPECT_NEAR(PeakDb(eq, 0), 6.0, 0.05);  // a peaking band has its full gain at its centre
    EXPECT_NEAR(PeakDb(eq, 1), 0.0, 0.01);
    // Hostile values are ignored or bounded; the output stays finite.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    eq.SetBandFrequency(0, 1, nan, false);
    eq.SetBandQ(0, 1, -1.0f, false);
    eq.SetBandGain(0, 1, 1e30f, false);
    eq.SetBandType(0, 1, 7, false);
    EXPECT_TRUE(std::isfinite(PeakDb(eq, 0)));
}

TEST(LegacyMultiEqualizer, FadedChangeTimingAndSilentInputs) {
    Equalizer eq(1, 1);
    eq.Prepare(44100.0f, 64, true);
    std::vector<float> in(64, 1.0f), out(64);
    const float* ip[1] = {in.data()};
    float* op[1] = {out.data()};
    // Preparing redesigns the bands for the rate and fades to them: let that fade end first.
    for (int b = 0; b < 8; ++b) eq.Perform(op, ip, 64, 0, 0, 0);
    eq.SetBandType(0, 0, 10, false);  // plain gain band
    eq.SetBandGain(0, 0, -6.0f, false);
    eq.Perform(op, ip, 64, 0, 0, 0);
    EXPECT_FLOAT_EQ(out[63], 1.0f);  // first block after the change: unchanged
    eq.Perform(op, ip, 64, 0, 0, 0);
    EXPECT_LT(out[63], 1.0f);        // the fade has begun
    for (int b = 0; b < 3; ++b) eq.Perform(op, ip, 64, 0, 0, 0);  // 221 samples of fade in all
    EXPECT_NEAR(out[63], 0.501187f, 1e-5f);

    Equalizer muted(1, 1);
    muted.Prepare(44100.0f, 512, true);
    muted.SetAutoMuteThreshold(1.0f);
    std::vector<float> silence(512, 0.0f), y(512, 5.0f);
    const float* sp[1] = {silence.data()};
    float* yp[1] = {y.data()};
    for (int b = 0; b < 90; ++b) muted.Perform(yp, sp, 512, 0, 0, 0);
    EXPECT_EQ(y, std::vector<float>(512, 0.0f));
}

}  // namespace
}  // namespace legacy::zorvodsp
