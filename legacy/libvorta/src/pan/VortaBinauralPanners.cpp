/*
 * Turns mono sources into a left and a right signal by three separate methods on top of
 * BinauralPanning. Control arrives through the base class: SetSourcePosition works out the
 * position relative to the listener and passes it to UpdateSource, which sets the targets of that
 * source's voice; the coherence panner ignores positions. Audio goes through Process, which
 * overwrites the outputs, or through ProcessAdding, which adds to them and does the mixing for
 * Process when there are several sources. Inputs must not share memory with outputs, because
 * Process writes an output before its last read of the inputs.
 */
#include "pan/VortaBinauralPanners.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "hrtf/VortaHrtf.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

namespace {

// Scale of about 1/sqrt(2), or -3 dB, applied to each ear of the direct panner at the end of
// Process.
constexpr float kBinauralInvSqrt2 = 0.70710678f;

// Mid and side filters of the IACC panner per sample rate: gain, then b1 b2 a1 a2 of two cells.
struct IaccCoefficientRow {
    // Matched by exact equality in IaccRowFor, so it must be the very float value the host passes
    // as its rate.
    float samplerate;
    float mid[9];
    float side[9];
};

// The gains lie close to 0.5 because ProcessAdding forms left + right and left - right and then
// adds and subtracts the two again, which doubles the signal. With plain gains of 0.5, left 1 and
// right 0 give mid 0.5 and side 0.5, hence 1 and 0 again; the small departures from that are what
// change the coherence.
const IaccCoefficientRow kIaccRows[] = {
    {22050.0f,
     {0.502636731f, -1.84285951f, 0.896633029f, -1.82977533f, 0.884235024f, -1.89867675f, 0.904233575f, -1.92246234f, 0.92716682f},
     {0.49347958f, -1.81434488f, 0.866724014f, -1.82785976f, 0.879374325f, -1.95928037f, 0.962925673f, -1.91943204f, 0.924049318f}},
    {32000.0f,
     {0.501789391f, -1.90137339f, 0.927471876f, -1.89211476f, 0.918602884f, -1.93020654f, 0.932893991f, -1.94689012f, 0.949156702f},
     {0.495510459f, -1.88046432f, 0.906013131f, -1.89004672f, 0.915118277f, -1.97252274f, 0.974268734f, -1.94472933f, 0.946954966f}},
    {44100.0f,
     {0.501260996f, -1.933375f, 0.947238982f, -1.92660606f, 0.940694988f, -1.94952703f, 0.950951993f, -1.961725f, 0.962924004f},
     {0.496764004f, -1.91775501f, 0.93135798f, -1.92476702f, 0.93809998f, -1.98039901f, 0.98131901f, -1.96014905f, 0.961326003f}},
    {48000.0f,
     {0.501155674f, -1.93934488f, 0.951083481f, -1.9330827f, 0.945015609f, -1.95357871f, 0.95478493f, -1.96482539f, 0.965839803f},
     {0.497029334f, -1.92483711f, 0.936371565f, -1.93132889f, 0.942629218f, -1.98200881f, 0.982786894f, -1.96335196f, 0.964348376f}},
    {88200.0f,
     {0.50056988f, -1.96960056f, 0.973109841f, -1.96615827f, 0.969731033f, -1.9748044f, 0.975164413f, -1.98098421f, 0.981286228f},
     {0.498414218f, -1.96144521f, 0.96490407f, -1.96501994f, 0.968403518f, -1.9903791f, 0.990609825f, -1.98017108f, 0.980467856f}},
    {96000.0f,
     {0.500514388f, -1.97231126f, 0.97527504f, -1.96914661f, 0.972164333f, -1.97686267f, 0.977166593f, -1.9825443f, 0.982799172f},
     {0.498550534f, -1.96479714f, 0.967719316f, -1.96808398f, 0.970942199f, -1.99117744f, 0.991372049f, -1.98179531f, 0.982045829f}},
    {176400.0f,
     {0.500226796f, -1.98558676f, 0.986469388f, -1.98385668f, 0.984755993f, -1.98742032f, 0.9875108f, -1.99052811f, 0.990603805f},
     {0.499249339f, -1.98143244f, 0.982304335f, -1.98323071f, 0.984082878f, -1.99523818f, 0.995295882f, -1.9901154f, 0.99018991f}},
    {192000.0f,
     {0.500198841f, -1.98681402f, 0.987559736f, -1.98522353f, 0.985983431f, -1.98844135f, 0.988517761f, -1.99129856f, 0.991362512f},
     {0.499316871f, -1.98299086f, 0.983727634f, -1.98464417f, 0.985364199f, -1.99562776f, 0.995676517f, -1.99091887f, 0.990981817f}},
    {352800.0f,
     {0.500054598f, -1.99299216f, 0.993213415f, -1.99212515f, 0.992350757f, -1.99371481f, 0.993737519f, -1.99527311f, 0.995292127f},
     {0.49966538f, -1.99089622f, 0.991115093f, -1.99179792f, 0.992011726f, -1.99763131f, 0.997645795f, -1.99506545f, 0.995084107f}},
    {384000.0f,
     {0.50004071f, -1.99357653f, 0.993763387f, -1.99277985f, 0.992970347f, -1.99422598f, 0.994245112f, -1.99565792f, 0.995673954f},
     {0.499699056f, -1.99164951f, 0.991834342f, -1.99247813f, 0.992658675f, -1.99782479f, 0.997836947f, -1.99546707f, 0.995482802f}},
};

// Looks for the exact rate without interpolating between rows, so a rate of 44101 ends at the
// fallback just as an unlisted 64000 does.
const IaccCoefficientRow& IaccRowFor(float samplerate) {
    for (const IaccCoefficientRow& row : kIaccRows)
        if (row.samplerate == samplerate) return row;
    // Index 2 is the 44100 row. A row inserted before it would silently change the fallback, so
    // new rates belong after it unless this index moves too.
    return kIaccRows[2];
}

// Clears the first count outputs only; n may be 0, which leaves the buffers untouched.
void BinauralZero(float* const* outputs, uint32_t count, uint32_t n) {
    for (uint32_t c = 0; c < count; ++c) std::fill(outputs[c], outputs[c] + n, 0.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Direct

BinauralPanningDirect::BinauralPanningDirect(int numSources, int numSpeakers)
    : BinauralPanning(numSources, numSpeakers), set_(std::make_unique<Hrtf>("")) {
    // Each voice is configured in the order mode, filter length, Prepare. No direction is chosen
    // here: pointIndex stays -1 until a position, listener or set change reaches UpdateSource,
    // which then sends the first delays and coefficients.
    voices_.reserve(numInputs_);
    for (uint32_t i = 0; i < numInputs_; ++i) {
        auto voice = std::make_unique<Voice>();
        for (HrtfFiltering* f : {&voice->left, &voice->right}) {
            f->SetMode(mode_);
            f->SetFilterLength(filterLength_);
            f->Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
        }
        voices_.push_back(std::move(voice));
    }
}

BinauralPanningDirect::~BinauralPanningDirect() = default;

// The base class records the new rate first, then both filters of every voice follow; the chosen
// points are kept, as they do not depend on the rate.
void BinauralPanningDirect::SetSamplerate(float samplerate) {
    BinauralPanning::SetSamplerate(samplerate);
    for (auto& v : voices_) {
        v->left.SetSamplerate(samplerate);
        v->right.SetSamplerate(samplerate);
    }
}

void BinauralPanningDirect::SetBlockSize(int blockSize) {
    BinauralPanning::SetBlockSize(blockSize);
    for (auto& v : voices_) {
        v->left.SetBlockSize(blockSize);
        v->right.SetBlockSize(blockSize);
    }
}

// Clears the filters but keeps each pointIndex, so a later unforced update that finds the same
// point still sends nothing.
void BinauralPanningDirect::Reset() {
    for (auto& v : voices_) {
        v->left.Reset();
        v->right.Reset();
    }
}

// The ramp belongs to the per-ear delay, which UpdateSource drives only in the delay and biquad
// mode; voices in FIR mode are passed over.
void BinauralPanningDirect::SetRampTime(float milliseconds) {
    for (auto& v : voices_) {
        for (HrtfFiltering* f : {&v->left, &v->right})
            if (f->GetMode() == HrtfFiltering::kDelayAndBiquads) f->GetDelay().SetRampTime(milliseconds);
    }
}

// Switches the filters without giving them coefficients. LoadHrtfFromFile therefore follows it
// with the new filter length and a ResetVoices, which sends coefficients that suit the new mode.
void BinauralPanningDirect::SetFilteringMode(int mode) {
    mode_ = mode;
    for (auto& v : voices_) {
        v->left.SetMode(mode);
        v->right.SetMode(mode);
    }
}

// A point index has meaning only within one set, so it is dropped before the sources are
// recomputed. The update is forced and not immediate, which lets the filters move to the new
// coefficients gradually.
void BinauralPanningDirect::ResetVoices() {
    for (auto& v : voices_) v->pointIndex = -1;
    for (int i = 0; i < GetNumSources(); ++i) {
        // Copied because SetSourcePosition takes a reference and writes to this same element.
        const Point3 stored = sourcePositions_[static_cast<size_t>(i)];
        SetSourcePosition(i, stored, false, true);
    }
}

// The new set is built and checked in a local pointer first, so an exception or a refusal leaves
// the voices and the current set as they were. Only then do mode, set, length and coefficients
// change, in that order.
bool BinauralPanningDirect::LoadHrtfFromFile(const std::string& name) {
    auto set = std::make_unique<Hrtf>(name);
    const int mode = BinauralFilteringModeOf(*set);
    if (mode < 0) return false;
    SetFilteringMode(mode);
    // The old set is destroyed here, and pointers to its points or header die with it. Voices
    // remember an index rather than a point for this reason among others.
    set_ = std::move(set);
    filterLength_ = set_->GetHeader().coefficients;
    for (auto& v : voices_) {
        v->left.SetFilterLength(filterLength_);
        v->right.SetFilterLength(filterLength_);
        // The new filters fade in from the old ones: never from a state that only gives NaN.
        v->left.ClearNonFiniteState();
        v->right.ClearNonFiniteState();
    }
    ResetVoices();
    return true;
}

// The pointer refers to the current set; fetch it again after a successful LoadHrtfFromFile.
const HrtfHeader* BinauralPanningDirect::GetHrtfInfo() const { return &set_->GetHeader(); }

// Replaces the content of lines rather than appending to it.
void BinauralPanningDirect::PrintInfos(std::vector<std::string>& lines) {
    lines.clear();
    std::vector<std::string> header;
    set_->GetHeader().GetInfoLines(header);
    lines.insert(lines.end(), header.begin(), header.end());
}

void BinauralPanningDirect::SetCrossfadeTime(float milliseconds) {
    for (auto& v : voices_) {
        v->left.SetCrossfadeTime(milliseconds);
        v->right.SetCrossfadeTime(milliseconds);
    }
}

void BinauralPanningDirect::SetCrossfadeShape(const std::string& name) {
    // The name is parsed once and the resulting shape number is shared by all the voices.
    const int shape = zorvodsp::FadeShapeFromString(zorvodsp::String(name));
    for (auto& v : voices_) {
        v->left.SetCrossfadeShape(shape);
        v->right.SetCrossfadeShape(shape);
    }
}

// A FIR of order N has N + 1 taps, so a length of 128 becomes order 127. Lengths below 1 are
// treated as 1, order 0. Filters in the other mode are left alone, but every source is recomputed
// so that the coefficients are sent again.
void BinauralPanningDirect::SetFirLength(const int& length) {
    for (auto& v : voices_) {
        for (HrtfFiltering* f : {&v->left, &v->right})
            if (f->GetMode() == HrtfFiltering::kFir) f->GetFir().SetOrder(std::max(length, 1) - 1);
    }
    ResetVoices();
}

// Picks the measured point nearest to the relative position and retargets both ears. Without a
// point the voice keeps what it had.
void BinauralPanningDirect::UpdateSource(int index, const Point3& relative, bool immediate, bool force) {
    const HrtfPoint* const point = set_->GetNearestHrtfPoint(relative);
    if (point == nullptr) return;
    Voice& v = *voices_[static_cast<size_t>(index)];
    // Small movements usually stay with one point, and skipping them avoids starting a crossfade
    // for unchanged coefficients. The delays also stay as they were until the point changes or the
    // caller forces the update.
    if (point->index == v.pointIndex && !force) return;
    v.pointIndex = point->index;
    float left = 0.0f, right = 0.0f;
    itd_.ComputeDelays(relative, *point, left, right);
    // In FIR mode the computed delays are not used; the voice gets its coefficients only.
    if (v.left.GetMode() == HrtfFiltering::kDelayAndBiquads) SetBinauralDelay(v.left.GetDelay(), left, immediate);
    if (v.right.GetMode() == HrtfFiltering::kDelayAndBiquads) SetBinauralDelay(v.right.GetDelay(), right, immediate);
    v.left.SetCoefficients(point->GetLeftCoefficients(), immediate);
    v.right.SetCoefficients(point->GetRightCoefficients(), immediate);
}

// Adds the voices to the first two outputs without the final scale. A skipped input does not run
// its filters, so their state stays where it was until the input is active again.
void BinauralPanningDirect::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < numInputs_; ++i) {
        if (!IsInputActive(i)) continue;
        voices_[i]->left.ProcessChannelAdding(outputs[0], inputs[i], n);
        voices_[i]->right.ProcessChannelAdding(outputs[1], inputs[i], n);
    }
}

void BinauralPanningDirect::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // A single source can be rendered straight into the outputs, which saves clearing them and
    // adding.
    if (numInputs_ == 1) {
        if (!IsInputActive(0)) {
            Mute(outputs, n);
            return;
        }
        voices_[0]->left.ProcessChannel(outputs[0], inputs[0], n);
        voices_[0]->right.ProcessChannel(outputs[1], inputs[0], n);
    } else {
        BinauralZero(outputs, 2, n);
        ProcessAdding(outputs, inputs, n);
    }
    // The scale multiplies whole buffers, which is correct only here, where Process has written
    // everything in them. In ProcessAdding it would also change what the caller had already mixed.
    for (int ear = 0; ear < 2; ++ear)
        for (uint32_t k = 0; k < n; ++k) outputs[ear][k] *= kBinauralInvSqrt2;
}

