// SOFA sets shaped like a measured head, for the tests of set changes and auto-mute: a FIR set
// (SimpleFreeFieldHRIR) whose responses start after the sound's travel to each ear, as measured
// ones do (0.3 to 0.9 ms, 0.6 ms apart at the side), louder and brighter at the near ear, with an
// ear-canal resonance at 3.6 kHz; and an SOS set (SimpleFreeFieldSOS) of peaking and shelving
// sections with the same interaural differences as delays. Directions every 5 degrees at
// elevations -30, 0 and 30 degrees, 1.2 m, 48 kHz.
#pragma once

#include "hrtf/VortaSofaFixtures_test.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace Vorta::sofatest
{

struct HeadLikeDirection
{
    double azimuth;   // degrees, counterclockwise from the front (SOFA)
    double elevation; // degrees
    // Towards the left ear: 1 on the left, -1 on the right.
    double Lateral() const
    {
        return std::sin(azimuth * std::numbers::pi / 180.0) * std::cos(elevation * std::numbers::pi / 180.0);
    }
};

inline std::vector<HeadLikeDirection> HeadLikeDirections()
{
    std::vector<HeadLikeDirection> directions;
    for (double elevation : {-30.0, 0.0, 30.0})
        for (int a = 0; a < 72; ++a)
            directions.push_back({5.0 * a, elevation});
    return directions;
}

inline SofaFixture HeadLikeFixture(bool sos, unsigned long n)
{
    std::vector<HeadLikeDirection> const directions = HeadLikeDirections();
    SofaFixture f;
    f.sos = sos;
    f.m = directions.size();
    f.n = n;
    for (HeadLikeDirection const& d : directions)
        f.sources.insert(f.sources.end(), {d.azimuth, d.elevation, 1.2});
    return f;
}

// Receiver 0 is the left ear (the fixture's receivers at +0.09 m and -0.09 m on y).
inline double HeadLikeOnset(HeadLikeDirection const& d, int ear) // samples at 48 kHz
{
    return 30.0 + (ear == 0 ? -14.0 : 14.0) * d.Lateral();
}

inline double HeadLikeGain(HeadLikeDirection const& d, int ear)
{
    return 0.35 * (1.0 + (ear == 0 ? 0.5 : -0.5) * d.Lateral());
}

// 512 taps: an impulse at the onset, an ear-canal resonance after it, the far ear smoothed by a
// one-pole low-pass (the head's shadow).
inline std::string HeadLikeFirSet(unsigned long taps = 512)
{
    SofaFixture f = HeadLikeFixture(false, taps);
    for (HeadLikeDirection const& d : HeadLikeDirections())
        for (int ear = 0; ear < 2; ++ear)
        {
            std::vector<double> h(taps, 0.0);
            auto const onset = static_cast<unsigned long>(std::lround(HeadLikeOnset(d, ear)));
            double const g = HeadLikeGain(d, ear);
            for (unsigned long k = 0; onset + k < taps && k < 240; ++k)
                h[onset + k] = k == 0 ? g
                                      : g * 0.9 * std::exp(-double(k) / 12.0) *
                                            std::sin(2.0 * std::numbers::pi * 3600.0 * double(k) / 48000.0);
            double const far = std::max(0.0, (ear == 0 ? -1.0 : 1.0) * d.Lateral());
            double const pole = 0.6 * far;
            double y = 0.0;
            for (double& v : h)
                v = y = (1.0 - pole) * v + pole * y;
            f.data.insert(f.data.end(), h.begin(), h.end());
        }
    return CompileSofa(f);
}

// One peaking section (b0 b1 b2 a0 a1 a2, a0 = 1) of the audio cookbook, at 48 kHz.
inline std::vector<double> HeadLikePeak(double hz, double q, double db)
{
    double const a = std::pow(10.0, db / 40.0);
    double const w = 2.0 * std::numbers::pi * hz / 48000.0;
    double const alpha = std::sin(w) / (2.0 * q);
    double const a0 = 1.0 + alpha / a;
    return {(1.0 + alpha * a) / a0, -2.0 * std::cos(w) / a0, (1.0 - alpha * a) / a0, 1.0,
            -2.0 * std::cos(w) / a0, (1.0 - alpha / a) / a0};
}

// `sections` sections per ear (2 to 6): the resonance, the far ear's shadow, then mild peaks; the
// interaural time difference as delays (samples) per measurement.
inline std::string HeadLikeSosSet(unsigned long sections = 2)
{
    std::vector<HeadLikeDirection> const directions = HeadLikeDirections();
    SofaFixture f = HeadLikeFixture(true, 6 * sections);
    f.delayPerMeasurement = true;
    f.delays.clear();
    for (HeadLikeDirection const& d : directions)
    {
        for (int ear = 0; ear < 2; ++ear)
        {
            double const far = std::max(0.0, (ear == 0 ? -1.0 : 1.0) * d.Lateral());
            std::vector<std::vector<double>> cells{HeadLikePeak(3600.0, 2.0, 8.0 - 4.0 * far),
                                                   HeadLikePeak(8000.0, 0.7, -9.0 * far), HeadLikePeak(1200.0, 1.0, 2.0),
                                                   HeadLikePeak(5000.0, 3.0, -3.0), HeadLikePeak(11000.0, 2.0, 4.0),
                                                   HeadLikePeak(300.0, 0.8, 1.5)};
            for (unsigned long s = 0; s < sections; ++s)
            {
                std::vector<double> cell = cells[s];
                if (s == 0)
                    for (int k = 0; k < 3; ++k)
                        cell[std::size_t(k)] *= HeadLikeGain(d, ear);
                f.data.insert(f.data.end(), cell.begin(), cell.end());
            }
            f.delays.push_back(HeadLikeOnset(d, ear));
        }
    }
    return CompileSofa(f);
}

} // namespace Vorta::sofatest
