/*
 * Turns source positions into gains and delays for a handful of panners and mixes their audio. XY
 * and mid/side supply gains through Convert, spaced AB runs two delays and two gain ramps per
 * source, and the reverb panner applies a matrix computed once at construction. The three stereo
 * panners share ReduceStereoPosition for turning a point into an angle and an extent. The
 * subwoofer panner filters its inputs into a work buffer and hands that to an inner panner it
 * owns. Sample rate and block size changes go to Pan first and then to the owned processors, which
 * must exist by then.
 */
#include "pan/VortaSimplePanners.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "matrix/ZorvoDspMatrix.h"
#include "pan/VortaPanningTypes.h"
#include "reverb/VortaShuffle.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

NullPanning::NullPanning(int numSources, int numSpeakers) : Pan(numSources, numSpeakers) {}

void NullPanning::Process(float* const* outputs, const float* const*, uint32_t n) {
    for (uint32_t j = 0; j < numOutputs_; ++j) {
        // Only outputs with a positive connection status are written; the buffers of the others
        // keep whatever they held.
        if (connectionStatus_.outputsConnected[j] > 0) std::fill(outputs[j], outputs[j] + n, 0.0f);
    }
}

ReverbPanning::ReverbPanning(int numSources, int numSpeakers)
    : Pan(numSources, numSpeakers), matrix_(std::make_unique<zorvodsp::StaticSignalMatrix>(numInputs_, numOutputs_)) {
    const uint32_t inputs = numInputs_, outputs = numOutputs_;
    std::vector<int> perm;
    GetPermutationForChannels(perm, outputs);
    zorvodsp::Matrix<float> gains(inputs, outputs);
    for (uint32_t i = 0; i < inputs; ++i) {
        for (uint32_t j = 0; j < outputs; ++j) {
            // An output takes the inputs whose index modulo 4 is 3 minus its permuted number
            // modulo 4. A permuted number of 5 gives 5 % 4 = 1, so inputs 2, 6, 10 and so on feed
            // that output at 0.5.
            gains(i, j) = (3 - static_cast<int>(i % 4)) == perm[j] % 4 ? 0.5f : 0.0f;
        }
    }
    // S = the sum of every element of R R^T, the sum over the outputs of the squared column sums.
    float s = 0.0f;
    for (uint32_t j = 0; j < outputs; ++j) {
        float column = 0.0f;
        for (uint32_t i = 0; i < inputs; ++i) column += gains(i, j);
        s += column * column;
    }
    // Makes the squared column sums add up to inputs squared over 4, whatever the number of
    // outputs. With 4 inputs and 16 outputs, s = 16 * 0.25 = 4 and the factor is 0.5 * 4 / 2 = 1,
    // so the gains stay 0.5; with 4 outputs s is 1, the factor 2 and the gains 1. A matrix without
    // entries has s = 0 and takes factor 0 instead of dividing by zero.
    const float factor = s > 0.0f ? std::sqrt(1.0f / s) * static_cast<float>(inputs) / 2.0f : 0.0f;
    for (uint32_t i = 0; i < inputs; ++i) {
        for (uint32_t j = 0; j < outputs; ++j) gains(i, j) *= factor;
    }
    matrix_->Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
    matrix_->SetMatrix(gains);
}

ReverbPanning::~ReverbPanning() = default;

void ReverbPanning::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    matrix_->Process(outputs, inputs, n);
}

void ReverbPanning::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    matrix_->ProcessAdding(outputs, inputs, n);
}

void ReverbPanning::SetSamplerate(float samplerate) {
    Pan::SetSamplerate(samplerate);
    matrix_->SetSamplerate(samplerate);
}

void ReverbPanning::SetBlockSize(int blockSize) {
    Pan::SetBlockSize(blockSize);
    matrix_->SetBlockSize(blockSize);
}

void ReverbPanning::Reset() { matrix_->Reset(); }

