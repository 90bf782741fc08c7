/*
 * Turns a source position into one gain per loudspeaker from the inverse of the distances between
 * them. Convert does the work: the 2-D and 3-D forms both go through DistanceGains, and the hybrid
 * form asks an inner DBAP and an inner VBAP panner and mixes their rows. A new layout or spread
 * value is stored first, and the source positions are then sent through the base class again, so
 * that the gains match the new state. Whatever Convert reads, such as barycentre, hull or radius,
 * must therefore be up to date before that recomputation starts.
 */
#include "pan/VortaDbapPanning.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "pan/VortaPanningTypes.h"
#include "pan/VortaVectorBasedPanning.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

// The match is exact and case-sensitive, so "XYZ" falls back to 0 like any unknown name.
int SpreadModeFromName(const std::string& name) {
    static const std::map<std::string, int> modes = {{"omni", 0}, {"xyz", 1}, {"directional", 1}};
    const auto found = modes.find(name);
    return found == modes.end() ? 0 : found->second;
}

DbapPanning::DbapPanning(int numSources, int numSpeakers) : AmplitudePanning(numSources, numSpeakers) {
    speakers_ = circleLayout();
    zorvodsp::ResizeOrThrow(omni_, numInputs_);
    zorvodsp::ResizeOrThrow(directional_, numInputs_);
}

DbapPanning::~DbapPanning() = default;

// Spreads the speakers evenly at distance 1 and elevation 0, starting at azimuth 0: four of them
// stand at 0, 90, 180 and 270 degrees.
std::vector<Point3> DbapPanning::circleLayout() const {
    std::vector<Point3> points(numOutputs_);
    for (uint32_t i = 0; i < numOutputs_; ++i) {
        const float azimuth = static_cast<float>(i) * 360.0f / static_cast<float>(numOutputs_);
        points[i] = Point3(azimuth, 0.0f, 1.0f);
    }
    return points;
}

// The positions have not moved, only the parameters of the gain law. Each one is copied before the
// call, so the callee is not handed a reference into the array that holds the stored positions.
void DbapPanning::RecomputeAll() {
    for (int i = 0; i < GetNumSources(); ++i) {
        const Point3 p = sourcePositions_[static_cast<size_t>(i)];
        SetSourcePosition(i, p, false, true);
    }
}

// Anything but 1 is stored as 0, so DistanceGains has just two cases to tell apart.
void DbapPanning::SetSpreadMode(const int& mode) {
    mode_ = mode == 1 ? 1 : 0;
    RecomputeAll();
}

void DbapPanning::SetSpreadMode(const std::string& name) { SetSpreadMode(SpreadModeFromName(name)); }

// Percent in, fraction stored: 150 is clipped to 100 and kept as 1.0, -3 becomes 0. The index must
// be that of an existing source.
void DbapPanning::SetOmniSpreadFactor(int index, float percent) {
    omni_[static_cast<size_t>(index)] = zorvodsp::Clip(percent, 0.0f, 100.0f) * 0.01f;
    RecomputeAll();
}

void DbapPanning::SetOmniSpreadFactor(float percent) {
    for (int i = 0; i < GetNumSources(); ++i) SetOmniSpreadFactor(i, percent);
}

// Built with Point3::Cartesian because the plain three-argument constructor takes azimuth,
// elevation and distance.
void DbapPanning::SetDirectionalSpreadFactor(int index, const Point3& percents) {
    directional_[static_cast<size_t>(index)] =
        Point3::Cartesian(zorvodsp::Clip(percents.x, 0.0f, 100.0f) * 0.01f, zorvodsp::Clip(percents.y, 0.0f, 100.0f) * 0.01f,
                          zorvodsp::Clip(percents.z, 0.0f, 100.0f) * 0.01f);
    RecomputeAll();
}

void DbapPanning::SetDirectionalSpreadFactor(const Point3& percents) {
    for (int i = 0; i < GetNumSources(); ++i) SetDirectionalSpreadFactor(i, percents);
}