// ---------------------------------------------------------------------------------------------
// ITD

BinauralPanningITD::BinauralPanningITD(int numSources, int numSpeakers) : BinauralPanning(numSources, numSpeakers) {
    voices_.reserve(numInputs_);
    for (uint32_t i = 0; i < numInputs_; ++i) voices_.push_back(std::make_unique<Voice>());
    // One pair of work buffers serves all the voices in turn, since each ear is finished before
    // the next begins.
    zorvodsp::ResizeOrThrow(delayed_, static_cast<size_t>(blockSize_));
    zorvodsp::ResizeOrThrow(gains_, static_cast<size_t>(blockSize_));
    SetRampTime(30.0f);
    for (auto& v : voices_) {
        for (zorvodsp::Delay* d : {&v->leftDelay, &v->rightDelay}) {
            d->SetReadMode(zorvodsp::allpass);
            d->Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
        }
    }
}

BinauralPanningITD::~BinauralPanningITD() = default;

void BinauralPanningITD::SetSamplerate(float samplerate) {
    BinauralPanning::SetSamplerate(samplerate);
    for (auto& v : voices_) {
        v->leftDelay.SetSamplerate(samplerate);
        v->rightDelay.SetSamplerate(samplerate);
        v->leftGain.SetSamplerate(samplerate);
        v->rightGain.SetSamplerate(samplerate);
    }
}

