#include "pan/VortaAmplitudePanning.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using Vorta::AmplitudePanning;
using Vorta::Pan;
using Type = Pan::Type;
using zsp::Immediateness;
using zsp::Point3;

constexpr double pi = std::numbers::pi;

// A linear law, g(q) = (q.x, q.y, q.z, 1), for which the sums over the spread fans have closed
// forms: a pair of rotations by ±a scales the two rotated coordinates by 2·cos a and leaves the
// third doubled.
class LinearLawPanning : public AmplitudePanning
{
public:
    LinearLawPanning(unsigned int inputs, Type type) : AmplitudePanning(inputs, 4, type) { forceUpdate(Immediateness::Immediate); }

    void Convert(Point3 const& p, zsp::VectorSpan<double>& row, unsigned int) override
    {
        ++conversions;
        row[0] = p.x;
        row[1] = p.y;
        row[2] = p.z;
        row[3] = 1.0;
    }

    std::array<double, 4> Row(unsigned int source) const
    {
        return {GetPendingGain(source, 0), GetPendingGain(source, 1), GetPendingGain(source, 2), GetPendingGain(source, 3)};
    }

    int conversions = 0;
};

using Gains = std::array<double, 4>;

double amplitudeEnergy(Gains const& g)
{
    return g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + g[3] * g[3];
}

Gains scaledToEnergy(Gains g, double e0)
{
    double const s = std::sqrt(e0 / amplitudeEnergy(g));
    for (double& v : g)
        v *= s;
    return g;
}

// 2-D "default" law with spread s: g(p) + f·g(p turned by π) + Σ over ±A/2, ±A/4, ±3A/4, A = f·π,
// rescaled to the amplitudeEnergy of g(p).
Gains planarDefault(Point3 const& p, double s)
{
    double const f = std::min(s, 99.0) / 100.0;
    double const a = f * pi;
    double const xy = 1.0 - f + 2.0 * (std::cos(a / 2) + std::cos(a / 4) + std::cos(3 * a / 4));
    double const other = 1.0 + f + 6.0;
    return scaledToEnergy({p.x * xy, p.y * xy, p.z * other, other}, amplitudeEnergy({p.x, p.y, p.z, 1.0}));
}

// 2-D "legacy" law: g(p) + Σ over ±σ, ±σ/2, ±σ/4 (degrees), an omni term past 70, unit amplitudeEnergy.
Gains planarLegacy(Point3 const& p, double s)
{
    double const sigma = std::min(s, 100.0);
    double const a = sigma * pi / 180.0;
    double const xy = 1.0 + 2.0 * (std::cos(a) + std::cos(a / 2) + std::cos(a / 4));
    double const omni = sigma > 70.0 ? 10.0 * std::pow((sigma - 70.0) / 30.0, 2) : 0.0;
    return scaledToEnergy({p.x * xy + omni, p.y * xy + omni, 7.0 * p.z + omni, 7.0 + omni}, 1.0);
}

// 3-D: ±A, ±A/2 in the XY, YZ and XZ planes; every coordinate ends scaled by 5 + 4·(cos A + cos A/2)
// (2·(cos A + cos A/2) in each of the two planes that turn it, 4 in the one that does not).
Gains spatial(Point3 const& p, double s)
{
    double const a = std::min(s, 99.0) * pi / 180.0;
    double const c = 5.0 + 4.0 * (std::cos(a) + std::cos(a / 2));
    return scaledToEnergy({p.x * c, p.y * c, p.z * c, 13.0}, amplitudeEnergy({p.x, p.y, p.z, 1.0}));
}

void expectAmplitudeGains(Gains const& actual, Gains const& expected, char const* what)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-12) << what << " output " << k;
}

TEST(VortaAmplitudePanning, SpreadZeroGivesTheLawItself)
{
    LinearLawPanning pan(1, Type::Vbap);
    pan.SetSourcePosition(0, Point3(0.3, 2, -1), Immediateness::Immediate);
    Gains const g = pan.Row(0);
    EXPECT_EQ(g, (Gains{0.3, 2, -1, 1}));
    EXPECT_EQ(pan.GetCurrentGain(0, 1), 2.0); // handed over at once
}

