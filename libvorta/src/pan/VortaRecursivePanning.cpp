/*
 * Turns a source position into loudspeaker gains in two stages. A layout change runs
 * updateSpeakerPositions, which stores four corner azimuths and then forces every source to be
 * panned again. Convert reads those corners through panc to get a point (p, q), turns it into four
 * corner weights that sum to 1, and passes them through a chain of splits chosen by the output
 * count. Square roots come last, because the splits preserve sums of weights, not sums of gains.
 */
#include "pan/VortaRecursivePanning.h"

#include "geometry/ZspAngles.h"
#include "math/ZspArray.h"
#include "pan/VortaNullPanning.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

namespace
{

using zsp::Angles::WrapDegrees360;

// The navigational azimuth of a mathematical angle in radians.
double azimuthOfAngle(double radians)
{
    // Flips the counter-clockwise angle from +x into a clockwise one from +y: 90 degrees gives 180
    // − 180 = 0 (front), and 0 degrees gives 270 − 180 = 90 (right).
    return WrapDegrees360(-zsp::Angles::RadiansToDegrees(radians) + 270.0) - 180.0;
}

// The direction on the virtual square (corners at −45, 45, 135, 225) to one coordinate: +1 at
// o = 0, falling linearly to −1 at 180 and back.
double triangle(double o)
{
    // The raw value runs from 2 at 0 down to −2 at 180, crossing ±1 at the corners and 0 at 90 and
    // 270. The caller's clamp cuts off the part beyond ±1, and that flat stretch is what keeps a
    // whole edge of the square at p or q = ±1.
    return (o >= 0.0 && o <= 180.0) ? 2.0 - o / 45.0 : (o - 180.0) / 45.0 - 2.0;
}

double clampUnit(double x)
{
    return std::clamp(x, -1.0, 1.0);
}

} // namespace

Pan* RecursivePanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    // The same counts have a case in updateSpeakerPositions and in Convert; a newly accepted count
    // needs one in both.
    if ((numOutputs >= 4 && numOutputs <= 8) || numOutputs == 12)
        return new RecursivePanning(numInputs, numOutputs);
    return new NullPanning(numInputs, numOutputs);
}

RecursivePanning::RecursivePanning(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::Panr)
{
}

RecursivePanning::~RecursivePanning() = default;

void RecursivePanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                              zsp::Immediateness const& immediateness)
{
    auto const azimuth = [&](unsigned int i) { return localSpeakers[i].GetNavigationalAzimuth(); };
    // The 12-speaker corners lie between two speakers: the mean of their angles, unwrapped.
    auto const between = [&](unsigned int i, unsigned int j)
    { return azimuthOfAngle(0.5 * (localSpeakers[i].GetAzimuth() + localSpeakers[j].GetAzimuth())); };

    // The chosen indices must agree with the outputs that Convert treats as corners. With 5
    // speakers output 1 is the front middle, so the corners are 0, 2, 3 and 4. A size without a
    // case leaves the previous corners in place.
    switch (localSpeakers.Size())
    {
    case 4: cornerAzimuths = {azimuth(0), azimuth(1), azimuth(2), azimuth(3)}; break;
    case 5: cornerAzimuths = {azimuth(0), azimuth(2), azimuth(3), azimuth(4)}; break;
    case 6: cornerAzimuths = {azimuth(0), azimuth(1), azimuth(3), azimuth(4)}; break;
    case 7: cornerAzimuths = {azimuth(0), azimuth(2), azimuth(4), azimuth(5)}; break;
    case 8: cornerAzimuths = {azimuth(0), azimuth(2), azimuth(4), azimuth(6)}; break;
    case 12: cornerAzimuths = {between(0, 11), between(2, 3), between(5, 6), between(8, 9)}; break;
    default: break;
    }
    // Must follow the switch, since re-panning reads cornerAzimuths.
    forceUpdate(immediateness);
}

void RecursivePanning::panc(double azimuth, double elevation, double distance, double const* corners, double& p,
                            double& q)
{
    // Closer than 1, the direction tilts toward the zenith by acos(r): 90 degrees at the centre.
    double const r = std::clamp(distance, -1.0, 1.0);
    // The clamp above keeps acos in its domain and gives every distance from 1 upwards a tilt of
    // 0. At distance 0.5 and elevation 0 the tilt is 60 degrees, so c = 0.5 and both coordinates
    // are halved.
    double t = elevation + zsp::Angles::RadiansToDegrees(std::acos(r));
    if (t > 180.0)
        t -= 360.0;
    double const c = std::cos(zsp::Angles::DegreesToRadians(t));

    // The corners unwrapped into one increasing turn from the front-left one.
    double const d = WrapDegrees360(corners[0]);
    double e = WrapDegrees360(corners[1]);
    double f = WrapDegrees360(corners[2]);
    double g = WrapDegrees360(corners[3]);
    // With corners −45, 45, 135, −135 the wrapped values 315, 45, 135, 225 become 315, 405, 495,
    // 585, so the sector tests below need only compare upper bounds.
    while (e < d)
        e += 360.0;
    while (f < e)
        f += 360.0;
    while (g < f)
        g += 360.0;

    // Over the top, the source is seen from behind.
    double const a = c < 0.0 ? azimuth + 180.0 : azimuth;
    // Lies in the one turn that starts at d, hence never before the first sector. Azimuth 22.5
    // with d = 315 gives 382.5.
    double const l = d + WrapDegrees360(a - d);

    // The sector holding l; an empty sector is never chosen since l would have to be below its
    // start and its end at once.
    double base = 270.0, start = g, width = d + 360.0 - g;
    if (l < e)
    {
        base = 0.0;
        start = d;
        width = e - d;
    }
    else if (l < f)
    {
        base = 90.0;
        start = e;
        width = f - e;
    }
    else if (l < g)
    {
        base = 180.0;
        start = f;
        width = g - f;
    }
    // Stretches each sector to 90 degrees whatever its real width, then shifts by −45 so that o =
    // 0 is the middle of the front edge. With front corners at ±30, azimuth 15 is 45/60 of the way
    // across: 67.5 − 45 = 22.5, which gives q = 1 and p = 0.5.
    double const o = WrapDegrees360(base + (l - start) / width * 90.0 - 45.0);

    // Uses the magnitude of c because the half turn applied to the azimuth already accounts for
    // its sign; keeping the sign would turn the source back to the front.
    q = std::fabs(c) * clampUnit(triangle(o));
    p = std::fabs(c) * clampUnit(triangle(WrapDegrees360(o - 90.0)));
}

