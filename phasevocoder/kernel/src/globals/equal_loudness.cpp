/*
 * Turns a loudness level into per-bin weights that are largest where the equal-loudness contour is
 * lowest. The constructor copies the constant tables into vectors; setWeights evaluates the
 * contour at those 30 points, interpolates it onto the bin grid and converts decibels to linear
 * weights. Each successful call replaces the previous level's results.
 */
#include "globals/equal_loudness.h"

#include <zorevi/interp1m.h>

#include <algorithm>
#include <cmath>

namespace {
// ISO 226:2003, table 1, followed by an 18 kHz point that repeats the 20 Hz parameters so that
// the contours rise again above 12.5 kHz.
constexpr double kFrequencies[30] = {20,   25,   31.5, 40,   50,   63,   80,   100,  125,  160,
                                     200,  250,  315,  400,  500,  630,  800,  1000, 1250, 1600,
                                     2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 18000};
constexpr double kAlphaF[30] = {0.532, 0.506, 0.480, 0.455, 0.432, 0.409, 0.387, 0.367, 0.349, 0.330,
                                0.315, 0.301, 0.288, 0.276, 0.267, 0.259, 0.253, 0.250, 0.246, 0.244,
                                0.243, 0.243, 0.243, 0.242, 0.242, 0.245, 0.254, 0.271, 0.301, 0.532};
constexpr double kLU[30] = {-31.6, -27.2, -23.0, -19.1, -15.9, -13.0, -10.3, -8.1, -6.2, -4.5,
                            -3.1,  -2.0,  -1.1,  -0.4,  0.0,   0.3,   0.5,   0.0,  -2.7, -4.1,
                            -1.0,  1.7,   2.5,   1.2,   -2.1,  -7.1,  -11.2, -10.7, -3.1, -31.6};
constexpr double kTF[30] = {78.5, 68.7, 59.5, 51.1, 44.0, 37.5, 31.5, 26.5, 22.1, 17.9,
                            14.4, 11.4, 8.6,  6.2,  4.4,  3.0,  2.2,  2.4,  3.5,  1.7,
                            -1.3, -4.2, -6.0, -5.4, -1.5, 6.0,  12.6, 13.9, 12.3, 78.5};

template <class V>
void fill(V& v, const double (&values)[30]) {
    v.resize(30);
    for (int i = 0; i < 30; ++i) v[i] = static_cast<typename V::value_type>(values[i]);
}
}  // namespace

template <class T>
EqualLoudness<T>::EqualLoudness() {
    fill(frequencies, kFrequencies);
    fill(alphaF, kAlphaF);
    fill(lU, kLU);
    fill(tF, kTF);
}

template <class T>
void EqualLoudness<T>::setWeights(int binCount, float binWidth, float level, bool normalise) {
    // Thrown before any member changes, so earlier weights survive; the search for m below also
    // needs at least one bin.
    if (binCount <= 0) throw zorevi::error("min/max_elem called for empty expression \n");
    const T ln = std::min(std::max(static_cast<T>(level), T(0)), T(90));
    phon = ln;
    const int points = frequencies.size();
    aF.resize(points);
    lP.resize(points);
    for (int i = 0; i < points; ++i) {
        // At 1 kHz (index 17) and 40 phon, aF is about 0.0447 and lP comes out near 40 dB.
        aF[i] = T(0.00447) * (std::pow(T(10), T(0.025) * ln) - T(1.15)) +
                std::pow(T(0.4) * std::pow(T(10), (tF[i] + lU[i]) / T(10) - T(9)), alphaF[i]);
        lP[i] = (T(10) / alphaF[i]) * std::log10(aF[i]) - lU[i] + T(94);
    }
    Vector grid(std::max(binCount, 0));
    for (int k = 0; k < grid.size(); ++k) grid[k] = static_cast<T>(k) * binWidth;
    zorevi::base_algo::interp1m(frequencies, lP, grid, amplitudeWeights);
    // amplitudeWeights still holds the contour in dB here, so m must be final before the later
    // loop overwrites it. A bin 20 dB above the lowest value gets amplitude weight 0.1 and power
    // weight 0.01.
    T m = -amplitudeWeights[0];
    for (T c : amplitudeWeights) m = std::max(m, -c);
    powerWeights.resize(amplitudeWeights.size());
    T sumW = 0, sumP = 0;
    for (int k = 0; k < amplitudeWeights.size(); ++k) {
        const T w = std::pow(T(10), (-amplitudeWeights[k] - m) / T(20));
        amplitudeWeights[k] = w;
        powerWeights[k] = w * w;
        sumW += w;
        sumP += w * w;
    }
    if (normalise) {
        // Each set is divided by its own sum, so the power weights are in general no longer the
        // squares of the amplitude weights.
        for (T& w : amplitudeWeights) w /= sumW;
        for (T& p : powerWeights) p /= sumP;
    }
}

template class EqualLoudness<float>;
