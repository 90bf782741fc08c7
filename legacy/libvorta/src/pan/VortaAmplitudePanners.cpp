/*
 * Turns a source position into one gain per speaker, using several panning laws that share a base
 * class. UpdateSpeakerPositions reduces a layout to corner azimuths or speaker angles and then
 * calls UpdateAllSources, so that state has to be complete before the call; Convert reads it to
 * fill one row. The recursive and surround panners work on energies that add up to 1: the position
 * is folded onto a disc, warped to the corners, mapped to a square and shared among four corners,
 * then among the real speakers, and the square root comes last.
 */
#include "pan/VortaAmplitudePanners.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;
using zorvodsp::WrapAngle;

// Zero is the front (+y) and angles grow clockwise, the reverse of atan2. For (1, 0) atan2 gives
// 0, so 270 - 180 = 90, the right; for (0, 1) it gives 90, so 180 - 180 = 0.
float NavigationalAzimuth(float x, float y) {
    return WrapAngle(270.0f - std::atan2(y, x) * zorvodsp::kRadiansToDegrees, 360.0f) - 180.0f;
}

namespace {
// Corner order is front left, front right, back right, back left, the same order as the four gains
// of QuadGains.
constexpr float kRecursiveCorners[4] = {-45.0f, 45.0f, 135.0f, -135.0f};
// Both rear corners sit at 180, so the surround panners have a single rear point whose two quad
// gains are added together.
constexpr float kSurroundCorners[4] = {-30.0f, 30.0f, 180.0f, 180.0f};

// Falls from 2 at 0 degrees to -2 at 180 and climbs back to 2 at 360. Clipping it to [-1, 1]
// afterwards gives the flat sides of the square.
float Triangle(float u) { return u <= 180.0f ? 2.0f - u / 45.0f : (u - 180.0f) / 45.0f - 2.0f; }
}  // namespace

RecursivePanning::RecursivePanning(int numSources, int numSpeakers)
    : RecursivePanning(numSources, numSpeakers, kRecursiveCorners) {
    PlaceSourcesInFront();
}

// Sets the corners only. Virtual calls made here would reach RecursivePanning::Convert even for a
// derived object, so each public constructor places the sources itself, once its own Convert is in
// force.
RecursivePanning::RecursivePanning(int numSources, int numSpeakers, const float* corners)
    : AmplitudePanning(numSources, numSpeakers) {
    std::copy(corners, corners + 4, corners_);
}

void RecursivePanning::PlaceSourcesInFront() {
    for (int i = 0; i < GetNumSources(); ++i) SetSourcePosition(i, Point3::Cartesian(0.0f, 1.0f, 0.0f), false, false);
}

// Reduces a 3D position to an azimuth and a radius in [0, 1]. At distance 1 or more the radius is
// the cosine of the elevation, so a source overhead lands in the centre; nearer sources have
// acos(r) added to their elevation. On the horizon r = 0.5 adds 60 degrees and gives radius 0.5.
void RecursivePanning::FoldDistance(const Point3& p, float& azimuth, float& radius) {
    azimuth = NavigationalAzimuth(p.x, p.y);
    const float elevation = zorvodsp::GetElevation(p) * zorvodsp::kRadiansToDegrees;
    const float r = zorvodsp::GetNorm(p);
    float e = elevation + std::acos(zorvodsp::Clip(r, -1.0f, 1.0f)) * zorvodsp::kRadiansToDegrees;
    if (e > 180.0f) e -= 360.0f;
    if (e <= -180.0f) e += 360.0f;
    const float c = std::cos(e * zorvodsp::kDegreesToRadians);
    radius = std::fabs(c);
    // Past the vertical the point belongs to the other side: elevation 60 with r = 0.5 gives e =
    // 120 and a cosine of -0.5, so the radius is 0.5 and the azimuth turns by 180. The result may
    // exceed 180; WarpAzimuth wraps it.
    if (c < 0.0f) azimuth += 180.0f;
}

