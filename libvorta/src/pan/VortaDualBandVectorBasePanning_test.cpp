/*
 * Checks the panner's gains, settings and audio output, building it directly or through the Pan
 * factory. The gain and setting cases change something on the outer object and then read the low
 * and high band panners separately, since both have to follow. Expected pair gains are worked out
 * here from loudspeaker angles alone, independently of the panner's own arithmetic. The audio
 * cases configure rate and block length first, then place the sources, then process and judge the
 * samples.
 */
#include "pan/VortaDualBandVectorBasePanning.h"

#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

using namespace PanTest;
using Vorta::DualBandVectorBasePanning;

// The two bands' gains for a source between two ring loudspeakers at a1 < a < a2 (degrees):
// amplitude panning s/|s| and intensity panning √(s_i/Σs), with s = (sin(a2 − a), sin(a − a1)).
struct PairGains
{
    double amplitude[2];
    double intensity[2];
};

// For a1 = 90, a2 = 135, a = 100 the sines are sin 35° = 0.574 and sin 10° = 0.174, which gives
// amplitude gains of about 0.957 and 0.290 and intensity gains of about 0.876 and 0.482. The angle
// has to lie within the pair's arc: outside it one sine turns negative and its square root may be
// NaN.
PairGains pairGains(double a1, double a2, double a)
{
    double const s1 = std::sin((a2 - a) * kDeg);
    double const s2 = std::sin((a - a1) * kDeg);
    double const norm = std::hypot(s1, s2);
    // In both laws the squares of the two gains sum to 1, so the bands differ in how they share
    // the energy, not in its total.
    return {{s1 / norm, s2 / norm}, {std::sqrt(s1 / (s1 + s2)), std::sqrt(s2 / (s1 + s2))}};
}

TEST(DualBandVectorBasePanning, EachBandPansWithItsLaw)
{
    DualBandVectorBasePanning p(2, 8); // default planar ring of 8, the first in front
    EXPECT_EQ(p.GetTypeAsString(), "dualbandvbp");
    EXPECT_TRUE(p.Is2DPanner());
    EXPECT_TRUE(p.SupportsOmniSpread());
    EXPECT_TRUE(p.SupportsDivergence());
    struct Case
    {
        double azimuth;
        unsigned first; // loudspeaker at first·45 degrees
    };
    // The last case, 179 degrees, sits one degree short of the loudspeaker at 180, where the first
    // gain is nearly 0.
    for (Case const c : {Case{20.0, 0}, Case{100.0, 2}, Case{-30.0, 7}, Case{135.0 + 44.0, 3}})
    {
        // The distance of 2.5 has no part in the expected gains, which depend on direction alone.
        p.SetSourcePosition(1, aed(c.azimuth, 0.0, 2.5), zsp::Immediateness::Immediate);
        double const a1 = c.first * 45.0;
        // −30 becomes 330, between loudspeaker 7 at 315 and the pair's upper end at 360, which the
        // modulo below maps to loudspeaker 0.
        double const a = c.azimuth < 0 ? c.azimuth + 360.0 : c.azimuth;
        PairGains const g = pairGains(a1, a1 + 45.0, a);
        std::vector<double> low(8, 0.0);
        std::vector<double> high(8, 0.0);
        low[c.first] = g.amplitude[0];
        low[(c.first + 1) % 8] = g.amplitude[1];
        high[c.first] = g.intensity[0];
        high[(c.first + 1) % 8] = g.intensity[1];
        // All eight gains are compared, so a leak into a loudspeaker outside the pair fails as
        // well.
        expectGains(row(p.GetLowBandPanner(), 1), low, 2e-6, "low " + std::to_string(c.azimuth));
        expectGains(row(p.GetHighBandPanner(), 1), high, 2e-6, "high " + std::to_string(c.azimuth));
    }
    // Source 0 did not move: still the front loudspeaker in both bands.
    EXPECT_NEAR(row(p.GetLowBandPanner(), 0)[0], 1.0, 1e-9);
    EXPECT_NEAR(row(p.GetHighBandPanner(), 0)[0], 1.0, 1e-9);
}

