/*
 * Turns each mono source into two ear signals, passing it through an HRTF filter, a compensation
 * filter and a distance gain per ear, and sums the results into two outputs. UpdateSource does the
 * geometry and hands the filters, delays and gain ramps their new targets; ProcessAdding only
 * consumes them. The filters' mode and length have to fit the loaded set, so LoadHrtfFromFile
 * changes mode, set and length before it refreshes the sources. The scratch buffers left_ and
 * right_ are shared by all sources and bound the block length that can be processed.
 */
#include "pan/VortaBinauralNearfieldPanning.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "hrtf/VortaHrtf.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

namespace {
constexpr float kNearfieldInvSqrt2 = 0.70710678f;
}  // namespace

BinauralPanningNearfield::BinauralPanningNearfield(int numSources, int numSpeakers)
    : BinauralPanning(numSources, numSpeakers),
      set_(std::make_unique<Hrtf>("")),
      compensation_(std::make_unique<NearfieldCompensationFilters>("")) {
    leftEar_ = Point3::Cartesian(headCentre_.x - headRadius_, headCentre_.y, headCentre_.z);
    rightEar_ = Point3::Cartesian(headCentre_.x + headRadius_, headCentre_.y, headCentre_.z);
    // The voices and the per-source arrays must exist before the setters at the end of this
    // constructor, which loop over them and refresh the sources.
    voices_.reserve(numInputs_);
    for (uint32_t i = 0; i < numInputs_; ++i) voices_.push_back(std::make_unique<Voice>());
    zorvodsp::ResizeOrThrow(leftGainRamps_, numInputs_);
    zorvodsp::ResizeOrThrow(rightGainRamps_, numInputs_);
    zorvodsp::ResizeOrThrow(leftPoints_, numInputs_);
    zorvodsp::ResizeOrThrow(rightPoints_, numInputs_);
    zorvodsp::ResizeOrThrow(leftDelays_, numInputs_);
    zorvodsp::ResizeOrThrow(rightDelays_, numInputs_);
    // Blocks of up to 512 samples fit until SetBlockSize gives another size.
    zorvodsp::ResizeOrThrow(left_, 512);
    zorvodsp::ResizeOrThrow(right_, 512);
    for (auto& v : voices_) {
        v->leftHrtf.SetFilterLength(hrtfLength_);
        v->rightHrtf.SetFilterLength(hrtfLength_);
        v->leftCompensation.SetFilterLength(compensationLength_);
        v->rightCompensation.SetFilterLength(compensationLength_);
    }
    SetCrossfadeTime(5.0f);
    SetFilteringMode(HrtfFiltering::kDelayAndBiquads, true);
    SetCompensationMode(HrtfFiltering::kPassThrough, true);
}

BinauralPanningNearfield::~BinauralPanningNearfield() = default;

// Visits all four filters of each source whatever their mode, so a callback that touches a part
// belonging to one mode has to check GetMode itself, as SetFirLength does.
void BinauralPanningNearfield::forEachFilter(const std::function<void(HrtfFiltering&)>& apply) {
    for (auto& v : voices_) {
        apply(v->leftHrtf);
        apply(v->leftCompensation);
        apply(v->rightHrtf);
        apply(v->rightCompensation);
    }
}

// Pass refresh = false when the set is about to change as well; otherwise the sources would be
// recomputed from the old set in the new mode.
void BinauralPanningNearfield::SetFilteringMode(int mode, bool refresh) {
    hrtfMode_ = mode;
    for (auto& v : voices_) {
        v->leftHrtf.SetMode(mode);
        v->rightHrtf.SetMode(mode);
    }
    if (refresh) RefreshAllSources();
}

// The refresh reaches the HRTF filters, delays and gains only: UpdateSource sends nothing to the
// compensation filters.
void BinauralPanningNearfield::SetCompensationMode(int mode, bool refresh) {
    compensationMode_ = mode;
    for (auto& v : voices_) {
        v->leftCompensation.SetMode(mode);
        v->rightCompensation.SetMode(mode);
    }
    if (refresh) RefreshAllSources();
}

void BinauralPanningNearfield::SetSamplerate(float samplerate) {
    BinauralPanning::SetSamplerate(samplerate);
    forEachFilter([samplerate](HrtfFiltering& f) { f.SetSamplerate(samplerate); });
    for (size_t i = 0; i < leftGainRamps_.size(); ++i) {
        leftGainRamps_[i].SetSamplerate(samplerate);
        rightGainRamps_[i].SetSamplerate(samplerate);
    }
}

void BinauralPanningNearfield::SetBlockSize(int blockSize) {
    BinauralPanning::SetBlockSize(blockSize);
    // The floor of 1 also catches negative sizes, which would turn into a huge count when cast to
    // size_t.
    zorvodsp::ResizeOrThrow(left_, static_cast<size_t>(std::max(blockSize, 1)));
    zorvodsp::ResizeOrThrow(right_, static_cast<size_t>(std::max(blockSize, 1)));
    forEachFilter([blockSize](HrtfFiltering& f) { f.SetBlockSize(blockSize); });
}

