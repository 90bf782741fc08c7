// The classic triangulation of vector-base panning: every loudspeaker triplet of enough volume
// for its size is a candidate; sides are kept shortest first, a side that crosses a kept one is
// dropped, and a candidate survives when its three sides do and no loudspeaker lies inside it.
#include "geometry/ZspGeometry.h"
#include "geometry/ZspVbapTriplets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zsp
{

namespace
{

double angle(Point3 const& a, Point3 const& b) { return std::fabs(Geometry::Angle(a, b)); }

constexpr unsigned long kMaximumCandidates = 1000000;

struct Side
{
    double angle;
    unsigned int first;
    unsigned int second;
};

} // namespace

double VbapTriplets::vol_p_side_lgth(unsigned long i, unsigned long j, unsigned long k) const
{
    Point3 const di = direction(i), dj = direction(j), dk = direction(k);
    double const length = angle(di, dj) + angle(di, dk) + angle(dj, dk);
    if (length > 1e-5)
        return std::fabs(di.Cross(dj).Dot(dk)) / length;
    return 0.0;
}

bool VbapTriplets::linesIntersect(unsigned int i, unsigned int j, unsigned int k, unsigned int l) const
{
    Point3 const di = direction(i), dj = direction(j), dk = direction(k), dl = direction(l);
    Point3 const v = di.Cross(dj).Cross(dk.Cross(dl));
    Point3 const w = -v;
    double const ij = angle(di, dj);
    double const kl = angle(dk, dl);
    double const iv = angle(di, v), jv = angle(v, dj), kv = angle(dk, v), lv = angle(v, dl);
    double const iw = angle(di, w), jw = angle(w, dj), kw = angle(dk, w), lw = angle(w, dl);
    // A loudspeaker at the crossing point: the arcs meet there and do not cross.
    for (double a : {iv, jv, kv, lv, iw, jw, kw, lw})
        if (a <= 0.01)
            return false;
    bool const atV = std::fabs(ij - (iv + jv)) <= 0.01 && std::fabs(kl - (kv + lv)) <= 0.01;
    bool const atW = std::fabs(ij - (iw + jw)) <= 0.01 && std::fabs(kl - (kw + lw)) <= 0.01;
    return atV || atW;
}

bool VbapTriplets::anyLouspeakerInsideTriplet(unsigned int a, unsigned int b, unsigned int c) const
{
    Matrix3x3 m;
    m.SetCol(0, direction(a));
    m.SetCol(1, direction(b));
    m.SetCol(2, direction(c));
    // A triplet whose matrix cannot be inverted has no inside to test and no use: drop it.
    if (!m.Inverse(1e-6))
        return true;
    for (unsigned int s = 0; s < m_loudspeakers.Size(); ++s)
    {
        if (s == a || s == b || s == c)
            continue;
        Point3 const g = m * direction(s);
        if (g.x >= -0.001 && g.y >= -0.001 && g.z >= -0.001)
            return true;
    }
    return false;
}

void VbapTriplets::chooseTriplets()
{
    unsigned int const n = static_cast<unsigned int>(m_loudspeakers.Size());
    auto const forEachCandidate = [&](auto const& visit) {
        for (unsigned int i = 0; i < n; ++i)
            for (unsigned int j = i + 1; j < n; ++j)
                for (unsigned int k = j + 1; k < n; ++k)
                    visit(i, j, k);
    };

    // The quality threshold grows (×5, at most 10 times) until at most a million candidates pass.
    auto const countAbove = [&](double threshold) {
        unsigned long count = 0;
        forEachCandidate([&](unsigned int i, unsigned int j, unsigned int k) {
            if (vol_p_side_lgth(i, j, k) > threshold)
                ++count;
        });
        return count;
    };
    double threshold = 0.01;
    if (countAbove(threshold) > kMaximumCandidates)
        for (int m = 0; m < 10; ++m)
        {
            threshold *= 5.0;
            if (countAbove(threshold) <= kMaximumCandidates)
                break;
        }

    // Candidates and the sides they connect.
    Vector<std::int8_t> connected(static_cast<unsigned long>(n) * n);
    std::fill(connected.begin(), connected.end(), std::int8_t(-1));
    auto const link = [&](unsigned int a, unsigned int b) -> std::int8_t& { return connected[a * n + b]; };
    auto const setLink = [&](unsigned int a, unsigned int b, std::int8_t value) {
        link(a, b) = value;
        link(b, a) = value;
    };
    Vector<std::array<unsigned int, 3>> candidates;
    forEachCandidate([&](unsigned int i, unsigned int j, unsigned int k) {
        if (vol_p_side_lgth(i, j, k) > threshold)
        {
            setLink(i, j, 1);
            setLink(i, k, 1);
            setLink(j, k, 1);
            candidates.PushBack({i, j, k});
        }
    });
    m_triplets.Clear();

    // Connected sides by increasing angle; among equal angles the later pair first.
    Vector<Side> sides;
    for (unsigned int i = 0; i < n; ++i)
        for (unsigned int j = i + 1; j < n; ++j)
            if (link(i, j) == 1)
                sides.PushBack(Side{angle(direction(i), direction(j)), i, j});
    std::reverse(sides.begin(), sides.end());
    std::stable_sort(sides.begin(), sides.end(), [](Side const& a, Side const& b) { return a.angle < b.angle; });

    // A kept side removes every longer side that crosses it.
    for (Side const& side : sides)
    {
        if (link(side.first, side.second) != 1)
            continue;
        for (unsigned int j = 0; j < n; ++j)
        {
            if (j == side.first || j == side.second)
                continue;
            for (unsigned int k = j + 1; k < n; ++k)
            {
                if (k == side.first || k == side.second || link(j, k) != 1)
                    continue;
                if (linesIntersect(side.first, side.second, j, k))
                    setLink(j, k, -1);
            }
        }
    }

    for (std::array<unsigned int, 3> const& c : candidates)
    {
        if (link(c[0], c[1]) == -1 || link(c[0], c[2]) == -1 || link(c[1], c[2]) == -1)
            continue;
        if (anyLouspeakerInsideTriplet(c[0], c[1], c[2]))
            continue;
        appendTriplet(c[0], c[1], c[2]);
    }
}

} // namespace zsp
