// The nearest grid point of a WFS filter or directivity set for a source position. The processor
// keeps one index per loaded set and rebuilds it when a set is loaded; the per-source blocks ask
// it on every position change (audio thread, no allocation).
#pragma once

#include "geometry/ZspKdTree.h"
#include "geometry/ZspPoint2.h"

namespace wfs
{

class FilterIndex
{
public:
    // Copies the positions (unless they are the index's own) and rebuilds the tree over them.
    // Main thread or the loading thread; allocates.
    void SetVirtualSourcesPositions(zsp::Point2Array const& positions);

    // The number of the grid point nearest to (x, y) in the plane, in the set's point order;
    // −1 without any point. The tree holds no nodes for two points or fewer: those are searched
    // directly. Non-finite coordinates find no point.
    int GetNearestPointIndex(double x, double y) const;

    zsp::Point2Array const& GetPositions() const noexcept { return positions; }
    zsp::KdTree<2u> const& GetTree() const noexcept { return tree; }

private:
    zsp::Point2Array positions;
    zsp::KdTree<2u> tree;
};

} // namespace wfs
