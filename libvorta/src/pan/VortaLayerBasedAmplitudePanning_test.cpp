#include "pan/VortaLayerBasedAmplitudePanning.h"

#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

using namespace PanTest;
using Vorta::LayerBasedAmplitudePanning;

zsp::Point3Array join(zsp::Point3Array a, zsp::Point3Array const& b)
{
    for (zsp::Point3 const& p : b)
        a.PushBack(p);
    return a;
}

// Unit-energy pair gains of planar amplitude panning between two ring loudspeakers at a1 < a < a2.
void pair(std::vector<double>& g, unsigned i1, unsigned i2, double a1, double a2, double a, double weight)
{
    double const s1 = std::sin((a2 - a) * kDeg);
    double const s2 = std::sin((a - a1) * kDeg);
    double const norm = std::hypot(s1, s2);
    g[i1] += weight * s1 / norm;
    g[i2] += weight * s2 / norm;
}

// Eight loudspeakers at elevation 0 (outputs 0-7), four at 45 degrees (outputs 8-11).
zsp::Point3Array twoRings() { return join(evenRing(8), evenRing(4, 45.0)); }

TEST(LayerBasedAmplitudePanning, CrossfadesBetweenSurroundingLayers)
{
    LayerBasedAmplitudePanning p(1, 12);
    p.SetLoudspeakerPositions(twoRings(), zsp::Immediateness::Immediate);
    ASSERT_EQ(p.GetNumLayers(), 2u);
    EXPECT_NEAR(p.GetLayer(0).elevation, 0.0, 1e-9);
    EXPECT_NEAR(p.GetLayer(1).elevation, 45.0, 1e-9);
    EXPECT_FALSE(p.Is2DPanner());

    struct Case
    {
        double azimuth;
        double elevation;
    };
    for (Case const c : {Case{20.0, 22.5}, Case{0.0, 22.5}, Case{200.0, 10.0}, Case{300.0, 40.0}, Case{20.0, 60.0},
                         Case{110.0, -20.0}, Case{70.0, 45.0}, Case{70.0, 0.0}})
    {
        p.SetSourcePosition(0, aed(c.azimuth, c.elevation, 3.0), zsp::Immediateness::Immediate);
        // Weights sin² and cos² of (1 − e/45)·π/2, clamped to the layers.
        double const t = std::clamp(1.0 - c.elevation / 45.0, 0.0, 1.0) * std::numbers::pi / 2.0;
        double const wLow = std::sin(t) * std::sin(t);
        double const wHigh = std::cos(t) * std::cos(t);
        double const scale = 1.0 / std::hypot(wLow, wHigh); // each layer's gains have unit energy
        std::vector<double> expected(12, 0.0);
        unsigned const k8 = static_cast<unsigned>(c.azimuth / 45.0);
        pair(expected, k8, (k8 + 1) % 8, 45.0 * k8, 45.0 * k8 + 45.0, c.azimuth, wLow * scale);
        unsigned const k4 = static_cast<unsigned>(c.azimuth / 90.0);
        pair(expected, 8 + k4, 8 + (k4 + 1) % 4, 90.0 * k4, 90.0 * k4 + 90.0, c.azimuth, wHigh * scale);
        expectGains(row(p, 0), expected, 2e-6,
                    "az " + std::to_string(c.azimuth) + " el " + std::to_string(c.elevation));
    }
    // Halfway up, on loudspeakers of both rings: 1/√2 each.
    p.SetSourcePosition(0, aed(0.0, 22.5), zsp::Immediateness::Immediate);
    EXPECT_NEAR(row(p, 0)[0], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(row(p, 0)[8], std::sqrt(0.5), 1e-6);
}

TEST(LayerBasedAmplitudePanning, GroupingFollowsTheLoudspeakerOrder)
{
    struct Case
    {
        std::vector<double> elevations;
        std::vector<std::vector<unsigned>> layers; // speaker indices, sorted by elevation
    };
    std::vector<Case> const cases{
        {{0, 2, 4}, {{0, 1}, {2}}},             // 4 is 3 degrees from the mean 1
        {{4, 2, 0}, {{2}, {0, 1}}},             // the other way round: {4, 2} (mean 3), then 0
        {{30, 0, 29, 1, 60}, {{1, 3}, {0, 2}, {4}}},
        {{-10, 10, -9, 11}, {{0, 2}, {1, 3}}},
    };
    for (Case const& c : cases)
    {
        zsp::Point3Array speakers;
        for (unsigned i = 0; i < c.elevations.size(); ++i)
            speakers.PushBack(aed(i * 360.0 / c.elevations.size() + 10.0, c.elevations[i]));
        LayerBasedAmplitudePanning p(1, static_cast<unsigned>(speakers.Size()));
        p.SetLoudspeakerPositions(speakers, zsp::Immediateness::Immediate);
        ASSERT_EQ(p.GetNumLayers(), c.layers.size()) << c.elevations[0];
        for (unsigned l = 0; l < c.layers.size(); ++l)
        {
            std::vector<unsigned> indices(p.GetLayer(l).speakerIndices.begin(), p.GetLayer(l).speakerIndices.end());
            EXPECT_EQ(indices, c.layers[l]) << "layer " << l;
        }
    }
}

TEST(LayerBasedAmplitudePanning, PlanarOnlyForOneFlatLayer)
{
    struct Case
    {
        double elevation;
        bool planar;
    };
    for (Case const c : {Case{0.0, true}, Case{0.5, true}, Case{-1.0, true}, Case{2.0, false}, Case{-30.0, false}})
    {
        LayerBasedAmplitudePanning p(1, 6);
        p.SetLoudspeakerPositions(evenRing(6, c.elevation), zsp::Immediateness::Immediate);
        EXPECT_EQ(p.GetNumLayers(), 1u);
        EXPECT_EQ(p.Is2DPanner(), c.planar) << c.elevation;
    }
}

TEST(LayerBasedAmplitudePanning, SingleLoudspeakerLayersAndOutputs)
{
    // A ring of four and one loudspeaker on top: the top layer gives its loudspeaker gain 1.
    LayerBasedAmplitudePanning p(1, 5);
    zsp::Point3Array speakers = evenRing(4);
    speakers.PushBack({0.0, 0.0, 1.0});
    p.SetLoudspeakerPositions(speakers, zsp::Immediateness::Immediate);
    ASSERT_EQ(p.GetNumLayers(), 2u);
    p.SetSourcePosition(0, aed(90.0, 45.0), zsp::Immediateness::Immediate);
    expectGains(row(p, 0), {0, std::sqrt(0.5), 0, 0, std::sqrt(0.5)}, 1e-6);
    // Straight above: only the top layer (weight 1).
    p.SetSourcePosition(0, {0.0, 0.0, 2.0}, zsp::Immediateness::Immediate);
    expectGains(row(p, 0), {0, 0, 0, 0, 1}, 1e-12);

    // One output: gain 1 whatever the direction.
    LayerBasedAmplitudePanning one(2, 1);
    one.SetSourcePosition(1, {-1.0, -1.0, -1.0}, zsp::Immediateness::Immediate);
    EXPECT_EQ(row(one, 0)[0], 1.0);
    EXPECT_EQ(row(one, 1)[0], 1.0);
}

// A source with no horizontal direction falls, within each layer, on the pair that holds 90
// degrees.
TEST(LayerBasedAmplitudePanning, SourceOnTheVerticalAxis)
{
    LayerBasedAmplitudePanning p(1, 4);
    p.SetLoudspeakerPositions(ring({45, 135, -135, -45}), zsp::Immediateness::Immediate);
    p.SetSourcePosition(0, {0.0, 0.0, 1.0}, zsp::Immediateness::Immediate);
    expectGains(row(p, 0), {std::sqrt(0.5), std::sqrt(0.5), 0, 0}, 1e-6);
}

// A ring that leaves the listener outside refuses the layout; the layers before it keep
// rendering, the refused one and those after it are silent.
TEST(LayerBasedAmplitudePanning, RefusedLayer)
{
    LayerBasedAmplitudePanning p(1, 7);
    zsp::Point3Array const speakers = join(evenRing(4), ring({-30, 0, 30}, 40.0));
    expectThrowsText([&] { p.SetLoudspeakerPositions(speakers, zsp::Immediateness::Immediate); },
                     "error when building loudspeaker layer: the reference position must be 'inside' the loudspeaker "
                     "setup.");
    ASSERT_EQ(p.GetNumLayers(), 2u);
    EXPECT_EQ(p.GetLayer(1).panner, nullptr);
    p.SetSourcePosition(0, aed(0.0, 20.0), zsp::Immediateness::Immediate);
    expectGains(row(p, 0), {1, 0, 0, 0, 0, 0, 0}, 1e-6);

    // Loudspeakers of one layer that coincide once projected are refused as well, and that
    // layer then renders nothing.
    LayerBasedAmplitudePanning q(1, 5);
    zsp::Point3Array close = evenRing(4);
    close.PushBack({1.01, 0.0, 0.04}); // 4 cm from (1, 0, 0), 1 cm once projected
    expectThrowsText([&] { q.SetLoudspeakerPositions(close, zsp::Immediateness::Immediate); },
                     "invalid loudspeaker setup: speaker #2 and #5 are almost coincident");
    ASSERT_EQ(q.GetNumLayers(), 1u);
    EXPECT_EQ(q.GetLayer(0).panner, nullptr);
    q.SetSourcePosition(0, aed(10.0), zsp::Immediateness::Immediate);
    EXPECT_LT(energy(row(q, 0)), 1e-19);
}

TEST(LayerBasedAmplitudePanning, FactoryMakesItOnTheDefaultLayout)
{
    for (unsigned outputs : {1u, 2u, 4u, 5u})
    {
        std::unique_ptr<Vorta::Pan> made(
            Vorta::Pan::Create(2, outputs, Vorta::Pan::Type::Lbap, Vorta::Pan::SubType::Direct));
        auto const* lbap = dynamic_cast<LayerBasedAmplitudePanning*>(made.get());
        ASSERT_NE(lbap, nullptr) << outputs;
        EXPECT_EQ(made->GetTypeAsString(), "lbap");
        EXPECT_NEAR(energy(row(*lbap, 0)), 1.0, 1e-9) << outputs;
    }
}

} // namespace
