#include "pan/VortaSPCAmplitudePanning.h"

#include "pan/VortaNullPanning.h"
#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace PanTest;
using Vorta::Pan;
using Vorta::SPCAmplitudePanning;

// Points at mathematical angles (degrees, counter-clockwise from +x) on the unit circle.
zsp::Point3Array atAngles(std::vector<double> const& degrees)
{
    zsp::Point3Array p;
    for (double d : degrees)
        p.PushBack({std::cos(d * kDeg), std::sin(d * kDeg), 0});
    return p;
}

// The cardioid sum written out: a_i = ½(1 + cos(θ_i − φ)), w_i = ½ Σ_j (1 + cos(θ_i − θ_j)),
// g_i ∝ a_i / w_i at unit energy.
std::vector<double> reference(std::vector<double> const& speakerDegrees, double sourceDegrees)
{
    std::vector<double> r;
    double e = 0;
    for (double ti : speakerDegrees)
    {
        double w = 0;
        for (double tj : speakerDegrees)
            w += 0.5 * (1 + std::cos((ti - tj) * kDeg));
        r.push_back(0.5 * (1 + std::cos((ti - sourceDegrees) * kDeg)) / w);
        e += r.back() * r.back();
    }
    for (double& v : r)
        v /= std::sqrt(e);
    return r;
}

TEST(SPCAmplitudePanning, FactoryNeedsASource)
{
    std::unique_ptr<Pan> const none(Pan::Create(0, 4, Pan::Type::Spcap, Pan::SubType::Direct));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(none.get()), nullptr);
    EXPECT_EQ(none->GetNumInputs(), 0u);
    std::unique_ptr<Pan> const direct(SPCAmplitudePanning::Create(0, 4));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(direct.get()), nullptr);
    for (unsigned n : {0u, 1u, 5u})
    {
        std::unique_ptr<Pan> const pan(Pan::Create(2, n, Pan::Type::Spcap, Pan::SubType::Direct));
        ASSERT_NE(dynamic_cast<SPCAmplitudePanning*>(pan.get()), nullptr) << n;
        EXPECT_TRUE(pan->Is2DPanner());
    }
    // No speaker: empty rows, nothing to compute.
    SPCAmplitudePanning empty(2, 0);
    EXPECT_EQ(row(empty, 1).size(), 0u);
}

TEST(SPCAmplitudePanning, CardioidGainsWithPlacementCorrection)
{
    double const h = std::sqrt(0.5);
    struct Case
    {
        char const* what;
        std::vector<double> speakers; // mathematical degrees
        zsp::Point3 source;
        std::vector<double> expected;
    };
    std::vector<Case> const cases = {
        {"pair, source between", {0, 180}, {0, 1, 0}, {h, h}},
        {"square, on speaker 0", {0, 90, 180, 270}, {1, 0, 0}, {0.816496580927726, 0.408248290463863, 0, 0.408248290463863}},
        // Heights and distances do not count.
        {"square, raised source", {0, 90, 180, 270}, {0.1, 0, 5}, {0.816496580927726, 0.408248290463863, 0, 0.408248290463863}},
        {"irregular", {0, 10, 90, 180, 270}, aed(30), reference({0, 10, 90, 180, 270}, 60)},
        {"five, off axis", {-30, 30, 0, 110, -110}, {0.3, -0.8, 0}, reference({-30, 30, 0, 110, -110}, std::atan2(-0.8, 0.3) / kDeg)},
    };
    for (Case const& c : cases)
    {
        SPCAmplitudePanning panner(1, static_cast<unsigned>(c.speakers.size()));
        panner.SetLoudspeakerPositions(atAngles(c.speakers), zsp::Immediateness::Immediate);
        panner.SetSourcePosition(0, c.source, zsp::Immediateness::Immediate, true);
        expectGains(row(panner, 0), c.expected, 1e-12, c.what);
    }
}

TEST(SPCAmplitudePanning, CrowdedSpeakersWeighMore)
{
    SPCAmplitudePanning four(1, 4), five(1, 5); // angles 0, 90, 180, 270 (and 5)
    four.SetLoudspeakerPositions(atAngles({0, 90, 180, 270}), zsp::Immediateness::Immediate);
    five.SetLoudspeakerPositions(atAngles({0, 90, 180, 270, 5}), zsp::Immediateness::Immediate);
    for (double w : four.GetSpeakerWeights())
        EXPECT_NEAR(w, 2.0, 1e-12);
    EXPECT_GT(five.GetSpeakerWeights()[0], 2.5);
    // The crowded front (speakers 0 and 4) takes a smaller share of the energy than plain
    // cardioids would give it.
    five.SetSourcePosition(0, {1, 0, 0}, zsp::Immediateness::Immediate, true);
    std::vector<double> const g = row(five, 0);
    std::vector<double> plain;
    for (double a : {0.0, 90.0, 180.0, 270.0, 5.0})
        plain.push_back(0.5 * (1 + std::cos(a * kDeg)));
    double const plainFront = (plain[0] * plain[0] + plain[4] * plain[4]) / energy(plain);
    EXPECT_LT(g[0] * g[0] + g[4] * g[4], plainFront - 0.05);
    EXPECT_NEAR(energy(g), 1.0, 1e-12);
}

// Every speaker exactly opposite the source: silence, not 0/0.
TEST(SPCAmplitudePanning, EverySpeakerOppositeTheSourceIsSilent)
{
    SPCAmplitudePanning one(1, 1);
    one.SetLoudspeakerPositions({{0, -1, 0}}, zsp::Immediateness::Immediate);
    one.SetSourcePosition(0, {0, 1, 0}, zsp::Immediateness::Immediate, true);
    expectGains(row(one, 0), {0}, 0.0);
    // Two speakers behind, one twice as far.
    SPCAmplitudePanning two(1, 2);
    two.SetLoudspeakerPositions({{-1, 0, 0}, {-2, 0, 0}}, zsp::Immediateness::Immediate);
    two.SetSourcePosition(0, {3, 0, 0}, zsp::Immediateness::Immediate, true);
    expectGains(row(two, 0), {0, 0}, 0.0);
    // Spread sums such rows with others and stays finite.
    one.SetOmniSpreadFactor(0, 50, zsp::Immediateness::Immediate);
    for (double g : row(one, 0))
        EXPECT_TRUE(std::isfinite(g));
}

} // namespace
