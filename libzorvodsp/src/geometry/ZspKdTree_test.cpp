/*
 * Checks the k-d tree from outside by comparing its answers with an exhaustive, sorted list of
 * distances, then looks at its node layout, its selection step and its edge cases. The random
 * tests draw from generators with fixed seeds, so a failure repeats from run to run. The reference
 * breaks ties by index while the tree keeps the first point it examines, so the comparisons rely
 * on random positions having no equidistant pairs. Ties get hand-made positions in a test of their
 * own.
 */
#include "geometry/ZspKdTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using zsp::KdTree;
using zsp::Point2;
using zsp::Point2Array;
using zsp::Point3;
using zsp::Point3Array;
using zsp::Vector;

namespace
{

// Republishes the protected static selecti, so that the selection can be tested on bare arrays
// without building a tree.
template <unsigned int D>
class OpenKdTree : public KdTree<D>
{
public:
    using KdTree<D>::selecti;
};

// The generator is taken by reference and advances, so successive calls with the same arguments
// give different sets. Coordinates lie within spread of 0 on each axis: the points fill a cube,
// not a ball.
Point3Array RandomPoints(std::mt19937& random, unsigned long n, double spread)
{
    std::uniform_real_distribution<double> uniform(-spread, spread);
    Point3Array points(n);
    for (Point3& p : points)
        p = Point3(uniform(random), uniform(random), uniform(random));
    return points;
}

// The reference: every distance, sorted with the standard library.
std::vector<std::pair<double, unsigned int>> Sorted(Point3Array const& points, Point3 const& q, unsigned int dimension)
{
    std::vector<std::pair<double, unsigned int>> all;
    for (unsigned int i = 0; i < points.Size(); ++i)
    {
        // For a two-dimensional tree the height difference is dropped before the length is taken,
        // as the tree itself measures on x and y alone.
        Point3 d = points[i] - q;
        if (dimension == 2)
            d.z = 0.0;
        // The distance comes first in the pair because pairs compare by their first member; the
        // index only decides between equal distances, the lower one first.
        all.push_back({d.Length(), i});
    }
    std::sort(all.begin(), all.end());
    return all;
}

TEST(ZspKdTree, SearchesAgreeWithAnExhaustiveScanOnRandomSets)
{
    std::mt19937 random(11);
    // Starts at 3, the smallest set that is built, and includes sizes on and next to powers of
    // two, where halving gives even and uneven splits.
    for (unsigned long n : {3ul, 4ul, 5ul, 7ul, 16ul, 17ul, 33ul, 100ul, 257ul, 1000ul})
    {
        SCOPED_TRACE(n);
        Point3Array const points = RandomPoints(random, n, 1.0);
        KdTree<3> tree;
        tree.SetPositions(points);
        ASSERT_TRUE(tree.IsBuilt());
        Vector<unsigned int> indices;
        Vector<double> distances;
        for (int query = 0; query < 40; ++query)
        {
            // Queries inside and far outside the positions' bounds.
            Point3 const q = RandomPoints(random, 1, query < 30 ? 1.2 : 50.0)[0];
            auto const reference = Sorted(points, q, 3);
            // The nearest-point search is checked apart from the k-nearest one, since it is a
            // separate entry point with its own result for ties and failures.
            EXPECT_EQ(tree.GetNearestPointIndex(q), reference[0].second);
            // Covers k below, at and above n. For n = 3 the list is 1, 2, 3, 8, 2, 3, 7, and every
            // k from 3 up must give exactly 3 results; the tree search proper is meant for k < n
            // only.
            for (unsigned int k : {1u, 2u, 3u, 8u, static_cast<unsigned int>(n - 1), static_cast<unsigned int>(n),
                                   static_cast<unsigned int>(n + 4)})
            {
                // The same two vectors serve all calls, so each call must also replace the size
                // and contents left by the one before.
                tree.GetKNearestNeighbors(q, k, indices, distances);
                unsigned long const expected = std::min<unsigned long>(k, n);
                // The sizes are asserted, not just expected, because the loop below indexes both
                // outputs up to this count.
                ASSERT_EQ(indices.Size(), expected) << k;
                ASSERT_EQ(distances.Size(), expected) << k;
                for (unsigned long i = 0; i < expected; ++i)
                {
                    EXPECT_EQ(indices[i], reference[i].second) << k << " " << i;
                    // Compared to within a few units in the last place: the tree takes the root of
                    // a squared distance, which may round differently from Length().
                    EXPECT_DOUBLE_EQ(distances[i], reference[i].first) << k << " " << i;
                }
                Vector<unsigned int> bruteIndices;
                Vector<double> bruteDistances;
                tree.GetKNearestNeighborsBruteForce(q, k, bruteIndices, bruteDistances);
                EXPECT_EQ(bruteIndices, indices) << k;
            }
        }
    }
}

// The stored points all have z = 0, so a tree that wrongly counted the query's height would add
// the same q.z² to every squared distance. The order would survive that; the distance check is
// what reveals it.
TEST(ZspKdTree, TwoDimensionalTreeIgnoresHeights)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Point2Array points(200);
    Point3Array asPoints3(200);
    for (unsigned long i = 0; i < 200; ++i)
    {
        points[i] = Point2{uniform(random), uniform(random)};
        asPoints3[i] = Point3(points[i].x, points[i].y, 0.0);
    }
    KdTree<2> tree;
    tree.SetPositions(points);
    Vector<unsigned int> indices;
    Vector<double> distances;
    for (int query = 0; query < 50; ++query)
    {
        Point3 const q(uniform(random), uniform(random), 10.0 * uniform(random));
        auto const reference = Sorted(asPoints3, q, 2);
        EXPECT_EQ(tree.GetNearestPointIndex(q), reference[0].second);
        tree.GetKNearestNeighbors(q, 5, indices, distances);
        for (unsigned long i = 0; i < 5; ++i)
        {
            EXPECT_EQ(indices[i], reference[i].second);
            EXPECT_DOUBLE_EQ(distances[i], reference[i].first);
        }
    }
}

