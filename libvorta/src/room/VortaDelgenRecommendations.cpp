// Room-size recommendations of the editor's delays tab and the time-structure constraints.
// Main thread; no state.
#include "room/VortaDelgen.h"
#include "zorvoverb/VortaRoomIRParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vorta
{

namespace
{

// x limited to [lo, hi]; the upper bound wins when lo > hi.
double clamp(double x, double lo, double hi)
{
    if (x > hi)
        return hi;
    if (x < lo)
        return lo;
    return x;
}

constexpr double kDensityFloor = 0.2;
constexpr double kEditorScale = 3.0;

} // namespace

double Delgen::fdensFixed(double& lowest, double& highest, Seconds const& reverberationTime,
                          Milliseconds const& span, unsigned int numChannels, double scale)
{
    double const c = span.count() / 1000.0; // seconds
    double const k = 2000.0 * scale;
    double const n = static_cast<double>(numChannels);
    double const t = reverberationTime.count();
    double lowestUnscaled = 0.0;
    double highestUnscaled = 0.0;
    double x = 0.0;
    if (numChannels < 9)
    {
        lowest = 1.5 * n * c;
        highest = (n * (n + 1.0)) * c / 2.0;
        std::uint32_t const product = numChannels * numChannels * (numChannels - 1u); // 32-bit, as the table was made
        x = (static_cast<double>(product) / k + c) * n;
        lowestUnscaled = lowest;
        highestUnscaled = highest;
    }
    else
    {
        lowestUnscaled = 12.0 * c;
        highestUnscaled = 36.0 * c;
        x = (448.0 / k + c) * 8.0;
        double const groups = static_cast<double>(numChannels / 8u);
        lowest = groups * lowestUnscaled;
        highest = groups * highestUnscaled;
    }
    return std::max(std::min(t, std::min(highestUnscaled, x)), std::max(t / 4.0, lowestUnscaled));
}

void Delgen::RecommendedDelaysDistribution(unsigned int numChannels, double roomSize,
                                           Seconds const& reverberationTime, Milliseconds& earlyMin,
                                           Milliseconds& earlyMax, double& earlyDistribution,
                                           Milliseconds& clusterMin, Milliseconds& clusterMax,
                                           double& clusterDistribution, Milliseconds& reverbMin,
                                           double& reverbDensity, double, double)
{
    double eMax = 0.8 * std::sqrt(clamp(roomSize, 10.0, 15000.0));
    double cMin = 0.9 * eMax;
    eMax = clamp(eMax, 1.0, 120.0);
    cMin = clamp(cMin, 1.0, 300.0);
    double const s = (roomSize - 10.0) / 14990.0;
    double eMin = eMax - (89.0 * s + 1.0);
    eMin = clamp(eMin, 1.0, eMax);
    eMax = clamp(eMax, eMin, 120.0);
    double cMax = 295.0 * s + 5.0 + cMin;
    double rMin = 0.9 * cMax;
    cMax = clamp(cMax, eMax, 300.0);
    cMin = clamp(cMin, eMin, 300.0);
    rMin = clamp(rMin, cMin, 500.0);

    double lowest = 0.0;
    double highest = 0.0;
    double const d = fdensFixed(lowest, highest, reverberationTime, Milliseconds(rMin - cMin), numChannels,
                                kEditorScale);
    double density = clamp(d, lowest, highest);
    if (density < kDensityFloor)
        density = kDensityFloor;

    // Where the density sits between the floor and its highest value; both distributions at
    // their lower ends when the highest value is the floor itself.
    double const span = highest - kDensityFloor;
    double const r = span != 0.0 ? (density - kDensityFloor) / span : 0.0;
    double const eDistr = clamp(0.4 + (0.6 - 0.4) * r, 0.1, 0.9);
    double const cDistr = clamp(0.4 + (0.7 - 0.4) * r, 0.1, 0.9);

    RoomIRParameters p;
    p.earlyMin = eMin;
    p.earlyMax = eMax;
    p.earlyDistribution = eDistr;
    p.clusterMin = cMin;
    p.clusterMax = cMax;
    p.clusterDistribution = cDistr;
    p.reverbMin = rMin;
    p.reverbDensity = density;
    p.ApplyConstraints(reverberationTime, numChannels);

    earlyMin = Milliseconds(p.earlyMin);
    earlyMax = Milliseconds(p.earlyMax);
    earlyDistribution = p.earlyDistribution;
    clusterMin = Milliseconds(p.clusterMin);
    clusterMax = Milliseconds(p.clusterMax);
    clusterDistribution = p.clusterDistribution;
    reverbMin = Milliseconds(p.reverbMin);
    reverbDensity = p.reverbDensity;
}

void RoomIRParameters::ApplyConstraints(Seconds const& reverberationTime, unsigned int numChannels)
{
    earlyMin = clamp(earlyMin, 1.0, 120.0);
    earlyMax = clamp(earlyMax, earlyMin + 1.0, 120.0);
    earlyDistribution = clamp(earlyDistribution, 0.1, 0.9);
    clusterMin = clamp(clusterMin, earlyMin + 1.0, 300.0);

    // The cluster ends at least as far after the early end as it starts after the early start,
    // in whole milliseconds. Counted directly when the gap is too large to step through (an
    // infinite or huge negative end would never finish).
    double const needed = (clusterMin - earlyMin) - (clusterMax - earlyMax);
    if (needed > 0.0)
    {
        if (needed <= 1.0e6)
        {
            while (clusterMin - earlyMin > clusterMax - earlyMax)
                clusterMax += 1.0;
        }
        else
        {
            clusterMax = earlyMax + (clusterMin - earlyMin);
        }
    }

    clusterMax = clamp(clusterMax, std::max(clusterMin + 1.0, earlyMax), 300.0);
    clusterDistribution = clamp(clusterDistribution, 0.1, 0.9);
    reverbMin = clamp(reverbMin, clusterMin, 500.0);

    double lowest = 0.0;
    double highest = 0.0;
    Delgen::fdensFixed(lowest, highest, reverberationTime, Delgen::Milliseconds(reverbMin - clusterMin),
                       numChannels, kEditorScale);
    reverbDensity = clamp(reverbDensity, lowest, highest);
    if (reverbDensity < kDensityFloor)
        reverbDensity = kDensityFloor;
}

} // namespace Vorta
