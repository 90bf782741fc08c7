/*
 * Sums inputs into outputs through gain tables, either moving or constant. The moving matrix keeps
 * three tables: setters write the target, and at each segment boundary the end gains become the
 * start gains and the targets become the new end gains. Processing cuts a block at these
 * boundaries and draws a line from start to end within each segment. It relies on the position
 * staying below the segment length, which the setters for ramp time and sample rate restore.
 */
#include "processing/ZorvoDspSignalMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "math/ZorvoDspVectorImplementation.h"
#include "math/ZorvoDspVectorKernels.h"

namespace legacy {
namespace zorvodsp {

namespace {

constexpr float kAudibleGain = 0.0001f;
constexpr float kGainChange = 0.000001f;
constexpr float kLongestSegment = 1073741824.0f;  // 2^30 samples

// Tables whose byte size does not fit 32 bits fail as the allocator would.
void allocateGainTable(std::vector<float>& table, uint32_t numInputs, uint32_t numOutputs) {
    // The product is taken in 64 bits because 65536 inputs by 65536 outputs would wrap to 0 in 32
    // bits and pass the check.
    const uint64_t count = static_cast<uint64_t>(numInputs) * numOutputs;
    if (count * sizeof(float) > std::numeric_limits<uint32_t>::max()) {
        const std::bad_alloc failure;
        detail::ThrowResizeFailure(&failure, true);
    }
    ResizeOrThrow(table, static_cast<size_t>(count));
}

void zeroConnectedOutputs(const ConnectionStatus& status, float* const* outputs, uint32_t numOutputs, uint32_t n) {
    for (uint32_t j = 0; j < numOutputs; ++j)
        if (status.outputsConnected[j] > 0) std::fill(outputs[j], outputs[j] + n, 0.0f);
}

}  // namespace

SignalMatrix::SignalMatrix(uint32_t numInputs, uint32_t numOutputs) : SignalProcessing(numInputs, numOutputs) {
    allocateGainTable(startGains_, numInputs, numOutputs);
    allocateGainTable(endGains_, numInputs, numOutputs);
    allocateGainTable(targetGains_, numInputs, numOutputs);
    setSegmentLength(samplerate_ * 0.03f);
}

SignalMatrix::~SignalMatrix() = default;

// The negated comparison also sends NaN to a length of 1. The upper limit keeps the cast within
// int32_t, so the length is at least 1 and its inverse is finite.
void SignalMatrix::setSegmentLength(float samples) {
    if (!(samples >= 1.0f))
        segmentLength_ = 1;
    else
        segmentLength_ = static_cast<int32_t>(std::min(samples, kLongestSegment));
    inverseLength_ = 1.0f / static_cast<float>(segmentLength_);
}

void SignalMatrix::SetGain(uint32_t input, uint32_t output, float gain, bool immediate) {
    if (input >= numInputs_ || output >= numOutputs_ || !std::isfinite(gain)) return;
    const size_t k = static_cast<size_t>(input) * numOutputs_ + output;
    targetGains_[k] = gain;
    if (!immediate) return;
    endGains_[k] = startGains_[k] = gain;
    // Whole tables are copied, so targets still pending for other cells take effect now as well,
    // not just the gain given here.
    endGains_ = targetGains_;
    startGains_ = endGains_;
}

void SignalMatrix::SetInputGains(uint32_t input, const float* gains, bool immediate) {
    if (input >= numInputs_ || gains == nullptr) return;
    // The row is checked in full before anything is written, so one non-finite gain leaves all
    // three tables as they were.
    for (uint32_t j = 0; j < numOutputs_; ++j)
        if (!std::isfinite(gains[j])) return;
    const size_t row = static_cast<size_t>(input) * numOutputs_;
    std::copy(gains, gains + numOutputs_, targetGains_.begin() + static_cast<std::ptrdiff_t>(row));
    if (!immediate) return;
    std::copy(gains, gains + numOutputs_, endGains_.begin() + static_cast<std::ptrdiff_t>(row));
    std::copy(gains, gains + numOutputs_, startGains_.begin() + static_cast<std::ptrdiff_t>(row));
}

void SignalMatrix::SetAllGains(float gain, bool immediate) {
    if (!std::isfinite(gain)) return;
    std::fill(targetGains_.begin(), targetGains_.end(), gain);
    if (!immediate) return;
    endGains_ = targetGains_;
    startGains_ = endGains_;
}

int32_t SignalMatrix::SetRampTime(float milliseconds) {
    setSegmentLength(samplerate_ * milliseconds * 0.001f);
    // A shorter segment could end before the old position, and the unsigned frame count in
    // ProcessAdding would then wrap. Starting at 0 runs the same start and end gains again over
    // the new length.
    position_ = 0;
    return segmentLength_;
}

void SignalMatrix::SetSamplerate(float samplerate) {
    if (!(samplerate > 0.0f) || !std::isfinite(samplerate)) return;
    // The old rate is read before the base class overwrites it, since length and position are
    // turned into milliseconds with it. 1323 samples at 44100 are 30 ms, which gives 2646 at
    // 88200.
    const float old = samplerate_;
    SignalProcessing::SetSamplerate(samplerate);
    const float lengthMs = static_cast<float>(segmentLength_) * 1000.0f / old;
    setSegmentLength(lengthMs * 0.001f * samplerate);
    const float positionMs = static_cast<float>(position_) * 1000.0f / old;
    const float position = samplerate * positionMs * 0.001f;
    position_ = position >= 1.0f ? static_cast<int32_t>(std::min(position, kLongestSegment)) : 0;
    // Rounding may put the position on the segment's end; one less leaves at least one frame,
    // without which the loop in ProcessAdding would not move on.
    if (position_ >= segmentLength_) position_ = segmentLength_ - 1;
}

void SignalMatrix::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    zeroConnectedOutputs(connectionStatus_, outputs, numOutputs_, n);
    ProcessAdding(outputs, inputs, n);
}

void SignalMatrix::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    uint32_t done = 0;
    while (done < n) {
        // A chunk ends at the block's end or the segment's, whichever comes first. With
        // 1323-sample segments, the third block of 512 starts at position 1024 and splits into 299
        // and 213 frames.
        const uint32_t d = std::min(n - done, static_cast<uint32_t>(segmentLength_ - position_));
        for (uint32_t i = 0; i < numInputs_; ++i) {
            if (!IsInputActive(i)) continue;
            const float* in = inputs[i] + done;
            const size_t row = static_cast<size_t>(i) * numOutputs_;
            for (uint32_t j = 0; j < numOutputs_; ++j) {
                if (connectionStatus_.outputsConnected[j] <= 0) continue;
                const float s = startGains_[row + j];
                const float e = endGains_[row + j];
                float* out = outputs[j] + done;
                if (std::fabs(e - s) > kGainChange) {
                    const float step = (e - s) * inverseLength_;
                    // Both ends of the line come from the position in the segment and not from a
                    // running sum, so splitting a segment into many blocks adds up no rounding
                    // error.
                    VectorAddWithGainRamp(out, in, s + step * static_cast<float>(position_),
                                          s + step * static_cast<float>(position_ + static_cast<int32_t>(d)), d);
                } else if (std::fabs(e) > kAudibleGain) {
                    VectorAddScaled(out, in, e, d);
                }
            }
        }
        // The position moves on even when no input is active or no output connected, so gain
        // changes keep their timing through silence.
        position_ += static_cast<int32_t>(d);
        if (position_ >= segmentLength_) {
            // The end gains must be saved as start gains before the targets replace them, or the
            // next segment would begin with a jump. A target set at position 0 of a 1323-sample
            // segment starts to move at frame 1323 and is reached at 2646.
            std::copy(endGains_.begin(), endGains_.end(), startGains_.begin());
            std::copy(targetGains_.begin(), targetGains_.end(), endGains_.begin());
            position_ = 0;
        }
        done += d;
    }
}