// The work buffers keep at least one sample even when the block size is zero or negative.
void BinauralPanningITD::SetBlockSize(int blockSize) {
    BinauralPanning::SetBlockSize(blockSize);
    zorvodsp::ResizeOrThrow(delayed_, static_cast<size_t>(std::max(blockSize, 1)));
    zorvodsp::ResizeOrThrow(gains_, static_cast<size_t>(std::max(blockSize, 1)));
    for (auto& v : voices_) {
        v->leftDelay.SetBlockSize(blockSize);
        v->rightDelay.SetBlockSize(blockSize);
    }
}

// Empties the delay lines; the gain ramps are not touched and keep their targets.
void BinauralPanningITD::Reset() {
    std::fill(delayed_.begin(), delayed_.end(), 0.0f);
    std::fill(gains_.begin(), gains_.end(), 0.0f);
    for (auto& v : voices_) {
        v->leftDelay.Reset();
        v->rightDelay.Reset();
    }
}

// Gains and delays get the same time so that the level and time differences of a moving source
// arrive together.
void BinauralPanningITD::SetRampTime(float milliseconds) {
    rampTime_ = milliseconds;
    for (auto& v : voices_) {
        v->leftGain.SetRampTime(milliseconds);
        v->rightGain.SetRampTime(milliseconds);
        v->leftDelay.SetRampTime(milliseconds);
        v->rightDelay.SetRampTime(milliseconds);
    }
}

