#pragma once
// A three-dimensional k-d tree over a fixed set of points (a loudspeaker layout): median splits
// cycling x, y, z, leaves of one or two points, nearest and k-nearest searches. Built once per
// layout; the nearest search allocates nothing (fixed traversal stack).

#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/ZorvoDspPoint3.h"

namespace legacy {
namespace zorvodsp {
namespace KdTreeHelper {

template <int D>
struct NBox {
    virtual ~NBox() = default;
    float minimum[D];
    float maximum[D];
};

template <int D>
struct NBoxNode : NBox<D> {
    int parent = 0;
    int left = 0;   // 0: no children (node 0 is never a child)
    int right = 0;
    int first = 0;  // inclusive positions in the permutation
    int last = 0;
};

// Distance from q to the box (0 inside).
float DistanceToBox(const NBox<3>& box, const Point3& q);

}  // namespace KdTreeHelper

template <int D>
class KdTree;

template <>
class KdTree<3> {
public:
    static constexpr int kStackSize = 49;

    KdTree() = default;
    void SetPositions(const Point3* points, unsigned n);
    int GetNearestPointIndex(const Point3& q);
    void GetKNearestNeighbors(const Point3& q, int k, std::vector<int>& indices, std::vector<float>& distances);
    // k points near a stored point (itself excluded); the search stops when k reaches the point count.
    void GetNeighborsOfPoint(int point, int k, std::vector<int>& indices, std::vector<float>& distances);

    int GetNodeCount() const { return nodeCount_; }
    unsigned GetPointCount() const { return count_; }
    bool IsBuilt() const { return built_; }
    const std::vector<KdTreeHelper::NBoxNode<3>>& GetNodes() const { return nodes_; }

private:
    void build();
    int findLeaf(const Point3& q) const;
    float distance(int point, const Point3& q) const;
    void scanLeaf(const KdTreeHelper::NBoxNode<3>& node, const Point3& q, float& best, int& result) const;

    int nodeCount_ = 0;
    unsigned count_ = 0;
    std::vector<Point3> points_;
    std::vector<KdTreeHelper::NBoxNode<3>> nodes_;
    std::vector<int> permutation_;
    std::vector<int> inverse_;
    bool built_ = false;
    int stack_[kStackSize] = {};
};

}  // namespace zorvodsp
}  // namespace legacy
