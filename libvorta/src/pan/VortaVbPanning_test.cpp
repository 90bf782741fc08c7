#include "pan/VortaVbPanning.h"

#include "pan/VortaPanTestSupport_test.h"


#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{

using namespace PanTest;

zsp::Point3Array ringWithTop()
{
    zsp::Point3Array p = evenRing(8);
    p.PushBack({0, 0, 1});
    return p;
}

TEST(VbPanning, InnerPannerFollowsTheLayout)
{
    Vorta::VbapPanning p(2, 9);
    EXPECT_EQ(p.GetTypeAsString(), "vbap");
    EXPECT_TRUE(p.Is2DPanner()); // default planar ring
    ASSERT_NE(p.GetPlanarPanner(), nullptr);
    EXPECT_EQ(p.GetSpatialPanner(), nullptr);

    p.SetLoudspeakerPositions(ringWithTop(), zsp::Immediateness::Immediate);
    EXPECT_FALSE(p.Is2DPanner());
    EXPECT_EQ(p.GetPlanarPanner(), nullptr);
    ASSERT_NE(p.GetSpatialPanner(), nullptr);
    // The outer gains are the inner panner's law.
    p.SetSourcePosition(0, {0, 0, 3}, zsp::Immediateness::Immediate);
    std::vector<double> top(9, 0.0);
    top[8] = 1.0;
    expectGains(row(p, 0), top, 1e-9);
    p.SetSourcePosition(1, aed(45), zsp::Immediateness::Immediate);
    std::vector<double> right(9, 0.0);
    right[1] = 1.0;
    expectGains(row(p, 1), right, 1e-9);

    // A new three-dimensional layout keeps the inner panner of "vbap".
    auto const* spatial = p.GetSpatialPanner();
    zsp::Point3Array moved = ringWithTop();
    moved[8] = aed(0, 70);
    p.SetLoudspeakerPositions(moved, zsp::Immediateness::Immediate);
    EXPECT_EQ(p.GetSpatialPanner(), spatial);

    // Back to the ring (nine loudspeakers on it): planar again.
    p.SetLoudspeakerPositions(evenRing(9), zsp::Immediateness::Immediate);
    EXPECT_TRUE(p.Is2DPanner());
    EXPECT_EQ(p.GetSpatialPanner(), nullptr);
    ASSERT_NE(p.GetPlanarPanner(), nullptr);
    p.SetSourcePosition(1, aed(80), zsp::Immediateness::Immediate);
    std::vector<double> onSpeaker(9, 0.0);
    onSpeaker[2] = 1.0;
    expectGains(row(p, 1), onSpeaker, 1e-5);
}

TEST(VbPanning, IntensityPannerRebuildsItsInnerPanner)
{
    Vorta::VbipPanning p(1, 9);
    EXPECT_EQ(p.GetTypeAsString(), "vbip");
    p.SetLoudspeakerPositions(ringWithTop(), zsp::Immediateness::Immediate);
    auto const* first = p.GetSpatialPanner();
    ASSERT_NE(first, nullptr);
    zsp::Point3Array moved = ringWithTop();
    moved[8] = aed(0, 70);
    p.SetLoudspeakerPositions(moved, zsp::Immediateness::Immediate);
    ASSERT_NE(p.GetSpatialPanner(), nullptr);
    // Halfway between two ring loudspeakers 45 degrees apart: √0.5 each.
    p.SetSourcePosition(0, aed(180 + 22.5), zsp::Immediateness::Immediate);
    std::vector<double> expected(9, 0.0);
    expected[4] = expected[5] = std::sqrt(0.5);
    expectGains(row(p, 0), expected, 1e-6);
}

TEST(VbPanning, FewLoudspeakersArePlanar)
{
    // One anywhere, two at one height: accepted by the planar panner.
    Vorta::VbapPanning mono(2, 1);
    EXPECT_EQ(row(mono, 1), std::vector<double>{1.0});
    mono.SetLoudspeakerPositions(zsp::Point3Array{aed(120, 50)}, zsp::Immediateness::Immediate);
    EXPECT_TRUE(mono.Is2DPanner());
    Vorta::VbapPanning stereo(1, 2);
    stereo.SetLoudspeakerPositions(ring({-100, 20}, 10), zsp::Immediateness::Immediate);
    EXPECT_TRUE(stereo.Is2DPanner());
    EXPECT_NEAR(energy(row(stereo, 0)), 1.0, 1e-12);
    // Three directions anywhere are coplanar: the planar panner takes them, and refuses them for
    // their heights.
    Vorta::VbapPanning three(1, 3);
    zsp::Point3Array const any{aed(-50, -20), aed(50, 10), aed(150, 40)};
    EXPECT_THROW(three.SetLoudspeakerPositions(any, zsp::Immediateness::Immediate), zsp::Exception);
    EXPECT_TRUE(three.Is2DPanner());
    EXPECT_NE(three.GetPlanarPanner(), nullptr);
}