// Works on squared distances d: the raw gain is 1 / sqrt(d) and sum collects its square, so the
// final factor brings the total power to 1. Speakers at distances 1 and 2 get raw gains 1 and 0.5,
// sum 1.25, factor 0.894, and end at 0.894 and 0.447.
void DbapPanning::DistanceGains(const Point3& p, float* gains, int index, bool threeD) const {
    const Point3& c = barycentre_;
    float dc = (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y);
    if (threeD) dc += (p.z - c.z) * (p.z - c.z);
    const float w = omni_[static_cast<size_t>(index)];
    const Point3& wd = directional_[static_cast<size_t>(index)];
    float sum = 0.0f;
    for (uint32_t i = 0; i < numOutputs_; ++i) {
        const Point3& l = speakers_[i];
        const float dx = p.x - l.x, dy = p.y - l.y, dz = p.z - l.z;
        float d;
        if (mode_ == 1) {
            // A factor of 0.5 leaves a quarter of that axis's squared distance, a factor of 1
            // removes the axis.
            d = (1 - wd.x) * (1 - wd.x) * dx * dx + (1 - wd.y) * (1 - wd.y) * dy * dy + (1 - wd.z) * (1 - wd.z) * dz * dz;
        } else {
            float di = dx * dx + dy * dy;
            if (threeD) di += dz * dz;
            // Blends towards the source's distance from the barycentre, which is the same for all
            // speakers; at w = 1 the gains are therefore equal wherever the source is.
            d = (1 - w) * di + w * dc;
        }
        // The small constant keeps the division finite when the source sits on a speaker: the raw
        // gain is then 1e5 and outweighs the others.
        gains[i] = 1.0f / std::sqrt(d + 1e-10f);
        sum += 1.0f / (d + 1e-10f);
    }
    const float factor = 1.0f / std::sqrt(sum);
    for (uint32_t i = 0; i < numOutputs_; ++i) gains[i] = factor == 0.0f ? 0.0f : gains[i] * factor;
}

DbapPanning2D::DbapPanning2D(int numSources, int numSpeakers) : DbapPanning(numSources, numSpeakers) {
    // A copy is needed because UpdateSpeakerPositions assigns to speakers_, and a vector must not
    // be assigned from a range of its own elements.
    const std::vector<Point3> circle = speakers_;
    DbapPanning2D::UpdateSpeakerPositions(circle.data());
}

// Expects numOutputs_ points. Barycentre and hull come before RecomputeAll because Convert reads
// both.
void DbapPanning2D::UpdateSpeakerPositions(const Point3* positions) {
    speakers_.assign(positions, positions + numOutputs_);
    barycentre_ = speakers_.empty() ? Point3() : zorvodsp::Barycenter(speakers_);
    hull_.SetPoints(speakers_);
    hull_.GetPoints(hullVertices_);
    RecomputeAll();
}

