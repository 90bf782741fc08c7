#include "wfs/WFSFilterIndex.h"

#include <cmath>

namespace wfs
{

void FilterIndex::SetVirtualSourcesPositions(zsp::Point2Array const& newPositions)
{
    if (&newPositions != &positions)
        positions = newPositions;
    // SetPositions discards the previous tree before storing and building the new one.
    tree.SetPositions(positions);
}

int FilterIndex::GetNearestPointIndex(double x, double y) const
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return -1;
    if (tree.IsBuilt())
    {
        unsigned int const index = tree.GetNearestPointIndex(zsp::KdTree<2u>::NPoint(x, y));
        return index == zsp::KdTree<2u>::kNoIndex ? -1 : static_cast<int>(index);
    }
    // One or two points: no tree exists, a plain search is as fast.
    int best = -1;
    double bestDistance = 0.0;
    for (unsigned long i = 0; i < positions.Size(); ++i)
    {
        double const dx = positions[i].x - x;
        double const dy = positions[i].y - y;
        double const d = dx * dx + dy * dy;
        if (best < 0 || d < bestDistance)
        {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

} // namespace wfs