StereoPosition ReduceStereoPosition(const Point3& p) {
    StereoPosition result;
    // Turns the counterclockwise angle from +x into a clockwise one from +y: (0, 1) gives 0 and
    // (1, 0) gives pi/2. The result is not wrapped and can reach 3 pi/2, which makes no difference
    // to the sines taken of it.
    result.azimuth = static_cast<float>(M_PI / 2) - std::atan2(p.y, p.x);
    // Summing in double keeps the squares of large float coordinates from overflowing.
    const double norm = std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y +
                                  static_cast<double>(p.z) * p.z);
    // This is the distance in the horizontal plane: (3, 4, 0) gives 5, clipped to 1. At the origin
    // it is 0, which removes the meaningless azimuth from every gain formula.
    const float extent = static_cast<float>(norm) * std::cos(zorvodsp::GetElevation(p));
    result.extent = zorvodsp::Clip(extent, 0.0f, 1.0f);
    return result;
}

void StereoXYPanning::Convert(const Point3& position, float* gains, int) {
    const StereoPosition s = ReduceStereoPosition(position);
    const float quarter = static_cast<float>(M_PI / 4);
    // Two cardioids aimed 45 degrees left and right. A source in front at extent 1 gets 0.41421 *
    // 1.70711 = 0.7071 on both sides, one at 45 degrees right gets 0.4142 and 0.8284, and extent 0
    // gives 0.4142 on both. As the extent never exceeds 1, no gain goes below zero.
    gains[0] = 0.41421f * (1.0f + s.extent * std::sin(quarter - s.azimuth));
    gains[1] = 0.41421f * (1.0f + s.extent * std::sin(s.azimuth + quarter));
}

void StereoMSPanning::Convert(const Point3& position, float* gains, int) {
    const StereoPosition s = ReduceStereoPosition(position);
    // Uses the plain counterclockwise angle from +x, so sine means front and cosine means right;
    // only the extent is taken from the reduction.
    const float t = std::atan2(position.y, position.x);
    // Mid is a cardioid facing +y and side a figure of eight that is positive on the left. A
    // source at (-1, 0, 0) gives mid 0.5 and side 0.5, so mid plus side is 1 and mid minus side is
    // 0; one in front gives 1 and 0.
    gains[0] = (1.0f + s.extent * std::sin(t)) * 0.5f;
    gains[1] = s.extent * std::cos(t) * -0.5f;
}

zorvodsp::String StereoMSPanning::GetOutputDescription(int index) const {
    if (index == 0) return "mid";
    if (index == 1) return "side";
    return "dumpout";
}

StereoABPanning::Voice::Voice() : left(20.0f, 1), right(20.0f, 1) {}

StereoABPanning::StereoABPanning(int numSources) : Pan(numSources, 2) {
    zorvodsp::ResizeOrThrow(voices_, numInputs_);
    // Resizing leaves null pointers, so the voices have to be created before anything below
    // dereferences them.
    for (auto& voice : voices_) voice = std::make_unique<Voice>();
    Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
    for (auto& voice : voices_) {
        voice->left.SetMaxDelay(30.0f);
        voice->right.SetMaxDelay(30.0f);
    }
    SetRampTime(30.0f);
}

StereoABPanning::~StereoABPanning() = default;

void StereoABPanning::SetSourcePosition(int index, const Point3& position, bool immediate, bool) {
    const StereoPosition p = ReduceStereoPosition(position);
    // The offset lies between -0.25 and 0.25, so both delays stay between 0.75 and 1.25. A source
    // at the far right gives 1.25 on the left and 0.75 on the right: the nearer side sounds first.
    const float s = std::sin(p.azimuth) * p.extent * 0.25f;
    Voice& voice = *voices_[static_cast<size_t>(index)];
    voice.left.SetDelayTime(1.0f + s, immediate);
    voice.right.SetDelayTime(1.0f - s, immediate);
    const float quarter = static_cast<float>(M_PI / 4);
    // The same cardioid pair as in XY with another scale, so level and time differences favour the
    // same side. In front at extent 1 both gains are 0.44936 * 1.70711 = 0.767.
    voice.leftGain.SetValue((1.0f + p.extent * std::sin(quarter - p.azimuth)) * 0.44936f, immediate);
    voice.rightGain.SetValue((1.0f + p.extent * std::sin(p.azimuth + quarter)) * 0.44936f, immediate);
}

