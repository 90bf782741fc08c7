#include "pan/VortaVbap2DPanning.h"

#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace PanTest;

TEST(Vbap2DPanning, SourceOnALoudspeakerPlaysThereAlone)
{
    std::vector<double> const azimuths = {0, 72, 144, -144, -72};
    Vorta::Vbap2DPanning vbap(5, 5);
    Vorta::Vbip2DPanning vbip(5, 5);
    for (Vorta::VectorBased2DPanning* p : std::vector<Vorta::VectorBased2DPanning*>{&vbap, &vbip})
    {
        p->SetLoudspeakerPositions(ring(azimuths), zsp::Immediateness::Immediate);
        EXPECT_TRUE(p->IsValid());
        for (unsigned s = 0; s < 5; ++s)
        {
            p->SetSourcePosition(s, aed(azimuths[s], 0, 2.5), zsp::Immediateness::Immediate);
            // The partner's share is within the six-decimal rounding of the pair matrices
            // (compared squared: intensity gains are square roots).
            std::vector<double> squared, expected(5, 0.0);
            for (double g : row(*p, s))
                squared.push_back(g * g);
            expected[s] = 1.0;
            expectGains(squared, expected, 1e-6, p->GetTypeAsString().GetStdString());
        }
    }
}

// Between loudspeakers at a and b (navigational degrees) the amplitude gains are
// sin(b − θ) and sin(θ − a), scaled to unit energy: the tangent law. The intensity gains are
// the square roots of the same values scaled to unit sum.
TEST(Vbap2DPanning, PairGainsFollowTheClosedForm)
{
    std::vector<double> const azimuths = {-110, -30, 30, 110};
    Vorta::Vbap2DPanning vbap(1, 4);
    Vorta::Vbip2DPanning vbip(1, 4);
    vbap.SetLoudspeakerPositions(ring(azimuths), zsp::Immediateness::Immediate);
    vbip.SetLoudspeakerPositions(ring(azimuths), zsp::Immediateness::Immediate);
    for (double theta = -180; theta < 180; theta += 7.5)
    {
        // The pair holding theta, the closing pair (110, -110) included.
        unsigned k = 3;
        for (unsigned i = 0; i < 3; ++i)
            if (azimuths[i] <= theta && theta <= azimuths[i + 1])
            {
                k = i;
                break;
            }
        unsigned const next = (k + 1) % 4;
        double const a = azimuths[k];
        double b = azimuths[next];
        double t = theta;
        if (b < a)
        {
            b += 360;
            if (t < a)
                t += 360;
        }
        double const g1 = std::sin((b - t) * kDeg);
        double const g2 = std::sin((t - a) * kDeg);
        std::vector<double> amplitude(4, 0.0), intensity(4, 0.0);
        amplitude[k] = g1 / std::hypot(g1, g2);
        amplitude[next] = g2 / std::hypot(g1, g2);
        intensity[k] = g1 / (g1 + g2); // squared intensity gains
        intensity[next] = g2 / (g1 + g2);

        vbap.SetSourcePosition(0, aed(theta), zsp::Immediateness::Immediate);
        vbip.SetSourcePosition(0, aed(theta), zsp::Immediateness::Immediate);
        std::string const what = "theta " + std::to_string(theta);
        expectGains(row(vbap, 0), amplitude, 5e-6, what);
        std::vector<double> squared;
        for (double g : row(vbip, 0))
            squared.push_back(g * g);
        expectGains(squared, intensity, 5e-6, what);
        EXPECT_NEAR(energy(row(vbap, 0)), 1.0, 1e-12);
        EXPECT_NEAR(energy(row(vbip, 0)), 1.0, 1e-12);
    }
}

TEST(Vbap2DPanning, GainsFollowTheListener)
{
    Vorta::Vbap2DPanning p(1, 4);
    p.SetLoudspeakerPositions(ring({45, 135, -135, -45}), zsp::Immediateness::Immediate);
    // The listener moves to the left: a source in front of it stays in its front pair.
    p.SetListenerPosition({-0.2, 0, 0}, zsp::Immediateness::Immediate, true);
    p.SetSourcePosition(0, {-0.2, 1, 0}, zsp::Immediateness::Immediate);
    auto const g = row(p, 0);
    EXPECT_GT(g[0], 0.0);
    EXPECT_GT(g[3], 0.0);
    EXPECT_EQ(g[1], 0.0);
    EXPECT_EQ(g[2], 0.0);
    EXPECT_NEAR(energy(g), 1.0, 1e-12);
}

