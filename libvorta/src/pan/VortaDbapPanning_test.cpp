#include "pan/VortaDbapPanning.h"

#include "pan/VortaNullPanning.h"
#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace PanTest;
using Vorta::DbapPanning;
using Vorta::DbapPanning2D;
using Vorta::DbapPanning3D;
using Vorta::Pan;

zsp::Point3Array square()
{
    return {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
}

std::vector<double> convert(DbapPanning& panner, zsp::Point3 const& p, unsigned source = 0)
{
    zsp::Vector<double> g(panner.GetNumOutputs());
    zsp::VectorSpan<double> span(g);
    panner.Convert(p, span, source);
    return std::vector<double>(g.begin(), g.end());
}

// The inverse-distance law at unit energy from the squared distances.
std::vector<double> fromSquaredDistances(std::vector<double> v)
{
    double sum = 0;
    for (double& d : v)
    {
        d += 1e-10;
        sum += 1.0 / d;
    }
    for (double& d : v)
        d = 1.0 / std::sqrt(d) / std::sqrt(sum);
    return v;
}

TEST(DbapPanning, FactoryNeedsOneOutput)
{
    for (Pan::Type type : {Pan::Type::Dbap2D, Pan::Type::Dbap3D})
        for (unsigned n = 0; n <= 4; ++n)
        {
            std::unique_ptr<Pan> const pan(Pan::Create(2, n, type, Pan::SubType::Direct));
            EXPECT_EQ(dynamic_cast<DbapPanning*>(pan.get()) != nullptr, n >= 1) << n;
            EXPECT_EQ(pan->GetNumOutputs(), n);
        }
    std::unique_ptr<Pan> const null2D(DbapPanning2D::Create(3, 0)), null3D(DbapPanning3D::Create(3, 0));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(null2D.get()), nullptr);
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(null3D.get()), nullptr);
    EXPECT_TRUE(DbapPanning2D(1, 4).Is2DPanner());
    EXPECT_FALSE(DbapPanning3D(1, 4).Is2DPanner());
}

TEST(DbapPanning, DistanceLawAndNormalisation)
{
    DbapPanning2D plane(1, 4);
    DbapPanning3D space(1, 4);
    plane.SetLoudspeakerPositions(square(), zsp::Immediateness::Immediate);
    space.SetLoudspeakerPositions(square(), zsp::Immediateness::Immediate);
    for (DbapPanning* p : std::vector<DbapPanning*>{&plane, &space})
    {
        std::string const what = p->GetTypeAsString().c_str();
        expectGains(convert(*p, {0, 0, 0}), {0.5, 0.5, 0.5, 0.5}, 1e-9, what);
        // On a speaker: the blur floor keeps the division finite.
        std::vector<double> const on = convert(*p, {1, 1, 0});
        EXPECT_NEAR(on[0], 1.0, 1e-5) << what;
        for (unsigned i = 1; i < 4; ++i)
            EXPECT_LT(on[i], 1e-5) << what;
        // Inside: inverse distance, unit energy.
        zsp::Point3 const q{0.3, -0.2, 0};
        std::vector<double> v;
        for (zsp::Point3 const& s : square())
            v.push_back((q - s).SquaredLength());
        expectGains(convert(*p, q), fromSquaredDistances(v), 1e-12, what);
    }

    // 6 dB per doubling: distances 1 and 2 give gains 2/√5 and 1/√5.
    DbapPanning3D line(1, 2);
    line.SetLoudspeakerPositions({{-1, 0, 0}, {2, 0, 0}}, zsp::Immediateness::Immediate);
    expectGains(convert(line, {0, 0, 0}), {2 / std::sqrt(5.0), 1 / std::sqrt(5.0)}, 1e-9);
}

TEST(DbapPanning, HeightsAndTheOutsideRule)
{
    DbapPanning2D plane(1, 4);
    DbapPanning3D space(1, 4);
    plane.SetLoudspeakerPositions(square(), zsp::Immediateness::Immediate);
    space.SetLoudspeakerPositions(square(), zsp::Immediateness::Immediate);

    // The plane ignores heights in the omni mode; space does not.
    expectGains(convert(plane, {0.3, 0.4, 5}), convert(plane, {0.3, 0.4, 0}), 0.0, "plane");
    std::vector<double> v;
    for (zsp::Point3 const& s : square())
        v.push_back((zsp::Point3{0.3, 0.4, 5} - s).SquaredLength());
    expectGains(convert(space, {0.3, 0.4, 5}), fromSquaredDistances(v), 1e-12, "space");

    // Outside the square at (0, 3, 0): nearest vertex (±1, 1, 0), |c − v| = √2, so every gain
    // is scaled by (1 + √2) / (1 + 3).
    zsp::Point3 const out{0, 3, 0};
    v.clear();
    for (zsp::Point3 const& s : square())
        v.push_back((out - s).SquaredLength());
    std::vector<double> expected = fromSquaredDistances(v);
    std::vector<double> const inside = expected;
    for (double& g : expected)
        g *= (1 + std::sqrt(2.0)) / 4;
    expectGains(convert(plane, out), expected, 1e-12, "plane outside");
    expectGains(convert(space, out), inside, 1e-12, "space has no outside rule");

    // Vertices keep their speakers' heights: a raised speaker moves the nearest vertex away
    // from the centre (c = (0, 0, 0.5)).
    plane.SetLoudspeakerPositions({{1, 1, 2}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}, zsp::Immediateness::Immediate);
    zsp::Point3 const c = plane.GetBarycenter();
    EXPECT_NEAR(c.z, 0.5, 1e-15);
    zsp::Point3 const nearFront{2, 2, 0};
    v.clear();
    for (zsp::Point3 const& s : plane.GetSpeakersPositions(Pan::Positioning::RelativeToListener))
        v.push_back(std::pow(nearFront.x - s.x, 2) + std::pow(nearFront.y - s.y, 2));
    expected = fromSquaredDistances(v);
    double const scale = (1 + (c - zsp::Point3{1, 1, 2}).Length()) / (1 + (c - nearFront).Length());
    for (double& g : expected)
        g *= scale;
    expectGains(convert(plane, nearFront), expected, 1e-12, "raised vertex");
}

