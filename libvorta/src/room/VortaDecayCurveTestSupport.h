// Reverberation-time measurement for the tests of the late reverberation and of the engine:
// Schroeder's backward-integrated energy decay curve and a least-squares decay time from it.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace Vorta::testing
{

// The energy decay curve of a response (squared samples), in dB below its total energy.
inline std::vector<double> EnergyDecayCurve(std::vector<double> const& energy)
{
    std::vector<double> curve(energy.size());
    double remaining = 0.0;
    for (std::size_t t = energy.size(); t-- > 0;)
    {
        remaining += energy[t];
        curve[t] = remaining;
    }
    double const total = curve.empty() ? 0.0 : curve[0];
    for (double& value : curve)
        value = 10.0 * std::log10(value / total);
    return curve;
}

// The 60 dB decay time extrapolated from a least-squares line through the curve between `from`
// and `to` dB (T30 for −5 .. −35 dB).
inline double DecayTime(std::vector<double> const& curve, double samplerate, double from, double to)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0, count = 0;
    for (std::size_t t = 0; t < curve.size(); ++t)
        if (curve[t] <= from && curve[t] >= to)
        {
            double const x = double(t) / samplerate;
            sx += x, sy += curve[t], sxx += x * x, sxy += x * curve[t], count += 1;
        }
    double const slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

} // namespace Vorta::testing