TEST(DualBandVectorBasePanning, ListenerMovesBothBands)
{
    DualBandVectorBasePanning p(1, 4);
    p.SetSourcePosition(0, {1.5, 2.0, 0.0}, zsp::Immediateness::Immediate);
    p.SetListenerPosition({0.5, 0.0, 0.0}, zsp::Immediateness::Immediate, true);
    // Relative to the listener the source is now at (1, 2, 0), and so are the loudspeakers.
    for (Vorta::Pan const* band : {static_cast<Vorta::Pan const*>(&p.GetLowBandPanner()),
                                   static_cast<Vorta::Pan const*>(&p.GetHighBandPanner())})
    {
        // Exact equality holds because 1.5 − 0.5 has no rounding error in binary floating point.
        EXPECT_EQ(band->GetSourcePositions()[0], zsp::Point3(1.0, 2.0, 0.0));
        // The bands work in listener coordinates: what they report as absolute is the outer
        // panner's layout relative to the listener.
        EXPECT_EQ(band->GetSpeakersPositions(Vorta::Pan::Positioning::Absolute),
                  p.GetSpeakersPositions(Vorta::Pan::Positioning::RelativeToListener));
    }
}

TEST(DualBandVectorBasePanning, SettingsReachBothBands)
{
    DualBandVectorBasePanning p(2, 6);
    auto const imm = zsp::Immediateness::Immediate;
    EXPECT_EQ(p.GetCrossoverFrequency(), 700.0);
    // The crossover is limited to 100 to 16000 Hz: 50 reads back as 100, and 20000 below as 16000.
    p.SetCrossoverFrequency(50.0);
    EXPECT_EQ(p.GetCrossoverFrequency(), 100.0);
    p.SetCrossoverFrequency(20000.0);
    EXPECT_EQ(p.GetCrossoverFrequency(), 16000.0);
    // The limited value must also reach the filters, not just the getter.
    EXPECT_EQ(p.GetCrossoverFilters().GetFilter(1).GetCrossover(), 16000.0);

    p.SetOmniSpreadFactor(0, 150.0, imm);
    EXPECT_EQ(p.GetOmniSpreadFactor(0), 100.0);
    // Asking the high band itself catches a setting that stopped at the low band.
    EXPECT_EQ(p.GetHighBandPanner().GetOmniSpreadFactor(0), 100.0);
    // The factor belongs to one source: setting source 0 leaves source 1 at 0.
    EXPECT_EQ(p.GetOmniSpreadFactor(1), 0.0);
    // A radius below the minimum is raised to it, here from 0.01 to 0.1.
    p.SetRadiusForDivergence(1, 0.01, imm);
    EXPECT_EQ(p.GetRadiusForDivergence(1), 0.1);
    EXPECT_EQ(p.GetHighBandPanner().GetRadiusForDivergence(1), 0.1);
    p.SetDivergence(1, true, imm);
    EXPECT_TRUE(p.GetDivergence(1));
    EXPECT_TRUE(p.GetHighBandPanner().GetDivergence(1));
    p.SetSpreadLaw(Vorta::Spread::Law(1), imm);
    EXPECT_EQ(p.GetSpreadLaw(), Vorta::Spread::Law(1));
    EXPECT_EQ(p.GetHighBandPanner().GetSpreadLaw(), Vorta::Spread::Law(1));
    p.InsertPhantomZenith(true);
    EXPECT_TRUE(p.HasPhantomZenith());
    EXPECT_TRUE(p.GetHighBandPanner().HasPhantomZenith());
    p.SetTriangulationMode("legacy");
    EXPECT_EQ(p.GetTriangulationModeName(), "legacy");
    EXPECT_EQ(p.GetHighBandPanner().GetTriangulationModeName(), "legacy");
    // An export that cannot open its file reports false; an exception would fail the test.
    EXPECT_FALSE(p.ExportTripletsAsMatlabScript(zsp::File("/nonexistent/triplets.m"), zsp::Overwrite(1)));
}