TEST(ZspKdTree, TreeShape)
{
    std::mt19937 random(3);
    for (unsigned long n = 3; n < 80; ++n)
    {
        SCOPED_TRACE(n);
        KdTree<3> tree;
        tree.SetPositions(RandomPoints(random, n, 1.0));
        auto const& nodes = tree.GetNodes();
        ASSERT_FALSE(nodes.IsEmpty());
        EXPECT_EQ(nodes[0].firstPoint, 0);
        EXPECT_EQ(nodes[0].lastPoint, static_cast<int>(n) - 1);
        // The root's cell is unbounded, written as the largest finite doubles rather than
        // infinities.
        EXPECT_EQ(nodes[0].low.x, -std::numeric_limits<double>::max());
        EXPECT_EQ(nodes[0].high.z, std::numeric_limits<double>::max());
        std::vector<int> leafPoints(n, 0);
        for (unsigned long i = 0; i < nodes.Size(); ++i)
        {
            auto const& node = nodes[i];
            // Node 0 is the root and nobody's child, so a child index of 0 can mark a leaf.
            if (node.firstChild == 0)
            {
                int const count = node.lastPoint - node.firstPoint + 1;
                EXPECT_TRUE(count == 1 || count == 2) << i;
                // Counts each place in the point order; a gap leaves a 0 and an overlap gives a 2,
                // and both fail the check after the loop.
                for (int p = node.firstPoint; p <= node.lastPoint; ++p)
                    ++leafPoints[static_cast<unsigned long>(p)];
                continue;
            }
            auto const& first = nodes[static_cast<unsigned long>(node.firstChild)];
            auto const& second = nodes[static_cast<unsigned long>(node.secondChild)];
            EXPECT_EQ(first.parent, static_cast<int>(i));
            EXPECT_EQ(first.firstPoint, node.firstPoint);
            // Ranges are inclusive, so the children must meet without gap or overlap: if the first
            // ends at 2, the second starts at 3.
            EXPECT_EQ(first.lastPoint + 1, second.firstPoint);
            EXPECT_EQ(second.lastPoint, node.lastPoint);
        }
        // The leaves cover every point once, and every node but the root is somebody's child.
        EXPECT_TRUE(std::all_of(leafPoints.begin(), leafPoints.end(), [](int c) { return c == 1; }));
        unsigned long children = 0;
        for (unsigned long i = 0; i < nodes.Size(); ++i)
            children += nodes[i].firstChild != 0 ? 2 : 0;
        // Each inner node adds two children, and the root is the one node not counted. One inner
        // node gives 2 + 1 = 3 nodes.
        EXPECT_EQ(children + 1, nodes.Size());
    }
}

TEST(ZspKdTree, SelectionPutsTheKthSmallestInPlace)
{
    std::mt19937 random(9);
    // Only six distinct values, so from count = 7 on duplicates are certain. Equal values are
    // where a quickselect's scans can overrun or fail to advance.
    std::uniform_int_distribution<int> small(0, 5); // many equal values
    for (int count = 1; count < 60; ++count)
        for (int k = 0; k < count; ++k)
        {
            std::vector<double> values(static_cast<unsigned long>(count));
            for (double& v : values)
                v = small(random);
            std::vector<unsigned int> indices(values.size());
            std::iota(indices.begin(), indices.end(), 0u);
            unsigned int const chosen = OpenKdTree<3>::selecti(k, indices.data(), count, values.data());
            // Compared by value, because among equal values any of their indices is a correct
            // choice.
            std::vector<double> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(values[chosen], sorted[static_cast<unsigned long>(k)]) << count << " " << k;
            EXPECT_EQ(chosen, indices[static_cast<unsigned long>(k)]);
            for (int i = 0; i < count; ++i)
            {
                double const v = values[indices[static_cast<unsigned long>(i)]];
                if (i < k)
                {
                    EXPECT_LE(v, values[chosen]);
                }
                else if (i > k)
                {
                    EXPECT_GE(v, values[chosen]);
                }
            }
            // Selection may only reorder: sorted again, the indices must be 0 .. count − 1, with
            // none lost or doubled.
            std::vector<unsigned int> permutation = indices;
            std::sort(permutation.begin(), permutation.end());
            for (unsigned int i = 0; i < permutation.size(); ++i)
                ASSERT_EQ(permutation[i], i);
        }
}

