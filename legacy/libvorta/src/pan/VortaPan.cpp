/*
 * Keeps the position of each source and turns it into a row of loudspeaker gains, which a matrix
 * ramps and mixes into the outputs. Setters that take names or whole tables reduce to virtual
 * calls that concrete panners override. A move runs from SetSourcePosition through ComputeRow to
 * Convert, directly or by way of the spread methods, and ends in the matrix's input gains. The
 * work rows are shared between sources, so two threads must not pan at the same time.
 */
#include "pan/VortaPan.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "harmonics/ZorvoDspHoaConventions.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "pan/VortaPanningTypes.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

// Negative counts become 0 before the cast; -1 would otherwise turn into 4294967295 channels. Both
// tables get their full size here, which lets later position updates copy without allocating.
Pan::Pan(int numSources, int numSpeakers)
    : zorvodsp::SignalProcessing(static_cast<uint32_t>(std::max(numSources, 0)),
                                 static_cast<uint32_t>(std::max(numSpeakers, 0))) {
    zorvodsp::ResizeOrThrow(sourcePositions_, numInputs_);
    zorvodsp::ResizeOrThrow(speakerScratch_, numOutputs_);
}

Pan::~Pan() = default;

// Reads GetNumSources() entries. Nothing is forced, so a panner may skip a source that has not
// moved.
void Pan::SetSourcePositions(const Point3* positions, bool immediate) {
    for (int i = 0; i < GetNumSources(); ++i) SetSourcePosition(i, positions[i], immediate, false);
}

void Pan::SetSpeakerPositions(const Point3* positions) {
    if (numOutputs_ == 0) return;
    // A copy, so that a panner may be handed its own table; no allocation (audio thread).
    std::copy(positions, positions + numOutputs_, speakerScratch_.begin());
    UpdateSpeakerPositions(speakerScratch_.data());
}

// Resolves the name to a code and calls the virtual int form, so a panner that overrides only that
// form also responds to names.
void Pan::SetEncodingNormalization(const std::string& name) {
    const int code = zorvodsp::NormalizationFromString(zorvodsp::String(name));
    SetEncodingNormalization(code);
}

void Pan::SetItdType(const std::string& name) { SetItdType(ItdTypeFromName(name)); }

void Pan::SetItdLatencyMode(const std::string& name) { SetItdLatencyMode(ItdLatencyModeFromName(name)); }

// The copy keeps the value steady if the argument refers to a position that UpdateListenerPosition
// changes.
void Pan::SetListenerPosition(const Point3& position) {
    const Point3 copy = position;
    UpdateListenerPosition(copy);
}

void Pan::SetListenerPosition(float x, float y, float z) { UpdateListenerPosition(Point3::Cartesian(x, y, z)); }

void Pan::PrintInfos(std::vector<std::string>& lines) {
    lines.clear();
    lines.push_back("panning type : " + GetTypeName());
    lines.push_back("panning subtype : " + GetSubtypeName());
}

// Forced, because the positions are unchanged and AmplitudePanning::SetSourcePosition would
// otherwise return before computing new gains.
void Pan::UpdateAllSources(bool immediate) {
    for (int i = 0; i < GetNumSources(); ++i) {
        const Point3 stored = sourcePositions_[static_cast<size_t>(i)];
        SetSourcePosition(i, stored, immediate, true);
    }
}

std::string Pan::GetTypeName() const { return PanningTypeName(type_); }
std::string Pan::GetSubtypeName() const { return PanningSubtypeName(subtype_); }

// A positive angle turns front towards left: (0, 1, 0) by pi/2 gives (-1, 0, 0).
Point3 RotateAboutZ(const Point3& p, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    return Point3::Cartesian(p.x * c - p.y * s, p.x * s + p.y * c, p.z);
}

// A positive angle turns front (+y) towards up (+z).
Point3 RotateAboutX(const Point3& p, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    return Point3::Cartesian(p.x, p.y * c - p.z * s, p.y * s + p.z * c);
}

// A positive angle turns right (+x) towards up (+z).
Point3 RotateAboutY(const Point3& p, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    return Point3::Cartesian(p.x * c - p.z * s, p.y, p.x * s + p.z * c);
}

AmplitudePanning::AmplitudePanning(int numSources, int numSpeakers)
    : Pan(numSources, numSpeakers), matrix_(std::make_unique<zorvodsp::SignalMatrix>(numInputs_, numOutputs_)) {
    zorvodsp::ResizeOrThrow(scratch_, numOutputs_);
    zorvodsp::ResizeOrThrow(row_, numOutputs_);
    zorvodsp::ResizeOrThrow(omniSpread_, numInputs_);
    matrix_->SetSamplerate(samplerate_);
    matrix_->SetRampTime(30.0f);
    matrix_->FollowInputsActivityOf(this);  // a source auto-mute holds inactive is not mixed
}

AmplitudePanning::~AmplitudePanning() = default;

void AmplitudePanning::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    matrix_->Process(outputs, inputs, n);
}

void AmplitudePanning::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    matrix_->ProcessAdding(outputs, inputs, n);
}

// The matrix holds its own sample rate, so both must change together; its ramp is given in
// milliseconds.
void AmplitudePanning::SetSamplerate(float samplerate) {
    Pan::SetSamplerate(samplerate);
    matrix_->SetSamplerate(samplerate);
}

