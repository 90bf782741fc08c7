#include "pan/VortaVbap3DPanning.h"

#include "pan/VortaNullPanning.h"
#include "pan/VortaPanTestSupport_test.h"
#include "utils/VortaSpeakers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

namespace
{

using namespace PanTest;

zsp::Point3Array octahedron()
{
    return {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
}

// On the octahedron the triplet of an octant is its three axis loudspeakers, whose matrix is
// the identity: amplitude gains are the direction's absolute components over their norm,
// intensity gains the square roots of those components over their sum.
TEST(Vbap3DPanning, OctahedronGainsInClosedForm)
{
    Vorta::Vbap3DPanning vbap(1, 6);
    Vorta::Vbip3DPanning vbip(1, 6);
    vbap.SetLoudspeakerPositions(octahedron(), zsp::Immediateness::Immediate);
    vbip.SetLoudspeakerPositions(octahedron(), zsp::Immediateness::Immediate);
    std::mt19937 generator(7);
    std::normal_distribution<double> normal;
    for (int n = 0; n < 200; ++n)
    {
        zsp::Point3 const p(normal(generator), normal(generator), normal(generator));
        double const c[6] = {std::max(p.x, 0.0), std::max(-p.x, 0.0), std::max(p.y, 0.0),
                             std::max(-p.y, 0.0), std::max(p.z, 0.0), std::max(-p.z, 0.0)};
        double const norm = p.Length();
        double const sum = std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z);
        std::vector<double> amplitude, intensity;
        for (double v : c)
        {
            amplitude.push_back(v / norm);
            intensity.push_back(std::sqrt(v / sum));
        }
        vbap.SetSourcePosition(0, p, zsp::Immediateness::Immediate);
        vbip.SetSourcePosition(0, p, zsp::Immediateness::Immediate);
        expectGains(row(vbap, 0), amplitude, 1e-12, "vbap");
        expectGains(row(vbip, 0), intensity, 1e-12, "vbip");
    }
}

// Over a 22.2 layout: a source on a loudspeaker plays there alone, and any direction plays on
// at most three loudspeakers with unit energy (amplitude) or unit intensity.
TEST(Vbap3DPanning, TwentyTwoLayout)
{
    Vorta::StandardSpeakerLayout const layout(Vorta::StandardSpeakerLayout::Type::Surround222);
    zsp::Point3Array const speakers = layout.GetSpeakerPositions();
    unsigned const n = static_cast<unsigned>(speakers.Size());
    ASSERT_EQ(n, 22u);
    Vorta::Vbap3DPanning vbap(1, n);
    Vorta::Vbip3DPanning vbip(1, n);
    vbap.SetLoudspeakerPositions(speakers, zsp::Immediateness::Immediate);
    vbip.SetLoudspeakerPositions(speakers, zsp::Immediateness::Immediate);
    for (unsigned s = 0; s < n; ++s)
    {
        std::vector<double> expected(n, 0.0);
        expected[s] = 1.0;
        vbap.SetSourcePosition(0, speakers[s] * 3.0, zsp::Immediateness::Immediate);
        vbip.SetSourcePosition(0, speakers[s] * 3.0, zsp::Immediateness::Immediate);
        expectGains(row(vbap, 0), expected, 1e-9, "vbap on speaker " + std::to_string(s));
        // Intensity gains are square roots: the partners' rounding-level shares show as ~1e-8.
        expectGains(row(vbip, 0), expected, 1e-7, "vbip on speaker " + std::to_string(s));
    }
    std::mt19937 generator(3);
    std::normal_distribution<double> normal;
    for (int k = 0; k < 300; ++k)
    {
        zsp::Point3 const p(normal(generator), normal(generator), normal(generator));
        vbap.SetSourcePosition(0, p, zsp::Immediateness::Immediate);
        auto const g = row(vbap, 0);
        unsigned playing = 0;
        for (double v : g)
        {
            EXPECT_GE(v, 0.0);
            playing += v > 0.0;
        }
        EXPECT_LE(playing, 3u);
        EXPECT_NEAR(energy(g), 1.0, 1e-12);
        // The gains steer back to the source: Σ g_i d_i points along p.
        zsp::Point3 steered;
        for (unsigned o = 0; o < n; ++o)
            steered += speakers[o].Normalized() * g[o];
        EXPECT_NEAR(steered.Normalized().Dot(p.Normalized()), 1.0, 1e-9);
    }
}

TEST(Vbap3DPanning, CreateNeedsThreeOutputs)
{
    std::unique_ptr<Vorta::Pan> two(Vorta::Vbap3DPanning::Create(1, 2));
    std::unique_ptr<Vorta::Pan> three(Vorta::Vbap3DPanning::Create(1, 3));
    std::unique_ptr<Vorta::Pan> four(Vorta::Vbip3DPanning::Create(1, 4));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(two.get()), nullptr);
    auto* t = dynamic_cast<Vorta::Vbap3DPanning*>(three.get());
    ASSERT_NE(t, nullptr);
    // Three directions are always planar: silent until a phantom closes the setup.
    EXPECT_FALSE(t->IsValid());
    EXPECT_EQ(row(*t, 0), std::vector<double>(3, 0.0));
    t->InsertPhantomNadir(true);
    t->SetLoudspeakerPositions(ring({0, 120, -120}, 20), zsp::Immediateness::Immediate);
    EXPECT_TRUE(t->IsValid());
    EXPECT_NEAR(energy(row(*t, 0)), 1.0, 1e-12);
    EXPECT_NE(dynamic_cast<Vorta::Vbip3DPanning*>(four.get()), nullptr);