TEST(ZspKdTree, SmallSetsAndQueriesOnAnUnbuiltTree)
{
    // Filled beforehand, so that empty outputs prove the call cleared them.
    Vector<unsigned int> indices{4, 5};
    Vector<double> distances{1.0};
    KdTree<3> tree;
    // Never built: no position, no crash, an index that designates nothing.
    EXPECT_EQ(tree.GetNearestPointIndex(Point3(1, 2, 3)), KdTree<3>::kNoIndex);
    tree.GetKNearestNeighbors(Point3(1, 2, 3), 1, indices, distances);
    EXPECT_TRUE(indices.IsEmpty());
    EXPECT_TRUE(distances.IsEmpty());

    Point3Array const two{Point3(0, 0, 0), Point3(1, 0, 0)};
    tree.SetPositions(two);
    EXPECT_FALSE(tree.IsBuilt());
    // Two positions are too few to build a tree, and they are not kept for a scan either.
    EXPECT_EQ(tree.GetNumPositions(), 0u);
    EXPECT_EQ(tree.GetNearestPointIndex(Point3(0, 0, 0)), KdTree<3>::kNoIndex);
    for (unsigned int k : {0u, 1u, 2u, 5u})
    {
        tree.GetKNearestNeighbors(Point3(0.2, 0, 0), k, indices, distances);
        EXPECT_TRUE(indices.IsEmpty()) << k;
        EXPECT_TRUE(distances.IsEmpty()) << k;
    }

    // Three positions, k = 3: the exhaustive search, in increasing distance.
    tree.SetPositions(Point3Array{Point3(3, 0, 0), Point3(0, 0, 0), Point3(0, 2, 0)});
    EXPECT_TRUE(tree.IsBuilt());
    tree.GetKNearestNeighbors(Point3(0, 0, 0), 3, indices, distances);
    // The distances in stored order are 3, 0 and 2, hence the order 1, 2, 0. They are roots of
    // perfect squares, so exact comparison holds.
    EXPECT_EQ(indices, (Vector<unsigned int>{1, 2, 0}));
    EXPECT_EQ(distances, (Vector<double>{0.0, 2.0, 3.0}));
    // k = 1 gives the Euclidean (not squared) distance.
    tree.GetKNearestNeighbors(Point3(0, 4, 0), 1, indices, distances);
    EXPECT_EQ(indices, (Vector<unsigned int>{2}));
    EXPECT_EQ(distances, (Vector<double>{2.0}));
    // k = 0 empties both outputs.
    tree.GetKNearestNeighbors(Point3(0, 4, 0), 0, indices, distances);
    EXPECT_TRUE(indices.IsEmpty() && distances.IsEmpty());

    // Setting fewer positions again discards the tree.
    tree.SetPositions(two);
    EXPECT_FALSE(tree.IsBuilt());
    // The tree held three positions just before, so this shows that the old nodes are gone.
    EXPECT_TRUE(tree.GetNodes().IsEmpty());
}

TEST(ZspKdTree, HalfwayQueryKeepsThePointOfItsOwnLeaf)
{
    // Split on x at 0: the leaf of the origin holds (−1, 0, 0) and (0, 5, 0), so (−1, 0, 0)
    // wins over the equally near (1, 0, 0) although its index is larger.
    KdTree<3> tree;
    tree.SetPositions(Point3Array{Point3(1, 0, 0), Point3(-1, 0, 0), Point3(0, 5, 0)});
    // Both candidates are at distance 1. A scan in index order would answer 0, so this fixes the
    // tie rule of the tree search.
    EXPECT_EQ(tree.GetNearestPointIndex(Point3(0, 0, 0)), 1u);
}

TEST(ZspKdTree, NonFiniteQueriesDoNotCrash)
{
    std::mt19937 random(2);
    KdTree<3> tree;
    tree.SetPositions(RandomPoints(random, 50, 1.0));
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // Every distance to this query is NaN, and no comparison with NaN is true, so no position ever
    // counts as nearer.
    EXPECT_EQ(tree.GetNearestPointIndex(Point3(nan, 0, 0)), KdTree<3>::kNoIndex);
    // Larger than any index of a 50-point set, so an entry left unwritten would fail the bound
    // below.
    Vector<unsigned int> indices{12345678};
    Vector<double> distances;
    for (unsigned int k : {1u, 4u})
    {
        tree.GetKNearestNeighbors(Point3(nan, 0, 0), k, indices, distances);
        // Unlike the nearest-point search, this one still returns k valid indices; which ones is
        // left open.
        ASSERT_EQ(indices.Size(), k);
        for (unsigned int index : indices)
            EXPECT_LT(index, 50u);
        // The query is finite but its square, 1e600, overflows a double, so all squared distances
        // are infinite and equal.
        tree.GetKNearestNeighbors(Point3(1e300, 0, 0), k, indices, distances);
        ASSERT_EQ(indices.Size(), k);
        for (unsigned int index : indices)
            EXPECT_LT(index, 50u);
    }
}

} // namespace
