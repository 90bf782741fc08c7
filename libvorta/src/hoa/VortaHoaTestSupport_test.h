// Shared helpers of the ambisonic tests: the scipy real-spherical-harmonic records of the
// signal-processing library's fixture, directions and closed forms.
#pragma once

#include "geometry/ZspPoint3.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace HoaTest
{

// One "sh" record of libzorvodsp/testdata/spherical_harmonics.csv: order n, degree m, zenith
// angle θ and azimuth φ (radians), the N3D real harmonic (from scipy.special.sph_harm).
struct HarmonicRecord
{
    unsigned int n;
    int m;
    double theta;
    double phi;
    double n3d;
};

inline std::vector<HarmonicRecord> const& harmonicRecords()
{
    static std::vector<HarmonicRecord> const records = [] {
        std::vector<HarmonicRecord> all;
        std::ifstream in(ZORVO_SOURCE_DIR "/libzorvodsp/testdata/spherical_harmonics.csv");
        std::string line;
        while (std::getline(in, line))
        {
            if (line.rfind("sh,", 0) != 0)
                continue;
            std::vector<double> v;
            char const* p = line.data() + 3;
            char const* const end = line.data() + line.size();
            while (p < end)
            {
                double x = 0.0;
                auto const r = std::from_chars(p, end, x);
                if (r.ec != std::errc())
                    break;
                v.push_back(x);
                p = r.ptr;
                if (p < end && *p == ',')
                    ++p;
            }
            if (v.size() >= 5)
                all.push_back({static_cast<unsigned int>(v[0]), static_cast<int>(v[1]), v[2], v[3], v[4]});
        }
        return all;
    }();
    return records;
}

// The unit direction of zenith angle θ and azimuth φ (from +x towards +y).
inline zsp::Point3 fromZenithAzimuth(double theta, double phi)
{
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

// ACN index of (n, m).
inline unsigned int acn(unsigned int n, int m) { return n * n + n + static_cast<unsigned int>(static_cast<int>(n) + m) - n; }

} // namespace HoaTest
