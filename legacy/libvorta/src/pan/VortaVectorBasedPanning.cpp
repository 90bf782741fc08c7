/*
 * Computes speaker gains by writing a source direction as a weighted sum of two or three speaker
 * vectors. In two dimensions the speakers are sorted by azimuth into neighbouring pairs, and
 * Convert solves a 2 by 2 system for the pair around the source. In three dimensions a set of
 * speaker triplets is chosen on first use after a layout change, each with its inverse matrix, and
 * Convert takes the one that fits best. The raw gains then go through NormalizeGains, in which the
 * amplitude and intensity variants differ. Speaker updates recompute the sources, so the layout
 * data must be complete before that step.
 */
#include "pan/VortaVectorBasedPanning.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "pan/VortaAmplitudePanners.h"
#include "pan/VortaPanningTypes.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

namespace {
Point3 VbapCross(const Point3& a, const Point3& b) {
    return Point3::Cartesian(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float VbapDot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float VbapLength(const Point3& a) { return std::sqrt(VbapDot(a, a)); }
Point3 VbapUnit(const Point3& a) {
    const float length = VbapLength(a);
    // A zero vector comes back unchanged, so the cross product of parallel vectors stays zero
    // instead of becoming NaN.
    if (length == 0.0f) return a;
    return Point3::Cartesian(a.x / length, a.y / length, a.z / length);
}
// Multiplies n gains by a factor; a factor of exactly 0 writes zeros (also over infinities).
void VbapScale(float* gains, int n, float factor) {
    if (factor == 1.0f) return;
    for (int i = 0; i < n; ++i) gains[i] = factor == 0.0f ? 0.0f : gains[i] * factor;
}
}  // namespace

// Returns radians from 0 to pi. If one vector is zero, the result is the angle of the other's
// horizontal projection from +x; if both are, it is 0.
float AngleBetween(const Point3& a, const Point3& b) {
    const float la = VbapLength(a), lb = VbapLength(b);
    if (la == 0.0f && lb == 0.0f) return 0.0f;
    if (la == 0.0f) return std::fabs(std::atan2(b.y, b.x));
    if (lb == 0.0f) return std::fabs(std::atan2(a.y, a.x));
    // Rounding can push the cosine of nearly parallel vectors just past 1, where acos would give
    // NaN.
    return std::acos(zorvodsp::Clip(VbapDot(a, b) / (la * lb), -1.0f, 1.0f));
}

// Row r of the result, multiplied by a point, gives the gain of speaker r. The rows are cross
// products of the other two speakers divided by the determinant: for (2, 0, 0), (0, 1, 0) and (0,
// 0, 1) the determinant is 2 and the first row (0.5, 0, 0), so the point (2, 0, 0) gets gain 1 on
// the first speaker.
void InvertSpeakerMatrix(const Point3& l1, const Point3& l2, const Point3& l3, float* inverse) {
    const Point3 r0 = VbapCross(l2, l3), r1 = VbapCross(l3, l1), r2 = VbapCross(l1, l2);
    const float det = VbapDot(l1, r0);
    // Speakers in one plane with the origin have no inverse; the zero matrix makes every gain 0.
    if (det == 0.0f) {
        std::fill(inverse, inverse + 9, 0.0f);
        return;
    }
    const Point3 rows[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r) {
        inverse[3 * r] = rows[r].x / det;
        inverse[3 * r + 1] = rows[r].y / det;
        inverse[3 * r + 2] = rows[r].z / det;
    }
}

// Uses a strict comparison, as std::sort requires; speakers with equal azimuth end up in no
// particular order.
bool CompareSpeakerAzimuth(const VectorBased2DPanning::Speaker& a, const VectorBased2DPanning::Speaker& b) {
    return a.azimuth < b.azimuth;
}

VectorBased2DPanning::VectorBased2DPanning(int numSources, int numSpeakers) : AmplitudePanning(numSources, numSpeakers) {
    zorvodsp::ResizeOrThrow(speakers_, numOutputs_);
    zorvodsp::ResizeOrThrow(pairs_, numOutputs_);
    std::vector<float> circle(static_cast<size_t>(numOutputs_) * 3);
    MakeCircleLayout(circle.data(), GetNumSpeakers());
    std::vector<Point3> points(numOutputs_);
    for (uint32_t i = 0; i < numOutputs_; ++i) points[i] = zorvodsp::GetPoint(circle.data(), static_cast<int>(i));
    // No source update is requested here, since a virtual call made during construction cannot
    // reach a derived class's NormalizeGains.
    layout(points.data(), false);
}

VectorBased2DPanning::~VectorBased2DPanning() = default;

void VectorBased2DPanning::layout(const Point3* positions, bool update) {
    const int n = GetNumSpeakers();
    for (int i = 0; i < n; ++i) {
        // Sorting moves the entries, so each one keeps its original output number for writing
        // gains later.
        speakers_[static_cast<size_t>(i)] = {positions[i].x, positions[i].y,
                                             NavigationalAzimuth(positions[i].x, positions[i].y), i};
    }
    std::sort(speakers_.begin(), speakers_.end(), CompareSpeakerAzimuth);
    for (int k = 0; k < n; ++k) {
        const Speaker& first = speakers_[static_cast<size_t>(k)];
        // The last speaker pairs with the first to close the circle: with four speakers, pair 3
        // joins sorted entries 3 and 0. A single speaker is paired with itself.
        const Speaker& second = speakers_[static_cast<size_t>((k + 1) % n)];
        pairs_[static_cast<size_t>(k)] = {first.x, first.y, second.x, second.y};
    }
    if (update) UpdateAllSources(false);
}

void VectorBased2DPanning::UpdateSpeakerPositions(const Point3* positions) { layout(positions, true); }

// Returns the position k of a pair in sorted order, not an output number; GetPairSpeakers
// translates it.
int VectorBased2DPanning::FindPair(float x, float y) const {
    const int n = GetNumSpeakers();
    if (n <= 1) return 0;
    const float a = NavigationalAzimuth(x, y);
    for (int k = 0; k + 1 < n; ++k) {
        // Both ends are inclusive, so a source exactly at a speaker belongs to the earlier of its
        // two pairs.
        if (speakers_[static_cast<size_t>(k)].azimuth <= a && a <= speakers_[static_cast<size_t>(k + 1)].azimuth) return k;
    }
    // No gap between sorted neighbours matched, so the source lies in the one that wraps from the
    // last speaker to the first.
    return n - 1;
}

void VectorBased2DPanning::GetPairSpeakers(int k, int& first, int& second) const {
    const int n = GetNumSpeakers();
    first = speakers_[static_cast<size_t>(k)].index;
    second = speakers_[static_cast<size_t>((k + 1) % n)].index;
}

void VectorBased2DPanning::addPairGains(const Point3& position, float* gains) {
    const int n = GetNumSpeakers();
    const int k = FindPair(position.x, position.y);
    const Pair& pair = pairs_[static_cast<size_t>(k)];
    const int first = speakers_[static_cast<size_t>(k)].index;
    const int second = speakers_[static_cast<size_t>((k + 1) % n)].index;
    // Solves position = g1 * first + g2 * second. With first at (0, 1), second at (1, 0) and the
    // source at (0.6, 0.8), the determinant is -1, g1 is 0.8 and g2 is 0.6. The source's height
    // plays no part.
    const float det = pair.x1 * pair.y2 - pair.x2 * pair.y1;
    // The two speakers lie on one line through the origin, or are the same speaker, so the system
    // has no unique solution. The subclass hook decides what to do.
    if (det == 0.0f) {
        DegeneratePairGains(gains, first, second);
        return;
    }
    const float h = 1.0f / det;
    const float g1 = (position.x * pair.y2 - position.y * pair.x2) * h;
    const float g2 = (position.y * pair.x1 - position.x * pair.y1) * h;
    // A negative gain means that the source lies outside the arc of the pair; it is dropped,
    // leaving the other speaker alone. This also keeps the square roots of the intensity variant
    // valid.
    if (g1 > 0.0f) gains[first] += g1;
    if (g2 > 0.0f) gains[second] += g2;
}

void VectorBased2DPanning::Convert(const Point3& position, float* gains, int) {
    const int n = GetNumSpeakers();
    // addPairGains only adds, so values from an earlier call must be cleared first.
    std::fill(gains, gains + n, 0.0f);
    if (n == 0) return;
    addPairGains(position, gains);
    NormalizeGains(gains);
}

void Vbap2DPanning::NormalizeGains(float* gains) {
    const int n = GetNumSpeakers();
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += gains[i] * gains[i];
    float norm = std::sqrt(sum);
    // The floor avoids dividing by zero, and all-zero gains stay zero. Written as a negated
    // comparison, it also replaces a NaN norm.
    if (!(norm > 1e-20f)) norm = 1e-20f;
    VbapScale(gains, n, 1.0f / norm);
}

void Vbip2DPanning::NormalizeGains(float* gains) {
    const int n = GetNumSpeakers();
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += gains[i];
    if (!(sum > 1e-20f)) sum = 1e-20f;
    // Makes the squares of the gains add up to 1: raw gains 0.8 and 0.6 have the sum 1.4 and
    // become 0.756 and 0.655. The amplitude variant would leave this pair at 0.8 and 0.6.
    for (int i = 0; i < n; ++i) gains[i] = std::sqrt(gains[i] / sum);
}

void Vbip2DPanning::DegeneratePairGains(float* gains, int first, int second) {
    // Adding instead of assigning matters when both indices are the same: a single speaker gets
    // 0.5 + 0.5 = 1.
    gains[first] += 0.5f;
    gains[second] += 0.5f;
}

VectorBasedPanning::VectorBasedPanning(int numSources, int numSpeakers) : AmplitudePanning(numSources, numSpeakers) {
    std::vector<Point3> defaults;
    DefaultSpeakerPositions(defaults, GetNumSpeakers());
    zorvodsp::ResizeOrThrow(speakers_, numOutputs_);
    for (uint32_t i = 0; i < numOutputs_; ++i) speakers_[i] = {static_cast<int>(i), defaults[i].x, defaults[i].y, defaults[i].z};
    flat_ = IsFlatLayout();
}

VectorBasedPanning::~VectorBasedPanning() = default;

void VectorBasedPanning::UpdateSpeakerPositions(const Point3* positions) {
    for (uint32_t i = 0; i < numOutputs_; ++i) {
        speakers_[i] = {static_cast<int>(i), positions[i].x, positions[i].y, positions[i].z};
    }
    // Only marks the triplets as outdated; the costly choice waits until they are needed. This
    // flag and flat_ must be set before the sources are updated, because Convert reads both.
    pending_ = true;
    flat_ = IsFlatLayout();
    UpdateAllSources(false);
}

bool VectorBasedPanning::IsFlatLayout() const {
    for (const Speaker& s : speakers_) {
        const float norm = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        // Elevation in degrees, with a speaker at the origin counted as 0. One speaker above 1
        // degree is enough: (0, 1, 0.02) is at about 1.15 degrees and makes the layout non-flat,
        // while (0, 1, 0.01) at 0.57 does not.
        const float elevation = norm == 0.0f ? 0.0f : std::asin(zorvodsp::Clip(s.z / norm, -1.0f, 1.0f)) * 57.29578f;
        if (elevation > 1.0f) return false;
    }
    return true;
}

namespace {
Point3 VbapSpeakerVector(const VectorBasedPanning::Speaker& s) { return Point3::Cartesian(s.x, s.y, s.z); }
}  // namespace

// Measures how well three speakers span a volume, relative to the angles between them, so that
// thin or flat triplets can be rejected. Three perpendicular unit vectors give 1 / (3 * pi/2) =
// 0.212; three in one plane with the origin give 0.
float VectorBasedPanning::volumePerSideLength(int i, int j, int k) const {
    const Point3 li = VbapSpeakerVector(speakers_[static_cast<size_t>(i)]);
    const Point3 lj = VbapSpeakerVector(speakers_[static_cast<size_t>(j)]);
    const Point3 lk = VbapSpeakerVector(speakers_[static_cast<size_t>(k)]);
    const Point3 n = VbapUnit(VbapCross(li, lj));
    const float length = std::fabs(AngleBetween(li, lk)) + std::fabs(AngleBetween(li, lj)) + std::fabs(AngleBetween(lj, lk));
    return length > 0.00001f ? std::fabs(VbapDot(n, lk)) / length : 0.0f;
}

bool VectorBasedPanning::arcsIntersect(int i, int j, int k, int l) const {
    const Point3 li = VbapSpeakerVector(speakers_[static_cast<size_t>(i)]);
    const Point3 lj = VbapSpeakerVector(speakers_[static_cast<size_t>(j)]);
    const Point3 lk = VbapSpeakerVector(speakers_[static_cast<size_t>(k)]);
    const Point3 ll = VbapSpeakerVector(speakers_[static_cast<size_t>(l)]);
    // The planes through the two arcs meet in a line, which cuts the sphere at c and at the
    // opposite point w. The arcs can cross only at one of these.
    const Point3 c = VbapUnit(VbapCross(VbapUnit(VbapCross(li, lj)), VbapUnit(VbapCross(lk, ll))));
    const Point3 w = Point3::Cartesian(-c.x, -c.y, -c.z);
    const float dij = AngleBetween(li, lj), dkl = AngleBetween(lk, ll);
    const float ic = AngleBetween(li, c), jc = AngleBetween(c, lj), kc = AngleBetween(lk, c), lc = AngleBetween(c, ll);
    const float iw = AngleBetween(li, w), jw = AngleBetween(w, lj), kw = AngleBetween(lk, w), lw = AngleBetween(w, ll);
    for (float angle : {ic, jc, kc, lc, iw, jw, kw, lw}) {
        // A candidate point at an end of an arc is no crossing, so arcs that share a speaker or
        // just touch do not cut each other.
        if (angle <= 0.01f) return false;
    }
    // A point lies on an arc when its angles to the two ends add up to the arc's length, within
    // 0.01 radians. The same point has to lie on both arcs.
    if (std::fabs(dij - (ic + jc)) <= 0.01f && std::fabs(dkl - (kc + lc)) <= 0.01f) return true;
    return std::fabs(dij - (iw + jw)) <= 0.01f && std::fabs(dkl - (kw + lw)) <= 0.01f;
}

bool VectorBasedPanning::anySpeakerInsideTriplet(int a, int b, int c) const {
    float m[9];
    InvertSpeakerMatrix(VbapSpeakerVector(speakers_[static_cast<size_t>(a)]),
                        VbapSpeakerVector(speakers_[static_cast<size_t>(b)]),
                        VbapSpeakerVector(speakers_[static_cast<size_t>(c)]), m);
    for (int s = 0; s < static_cast<int>(speakers_.size()); ++s) {
        // The corners themselves would pass the test, each having gain 1 for itself and 0 for the
        // others.
        if (s == a || s == b || s == c) continue;
        const Point3 l = VbapSpeakerVector(speakers_[static_cast<size_t>(s)]);
        bool inside = true;
        // A speaker is inside when none of its three gains is clearly negative; the tolerance also
        // counts speakers on an edge.
        for (int r = 0; r < 3 && inside; ++r) inside = m[3 * r] * l.x + m[3 * r + 1] * l.y + m[3 * r + 2] * l.z >= -0.001f;
        if (inside) return true;
    }
    return false;
}

// Starts from every triplet with enough volume, removes crossing edges in favour of the shorter
// one, and keeps the triplets whose edges all survive and that enclose no other speaker. The
// triple loop makes the cost grow at least with the cube of the speaker count.
void VectorBasedPanning::chooseTriplets() {
    const int n = static_cast<int>(speakers_.size());
    std::vector<int> connected(static_cast<size_t>(n) * static_cast<size_t>(n), -1);
    // Entry for an ordered pair: 1 when linked, -1 when not linked or cut. Every write sets both
    // orders, so lookups work either way round.
    auto link = [&](int a, int b) -> int& { return connected[static_cast<size_t>(a) * static_cast<size_t>(n) + static_cast<size_t>(b)]; };
    std::vector<Triplet> candidates;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                if (volumePerSideLength(i, j, k) > 0.01f) {
                    link(i, j) = link(j, i) = 1;
                    link(i, k) = link(k, i) = 1;
                    link(j, k) = link(k, j) = 1;
                    Triplet t{};
                    t.a = static_cast<uint16_t>(i);
                    t.b = static_cast<uint16_t>(j);
                    t.c = static_cast<uint16_t>(k);
                    candidates.push_back(t);
                }
            }
        }
    }
    // Connected pairs sorted by angular length (equal lengths in reverse order of discovery).
    const size_t capacity = static_cast<size_t>(n) * static_cast<size_t>(n > 0 ? n - 1 : 0) / 2;
    // The filler is larger than any angle, so unused slots stay behind the real entries.
    std::vector<float> distances(capacity, 100000.0f);
    std::vector<int> firsts(capacity, 0), seconds(capacity, 0);
    // Starts at the number of possible pairs, 6 for four speakers, and loses one for each unlinked
    // pair, ending as the number of sorted entries.
    size_t length = capacity;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (link(i, j) != 1) {
                --length;
                continue;
            }
            const float d = std::fabs(AngleBetween(VbapSpeakerVector(speakers_[static_cast<size_t>(i)]),
                                                   VbapSpeakerVector(speakers_[static_cast<size_t>(j)])));
            size_t at = 0;
            while (at < capacity && distances[at] < d) ++at;
            if (at >= capacity) continue;
            // Shifts from the back so that no entry is overwritten before it has been copied.
            for (size_t m = capacity - 1; m > at; --m) {
                distances[m] = distances[m - 1];
                firsts[m] = firsts[m - 1];
                seconds[m] = seconds[m - 1];
            }
            distances[at] = d;
            firsts[at] = i;
            seconds[at] = j;
        }
    }
    for (size_t p = 0; p < length; ++p) {
        const int f = firsts[p], s = seconds[p];
        // Pairs run from short to long, so a shorter edge cuts the longer ones it crosses. An edge
        // that has been cut is skipped and cannot cut others.
        if (link(f, s) != 1) continue;
        for (int j = 0; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                if (j == f || k == s || k == f || j == s) continue;
                if (arcsIntersect(f, s, j, k)) link(j, k) = link(k, j) = -1;
            }
        }
    }
    triplets_.clear();
    for (const Triplet& t : candidates) {
        // One missing edge is enough to drop the triplet, so no two kept triplets have edges found
        // to cross.
        if (link(t.a, t.b) == -1 || link(t.a, t.c) == -1 || link(t.b, t.c) == -1) continue;
        if (anySpeakerInsideTriplet(t.a, t.b, t.c)) continue;
        triplets_.push_back(t);
    }
    for (Triplet& t : triplets_) {
        // Inverses are needed only for the triplets that remain, and are stored so that each
        // source costs only a matrix product per triplet.
        InvertSpeakerMatrix(VbapSpeakerVector(speakers_[t.a]), VbapSpeakerVector(speakers_[t.b]),
                            VbapSpeakerVector(speakers_[t.c]), t.inverse);
    }
}