TEST(VortaAmplitudePanning, SpreadLawsAgainstClosedForms)
{
    Point3 const p(0.6, 1.2, 0.4);
    for (double const s : {10.0, 45.0, 70.0, 85.0, 99.0, 100.0})
    {
        LinearLawPanning planar(1, Type::Vbap); // a planar type
        planar.SetSourcePosition(0, p, Immediateness::Immediate);
        planar.SetOmniSpreadFactor(0, s, Immediateness::Immediate);
        expectAmplitudeGains(planar.Row(0), planarDefault(p, s), "2-D default");
        EXPECT_NEAR(amplitudeEnergy(planar.Row(0)), amplitudeEnergy({p.x, p.y, p.z, 1}), 1e-12);

        planar.SetSpreadLaw(Vorta::Spread::Law::Legacy, Immediateness::Immediate);
        expectAmplitudeGains(planar.Row(0), planarLegacy(p, s), "2-D legacy");
        EXPECT_NEAR(amplitudeEnergy(planar.Row(0)), 1.0, 1e-12);

        LinearLawPanning space(1, Type::Vbap3D);
        space.SetSourcePosition(0, p, Immediateness::Immediate);
        space.SetOmniSpreadFactor(0, s, Immediateness::Immediate);
        expectAmplitudeGains(space.Row(0), spatial(p, s), "3-D default");
        space.SetSpreadLaw(Vorta::Spread::Law::Legacy, Immediateness::Immediate);
        expectAmplitudeGains(space.Row(0), spatial(p, s), "3-D legacy");
    }
    // An unknown law leaves the unspread gains.
    LinearLawPanning planar(1, Type::Vbap);
    planar.SetSourcePosition(0, p, Immediateness::Immediate);
    planar.SetSpreadLaw(static_cast<Vorta::Spread::Law>(5), Immediateness::Immediate);
    planar.SetOmniSpreadFactor(0, 50, Immediateness::Immediate);
    expectAmplitudeGains(planar.Row(0), {p.x, p.y, p.z, 1}, "unknown law");
}

TEST(VortaAmplitudePanning, LegacyOmniTermAndCaps)
{
    LinearLawPanning pan(1, Type::Angular);
    pan.SetSpreadLaw(Vorta::Spread::Law::Legacy, Immediateness::Immediate);
    pan.SetSourcePosition(0, Point3(0, 0, 0), Immediateness::Immediate);
    // At the origin the law is (0, 0, 0, 1): spread 100 adds 10 everywhere, then unit amplitudeEnergy.
    pan.SetOmniSpreadFactor(0, 100, Immediateness::Immediate);
    double const n = std::sqrt(3 * 100.0 + 17.0 * 17.0);
    expectAmplitudeGains(pan.Row(0), {10 / n, 10 / n, 10 / n, 17 / n}, "omni at 100");
    // At 70 no omni term: only the constant output.
    pan.SetOmniSpreadFactor(0, 70, Immediateness::Immediate);
    expectAmplitudeGains(pan.Row(0), {0, 0, 0, 1}, "no omni at 70");

    // 3-D caps the angle at 99 degrees.
    LinearLawPanning a(1, Type::Vbap3D), b(1, Type::Vbap3D);
    for (LinearLawPanning* x : {&a, &b})
        x->SetSourcePosition(0, Point3(1, 1, 0.5), Immediateness::Immediate);
    a.SetOmniSpreadFactor(0, 99, Immediateness::Immediate);
    b.SetOmniSpreadFactor(0, 100, Immediateness::Immediate);
    EXPECT_EQ(a.Row(0), b.Row(0));
}

TEST(VortaAmplitudePanning, LinearArraySpreadKeepsTheLawOnALine)
{
    // The shifts along x are symmetric, so a linear law sums to 9·g(p), rescaled back to g(p).
    LinearLawPanning pan(1, Type::Laap);
    pan.SetSourcePosition(0, Point3(0.25, 2, 0), Immediateness::Immediate);
    pan.SetOmniSpreadFactor(0, 60, Immediateness::Immediate);
    expectAmplitudeGains(pan.Row(0), {0.25, 2, 0, 1}, "laap");
    EXPECT_FALSE(pan.SupportsDivergence());
}

TEST(VortaAmplitudePanning, DivergenceWidensSourcesInsideTheRadius)
{
    double const s = 20.0;
    struct Case
    {
        Point3 p;
        double expectedSpread; // < 0: not affected
        Point3 spreadPosition;
    };
    std::vector<Case> const cases = {
        {{0, 0.5, 0}, s + (100 - s) / 2, {0, 0.5, 0}},
        {{0.6, 0.8, 0}, -1, {}},          // at the radius
        {{0, 2, 0}, -1, {}},              // outside
        {{0, 0, 0}, 100, {0, 0, 0}},      // at the listener
        {{0.3, 0.4, 5}, s + (100 - s) / 2, {0.3, 0.4, 0}}, // planar: the height is ignored
    };
    for (Case const& c : cases)
    {
        LinearLawPanning pan(1, Type::Vbap);
        pan.SetSourcePosition(0, c.p, Immediateness::Immediate);
        pan.SetOmniSpreadFactor(0, s, Immediateness::Immediate);
        pan.SetDivergence(0, true, Immediateness::Immediate);
        EXPECT_TRUE(pan.GetDivergence(0));
        Gains const expected = c.expectedSpread < 0 ? planarDefault(c.p, s) : planarDefault(c.spreadPosition, c.expectedSpread);
        expectAmplitudeGains(pan.Row(0), expected, "divergence");
    }
    // 3-D panners keep the height.
    LinearLawPanning space(1, Type::Vbap3D);
    space.SetSourcePosition(0, Point3(0.3, 0.4, 5), Immediateness::Immediate);
    space.SetDivergence(0, true, Immediateness::Immediate);
    expectAmplitudeGains(space.Row(0), {0.3, 0.4, 5, 1}, "3-D outside");
    space.SetRadiusForDivergence(0, 10, Immediateness::Immediate);
    double const d = std::sqrt(0.09 + 0.16 + 25);
    expectAmplitudeGains(space.Row(0), spatial(Point3(0.3, 0.4, 5), 100.0 * (d - 10) / -10), "3-D inside");
}

