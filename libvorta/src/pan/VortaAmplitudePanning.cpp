/*
 * Turns source positions and per-source settings into rows of a gain matrix, which then does all
 * the audio work. updateSourcePosition is the centre: it fills the pending row through Convert or
 * one of the spread functions, lets divergence replace the result, and hands the row to the
 * matrix. The setters store a clamped value and ask for a recomputation only if it changed. The
 * spread functions share workGains as scratch space, so two rows of one panner must not be
 * computed at the same time.
 */
#include "pan/VortaAmplitudePanning.h"

#include "math/ZspArray.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vorta
{

namespace
{

// As an energy this is the square of an amplitude of 1e-10, far below any audible gain.
constexpr double kEnergyFloor = 1e-20;

double squareNorm(zsp::VectorSpan<double> const& row) noexcept
{
    double sum = 0.0;
    for (double const g : row)
        sum += g * g;
    return sum;
}

// Gives the row the energy e0 (both energies floored, so an all-zero row stays finite).
void rescaleToEnergy(zsp::VectorSpan<double>& row, double e0) noexcept
{
    // Energy goes with the square of the gains, hence the root: a row of energy 4 brought to e0 =
    // 1 is scaled by 0.5.
    double const scale = std::sqrt(std::max(e0, kEnergyFloor) / std::max(squareNorm(row), kEnergyFloor));
    for (double& g : row)
        g *= scale;
}

} // namespace

AmplitudePanning::AmplitudePanning(unsigned int numInputs, unsigned int numOutputs, Type const& type_)
    : Pan(numInputs, numOutputs, type_),
      gains(numInputs, numOutputs),
      omniSpreadFactors(numInputs),
      divergence(numInputs),
      radiusForDivergence(numInputs),
      workGains(numOutputs)
{
    // Divergence acts inside a radius of 1 until SetRadiusForDivergence sets another.
    std::fill(radiusForDivergence.begin(), radiusForDivergence.end(), 1.0);
    addSubProcessor(gains);
    gains.FollowInletsActivityOf(this); // a source auto-mute holds inactive is not mixed
}

AmplitudePanning::~AmplitudePanning() = default;

void AmplitudePanning::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    gains.Process(outputs, inputs);
}

void AmplitudePanning::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    gains.ProcessAdding(outputs, inputs);
}

void AmplitudePanning::SetInterpolationTime(Milliseconds const& time)
{
    // A time of 45000 ms becomes 30000 and a negative one becomes 0.
    gains.SetRampTime(std::clamp(time, Milliseconds(0.0), MaxInterpolationTime));
}

AmplitudePanning::Milliseconds AmplitudePanning::GetInterpolationTime() const
{
    return gains.GetRampTime();
}

// ---- per-source settings ----

void AmplitudePanning::SetOmniSpreadFactor(unsigned int source, double factor, zsp::Immediateness const& immediateness)
{
    double const clamped = factor > 0.0 ? std::min(factor, 100.0) : 0.0; // NaN gives 0
    // The comparison comes after clamping, so going from 100 to 150 recomputes nothing.
    if (omniSpreadFactors[source] == clamped)
        return;
    omniSpreadFactors[source] = clamped;
    recomputeSource(source, immediateness);
}

double AmplitudePanning::GetOmniSpreadFactor(unsigned int source) const
{
    return omniSpreadFactors[source];
}

void AmplitudePanning::SetSpreadLaw(Spread::Law const& law, zsp::Immediateness const& immediateness)
{
    if (spreadLaw == law)
        return;
    spreadLaw = law;
    forceUpdate(immediateness);
}

bool AmplitudePanning::SupportsDivergence() const
{
    return type != Type::Laap && type != Type::Knn;
}

void AmplitudePanning::SetDivergence(unsigned int source, bool on, zsp::Immediateness const& immediateness)
{
    std::int16_t const flag = on ? 1 : 0;
    if (divergence[source] == flag)
        return;
    divergence[source] = flag;
    recomputeSource(source, immediateness);
}

bool AmplitudePanning::GetDivergence(unsigned int source) const
{
    return divergence[source] == 1;
}

void AmplitudePanning::SetRadiusForDivergence(unsigned int source, double radius,
                                              zsp::Immediateness const& immediateness)
{
    double const clamped = std::max(0.1, radius); // NaN gives 0.1
    if (radiusForDivergence[source] == clamped)
        return;
    radiusForDivergence[source] = clamped;
    recomputeSource(source, immediateness);
}

double AmplitudePanning::GetRadiusForDivergence(unsigned int source) const
{
    return radiusForDivergence[source];
}

// ---- gains ----

void AmplitudePanning::updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                                            zsp::Immediateness const& immediateness)
{
    // The row is filled in place first; SetRowGains below then decides whether the matrix jumps to
    // it or ramps.
    zsp::VectorSpan<double> row = gains.GetPendingGainsForRow(index);
    if (IsSourceMuted(index))
    {
        std::fill(row.begin(), row.end(), 0.0);
    }
    else
    {
        double const s = omniSpreadFactors[index];
        if (s == 0.0 || type == Type::Knn) // the nearest-neighbour law spreads by itself
            Convert(localPosition, row, index);
        else if (Is2DPanner())
            applySpread2D(localPosition, s, row, index);
        else
            applySpread3D(localPosition, s, row, index);
        // Runs last because it overwrites the row computed above; a muted source skips it and
        // keeps its zeros.
        applyDivergence(localPosition, s, row, index);
    }
    gains.SetRowGains(index, row, immediateness);
}

