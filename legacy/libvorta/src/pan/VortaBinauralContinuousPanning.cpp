/*
 * Renders each source through the head-related filters of two neighbouring directions at once and
 * shifts gain between them, so a source can travel without a jump. A position change reaches
 * UpdateSource, which asks an inner loudspeaker panner for the enclosing pair, sets two gain ramps
 * and loads new filters only where a direction changed. The audio calls then run a voice's four
 * filters into scratch buffers and mix them along the ramps. The scratch buffers and the gain
 * array serve the voices in turn, so two calls must not overlap.
 */
#include "pan/VortaBinauralContinuousPanning.h"

#include <algorithm>
#include <cmath>

#include "hrtf/VortaHrtf.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "math/ZorvoDspVectorKernels.h"
#include "pan/VortaPanningTypes.h"
#include "pan/VortaVectorBasedPanning.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

namespace {
// Scales both directions of a pair alike. Halfway, squared gains of 0.5 and 0.5 become 0.354 each;
// on a virtual loudspeaker, 1 and the floor 0.1 become 0.707 and 0.071.
constexpr float kContinuousInvSqrt2 = 0.70710678f;
constexpr float kContinuousGainFloor = 0.1f;
constexpr float kContinuousRampMs = 2.0f;

// The squared pair gain, at least the floor (a gain that is not finite gives the floor).
float ContinuousSquaredGain(float g) {
    const float squared = g * g;
    // A pair gain of 0.7071 gives 0.5, while 0.3 gives 0.09 and is lifted to 0.1. NaN fails the
    // comparison, so the floor has to be the second branch.
    return squared > kContinuousGainFloor ? squared : kContinuousGainFloor;
}
}  // namespace

// The voices are made before SetFilteringMode, which reaches the filters through voices_.
// BuildVirtualSpeakers reads set_, which the initialiser list has already filled.
BinauralPanningContinuous::BinauralPanningContinuous(int numSources, int numSpeakers)
    : BinauralPanning(numSources, numSpeakers), set_(std::make_unique<Hrtf>("")) {
    voices_.reserve(numInputs_);
    for (uint32_t i = 0; i < numInputs_; ++i) {
        auto voice = std::make_unique<Voice>();
        voice->rampA.SetRampTime(kContinuousRampMs);
        voice->rampB.SetRampTime(kContinuousRampMs);
        for (HrtfFiltering* f : {&voice->leftA, &voice->leftB, &voice->rightA, &voice->rightB})
            f->SetFilterLength(filterLength_);
        voices_.push_back(std::move(voice));
    }
    // This size holds until SetBlockSize is called. renderSource fills n samples of each buffer,
    // so n must not exceed it.
    for (std::vector<float>* b : {&leftA_, &leftB_, &rightA_, &rightB_}) zorvodsp::ResizeOrThrow(*b, 512);
    BuildVirtualSpeakers();
    SetFilteringMode(HrtfFiltering::kDelayAndBiquads);
}

BinauralPanningContinuous::~BinauralPanningContinuous() = default;

// An index means the same loudspeaker in virtualSpeakers_, in the inner panner and in gains_, so
// the three are rebuilt together.
void BinauralPanningContinuous::BuildVirtualSpeakers() {
    std::vector<Point3> positions;
    set_->GetPositions(positions);
    virtualSpeakers_.clear();
    for (const Point3& p : positions)
        if (std::fabs(p.z) <= 0.1f) virtualSpeakers_.push_back(p);
    const int count = static_cast<int>(virtualSpeakers_.size());
    virtualPanner_.reset(Pan::Create(GetNumSources(), count, std::string("vbap2d"), std::string("direct")));
    // A non-owning second view of virtualPanner_, to be renewed whenever that is replaced. It is
    // null if the factory made another kind of panner, and UpdateSource then does nothing.
    vbap_ = dynamic_cast<VectorBased2DPanning*>(virtualPanner_.get());
    if (count > 0) virtualPanner_->UpdateSpeakerPositions(virtualSpeakers_.data());
    virtualPanner_->Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
    gains_.assign(static_cast<size_t>(count), 0.0f);
}

void BinauralPanningContinuous::SetFilteringMode(int mode) {
    mode_ = mode;
    forEachFilter([mode](HrtfFiltering& f) { f.SetMode(mode); });
}

void BinauralPanningContinuous::SetSamplerate(float samplerate) {
    BinauralPanning::SetSamplerate(samplerate);
    for (auto& v : voices_) {
        v->rampA.SetSamplerate(samplerate);
        v->rampB.SetSamplerate(samplerate);
    }
    forEachFilter([samplerate](HrtfFiltering& f) { f.SetSamplerate(samplerate); });
    if (virtualPanner_ != nullptr) virtualPanner_->SetSamplerate(samplerate);
}

