#include "pan/VortaRecursivePanning.h"

#include "pan/VortaNullPanning.h"
#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace PanTest;
using Vorta::Pan;
using Vorta::RecursivePanning;

std::vector<double> convert(RecursivePanning& panner, zsp::Point3 const& p)
{
    zsp::Vector<double> g(panner.GetNumOutputs());
    zsp::VectorSpan<double> span(g);
    panner.Convert(p, span, 0);
    return std::vector<double>(g.begin(), g.end());
}

std::vector<double> roots(std::vector<double> w)
{
    for (double& v : w)
        v = std::sqrt(v);
    return w;
}

TEST(RecursivePanning, FactoryServesFourToEightAndTwelveOutputs)
{
    for (unsigned n = 0; n <= 16; ++n)
    {
        std::unique_ptr<Pan> const pan(Pan::Create(2, n, Pan::Type::Panr, Pan::SubType::Direct));
        std::unique_ptr<Pan> const direct(RecursivePanning::Create(2, n));
        bool const served = (n >= 4 && n <= 8) || n == 12;
        EXPECT_EQ(dynamic_cast<RecursivePanning*>(pan.get()) != nullptr, served) << n;
        EXPECT_EQ(dynamic_cast<RecursivePanning*>(direct.get()) != nullptr, served) << n;
        EXPECT_EQ(pan->GetNumOutputs(), n);
        EXPECT_EQ(direct->GetNumInputs(), 2u);
    }
}

// Worked values of the law: corner weights LF = L·F, ..., split among the speakers between
// corners, square-rooted.
TEST(RecursivePanning, GainsOfTheWorkedCases)
{
    double const h = std::sqrt(0.5);
    struct Case
    {
        char const* what;
        unsigned outputs;
        std::vector<double> layout; // navigational azimuths; empty: the initial corners
        zsp::Point3 source;
        std::vector<double> expected;
    };
    std::vector<Case> const cases = {
        {"front, initial corners", 4, {}, {0, 1, 0}, {h, h, 0, 0}},
        {"towards speaker 2", 4, {-45, 45, 135, -135}, aed(135, 0, 2), {0, 0, 1, 0}},
        {"at the listener, 4", 4, {}, {0, 0, 0}, {0.5, 0.5, 0.5, 0.5}},
        {"at the listener, 5", 5, {}, {0, 0, 0}, {0, h, 0, 0.5, 0.5}},
        // t = 60 + acos(0.5) = 120: c = −0.5, the direction turns to the back, p, q halved:
        // P = 0, Q = −0.5, so F = 0.25, B = 0.75.
        {"close and high", 4, {}, aed(0, 60, 0.5), roots({0.125, 0.125, 0.375, 0.375})},
        {"8, front", 8, {-45, 0, 45, 90, 135, 180, -135, -90}, {0, 1, 0}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"8, right", 8, {-45, 0, 45, 90, 135, 180, -135, -90}, {1, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0}},
        {"8, back", 8, {-45, 0, 45, 90, 135, 180, -135, -90}, {0, -1, 0}, {0, 0, 0, 0, 0, 1, 0, 0}},
        // Azimuth −22.5 on the initial corners: halfway between the front-left corner and the
        // middle of the front edge (p = −0.5, q = 1), the second of five front speakers.
        {"12, front quarter", 12, {}, aed(-22.5), {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 6: corners at outputs 0, 1, 3, 4; right middle 2, left middle 5.
        {"6, right", 6, {-45, 45, 90, 135, -135, -90}, {1, 0, 0}, {0, 0, 1, 0, 0, 0}},
        // 7: front middle 1; at the right corner (p = 1, q = 1) only output 2.
        {"7, front right", 7, {-45, 0, 45, 90, 135, -135, -90}, aed(45), {0, 0, 1, 0, 0, 0, 0}},
    };
    for (Case const& c : cases)
    {
        RecursivePanning panner(1, c.outputs);
        if (!c.layout.empty())
            panner.SetLoudspeakerPositions(ring(c.layout), zsp::Immediateness::Immediate);
        expectGains(convert(panner, c.source), c.expected, 1e-7, c.what); // square roots of ~1e-16
    }
}

TEST(RecursivePanning, SplitsKeepUnitEnergyEverywhere)
{
    for (unsigned n : {4u, 5u, 6u, 7u, 8u, 12u})
    {
        RecursivePanning panner(1, n);
        panner.SetLoudspeakerPositions(evenRing(n), zsp::Immediateness::Immediate);
        for (double az = -180; az < 180; az += 11.25)
            for (double el : {-30.0, 0.0, 45.0})
                for (double d : {0.0, 0.3, 1.0, 3.0})
                {
                    std::vector<double> const g = convert(panner, aed(az, el, d));
                    EXPECT_NEAR(energy(g), 1.0, 1e-12) << n << " " << az << " " << el << " " << d;
                    for (double v : g)
                        EXPECT_GE(v, 0.0);
                }
    }
}

TEST(RecursivePanning, ThePanningSquare)
{
    double const corners[4] = {-45, 45, 135, -135};
    struct Case
    {
        double azimuth, elevation, distance, p, q;
    };
    std::vector<Case> const cases = {
        {0, 0, 1, 0, 1},       {90, 0, 1, 1, 0},         {-90, 0, 2, -1, 0},   {180, 0, 1, 0, -1},
        {45, 0, 1, 1, 1},      {-135, 0, 5, -1, -1},     {22.5, 0, 1, 0.5, 1},
        {0, 60, 1, 0, 0.5},    // elevation alone scales by cos(e)
        {0, 0, 0, 0, 0},       // the centre
        {0, 120, 1, 0, -0.5},  // past the zenith: seen from behind
    };
    for (Case const& c : cases)
    {
        double p = 9, q = 9;
        RecursivePanning::panc(c.azimuth, c.elevation, c.distance, corners, p, q);
        EXPECT_NEAR(p, c.p, 1e-12) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(q, c.q, 1e-12) << c.azimuth << " " << c.elevation;
    }

    // Two equal back corners (the surround set) give finite points all round.
    double const surround[4] = {-30, 30, 180, 180};
    for (double az = -180; az <= 180; az += 0.5)
    {
        double p = 0, q = 0;
        RecursivePanning::panc(az, 0, 1, surround, p, q);
        EXPECT_TRUE(std::isfinite(p) && std::isfinite(q)) << az;
        EXPECT_LE(std::fabs(p), 1.0);
        EXPECT_LE(std::fabs(q), 1.0);
    }
}

TEST(RecursivePanning, GainsAppearWithTheLayoutNotTheConstructor)
{
    RecursivePanning panner(2, 4);
    expectGains(row(panner, 0), {0, 0, 0, 0}, 0.0, "after construction");
    panner.SetLoudspeakerPositions(ring({-45, 45, 135, -135}), zsp::Immediateness::Immediate);
    double const h = std::sqrt(0.5);
    expectGains(row(panner, 1), {h, h, 0, 0}, 1e-12, "after the layout");
    // A layout turned by 90 degrees moves the corners with it: the front is now between the
    // back-left and front-left corners.
    panner.SetLoudspeakerPositions(ring({45, 135, -135, -45}), zsp::Immediateness::Immediate);
    auto const& c = panner.GetCornerAzimuths();
    EXPECT_NEAR(c[0], 45, 1e-9);
    EXPECT_NEAR(c[3], -45, 1e-9);
    expectGains(row(panner, 0), {h, 0, 0, h}, 1e-12, "turned layout");
}

} // namespace
