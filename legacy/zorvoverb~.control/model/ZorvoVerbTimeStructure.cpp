/*
 * Keeps a reverberation's times, distributions and modal density consistent, and derives all but
 * the early shape from a room volume. The volume path sets the times first, takes density bounds
 * from the span between cluster start and late start, places the distributions by the density, and
 * ends in ApplyConstraints. No state is kept between calls.
 */
#include "ZorvoVerbTimeStructure.h"

#include <algorithm>
#include <cmath>

namespace legacy {
namespace zorvodsp {

namespace {

// Upper bound first: when the lower bound exceeds the upper one, the lower one wins.
float timeLimit(float v, float low, float high) {
    if (v > high) return high;
    if (v < low) return low;
    return v;
}

// The bounds of min(N, 8) channels, scaled by N / 8 (rounded down) above 8.
void timeModalBounds(unsigned numInternals, float spanMs, float& lower, float& upper) {
    if (numInternals <= 8) {
        GetModalDensityBounds(numInternals, spanMs, lower, upper);
    } else {
        GetModalDensityBounds(8, spanMs, lower, upper);
        const float scale = static_cast<float>(numInternals / 8);
        lower *= scale, upper *= scale;
    }
}

float timeModalDensity(float density, float lower, float upper) {
    // The 0.2 floor comes last and wins over the upper bound: eight channels over 4 ms have an
    // upper bound of 0.144, yet the density is 0.2.
    return std::max(timeLimit(density, lower, upper), 0.2f);
}

}  // namespace

TimeStructure::TimeStructure(float earlyMin_, float earlyMax_, float earlyDistr_, float earlyShape_,
                             float clusterMin_, float clusterMax_, float clusterDistr_, float reverbStart_,
                             float modalDensity_)
    : earlyMin(earlyMin_), earlyMax(earlyMax_), earlyDistr(earlyDistr_), earlyShape(earlyShape_),
      clusterMin(clusterMin_), clusterMax(clusterMax_), clusterDistr(clusterDistr_), reverbStart(reverbStart_),
      modalDensity(modalDensity_) {}

// Runs from the earliest time to the latest because lower bounds read neighbours already limited.
// The density comes last: its bounds need the final span, which is not negative since reverbStart
// is at least clusterMin.
void TimeStructure::ApplyConstraints(unsigned numInternals) {
    earlyMin = timeLimit(earlyMin, 1.0f, 120.0f);
    earlyMax = timeLimit(earlyMax, earlyMin + 1.0f, 120.0f);
    earlyDistr = timeLimit(earlyDistr, kDistributionMin, kDistributionMax);
    clusterMin = timeLimit(clusterMin, earlyMin + 1.0f, 300.0f);
    clusterMax = timeLimit(clusterMax, std::max(clusterMin + 1.0f, earlyMax), 300.0f);
    clusterDistr = timeLimit(clusterDistr, kDistributionMin, kDistributionMax);
    reverbStart = timeLimit(reverbStart, clusterMin, 500.0f);
    float lower = 0.0f, upper = 0.0f;
    timeModalBounds(numInternals, reverbStart - clusterMin, lower, upper);
    modalDensity = timeModalDensity(modalDensity, lower, upper);
}

void GetModalDensityBounds(unsigned n, float spanMs, float& lower, float& upper) {
    const float channels = static_cast<float>(n);
    // With two channels both factors are 3, so the bounds coincide; eight channels over 100 ms
    // give 1.2 and 3.6.
    lower = 1.5f * channels * spanMs / 1000.0f;
    upper = channels * (channels + 1.0f) / 2.0f * spanMs / 1000.0f;
}

void ComputeTimeStructureFromRoomSize(unsigned numInternals, float volume, float& modalDensity, float& earlyMin,
                                      float& earlyMax, float& earlyDistr, float& clusterMin, float& clusterMax,
                                      float& clusterDistr, float& reverbStart) {
    const float v = std::min(std::max(volume, 10.0f), 15000.0f);
    const float s = std::sqrt(v);
    const float x = (v - 10.0f) / (15000.0f - 10.0f);
    earlyMax = 0.8f * s;
    clusterMin = 0.9f * earlyMax;
    earlyMax = timeLimit(earlyMax, 1.0f, 120.0f);
    clusterMin = timeLimit(clusterMin, 1.0f, 300.0f);
    earlyMin = timeLimit(earlyMax - (1.0f + 89.0f * x), 1.0f, earlyMax);
    earlyMax = timeLimit(earlyMax, earlyMin, 120.0f);
    clusterMax = clusterMin + 5.0f + 295.0f * x;
    // Taken before clusterMax is cut to 300: at 15000 cubic metres the raw end is 388.18, so the
    // late start is 349.36.
    reverbStart = 0.9f * clusterMax;
    clusterMax = timeLimit(clusterMax, earlyMax, 300.0f);
    clusterMin = timeLimit(clusterMin, earlyMin, 300.0f);
    reverbStart = timeLimit(reverbStart, clusterMin, 500.0f);

    float lower = 0.0f, upper = 0.0f;
    timeModalBounds(numInternals, reverbStart - clusterMin, lower, upper);
    modalDensity = timeModalDensity(modalDensity, lower, upper);
    // An upper bound of exactly 0.2 leaves only the density 0.2: z = 0, as just below it.
    const float z = upper - 0.2f != 0.0f ? (modalDensity - 0.2f) / (upper - 0.2f) : 0.0f;
    // z places the density between 0.2 and the upper bound: 0.86 under 1.315 gives 0.59, hence
    // 0.52 here and 0.58 for the cluster.
    earlyDistr = timeLimit(0.4f + 0.2f * z, kDistributionMin, kDistributionMax);
    clusterDistr = timeLimit(0.4f + 0.3f * z, kDistributionMin, kDistributionMax);

    TimeStructure t(earlyMin, earlyMax, earlyDistr, 0.0f, clusterMin, clusterMax, clusterDistr, reverbStart,
                    modalDensity);
    // Adds the 1 ms gaps the limits above leave out: at 10 cubic metres earlyMin is 1.53, so
    // clusterMin rises from 2.28 to 2.53. The density is limited again for the new span.
    t.ApplyConstraints(numInternals);
    earlyMin = t.earlyMin, earlyMax = t.earlyMax, earlyDistr = t.earlyDistr;
    clusterMin = t.clusterMin, clusterMax = t.clusterMax, clusterDistr = t.clusterDistr;
    reverbStart = t.reverbStart, modalDensity = t.modalDensity;
}

int GetChannelIndex(const String& label) {
    static const char* const labels[] = {"L", "C", "R", "Ls", "Rs", "LFE", "BinL", "BinR"};
    for (int i = 0; i < 8; ++i)
        if (label == String(labels[i])) return i;
    return -1;
}

float EarlyWidthFactor(float width) {
    const float pi = 3.14159265358979f;
    const float w = std::min(std::max(width, 10.0f * pi / 180.0f), 180.0f * pi / 180.0f);
    // At 90 degrees c is 0.5 / ln 2 = 0.721 and exp(-1 / c) is 0.25, so the factor is 0.541.
    const float c = (1.0f - std::cos(w)) * 0.5f / std::log(2.0f);
    return c == 0.0f ? 0.0f : c * (1.0f - std::exp(-1.0f / c));
}

}  // namespace zorvodsp
}  // namespace legacy
