/*
 * Builds a k-d tree over a point layout and answers nearest and k-nearest queries on it. Building
 * reorders a permutation of point indices so that each node owns a contiguous run of it, and an
 * inverse table gives a point's position in that run. A search first scans a promising region to
 * get a tight distance bound, then walks from the root and skips boxes that cannot beat it.
 * SetPositions must come before a search can find anything. The searches share one member stack,
 * so two must not run at once on the same tree.
 */
#include "pan/VortaKdTree.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {
float Coordinate(const Point3& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }
}  // namespace

// Sums squared overshoot per axis. An infinite bound, as on the root, never passes its comparison,
// so open sides add nothing.
float KdTreeHelper::DistanceToBox(const NBox<3>& box, const Point3& q) {
    float sum = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float v = Coordinate(q, a);
        if (v < box.minimum[a]) sum += (box.minimum[a] - v) * (box.minimum[a] - v);
        if (v > box.maximum[a]) sum += (v - box.maximum[a]) * (v - box.maximum[a]);
    }
    return std::sqrt(sum);
}

// Copies the points, so the caller's array need not outlive the call. Both index tables are sized
// here because build() writes them by index.
void KdTree<3>::SetPositions(const Point3* points, unsigned n) {
    count_ = n;
    points_.assign(points, points + n);
    ResizeOrThrow(permutation_, n);
    ResizeOrThrow(inverse_, n);
    build();
}

void KdTree<3>::build() {
    const int n = static_cast<int>(count_);
    for (int i = 0; i < n; ++i) permutation_[static_cast<size_t>(i)] = i;
    nodes_.clear();
    // Stays false for an empty layout, which makes the searches return -1 or empty lists.
    built_ = false;
    if (n == 0) {
        nodeCount_ = 0;
        return;
    }
    // Splits never leave an empty side, so n points give at most 2n - 1 nodes and the vector does
    // not reallocate during the build.
    nodes_.reserve(static_cast<size_t>(2 * n + 1));
    KdTreeHelper::NBoxNode<3> root;
    for (int a = 0; a < 3; ++a) {
        root.minimum[a] = -std::numeric_limits<float>::infinity();
        root.maximum[a] = std::numeric_limits<float>::infinity();
    }
    root.first = 0;
    root.last = n - 1;
    nodes_.push_back(root);
    std::vector<std::pair<int, int>> work{{0, 0}};
    // The root is split whenever it holds two points or more; other nodes from three points on.
    if (n < 2) work.clear();
    while (!work.empty()) {
        // Plain copies: clang's C++20 does not let a lambda capture a structured binding.
        const auto [f, workAxis] = work.back();
        const int axis = workAxis;
        work.pop_back();
        const int first = nodes_[static_cast<size_t>(f)].first, last = nodes_[static_cast<size_t>(f)].last;
        const int m = last - first + 1;
        // Lower median: the left child gets med + 1 points, the right one m - med - 1. With m = 5,
        // med is 2, so the left takes 3 points and is split again, while the right takes 2 and
        // stays a leaf.
        const int med = (m - 1) / 2;
        auto begin = permutation_.begin() + first;
        // Partial ordering is enough: only the median must land in place, with smaller or equal
        // coordinates before it. Points tied with the median may end up on both sides.
        std::nth_element(begin, begin + med, permutation_.begin() + last + 1, [&](int a, int b) {
            return Coordinate(points_[static_cast<size_t>(a)], axis) < Coordinate(points_[static_cast<size_t>(b)], axis);
        });
        const float split = Coordinate(points_[static_cast<size_t>(permutation_[static_cast<size_t>(first + med)])], axis);
        // Children start as copies of the parent's box and tighten one side each. They share the
        // split plane, so tied points lie inside either box.
        KdTreeHelper::NBoxNode<3> left = nodes_[static_cast<size_t>(f)], right = nodes_[static_cast<size_t>(f)];
        left.maximum[axis] = split;
        right.minimum[axis] = split;
        left.parent = right.parent = f;
        left.left = left.right = right.left = right.right = 0;
        left.first = first;
        left.last = first + med;
        right.first = first + med + 1;
        right.last = last;
        const int leftIndex = static_cast<int>(nodes_.size());
        nodes_.push_back(left);
        nodes_.push_back(right);
        nodes_[static_cast<size_t>(f)].left = leftIndex;
        nodes_[static_cast<size_t>(f)].right = leftIndex + 1;
        const int next = (axis + 1) % 3;
        if (med > 1) work.push_back({leftIndex, next});
        if (m - med > 3) work.push_back({leftIndex + 1, next});
    }
    // Filled only once the permutation is final, since each split above still moves indices.
    for (int j = 0; j < n; ++j) inverse_[static_cast<size_t>(permutation_[static_cast<size_t>(j)])] = j;
    nodeCount_ = static_cast<int>(nodes_.size());
    built_ = true;
}

float KdTree<3>::distance(int point, const Point3& q) const {
    const Point3& p = points_[static_cast<size_t>(point)];
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}

// The axis must cycle from x exactly as in build(), because nodes do not store their split axis.
// The leaf is only a starting guess: the nearest point may lie across a split plane.
int KdTree<3>::findLeaf(const Point3& q) const {
    int node = 0, axis = 0;
    while (nodes_[static_cast<size_t>(node)].left != 0) {
        const auto& left = nodes_[static_cast<size_t>(nodes_[static_cast<size_t>(node)].left)];
        node = left.maximum[axis] >= Coordinate(q, axis) ? nodes_[static_cast<size_t>(node)].left
                                                          : nodes_[static_cast<size_t>(node)].right;
        axis = (axis + 1) % 3;
    }
    return node;
}

