/*
 * Tests the surround panner's factory, gains and outlet names. Gains are read from the panner's
 * matrix after immediate position changes, so no audio is processed.
 */
#include "pan/VortaSurroundPanning.h"

#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace PanTest;
using Vorta::Pan;
using Vorta::SurroundPanning;

TEST(SurroundPanning, FactoryServesThreeAndFourOutputs)
{
    for (unsigned n = 0; n <= 8; ++n)
    {
        // Made both through the general factory and directly, since the two routes must agree for
        // every count.
        std::unique_ptr<Pan> const pan(Pan::Create(1, n, Pan::Type::Surround, Pan::SubType::Direct));
        std::unique_ptr<Pan> const direct(SurroundPanning::Create(1, n));
        EXPECT_EQ(dynamic_cast<SurroundPanning*>(pan.get()) != nullptr, n == 3 || n == 4) << n;
        EXPECT_EQ(dynamic_cast<SurroundPanning*>(direct.get()) != nullptr, n == 3 || n == 4) << n;
        // Holds for the surround panner as well as for the fallback.
        EXPECT_FALSE(pan->Is2DPanner());
    }
}

TEST(SurroundPanning, GainsOfTheWorkedCases)
{
    double const h = std::sqrt(0.5);
    struct Case
    {
        char const* what;
        unsigned outputs;
        std::vector<double> layout;
        zsp::Point3 source;
        std::vector<double> expected;
    };
    // An empty layout leaves the default front corners of ±30 in place, which is why azimuth -30
    // lands fully on the left output.
    std::vector<Case> const cases = {
        {"3, front", 3, {}, {0, 1, 0}, {h, h, 0}},
        {"3, back", 3, {}, {0, -1, 0}, {0, 0, 1}},
        {"4, front", 4, {}, {0, 1, 0}, {0, 1, 0, 0}},
        {"4, left speaker", 4, {}, aed(-30), {1, 0, 0, 0}},
        // Azimuth 90 on corners ±30: o = 81, so Q = 0.2 and P = 1.
        {"3, right side", 3, {-30, 30, 180}, {1, 0, 0}, {0, std::sqrt(0.6), std::sqrt(0.4)}},
        // The corners follow speakers 0 and 2 of four (±45): the right edge of the square runs
        // from 45 to 180, so azimuth 112.5 lands on its middle (P = 1, Q = 0).
        {"4, wide front", 4, {-45, 0, 45, 180}, aed(112.5), {0, 0, std::sqrt(0.5), std::sqrt(0.5)}},
    };
    for (Case const& c : cases)
    {
        SurroundPanning panner(1, c.outputs);
        if (!c.layout.empty())
            panner.SetLoudspeakerPositions(ring(c.layout), zsp::Immediateness::Immediate);
        panner.SetSourcePosition(0, c.source, zsp::Immediateness::Immediate, true);
        expectGains(row(panner, 0), c.expected, 1e-7, c.what); // square roots of ~1e-16
    }
}

TEST(SurroundPanning, NoGainsBeforeTheFirstChangeAndUnitEnergyAfter)
{
    SurroundPanning panner(1, 4);
    // Zero tolerance: the gains must be exactly zero until something moves.
    expectGains(row(panner, 0), {0, 0, 0, 0}, 0.0);
    // Steps through 48 directions, from -180 to 172.5, with no layout set; the squared gains must
    // add up to 1 in each.
    for (double az = -180; az < 180; az += 7.5)
    {
        panner.SetSourcePosition(0, aed(az, 10, 0.7), zsp::Immediateness::Immediate);
        EXPECT_NEAR(energy(row(panner, 0)), 1.0, 1e-12) << az;
    }
}

TEST(SurroundPanning, OutletDescriptions)
{
    SurroundPanning three(1, 3), four(1, 4), five(1, 5);
    std::vector<std::string> got3, got4;
    // Runs past both layouts: indices 3 and 4 are beyond three outputs, only 4 is beyond four. The
    // two calls pass different cord values, which must not matter.
    for (int i = 0; i < 5; ++i)
    {
        got3.push_back(three.GetOutletDescription(i, {}).c_str());
        got4.push_back(four.GetOutletDescription(i, zsp::PatchCordType(1)).c_str());
    }
    EXPECT_EQ(got3, (std::vector<std::string>{"L", "R", "S", "dumpout", "dumpout"}));
    EXPECT_EQ(got4, (std::vector<std::string>{"L", "C", "R", "S", "dumpout"}));
    // With five outputs even index 0 has no name, as the count is checked before the index.
    EXPECT_EQ(std::string(five.GetOutletDescription(0, {}).c_str()), "");
}

} // namespace
