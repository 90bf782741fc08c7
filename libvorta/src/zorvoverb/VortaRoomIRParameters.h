// Time-structure rules shared by the room stages: the bounds of each stage's delays and the room
// offset that shifts a delay set.
#pragma once

#include "containers/ZspVector.h"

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

struct RoomIRParameters
{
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