void VectorBasedPanning::triangulateIfPending() {
    if (!pending_) return;
    chooseTriplets();
    // Must be cleared before the sources are updated; a Convert triggered by that update would
    // otherwise start the triangulation again.
    pending_ = false;
    UpdateAllSources(false);
}

void VectorBasedPanning::findTriplet(const Point3& p, float* gains, int* speakers) const {
    float best = -100000.0f;
    int bestNegatives = 3;
    const Triplet* winner = nullptr;
    float winnerGains[3] = {0.0f, 0.0f, 0.0f};
    for (const Triplet& t : triplets_) {
        float g[3];
        int negatives = 0;
        for (int r = 0; r < 3; ++r) {
            g[r] = t.inverse[3 * r] * p.x + t.inverse[3 * r + 1] * p.y + t.inverse[3 * r + 2] * p.z;
            if (g[r] < -0.01f) ++negatives;
        }
        const float m = std::min(g[0], std::min(g[1], g[2]));
        // A candidate must not have more negative gains than the current winner, and on a tie the
        // earlier triplet stays.
        if (m > best && negatives <= bestNegatives) {
            best = m;
            bestNegatives = negatives;
            winner = &t;
            std::copy(g, g + 3, winnerGains);
        }
    }
    // Without triplets the gains are 0 and the speaker numbers 0, so the caller's additions leave
    // the output gains at zero.
    if (winner == nullptr) {
        std::fill(gains, gains + 3, 0.0f);
        std::fill(speakers, speakers + 3, 0);
        return;
    }
    for (int r = 0; r < 3; ++r) gains[r] = std::max(winnerGains[r], 0.0f);
    speakers[0] = winner->a;
    speakers[1] = winner->b;
    speakers[2] = winner->c;
}

