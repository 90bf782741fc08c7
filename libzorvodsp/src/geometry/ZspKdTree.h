// Nearest-point search over a fixed set of positions: a balanced tree of axis-aligned boxes that
// halves the points along the axes in turn. Built once by SetPositions, then searched without
// change. Used with D = 3 (loudspeakers, HRTF measurement directions) and D = 2 (WFS).
//
// The searches are const but share the tree's task stack as scratch: one tree is searched from
// one thread at a time.
#pragma once

#include "containers/ZspVector.h"
#include "geometry/ZspPoint2.h"
#include "geometry/ZspPoint3.h"
#include "geometry/ZspPoint3Array.h"

namespace zsp
{

namespace KdTreeHelper
{

// A position; a tree of dimension D measures on the first D coordinates (z is 0 and unused for
// D = 2).
template <unsigned int D>
struct NPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr NPoint() = default;
    constexpr NPoint(double x_, double y_, double z_ = 0.0) : x(x_), y(y_), z(D > 2 ? z_ : 0.0) {}
    constexpr NPoint(Point3 const& p) : NPoint(p.x, p.y, p.z) {}
    constexpr NPoint(Point2 const& p) : NPoint(p.x, p.y, 0.0) {}

    constexpr double operator[](unsigned int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr void Set(unsigned int axis, double value) { (axis == 0 ? x : axis == 1 ? y : z) = value; }
};

template <unsigned int D>
class NBox
{
public:
    virtual ~NBox() = default;

    NPoint<D> low;
    NPoint<D> high;
};

// A node: its box, its parent (the root is its own parent), its two children (0 in a leaf) and
// its inclusive range in the tree's point order.
template <unsigned int D>
class NBoxNode : public NBox<D>
{
public:
    int parent = 0;
    int firstChild = 0;
    int secondChild = 0;
    int firstPoint = 0;
    int lastPoint = 0;
};

} // namespace KdTreeHelper

template <unsigned int D>
class KdTree
{
public:
    using NPoint = KdTreeHelper::NPoint<D>;
    using NBoxNode = KdTreeHelper::NBoxNode<D>;

    // The index GetNearestPointIndex gives when there is nothing to find.
    static constexpr unsigned int kNoIndex = 0xFFFFFFFFu;

    KdTree();

    // Discards the tree, then copies the positions and builds it when there are at least three;
    // with fewer the tree stays empty and unbuilt.
    void SetPositions(Point3Array const& positions);
    void SetPositions(Point2Array const& positions);

    bool IsBuilt() const noexcept { return m_built; }
    // The positions stored: 0 while the tree is not built.
    unsigned long GetNumPositions() const noexcept { return m_positions.Size(); }

    // The index of the nearest position; among equidistant ones the first examined. kNoIndex on
    // a tree that is not built.
    unsigned int GetNearestPointIndex(NPoint const& point) const;

    // The min(k, n) nearest positions and their Euclidean distances, nearest first. Empty
    // outputs for k = 0 and while the tree is not built.
    void GetKNearestNeighbors(Point3 const& point, unsigned int k, Vector<unsigned int>& indices,
                              Vector<double>& distances) const;
    // The same by examining every position.
    void GetKNearestNeighborsBruteForce(Point3 const& point, unsigned int k, Vector<unsigned int>& indices,
                                        Vector<double>& distances) const;

    Vector<NBoxNode> const& GetNodes() const noexcept { return m_boxes; }

protected:
    void build();
    // Rearranges indices[0 .. count − 1] so that entry k refers to the k-th smallest of the
    // values they designate, none greater before it and none smaller after it; returns that
    // index (a median-of-three quickselect).
    static unsigned int selecti(int k, unsigned int* indices, int count, double const* values);
    // The tree search for 1 ≤ k < n: squared distances in max-heap order.
    void getKNearestNeighbors(NPoint const& point, unsigned int k, Vector<unsigned int>& indices,
                              Vector<double>& distances) const;

private:
    static constexpr unsigned long kTaskStackSize = 50;

    void clear();
    int locateLeaf(NPoint const& point) const;
    double squaredDistance(NPoint const& a, NPoint const& b) const;

    // The smallest box around each node's points (its cell, m_boxes, reaches to infinity on the
    // outside): a search prunes a node by it, so that a query far from the positions (a source
    // beyond the sphere of an HRTF set's directions) skips what the cells cannot tell apart. A
    // node it prunes holds no point nearer than the best found, so the result is the same.
    struct Bounds
    {
        NPoint low;
        NPoint high;
    };
    double squaredDistanceToBounds(Bounds const& bounds, NPoint const& p) const;
    Vector<Bounds> m_bounds;
    Vector<NPoint> m_positions;
    Vector<NBoxNode> m_boxes;
    Vector<unsigned int> m_pointOrder;
    bool m_built = false;
    mutable Vector<int> m_taskStack;
};

extern template class KdTree<2u>;
extern template class KdTree<3u>;

} // namespace zsp