// Every call sets all four targets, so the force flag has no use here. Within a distance of 1 the
// product reduces to h = -0.35 * x; farther out only the direction counts.
void BinauralPanningITD::UpdateSource(int index, const Point3& r, bool immediate, bool) {
    const float d = std::min(zorvodsp::GetNorm(r), 1.0f);
    const double el = zorvodsp::GetElevation(r);
    const double s = std::sin(M_PI / 2.0 - std::atan2(r.y, r.x));
    double h = -static_cast<double>(0.35f) * s * std::cos(el) * d;
    // A position that is not finite has no side: no difference between the ears.
    if (!std::isfinite(h)) h = 0.0;
    Voice& v = *voices_[static_cast<size_t>(index)];
    // With h between -0.35 and 0.35 the delays stay from 0.65 to 1.35 and the gains from about
    // 0.357 to 1.057, never negative. A source at (1, 0, 0) gives h = -0.35: left delay 1.35 and
    // gain 0.357, right delay 0.65 and gain 1.057. Straight ahead, h is 0 and both ears match.
    SetBinauralDelay(v.leftDelay, static_cast<float>(1.0 - h), immediate);
    SetBinauralDelay(v.rightDelay, static_cast<float>(1.0 + h), immediate);
    v.leftGain.SetValue(static_cast<float>(M_SQRT1_2 + h), immediate);
    v.rightGain.SetValue(static_cast<float>(M_SQRT1_2 - h), immediate);
}

