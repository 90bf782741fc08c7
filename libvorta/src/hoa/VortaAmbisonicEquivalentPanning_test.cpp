/*
 * Checks the closed-form ambisonic panner against gains that can be worked out by hand. The gain
 * tests build a panner, through the helper below or through Pan::Create, place source 0 with
 * immediate effect and read its row of gains back, one per loudspeaker. Expected values are the
 * sum over the orders divided by the loudspeaker count, so the count fixes both the order and the
 * scale. The remaining tests cover the order derived from the count, the fallback to a null
 * panner, and the reported settings.
 */
#include "hoa/VortaAmbisonicEquivalentPanning.h"

#include "pan/VortaNullPanning.h"
#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorta::AmbisonicEquivalentPanningAnalytic;
using Vorta::AmbisonicEquivalentPanningAnalytic2D;
using Vorta::AmbisonicEquivalentPanningAnalytic3D;
using Vorta::Pan;
using Norm = zsp::SphericalHarmonic::Norm;
using zsp::Immediateness;
using zsp::Point3;

// The layout needs at least 5 loudspeakers: with fewer, Create gives a null panner, which the cast
// below does not match. The normalisation is set before the source because setting it recomputes
// with a ramp, while the source is placed with immediate effect.
std::unique_ptr<AmbisonicEquivalentPanningAnalytic> make(unsigned int dimension, zsp::Point3Array const& speakers,
                                                         Norm norm)
{
    std::unique_ptr<Pan> pan(dimension == 2 ? AmbisonicEquivalentPanningAnalytic2D::Create(1, speakers.Size())
                                            : AmbisonicEquivalentPanningAnalytic3D::Create(1, speakers.Size()));
    auto* aep = dynamic_cast<AmbisonicEquivalentPanningAnalytic*>(pan.release());
    aep->SetLoudspeakerPositions(speakers, Immediateness::Immediate);
    aep->SetEncodingNormalization(norm);
    aep->SetSourcePosition(0, {0, 2, 0}, Immediateness::Immediate, true); // straight ahead
    return std::unique_ptr<AmbisonicEquivalentPanningAnalytic>(aep);
}

TEST(VortaAmbisonicEquivalentPanning, OrdersFromTheLoudspeakerCount)
{
    for (unsigned int dimension : {2u, 3u})
    {
        std::unique_ptr<Pan> const four(dimension == 2 ? AmbisonicEquivalentPanningAnalytic2D::Create(2, 4)
                                                       : AmbisonicEquivalentPanningAnalytic3D::Create(2, 4));
        EXPECT_NE(dynamic_cast<Vorta::NullPanning const*>(four.get()), nullptr);
    }
    struct Case
    {
        unsigned int speakers, order2D, order3D;
    };
    // 2-D takes floor((L - 1) / 2) and 3-D floor(sqrt(L) - 1). With 8 loudspeakers that is
    // floor(3.5) = 3 and floor(1.83) = 1; 9 is the first count to reach order 2 in 3-D.
    for (Case const c : {Case{5, 2, 1}, Case{8, 3, 1}, Case{9, 4, 2}, Case{16, 7, 3}})
    {
        std::unique_ptr<Pan> const planar(Pan::Create(1, c.speakers, Pan::Type::Aep2D, Pan::SubType::Direct));
        std::unique_ptr<Pan> const spatial(Pan::Create(1, c.speakers, Pan::Type::Aep3D, Pan::SubType::Direct));
        EXPECT_EQ(planar->GetHoaOrder(), c.order2D) << c.speakers;
        EXPECT_EQ(spatial->GetHoaOrder(), c.order3D) << c.speakers;
        EXPECT_TRUE(planar->Is2DPanner());
        EXPECT_FALSE(spatial->Is2DPanner());
    }
}