void AmplitudePanning::addConverted(zsp::Point3 const& q, zsp::VectorSpan<double>& row, unsigned int source,
                                    double weight)
{
    // Convert has to write every output here, or gains of the previous direction would be added
    // again. For the same reason row must not be workGains itself.
    zsp::VectorSpan<double> work(workGains);
    Convert(q, work, source);
    for (unsigned long k = 0; k < row.Size(); ++k)
        row[k] += weight * work[k];
}

void AmplitudePanning::applySpread2D(zsp::Point3 const& p, double s, zsp::VectorSpan<double>& row,
                                     unsigned int source)
{
    std::fill(workGains.begin(), workGains.end(), 0.0);
    if (type == Type::Laap)
    {
        // A line of speakers along x: the source is widened along the line, towards both ends.
        Convert(p, row, source);
        // Taken before the fan is added, since row then grows with every direction and the
        // unspread energy is lost.
        double const e0 = squareNorm(row);
        zsp::Range<double> const xRange = speakers.absolute.GetXRange();
        // The reach is the distance to the nearer end of the line. With speakers from -2 to 2 and
        // a source at x = 1, w is 1; spread 49.5 gives f = 0.5 and shifts of up to 0.5 either way.
        double const w = std::min(std::fabs(xRange.lower - p.x), std::fabs(xRange.upper - p.x));
        double const f = s / 99.0;
        for (double const k : {0.25, 0.5, 0.75, 1.0, -0.25, -0.5, -0.75, -1.0})
            addConverted(zsp::Point3(p.x + k * f * w, p.y, p.z), row, source, 1.0);
        rescaleToEnergy(row, e0);
        return;
    }
    if (spreadLaw == Spread::Law::Default)
    {
        // Spread 50 gives f = 0.5: the opposite direction is added at half weight, and the fan
        // below, with a = 90 degrees, lies at 22.5, 45 and 67.5 degrees on both sides.
        double const f = s < 0.0 ? 0.0 : std::min(s, 99.0) / 100.0;
        Convert(p, row, source);
        double const e0 = squareNorm(row);
        addConverted(p.RotatedXY(std::numbers::pi), row, source, f);
        double const a = f * std::numbers::pi;
        for (double const k : {0.5, -0.5, 0.25, -0.25, 0.75, -0.75})
            addConverted(p.RotatedXY(k * a), row, source, 1.0);
        rescaleToEnergy(row, e0);
        return;
    }
    if (spreadLaw == Spread::Law::Legacy)
    {
        Convert(p, row, source);
        // Here the spread is itself the fan's half-angle in degrees, not a share of the half
        // circle as in the default law.
        double const sigma = s < 0.0 ? 0.0 : std::min(s, 100.0); // degrees
        double const a = sigma * std::numbers::pi / 180.0;
        for (double const k : {1.0, -1.0, 0.5, -0.5, 0.25, -0.25})
            addConverted(p.RotatedXY(k * a), row, source, 1.0);
        if (sigma > 70.0)
        {
            // The term grows quadratically from 0 at 70: spread 85 adds 2.5 to each gain and
            // spread 100 adds 10, which evens out the outputs.
            double const omni = 10.0 * ((sigma - 70.0) / 30.0) * ((sigma - 70.0) / 30.0);
            for (double& g : row)
                g += omni;
        }
        // This law ends at unit energy, whatever the energy of the unspread row. The floor
        // prevents a division by zero, so an all-zero row stays zero.
        double const norm = std::max(std::sqrt(squareNorm(row)), kEnergyFloor);
        for (double& g : row)
            g /= norm;
    }
}

void AmplitudePanning::applySpread3D(zsp::Point3 const& p, double s, zsp::VectorSpan<double>& row,
                                     unsigned int source)
{
    if (spreadLaw != Spread::Law::Default && spreadLaw != Spread::Law::Legacy)
        return;
    std::fill(workGains.begin(), workGains.end(), 0.0);
    Convert(p, row, source);
    double const e0 = squareNorm(row);
    // The spread is an angle in degrees, capped at 99. Spread 45 turns the source by 45 and 22.5
    // degrees both ways in three planes, so with the unturned position 13 conversions are summed.
    double const a = (s < 0.0 ? 0.0 : std::min(s, 99.0)) * std::numbers::pi / 180.0;
    double const angles[] = {a, -a, a / 2.0, -a / 2.0};
    for (double const angle : angles)
        addConverted(p.RotatedXY(angle), row, source, 1.0);
    for (double const angle : angles)
        addConverted(p.RotatedYZ(angle), row, source, 1.0);
    for (double const angle : angles)
        addConverted(p.RotatedXZ(angle), row, source, 1.0);
    rescaleToEnergy(row, e0);
}

void AmplitudePanning::applyDivergence(zsp::Point3 const& p, double s, zsp::VectorSpan<double>& row,
                                       unsigned int source)
{
    if (divergence[source] != 1)
        return;
    double const r = radiusForDivergence[source];
    bool const planar = Is2DPanner();
    zsp::Point3 q = p;
    if (planar)
        q.z = 0.0;
    // For planar panners this is the horizontal distance: a source at (0.3, 0.4, 5) counts as 0.5
    // away.
    double const d = q.Length();
    // Written as a negation so that a NaN distance also leaves the row alone; a source exactly at
    // the radius is not widened either.
    if (!(r > d))
        return;
    // The spread grows linearly from s at the radius to 100 at the listener.
    double const widened = s + (100.0 - s) * (d - r) / (0.0 - r);
    // The spread is computed afresh from q, not added to the row. With s = 20, radius 1 and
    // distance 0.5, widened is 20 + 80 * 0.5 = 60.
    if (planar)
        applySpread2D(q, widened, row, source);
    else
        applySpread3D(q, widened, row, source);
}

} // namespace Vorta
