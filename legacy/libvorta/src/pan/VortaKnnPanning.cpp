/*
 * Turns a source position into loudspeaker gains by inverse distance over the nearest speakers. A
 * layout change rebuilds the tree and then refreshes all sources; Convert reads both the tree and
 * the stored positions, so the two must describe the same layout.
 */
#include "pan/VortaKnnPanning.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

KnnPanning::KnnPanning(int numSources, int numSpeakers) : AmplitudePanning(numSources, numSpeakers) {
    // Both arrays must be sized before the first Convert, which indexes them. The starting layout
    // spaces the speakers by 360 / n: four get 0, 90, 180 and 270.
    zorvodsp::ResizeOrThrow(speakers_, numOutputs_);
    neighbours_.assign(numInputs_, 1);
    std::vector<Point3> circle(numOutputs_);
    for (uint32_t i = 0; i < numOutputs_; ++i) {
        circle[i] = Point3(static_cast<float>(i) * 360.0f / static_cast<float>(numOutputs_), 0.0f, 1.0f);
    }
    KnnPanning::UpdateSpeakerPositions(circle.data());
}

KnnPanning::~KnnPanning() = default;

void KnnPanning::UpdateSpeakerPositions(const Point3* positions) {
    auto tree = std::make_unique<zorvodsp::KdTree<3>>();
    speakers_.assign(positions, positions + numOutputs_);
    tree->SetPositions(speakers_.data(), numOutputs_);
    tree_ = std::move(tree);
    UpdateAllSources(false);
}

bool KnnPanning::Is2DPanner() const {
    for (const Point3& p : speakers_) {
        const float norm = zorvodsp::GetNorm(p);
        // The clip keeps rounding from pushing the ratio outside asin's domain; a speaker at the
        // origin counts as level.
        const float elevation = norm == 0.0f ? 0.0f : std::asin(zorvodsp::Clip(p.z / norm, -1.0f, 1.0f)) * zorvodsp::kRadiansToDegrees;
        if (std::fabs(elevation) > 0.1f) return false;
    }
    return true;
}

void KnnPanning::Convert(const Point3& p, float* gains, int index) {
    const int n = GetNumSpeakers();
    std::fill(gains, gains + n, 0.0f);
    if (!tree_) return;
    const int k = neighbours_[static_cast<size_t>(index)];
    // For k above 1 the tree returns at most n - 1 speakers, so using all of them is handled
    // directly.
    if (k == n) {
        found_.resize(static_cast<size_t>(n));
        distances_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            found_[static_cast<size_t>(i)] = i;
            const Point3& l = speakers_[static_cast<size_t>(i)];
            distances_[static_cast<size_t>(i)] =
                std::sqrt((p.x - l.x) * (p.x - l.x) + (p.y - l.y) * (p.y - l.y) + (p.z - l.z) * (p.z - l.z));
        }
    } else {
        tree_->GetKNearestNeighbors(p, k, found_, distances_);
    }
    float sum = 0.0f;
    for (size_t j = 0; j < found_.size(); ++j) {
        const Point3& l = speakers_[static_cast<size_t>(found_[j])];
        float d = std::sqrt((p.x - l.x) * (p.x - l.x) + (p.y - l.y) * (p.y - l.y) + (p.z - l.z) * (p.z - l.z));
        // A source on top of a speaker would divide by zero; the negated test also catches NaN.
        if (!(d > 1e-10f)) d = 1e-10f;
        gains[found_[j]] = 1.0f / d;
        sum += (1.0f / d) * (1.0f / d);
    }
    float norm = std::sqrt(sum);
    if (!(norm > 1e-20f)) norm = 1e-20f;
    // Squared gains now sum to 1: distances 1 and 2 give 1 and 0.5, then about 0.894 and 0.447.
    for (size_t j = 0; j < found_.size(); ++j) gains[found_[j]] *= 1.0f / norm;
}

}  // namespace Vorta
}  // namespace legacy