TEST(VortaAmbisonicEquivalentPanning, ClosedForms)
{
    // Loudspeakers at 0 (the source's direction), 90, 180, 270 degrees and one more.
    zsp::Point3Array const ring = PanTest::ring({0, 90, 180, 270, 45});
    double const L = 5.0;
    {
        auto const sn2d = make(2, ring, Norm::SN2D); // order 2: 1 + cos γ + cos 2γ
        std::vector<double> const g = PanTest::row(*sn2d, 0);
        // Ahead, cos γ and cos 2γ are both 1, giving 3; at 90 degrees they are 0 and -1, which
        // cancels the constant term; at 180 degrees they are -1 and 1, leaving 1.
        EXPECT_NEAR(g[0], 3.0 / L, 1e-12);
        EXPECT_NEAR(g[1], 0.0, 1e-12);
        EXPECT_NEAR(g[2], 1.0 / L, 1e-12);
        EXPECT_NEAR(g[3], 0.0, 1e-12);
    }
    {
        auto const n2d = make(2, ring, Norm::N2D); // 1 + 2 cos γ + 2 cos 2γ
        EXPECT_NEAR(PanTest::row(*n2d, 0)[0], 5.0 / L, 1e-12);
    }
    // 3-D: a loudspeaker up makes the layout spatial; order 1 with 5 loudspeakers.
    zsp::Point3Array spatialLayout = PanTest::ring({0, 90, 180, 270});
    spatialLayout.PushBack(Point3(0, 0, 1));
    {
        auto const n3d = make(3, spatialLayout, Norm::N3D); // 1 + 3 cos γ
        std::vector<double> const g = PanTest::row(*n3d, 0);
        // The cosines 1, 0 and -1 give 4, 1 and -2, so a gain can be negative. The loudspeaker
        // overhead, index 4, is also at 90 degrees from the source and gets the same gain as the
        // one at the side.
        EXPECT_NEAR(g[0], 4.0 / L, 1e-12);
        EXPECT_NEAR(g[1], 1.0 / L, 1e-12);
        EXPECT_NEAR(g[2], -2.0 / L, 1e-12);
        EXPECT_NEAR(g[4], 1.0 / L, 1e-12);
    }
    {
        auto const sn3d = make(3, spatialLayout, Norm::SN3D); // (N + 1) / L ahead
        EXPECT_NEAR(PanTest::row(*sn3d, 0)[0], 2.0 / L, 1e-12);
        // A source at the listener is at angle 0 from every loudspeaker.
        sn3d->SetSourcePosition(0, {0, 0, 0}, Immediateness::Immediate, true);
        // The product of squared lengths is 0 here, below the 1e-9 threshold, so the cosine is set
        // to 1 and the undefined quotient 0 / 0 is dropped.
        for (double g : PanTest::row(*sn3d, 0))
            EXPECT_NEAR(g, 2.0 / L, 1e-12);
    }
    // Normalisations valid for the dimension but without a closed form give silence.
    for (Norm const norm : {Norm::Unnormalized, Norm::FuMa, Norm::MaxN})
    {
        auto const other = make(3, spatialLayout, norm);
        // Exact equality holds because FillGains writes literal zeros for an unsupported
        // normalisation instead of summing.
        for (double g : PanTest::row(*other, 0))
            EXPECT_EQ(g, 0.0);
    }
}

TEST(VortaAmbisonicEquivalentPanning, EightLoudspeakerRingMatchesTheSum)
{
    // 2-D order 3 on the default ring of 8: g_i = (1 + 2 Σ... in SN2D: Σ_l cos(l γ_i)) / 8.
    std::unique_ptr<Pan> const pan(Pan::Create(1, 8, Pan::Type::Aep2D, Pan::SubType::Direct));
    auto& aep = dynamic_cast<AmbisonicEquivalentPanningAnalytic&>(*pan);
    Point3 const source = PanTest::aed(20.0);
    aep.SetSourcePosition(0, source, Immediateness::Immediate, true);
    zsp::Point3Array const& speakers = aep.GetSpeakersPositions(Pan::Positioning::Absolute);
    std::vector<double> const g = PanTest::row(aep, 0);
    for (unsigned int i = 0; i < 8; ++i)
    {
        // The reference goes through the angle and std::cos, whereas the panner takes the cosine
        // from a dot product and gets the higher orders by recurrence, so the two agree only to
        // rounding.
        double const gamma = source.AngleBetween(speakers[i]);
        double const expected = (1.0 + std::cos(gamma) + std::cos(2 * gamma) + std::cos(3 * gamma)) / 8.0;
        EXPECT_NEAR(g[i], expected, 1e-12) << i;
    }
}