// Stretches each sector between neighbouring corners to 90 degrees, so that the corners land on
// 315, 45, 135 and 225. With surround corners -30 and 30, azimuth 15 is three quarters of the way
// through the first sector and becomes 22.5.
float RecursivePanning::WarpAzimuth(float azimuth, const float* corners) {
    float w[4];
    for (int k = 0; k < 4; ++k) w[k] = WrapAngle(corners[k], 360.0f);
    // Unrolls the corners into a non-decreasing sequence: -45, 45, 135, -135 becomes 315, 405,
    // 495, 585. Equal neighbours stay equal, and since the tests below are strict, their empty
    // sector is not chosen and its zero width never divides.
    for (int k = 1; k < 4; ++k) {
        while (w[k] < w[k - 1]) w[k] += 360.0f;
    }
    const float v = WrapAngle(azimuth - w[0], 360.0f) + w[0];
    float t, b;
    if (v < w[1]) {
        t = (v - w[0]) / (w[1] - w[0]);
        b = 0.0f;
    } else if (v < w[2]) {
        t = (v - w[1]) / (w[2] - w[1]);
        b = 90.0f;
    } else if (v < w[3]) {
        t = (v - w[2]) / (w[3] - w[2]);
        b = 180.0f;
    } else {
        t = (v - w[3]) / (w[0] + 360.0f - w[3]);
        b = 270.0f;
    }
    return WrapAngle(b + 90.0f * t - 45.0f, 360.0f);
}

void RecursivePanning::SquareCoordinates(float h, float radius, float& x, float& y) {
    y = zorvodsp::Clip(Triangle(h), -1.0f, 1.0f) * radius;
    x = zorvodsp::Clip(Triangle(WrapAngle(h - 90.0f, 360.0f)), -1.0f, 1.0f) * radius;
}

// Bilinear shares of the four corners, which add up to 1 for any point in the square. The point
// (0.67, 1) gives about 0.17, 0.83, 0, 0.
void RecursivePanning::QuadGains(float x, float y, float* gains) {
    x = zorvodsp::Clip(x, -1.0f, 1.0f);
    y = zorvodsp::Clip(y, -1.0f, 1.0f);
    const float left = (1.0f - x) / 2.0f, right = (1.0f + x) / 2.0f;
    const float back = (1.0f - y) / 2.0f, front = (1.0f + y) / 2.0f;
    gains[0] = left * front;
    gains[1] = right * front;
    gains[2] = back * right;
    gains[3] = left * back;
}

void RecursivePanning::SplitPair(float a, float b, float& first, float& middle, float& last) {
    first = zorvodsp::Clip(a - b, 0.0f, 1.0f);
    last = zorvodsp::Clip(b - a, 0.0f, 1.0f);
    middle = a + b - (first + last);
}

// Refines the quad's energies by repeated SplitPair calls, so their total is kept. Output indices
// follow the ring clockwise from the front left, and the corner tables in UpdateSpeakerPositions
// must keep to the same numbering. Other counts get a row of zeros.
void RecursivePanning::LayoutGains(int count, const float* q, float* g) {
    switch (count) {
    case 4:
        std::copy(q, q + 4, g);
        break;
    case 5:
        SplitPair(q[0], q[1], g[0], g[1], g[2]);
        g[3] = q[2];
        g[4] = q[3];
        break;
    case 6:
        SplitPair(q[3], q[0], g[4], g[5], g[0]);
        SplitPair(q[1], q[2], g[1], g[2], g[3]);
        break;
    case 7: {
        float m0, m2;
        SplitPair(q[0], q[1], m0, g[1], m2);
        SplitPair(q[3], m0, g[5], g[6], g[0]);
        SplitPair(m2, q[2], g[2], g[3], g[4]);
        break;
    }
    // Starts from the six-speaker row, which already has the side speakers, then splits its front
    // and back pairs to add the two centres.
    case 8: {
        float six[6];
        LayoutGains(6, q, six);
        SplitPair(six[4], six[3], g[6], g[5], g[4]);
        SplitPair(six[0], six[1], g[0], g[1], g[2]);
        g[3] = six[2];
        g[7] = six[5];
        break;
    }
    case 12: {
        float eight[8];
        LayoutGains(8, q, eight);
        float m, m2;
        SplitPair(eight[5], eight[4], m, g[7], g[6]);
        SplitPair(eight[6], m, g[10], g[9], g[8]);
        SplitPair(eight[0], eight[1], g[0], g[1], m2);
        SplitPair(m2, eight[2], g[2], g[3], g[4]);
        g[5] = eight[3];
        g[11] = eight[7];
        break;
    }
    default:
        std::fill(g, g + std::max(count, 0), 0.0f);
        break;
    }
}

void RecursivePanning::SquareGains(const Point3& position, float* quad) const {
    float azimuth, radius, x, y;
    FoldDistance(position, azimuth, radius);
    SquareCoordinates(WarpAzimuth(azimuth, corners_), radius, x, y);
    QuadGains(x, y, quad);
}

// Takes the square root only here, because the splits above are linear in energy; squared gains
// therefore still add up to 1.
void RecursivePanning::Convert(const Point3& position, float* gains, int) {
    float quad[4];
    SquareGains(position, quad);
    LayoutGains(GetNumSpeakers(), quad, gains);
    for (int j = 0; j < GetNumSpeakers(); ++j) gains[j] = std::sqrt(gains[j]);
}

