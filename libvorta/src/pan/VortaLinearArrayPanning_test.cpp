#include "pan/VortaLinearArrayPanning.h"

#include "pan/VortaNullPanning.h"
#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace PanTest;
using Vorta::LinearArrayPanning;

zsp::Point3Array line(std::vector<double> const& xs, double y = 4.0)
{
    zsp::Point3Array p;
    for (double x : xs)
        p.PushBack({x, y, 0.0});
    return p;
}

// Constant-power pair gains on the virtual circle: the loudspeakers of an evenly spaced line of n
// sit at −179 + 358·i/(n − 1) degrees and a source at x maps linearly between the ends.
std::vector<double> expectedOnEvenLine(unsigned n, double minX, double maxX, double x)
{
    std::vector<double> g(n, 0.0);
    double const az = (std::clamp(x, minX, maxX) - minX) / (maxX - minX) * 358.0 - 179.0;
    double const step = 358.0 / (n - 1);
    unsigned k = static_cast<unsigned>(std::floor((az + 179.0) / step));
    k = std::min(k, n - 2);
    double const a1 = -179.0 + step * k;
    double const a2 = a1 + step;
    double const g1 = std::sin((a2 - az) * kDeg);
    double const g2 = std::sin((az - a1) * kDeg);
    double const norm = std::hypot(g1, g2);
    g[k] = g1 / norm;
    g[k + 1] = g2 / norm;
    return g;
}

TEST(LinearArrayPanning, DefaultLineAndItsCircle)
{
    LinearArrayPanning p(1, 8);
    EXPECT_EQ(p.GetTypeAsString(), "laap");
    EXPECT_TRUE(p.Is2DPanner());
    EXPECT_FALSE(p.SupportsDivergence());
    auto const& speakers = p.GetSpeakersPositions(Vorta::Pan::Positioning::Absolute);
    for (unsigned i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(speakers[i].x, -1.75 + 0.5 * i, 1e-12);
        EXPECT_EQ(speakers[i].y, 4.0);
    }
    EXPECT_NEAR(p.GetMinX(), -1.75, 1e-12);
    EXPECT_NEAR(p.GetMaxX(), 1.75, 1e-12);
    // The inner ring holds the loudspeakers in the line's order at −179 + 358·i/7 degrees.
    ASSERT_NE(p.GetInnerPanner(), nullptr);
    auto const& ring = p.GetInnerPanner()->GetSpeakerPoints();
    for (unsigned i = 0; i < 8; ++i)
    {
        EXPECT_EQ(ring[i].index, i);
        EXPECT_NEAR(ring[i].azimuth, -179.0 + 358.0 * i / 7.0, 1e-9);
    }
}