TEST(VortaAmbisonicEquivalentPanning, HugeAndUndefinedPositionsGiveFiniteGains)
{
    std::unique_ptr<Pan> const pan(Pan::Create(1, 9, Pan::Type::Aep3D, Pan::SubType::Direct));
    auto& aep = dynamic_cast<AmbisonicEquivalentPanningAnalytic&>(*pan);
    aep.SetSourcePosition(0, Point3(1, 1, 1), Immediateness::Immediate, true);
    std::vector<double> const diagonal = PanTest::row(aep, 0);
    // Squaring 1e300 overflows a double, so Convert first divides by the largest coordinate. That
    // brings the point back to about (1, 1, 1), hence the same gains as the diagonal.
    aep.SetSourcePosition(0, Point3(1e300, 1e300, 1e300), Immediateness::Immediate, true);
    PanTest::expectGains(PanTest::row(aep, 0), diagonal, 1e-12, "1e300");
    aep.SetSourcePosition(0, Point3(0, 0, 0), Immediateness::Immediate, true);
    std::vector<double> const atListener = PanTest::row(aep, 0);
    aep.SetSourcePosition(0, Point3(std::nan(""), 1, 0), Immediateness::Immediate, true);
    // Tolerance 0: one undefined coordinate makes Convert replace the whole point by the origin,
    // so the same arithmetic runs as for a source at the listener.
    PanTest::expectGains(PanTest::row(aep, 0), atListener, 0.0, "nan");
    // Infinite coordinates: finite gains (the listener's frame turns them into undefined ones).
    double const inf = std::numeric_limits<double>::infinity();
    aep.SetSourcePosition(0, Point3(inf, -inf, inf), Immediateness::Immediate, true);
    for (double g : PanTest::row(aep, 0))
        EXPECT_TRUE(std::isfinite(g));
}

TEST(VortaAmbisonicEquivalentPanning, NormalisationAndInfos)
{
    std::unique_ptr<Pan> const pan(Pan::Create(1, 9, Pan::Type::Aep3D, Pan::SubType::Direct));
    PanTest::expectThrowsText([&] { pan->SetEncodingNormalization(Norm::SN2D); },
                              "invalid normalization for 3D HOA : \"SN2D\"");
    // The normalisation is validated before it is stored, so the rejected call leaves the 3-D
    // default in place.
    EXPECT_EQ(pan->GetEncodingNormalization(), Norm::SN3D);
    zsp::StringArray lines;
    pan->PrintInfos(lines);
    std::vector<std::string> text;
    for (zsp::String const& l : lines)
        text.push_back(l.GetStdString());
    // The comparison fixes the order of the lines too: the base class writes the type and subtype
    // first, then the panner appends its own four.
    EXPECT_EQ(text, (std::vector<std::string>{"panning type : aep3d", "panning subtype : direct",
                                              "normalization : SN3D", "HOA order : 2", "dimension : 3",
                                              "optimization : basic"}));
    Vorta::HoaEncodingInfos const infos = pan->GetHoaEncodingInfos();
    EXPECT_EQ(infos.order, 2u);
    // The panner fills in only the order and the normalisation, so these two fields show the
    // defaults of HoaEncodingInfos.
    EXPECT_FALSE(infos.nfcCompensation);
    EXPECT_EQ(infos.nfcSpeakersRadius, 1.0);
}

} // namespace