void AmplitudePanning::SetBlockSize(int blockSize) {
    Pan::SetBlockSize(blockSize);
    matrix_->SetBlockSize(blockSize);
}

void AmplitudePanning::Reset() { matrix_->Reset(); }

// Rows lie one after another: with 8 speakers, source 2 starts at element 16. The index is not
// checked.
const float* AmplitudePanning::GetTargetGains(int index) const {
    return matrix_->GetGains().data() + static_cast<size_t>(index) * numOutputs_;
}

void AmplitudePanning::SetSourcePosition(int index, const Point3& position, bool immediate, bool force) {
    Point3& stored = sourcePositions_[static_cast<size_t>(index)];
    if (!force && stored == position) return;
    // Stored before the gains are computed, so a nested pass over all sources already sees the new
    // position.
    stored = position;
    // Convert may re-pan every source first (lazy triangulation) and so re-enter here with the
    // same work row; those nested rows are done before the first Convert writes this one.
    ComputeRow(position, row_.data(), index);
    matrix_->SetInputGains(static_cast<uint32_t>(index), row_.data(), immediate);
}

void AmplitudePanning::ComputeRow(const Point3& position, float* row, int index) {
    if (omniSpread_[static_cast<size_t>(index)] == 0.0f) {
        Convert(position, row, index);
    } else if (Is2DPanner()) {
        spread2D(position, row, index);
    } else {
        spread3D(position, row, index);
    }
}

void AmplitudePanning::SetRampTime(float milliseconds) {
    matrix_->SetRampTime(zorvodsp::Clip(milliseconds, 0.0f, 200.0f));
}

// The value is stored as given and clipped only when used: 120 reads back as 120 but spreads as
// 99. The position has not changed, so the update is forced; it is not immediate, so the gains
// ramp.
void AmplitudePanning::SetOmniSpreadFactor(int index, float percent) {
    float& stored = omniSpread_[static_cast<size_t>(index)];
    if (stored == percent) return;
    stored = percent;
    const Point3 position = sourcePositions_[static_cast<size_t>(index)];
    SetSourcePosition(index, position, false, true);
}

// Adds weight x the gains of the position rotated about one axis (0 z, 1 x, 2 y).
void AmplitudePanning::addRotated(const Point3& position, float* row, int index, int axis, float angle,
                                   float weight) {
    const Point3 rotated = axis == 0 ? RotateAboutZ(position, angle)
                                     : (axis == 1 ? RotateAboutX(position, angle) : RotateAboutY(position, angle));
    // Convert writes to scratch_ because row already holds the sum of the earlier directions.
    Convert(rotated, scratch_.data(), index);
    for (uint32_t j = 0; j < numOutputs_; ++j) row[j] += weight * scratch_[j];
}

namespace {
// The floor of 1e-20 keeps the division and the square root in SpreadNormalise finite for a silent
// row.
float SpreadEnergy(const float* row, uint32_t n) {
    float energy = 0.0f;
    for (uint32_t j = 0; j < n; ++j) energy += row[j] * row[j];
    return energy > 1e-20f ? energy : 1e-20f;
}

// Scales the row back to energy e0. With e0 = 1 and a summed energy of 4 the factor is 0.5, so
// spreading changes the distribution of the gains and not their total energy.
void SpreadNormalise(float* row, uint32_t n, float e0) {
    const float e1 = SpreadEnergy(row, n);
    const float factor = 1.0f / std::sqrt(e1 / e0);
    for (uint32_t j = 0; j < n; ++j) row[j] *= factor;
}
}  // namespace

// Sums the direct row, six rotated rows at full weight and the opposite direction at weight w. A
// spread of 50 gives w = 0.5 and a = 90 degrees, hence rotations of 45, 22.5 and 67.5 degrees to
// either side.
void AmplitudePanning::spread2D(const Point3& position, float* row, int index) {
    const float s = zorvodsp::Clip(omniSpread_[static_cast<size_t>(index)], 0.0f, 99.0f);
    const float w = s / 100.0f;
    const float a = w * 180.0f * zorvodsp::kDegreesToRadians;
    Convert(position, row, index);
    // Measured before any rotated row is added, since this is the energy to restore.
    const float e0 = SpreadEnergy(row, numOutputs_);
    addRotated(position, row, index, 0, static_cast<float>(M_PI), w);
    for (float angle : {a / 2, -a / 2, a / 4, -a / 4, 3 * a / 4, -3 * a / 4}) addRotated(position, row, index, 0, angle, 1.0f);
    SpreadNormalise(row, numOutputs_, e0);
}

// Here the percentage is used directly as degrees: a spread of 50 adds rotations of 50 and 25
// degrees both ways about each of the three axes, twelve rows on top of the direct one.
void AmplitudePanning::spread3D(const Point3& position, float* row, int index) {
    const float s = zorvodsp::Clip(omniSpread_[static_cast<size_t>(index)], 0.0f, 99.0f);
    const float b = s * zorvodsp::kDegreesToRadians;
    Convert(position, row, index);
    const float e0 = SpreadEnergy(row, numOutputs_);
    for (int axis = 0; axis < 3; ++axis) {
        for (float angle : {b, -b, b / 2, -b / 2}) addRotated(position, row, index, axis, angle, 1.0f);
    }
    SpreadNormalise(row, numOutputs_, e0);
}

}  // namespace Vorta
}  // namespace legacy
