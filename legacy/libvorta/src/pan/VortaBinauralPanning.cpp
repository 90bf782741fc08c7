/*
 * Holds what the binaural panners share: the test that an HRTF set is usable, the interaural delay
 * models and the base class that tracks sources and listener. Changes of source position, listener
 * position or yaw all end in SetSourcePosition, which stores the absolute position, derives the
 * relative one and calls the derived class's UpdateSource. Delays are built in two steps:
 * HalfDelay gives a signed half difference between the ears, and ComputeDelays turns it into two
 * delays that are never negative. Source indices are not checked, so callers must stay within the
 * number of sources.
 */
#include "pan/VortaBinauralPanning.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "hrtf/VortaHrtfData.h"
#include "pan/VortaHrtfFiltering.h"

namespace legacy {
namespace Vorta {

// Returns the filtering mode that fits the set, or -1 to refuse it. Sets without points or
// coefficients are refused, since a voice could get nothing from them.
int BinauralFilteringModeOf(const HrtfData& set) {
    const HrtfHeader& header = set.GetHeader();
    if (header.dataType != kHrtfBinaural || header.channels != 2 || set.GetPoints().empty() || header.coefficients < 1)
        return -1;
    if (header.filterType == kHrtfBiquadCells) return HrtfFiltering::kDelayAndBiquads;
    if (header.filterType == kHrtfFir) return HrtfFiltering::kFir;
    return -1;
}

using zorvodsp::Point3;

namespace {

constexpr double kItdHalfPi = 1.5707963267948966;
constexpr double kItdPi = 3.141592653589793;

// Model 1: Woodworth on an azimuth t (radians), mirrored from the front half.
double ItdWoodworth(double t, double a) {
    if (t > kItdHalfPi) return (std::sin(t) - (t - kItdPi)) * a * kBinauralMsPerMetre * 0.5;
    if (t < -kItdHalfPi) return (std::sin(t) - (t + kItdPi)) * a * kBinauralMsPerMetre * 0.5;
    return (t + std::sin(t)) * a * kBinauralMsPerMetre * 0.5;
}

}  // namespace

// Half of left minus right, positive when the left ear hears later, which is the case for sources
// at positive x. Azimuth is 0 straight ahead.
double InterauralTimeDifference::HalfDelay(const Point3& r, float storedDelay) const {
    const double az = zorvodsp::vorta_azimuth_from_angle(std::atan2(r.y, r.x)) * zorvodsp::kDegreesToRadians;
    const double el = zorvodsp::GetElevation(r);
    const double d = zorvodsp::GetNorm(r);
    const double a = headRadius;
    switch (model) {
    case 0: {
        // Straight-line distances to two ears at -a and +a, with no bending round the head. A
        // source inside the head is moved out to its surface. At 90 degrees the paths are dd + a
        // and dd - a, so the half difference is a.
        const double dd = std::max(d, a);
        const double left = std::sqrt(a * a + dd * dd + 2.0 * a * dd * std::sin(az));
        const double right = std::sqrt(std::max(a * a + dd * dd - 2.0 * a * dd * std::sin(az), 0.0));
        return (left - right) * kBinauralMsPerMetre * 0.5;
    }
    case 1:
        return ItdWoodworth(az, a);
    case 3: {
        // Sine of the lateral angle, elevation included. The clamp keeps rounding from pushing it
        // outside the domain of asin.
        const double x = std::clamp(std::sin(az) * std::cos(el), -1.0, 1.0);
        return (x + std::asin(x)) * a * kBinauralMsPerMetre * 0.5;
    }
    case 4:
        return ItdWoodworth(az, a) * std::cos(el);
    case 5: {
        const double lat = std::asin(std::clamp(std::sin(az) * std::cos(el), -1.0, 1.0));
        // An ear in view gets the straight line; a hidden one gets the tangent length m plus the
        // arc round the head, g being the angle from the source's direction to the tangent point.
        // For a source at the far right with f = 2a, m is 1.732a and g is 1.047: right is a, left
        // is 1.732a + 2.094a = 3.826a, and the half difference 1.413a.
        const double f = std::max(d, a);
        const double m = std::sqrt(std::max(f * f - a * a, 0.0));
        const double g = f > 0.0 ? std::acos(std::clamp(a / f, -1.0, 1.0)) : 0.0;
        double left = std::sqrt(std::max(a * a + f * f + 2.0 * a * f * std::sin(lat), 0.0));
        if (!(m > left)) left = m + a * (lat + kItdHalfPi - g);
        double right = std::sqrt(std::max(a * a + f * f - 2.0 * a * f * std::sin(lat), 0.0));
        if (!(m > right)) right = m + a * (kItdHalfPi - lat - g);
        return (left - right) * kBinauralMsPerMetre * 0.5;
    }
    case 6:
        return 0.0;
    default:
        // Model 2 and unknown numbers take the delay stored with the measured point.
        return 0.5 * storedDelay;
    }
}

void InterauralTimeDifference::ComputeDelays(const Point3& relative, const HrtfPoint& point, float& left,
                                             float& right) const {
    double c = HalfDelay(relative, point.interauralDelay);
    // A position that is not finite has no direction: no interaural delay.
    if (!std::isfinite(c)) c = 0.0;
    if (latencyMode == 0) {
        // A common delay of at least 1 keeps both results from going negative and the average
        // constant while |c| is at most 1. For c = 0.3 the ears get 1.3 and 0.7; for c = 1.2 they
        // get 2.4 and 0.
        const double f = std::max(std::abs(c), 1.0);
        left = static_cast<float>(c + f);
        right = static_cast<float>(f - c);
    } else if (latencyMode == 1) {
        // No common delay: only the later ear waits, by the full difference. For c = 0.3 that is
        // 0.6 and 0.
        left = 2.0 * c > 0.0 ? static_cast<float>(2.0 * c) : 0.0f;
        right = -2.0 * c > 0.0 ? static_cast<float>(-2.0 * c) : 0.0f;
    } else {
        left = right = 0.0f;
    }
}

void InterauralTimeDifference::ComputeDelaysFromSet(const Point3& relative, const HrtfData* set, float& left,
                                                    float& right) const {
    // These models work from geometry alone, so an empty point will do. The range must agree with
    // the cases in HalfDelay when a model is added.
    if (model >= 0 && model <= 6 && model != 2) {
        ComputeDelays(relative, HrtfPoint(), left, right);
        return;
    }
    const HrtfPoint* const nearest = set != nullptr ? set->GetNearestHrtfPoint(relative) : nullptr;
    if (nearest == nullptr) {
        left = right = 0.0f;
        return;
    }
    ComputeDelays(relative, *nearest, left, right);
}

BinauralPanning::BinauralPanning(int numSources, int numSpeakers) : Pan(numSources, numSpeakers) {
    // Sources start one unit straight ahead. The array is filled directly because a virtual call
    // from this constructor would not reach the derived UpdateSource.
    for (Point3& p : sourcePositions_) p = Point3::Cartesian(0.0f, 1.0f, 0.0f);
    zorvodsp::ResizeOrThrow(relative_, numInputs_);
}

BinauralPanning::~BinauralPanning() = default;

zorvodsp::String BinauralPanning::GetOutputDescription(int index) const {
    if (index == 0) return "left";
    if (index == 1) return "right";
    if (index < 0 || index >= static_cast<int>(numOutputs_)) return "dumpout";
    return "";
}

// The absolute position is kept so that listener changes can be applied to it again later.
// Translation comes before rotation, so sources turn about the listener and not about the origin.
void BinauralPanning::SetSourcePosition(int index, const Point3& position, bool immediate, bool force) {
    sourcePositions_[static_cast<size_t>(index)] = position;
    Point3 r = Point3::Cartesian(position.x - listener_.x, position.y - listener_.y, position.z - listener_.z);
    if (yaw_ != 0.0f) {
        const float c = std::cos(yaw_), s = std::sin(yaw_);
        // With a yaw of 90 degrees a source at (1, 0, 0) lands at (0, 1, 0): the listener has
        // turned to face it. Height is unaffected.
        r = Point3::Cartesian(r.x * c - r.y * s, r.x * s + r.y * c, r.z);
    }
    relative_[static_cast<size_t>(index)] = r;
    UpdateSource(index, r, immediate, force);
}

// No source is recomputed here; the new radius counts from the next delay computation.
void BinauralPanning::SetListenerHeadRadius(float radius) {
    headRadius_ = radius;
    itd_.SetHeadRadius(radius);
}

void BinauralPanning::SetItdType(const int& model) {
    if (model == itd_.model) return;
    itd_.model = model;
    UpdateAllSources(false);
}

void BinauralPanning::SetItdLatencyMode(const int& mode) {
    if (mode == itd_.latencyMode) return;
    itd_.latencyMode = mode;
    UpdateAllSources(false);
}

void BinauralPanning::UpdateListenerPosition(const Point3& position) {
    listener_ = position;
    RefreshAllSources();
}

void BinauralPanning::SetListenerYaw(float degrees) {
    yaw_ = static_cast<float>(degrees * M_PI / 180.0);
    RefreshAllSources();
}

// Forced, so that a derived panner which skips unchanged points still recomputes its delays for
// the new relative position.
void BinauralPanning::RefreshAllSources() {
    for (int i = 0; i < GetNumSources(); ++i) {
        const Point3 stored = sourcePositions_[static_cast<size_t>(i)];
        SetSourcePosition(i, stored, false, true);
    }
}

}  // namespace Vorta
}  // namespace legacy