void StereoABPanning::SetRampTime(float milliseconds) {
    for (auto& voice : voices_) {
        voice->leftGain.SetRampTime(milliseconds);
        voice->rightGain.SetRampTime(milliseconds);
        voice->left.SetRampTime(milliseconds);
        voice->right.SetRampTime(milliseconds);
    }
}

void StereoABPanning::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    // The scratch buffers only grow here, when a block is longer than the size set by
    // SetBlockSize.
    if (delayed_.size() < n) zorvodsp::ResizeOrThrow(delayed_, n);
    if (gains_.size() < n) zorvodsp::ResizeOrThrow(gains_, n);
    for (uint32_t i = 0; i < numInputs_; ++i) {
        // A skipped input does not run its delays or gain ramps, so they do not advance during
        // this block.
        if (!IsInputActive(i)) continue;
        Voice& voice = *voices_[i];
        voice.left.ProcessBlock(delayed_.data(), inputs[i], n);
        voice.leftGain.Fill(gains_.data(), n);
        // The left side must be mixed before the right delay runs, because both sides share the
        // same two scratch buffers.
        for (uint32_t k = 0; k < n; ++k) outputs[0][k] += delayed_[k] * gains_[k];
        voice.right.ProcessBlock(delayed_.data(), inputs[i], n);
        voice.rightGain.Fill(gains_.data(), n);
        for (uint32_t k = 0; k < n; ++k) outputs[1][k] += delayed_[k] * gains_[k];
    }
}

void StereoABPanning::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // A single source is rendered straight into the outputs, without clearing them first or using
    // the delay scratch buffer. The left output is complete before the input is read again for the
    // right, so the input must not share a buffer with it.
    if (numInputs_ == 1) {
        if (!IsInputActive(0)) {
            std::fill(outputs[0], outputs[0] + n, 0.0f);
            std::fill(outputs[1], outputs[1] + n, 0.0f);
            return;
        }
        if (gains_.size() < n) zorvodsp::ResizeOrThrow(gains_, n);
        Voice& voice = *voices_[0];
        voice.left.ProcessBlock(outputs[0], inputs[0], n);
        voice.leftGain.Fill(gains_.data(), n);
        for (uint32_t k = 0; k < n; ++k) outputs[0][k] *= gains_[k];
        voice.right.ProcessBlock(outputs[1], inputs[0], n);
        voice.rightGain.Fill(gains_.data(), n);
        for (uint32_t k = 0; k < n; ++k) outputs[1][k] *= gains_[k];
        return;
    }
    // ProcessAdding accumulates, so the outputs start from silence. The inputs are read only
    // afterwards and must not alias the outputs.
    std::fill(outputs[0], outputs[0] + n, 0.0f);
    std::fill(outputs[1], outputs[1] + n, 0.0f);
    ProcessAdding(outputs, inputs, n);
}

void StereoABPanning::SetSamplerate(float samplerate) {
    Pan::SetSamplerate(samplerate);
    for (auto& voice : voices_) {
        voice->left.SetSamplerate(samplerate);
        voice->right.SetSamplerate(samplerate);
        voice->leftGain.SetSamplerate(samplerate);
        voice->rightGain.SetSamplerate(samplerate);
    }
}

void StereoABPanning::SetBlockSize(int blockSize) {
    Pan::SetBlockSize(blockSize);
    const size_t size = static_cast<size_t>(std::max(blockSize, 1));
    zorvodsp::ResizeOrThrow(delayed_, size);
    zorvodsp::ResizeOrThrow(gains_, size);
    for (auto& voice : voices_) {
        voice->left.SetBlockSize(blockSize);
        voice->right.SetBlockSize(blockSize);
    }
}

void StereoABPanning::Reset() {
    std::fill(delayed_.begin(), delayed_.end(), 0.0f);
    std::fill(gains_.begin(), gains_.end(), 0.0f);
    // Only the delays are reset; the gain ramps, and with them the panning of the sources, are
    // left alone.
    for (auto& voice : voices_) {
        voice->left.Reset();
        voice->right.Reset();
    }
}