void BinauralPanningITD::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    // The work buffers hold one block; a longer call (never made by the host) only grows them.
    if (n > delayed_.size()) {
        zorvodsp::ResizeOrThrow(delayed_, n);
        zorvodsp::ResizeOrThrow(gains_, n);
    }
    // Each ear is delayed into the work buffer, then multiplied by its gain ramp sample by sample
    // while being added to the output.
    for (uint32_t i = 0; i < numInputs_; ++i) {
        if (!IsInputActive(i)) continue;
        Voice& v = *voices_[i];
        v.leftDelay.ProcessBlock(delayed_.data(), inputs[i], n);
        v.leftGain.Fill(gains_.data(), n);
        for (uint32_t k = 0; k < n; ++k) outputs[0][k] += delayed_[k] * gains_[k];
        v.rightDelay.ProcessBlock(delayed_.data(), inputs[i], n);
        v.rightGain.Fill(gains_.data(), n);
        for (uint32_t k = 0; k < n; ++k) outputs[1][k] += delayed_[k] * gains_[k];
    }
}

void BinauralPanningITD::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (numInputs_ == 1) {
        if (!IsInputActive(0)) {
            BinauralZero(outputs, 2, n);
            return;
        }
        // This path delays straight into the outputs and needs only the gain buffer. So gains_ may
        // grow past delayed_ but is never the shorter one, and ProcessAdding can test delayed_
        // alone.
        if (n > gains_.size()) zorvodsp::ResizeOrThrow(gains_, n);
        Voice& v = *voices_[0];
        v.leftDelay.ProcessBlock(outputs[0], inputs[0], n);
        v.leftGain.Fill(gains_.data(), n);
        for (uint32_t k = 0; k < n; ++k) outputs[0][k] *= gains_[k];
        v.rightDelay.ProcessBlock(outputs[1], inputs[0], n);
        v.rightGain.Fill(gains_.data(), n);
        for (uint32_t k = 0; k < n; ++k) outputs[1][k] *= gains_[k];
        return;
    }
    BinauralZero(outputs, 2, n);
    ProcessAdding(outputs, inputs, n);
}

// ---------------------------------------------------------------------------------------------
// IACC

BinauralPanningIACC::BinauralPanningIACC(int numSources, int numSpeakers) : BinauralPanning(numSources, numSpeakers) {
    // These four buffers are always resized together, here and in SetBlockSize.
    zorvodsp::ResizeOrThrow(midBuffer_, 512);
    zorvodsp::ResizeOrThrow(sideBuffer_, 512);
    zorvodsp::ResizeOrThrow(left_, 512);
    zorvodsp::ResizeOrThrow(right_, 512);
    mid_.Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
    side_.Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
    mid_.SetCoefficients(MidCoefficients(samplerate_), false);
    side_.SetCoefficients(SideCoefficients(samplerate_), false);
}