TEST(DualBandVectorBasePanning, MuteSilencesBothBands)
{
    DualBandVectorBasePanning p(1, 4);
    zsp::Point3 const where = aed(45.0);
    p.SetSourcePosition(0, where, zsp::Immediateness::Immediate);
    std::vector<double> const before = row(p.GetLowBandPanner(), 0);
    p.SetSourceMuted(0, true);
    p.SetSourcePosition(0, where, zsp::Immediateness::Immediate, true); // the mute takes effect at the update
    // A tolerance of 0 demands exact zeros, with no residue of the former gains.
    expectGains(row(p.GetLowBandPanner(), 0), std::vector<double>(4, 0.0), 0.0);
    expectGains(row(p.GetHighBandPanner(), 0), std::vector<double>(4, 0.0), 0.0);
    p.SetSourceMuted(0, false);
    p.SetSourcePosition(0, where, zsp::Immediateness::Immediate, true);
    // After unmuting, the same position must bring back the low band's gains exactly as recorded
    // before the mute.
    expectGains(row(p.GetLowBandPanner(), 0), before, 0.0);
    EXPECT_GT(energy(row(p.GetHighBandPanner(), 0)), 0.99);
}

TEST(DualBandVectorBasePanning, LayoutsSwitchBothBands)
{
    DualBandVectorBasePanning p(1, 9);
    zsp::Point3Array layout = evenRing(8);
    layout.PushBack({0.0, 0.0, 1.0});
    p.SetLoudspeakerPositions(layout, zsp::Immediateness::Immediate);
    // The ninth loudspeaker, straight above, takes the layout out of the plane, so both bands must
    // leave 2D panning.
    EXPECT_FALSE(p.Is2DPanner());
    EXPECT_FALSE(p.GetHighBandPanner().Is2DPanner());
    // The source is twice as far as the zenith loudspeaker but in the same direction, so index 8
    // alone carries it.
    p.SetSourcePosition(0, {0.0, 0.0, 2.0}, zsp::Immediateness::Immediate);
    EXPECT_NEAR(row(p.GetLowBandPanner(), 0)[8], 1.0, 1e-9);
    EXPECT_NEAR(row(p.GetHighBandPanner(), 0)[8], 1.0, 1e-9);

    // A refusal comes from the low band first; the high band keeps its layout.
    zsp::Point3Array dome = evenRing(8, 30.0);
    dome.PushBack({0.0, 0.0, 1.0});
    EXPECT_THROW(p.SetLoudspeakerPositions(dome, zsp::Immediateness::Immediate), zsp::Exception);
    EXPECT_EQ(p.GetHighBandPanner().GetSpeakersPositions(Vorta::Pan::Positioning::Absolute), layout);
}

// Magnitude of the first n samples' spectrum at f.
double magnitudeAt(std::vector<float> const& x, double f, double fs)
{
    // Summing at f itself, not at a transform bin, lets f be any frequency: 30 Hz is no multiple
    // of 44100 / 2048, about 21.5 Hz.
    std::complex<double> sum = 0.0;
    for (std::size_t k = 0; k < x.size(); ++k)
        sum += static_cast<double>(x[k]) * std::polar(1.0, -2.0 * std::numbers::pi * f * static_cast<double>(k) / fs);
    // Without scaling by the length, a unit impulse has magnitude 1 at every f.
    return std::abs(sum);
}

