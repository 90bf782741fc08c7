/*
 * Computes the left and right gains of three two-channel panners from a source position. XY and MS
 * share one reduction of the position to a direction and a clamped horizontal distance; the
 * pan-pot uses only the azimuth in degrees, mapped to a right-hand share or a level difference
 * before the law is applied. The gains are recomputed through Convert, which leaves them untouched
 * when there is no room for two.
 */
#include "pan/VortaStereoPanners.h"

#include "pan/VortaNullPanning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vorta
{

namespace
{

// The XY pair's level: a source straight ahead at distance 1 gets √0.5 on each channel.
constexpr double kXYGain = 0.41421;

// Shared by the three factories; a panner used here needs a constructor taking the input and
// output counts.
template <class Panner>
Pan* createForTwoOutputs(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs == 2)
        return new Panner(numInputs, numOutputs);
    return new NullPanning(numInputs, numOutputs);
}

// The right-hand share of the pan-pot: 0 at −30 degrees, 1 at +30, back to 0.5 behind.
double rightShare(double a)
{
    // The pieces meet at ±30 and at ±180 degrees, so the share has no jump on the way round. At 90
    // degrees it is (90 − 30) / −150 × 0.5 + 1 = 0.8, at −105 it is 0.25. Angles beyond ±180 fall
    // through to the centre.
    if (a >= -30.0 && a <= 30.0)
        return (a + 30.0) / 60.0;
    if (a >= -180.0 && a <= -30.0)
        return (a + 180.0) / -150.0 * 0.5 + 0.5;
    if (a >= 30.0 && a <= 180.0)
        return (a - 30.0) / -150.0 * 0.5 + 1.0;
    return 0.5;
}

// Level difference of the "pmap" law in dB, right over left; 0 outside ±30 degrees.
double pmapLevelDifference(double a)
{
    // Both slopes give 8.5 dB at 20 degrees; the steeper one reaches 17 dB at 30. Just past 30 the
    // difference drops to 0 in one step.
    if (std::fabs(a) <= 20.0)
        return 0.425 * a;
    if (a >= -30.0 && a <= -20.0)
        return 0.85 * a + 8.5;
    if (a >= 20.0 && a <= 30.0)
        return 0.85 * a - 8.5;
    return 0.0;
}

} // namespace

StereoDirection StereoDirection::Of(zsp::Point3 const& p)
{
    double const r = p.Length();
    // Clamping to 1 keeps the factor 1 + distance × sine from going negative. At the origin the
    // distance is 0, which cancels the direction terms, so the angle of a zero vector doesn't
    // matter.
    double const horizontal = std::clamp(std::cos(p.GetElevation()) * r, 0.0, 1.0);
    double const angle = std::atan2(p.y, p.x);
    return {horizontal, std::numbers::pi / 2.0 - angle, angle};
}

// ---- XY ----

Pan* StereoXYPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    return createForTwoOutputs<StereoXYPanning>(numInputs, numOutputs);
}

StereoXYPanning::StereoXYPanning(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::StereoXY)
{
}

StereoXYPanning::~StereoXYPanning() = default;

void StereoXYPanning::Convert(zsp::Point3 const& p, zsp::VectorSpan<double>& g, unsigned int /*source*/)
{
    if (g.Size() < 2)
        return;
    StereoDirection const d = StereoDirection::Of(p);
    // Each channel peaks at 45 degrees to its own side. Straight left at distance 1 gives 0.41421
    // × 1.7071 on the left and 0.41421 × 0.2929 on the right.
    g[0] = kXYGain * (1.0 + d.distance * std::sin(std::numbers::pi / 4.0 - d.azimuth));
    g[1] = kXYGain * (1.0 + d.distance * std::sin(d.azimuth + std::numbers::pi / 4.0));
}

// ---- MS ----

Pan* StereoMSPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    return createForTwoOutputs<StereoMSPanning>(numInputs, numOutputs);
}