TEST(LinearArrayPanning, GainsFollowTheSourceAlongTheLine)
{
    LinearArrayPanning p(1, 8);
    for (double x : {0.0, -1.75, 1.75, -1.25, 0.3, -0.9, 1.6, 0.25 + 1e-9, -1.7})
    {
        p.SetSourcePosition(0, {x, 2.0, 0.0}, zsp::Immediateness::Immediate);
        expectGains(row(p, 0), expectedOnEvenLine(8, -1.75, 1.75, x), 2e-6, "x " + std::to_string(x));
    }
    // The middle: the front direction, between the two middle loudspeakers.
    p.SetSourcePosition(0, {0.0, 1.0, 0.0}, zsp::Immediateness::Immediate);
    EXPECT_NEAR(row(p, 0)[3], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(row(p, 0)[4], std::sqrt(0.5), 1e-6);

    // Beyond an end: as at that end.
    struct Case
    {
        double x;
        unsigned speaker;
    };
    for (Case const c : {Case{-9.0, 0}, Case{-1.75, 0}, Case{12.0, 7}, Case{1.75, 7}, Case{0.25, 4}})
    {
        p.SetSourcePosition(0, {c.x, 3.0, 0.0}, zsp::Immediateness::Immediate);
        std::vector<double> one(8, 0.0);
        one[c.speaker] = 1.0;
        expectGains(row(p, 0), one, 1e-5, "x " + std::to_string(c.x));
    }
}

TEST(LinearArrayPanning, DepthAndHeightDoNotMatter)
{
    LinearArrayPanning p(1, 6);
    p.SetSourcePosition(0, {0.4, 1.0, 0.0}, zsp::Immediateness::Immediate);
    std::vector<double> const reference = row(p, 0);
    for (zsp::Point3 const q : {zsp::Point3(0.4, -3.0, 0.0), zsp::Point3(0.4, 20.0, 5.0), zsp::Point3(0.4, 0.0, -2.0)})
    {
        p.SetSourcePosition(0, q, zsp::Immediateness::Immediate);
        expectGains(row(p, 0), reference, 0.0);
    }
}

TEST(LinearArrayPanning, OnlyLinesAlongXAreAccepted)
{
    std::string const refusal = "the speaker array must be linear, along the x-axis.";
    struct Case
    {
        char const* what;
        zsp::Point3Array speakers;
        bool accepted;
    };
    zsp::Point3Array heights = line({-1, 0, 1, 2});
    heights[1].z = 0.7;
    heights[3].z = -1.2;
    zsp::Point3Array slanted = line({-1, 0, 1, 2});
    for (unsigned i = 0; i < 4; ++i)
        slanted[i].y += 0.02 * i;
    zsp::Point3Array alongY;
    for (double y : {1.0, 2.0, 3.0, 4.0})
        alongY.PushBack({0.5, y, 0.0});
    std::vector<Case> const cases{
        {"uneven spacing", line({-2, -0.5, 0.7, 2}), true},
        {"heights are ignored", heights, true},
        {"within 1 cm of the mean y", line({-1, 0, 1, 2}, 2.0), true},
        {"slanted", slanted, false},
        {"along y", alongY, false},
    };
    for (Case const& c : cases)
    {
        LinearArrayPanning p(1, 4);
        if (c.accepted)
        {
            EXPECT_NO_THROW(p.SetLoudspeakerPositions(c.speakers, zsp::Immediateness::Immediate)) << c.what;
            EXPECT_EQ(p.GetMinX(), c.speakers.GetXRange().lower) << c.what;
        }
        else
        {
            expectThrowsText([&] { p.SetLoudspeakerPositions(c.speakers, zsp::Immediateness::Immediate); }, refusal);
            EXPECT_NEAR(p.GetMinX(), -0.75, 1e-12) << c.what; // the previous line stays
        }
    }
}

// Two loudspeakers sit at −179 and 179 degrees: each takes the source alone, except within
// 1/358 of the line's length around the middle, where both share it equally.
TEST(LinearArrayPanning, TwoLoudspeakers)
{
    LinearArrayPanning p(1, 2);
    p.SetLoudspeakerPositions(line({-1.79, 1.79}), zsp::Immediateness::Immediate); // 1/358 of 3.58 m is 1 cm
    struct Case
    {
        double x;
        std::vector<double> gains;
    };
    double const h = std::sqrt(0.5);
    for (Case const& c : {Case{-1.0, {1, 0}}, Case{-0.011, {1, 0}}, Case{-0.009, {h, h}}, Case{0.0, {h, h}},
                          Case{0.009, {h, h}}, Case{0.011, {0, 1}}, Case{5.0, {0, 1}}})
    {
        p.SetSourcePosition(0, {c.x, 1.0, 0.0}, zsp::Immediateness::Immediate);
        expectGains(row(p, 0), c.gains, 1e-9, "x " + std::to_string(c.x));
    }
}

// The inner ring must still enclose the listener: with three loudspeakers the middle one may lie
// only 1/358 of the length off the midpoint.
TEST(LinearArrayPanning, InnerPannerRefusals)
{
    LinearArrayPanning p(1, 3);
    EXPECT_NO_THROW(p.SetLoudspeakerPositions(line({-1, 0.002, 1}), zsp::Immediateness::Immediate));
    expectThrowsText([&] { p.SetLoudspeakerPositions(line({-1, 0.02, 1}), zsp::Immediateness::Immediate); },
                     "invalid loudspeaker setup for 2-D vector-base panning: the reference position must be "
                     "'inside' the loudspeaker setup.");

    // An even line holds at most 209 loudspeakers: beyond, two mapped directions come closer
    // than 3 cm on the unit circle.
    std::unique_ptr<Vorta::Pan> fits(Vorta::Pan::Create(1, 209, Vorta::Pan::Type::Laap, Vorta::Pan::SubType::Direct));
    EXPECT_NE(dynamic_cast<LinearArrayPanning*>(fits.get()), nullptr);
    std::unique_ptr<Vorta::Pan> tooMany(
        Vorta::Pan::Create(1, 210, Vorta::Pan::Type::Laap, Vorta::Pan::SubType::Direct));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(tooMany.get()), nullptr);
}

// One loudspeaker: the line has no length; every source plays on it.
TEST(LinearArrayPanning, SingleLoudspeakerTakesEverySource)
{
    LinearArrayPanning p(2, 1);
    EXPECT_EQ(p.GetMinX(), p.GetMaxX());
    p.SetOmniSpreadFactor(1, 60.0, zsp::Immediateness::Immediate);
    for (double x : {-3.0, 0.0, 0.0001, 7.0})
    {
        p.SetSourcePosition(0, {x, 2.0, 0.0}, zsp::Immediateness::Immediate);
        p.SetSourcePosition(1, {x, -1.0, 0.5}, zsp::Immediateness::Immediate);
        EXPECT_EQ(row(p, 0)[0], 1.0) << x;
        EXPECT_NEAR(row(p, 1)[0], 1.0, 1e-12) << x;
    }
    zsp::Point3 const mapped = p.mapToCircular({3.0, 1.0, 0.0});
    EXPECT_TRUE(std::isfinite(mapped.x) && std::isfinite(mapped.y));
}

// Spread widens the source along the line and keeps the unspread energy.
TEST(LinearArrayPanning, SpreadAlongTheLine)
{
    LinearArrayPanning p(1, 8);
    p.SetSourcePosition(0, {0.0, 1.0, 0.0}, zsp::Immediateness::Immediate);
    p.SetOmniSpreadFactor(0, 99.0, zsp::Immediateness::Immediate);
    std::vector<double> const g = row(p, 0);
    EXPECT_NEAR(energy(g), 1.0, 1e-9);
    unsigned audible = 0;
    for (double v : g)
        audible += v > 1e-3 ? 1 : 0;
    EXPECT_EQ(audible, 8u); // the fan reaches both ends from the middle
    EXPECT_NEAR(g[0], g[7], 1e-9);
}

TEST(LinearArrayPanning, FactoryMakesItForAnyCount)
{
    for (unsigned outputs : {1u, 2u, 5u, 16u})
    {
        std::unique_ptr<Vorta::Pan> made(
            Vorta::Pan::Create(2, outputs, Vorta::Pan::Type::Laap, Vorta::Pan::SubType::Direct));
        EXPECT_NE(dynamic_cast<LinearArrayPanning*>(made.get()), nullptr) << outputs;
        EXPECT_EQ(made->GetTypeAsString(), "laap");
    }
}

} // namespace
