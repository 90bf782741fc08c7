#include "pan/VortaVectorBaseGains.h"

#include "geometry/ZspVbapTriplets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace
{

using Vorta::VectorBase::SpeakerPairs;

constexpr double kDeg = std::numbers::pi / 180.0;

// Navigational direction (degrees, clockwise from the front) on the horizontal unit circle.
zsp::Point3 horizontal(double azimuthDegrees)
{
    return {std::sin(azimuthDegrees * kDeg), std::cos(azimuthDegrees * kDeg), 0.0};
}

zsp::Point3Array ring(std::vector<double> const& azimuths)
{
    zsp::Point3Array p;
    for (double a : azimuths)
        p.PushBack(horizontal(a));
    return p;
}

std::vector<double> pairGains(SpeakerPairs const& pairs, zsp::Point3 const& source, bool energy = true)
{
    zsp::Vector<double> g(pairs.GetNumSpeakers());
    pairs.AddGains(source, g);
    if (energy)
        Vorta::VectorBase::NormalizeEnergy(g);
    return {g.begin(), g.end()};
}

TEST(VectorBaseAzimuth, NavigationalDegrees)
{
    struct Case
    {
        double x, y, expected;
    };
    for (Case const& c : std::vector<Case>{{0, 1, 0},
                                           {1, 0, 90},
                                           {-1, 0, -90},
                                           {0, -1, -180},
                                           {1, 1, 45},
                                           {-1, -1, -135},
                                           {0, 0, 90},
                                           {-0.0, 0, 90},
                                           {-0.0, -0.0, 90}})
        EXPECT_NEAR(Vorta::VectorBase::Azimuth(c.x, c.y), c.expected, 1e-12) << c.x << ", " << c.y;
}

TEST(VectorBaseNormalisation, EnergyAndIntensity)
{
    zsp::Vector<double> e{3.0, 4.0, 0.0};
    Vorta::VectorBase::NormalizeEnergy(e);
    EXPECT_DOUBLE_EQ(e[0], 0.6);
    EXPECT_DOUBLE_EQ(e[1], 0.8);
    EXPECT_EQ(e[2], 0.0);

    // The energy is summed in index order, zeros and all: rows with zeros, negative zeros and a
    // NaN give exactly the plain sum's results.
    std::vector<std::vector<double>> const rows = {{0.0, 0.3, 0.0, -0.0, 0.7, 0.0, 1e-3},
                                                   {0.1, 0.2, 0.3, 0.4, 0.5},
                                                   {0.0, -0.0, 0.0},
                                                   {0.0, std::nan(""), 0.5, -0.0}};
    for (std::vector<double> const& row : rows)
    {
        double sum = 0.0;
        for (double g : row)
            sum += g * g;
        double const scale = 1.0 / std::max(std::sqrt(sum), 1e-10);
        zsp::Vector<double> normalised(row.size());
        std::copy(row.begin(), row.end(), normalised.begin());
        Vorta::VectorBase::NormalizeEnergy(normalised);
        for (std::size_t k = 0; k < row.size(); ++k)
        {
            double const expected = row[k] * scale;
            if (std::isnan(expected))
            {
                EXPECT_TRUE(std::isnan(normalised[k])) << k;
                continue;
            }
            EXPECT_EQ(normalised[k], expected) << k;
            EXPECT_EQ(std::signbit(normalised[k]), std::signbit(expected)) << k;
        }
    }

    zsp::Vector<double> silent{0.0, 0.0};
    Vorta::VectorBase::NormalizeEnergy(silent);
    EXPECT_EQ(silent[0], 0.0);
    Vorta::VectorBase::NormalizeIntensity(silent, 2);
    EXPECT_EQ(silent[1], 0.0);

    // Intensity: the squares of the results sum to 1 and keep the proportions of the inputs.
    zsp::Vector<double> i{1.0, 3.0, 0.0};
    Vorta::VectorBase::NormalizeIntensity(i, 3);
    EXPECT_DOUBLE_EQ(i[0], 0.5);
    EXPECT_DOUBLE_EQ(i[1], std::sqrt(0.75));
    EXPECT_EQ(i[2], 0.0);
}

TEST(VectorBasePairs, SortedRingAndPairChoice)
{
    // -30, 30 and straight behind sort as (-180, -30, 30).
    SpeakerPairs pairs(3);
    pairs.Build(ring({-30, 30, 180}));
    std::vector<unsigned> order;
    std::vector<double> azimuths;
    for (auto const& p : pairs.GetPoints())
    {
        order.push_back(p.index);
        azimuths.push_back(p.azimuth);
    }
    EXPECT_EQ(order, (std::vector<unsigned>{2, 0, 1}));
    EXPECT_NEAR(azimuths[0], -180.0, 1e-9);
    EXPECT_NEAR(azimuths[1], -30.0, 1e-9);
    EXPECT_NEAR(azimuths[2], 30.0, 1e-9);
    // The pair matrices hold the sorted directions rounded to six decimals.
    EXPECT_EQ(pairs.GetPairs()[1].a11, -0.5);
    EXPECT_EQ(pairs.GetPairs()[1].a21, 0.866025);
    EXPECT_EQ(pairs.GetPairs()[2].a12, 0.0);
    EXPECT_EQ(pairs.GetPairs()[2].a22, -1.0);

    auto g = pairGains(pairs, horizontal(0));
    EXPECT_NEAR(g[0], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(g[1], std::sqrt(0.5), 1e-6);
    EXPECT_EQ(g[2], 0.0);

    g = pairGains(pairs, horizontal(-100));
    EXPECT_GT(g[0], 0.0);
    EXPECT_GT(g[2], 0.0);
    EXPECT_EQ(g[1], 0.0);

    // 100 degrees lies in no ascending interval: the closing pair (30, -180).
    g = pairGains(pairs, horizontal(100));
    EXPECT_EQ(g[0], 0.0);
    EXPECT_GT(g[1], 0.0);
    EXPECT_GT(g[2], 0.0);
}

// Between two loudspeakers at ±φ0 the gains follow the tangent law
// (gR − gL) / (gR + gL) = tan φ / tan φ0, and, normalised, gL = sin(φ0 − φ) / s,
// gR = sin(φ0 + φ) / s with s making unit energy.
TEST(VectorBasePairs, TangentLawBetweenTwoLoudspeakers)
{
    for (double phi0 : {30.0, 45.0, 60.0})
    {
        SpeakerPairs pairs(2);
        pairs.Build(ring({-phi0, phi0}));
        for (double phi = -phi0; phi <= phi0; phi += phi0 / 8)
        {
            auto const g = pairGains(pairs, horizontal(phi));
            double const gl = g[0];
            double const gr = g[1];
            EXPECT_NEAR(gl * gl + gr * gr, 1.0, 1e-12);
            EXPECT_NEAR((gr - gl) / (gr + gl), std::tan(phi * kDeg) / std::tan(phi0 * kDeg), 1e-5)
                << phi0 << " " << phi;
            double const a = std::sin((phi0 - phi) * kDeg);
            double const b = std::sin((phi0 + phi) * kDeg);
            double const s = std::hypot(a, b);
            EXPECT_NEAR(gl, a / s, 1e-5);
            EXPECT_NEAR(gr, b / s, 1e-5);
        }
    }
}

TEST(VectorBasePairs, EdgeDirections)
{
    SpeakerPairs pairs(2);
    pairs.Build(ring({-30, 30}));
    // Behind: both solved gains negative, so both speakers play equally.
    auto g = pairGains(pairs, horizontal(180));
    EXPECT_NEAR(g[0], std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(g[1], std::sqrt(0.5), 1e-12);
    // One positive and one negative value: the 30-degree speaker alone.
    g = pairGains(pairs, horizontal(100));
    EXPECT_EQ(g[0], 0.0);
    EXPECT_NEAR(g[1], 1.0, 1e-12);

    // On a loudspeaker: that one alone (its partner within the six-decimal rounding).
    SpeakerPairs quad(4);
    quad.Build(ring({45, 135, -135, -45}));
    for (unsigned s = 0; s < 4; ++s)
    {
        g = pairGains(quad, horizontal(std::vector<double>{45, 135, -135, -45}[s]));
        for (unsigned o = 0; o < 4; ++o)
            EXPECT_NEAR(g[o], o == s ? 1.0 : 0.0, 1e-5) << s << " " << o;
    }
    // No horizontal direction (the listener's position, straight above): azimuth 90, whose
    // pair (45, 135) takes equal gains.
    for (zsp::Point3 const& p : {zsp::Point3(0, 0, 0), zsp::Point3(0, 0, 1)})
    {
        g = pairGains(quad, p);
        EXPECT_NEAR(g[0], std::sqrt(0.5), 1e-12);
        EXPECT_NEAR(g[1], std::sqrt(0.5), 1e-12);
        EXPECT_EQ(g[2], 0.0);
        EXPECT_EQ(g[3], 0.0);
    }
    // Elevation does not change the horizontal panning.
    auto const flat = pairGains(quad, horizontal(70));
    auto const raised = pairGains(quad, zsp::Point3(horizontal(70).x, horizontal(70).y, 2.0));
    for (unsigned o = 0; o < 4; ++o)
        EXPECT_NEAR(flat[o], raised[o], 1e-12);

    // Intensity panning halfway between speakers 90 degrees apart: √0.5 each.
    zsp::Vector<double> v(4);
    quad.AddGains(horizontal(90), v);
    Vorta::VectorBase::NormalizeIntensity(v, 4);
    EXPECT_NEAR(v[0], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(v[1], std::sqrt(0.5), 1e-6);

    // One speaker: gain 1 whatever the direction, set rather than added.
    SpeakerPairs mono(1);
    mono.Build(ring({0}));
    zsp::Vector<double> one{5.0};
    mono.AddGains(horizontal(-120), one);
    EXPECT_EQ(one[0], 1.0);
}

// Same value to the bit (NaN counts as equal to NaN).
bool pairSearchSameBits(double a, double b)
{
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y || (std::isnan(a) && std::isnan(b));
}

// The pair is found by bisection over the sorted azimuths; it must be the pair the scan in order
// finds (the first interval holding the azimuth, else the closing pair), also on the interval
// ends, with loudspeakers sharing a direction, behind the listener at −180 and for a direction
// that is not a number, whichever pair the search tries first. The pair row normalised alone
// equals the whole row normalised.
TEST(VectorBasePairs, PairSearchAndPairNormalisationMatchTheScanInOrder)
{
    std::mt19937 generator(11);
    std::uniform_real_distribution<double> uniform(-180.0, 180.0);
    std::vector<zsp::Point3Array> rings = {ring({-30, 30, 180}), ring({0, 0, 90, 90, 180, -90}),
                                           ring({-180, -180, 0, 120})};
    for (unsigned int n : {2u, 5u, 16u, 64u})
    {
        std::vector<double> azimuths;
        for (unsigned int k = 0; k < n; ++k)
            azimuths.push_back(k % 7 == 3 && k > 0 ? azimuths[k - 1] : uniform(generator));
        rings.push_back(ring(azimuths));
    }
    zsp::Point3Array withOrigin = ring({-60, 60, 180});
    withOrigin.PushBack(zsp::Point3(0, 0, 0)); // a loudspeaker without direction
    rings.push_back(withOrigin);
    for (zsp::Point3Array const& layout : rings)
    {
        unsigned int const n = static_cast<unsigned int>(layout.Size());
        SpeakerPairs pairs(n);
        pairs.Build(layout);
        std::vector<zsp::Point3> directions = {zsp::Point3(0, 0, 0), zsp::Point3(0, 0, 1),
                                               zsp::Point3(std::nan(""), 1, 0), horizontal(180), horizontal(-180)};
        for (zsp::Point3 const& p : layout)
            directions.push_back(p * 2.5);
        for (int k = 0; k < 200; ++k)
            directions.push_back(zsp::Point3(horizontal(uniform(generator)).x, horizontal(uniform(generator)).y, 0.3));
        for (zsp::Point3 const& d : directions)
        {
            SCOPED_TRACE(::testing::Message() << n << " speakers, direction " << d.x << " " << d.y << " " << d.z);
            auto const& points = pairs.GetPoints();
            zsp::Point3 const u = d.Normalized();
            double const a = Vorta::VectorBase::Azimuth(u.x, u.y);
            unsigned int k = n - 1;
            for (unsigned int i = 0; i + 1 < n; ++i)
                if (points[i].azimuth <= a && a <= points[i + 1].azimuth)
                {
                    k = i;
                    break;
                }
            ASSERT_EQ(pairs.FindPair(a), k);
            for (unsigned int hint = 0; hint <= n; ++hint) // the last one names no pair
                ASSERT_EQ(pairs.FindPair(a, hint), k) << "from pair " << hint;
            auto const& m = pairs.GetPairs()[k];
            std::vector<double> expected(n, 0.0);
            double g1 = 0.0;
            double g2 = 0.0;
            Vorta::VectorBase::SolvePair(m.a11, m.a21, m.a12, m.a22, u.x, u.y, g1, g2);
            expected[points[k].index] += g1;
            expected[points[(k + 1) % n].index] += g2;
            std::vector<double> const added = pairGains(pairs, d, false);
            zsp::Vector<double> normalised(n);
            std::copy(expected.begin(), expected.end(), normalised.begin());
            Vorta::VectorBase::NormalizeEnergy(normalised);
            zsp::Vector<double> pairOnly(n);
            std::copy(expected.begin(), expected.end(), pairOnly.begin());
            Vorta::VectorBase::NormalizeEnergyOfPair(pairOnly, points[k].index, points[(k + 1) % n].index);
            for (unsigned int o = 0; o < n; ++o)
            {
                EXPECT_TRUE(pairSearchSameBits(added[o], expected[o])) << o;
                EXPECT_TRUE(pairSearchSameBits(pairOnly[o], normalised[o])) << o;
            }
        }
    }
    // No pair without two loudspeakers.
    for (unsigned int n : {0u, 1u})
    {
        SpeakerPairs few(n);
        few.Build(ring(std::vector<double>(n, 30.0)));
        EXPECT_EQ(few.FindPair(10.0), 0u);
        SpeakerPairs::PairGains const none = few.GetPairGains(horizontal(10.0));
        EXPECT_EQ(none.first, none.second);
        EXPECT_EQ(none.firstGain, 0.0);
        EXPECT_EQ(none.secondGain, 0.0);
    }
    // Pair rows whose energy is not an ordinary number: a square below the smallest double, a
    // square above the largest, a NaN; and negative zeros elsewhere.
    std::vector<std::vector<double>> const rows = {
        {0.0, 1e-200, 0.0, -0.0}, {-0.0, 1e200, 3.0, -0.0}, {0.0, std::nan(""), 0.5, 0.0}, {0.0, 0.0, -0.0, 0.0}};
    for (std::vector<double> const& row : rows)
    {
        zsp::Vector<double> normalised(row.size());
        std::copy(row.begin(), row.end(), normalised.begin());
        Vorta::VectorBase::NormalizeEnergy(normalised);
        zsp::Vector<double> pairOnly(row.size());
        std::copy(row.begin(), row.end(), pairOnly.begin());
        Vorta::VectorBase::NormalizeEnergyOfPair(pairOnly, 1, 2);
        for (std::size_t o = 0; o < row.size(); ++o)
            EXPECT_TRUE(pairSearchSameBits(pairOnly[o], normalised[o])) << o;
    }
}

// Octahedron: the triplet of an octant is its three axis speakers, whose matrix is the identity,
// so the unnormalised gains are the direction's absolute components.
TEST(VectorBaseTriplets, OctahedronGainsAreTheDirection)
{
    zsp::Point3Array octahedron{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    zsp::VbapTriplets triplets(6);
    triplets.SetLoudspeakerPositions(octahedron);
    triplets.UpdateSpeakersTriplets();
    struct Case
    {
        zsp::Point3 p;
        std::vector<double> expected; // energy-normalised
    };
    double const r3 = 1.0 / std::sqrt(3.0);
    std::vector<Case> const cases = {
        {{1, 2, 2}, {1.0 / 3, 0, 2.0 / 3, 0, 2.0 / 3, 0}},
        {{-3, 0, -4}, {0, 0.6, 0, 0, 0, 0.8}},
        {{-2, -2, 2}, {0, r3, 0, r3, r3, 0}},
        {{0, 0, -5}, {0, 0, 0, 0, 0, 1}},
        {{0, 3, 0}, {0, 0, 1, 0, 0, 0}}};
    for (Case const& c : cases)
    {
        zsp::Vector<double> g(6);
        Vorta::VectorBase::AddTripletGains(triplets, c.p, g);
        Vorta::VectorBase::NormalizeEnergy(g);
        for (unsigned o = 0; o < 6; ++o)
            EXPECT_NEAR(g[o], c.expected[o], 1e-12) << c.p.x << " " << c.p.y << " " << c.p.z << " out " << o;
    }
}

TEST(VectorBaseTriplets, BoundingBoxOfTheSetup)
{
    EXPECT_TRUE(Vorta::VectorBase::BoundingBoxHoldsOrigin({{1, 1, 0.05}, {-1, -1, 1}}));
    EXPECT_FALSE(Vorta::VectorBase::BoundingBoxHoldsOrigin({{1, 1, 0.06}, {-1, -1, 1}}));
    EXPECT_FALSE(Vorta::VectorBase::BoundingBoxHoldsOrigin({{1, 0.1, 0}, {-1, 2, 1}}));
    EXPECT_TRUE(Vorta::VectorBase::BoundingBoxHoldsOrigin({{0.05, 0.05, 0.05}, {1, 1, 1}}));
}

} // namespace