// A source on a loudspeaker gets gain 1 there in both bands: the two bands sum to an all-pass.
TEST(DualBandVectorBasePanning, BandsRecombineFlat)
{
    // The block, about 46 ms at 44100 Hz, has to hold the filters' ringing, as a tail cut short
    // would disturb the measured magnitudes.
    unsigned const n = 2048;
    DualBandVectorBasePanning p(1, 4);
    p.Configure(44100.0, n, true);
    p.SetSourcePosition(0, p.GetSpeakersPositions(Vorta::Pan::Positioning::Absolute)[2], zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(1, n);
    zsp::AudioBuffer<float> out(4, n);
    in.Zero();
    in.GetChannel(0)[0] = 1.0f;
    p.Process(out, in);
    std::vector<float> const response(out.GetChannel(2), out.GetChannel(2) + n);
    // The frequencies lie below, at and above the default crossover of 700 Hz, where one band
    // dominates or both contribute.
    for (double f : {30.0, 350.0, 700.0, 1400.0, 6000.0, 18000.0})
        EXPECT_NEAR(magnitudeAt(response, f, 44100.0), 1.0, 1e-4) << f;
    // The other loudspeakers must stay at exact zero, so neither band may leak into them.
    for (unsigned c : {0u, 1u, 3u})
        for (unsigned s = 0; s < n; ++s)
            ASSERT_EQ(out.GetChannel(c)[s], 0.0f);
    EXPECT_NE(response[1], 0.0f); // an all-pass, not a plain copy
}

// Adding gives the replacing result on top of what was there; a block longer than the band
// buffers renders in chunks with the same result.
TEST(DualBandVectorBasePanning, AddingAndLongBlocks)
{
    unsigned const n = 300;
    zsp::AudioBuffer<float> in(2, n);
    for (unsigned s = 0; s < n; ++s)
    {
        in.GetChannel(0)[s] = std::sin(0.07f * s);
        in.GetChannel(1)[s] = (s % 17 == 0) ? 1.0f : -0.1f;
    }
    auto render = [&](unsigned maxBlock, bool adding) {
        // Each render gets a new panner, so no filter state carries over from one to the next.
        DualBandVectorBasePanning p(2, 5);
        p.Configure(48000.0, maxBlock, true);
        p.SetSourcePosition(0, aed(-70.0), zsp::Immediateness::Immediate);
        p.SetSourcePosition(1, aed(150.0), zsp::Immediateness::Immediate);
        zsp::AudioBuffer<float> out(5, n);
        // In replacing mode the 9.0 must vanish entirely; in adding mode the 0.5 must remain
        // beneath the result.
        for (unsigned c = 0; c < 5; ++c)
            std::fill_n(out.GetChannel(c), n, adding ? 0.5f : 9.0f);
        if (adding)
            p.ProcessAdding(out, in);
        else
            p.Process(out, in);
        return out;
    };
    zsp::AudioBuffer<float> const whole = render(512, false);
    // 300 samples are more than the maximum of 64 and no multiple of it (4 · 64 + 44), so the
    // render also has to deal with a remainder.
    zsp::AudioBuffer<float> const chunks = render(64, false);
    zsp::AudioBuffer<float> const added = render(512, true);
    for (unsigned c = 0; c < 5; ++c)
        for (unsigned s = 0; s < n; ++s)
        {
            // Splitting the block must not alter a single bit, whereas adding to 0.5 and
            // subtracting it again rounds in float, hence the tolerance in the next check.
            ASSERT_EQ(chunks.GetChannel(c)[s], whole.GetChannel(c)[s]) << c << " " << s;
            ASSERT_NEAR(added.GetChannel(c)[s] - 0.5f, whole.GetChannel(c)[s], 1e-6) << c << " " << s;
        }
}

TEST(DualBandVectorBasePanning, FactoryMakesItForAnyCount)
{
    for (unsigned outputs : {1u, 2u, 8u})
    {
        std::unique_ptr<Vorta::Pan> made(
            Vorta::Pan::Create(3, outputs, Vorta::Pan::Type::DualBandVbp, Vorta::Pan::SubType::Direct));
        // The cast proves the concrete class, even for one or two outputs, which cannot surround
        // the listener.
        EXPECT_NE(dynamic_cast<DualBandVectorBasePanning*>(made.get()), nullptr) << outputs;
        EXPECT_EQ(made->GetTypeAsString(), "dualbandvbp");
    }
    // Without sources the crossover still reads back.
    std::unique_ptr<Vorta::Pan> none(
        Vorta::Pan::Create(0, 4, Vorta::Pan::Type::DualBandVbp, Vorta::Pan::SubType::Direct));
    // A null pointer also casts to null, so this assertion ends the test before the pointer is
    // used.
    ASSERT_NE(dynamic_cast<DualBandVectorBasePanning*>(none.get()), nullptr);
    EXPECT_EQ(none->GetCrossoverFrequency(), 700.0);
}

} // namespace