// Gain ramps, chosen points and delays keep their values, so no source has to be positioned again.
void BinauralPanningNearfield::Reset() {
    forEachFilter([](HrtfFiltering& f) { f.Reset(); });
}

// Affects the interaural delays only; the ramp time of the distance gains is set by
// SetCrossfadeTime.
void BinauralPanningNearfield::SetRampTime(float milliseconds) {
    for (auto& v : voices_) {
        for (HrtfFiltering* f : {&v->leftHrtf, &v->rightHrtf})
            if (f->GetMode() == HrtfFiltering::kDelayAndBiquads) f->GetDelay().SetRampTime(milliseconds);
    }
}

bool BinauralPanningNearfield::LoadHrtfFromFile(const std::string& name) {
    auto set = std::make_unique<Hrtf>(name);
    const int mode = BinauralFilteringModeOf(*set);
    // The new set is still local here, so a set without a usable filter mode leaves the current
    // set, mode and lengths as they were.
    if (mode < 0) return false;
    // No refresh yet, because set_ still holds the old set. The sources are recomputed once, at
    // the end, when mode, set and length agree.
    SetFilteringMode(mode, false);
    set_ = std::move(set);
    hrtfLength_ = set_->GetHeader().coefficients;
    for (auto& v : voices_) {
        v->leftHrtf.SetFilterLength(hrtfLength_);
        v->rightHrtf.SetFilterLength(hrtfLength_);
    }
    // The new filters fade in from the old ones: never from a state that only gives NaN.
    forEachFilter([](HrtfFiltering& f) { f.ClearNonFiniteState(); });
    RefreshAllSources();
    return true;
}

// The pointer refers into the current set and is valid only until the next successful
// LoadHrtfFromFile, which destroys that set.
const HrtfHeader* BinauralPanningNearfield::GetHrtfInfo() const { return &set_->GetHeader(); }

void BinauralPanningNearfield::SetListenerHeadRadius(float radius) {
    // The upper limit keeps both ears inside or on the projection sphere, which ProjectOnSphere
    // needs to find a real intersection.
    const float r = radius > 0.0f ? std::min(radius, kSphereRadius) : 0.0f;
    headRadius_ = r;
    leftEar_ = Point3::Cartesian(headCentre_.x - r, headCentre_.y, headCentre_.z);
    rightEar_ = Point3::Cartesian(headCentre_.x + r, headCentre_.y, headCentre_.z);
}

void BinauralPanningNearfield::PrintInfos(std::vector<std::string>& lines) {
    lines.clear();
    std::vector<std::string> header;
    lines.push_back("HRTF INFOS : ");
    set_->GetHeader().GetInfoLines(header);
    lines.insert(lines.end(), header.begin(), header.end());
    lines.push_back("NEARFIELD INFOS : ");
    compensation_->GetHeader().GetInfoLines(header);
    lines.insert(lines.end(), header.begin(), header.end());
}

void BinauralPanningNearfield::SetCrossfadeTime(float milliseconds) {
    forEachFilter([milliseconds](HrtfFiltering& f) { f.SetCrossfadeTime(milliseconds); });
    for (size_t i = 0; i < leftGainRamps_.size(); ++i) {
        leftGainRamps_[i].SetRampTime(milliseconds);
        rightGainRamps_[i].SetRampTime(milliseconds);
    }
}

void BinauralPanningNearfield::SetCrossfadeShape(const std::string& name) {
    const int shape = zorvodsp::FadeShapeFromString(zorvodsp::String(name));
    forEachFilter([shape](HrtfFiltering& f) { f.SetCrossfadeShape(shape); });
}

void BinauralPanningNearfield::SetFirLength(const int& length) {
    forEachFilter([length](HrtfFiltering& f) {
        // The order is one less than the number of taps: a length of 128 gives order 127, and zero
        // or negative lengths give order 0.
        if (f.GetMode() == HrtfFiltering::kFir) f.GetFir().SetOrder(std::max(length, 1) - 1);
    });
}

Point3 BinauralPanningNearfield::ProjectOnSphere(const Point3& s, const Point3& e) const {
    const double dx = double(s.x) - e.x, dy = double(s.y) - e.y, dz = double(s.z) - e.z;
    const double bx = double(e.x) - headCentre_.x, by = double(e.y) - headCentre_.y, bz = double(e.z) - headCentre_.z;
    const double R = kSphereRadius;
    const double ee = 2.0 * (dx * bx + dy * by + dz * bz);
    const double f = dx * dx + dy * dy + dz * dz;
    // Solves |b + t d| = R for t, where d runs from ear to source and b from head centre to ear.
    // With the ear inside the sphere the root is real, and the larger t is the crossing on the
    // source's side. For an ear at (0.0875, 0, 0) and a source at (0.0875, 1, 0), ee = 0, f = 1
    // and t = 2.0782, giving (0.0875, 2.0782, 0).
    const double g = std::sqrt(ee * ee - 4.0 * f * (bx * bx + by * by + bz * bz - R * R));
    const double t = (g - ee) / (2.0 * f);
    return Point3::Cartesian(static_cast<float>(e.x + t * dx), static_cast<float>(e.y + t * dy),
                             static_cast<float>(e.z + t * dz));
}