void RecursivePanning::UpdateSpeakerPositions(const Point3* p) {
    // Row n - 4 names the speakers that stand for the four corners. Only the first five rows are
    // filled, which the limit n <= 8 respects.
    static const int kCornerSpeakers[9][4] = {{0, 1, 2, 3}, {0, 2, 3, 4}, {0, 1, 3, 4}, {0, 2, 4, 5}, {0, 2, 4, 6}};
    const int n = GetNumSpeakers();
    if (n >= 4 && n <= 8) {
        for (int k = 0; k < 4; ++k) {
            const Point3& s = p[kCornerSpeakers[n - 4][k]];
            corners_[k] = NavigationalAzimuth(s.x, s.y);
        }
    } else if (n == 12) {
        // With 12 speakers a corner falls between two of them, so its azimuth comes from the mean
        // angle of a pair.
        static const int kPairs[4][2] = {{0, 11}, {2, 3}, {5, 6}, {8, 9}};
        for (int k = 0; k < 4; ++k) {
            const Point3& a = p[kPairs[k][0]];
            const Point3& b = p[kPairs[k][1]];
            const float mean = (std::atan2(a.y, a.x) + std::atan2(b.y, b.x)) / 2.0f;
            corners_[k] = zorvodsp::vorta_azimuth_from_angle(mean);
        }
    }
    UpdateAllSources(false);
}

SurroundPanning::SurroundPanning(int numSources, int numSpeakers)
    : RecursivePanning(numSources, numSpeakers, kSurroundCorners) {
    PlaceSourcesInFront();
}

// Shares the quad's energy as left, right, surround or left, centre, right, surround. The rear
// shares are added before the root, so the split between the two coinciding rear corners has no
// effect.
void SurroundPanning::Convert(const Point3& position, float* gains, int) {
    float quad[4];
    SquareGains(position, quad);
    if (GetNumSpeakers() == 3) {
        gains[0] = quad[0];
        gains[1] = quad[1];
        gains[2] = zorvodsp::Clip(quad[2] + quad[3], 0.0f, 1.0f);
    } else if (GetNumSpeakers() == 4) {
        float five[5];
        LayoutGains(5, quad, five);
        gains[0] = five[0];
        gains[1] = five[1];
        gains[2] = five[2];
        gains[3] = zorvodsp::Clip(five[3] + five[4], 0.0f, 1.0f);
    } else {
        std::fill(gains, gains + GetNumSpeakers(), 0.0f);
    }
    for (int j = 0; j < GetNumSpeakers(); ++j) gains[j] = std::sqrt(gains[j]);
}

// Moves the front corners only: the surround speaker's own position is not read and the rear
// corners stay at 180.
void SurroundPanning::UpdateSpeakerPositions(const Point3* p) {
    const int n = GetNumSpeakers();
    if (n == 3 || n == 4) {
        corners_[0] = NavigationalAzimuth(p[0].x, p[0].y);
        const Point3& right = p[n == 3 ? 1 : 2];
        corners_[1] = NavigationalAzimuth(right.x, right.y);
    }
    UpdateAllSources(false);
}

zorvodsp::String SurroundPanning::GetOutputDescription(int index) const {
    static const char* const kThree[] = {"L", "R", "S"};
    static const char* const kFour[] = {"L", "C", "R", "S"};
    if (index < 0 || index >= GetNumSpeakers()) return "dumpout";
    if (GetNumSpeakers() == 3) return kThree[index];
    if (GetNumSpeakers() == 4) return kFour[index];
    return RecursivePanning::GetOutputDescription(index);
}

// Starts with a circle layout so that Convert has angles before the caller sets any. The qualified
// call makes plain that no derived override runs during construction.
AngularPanning::AngularPanning(int numSources, int numSpeakers) : AmplitudePanning(numSources, numSpeakers) {
    angles_.reserve(numOutputs_);
    std::vector<float> circle(static_cast<size_t>(numOutputs_) * 3);
    MakeCircleLayout(circle.data(), GetNumSpeakers());
    std::vector<Point3> points(numOutputs_);
    for (uint32_t i = 0; i < numOutputs_; ++i) points[i] = zorvodsp::GetPoint(circle.data(), static_cast<int>(i));
    AngularPanning::UpdateSpeakerPositions(points.data());
}