SubwoofersPanning::SubwoofersPanning(int numSources, int numSpeakers)
    : Pan(numSources, numSpeakers),
      equalizer_(std::make_unique<zorvodsp::Equalizer>(numInputs_, 1)),
      inner_(CreatePanner(numSources, numSpeakers, kPanVbap2D, kSubtypeDirect)),
      work_(numInputs_, 512, true) {
    // Each input has its own channel with a single band, so sources are filtered separately before
    // they are panned.
    for (uint32_t i = 0; i < numInputs_; ++i) {
        equalizer_->SetBandType(i, 0, 1, true);
        equalizer_->SetBandQ(i, 0, 0.7f, true);
        equalizer_->SetBandGain(i, 0, 0.0f, true);
    }
    SetCrossoverFrequency(125.0f);
}

SubwoofersPanning::~SubwoofersPanning() = default;

void SubwoofersPanning::SetCrossoverFrequency(float hertz) {
    const float f = zorvodsp::Clip(hertz, 10.0f, 1000.0f);
    for (uint32_t i = 0; i < numInputs_; ++i) equalizer_->SetBandFrequency(i, 0, f, true);
}

void SubwoofersPanning::render(float* const* outputs, const float* const* inputs, uint32_t n, bool adding) {
    // Grows the buffer when a block is longer than its current length, since the filter writes n
    // frames per input.
    if (work_.GetNumFrames() < n) work_.Resize(numInputs_, n);
    equalizer_->Process(work_.GetChannels(), inputs, n);
    // Pairwise panning needs two speakers. A lone output gets the plain sum of the filtered
    // sources, regardless of position, and with no outputs there is nothing to write. The filters
    // have already run, so their state advances in either case.
    if (numOutputs_ < 2) {
        if (numOutputs_ == 0) return;
        if (!adding) std::fill(outputs[0], outputs[0] + n, 0.0f);
        for (uint32_t i = 0; i < numInputs_; ++i) {
            const float* filtered = work_.GetChannel(i);
            for (uint32_t k = 0; k < n; ++k) outputs[0][k] += filtered[k];
        }
        return;
    }
    if (adding) {
        inner_->ProcessAdding(outputs, work_.GetChannels(), n);
    } else {
        inner_->Process(outputs, work_.GetChannels(), n);
    }
}

void SubwoofersPanning::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    render(outputs, inputs, n, false);
}

void SubwoofersPanning::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    render(outputs, inputs, n, true);
}

void SubwoofersPanning::SetSourcePosition(int index, const Point3& position, bool immediate, bool force) {
    // Keeps the position in this panner's own list as well as in the inner one, which computes the
    // gains. The index is not checked.
    sourcePositions_[static_cast<size_t>(index)] = position;
    inner_->SetSourcePosition(index, position, immediate, force);
}

void SubwoofersPanning::UpdateSpeakerPositions(const Point3* positions) { inner_->UpdateSpeakerPositions(positions); }
void SubwoofersPanning::SetRampTime(float milliseconds) { inner_->SetRampTime(milliseconds); }
bool SubwoofersPanning::Is2DPanner() const { return inner_->Is2DPanner(); }

void SubwoofersPanning::SetSamplerate(float samplerate) {
    Pan::SetSamplerate(samplerate);
    equalizer_->SetSamplerate(samplerate);
    inner_->SetSamplerate(samplerate);
}

void SubwoofersPanning::SetBlockSize(int blockSize) {
    Pan::SetBlockSize(blockSize);
    equalizer_->SetBlockSize(blockSize);
    inner_->SetBlockSize(blockSize);
    // Sizes the buffer ahead so that render has to reallocate only for a block longer than this;
    // at least one frame is kept even for a block size of 0.
    work_.Resize(numInputs_, static_cast<uint32_t>(std::max(blockSize, 1)));
}

void SubwoofersPanning::Reset() {
    equalizer_->Reset();
    inner_->Reset();
}

}  // namespace Vorta
}  // namespace legacy