RecursivePanning::CornerWeights RecursivePanning::cornerWeights(double p, double q) noexcept
{
    // Clamping keeps all four factors within 0 to 1, so no weight can go negative before the
    // square root. L + R = 1 and F + B = 1, so the four products sum to 1.
    double const P = clampUnit(p);
    double const Q = clampUnit(q);
    return {(1.0 - P) * 0.5, (1.0 + P) * 0.5, (1.0 + Q) * 0.5, (1.0 - Q) * 0.5};
}

RecursivePanning::Split RecursivePanning::split(double a, double b) noexcept
{
    // At most one of the outer parts is non-zero: 0.75 and 0.25 give 0.5, 0.5, 0, while equal
    // inputs go entirely to the middle.
    return {std::max(0.0, a - b), 2.0 * std::min(a, b), std::max(0.0, b - a)};
}

// Splits the sides first, then the front and back remainders, and those once more. At the centre
// all corners weigh 0.25, so everything ends in the side middles: outputs 5 and 11 get 0.5 each.
void RecursivePanning::panr12(double p, double q, zsp::VectorSpan<double>& g)
{
    CornerWeights const w = cornerWeights(p, q);
    Split const left = split(w.LF(), w.LB());
    Split const right = split(w.RF(), w.RB());
    Split const front = split(left.a, right.a);
    Split const back = split(left.b, right.b);
    // The part left over in frontLeft.b feeds the frontRight split, so the order matters;
    // backRight and backLeft are chained the same way. For p = 0, q = 1, front.middle = 1 passes
    // through frontLeft.b and lands whole in g[2].
    Split const frontLeft = split(front.a, front.middle);
    Split const frontRight = split(frontLeft.b, front.b);
    Split const backRight = split(back.b, back.middle);
    Split const backLeft = split(backRight.b, back.a);
    g[0] = frontLeft.a;
    g[1] = frontLeft.middle;
    g[2] = frontRight.a;
    g[3] = frontRight.middle;
    g[4] = frontRight.b;
    g[5] = right.middle;
    g[6] = backRight.a;
    g[7] = backRight.middle;
    g[8] = backLeft.a;
    g[9] = backLeft.middle;
    g[10] = backLeft.b;
    g[11] = left.middle;
}

void RecursivePanning::Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& g, unsigned int /*source*/)
{
    double p = 0.0, q = 0.0;
    panc(localPosition.GetNavigationalAzimuth(), localPosition.GetNavigationalElevation(), localPosition.Length(),
         cornerAzimuths.data(), p, q);
    CornerWeights const w = cornerWeights(p, q);

    switch (g.Size())
    {
    case 4:
        g[0] = w.LF();
        g[1] = w.RF();
        g[2] = w.RB();
        g[3] = w.LB();
        break;
    case 5:
    {
        Split const front = split(w.LF(), w.RF());
        g[0] = front.a;
        g[1] = front.middle;
        g[2] = front.b;
        g[3] = w.RB();
        g[4] = w.LB();
        break;
    }
    case 6:
    {
        Split const left = split(w.LF(), w.LB());
        Split const right = split(w.RF(), w.RB());
        g[0] = left.a;
        g[5] = left.middle;
        g[4] = left.b;
        g[1] = right.a;
        g[2] = right.middle;
        g[3] = right.b;
        break;
    }
    case 7:
    {
        // The front pair is split first and only its remainders are shared with the back corners.
        // At the centre output 1 takes 0.5, and outputs 4 and 5 keep 0.25 each.
        Split const front = split(w.LF(), w.RF());
        Split const left = split(front.a, w.LB());
        Split const right = split(front.b, w.RB());
        g[1] = front.middle;
        g[0] = left.a;
        g[6] = left.middle;
        g[5] = left.b;
        g[2] = right.a;
        g[3] = right.middle;
        g[4] = right.b;
        break;
    }
    case 8:
    {
        Split const left = split(w.LF(), w.LB());
        Split const right = split(w.RF(), w.RB());
        // Works on what the sides left over. For p = 0.5, q = 1 the remainders 0.25 and 0.75 give
        // outputs 1 and 2 a weight of 0.5 each.
        Split const front = split(left.a, right.a);
        Split const back = split(left.b, right.b);
        g[7] = left.middle;
        g[3] = right.middle;
        g[0] = front.a;
        g[1] = front.middle;
        g[2] = front.b;
        g[6] = back.a;
        g[5] = back.middle;
        g[4] = back.b;
        break;
    }
    case 12: panr12(p, q, g); break;
    // Returns before the square roots, which zeros do not need.
    default: std::fill(g.begin(), g.end(), 0.0); return;
    }
    // The weights sum to 1, so their roots have squares that sum to 1 and no normalisation is
    // needed.
    zsp::Array::Sqrt(g.Data(), g.Size());
}

} // namespace Vorta
