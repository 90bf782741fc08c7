#include "pan/VortaAngularPanning.h"

#include "utils/VortaSpeakers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using Vorta::AngularPanning;
using zsp::Immediateness;
using zsp::Point3;
using zsp::Point3Array;

constexpr double kPiAngular = std::numbers::pi;

Point3Array angularPoints(std::vector<Point3> const& list)
{
    Point3Array a;
    for (Point3 const& p : list)
        a.PushBack(p);
    return a;
}

std::vector<double> gainsOf(AngularPanning const& pan, unsigned int source)
{
    std::vector<double> g;
    for (unsigned int o = 0; o < pan.GetNumOutputs(); ++o)
        g.push_back(pan.GetPendingGain(source, o));
    return g;
}

void expectAngularGains(std::vector<double> const& actual, std::vector<double> const& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-12) << "output " << k;
}

TEST(VortaAngularPanning, SquareLayoutWithWrapAround)
{
    AngularPanning pan(1, 4);
    pan.SetLoudspeakerPositions(angularPoints({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}), Immediateness::Immediate);
    double const h = std::sqrt(0.5);
    struct Case
    {
        Point3 source;
        std::vector<double> gains;
    };
    std::vector<Case> const cases = {
        {{1, 1, 0}, {h, h, 0, 0}},
        {{-1, -1, 0}, {0, 0, h, h}}, // between π and −π/2 through the wrap
        {{0, 1, 0}, {0, 1, 0, 0}},
        {{-1, 0, 0}, {0, 0, 1, 0}}, // θ = π on the speaker at π
        {{0, 0, 3}, {1, 0, 0, 0}},  // straight above: θ = 0
        {{2, 0, 7}, {1, 0, 0, 0}},  // elevation and distance ignored
        // θ = π/6 between 0 and π/2: t = (π/6)/(π/2)·π/2 = π/6.
        {{std::cos(kPiAngular / 6), std::sin(kPiAngular / 6), 0}, {std::cos(kPiAngular / 6), std::sin(kPiAngular / 6), 0, 0}},
        // θ = −2π/3 between π and −π/2 (unwrapped 3π/2): t = (4π/3 − π)/(π/2)·π/2 = π/3.
        {{std::cos(-2 * kPiAngular / 3), std::sin(-2 * kPiAngular / 3), 0}, {0, 0, std::cos(kPiAngular / 3), std::sin(kPiAngular / 3)}},
    };
    for (Case const& c : cases)
    {
        pan.SetSourcePosition(0, c.source, Immediateness::Immediate);
        expectAngularGains(gainsOf(pan, 0), c.gains);
        double power = 0;
        for (double g : gainsOf(pan, 0))
            power += g * g;
        EXPECT_NEAR(power, 1.0, 1e-12);
    }
}

TEST(VortaAngularPanning, UnevenPairFollowsTheSineCosineLaw)
{
    // Speakers at 10° and 100° (mathematical azimuths) and one behind.
    auto const at = [](double degrees) { return Point3(std::cos(degrees * kPiAngular / 180), std::sin(degrees * kPiAngular / 180), 0); };
    AngularPanning pan(1, 3);
    pan.SetLoudspeakerPositions(angularPoints({at(100), at(-150), at(10)}), Immediateness::Immediate);
    for (double const theta : {10.0, 25.0, 55.0, 99.0})
    {
        pan.SetSourcePosition(0, at(theta), Immediateness::Immediate);
        double const t = (theta - 10.0) / 90.0 * kPiAngular / 2;
        expectAngularGains(gainsOf(pan, 0), {std::sin(t), 0, std::cos(t)});
    }
    // Behind the first speaker pair: between 100° and 210° (−150°).
    pan.SetSourcePosition(0, at(155), Immediateness::Immediate);
    double const t = (155.0 - 100.0) / 110.0 * kPiAngular / 2;
    expectAngularGains(gainsOf(pan, 0), {std::cos(t), std::sin(t), 0});
}

TEST(VortaAngularPanning, ListenerTurnsThePanning)
{
    AngularPanning pan(1, 4);
    pan.SetLoudspeakerPositions(angularPoints({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}), Immediateness::Immediate);
    pan.SetSourcePosition(0, Point3(0, 1, 0), Immediateness::Immediate);
    // Moved listener, layout kept where it was: the source is seen along +x.
    pan.SetListenerPosition(Point3(-1, 1, 0), Immediateness::Immediate, false);
    expectAngularGains(gainsOf(pan, 0), {1, 0, 0, 0});
    pan.SetListenerPosition(Point3(0, 0, 0), Immediateness::Immediate, false);

    // A quarter turn about z: with the layout turned too, nothing changes; without, the source
    // (front) is seen at −x, on the third speaker.
    double const h = std::sqrt(0.5);
    pan.SetListenerOrientation(zsp::Quaternion(0, 0, h, h), Immediateness::Immediate, true);
    expectAngularGains(gainsOf(pan, 0), {0, 1, 0, 0});
    pan.SetListenerOrientation(zsp::Quaternion(0, 0, 0, 1), Immediateness::Immediate, true);
    pan.SetListenerOrientation(zsp::Quaternion(0, 0, h, h), Immediateness::Immediate, false);
    expectAngularGains(gainsOf(pan, 0), {0, 0, 1, 0});
}

TEST(VortaAngularPanning, DegenerateLayouts)
{
    AngularPanning one(2, 1);
    one.SetSourcePosition(1, Point3(-3, -1, 0), Immediateness::Immediate);
    expectAngularGains(gainsOf(one, 0), {1});
    expectAngularGains(gainsOf(one, 1), {1});

    AngularPanning none(2, 0);
    EXPECT_EQ(none.GetGainMatrix().GetNumColumns(), 0u);

    // Speakers 2 and 5 share azimuth 0: the map keeps index 5, speaker 2 never sounds.
    AngularPanning pan(1, 6);
    pan.SetLoudspeakerPositions(angularPoints({{0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {-1, -1, 0}, {2, 0, 0}}),
                                Immediateness::Immediate);
    for (Point3 const& p : {Point3(1, 0, 0), Point3(1, 0.2, 0), Point3(1, -0.2, 0)})
    {
        pan.SetSourcePosition(0, p, Immediateness::Immediate);
        EXPECT_EQ(pan.GetPendingGain(0, 2), 0.0);
    }
    pan.SetSourcePosition(0, Point3(1, 0, 0), Immediateness::Immediate);
    expectAngularGains(gainsOf(pan, 0), {0, 0, 0, 0, 0, 1});
}

TEST(VortaAngularPanning, StartsOnTheDefaultPlanarLayout)
{
    AngularPanning pan(2, 5);
    Point3Array const expected = Vorta::Speakers::GetDefaultPositionsForDimension(5, 2);
    EXPECT_EQ(pan.GetSpeakersPositions(Vorta::Pan::Positioning::Absolute), expected);
    EXPECT_TRUE(pan.Is2DPanner());
    // Gains are computed at construction: the default source (front) sits on the front speaker.
    unsigned long const front = expected.GetClosestPointIndex(Point3(0, 1, 0));
    for (unsigned int s = 0; s < 2; ++s)
        EXPECT_NEAR(pan.GetCurrentGain(s, static_cast<unsigned int>(front)), 1.0, 1e-12);
}

} // namespace