void BinauralPanningContinuous::SetBlockSize(int blockSize) {
    BinauralPanning::SetBlockSize(blockSize);
    forEachFilter([blockSize](HrtfFiltering& f) { f.SetBlockSize(blockSize); });
    // At least one element, so a block size of zero or less still leaves real storage behind
    // data().
    for (std::vector<float>* b : {&leftA_, &leftB_, &rightA_, &rightB_})
        zorvodsp::ResizeOrThrow(*b, static_cast<size_t>(std::max(blockSize, 1)));
    if (virtualPanner_ != nullptr) virtualPanner_->SetBlockSize(blockSize);
}

// Leaves the gain ramps and the point indices as they are: the next block goes on from the current
// gains.
void BinauralPanningContinuous::Reset() {
    forEachFilter([](HrtfFiltering& f) { f.Reset(); });
    if (virtualPanner_ != nullptr) virtualPanner_->Reset();
}

// Reaches only the delays of filters in delay-and-biquads mode. The gain ramps keep the 2 ms given
// in the constructor.
void BinauralPanningContinuous::SetRampTime(float milliseconds) {
    forEachFilter([milliseconds](HrtfFiltering& f) {
        if (f.GetMode() == HrtfFiltering::kDelayAndBiquads) f.GetDelay().SetRampTime(milliseconds);
    });
}

// Both failing returns come before set_ is replaced, so the set in use stays in place until a new
// one has been accepted.
bool BinauralPanningContinuous::LoadHrtfFromFile(const std::string& name) {
    auto set = std::make_unique<Hrtf>(name);
    if (set->GetHeader().dataType != kHrtfBinaural) return false;
    const int mode = BinauralFilteringModeOf(*set);
    if (mode < 0) {
        BuildVirtualSpeakers();
        return false;
    }
    SetFilteringMode(mode);
    set_ = std::move(set);
    filterLength_ = set_->GetHeader().coefficients;
    forEachFilter([this](HrtfFiltering& f) {
        f.SetFilterLength(filterLength_);
        // The new filters fade in from the old ones: never from a state that only gives NaN.
        f.ClearNonFiniteState();
    });
    // Point numbers belong to one set. Without this, point 260 of the new set would look already
    // loaded if 260 was in use before, and loadDirection would skip it.
    for (auto& v : voices_) v->indexA = v->indexB = -1;
    RefreshAllSources();
    return true;
}

// The pointer leads into the set in use; do not keep it across a successful LoadHrtfFromFile.
const HrtfHeader* BinauralPanningContinuous::GetHrtfInfo() const { return &set_->GetHeader(); }

void BinauralPanningContinuous::SetCrossfadeTime(float milliseconds) {
    forEachFilter([milliseconds](HrtfFiltering& f) { f.SetCrossfadeTime(milliseconds); });
}

void BinauralPanningContinuous::SetCrossfadeShape(const std::string& name) {
    const int shape = zorvodsp::FadeShapeFromString(zorvodsp::String(name));
    forEachFilter([shape](HrtfFiltering& f) { f.SetCrossfadeShape(shape); });
}

void BinauralPanningContinuous::SetFirLength(const int& length) {
    forEachFilter([length](HrtfFiltering& f) {
        // The order is one less than the number of taps: a length of 128 gives order 127, and zero
        // or a negative length counts as 1 and gives order 0.
        if (f.GetMode() == HrtfFiltering::kFir) f.GetFir().SetOrder(std::max(length, 1) - 1);
    });
    RefreshAllSources();
}

// Returns the squared gain with its floor, before the common scale of renderSource, and where the
// ramp is heading rather than where it is now. The source index is not checked.
float BinauralPanningContinuous::GetGainTarget(int source, int direction) const {
    const Voice& v = *voices_[static_cast<size_t>(source)];
    return (direction == 0 ? v.rampA : v.rampB).GetTarget();
}

int BinauralPanningContinuous::GetPointIndex(int source, int direction) const {
    const Voice& v = *voices_[static_cast<size_t>(source)];
    return direction == 0 ? v.indexA : v.indexB;
}

// Fills one of the voice's two slots with the point of the current set nearest to a virtual
// loudspeaker. If that point is already in the slot, neither delays nor coefficients change, so
// movement within a pair costs only a gain update.
void BinauralPanningContinuous::loadDirection(Voice& v, int speaker, const Point3& relative, bool immediate,
                                              bool second) {
    const HrtfPoint* const point = set_->GetNearestHrtfPoint(virtualSpeakers_[static_cast<size_t>(speaker)]);
    int& inUse = second ? v.indexB : v.indexA;
    if (point == nullptr || point->index == inUse) return;
    inUse = point->index;
    HrtfFiltering& left = second ? v.leftB : v.leftA;
    HrtfFiltering& right = second ? v.rightB : v.rightA;
    float leftDelay = 0.0f, rightDelay = 0.0f;
    // The delays follow the source's own direction, not that of the virtual loudspeaker, as it
    // stands when the point is loaded.
    itd_.ComputeDelays(relative, *point, leftDelay, rightDelay);
    if (left.GetMode() == HrtfFiltering::kDelayAndBiquads) SetBinauralDelay(left.GetDelay(), leftDelay, immediate);
    if (right.GetMode() == HrtfFiltering::kDelayAndBiquads) SetBinauralDelay(right.GetDelay(), rightDelay, immediate);
    left.SetCoefficients(point->GetLeftCoefficients(), immediate);
    right.SetCoefficients(point->GetRightCoefficients(), immediate);
}