void KdTree<3>::scanLeaf(const KdTreeHelper::NBoxNode<3>& node, const Point3& q, float& best, int& result) const {
    for (int j = node.first; j <= node.last; ++j) {
        const int point = permutation_[static_cast<size_t>(j)];
        const float d = distance(point, q);
        // Strict comparison: the first of several equally near points wins, and a NaN distance is
        // never accepted.
        if (d < best) {
            best = d;
            result = point;
        }
    }
}

int KdTree<3>::GetNearestPointIndex(const Point3& q) {
    if (!built_ || nodes_.empty()) return -1;
    float best = std::numeric_limits<float>::infinity();
    int result = -1;
    // Scanning the likely leaf first gives a finite bound, so the walk from the root can discard
    // most far boxes early. That leaf may be scanned again, which changes nothing. A NaN query
    // accepts no point and returns -1.
    scanLeaf(nodes_[static_cast<size_t>(findLeaf(q))], q, best, result);
    int top = 0;
    stack_[top++] = 0;
    while (top > 0) {
        const auto& node = nodes_[static_cast<size_t>(stack_[--top])];
        if (KdTreeHelper::DistanceToBox(node, q) >= best) continue;
        if (node.left != 0) {
            if (top + 2 > kStackSize) continue;  // deeper than any layout of 64 speakers reaches
            stack_[top++] = node.left;
            stack_[top++] = node.right;
        } else {
            scanLeaf(node, q, best, result);
        }
    }
    return result;
}

// Takes the stored point m nearest to q, gathers the k points around m, measures them again from q
// and lets m replace the farthest. Results are not sorted by distance.
void KdTree<3>::GetKNearestNeighbors(const Point3& q, int k, std::vector<int>& indices, std::vector<float>& distances) {
    indices.clear();
    distances.clear();
    if (k <= 0 || !built_) return;
    const int m = GetNearestPointIndex(q);
    if (m < 0) return;
    if (k == 1) {
        indices.push_back(m);
        distances.push_back(distance(m, q));
        return;
    }
    GetNeighborsOfPoint(m, k, indices, distances);
    for (size_t i = 0; i < indices.size(); ++i) distances[i] = distance(indices[i], q);
    const auto largest = std::max_element(distances.begin(), distances.end());
    // A single stored point has no neighbours, so with k above 1 both lists stay empty.
    if (largest == distances.end()) return;
    const size_t at = static_cast<size_t>(largest - distances.begin());
    indices[at] = m;
    distances[at] = distance(m, q);
}

// Keeps the best k candidates in a max-heap: distances[0] is the worst one kept and serves as the
// pruning bound. Slots start at infinity, so the first candidates always get in.
void KdTree<3>::GetNeighborsOfPoint(int point, int k, std::vector<int>& indices, std::vector<float>& distances) {
    // Only count - 1 other points exist: stop there.
    k = std::min(k, static_cast<int>(count_) - 1);
    indices.assign(static_cast<size_t>(std::max(k, 0)), -1);
    distances.assign(static_cast<size_t>(std::max(k, 0)), std::numeric_limits<float>::infinity());
    if (k <= 0 || !built_) return;
    const Point3 q = points_[static_cast<size_t>(point)];
    auto consider = [&](int candidate) {
        if (candidate == point) return;
        const float d = distance(candidate, q);
        if (d >= distances[0]) return;
        distances[0] = d;
        indices[0] = candidate;
        // Sift down: keep the largest distance at the top.
        size_t i = 0;
        // Example: with {5, 4, 3} kept, a candidate at 2 replaces 5, then swaps with 4 to give {4,
        // 2, 3}.
        for (;;) {
            size_t larger = i, l = 2 * i + 1, r = 2 * i + 2;
            if (l < distances.size() && distances[l] > distances[larger]) larger = l;
            if (r < distances.size() && distances[r] > distances[larger]) larger = r;
            if (larger == i) break;
            std::swap(distances[i], distances[larger]);
            std::swap(indices[i], indices[larger]);
            i = larger;
        }
    };
    // The leaf of the point, then up to a node holding more than k points.
    const int position = inverse_[static_cast<size_t>(point)];
    int node = 0;
    // Descends by position, not by coordinate, since a point lying on a split plane can be in
    // either child.
    while (nodes_[static_cast<size_t>(node)].left != 0) {
        const auto& current = nodes_[static_cast<size_t>(node)];
        node = position <= nodes_[static_cast<size_t>(current.left)].last ? current.left : current.right;
    }
    int start = nodes_[static_cast<size_t>(node)].parent;
    // A run of k points or fewer cannot fill the heap once the point itself is left out, so the
    // climb goes on until the node holds more than k or is the root.
    while (start != 0 && nodes_[static_cast<size_t>(start)].last - nodes_[static_cast<size_t>(start)].first < k) {
        start = nodes_[static_cast<size_t>(start)].parent;
    }
    const auto& startNode = nodes_[static_cast<size_t>(start)];
    for (int j = startNode.first; j <= startNode.last; ++j) consider(permutation_[static_cast<size_t>(j)]);
    int top = 0;
    stack_[top++] = 0;
    while (top > 0) {
        const int index = stack_[--top];
        // This subtree has already been considered; a second visit would enter the same points
        // twice.
        if (index == start) continue;
        const auto& current = nodes_[static_cast<size_t>(index)];
        if (KdTreeHelper::DistanceToBox(current, q) >= distances[0]) continue;
        if (current.left != 0) {
            if (top + 2 > kStackSize) continue;
            stack_[top++] = current.left;
            stack_[top++] = current.right;
        } else {
            for (int j = current.first; j <= current.last; ++j) consider(permutation_[static_cast<size_t>(j)]);
        }
    }
}

}  // namespace zorvodsp
}  // namespace legacy