BinauralPanningIACC::~BinauralPanningIACC() = default;

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const float* BinauralPanningIACC::MidCoefficients(float samplerate) { return IaccRowFor(samplerate).mid; }
const float* BinauralPanningIACC::SideCoefficients(float samplerate) { return IaccRowFor(samplerate).side; }

// Biquad coefficients describe frequencies relative to the sample rate, so the row has to change
// with it; the old row would shift the shaping up or down in frequency.
void BinauralPanningIACC::SetSamplerate(float samplerate) {
    BinauralPanning::SetSamplerate(samplerate);
    mid_.SetSamplerate(samplerate);
    side_.SetSamplerate(samplerate);
    mid_.SetCoefficients(MidCoefficients(samplerate), false);
    side_.SetCoefficients(SideCoefficients(samplerate), false);
}

void BinauralPanningIACC::SetBlockSize(int blockSize) {
    BinauralPanning::SetBlockSize(blockSize);
    const size_t size = static_cast<size_t>(std::max(blockSize, 1));
    zorvodsp::ResizeOrThrow(midBuffer_, size);
    zorvodsp::ResizeOrThrow(sideBuffer_, size);
    zorvodsp::ResizeOrThrow(left_, size);
    zorvodsp::ResizeOrThrow(right_, size);
    mid_.SetBlockSize(blockSize);
    side_.SetBlockSize(blockSize);
}

// Only the filters carry state from block to block; the work buffers are rewritten on each call
// before they are read.
void BinauralPanningIACC::Reset() {
    mid_.Reset();
    side_.Reset();
}

void BinauralPanningIACC::SetCrossfadeTime(float milliseconds) {
    mid_.fadeTimeMs = milliseconds;
    side_.fadeTimeMs = milliseconds;
}

void BinauralPanningIACC::SetCrossfadeShape(const std::string& name) {
    const int shape = zorvodsp::FadeShapeFromString(zorvodsp::String(name));
    mid_.fadeShape = shape;
    side_.fadeShape = shape;
}

void BinauralPanningIACC::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    // Sized for one block; a longer call (never made by the host) grows everything first.
    if (n > static_cast<uint32_t>(blockSize_)) SetBlockSize(static_cast<int>(n));
    // Sources 0 and 1 are always read (a panner of one source reads silence for the second);
    // further active sources join the left (even) or right (odd) channel.
    std::copy(inputs[0], inputs[0] + n, left_.begin());
    if (numInputs_ > 1)
        std::copy(inputs[1], inputs[1] + n, right_.begin());
    else
        std::fill(right_.begin(), right_.begin() + n, 0.0f);
    for (uint32_t i = 2; i < numInputs_; ++i) {
        if (!IsInputActive(i)) continue;
        // Source 2 joins the left channel, source 3 the right, source 4 the left again.
        float* const channel = (i % 2 == 0 ? left_ : right_).data();
        for (uint32_t k = 0; k < n; ++k) channel[k] += inputs[i][k];
    }
    for (uint32_t k = 0; k < n; ++k) {
        midBuffer_[k] = left_[k] + right_[k];
        sideBuffer_[k] = left_[k] - right_[k];
    }
    // Both filters run in place, once per block for the whole mix, so the filtering cost does not
    // grow with the number of sources.
    mid_.ProcessChannel(midBuffer_.data(), midBuffer_.data(), n, false);
    side_.ProcessChannel(sideBuffer_.data(), sideBuffer_.data(), n, false);
    // Mid plus side gives back the left channel, mid minus side the right.
    for (uint32_t k = 0; k < n; ++k) {
        outputs[0][k] += midBuffer_[k] + sideBuffer_[k];
        outputs[1][k] += midBuffer_[k] - sideBuffer_[k];
    }
}

void BinauralPanningIACC::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // One missing connection mutes the whole panner, and the filters do not advance meanwhile.
    if (!connectionStatus_.AllConnected()) {
        Mute(outputs, n);
        return;
    }
    BinauralZero(outputs, numOutputs_, n);
    ProcessAdding(outputs, inputs, n);
}

}  // namespace Vorta
}  // namespace legacy