    std::unique_ptr<Vorta::Pan> viaFactory(
        Vorta::Pan::Create(1, 8, Vorta::Pan::Type::Vbap3D, Vorta::Pan::SubType::Direct));
    EXPECT_NE(dynamic_cast<Vorta::Vbap3DPanning*>(viaFactory.get()), nullptr);
    EXPECT_FALSE(viaFactory->Is2DPanner());
    std::unique_ptr<Vorta::Pan> refused(Vorta::Pan::Create(1, 2, Vorta::Pan::Type::Vbip3D, Vorta::Pan::SubType::Direct));
    EXPECT_EQ(refused->GetTypeAsString(), "null");
}

TEST(Vbap3DPanning, RefusalsAndPhantoms)
{
    Vorta::Vbap3DPanning p(2, 8);
    p.SetLoudspeakerPositions(Vorta::Speakers::GetDefaultPositionsFor3D(8), zsp::Immediateness::Immediate);
    ASSERT_TRUE(p.IsValid());
    ASSERT_NEAR(energy(row(p, 0)), 1.0, 1e-12);

    // A horizontal ring is planar.
    expectThrowsText([&] { p.SetLoudspeakerPositions(evenRing(8), zsp::Immediateness::Immediate); },
                     "cannot build a 3-D vector-base panning as the loudspeaker setup is planar.");
    EXPECT_FALSE(p.IsValid());
    EXPECT_EQ(row(p, 0), std::vector<double>(8, 0.0));
    EXPECT_EQ(row(p, 1), std::vector<double>(8, 0.0));

    // With the zenith phantom the ring is accepted; a source high above plays on the two ring
    // loudspeakers of its triplet (the phantom's share dropped), normalised.
    p.InsertPhantomZenith(true);
    p.SetLoudspeakerPositions(evenRing(8), zsp::Immediateness::Immediate);
    EXPECT_TRUE(p.IsValid());
    EXPECT_TRUE(p.HasPhantomZenith());
    p.SetSourcePosition(0, aed(22.5, 80), zsp::Immediateness::Immediate);
    auto g = row(p, 0);
    std::vector<double> expected(8, 0.0);
    expected[0] = expected[1] = std::sqrt(0.5);
    expectGains(g, expected, 1e-9);
    // A source up at 45 degrees towards a loudspeaker plays on it alone (the phantom's share is
    // dropped).
    p.SetSourcePosition(0, aed(90, 45), zsp::Immediateness::Immediate);
    g = row(p, 0);
    EXPECT_NEAR(g[2], 1.0, 1e-9);

    // A dome above the listener: outside the bounding box.
    zsp::Point3Array dome = ring({0, 90, 180, -90}, 30);
    for (zsp::Point3& q : dome)
        q.z += 0.1;
    dome.PushBack({0.2, 0.2, 1.0});
    dome.PushBack(aed(45, 60));
    dome.PushBack(aed(-135, 60));
    dome.PushBack(aed(135, 20));
    expectThrowsText([&] { p.SetLoudspeakerPositions(dome, zsp::Immediateness::Immediate); },
                     "invalid setup for vbap : the reference position must be inside the speaker setup. Maybe try "
                     "using phantom speakers.");
    // The nadir phantom closes the dome from below.
    p.InsertPhantomNadir(true);
    EXPECT_TRUE(p.IsValid());
    p.SetLoudspeakerPositions(dome, zsp::Immediateness::Immediate);
    EXPECT_TRUE(p.IsValid());
    p.SetSourcePosition(1, aed(10, -60), zsp::Immediateness::Immediate);
    EXPECT_NEAR(energy(row(p, 1)), 1.0, 1e-12);

    zsp::Point3Array const flat{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    Vorta::Vbap3DPanning four(1, 4);
    EXPECT_TRUE(four.IsValid());
    expectThrowsText([&] { four.SetLoudspeakerPositions(flat, zsp::Immediateness::Immediate); },
                     "cannot build a 3-D vector-base panning as the loudspeaker setup is planar.");
    // Two loudspeakers (made directly, not through Create): never enough.
    Vorta::Vbap3DPanning two(1, 2);
    EXPECT_FALSE(two.IsValid());
    expectThrowsText([&] { two.SetLoudspeakerPositions(ring({-30, 30}), zsp::Immediateness::Immediate); },
                     "not enough loudspeakers for 3-D vector-base panning");
}

TEST(Vbap3DPanning, PhantomSwitchesAndTriangulationMode)
{
    Vorta::Vbap3DPanning p(1, 6);
    p.SetLoudspeakerPositions(octahedron(), zsp::Immediateness::Immediate);
    zsp::StringArray infos;
    p.PrintInfos(infos);
    ASSERT_EQ(infos.Size(), 2u + 8u); // two header lines, the eight octants
    EXPECT_EQ(infos[0], "panning type : vbap3d");
    EXPECT_EQ(infos[1], "panning subtype : direct");
    for (unsigned i = 2; i < infos.Size(); ++i)
    {
        std::string const line = infos[i].GetStdString();
        EXPECT_EQ(line.rfind("Triplet #" + std::to_string(i - 1) + " : ", 0), 0u) << line;
        EXPECT_EQ(line.back(), ' ');
    }

    // A real loudspeaker at the zenith: the phantom is not added.
    p.InsertPhantomZenith(true);
    EXPECT_TRUE(p.HasPhantomZenith());
    EXPECT_EQ(p.GetTriplets().GetLoudspeakers().Size(), 6u);
    p.InsertPhantomZenith(true); // unchanged: nothing happens
    EXPECT_EQ(p.GetTriplets().GetLoudspeakers().Size(), 6u);

    EXPECT_EQ(p.GetTriangulationModeName(), "delaunay");
    p.SetTriangulationMode("legacy");
    EXPECT_EQ(p.GetTriangulationModeName(), "legacy");
    EXPECT_THROW(p.SetTriangulationMode("bogus"), zsp::Exception);
    EXPECT_EQ(p.GetTriangulationModeName(), "legacy");
    p.SetSourcePosition(0, {1, 1, 1}, zsp::Immediateness::Immediate);
    double const r3 = 1.0 / std::sqrt(3.0);
    expectGains(row(p, 0), {r3, 0, r3, 0, r3, 0}, 1e-12);

    // A refused layout keeps the last triangulation for the information lines.
    EXPECT_THROW(p.SetLoudspeakerPositions(ring({0, 60, 120, 180, -120, -60}, 40), zsp::Immediateness::Immediate),
                 zsp::Exception);
    EXPECT_FALSE(p.IsValid());
    p.PrintInfos(infos);
    EXPECT_EQ(infos.Size(), 10u);
}

TEST(Vbap3DPanning, ExportsTheTriplets)
{
    Vorta::Vbap3DPanning p(1, 6);
    p.SetLoudspeakerPositions(octahedron(), zsp::Immediateness::Immediate);
    std::filesystem::path const dir = std::filesystem::temp_directory_path() / "vorta_vbap3d_export_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    zsp::File const file(zsp::String((dir / "triplets.m").string()));
    EXPECT_TRUE(p.ExportTripletsAsMatlabScript(file, zsp::Overwrite::Allowed));
    EXPECT_TRUE(std::filesystem::exists(dir / "triplets.m"));
    // An unwritable place: false, no exception.
    zsp::File const nowhere(zsp::String((dir / "missing" / "folder" / "t.m").string()));
    EXPECT_FALSE(p.ExportTripletsAsMatlabScript(nowhere, zsp::Overwrite::Allowed));
    std::filesystem::remove_all(dir);
}

} // namespace