StereoMSPanning::StereoMSPanning(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::StereoMS)
{
}

StereoMSPanning::~StereoMSPanning() = default;

zsp::String StereoMSPanning::GetOutletDescription(int index, zsp::PatchCordType const& /*cord*/) const
{
    if (index == 0)
        return zsp::String("mid");
    if (index == 1)
        return zsp::String("side");
    return zsp::String("dumpout");
}

void StereoMSPanning::Convert(zsp::Point3 const& p, zsp::VectorSpan<double>& g, unsigned int /*source*/)
{
    if (g.Size() < 2)
        return;
    StereoDirection const d = StereoDirection::Of(p);
    // The angle runs counterclockwise from the right, so its sine points forward and its cosine to
    // the right; the minus sign below makes the side gain positive on the left. At (−1, 0, 0) both
    // gains are 0.5.
    g[0] = 0.5 * (1.0 + d.distance * std::sin(d.angle));
    g[1] = -0.5 * d.distance * std::cos(d.angle);
}

// ---- pan law ----

Pan* StereoPanLaw::Create(unsigned int numInputs, unsigned int numOutputs)
{
    return createForTwoOutputs<StereoPanLaw>(numInputs, numOutputs);
}

StereoPanLaw::StereoPanLaw(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::StereoPan)
{
}

StereoPanLaw::~StereoPanLaw() = default;

void StereoPanLaw::SetStereoPanLawType(PanningLaw::Type const& law)
{
    if (law == panningLaw)
        return;
    // Stored before the update, because Convert reads the member when the gains are recomputed.
    panningLaw = law;
    forceUpdate(zsp::Immediateness::Ramped);
}

void StereoPanLaw::Gains(PanningLaw::Type const& law, double a, double& left, double& right)
{
    using Law = PanningLaw::Type;
    if (law == Law::PMap)
    {
        double const levelDifference = pmapLevelDifference(a);
        // Splits a total power of 1 by the level difference. At 10 degrees the difference is 4.25
        // dB and the power ratio about 2.66, so left is √(1 / 3.66) ≈ 0.523 and right ≈ 0.853.
        left = std::sqrt(1.0 / (std::pow(10.0, levelDifference / 10.0) + 1.0));
        right = std::sqrt(1.0 - left * left);
        return;
    }
    double const f = rightShare(a);
    // The share f stays within 0 to 1, so neither sine is negative and the fractional powers below
    // are defined. At f = 0.5 both sines are 0.7071, and the exponents 2, 1.5 and 1 turn that into
    // 0.5, 0.595 and 0.7071.
    double const sinLeft = std::sin((1.0 - f) * std::numbers::pi / 2.0);
    double const sinRight = std::sin(f * std::numbers::pi / 2.0);
    switch (law)
    {
    case Law::SinCos6dB:
        left = sinLeft * sinLeft;
        right = sinRight * sinRight;
        break;
    case Law::SinCos4_5dB:
        left = std::pow(sinLeft, 1.5);
        right = std::pow(sinRight, 1.5);
        break;
    case Law::SinCos3dB:
        left = sinLeft;
        right = sinRight;
        break;
    case Law::Sqrt6dB:
        left = 1.0 - f;
        right = f;
        break;
    case Law::Sqrt4_5dB:
        left = std::pow(1.0 - f, 0.75);
        right = std::pow(f, 0.75);
        break;
    case Law::Sqrt3dB:
        left = std::sqrt(1.0 - f);
        right = std::sqrt(f);
        break;
    // A value outside the known laws plays equally on both channels at half amplitude, whatever
    // the azimuth.
    default:
        left = 0.5;
        right = 0.5;
        break;
    }
}

void StereoPanLaw::Convert(zsp::Point3 const& p, zsp::VectorSpan<double>& g, unsigned int /*source*/)
{
    if (g.Size() < 2)
        return;
    Gains(panningLaw, p.GetNavigationalAzimuth(), g[0], g[1]);
}

} // namespace Vorta