void VectorBasedPanning::Convert(const Point3& position, float* gains, int) {
    const int n = GetNumSpeakers();
    // A flat layout gets zero gains and no triangulation. A layout without speakers counts as flat
    // too, so the code below can rely on output 0 being there.
    if (flat_) {
        std::fill(gains, gains + n, 0.0f);
        return;
    }
    triangulateIfPending();
    std::fill(gains, gains + n, 0.0f);
    float g[3];
    int s[3];
    findTriplet(position, g, s);
    for (int r = 0; r < 3; ++r) gains[s[r]] += g[r];
    NormalizeGains(gains);
}

void VectorBasedPanning::PrintInfos(std::vector<std::string>& lines) {
    lines.clear();
    lines.push_back("panning type : " + GetTypeName());
    lines.push_back("panning subtype : " + GetSubtypeName());
    // Brings the list up to date first, which may also update all sources. Speaker numbers are
    // printed starting from 1.
    triangulateIfPending();
    int number = 1;
    for (const Triplet& t : triplets_) {
        lines.push_back("Triplet #" + std::to_string(number++) + " : " + std::to_string(t.a + 1) + " " +
                        std::to_string(t.b + 1) + " " + std::to_string(t.c + 1) + " ");
    }
}

void VbapPanning::NormalizeGains(float* gains) {
    const int n = GetNumSpeakers();
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += gains[i] * gains[i];
    // The small term prevents a division by zero and vanishes in rounding for ordinary gains: 3
    // and 4 have the norm 5 and become 0.6 and 0.8.
    VbapScale(gains, n, 1.0f / (std::sqrt(sum) + 1e-20f));
}

void VbipPanning::NormalizeGains(float* gains) {
    const int n = GetNumSpeakers();
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += gains[i];
    if (!(sum > 1e-20f)) sum = 1e-20f;
    // Takes the raw gains as shares of the total power: 0.5, 0.3 and 0.2 become 0.707, 0.548 and
    // 0.447. findTriplet has already removed negative values, which the square root could not
    // take.
    for (int i = 0; i < n; ++i) gains[i] = std::sqrt(gains[i] / sum);
}

}  // namespace Vorta
}  // namespace legacy