TEST(DbapPanning, OmniBlur)
{
    DbapPanning3D space(1, 4);
    space.SetLoudspeakerPositions(square(), zsp::Immediateness::Immediate);
    // Half the blur: each squared distance is half to the speaker, half to the centre.
    space.SetOmniSpreadFactor(0, 50, zsp::Immediateness::Immediate);
    zsp::Point3 const p{0.6, 0.2, 0.1};
    std::vector<double> v;
    for (zsp::Point3 const& s : square())
        v.push_back(0.5 * (p - s).SquaredLength() + 0.5 * p.SquaredLength());
    expectGains(convert(space, p), fromSquaredDistances(v), 1e-12);

    // Full blur: 1/√M wherever the source is, spread included.
    DbapPanning2D plane(1, 5);
    for (DbapPanning* panner : std::vector<DbapPanning*>{&space, &plane})
    {
        panner->SetOmniSpreadFactor(0, 100, zsp::Immediateness::Immediate);
        unsigned const m = panner->GetNumOutputs();
        for (zsp::Point3 const& q : {zsp::Point3{0.2, 0.1, 0}, zsp::Point3{-0.1, 0.15, 0.2}})
        {
            panner->SetSourcePosition(0, q, zsp::Immediateness::Immediate);
            expectGains(row(*panner, 0), std::vector<double>(m, 1 / std::sqrt(double(m))), 1e-9,
                        panner->GetTypeAsString().c_str());
        }
    }
}

TEST(DbapPanning, DirectionalBlur)
{
    DbapPanning2D plane(2, 4);
    plane.SetLoudspeakerPositions(square(), zsp::Immediateness::Immediate);
    plane.SetSpreadMode(Vorta::Spread::Mode::Directional);
    EXPECT_EQ(plane.GetSpreadMode(), Vorta::Spread::Mode::Directional);

    // Factors 0: full three-dimensional distances, in the plane variant too.
    zsp::Point3 const p{0.5, 0, 2};
    std::vector<double> v;
    for (zsp::Point3 const& s : square())
        v.push_back((p - s).SquaredLength());
    expectGains(convert(plane, p, 0), fromSquaredDistances(v), 1e-12);

    // 100 % on x (clamped from 250): x offsets vanish; 50 % on y halves the y offsets;
    // a negative z factor counts as 0.
    double const factors[3] = {250, 50, -10};
    plane.SetDirectionalSpreadFactor(1, factors);
    DbapPanning::SpreadByDirection const& f = plane.GetDirectionalSpreadFactor(1);
    EXPECT_EQ(f.x, 1.0);
    EXPECT_EQ(f.y, 0.5);
    EXPECT_EQ(f.z, 0.0);
    zsp::Point3 const q{0.7, 0.4, 0.5};
    v.clear();
    for (zsp::Point3 const& s : square())
        v.push_back(std::pow((q.y - s.y) * 0.5, 2) + std::pow(q.z - s.z, 2));
    expectGains(convert(plane, q, 1), fromSquaredDistances(v), 1e-12);
    // Source 0 keeps its own factors.
    v.clear();
    for (zsp::Point3 const& s : square())
        v.push_back((q - s).SquaredLength());
    expectGains(convert(plane, q, 0), fromSquaredDistances(v), 1e-12);
}

TEST(DbapPanning, SpreadModeChangesRepanEverySourceRamped)
{
    DbapPanning2D plane(1, 4);
    plane.SetLoudspeakerPositions(square(), zsp::Immediateness::Immediate);
    plane.SetSourceMuted(0, true); // takes effect at the next re-pan
    EXPECT_NEAR(energy(row(plane, 0)), 1.0, 1e-12);
    plane.SetSpreadMode(Vorta::Spread::Mode::Omni); // the current mode: still a re-pan
    expectGains(row(plane, 0), {0, 0, 0, 0}, 0.0);
    EXPECT_GT(plane.GetCurrentGain(0, 0), 0.1); // ramped: the current gains wait
}

} // namespace
