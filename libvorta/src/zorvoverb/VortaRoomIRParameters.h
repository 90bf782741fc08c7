// Time-structure rules shared by the room stages: the bounds of each stage's delays and the room
// offset that shifts a delay set.
#pragma once

#include "containers/ZspVector.h"

#include <chrono>

namespace Vorta
{

namespace Default::Early
{
inline constexpr double MaxStart = 120.0; // ms
inline constexpr double MaxEnd = 120.0;   // ms
} // namespace Default::Early

namespace Default::Cluster
{
inline constexpr double MaxStart = 300.0; // ms
inline constexpr double MaxEnd = 300.0;   // ms
} // namespace Default::Cluster

namespace Default::Reverb
{
inline constexpr double MaxStart = 500.0; // ms
} // namespace Default::Reverb

// The time structure of the room response (times in ms). The editor's room-size recommendation
// fills it and ApplyConstraints keeps it within the engine's ranges and orders.
struct RoomIRParameters
{
    using Seconds = std::chrono::duration<double>;

    double earlyMin = 0.0;
    double earlyMax = 0.0;
    double earlyDistribution = 0.0;
    double earlyReserved = 0.0; // not read or changed by the rules below
    double clusterMin = 0.0;
    double clusterMax = 0.0;
    double clusterDistribution = 0.0;
    double reverbMin = 0.0;
    double reverbDensity = 0.0;
    double reverbReserved = 0.0; // not read or changed by the rules below

    // Brings the eight time-structure fields into their ranges and orders: early 1-120 ms, the
    // cluster after the early reflections and ending at least as far after their end as it
    // starts after their start (up to 300 ms), the late start up to 500 ms, distributions
    // 0.1-0.9, and the density between the admissible bounds for this span (floor 0.2).
    void ApplyConstraints(Seconds const& reverberationTime, unsigned int numChannels);

    // Adds the offset (ms) to every delay, in place. A negative offset moves the set down at most
    // until its smallest delay reaches 0; every delay is then at least 0.1 ms.
    static void ApplyRoomOffset(zsp::Vector<double>& delays, double offset);

    // A stage's wanted start and end (ms), bounded: the start to [1, maxStart]; an end below the
    // start equals the start; otherwise the end is capped at maxEnd, the two swapped when the
    // cap put it below the start.
    struct Span
    {
        double start;
        double end;
    };
    static Span BoundSpan(double start, double end, double maxStart, double maxEnd);

    // A distribution bounded to [0.1, 0.9].
    static double BoundDistribution(double distribution);
};

} // namespace Vorta
