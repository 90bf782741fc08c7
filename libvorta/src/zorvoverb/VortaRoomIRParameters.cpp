#include "zorvoverb/VortaRoomIRParameters.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vorta
{

void RoomIRParameters::ApplyRoomOffset(zsp::Vector<double>& delays, double offset)
{
    double smallest = 0.0;
    if (delays.Size() != 0)
        smallest = *std::min_element(delays.begin(), delays.end());
    double shift = offset;
    if (shift <= 0.0 && -shift >= smallest)
        shift = -smallest;
    for (double& delay : delays)
        delay = std::max(delay + shift, 0.1);
}

RoomIRParameters::Span RoomIRParameters::BoundSpan(double start, double end, double maxStart, double maxEnd)
{
    // Written so that a value that is not a number falls to the lower bound.
    if (!(start >= 1.0))
        start = 1.0;
    if (start > maxStart)
        start = maxStart;
    if (!(end >= start)) // an end below the start, or not a number
        return {start, start};
    if (end > maxEnd)
        end = maxEnd;
    if (start > end)
        std::swap(start, end);
    return {start, end};
}

double RoomIRParameters::BoundDistribution(double distribution)
{
    if (!(distribution >= 0.1))
        return 0.1;
    return std::min(distribution, 0.9);
}

} // namespace Vorta