TEST(Vbap2DPanning, RefusedLayoutsSilenceTheSources)
{
    Vorta::Vbap2DPanning p(2, 4);
    p.SetLoudspeakerPositions(ring({45, 135, -135, -45}), zsp::Immediateness::Immediate);
    p.SetSourcePosition(0, aed(45), zsp::Immediateness::Immediate);
    ASSERT_NEAR(row(p, 0)[0], 1.0, 1e-9);

    // Heights differ by more than 5 cm.
    zsp::Point3Array high = ring({45, 135, -135, -45});
    high[2].z = 0.06;
    expectThrowsText([&] { p.SetLoudspeakerPositions(high, zsp::Immediateness::Immediate); },
                     "cannot build a 2-D vector-base panning as the loudspeaker setup is not planar.");
    EXPECT_FALSE(p.IsValid());
    expectGains(row(p, 0), {0, 0, 0, 0}, 0.0);
    expectGains(row(p, 1), {0, 0, 0, 0}, 0.0);
    // Ramped, not cut.
    EXPECT_NEAR(p.GetCurrentGain(0, 0), 1.0, 1e-9);

    // 5 cm is accepted, and the gains come back.
    high[2].z = 0.05;
    p.SetLoudspeakerPositions(high, zsp::Immediateness::Immediate);
    EXPECT_TRUE(p.IsValid());
    EXPECT_NEAR(row(p, 0)[0], 1.0, 1e-9);

    // All loudspeakers in front: the listener is outside their hull.
    std::string const outside = "invalid loudspeaker setup for 2-D vector-base panning: the reference position must "
                                "be 'inside' the loudspeaker setup.";
    expectThrowsText([&] { p.SetLoudspeakerPositions(ring({-60, -20, 20, 60}), zsp::Immediateness::Immediate); },
                     outside);
    EXPECT_FALSE(p.IsValid());
    expectGains(row(p, 0), {0, 0, 0, 0}, 0.0);
    // Loudspeakers on one line enclose nothing either.
    zsp::Point3Array const line{{-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    expectThrowsText([&] { p.SetLoudspeakerPositions(line, zsp::Immediateness::Immediate); }, outside);

    p.SetLoudspeakerPositions(ring({45, 135, -135, -45}), zsp::Immediateness::Immediate);
    EXPECT_TRUE(p.IsValid());
    EXPECT_NEAR(row(p, 0)[0], 1.0, 1e-9);
}

TEST(Vbap2DPanning, OneAndTwoLoudspeakers)
{
    // One output: gain 1 whatever the direction, from construction on, and no layout check.
    Vorta::Vbap2DPanning mono(2, 1);
    EXPECT_EQ(row(mono, 0), std::vector<double>{1.0});
    mono.SetLoudspeakerPositions(zsp::Point3Array{{0, -3, 2}}, zsp::Immediateness::Immediate);
    mono.SetSourcePosition(1, aed(-150, 40), zsp::Immediateness::Immediate);
    EXPECT_EQ(row(mono, 1), std::vector<double>{1.0});

    // Two outputs: only the heights are checked (the listener need not be between them).
    Vorta::Vbap2DPanning stereo(1, 2);
    stereo.SetLoudspeakerPositions(ring({-30, 30}), zsp::Immediateness::Immediate);
    stereo.SetSourcePosition(0, aed(0), zsp::Immediateness::Immediate);
    expectGains(row(stereo, 0), {std::sqrt(0.5), std::sqrt(0.5)}, 1e-6);
    stereo.SetLoudspeakerPositions(zsp::Point3Array{{-1, 2, 0}, {1, 2, 0}}, zsp::Immediateness::Immediate);
    EXPECT_TRUE(stereo.IsValid());
    zsp::Point3Array tilted{{-1, 2, 0}, {1, 2, 0.1}};
    EXPECT_THROW(stereo.SetLoudspeakerPositions(tilted, zsp::Immediateness::Immediate), zsp::Exception);
}

TEST(Vbap2DPanning, SpreadKeepsTheEnergy)
{
    Vorta::Vbap2DPanning p(1, 8);
    p.SetLoudspeakerPositions(evenRing(8), zsp::Immediateness::Immediate);
    p.SetSourcePosition(0, aed(0), zsp::Immediateness::Immediate);
    p.SetOmniSpreadFactor(0, 60, zsp::Immediateness::Immediate);
    auto const g = row(p, 0);
    EXPECT_NEAR(energy(g), 1.0, 1e-12);
    unsigned playing = 0;
    for (double v : g)
        playing += v > 1e-9;
    EXPECT_GT(playing, 2u);
}

TEST(Vbap2DPanning, FactoryTypes)
{
    std::unique_ptr<Vorta::Pan> a(Vorta::Pan::Create(2, 6, Vorta::Pan::Type::Vbap2D, Vorta::Pan::SubType::Direct));
    std::unique_ptr<Vorta::Pan> i(Vorta::Pan::Create(2, 6, Vorta::Pan::Type::Vbip2D, Vorta::Pan::SubType::Direct));
    EXPECT_NE(dynamic_cast<Vorta::Vbap2DPanning*>(a.get()), nullptr);
    EXPECT_NE(dynamic_cast<Vorta::Vbip2DPanning*>(i.get()), nullptr);
    EXPECT_EQ(a->GetTypeAsString(), "vbap2d");
    EXPECT_EQ(i->GetTypeAsString(), "vbip2d");
    EXPECT_TRUE(a->Is2DPanner());
}

} // namespace