TEST(VbPanning, VerticalRingIsChosenPlanarThenRefused)
{
    Vorta::VbapPanning p(1, 6);
    zsp::Point3Array vertical;
    for (int i = 0; i < 6; ++i)
        vertical.PushBack(aed(90, i * 60.0)); // a ring in the xz plane
    p.SetSourcePosition(0, aed(0), zsp::Immediateness::Immediate);
    EXPECT_THROW(p.SetLoudspeakerPositions(vertical, zsp::Immediateness::Immediate), zsp::Exception);
    EXPECT_TRUE(p.Is2DPanner());
    ASSERT_NE(p.GetPlanarPanner(), nullptr);
    EXPECT_FALSE(p.GetPlanarPanner()->IsValid());
    // From the next update on, the source is silent.
    p.SetSourcePosition(0, aed(10), zsp::Immediateness::Immediate);
    EXPECT_EQ(row(p, 0), std::vector<double>(6, 0.0));
    // An accepted layout restores it.
    p.SetLoudspeakerPositions(evenRing(6), zsp::Immediateness::Immediate);
    EXPECT_NEAR(energy(row(p, 0)), 1.0, 1e-12);
}

TEST(VbPanning, SettingsAreRememberedForTheSpatialPanner)
{
    Vorta::VbapPanning p(1, 8);
    p.SetLoudspeakerPositions(evenRing(8), zsp::Immediateness::Immediate);
    p.InsertPhantomZenith(true);
    EXPECT_TRUE(p.HasPhantomZenith());
    p.SetTriangulationMode("legacy");
    EXPECT_EQ(p.GetTriangulationModeName(), "legacy");
    p.SetSourcePosition(0, aed(30), zsp::Immediateness::Immediate);
    EXPECT_NEAR(energy(row(p, 0)), 1.0, 1e-12);

    // A planar layout exports nothing.
    std::filesystem::path const dir = std::filesystem::temp_directory_path() / "vorta_vbp_export_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    zsp::File const file(zsp::String((dir / "t.m").string()));
    EXPECT_FALSE(p.ExportTripletsAsMatlabScript(file, zsp::Overwrite::Allowed));
    EXPECT_FALSE(std::filesystem::exists(dir / "t.m"));

    // A ring above the listener and one below: three-dimensional, with the remembered settings.
    zsp::Point3Array twoRings = ring({0, 90, 180, -90}, 30);
    for (zsp::Point3 const& q : ring({45, 135, -135, -45}, -30))
        twoRings.PushBack(q);
    p.SetLoudspeakerPositions(twoRings, zsp::Immediateness::Immediate);
    ASSERT_NE(p.GetSpatialPanner(), nullptr);
    EXPECT_TRUE(p.GetSpatialPanner()->HasPhantomZenith());
    EXPECT_EQ(p.GetSpatialPanner()->GetTriangulationModeName(), "legacy");
    EXPECT_TRUE(p.ExportTripletsAsMatlabScript(file, zsp::Overwrite::Allowed));
    EXPECT_TRUE(std::filesystem::exists(dir / "t.m"));
    std::filesystem::remove_all(dir);

    // An unknown mode is accepted while planar and fails when a spatial panner takes it.
    Vorta::VbapPanning q(1, 8);
    q.SetTriangulationMode("bogus");
    EXPECT_EQ(q.GetTriangulationModeName(), "bogus");
    EXPECT_THROW(q.SetLoudspeakerPositions(twoRings, zsp::Immediateness::Immediate), zsp::Exception);
}

TEST(VbPanning, Factory)
{
    using Pan = Vorta::Pan;
    std::unique_ptr<Pan> vbap(Pan::Create(2, 8, Pan::Type::Vbap, Pan::SubType::Direct));
    std::unique_ptr<Pan> early(Pan::Create(2, 8, Pan::Type::Vbap, Pan::SubType::Early));
    std::unique_ptr<Pan> vbip(Pan::Create(2, 8, Pan::Type::Vbip, Pan::SubType::Direct));
    EXPECT_NE(dynamic_cast<Vorta::VbapPanning*>(vbap.get()), nullptr);
    EXPECT_NE(dynamic_cast<Vorta::VbapPanning*>(early.get()), nullptr);
    EXPECT_EQ(early->GetSubTypeAsString(), "early");
    EXPECT_NE(dynamic_cast<Vorta::VbipPanning*>(vbip.get()), nullptr);
    // Sources start in front: the default ring's front loudspeaker.
    auto const* a = dynamic_cast<Vorta::AmplitudePanning*>(vbap.get());
    ASSERT_NE(a, nullptr);
    std::vector<double> front(8, 0.0);
    front[0] = 1.0;
    expectGains(row(*a, 0), front, 1e-9);
}

} // namespace