void AngularPanning::UpdateSpeakerPositions(const Point3* p) {
    angles_.clear();
    for (int i = 0; i < GetNumSpeakers(); ++i) {
        const float angle = std::atan2(p[i].y, p[i].x);
        auto at = std::lower_bound(angles_.begin(), angles_.end(), angle,
                                   [](const std::pair<float, int>& e, float a) { return e.first < a; });
        if (at != angles_.end() && at->first == angle) {
            at->second = i;  // a later speaker at the same angle replaces the earlier one
        } else {
            angles_.insert(at, {angle, i});
        }
    }
    UpdateAllSources(false);
}

// Finds the two speakers around the source and pans between them with a sine/cosine law, which
// keeps the energy at 1. Only the horizontal angle matters, not elevation or distance. An empty
// table leaves the row untouched.
void AngularPanning::Convert(const Point3& position, float* gains, int) {
    const int n = GetNumSpeakers();
    if (n == 0 || angles_.empty()) return;
    std::fill(gains, gains + n, 0.0f);
    if (n == 1) {
        gains[0] = 1.0f;
        return;
    }
    float t = std::atan2(position.y, position.x);
    auto upper = std::upper_bound(angles_.begin(), angles_.end(), t,
                                  [](float a, const std::pair<float, int>& e) { return a < e.first; });
    auto lower = upper;
    // Outside the sorted range the source lies between the last and the first speaker. With these
    // at 150 and -90 degrees and a source at -170, u becomes 270 and t 190, so phi is 40/120 of 90
    // = 30 degrees and the gains are 0.87 and 0.5.
    if (upper == angles_.begin() || upper == angles_.end()) {
        upper = angles_.begin();
        lower = std::prev(angles_.end());
    } else {
        lower = std::prev(upper);
    }
    const float twoPi = static_cast<float>(2.0 * M_PI);
    const float a = lower->first;
    float u = upper->first;
    while (u <= a) u += twoPi;
    while (t < a) t += twoPi;
    t = zorvodsp::Clip(t, a, u);
    const float phi = (t - a) * static_cast<float>(M_PI / 2) / (u - a);
    gains[lower->second] = std::cos(phi);
    gains[upper->second] = std::sin(phi);
}

// Sizes the working buffers once, so Convert allocates nothing. The normalisers stay 0 until a
// layout arrives.
SPCAmplitudePanning::SPCAmplitudePanning(int numSources, int numSpeakers) : AmplitudePanning(numSources, numSpeakers) {
    zorvodsp::ResizeOrThrow(angles_, numOutputs_);
    zorvodsp::ResizeOrThrow(normalisers_, numOutputs_);
    zorvodsp::ResizeOrThrow(corrected_, numOutputs_);
}

// A normaliser is the summed raised-cosine response of the whole layout in one speaker's
// direction, so crowded speakers get a larger divisor. The speaker itself adds 1; a square gives 1
// + 0.5 + 0 + 0.5 = 2.
void SPCAmplitudePanning::UpdateSpeakerPositions(const Point3* p) {
    const int n = GetNumSpeakers();
    for (int j = 0; j < n; ++j) angles_[static_cast<size_t>(j)] = std::atan2(p[j].y, p[j].x);
    for (int i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < n; ++j) sum += 1.0f + std::cos(angles_[static_cast<size_t>(i)] - angles_[static_cast<size_t>(j)]);
        normalisers_[static_cast<size_t>(i)] = 0.5f * sum;
    }
    UpdateAllSources(false);
}

// Weights each speaker by a raised cosine of its angle to the source, divides by its density and
// scales the row to energy 1. On a square with the source at one speaker the weights are 0.5,
// 0.25, 0, 0.25 and the gains 0.82, 0.41, 0, 0.41. The weights are held in corrected_, which calls
// on one object share.
void SPCAmplitudePanning::Convert(const Point3& position, float* gains, int) {
    const int n = GetNumSpeakers();
    const float t = std::atan2(position.y, position.x);
    float sum = 0.0f;
    for (int j = 0; j < n; ++j) {
        const size_t k = static_cast<size_t>(j);
        const float c = 0.5f * (1.0f + std::cos(angles_[k] - t));
        // Before the first layout every normaliser is 0: no density correction then.
        const float s = normalisers_[k] > 0.0f ? c / normalisers_[k] : 0.0f;
        corrected_[k] = s;
        sum += s * s;
    }
    // Written as a negation so that a NaN sum also ends in the equal-power row.
    if (!(sum > 0.0f)) {
        // Every speaker opposite the source: equal power rather than an undefined row.
        std::fill(gains, gains + n, n > 0 ? 1.0f / std::sqrt(static_cast<float>(n)) : 0.0f);
        return;
    }
    for (int j = 0; j < n; ++j) {
        const float s = corrected_[static_cast<size_t>(j)];
        gains[j] = std::sqrt(s * s / sum);
    }
}

}  // namespace Vorta
}  // namespace legacy