TEST(VortaAmplitudePanning, MutedSourcesAreSilentWhateverTheirSpread)
{
    LinearLawPanning pan(2, Type::Vbap);
    pan.SetSourcePosition(0, Point3(0, 0.2, 0), Immediateness::Immediate);
    pan.SetOmniSpreadFactor(0, 50, Immediateness::Immediate);
    pan.SetDivergence(0, true, Immediateness::Immediate);
    pan.SetSourceMuted(0, true);
    pan.SetSourcePosition(0, Point3(0, 0.3, 0), Immediateness::Immediate);
    EXPECT_EQ(pan.Row(0), (Gains{0, 0, 0, 0}));
    EXPECT_EQ(pan.Row(1), (Gains{0, 1, 0, 1}));
}

TEST(VortaAmplitudePanning, SettersClampAndSkipUnchangedValues)
{
    LinearLawPanning pan(1, Type::Vbap);
    pan.SetOmniSpreadFactor(0, 150, Immediateness::Immediate);
    EXPECT_EQ(pan.GetOmniSpreadFactor(0), 100.0);
    pan.SetOmniSpreadFactor(0, -5, Immediateness::Immediate);
    EXPECT_EQ(pan.GetOmniSpreadFactor(0), 0.0);
    pan.SetOmniSpreadFactor(0, std::nan(""), Immediateness::Immediate);
    EXPECT_EQ(pan.GetOmniSpreadFactor(0), 0.0);
    pan.SetRadiusForDivergence(0, 0.01, Immediateness::Immediate);
    EXPECT_EQ(pan.GetRadiusForDivergence(0), 0.1);

    int const before = pan.conversions;
    pan.SetOmniSpreadFactor(0, -1, Immediateness::Immediate); // still 0
    pan.SetRadiusForDivergence(0, 0.05, Immediateness::Immediate); // still 0.1
    pan.SetDivergence(0, false, Immediateness::Immediate);
    pan.SetSpreadLaw(Vorta::Spread::Law::Default, Immediateness::Immediate);
    pan.SetSourcePosition(0, Point3(0, 1, 0), Immediateness::Immediate);
    EXPECT_EQ(pan.conversions, before);

    EXPECT_EQ(pan.GetInterpolationTime().count(), 30.0);
    pan.SetInterpolationTime(Pan::Milliseconds(45000));
    EXPECT_EQ(pan.GetInterpolationTime().count(), 30000.0);
    pan.SetInterpolationTime(Pan::Milliseconds(-1));
    EXPECT_EQ(pan.GetInterpolationTime().count(), 0.0);
    EXPECT_TRUE(pan.SupportsOmniSpread());
    EXPECT_TRUE(pan.SupportsDivergence());
}

TEST(VortaAmplitudePanning, NearestNeighbourTypeNeverSpreadsHere)
{
    LinearLawPanning pan(1, Type::Knn);
    pan.SetSourcePosition(0, Point3(1, 1, 0), Immediateness::Immediate);
    pan.SetOmniSpreadFactor(0, 80, Immediateness::Immediate);
    expectAmplitudeGains(pan.Row(0), {1, 1, 0, 1}, "knn");
    EXPECT_FALSE(pan.SupportsDivergence());
}

TEST(VortaAmplitudePanning, RendersThroughTheGainMatrix)
{
    LinearLawPanning pan(2, Type::Vbap);
    pan.SetSourcePosition(0, Point3(0.5, 0.25, 0), Immediateness::Immediate);
    pan.SetSourcePosition(1, Point3(-1, 0, 2), Immediateness::Immediate);
    zsp::AudioBuffer<float> inputs(2, 32), outputs(4, 32);
    for (unsigned long k = 0; k < 32; ++k)
    {
        inputs.GetChannel(0)[k] = 1.0f;
        inputs.GetChannel(1)[k] = 0.5f;
    }
    pan.Process(outputs, inputs);
    float const expected[4] = {0.5f - 0.5f, 0.25f, 1.0f, 1.5f};
    for (unsigned int c = 0; c < 4; ++c)
        for (unsigned long k = 0; k < 32; ++k)
            ASSERT_NEAR(outputs.GetChannel(c)[k], expected[c], 1e-6) << c;

    // A ramped change is complete within two ramp lengths (30 ms at 44100 Hz: 1323 samples).
    pan.SetSourcePosition(0, Point3(0.5, 1.25, 0), Immediateness::Ramped);
    for (int block = 0; block < 2 * 1323 / 32 + 2; ++block)
        pan.Process(outputs, inputs);
    EXPECT_NEAR(outputs.GetChannel(1)[31], 1.25f, 1e-6);
}

} // namespace