// Inside the hull the power stays 1; outside, the row is scaled by a ratio of distances from the
// barycentre. Without hull vertices there is nothing to measure against and the row stays as it
// is.
void DbapPanning2D::Convert(const Point3& p, float* gains, int index) {
    DistanceGains(p, gains, index, false);
    if (hull_.Contains(p) || hullVertices_.empty()) return;
    const int nearest = zorvodsp::NearestPointIndex(p, hullVertices_.data(), static_cast<uint32_t>(hullVertices_.size()));
    const Point3& h = hullVertices_[static_cast<size_t>(nearest)];
    auto distance = [](const Point3& a, const Point3& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    // Adding 1 to both distances keeps the divisor at 1 or more. With the hull vertex at 1.414 and
    // the source at 3 the factor is 2.414 / 4, about 0.6.
    const float factor = (distance(barycentre_, h) + 1.0f) / (distance(barycentre_, p) + 1.0f);
    for (uint32_t i = 0; i < numOutputs_; ++i) gains[i] *= factor;
}

DbapPanning3D::DbapPanning3D(int numSources, int numSpeakers) : DbapPanning(numSources, numSpeakers) {}

void DbapPanning3D::UpdateSpeakerPositions(const Point3* positions) {
    speakers_.assign(positions, positions + numOutputs_);
    barycentre_ = speakers_.empty() ? Point3() : zorvodsp::Barycenter(speakers_);
    RecomputeAll();
}

// No hull is consulted, so distance changes the balance between speakers but not the total power.
void DbapPanning3D::Convert(const Point3& p, float* gains, int index) { DistanceGains(p, gains, index, true); }

VDbapPanning::VDbapPanning(int numSources, int numSpeakers) : AmplitudePanning(numSources, numSpeakers) {
    zorvodsp::ResizeOrThrow(speakers_, numOutputs_);
    zorvodsp::ResizeOrThrow(vbapGains_, static_cast<size_t>(numInputs_) * numOutputs_);
    zorvodsp::ResizeOrThrow(dbapGains_, static_cast<size_t>(numInputs_) * numOutputs_);
    // Both inner panners get the same number of sources, so a source index is valid in them too.
    // The base-class pointers keep ownership until both casts have succeeded, so the throw below
    // frees whatever was created.
    std::unique_ptr<Pan> vbap(Pan::Create(numSources, numSpeakers, "vbap3d", "direct"));
    std::unique_ptr<Pan> dbap(Pan::Create(numSources, numSpeakers, "dbap3d", "direct"));
    auto* v = dynamic_cast<VbapPanning*>(vbap.get());
    auto* d = dynamic_cast<DbapPanning3D*>(dbap.get());
    if (v == nullptr || d == nullptr) throw zorvodsp::Exception(zorvodsp::String("inner panners unavailable"), __FILE__, __LINE__, false, false);
    vbap.release();
    dbap.release();
    vbap_.reset(v);
    dbap_.reset(d);
    const std::vector<Point3> zeros = speakers_;
    VDbapPanning::UpdateSpeakerPositions(zeros.data());
}

VDbapPanning::~VDbapPanning() = default;

// The inner panners must have the new layout before the sources are updated, since Convert calls
// them.
void VDbapPanning::UpdateSpeakerPositions(const Point3* positions) {
    speakers_.assign(positions, positions + numOutputs_);
    barycentre_ = speakers_.empty() ? Point3() : zorvodsp::Barycenter(speakers_);
    radius_ = zorvodsp::MaxDistance(speakers_.data(), static_cast<int>(speakers_.size()), barycentre_);
    dbap_->UpdateSpeakerPositions(speakers_.data());
    vbap_->UpdateSpeakerPositions(speakers_.data());
    UpdateAllSources(false);
}

// Chooses by the source's distance d from the barycentre against the layout radius r: pure DBAP
// below 0.7 r, pure VBAP above 1.3 r, both in between. Each source has its own row in the two
// buffers.
void VDbapPanning::Convert(const Point3& p, float* gains, int index) {
    const size_t n = numOutputs_;
    float* vbapRow = vbapGains_.data() + static_cast<size_t>(index) * n;
    float* dbapRow = dbapGains_.data() + static_cast<size_t>(index) * n;
    const Point3& c = barycentre_;
    const float d = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z));
    const float r = radius_;
    float vbapWeight, dbapWeight;
    if (d > 1.3f * r) {
        vbap_->Convert(p, vbapRow, index);
        vbapWeight = 1.0f;
        dbapWeight = 0.0f;
    } else if (d < 0.7f * r) {
        dbap_->Convert(p, dbapRow, index);
        vbapWeight = 0.0f;
        dbapWeight = 1.0f;
    } else {
        dbap_->Convert(p, dbapRow, index);
        vbap_->Convert(p, vbapRow, index);
        // Radius 0 (every speaker at the barycentre) with the source there: weight 0, all DBAP.
        const float span = 1.3f * r - 0.7f * r;
        // With r = 1 and d = 0.85, t is 0.15 / 0.6 = 0.25: a quarter VBAP, three quarters DBAP.
        const float t = span > 0.0f ? (d - 0.7f * r) / span : 0.0f;
        vbapWeight = t;
        dbapWeight = 1.0f - t;
    }
    // In the pure zones one row still holds values from an earlier call; its weight of 0 cancels
    // them.
    for (size_t i = 0; i < n; ++i) gains[i] = dbapWeight * dbapRow[i] + vbapWeight * vbapRow[i];
}

}  // namespace Vorta
}  // namespace legacy
