/*
 * Finds the nearest points of a set with a k-d tree in two or three dimensions, falling back on an
 * exhaustive search. SetPositions stores the points, and build() splits them at medians, axis
 * after axis, into nodes that own ranges of m_pointOrder. A search first descends to the leaf
 * around the query for a starting bound, then walks from the root and skips nodes whose m_bounds
 * box is too far away. The tree searches compare squared distances and share m_taskStack as
 * scratch space; GetKNearestNeighbors picks the method and returns sorted, true distances.
 */
#include "geometry/ZspKdTree.h"

#include "containers/ZspVectorSpan.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zsp
{

namespace
{
// The largest finite double stands in for infinity, both as the open sides of the root box and as
// the starting bound of the searches.
constexpr double kLargest = 1.7976931348623157e308;
} // namespace

template <unsigned int D>
KdTree<D>::KdTree() : m_taskStack(kTaskStackSize)
{
}

template <unsigned int D>
void KdTree<D>::clear()
{
    // Everything derived from the old positions goes together, since the boxes and the point order
    // hold indices into them. While m_built is false, GetNearestPointIndex answers kNoIndex.
    m_positions.Clear();
    m_boxes.Clear();
    m_bounds.Clear();
    m_pointOrder.Clear();
    m_built = false;
}

template <unsigned int D>
void KdTree<D>::SetPositions(Point3Array const& positions)
{
    clear();
    // build() splits the root without checking its size and so needs three nodes, but its node
    // count for two points is 1. Smaller sets are therefore not stored at all, and later queries
    // see an empty set.
    if (positions.Size() < 3)
        return;
    m_positions.Resize(positions.Size());
    for (unsigned long i = 0; i < positions.Size(); ++i)
        m_positions[i] = NPoint(positions[i]);
    build();
}

template <unsigned int D>
void KdTree<D>::SetPositions(Point2Array const& positions)
{
    clear();
    if (positions.Size() < 3)
        return;
    m_positions.Resize(positions.Size());
    for (unsigned long i = 0; i < positions.Size(); ++i)
        m_positions[i] = NPoint(positions[i]);
    build();
}

// Quickselect on the indices; the values themselves stay in place. On return, position k holds the
// index of the k-th smallest value (from 0), with no greater values before it and no smaller ones
// after it, which is the split that build() relies on. k must lie in [0, count).
template <unsigned int D>
unsigned int KdTree<D>::selecti(int k, unsigned int* indices, int count, double const* values)
{
    auto const value = [&](int position) { return values[indices[position]]; };
    int left = 0;
    int right = count - 1;
    while (right > left + 1)
    {
        // Median of three: the middle entry goes to left + 1, and the three swaps below put left,
        // left + 1 and right in ascending order. This makes a poor pivot on already sorted input
        // unlikely.
        int const middle = (left + right) / 2;
        std::swap(indices[middle], indices[left + 1]);
        if (value(left) > value(right))
            std::swap(indices[left], indices[right]);
        if (value(left + 1) > value(right))
            std::swap(indices[left + 1], indices[right]);
        if (value(left) > value(left + 1))
            std::swap(indices[left], indices[left + 1]);
        // The value at left is no greater than the pivot and the one at right no smaller: they
        // stop both scans.
        unsigned int const pivotIndex = indices[left + 1];
        double const pivot = values[pivotIndex];
        int i = left + 1;
        int j = right;
        for (;;)
        {
            // Both scans stop at values equal to the pivot, so runs of duplicates are divided
            // between the two sides instead of piling up on one.
            do
                ++i;
            while (value(i) < pivot);
            do
                --j;
            while (value(j) > pivot);
            if (j < i)
                break;
            std::swap(indices[i], indices[j]);
        }
        // Position j is the pivot's final place: nothing greater lies before it and nothing
        // smaller after it.
        indices[left + 1] = indices[j];
        indices[j] = pivotIndex;
        // The part holding position k is kept. When j equals k both conditions apply, the range
        // becomes empty and the loop ends.
        if (j >= k)
            right = j - 1;
        if (j <= k)
            left = i;
    }
    // A range of two is too short for the three-way pivot and is put in order directly.
    if (right == left + 1 && value(right) < value(left))
        std::swap(indices[left], indices[right]);
    return indices[k];
}

template <unsigned int D>
void KdTree<D>::build()
{
    int const n = static_cast<int>(m_positions.Size());
    m_pointOrder.Resize(static_cast<unsigned long>(n));
    for (int i = 0; i < n; ++i)
        m_pointOrder[static_cast<unsigned long>(i)] = static_cast<unsigned int>(i);

    // Leaves hold one or two points, which gives this many nodes.
    long m = 1;
    while (m <= n)
        m *= 2;
    // For n = 5, m is 8 and the count is min(8, 10 − 4) − 1 = 5: the root, its children of 3 and 2
    // points, and the two leaves under the first. The count has to be exact, because the bounds
    // pass below reads a point from each node.
    long const nodes = (m < 2L * n - m / 2 ? m : 2L * n - m / 2) - 1;
    m_boxes.Resize(static_cast<unsigned long>(nodes));

    // Stored axis by axis, so that selecti can be given one contiguous column of values, indexed
    // by point.
    Vector<double> coordinates(static_cast<unsigned long>(D) * static_cast<unsigned long>(n));
    for (unsigned int a = 0; a < D; ++a)
        for (int i = 0; i < n; ++i)
            coordinates[a * static_cast<unsigned long>(n) + static_cast<unsigned long>(i)] =
                m_positions[static_cast<unsigned long>(i)][a];

    NBoxNode& root = m_boxes[0];
    for (unsigned int a = 0; a < 3; ++a)
    {
        root.low.Set(a, -kLargest);
        root.high.Set(a, kLargest);
    }
    // The root is its own parent. Since no node has the root as a child, a firstChild of 0 marks a
    // leaf.
    root.parent = 0;
    root.firstChild = root.secondChild = 0;
    root.firstPoint = 0;
    root.lastPoint = n - 1;

    int taskNodes[kTaskStackSize];
    unsigned int taskAxes[kTaskStackSize];
    int tasks = 1;
    taskNodes[0] = 0;
    taskAxes[0] = 0;
    int used = 0;
    // Depth first: a step removes one task and adds at most two, so the stack grows by no more
    // than one entry per level of the tree.
    while (tasks > 0)
    {
        --tasks;
        int const p = taskNodes[tasks];
        unsigned int const axis = taskAxes[tasks];
        int const lo = m_boxes[static_cast<unsigned long>(p)].firstPoint;
        int const hi = m_boxes[static_cast<unsigned long>(p)].lastPoint;
        int const count = hi - lo + 1;
        // The first child takes h + 1 points and the second the rest: 5 points give h = 2, hence 3
        // and 2. A node with 3 points gives 2 and 1, so neither child is ever empty.
        int const h = (count - 1) / 2;
        double const* const values = coordinates.Data() + axis * static_cast<unsigned long>(n);
        unsigned int const median = selecti(h, m_pointOrder.Data() + lo, count, values);
        double const split = values[median];

        // These references stay valid because m_boxes got its full size before the loop; growing
        // it here would leave them dangling.
        NBoxNode& first = m_boxes[static_cast<unsigned long>(used + 1)];
        NBoxNode& second = m_boxes[static_cast<unsigned long>(used + 2)];
        NBoxNode& parent = m_boxes[static_cast<unsigned long>(p)];
        first.low = parent.low;
        first.high = parent.high;
        // The children differ from the parent's box on the split axis alone. Points equal to the
        // split value can lie in either child.
        first.high.Set(axis, split);
        first.parent = p;
        first.firstChild = first.secondChild = 0;
        first.firstPoint = lo;
        first.lastPoint = lo + h;
        second.low = parent.low;
        second.low.Set(axis, split);
        second.high = parent.high;
        second.parent = p;
        second.firstChild = second.secondChild = 0;
        second.firstPoint = lo + h + 1;
        second.lastPoint = hi;
        parent.firstChild = used + 1;
        parent.secondChild = used + 2;
        used += 2;

        unsigned int const next = (axis + 1) % D;
        // Here h > 1 means at least 3 points in the first child; below, count − h > 3 means the
        // same for the second. Smaller children stay leaves.
        if (h > 1)
        {
            taskNodes[tasks] = parent.firstChild;
            taskAxes[tasks++] = next;
        }
        if (count - h > 3)
        {
            taskNodes[tasks] = parent.secondChild;
            taskAxes[tasks++] = next;
        }
    }
    // The split boxes reach out to the open sides of the root, so they say little about where the
    // points are. These second boxes fit the points tightly and let the searches skip more nodes.
    m_bounds.Resize(m_boxes.Size());
    for (unsigned long k = 0; k < m_boxes.Size(); ++k)
    {
        NBoxNode const& node = m_boxes[k];
        Bounds& bounds = m_bounds[k];
        bounds.low = bounds.high = m_positions[m_pointOrder[static_cast<unsigned long>(node.firstPoint)]];
        for (int i = node.firstPoint + 1; i <= node.lastPoint; ++i)
        {
            NPoint const& p = m_positions[m_pointOrder[static_cast<unsigned long>(i)]];
            for (unsigned int a = 0; a < D; ++a)
            {
                bounds.low.Set(a, std::min(bounds.low[a], p[a]));
                bounds.high.Set(a, std::max(bounds.high[a], p[a]));
            }
        }
    }
    // Set last, once order, boxes and bounds all fit together.
    m_built = true;
}

// Squared distances order points as true ones do and save a root per comparison. In two dimensions
// z is not read.
template <unsigned int D>
double KdTree<D>::squaredDistance(NPoint const& a, NPoint const& b) const
{
    double const dx = a.x - b.x;
    double const dy = a.y - b.y;
    if constexpr (D == 2)
        return dx * dx + dy * dy;
    double const dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

namespace
{
// One axis' share of the squared distance from a coordinate to an interval, and 0 inside it: for
// the interval [2, 5], 1 gives 1, 3 gives 0 and 7 gives 4.
inline double outside(double c, double low, double high)
{
    if (c < low)
        return (low - c) * (low - c);
    if (c > high)
        return (c - high) * (c - high);
    return 0.0;
}
} // namespace

// A lower limit for the squared distance from p to the points of a node, since they all lie within
// its bounds.
template <unsigned int D>
double KdTree<D>::squaredDistanceToBounds(Bounds const& bounds, NPoint const& p) const
{
    double const sum = outside(p.x, bounds.low.x, bounds.high.x) + outside(p.y, bounds.low.y, bounds.high.y);
    if constexpr (D == 2)
        return sum;
    return sum + outside(p.z, bounds.low.z, bounds.high.z);
}

template <unsigned int D>
int KdTree<D>::locateLeaf(NPoint const& point) const
{
    // The axes must cycle just as in build(), starting from 0; otherwise the comparison would read
    // a side that was not the split.
    int node = 0;
    unsigned int axis = 0;
    while (m_boxes[static_cast<unsigned long>(node)].firstChild != 0)
    {
        NBoxNode const& box = m_boxes[static_cast<unsigned long>(node)];
        int const first = box.firstChild;
        node = point[axis] <= m_boxes[static_cast<unsigned long>(first)].high[axis] ? first : box.secondChild;
        axis = (axis + 1) % D;
    }
    return node;
}

// Returns kNoIndex when no tree is built or no squared distance is below the largest double. Among
// equally near points the first one met wins, because a later one must be strictly nearer.
template <unsigned int D>
unsigned int KdTree<D>::GetNearestPointIndex(NPoint const& point) const
{
    if (!m_built)
        return kNoIndex;
    double best = kLargest;
    unsigned int bestIndex = kNoIndex;
    auto const examine = [&](NBoxNode const& leaf) {
        for (int i = leaf.firstPoint; i <= leaf.lastPoint; ++i)
        {
            unsigned int const index = m_pointOrder[static_cast<unsigned long>(i)];
            double const d = squaredDistance(m_positions[index], point);
            if (d < best)
            {
                best = d;
                bestIndex = index;
            }
        }
    };
    // The leaf around the query gives a good first bound, not yet the answer: a nearer point may
    // lie just across a split. The walk from the root settles that and may look at this leaf again
    // without changing the result.
    examine(m_boxes[static_cast<unsigned long>(locateLeaf(point))]);

    int* const stack = m_taskStack.Data();
    int size = 0;
    stack[size++] = 0;
    while (size > 0)
    {
        unsigned long const k = static_cast<unsigned long>(stack[--size]);
        NBoxNode const& node = m_boxes[k];
        // A box at exactly the best distance cannot hold a nearer point, so the strict comparison
        // skips it.
        if (squaredDistanceToBounds(m_bounds[k], point) < best)
        {
            if (node.firstChild != 0)
            {
                stack[size++] = node.firstChild;
                stack[size++] = node.secondChild;
            }
            else
                examine(node);
        }
    }
    return bestIndex;
}

// Leaves squared distances in heap order for the caller to finish. It needs a built tree and 0 < k
// < number of points: the heap is read at entry 0, and the climb to the start node would not end
// for a larger k.
template <unsigned int D>
void KdTree<D>::getKNearestNeighbors(NPoint const& point, unsigned int k, Vector<unsigned int>& indices,
                                     Vector<double>& distances) const
{
    indices.Resize(k);
    distances.Resize(k);
    for (unsigned long i = 0; i < k; ++i)
    {
        indices[i] = kNoIndex; // left so only when fewer than k distances are below the largest
        distances[i] = kLargest;
    }
    unsigned int* const heapIndices = indices.Data();
    double* const heap = distances.Data();

    // The kept distances form a max-heap: entry 0 is the largest, the bound of the search.
    auto const offer = [&](unsigned int index) {
        double const d = squaredDistance(m_positions[index], point);
        // Written as a negation so that a NaN distance is turned away too.
        if (!(d < heap[0]))
            return;
        unsigned long j = 0;
        if (k > 1)
            for (;;)
            {
                // The new distance replaces the largest and sinks while the larger child moves up:
                // {9, 5, 7} offered 6 becomes {7, 5, 6}. The index array follows the same moves.
                unsigned long child = 2 * j + 1;
                if (child >= k)
                    break;
                if (child + 1 < k && heap[child + 1] > heap[child])
                    ++child;
                if (d >= heap[child])
                    break;
                heap[j] = heap[child];
                heapIndices[j] = heapIndices[child];
                j = child;
            }
        heap[j] = d;
        heapIndices[j] = index;
    };
    auto const examine = [&](NBoxNode const& node) {
        for (int i = node.firstPoint; i <= node.lastPoint; ++i)
            offer(m_pointOrder[static_cast<unsigned long>(i)]);
    };

    // The smallest node around the point's leaf that holds more than k points.
    int start = m_boxes[static_cast<unsigned long>(locateLeaf(point))].parent;
    // The difference is one less than the node's point count. For k = 2, a node of 2 points gives
    // 1 and the climb goes on; one of 3 points gives 2 and is taken. Its points are enough to fill
    // the heap, which gives the walk below a useful bound.
    while (static_cast<unsigned int>(m_boxes[static_cast<unsigned long>(start)].lastPoint -
                                     m_boxes[static_cast<unsigned long>(start)].firstPoint) < k)
        start = m_boxes[static_cast<unsigned long>(start)].parent;
    examine(m_boxes[static_cast<unsigned long>(start)]);

    int* const stack = m_taskStack.Data();
    int size = 0;
    stack[size++] = 0;
    while (size > 0)
    {
        int const index = stack[--size];
        // This node's points have been offered already. Visiting it again would put the same
        // indices into the heap twice.
        if (index == start)
            continue;
        NBoxNode const& node = m_boxes[static_cast<unsigned long>(index)];
        if (squaredDistanceToBounds(m_bounds[static_cast<unsigned long>(index)], point) < heap[0])
        {
            if (node.firstChild != 0)
            {
                stack[size++] = node.firstChild;
                stack[size++] = node.secondChild;
            }
            else
                examine(node);
        }
    }
}

namespace
{

// Both outputs reordered by increasing distance.
void sortByDistance(Vector<unsigned int>& indices, Vector<double>& distances, unsigned long keep)
{
    // The order is found first and the old contents are copied, because the outputs are shortened
    // and overwritten in place. keep must not exceed their size.
    Vector<unsigned long> const order = VectorSpan<double const>(distances).GetIndexToSortByIncreasingValues();
    Vector<unsigned int> const oldIndices(indices);
    Vector<double> const oldDistances(distances);
    indices.Resize(keep);
    distances.Resize(keep);
    for (unsigned long i = 0; i < keep; ++i)
    {
        indices[i] = oldIndices[order[i]];
        distances[i] = oldDistances[order[i]];
    }
}

} // namespace

// Gives the neighbours nearest first, with true distances. The outputs can be shorter than k,
// since no more entries come back than there are stored positions.
template <unsigned int D>
void KdTree<D>::GetKNearestNeighbors(Point3 const& point, unsigned int k, Vector<unsigned int>& indices,
                                     Vector<double>& distances) const
{
    NPoint const p(point);
    unsigned long const n = m_positions.Size();
    if (k == 0)
    {
        indices.Clear();
        distances.Clear();
        return;
    }
    // A query or positions whose squared distances are not finite (NaN, or beyond the largest
    // double) leave the tree searches without an answer: the exhaustive search still gives one.
    if (k == 1 && n > 0)
    {
        unsigned int const nearest = GetNearestPointIndex(p);
        if (nearest != kNoIndex)
        {
            indices.Resize(1);
            distances.Resize(1);
            indices[0] = nearest;
            distances[0] = std::sqrt(squaredDistance(m_positions[nearest], p));
            return;
        }
    }
    // k = 1 gets here when the set is empty or the tree search found nothing. For k of at least
    // the point count all points belong to the result, so a tree could skip none.
    if (k >= n || k == 1)
    {
        GetKNearestNeighborsBruteForce(point, k, indices, distances);
        return;
    }
    getKNearestNeighbors(p, k, indices, distances);
    for (unsigned long i = 0; i < k; ++i)
    {
        // One unfilled slot means the tree result is incomplete, so the exhaustive search replaces
        // it as a whole.
        if (indices[i] == kNoIndex)
        {
            GetKNearestNeighborsBruteForce(point, k, indices, distances);
            return;
        }
        distances[i] = std::sqrt(squaredDistance(m_positions[indices[i]], p));
    }
    // A heap has its largest entry first and is otherwise only partly ordered, hence the sort.
    sortByDistance(indices, distances, k);
}

template <unsigned int D>
void KdTree<D>::GetKNearestNeighborsBruteForce(Point3 const& point, unsigned int k, Vector<unsigned int>& indices,
                                               Vector<double>& distances) const
{
    NPoint const p(point);
    unsigned long const n = m_positions.Size();
    // All n distances are computed and sorted before the cut to keep entries; an empty set gives
    // empty outputs.
    unsigned long const keep = k < n ? k : n;
    indices.Resize(n);
    distances.Resize(n);
    for (unsigned long i = 0; i < n; ++i)
    {
        indices[i] = static_cast<unsigned int>(i);
        distances[i] = std::sqrt(squaredDistance(m_positions[i], p));
    }
    sortByDistance(indices, distances, keep);
}

// The member templates are defined in this source file, so these two instantiations are what other
// files can link against; another dimension needs a line here.
template class KdTree<2u>;
template class KdTree<3u>;

} // namespace zsp