void BinauralPanningNearfield::FindEarPoints(const Point3& source, HrtfPoint& left, HrtfPoint& right) const {
    Point3 s = source;
    if (zorvodsp::GetNorm(s) <= kMinimumDistance) {
        // Keeps x and y and replaces z so that the distance becomes 0.2 m: (0.1, 0, -0.05) gives
        // 0.04 - 0.01 = 0.03 and z = 0.1732. Rounding can make the difference slightly negative
        // for a source on the rim, hence the floor at zero below.
        const float lifted = kMinimumDistance * kMinimumDistance - s.x * s.x - s.y * s.y;
        s.z = std::sqrt(std::max(lifted, 0.0f));
    }
    // A ray that is not defined (a source on an ear, a position that is not finite) finds the
    // set's first point.
    const HrtfPoint* const l = set_->GetNearestHrtfPoint(ProjectOnSphere(s, leftEar_));
    const HrtfPoint* const r = set_->GetNearestHrtfPoint(ProjectOnSphere(s, rightEar_));
    // When no point is found, the caller's previous point stays in place.
    if (l != nullptr) left = *l;
    if (r != nullptr) right = *r;
}

void BinauralPanningNearfield::UpdateSource(int index, const Point3& relative, bool, bool) {
    // A negative index becomes a huge size_t and is turned away here too.
    if (static_cast<size_t>(index) >= voices_.size()) return;  // during construction
    const size_t i = static_cast<size_t>(index);
    FindEarPoints(relative, leftPoints_[i], rightPoints_[i]);
    float distance = zorvodsp::GetNorm(relative);
    // A NaN would pass through std::max below, as its comparison is false, and end up in the gain
    // ramps.
    if (!std::isfinite(distance)) distance = kMinimumDistance;  // no direction, no distance
    // The distance is taken from the listener, not from each ear, so both ears get the same gain:
    // 2.08 at 1 m, 0.5 at 4.16 m and at most 10.4 from 0.2 m inwards.
    const float gain = kSphereRadius / std::max(distance, kMinimumDistance);
    leftGainRamps_[i].SetTarget(gain, 30.0f);
    rightGainRamps_[i].SetTarget(gain, 30.0f);
    Voice& v = *voices_[i];
    // In the other modes no separate delay is set, and leftDelays_ and rightDelays_ keep their
    // last values.
    if (hrtfMode_ == HrtfFiltering::kDelayAndBiquads) {
        itd_.ComputeDelaysFromSet(relative, set_.get(), leftDelays_[i], rightDelays_[i]);
        SetBinauralDelay(v.leftHrtf.GetDelay(), leftDelays_[i], false);
        SetBinauralDelay(v.rightHrtf.GetDelay(), rightDelays_[i], false);
    }
    // Each ear takes only its own side from its own point. A point without coefficients leaves the
    // filter with those it already has.
    if (!leftPoints_[i].coefficients.empty()) v.leftHrtf.SetCoefficients(leftPoints_[i].GetLeftCoefficients(), false);
    if (!rightPoints_[i].coefficients.empty())
        v.rightHrtf.SetCoefficients(rightPoints_[i].GetRightCoefficients(), false);
}

void BinauralPanningNearfield::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < numInputs_; ++i) {
        // A skipped source is frozen: neither its filters nor its gain ramps move on until it is
        // active again.
        if (!IsInputActive(i)) continue;
        Voice& v = *voices_[i];
        // n must not exceed the size of the scratch buffers, which is not checked here.
        v.leftHrtf.ProcessChannel(left_.data(), inputs[i], n);
        v.rightHrtf.ProcessChannel(right_.data(), inputs[i], n);
        v.leftCompensation.ProcessChannel(left_.data(), left_.data(), n);
        v.rightCompensation.ProcessChannel(right_.data(), right_.data(), n);
        // Advance moves the ramp by the whole block and yields one value, so the gain changes in
        // steps from block to block, not per sample. At 2.08 m the settled factor is 1 x 0.7071.
        const float gl = leftGainRamps_[i].Advance(n) * kNearfieldInvSqrt2;
        const float gr = rightGainRamps_[i].Advance(n) * kNearfieldInvSqrt2;
        for (uint32_t k = 0; k < n; ++k) {
            outputs[0][k] += left_[k] * gl;
            outputs[1][k] += right_[k] * gr;
        }
    }
}

void BinauralPanningNearfield::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // Outputs are cleared before any input is read, so they must not share memory with the inputs.
    // Channels beyond the first two stay silent.
    for (uint32_t c = 0; c < numOutputs_; ++c) std::fill(outputs[c], outputs[c] + n, 0.0f);
    ProcessAdding(outputs, inputs, n);
}

}  // namespace Vorta
}  // namespace legacy