StaticSignalMatrix::StaticSignalMatrix(uint32_t numInputs, uint32_t numOutputs)
    : SignalProcessing(numInputs, numOutputs) {
    allocateGainTable(gains_, numInputs, numOutputs);
}

StaticSignalMatrix::~StaticSignalMatrix() = default;

void StaticSignalMatrix::SetMatrix(const Matrix<float>& m) {
    // Cells outside a smaller matrix keep their old gains. Reading through m(i, j) lets m have a
    // different row width from this table.
    for (uint32_t i = 0; i < numInputs_ && i < m.GetNumRows(); ++i)
        for (uint32_t j = 0; j < numOutputs_ && j < m.GetNumColumns(); ++j)
            gains_[static_cast<size_t>(i) * numOutputs_ + j] = m(i, j);
}

void StaticSignalMatrix::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    zeroConnectedOutputs(connectionStatus_, outputs, numOutputs_, n);
    for (uint32_t i = 0; i < numInputs_; ++i) {
        // One connected and active input is enough to run the mix, which goes through all inputs
        // itself; without one the zeroed outputs stand.
        if (connectionStatus_.inputsConnected[i] > 0 && connectionStatus_.inputsActive[i] > 0) {
            ProcessAdding(outputs, inputs, n);
            return;
        }
    }
}

void StaticSignalMatrix::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < numInputs_; ++i) {
        if (connectionStatus_.inputsActive[i] < 1) continue;
        for (uint32_t j = 0; j < numOutputs_; ++j) {
            if (connectionStatus_.outputsConnected[j] <= 0) continue;
            const float g = gains_[static_cast<size_t>(i) * numOutputs_ + j];
            if (std::fabs(g) > kAudibleGain) VectorAddScaled(outputs[j], inputs[i], g, n);
        }
    }
}

}  // namespace zorvodsp
}  // namespace legacy
