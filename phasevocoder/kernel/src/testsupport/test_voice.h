// A vowel-like test signal for the envelope tests: a pulse train through two-pole resonators
// (100 Hz bandwidth each) at known formant frequencies, scaled to a peak of 0.5.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace pvtest {

inline std::vector<float> formantPulseTrain(int frames, double rate, double f0, std::initializer_list<double> formants) {
    std::vector<double> x(static_cast<std::size_t>(frames), 0.0);
    for (double t = 0; t < frames; t += rate / f0) x[static_cast<std::size_t>(t)] = 1.0;
    for (double f : formants) {
        const double r = std::exp(-M_PI * 100.0 / rate);
        const double a1 = 2 * r * std::cos(2 * M_PI * f / rate), a2 = -r * r;
        double y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = (1 - r) * v + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<float> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = static_cast<float>(0.5 * x[i] / peak);
    return out;
}

}  // namespace pvtest