// The cast to size_t turns a negative index into a huge one, so the one comparison refuses it too.
void BinauralPanningContinuous::UpdateSource(int index, const Point3& relative, bool immediate, bool) {
    // Without two virtual loudspeakers (a set with fewer points near the horizontal plane) there
    // is no pair to pan between: the source keeps what it had.
    if (vbap_ == nullptr || static_cast<size_t>(index) >= voices_.size()) return;
    Voice& v = *voices_[static_cast<size_t>(index)];
    vbap_->SetSourcePosition(index, relative, true, false);
    const int k = vbap_->FindPair(relative.x, relative.y);
    int a = 0, b = 0;
    vbap_->GetPairSpeakers(k, a, b);
    // Fills gains_ for the whole ring, overwriting the previous source's values; only entries a
    // and b are read. A source midway between two directions 5 degrees apart gets 0.7071 in both,
    // hence 0.5 after squaring.
    vbap_->Convert(relative, gains_.data(), index);
    v.rampA.SetValue(ContinuousSquaredGain(gains_[static_cast<size_t>(a)]), false);
    v.rampB.SetValue(ContinuousSquaredGain(gains_[static_cast<size_t>(b)]), false);
    // A slot is not tied to a loudspeaker: if the pair goes from (3, 4) to (4, 5), both slots load
    // a new point.
    loadDirection(v, a, relative, immediate, false);
    loadDirection(v, b, relative, immediate, true);
}

void BinauralPanningContinuous::renderSource(size_t index, float* const* outputs, const float* input, uint32_t n,
                                             bool add) {
    Voice& v = *voices_[index];
    // All four filters read the input before any output is written, so with one source the input
    // may share memory with an output.
    v.leftA.ProcessChannel(leftA_.data(), input, n);
    v.leftB.ProcessChannel(leftB_.data(), input, n);
    v.rightA.ProcessChannel(rightA_.data(), input, n);
    v.rightB.ProcessChannel(rightB_.data(), input, n);
    // The initialisers run left to right: Advance moves the ramp by n samples and GetValue then
    // reads the end of the block. Each ramp may advance only once per block, so both ears share
    // its start and end values.
    const float startA = v.rampA.Advance(n) * kContinuousInvSqrt2, endA = v.rampA.GetValue() * kContinuousInvSqrt2;
    const float startB = v.rampB.Advance(n) * kContinuousInvSqrt2, endB = v.rampB.GetValue() * kContinuousInvSqrt2;
    if (add) {
        zorvodsp::VectorAddWithGainRamp(outputs[0], leftA_.data(), startA, endA, n);
        zorvodsp::VectorAddWithGainRamp(outputs[1], rightA_.data(), startA, endA, n);
    } else {
        zorvodsp::VectorCopyWithGainRamp(outputs[0], leftA_.data(), startA, endA, n);
        zorvodsp::VectorCopyWithGainRamp(outputs[1], rightA_.data(), startA, endA, n);
    }
    // Direction B is added in both cases, since direction A has already replaced or joined the
    // output; a copy here would erase A.
    zorvodsp::VectorAddWithGainRamp(outputs[0], leftB_.data(), startB, endB, n);
    zorvodsp::VectorAddWithGainRamp(outputs[1], rightB_.data(), startB, endB, n);
}

// An inactive source is skipped altogether, so its filters and ramps stand still until it is
// active again.
void BinauralPanningContinuous::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < numInputs_ && i < voices_.size(); ++i)
        if (IsInputActive(i)) renderSource(i, outputs, inputs[i], n, true);
}

void BinauralPanningContinuous::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // With one source the output is written directly. Otherwise, also with no source at all, it is
    // cleared first and the sources are summed into it.
    if (numInputs_ != 1) {
        std::fill(outputs[0], outputs[0] + n, 0.0f);
        std::fill(outputs[1], outputs[1] + n, 0.0f);
        ProcessAdding(outputs, inputs, n);
        return;
    }
    if (!IsInputActive(0)) {
        Mute(outputs, n);
        return;
    }
    renderSource(0, outputs, inputs[0], n, false);
}

}  // namespace Vorta
}  // namespace legacy
