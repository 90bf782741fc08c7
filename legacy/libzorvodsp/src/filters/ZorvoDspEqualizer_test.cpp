/*
 * Checks the equalizer against values known in closed form: gains at DC, at the centre frequency
 * and at 22050 Hz, half the sample rate. The cell tests change settings and then call
 * ComputeCoefficients, without which the response would still describe the earlier design.
 */
#include "filters/ZorvoDspEqualizer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

TEST(LegacyShelving, ParametersClampAndDefaultText) {
    const HLShelfParameters p(-100, 50, -50, 0, 5, 30000);
    EXPECT_EQ(p.gain, -60.0f);
    EXPECT_EQ(p.lowGain, 30.0f);
    EXPECT_EQ(p.midGain, -30.0f);
    EXPECT_EQ(p.lowFrequency, 20.0f);
    EXPECT_EQ(p.highFrequency, 20000.0f);
    // NaN becomes the lower bound, not the default, so the gain ends at -60 rather than 0.
    const HLShelfParameters n(std::nanf(""), 0, 0, 0, std::nanf(""), 4000);
    EXPECT_EQ(n.gain, -60.0f);
    EXPECT_EQ(n.lowFrequency, 20.0f);
    EXPECT_TRUE(p != HLShelfParameters());
    EXPECT_FALSE(HLShelfParameters() != HLShelfParameters(0, 0, 0, 0, 250, 4000));
    EXPECT_EQ(HLShelfParameters::GetDefaultText(" "), "0 0 0 0 250 4000");
    EXPECT_EQ(HLShelfParameters::GetDefaultText(","), "0,0,0,0,250,4000");
    EXPECT_EQ(ToString(String(", ")), "0, 0, 0, 0, 250, 4000");
}

TEST(LegacyShelving, ModelResponse) {
    HLShelfModel model;
    for (float f : {20.0f, 1000.0f, 20000.0f}) EXPECT_NEAR(model.GetResponse(f), 0.0f, 1e-4f);
    // The same flat result by another path: the loop above reads the initial coefficients, the one
    // below a design whose numerator and denominator coincide, with more room for rounding.
    model.SetParameters(HLShelfParameters(0, 0, 0, 0, 250, 4000));
    for (float f : {20.0f, 1000.0f, 20000.0f}) EXPECT_NEAR(model.GetResponse(f), 0.0f, 1e-3f);
    model.SetParameters(HLShelfParameters(0, 6, 0, -6, 250, 4000));
    EXPECT_NEAR(model.GetResponse(20), 6.0f, 0.2f);
    // 1000 Hz is the geometric mean of 250 and 4000, so what is left of the equal and opposite
    // shelves nearly cancels there.
    EXPECT_NEAR(model.GetResponse(1000), 0.0f, 0.6f);
    EXPECT_NEAR(model.GetResponse(20000), -6.0f, 0.3f);
    // Closed forms: the first-order sections give gl at DC and gh at Nyquist exactly.
    EXPECT_NEAR(model.GetResponse(0), 6.0f, 1e-3f);
    EXPECT_NEAR(model.GetResponse(22050), -6.0f, 1e-3f);
    const float at1k = model.GetResponse(1000);
    model.SetParameters(HLShelfParameters(-3, 6, 0, -6, 250, 4000));
    EXPECT_NEAR(model.GetResponse(1000), at1k - 3.0f, 1e-4f);
    HLShelfModel swapped;
    // Only the crossovers are exchanged. The design sorts them, so the gains still apply to the
    // same ends of the spectrum.
    swapped.SetParameters(HLShelfParameters(-3, 6, 0, -6, 4000, 250));
    for (float f : {20.0f, 300.0f, 1000.0f, 5000.0f}) EXPECT_FLOAT_EQ(swapped.GetResponse(f), model.GetResponse(f));
}

TEST(LegacyShelving, CellDesigns) {
    // Types without a design fall to the default case, which passes the signal unchanged.
    for (int type : {11, 12, -1}) {
        const EqualizerCell cell(type);
        EXPECT_EQ(cell.GetB()[0], 1.0f);
        EXPECT_EQ(cell.GetB()[1], 0.0f);
        EXPECT_EQ(cell.GetA()[0], 1.0f);
        EXPECT_EQ(cell.GetA()[2], 0.0f);
    }
    // Closed forms at the centre frequency and at DC.
    EqualizerCell peaking(7);
    peaking.Settings().gain = 6;
    peaking.ComputeCoefficients();
    EXPECT_NEAR(peaking.GetResponse(1000), 6.0f, 1e-3f);
    EXPECT_NEAR(peaking.GetResponse(0), 0.0f, 1e-3f);
    EqualizerCell lowPass(1);
    EXPECT_NEAR(lowPass.GetResponse(0), 0.0f, 1e-4f);
    EXPECT_NEAR(lowPass.GetResponse(1000), 0.0f, 1e-3f);  // |H(f0)| = Q = 1
    lowPass.Settings().q = 0.5f;
    lowPass.ComputeCoefficients();
    EXPECT_NEAR(lowPass.GetResponse(1000), -6.0206f, 1e-3f);  // |H(f0)| = Q
    EqualizerCell notch(5);
    // The numerator is zero here but for rounding, so a bound is tested instead of a value.
    EXPECT_LT(notch.GetResponse(1000), -60.0f);
    EqualizerCell gain(10);
    gain.Settings().gain = -12;
    gain.ComputeCoefficients();
    EXPECT_NEAR(gain.GetResponse(5000), -12.0f, 1e-4f);
    EqualizerCell lowShelf(8);
    lowShelf.Settings().gain = 9;
    lowShelf.ComputeCoefficients();
    EXPECT_NEAR(lowShelf.GetResponse(0), 9.0f, 1e-3f);
    EXPECT_NEAR(lowShelf.GetResponse(22050), 0.0f, 1e-3f);
    EqualizerCell highShelf(9);
    highShelf.Settings().gain = 9;
    highShelf.ComputeCoefficients();
    EXPECT_NEAR(highShelf.GetResponse(0), 0.0f, 1e-3f);
    EXPECT_NEAR(highShelf.GetResponse(22050), 9.0f, 1e-3f);
}

}  // namespace
}  // namespace legacy::zorvodsp
