#pragma once
// The reverberation's time structure as the editor shows it: early reflections, cluster and late
// tail (times in ms), kept in their ranges and order, and derived from a room volume. Single
// precision throughout. The delay sets and early gains drawn from it are those of the engine
// (Vorta::DelayDistribution, Vorta::ComputeEarlyGains).

#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

inline constexpr float kDistributionMin = 0.1f;
inline constexpr float kDistributionMax = 0.9f;
inline constexpr float kDefaultDistribution = 0.5f;

struct TimeStructure {
    float earlyMin = 22.22f;
    float earlyMax = 39.71f;
    float earlyDistr = 0.5f;
    float earlyShape = 0.5f;
    float clusterMin = 42.47f;
    float clusterMax = 105.64f;
    float clusterDistr = 0.5f;
    float reverbStart = 95.37f;
    float modalDensity = 0.86f;

    TimeStructure() = default;
    TimeStructure(float earlyMin, float earlyMax, float earlyDistr, float earlyShape, float clusterMin,
                  float clusterMax, float clusterDistr, float reverbStart, float modalDensity);

    // Every value within its range and after the one it follows (the shape is left alone); an
    // upper bound is applied first, so a lower bound above it wins. numInternals: 2..16 channels.
    void ApplyConstraints(unsigned numInternals);
};

// Modal-density bounds of n channels (n <= 8) over a span (ms).
void GetModalDensityBounds(unsigned n, float spanMs, float& lower, float& upper);

// The whole time structure for a room of volume cubic metres (clamped to 10..15000); the modal
// density comes in as the current one and goes out within its bounds; the shape is not touched.
void ComputeTimeStructureFromRoomSize(unsigned numInternals, float volume, float& modalDensity, float& earlyMin,
                                      float& earlyMax, float& earlyDistr, float& clusterMin, float& clusterMax,
                                      float& clusterDistr, float& reverbStart);

// Channel of a label ("L" 0, "C" 1, "R" 2, "Ls" 3, "Rs" 4, "LFE" 5, "BinL" 6, "BinR" 7), -1 otherwise.
int GetChannelIndex(const String& label);

// Energy factor of an early width (radians, clamped to 10..180 degrees).
float EarlyWidthFactor(float width);

}  // namespace zorvodsp
}  // namespace legacy
