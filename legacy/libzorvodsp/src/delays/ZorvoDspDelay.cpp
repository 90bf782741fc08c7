/*
 * Delays audio by writing it into a circular buffer and reading it back at a fractional distance
 * behind the write index. A piece of input is written first, then read, and the index moves last,
 * so a delay of 0 reaches the current input. Times arrive in milliseconds but are kept as ramp
 * targets in samples, so a rate change has to convert them. One class runs separate lines side by
 * side; another writes one line once and lets its taps read it, each with its own ramp, mode and
 * filter state.
 */
#include "delays/ZorvoDspDelay.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {
constexpr uint32_t kLargestLine = 1u << 24;  // samples

// Gives 1024 for both 1000 and 1024. Above the cap it returns the cap, which is smaller than n, so
// resizeLine limits the delay first.
uint32_t NextPowerOfTwo(uint64_t n) {
    uint64_t size = 1;
    while (size < n && size < kLargestLine) size <<= 1;
    return static_cast<uint32_t>(size);
}

float NonNegative(float milliseconds) { return milliseconds > 0.0f ? milliseconds : 0.0f; }  // also NaN -> 0
}  // namespace

// ---------------------------------------------------------------- single line

Delay::Delay(float maxDelayMs, int32_t readMode) : SignalProcessing(1, 1), readMode_(readMode) {
    buffer_.assign(8, 0.0f);
    if (maxDelayMs > 500.0f) buffer_.reserve(131072);
    samplerate_ = 44100.0f;
    blockSize_ = 512;
    connectionStatus_.SetSamplerate(44100.0f);
    ResizeOrThrow(work_, 512);
    // Rate and block size are set above because resizeLine needs both. With maxDelayMs 10 the line
    // needs 8853 samples of delay, the block of 512 and one more: 9366, rounded up to 16384.
    SetMaxDelay(8192.0f * 1000.0f / samplerate_ + maxDelayMs);
    if (maxDelay_ < 0.0f) SetMaxDelay(0.0f);
    ramp_.SetTarget(0.0f, 0.0f);
}

Delay::~Delay() = default;

void Delay::SetMaxDelay(float milliseconds) {
    maxDelay_ = std::isfinite(milliseconds) ? NonNegative(milliseconds) + 5.0f : 5.0f;
    resizeLine();
}

// A whole piece is written before it is read, so the line must hold a block on top of the longest
// delay, or old samples would be overwritten too early.
void Delay::resizeLine() {
    // Longest delay the capped line can hold for this block size, in ms.
    const double block = static_cast<double>(std::max(blockSize_, 1));
    const double ceiling = (static_cast<double>(kLargestLine) - block - 1.0) * 1000.0 / samplerate_;
    if (maxDelay_ > ceiling) maxDelay_ = static_cast<float>(ceiling);
    const uint64_t samples = static_cast<uint64_t>(block) +
                             static_cast<uint64_t>(std::trunc(maxDelay_ * 0.001f * samplerate_)) + 1;
    const uint32_t size = NextPowerOfTwo(samples);
    // Storage grows but is not given back; a smaller request just lowers size_ and mask_. The 8
    // extra floats leave four guard places on either side of the samples.
    if (size > allocated_) {
        ResizeOrThrow(buffer_, static_cast<size_t>(size) + 8);
        allocated_ = size;
    }
    size_ = size;
    mask_ = static_cast<int32_t>(size - 1);
    // A shorter line could leave the old index past its end. The clear that follows is needed
    // because the old samples were laid out for another wrap point.
    writeIndex_ &= static_cast<uint32_t>(mask_);
    Reset();
}

// Growing comes before the cap, so 2000 ms on a short line raises the maximum to 2005 and is kept
// whole. An infinite time makes SetMaxDelay fall back to 5 ms, and the delay is cut to that.
void Delay::SetDelayTime(float milliseconds, bool immediate) {
    milliseconds = NonNegative(milliseconds);
    if (milliseconds > maxDelay_) SetMaxDelay(milliseconds);
    milliseconds = std::min(milliseconds, maxDelay_);
    ramp_.SetTarget(samplerate_ * milliseconds * 0.001f, immediate ? 0.0f : rampTime_);
}

void Delay::Reset() {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    allpassState_ = 0.0f;
}

void Delay::SetSamplerate(float samplerate) {
    if (!(samplerate > 0.0f) || !std::isfinite(samplerate)) return;
    const float old = samplerate_;
    // The target is in samples of the old rate, so it is turned into time before samplerate_
    // changes: 441 samples at 44100 are 10 ms and become 480 at 48000.
    const float ms = std::min(NonNegative(ramp_.GetTarget() * 1000.0f / old), maxDelay_);
    samplerate_ = samplerate;
    connectionStatus_.SetSamplerate(samplerate);
    resizeLine();
    ramp_.SetSamplerate(samplerate);
    ramp_.SetTarget(std::min(ms, maxDelay_) * 0.001f * samplerate, rampTime_);
}

void Delay::SetBlockSize(int blockSize) {
    // At least 1, since this becomes the piece length and a piece of 0 would keep ProcessBlock
    // looping for ever.
    blockSize_ = std::max(blockSize, 1);
    ResizeOrThrow(work_, static_cast<size_t>(blockSize_));
    resizeLine();
}

void Delay::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // While unconnected, nothing is written and neither write index nor ramp moves, so the line
    // still holds the earlier audio when processing resumes.
    if (connectionStatus_.inputsConnected[0] <= 0 || connectionStatus_.outputsConnected[0] <= 0) {
        Mute(outputs, n);
        return;
    }
    ProcessBlock(outputs[0], inputs[0], n);
}

void Delay::ProcessBlock(float* output, const float* input, uint32_t n) {
    // Pieces of at most the prepared block: the work buffer holds one block of delays.
    const uint32_t piece = GetPieceLength();
    for (uint32_t start = 0; start < n; start += piece) {
        const uint32_t count = std::min(piece, n - start);
        // Read takes the write index as the position of this piece's first sample, so the index
        // moves after it. The input piece is stored before output is written, so both may be the
        // same buffer.
        Write(input + start, count, 0);
        Read(output + start, count, ramp_, readMode_, allpassState_);
        AdvanceWriteIndex(count);
    }
}

void Delay::Write(const float* source, uint32_t n, uint32_t offset) {
    uint32_t at = (writeIndex_ + offset) & static_cast<uint32_t>(mask_);
    for (uint32_t i = 0; i < n; ++i) {
        buffer_[static_cast<size_t>(at) + 4] = source[i];
        at = (at + 1) & static_cast<uint32_t>(mask_);
    }
}

// Lets interpolate reach k - 1 to k + 2 without masking. With a size of 8 the samples sit at 4 to
// 11, so 12 and 13 repeat 4 and 5, and 3 repeats 11. Must run after Write, which does not update
// the copies.
void Delay::prepareWrapCopies(int32_t mode) {
    const size_t end = static_cast<size_t>(size_) + 4;
    buffer_[end] = buffer_[4];  // first sample just past the end
    const bool fourPoint = mode == lagrange3 || mode == hermite3 || mode == watte3 || mode == bspline3 ||
                           mode == parabolic;
    if (fourPoint) {
        buffer_[3] = buffer_[end - 1];  // last sample just before the start
        buffer_[end + 1] = buffer_[5];  // second sample two past the end
    }
}

// k must already be masked into the line. x is the distance from y0 towards y1, the next newer
// sample.
float Delay::interpolate(int32_t k, float x, int32_t mode, float& allpassState) const {
    const float y0 = sampleAt(k);
    switch (mode) {
    case linear:
        return y0 + (sampleAt(k + 1) - y0) * x;
    case allpass: {
        const float h = 1.0f - x;
        // Equals x / (2 - x), so 1/3 at x = 0.5. The 1e-20 terms keep the feedback of a silent
        // input near that size instead of letting it fade into slow denormal numbers.
        const float a = (1.0f - h) / (1.0f + h);
        const float out = y0 + a * (sampleAt(k + 1) + 1e-20f - allpassState) - 1e-20f;
        allpassState = out;
        return out;
    }
    case lagrange3: {
        const float ym = sampleAt(k - 1), y1 = sampleAt(k + 1), y2 = sampleAt(k + 2);
        const float wm = -x * (x - 1.0f) * (x - 2.0f) / 6.0f;
        const float w0 = (x + 1.0f) * (x - 1.0f) * (x - 2.0f) / 2.0f;
        const float w1 = -(x + 1.0f) * x * (x - 2.0f) / 2.0f;
        const float w2 = (x + 1.0f) * x * (x - 1.0f) / 6.0f;
        return wm * ym + w0 * y0 + w1 * y1 + w2 * y2;
    }
    case hermite3: {
        const float ym = sampleAt(k - 1), y1 = sampleAt(k + 1), y2 = sampleAt(k + 2);
        const float c1 = (y1 - ym) * 0.5f;
        const float c2 = ym - 2.5f * y0 + 2.0f * y1 - y2 * 0.5f;
        const float c3 = 1.5f * (y0 - y1) + (y2 - ym) * 0.5f;
        return y0 + x * (c1 + x * (c2 + x * c3));
    }
    case watte3: {
        const float ym = sampleAt(k - 1), y1 = sampleAt(k + 1), y2 = sampleAt(k + 2);
        const float s = ym + y2;
        return y0 + x * ((1.5f * y1 - (y0 + s) * 0.5f) + x * (s - y0 - y1) * 0.5f);
    }
    case bspline3: {
        const float ym = sampleAt(k - 1), y1 = sampleAt(k + 1), y2 = sampleAt(k + 2);
        const float s = ym + y1;
        // Unlike the modes above, this one smooths even at x = 0, giving ym / 6 + 2 * y0 / 3 + y1
        // / 6.
        const float c0 = s / 6.0f + 2.0f * y0 / 3.0f;
        const float c1 = (y1 - ym) * 0.5f;
        const float c2 = s * 0.5f - y0;
        const float c3 = (y0 - y1) * 0.5f + (y2 - ym) / 6.0f;
        return c0 + x * (c1 + x * (c2 + x * c3));
    }
    case parabolic: {
        const float ym = sampleAt(k - 1), y1 = sampleAt(k + 1), y2 = sampleAt(k + 2);
        const float xx = x * x;
        return (1.0f - x) * (1.0f - x) / 4.0f * ym + (0.5f - xx / 4.0f) * y0 + (0.25f + x / 2.0f - xx / 4.0f) * y1 +
               xx / 4.0f * y2;
    }
    default:
        return y0;
    }
}

namespace {
// The read position `writePosition - delay` as a whole sample index and a fraction in [0, 1].
// The delay's whole and fractional parts are split first (exactly), so the fraction does not
// depend on the write index: the output is the same whatever the block size and wherever the
// line has wrapped.
struct DelayPosition {
    int32_t base;
    float fraction;
};
DelayPosition readPosition(int32_t writePosition, float delay) {
    const float whole = std::floor(delay);
    const float part = delay - whole;  // exact
    const int32_t wholeSamples = static_cast<int32_t>(whole);
    // A whole delay lands on a stored sample, so linear mode returns it unchanged. Otherwise base
    // is the older neighbour: write position 100 and delay 10.25 give base 89 and fraction 0.75.
    if (part == 0.0f) return {writePosition - wholeSamples, 0.0f};
    return {writePosition - wholeSamples - 1, 1.0f - part};
}
}  // namespace

// Expects the piece to be written and the index not yet advanced. n may not exceed the work
// buffer, which takes the ramp's values. Ramp and filter state belong to the caller, so taps can
// share one line.
void Delay::Read(float* output, uint32_t n, Ramp& ramp, int32_t mode, float& allpassState) {
    prepareWrapCopies(mode);
    const bool rounds = mode == nearest || mode == nearestXfade;
    const bool interpolates = rounds || (mode >= linear && mode <= parabolic);
    const int32_t writeIndex = static_cast<int32_t>(writeIndex_);
    if (ramp.IsRunning()) {
        ramp.Fill(work_.data(), n);
        for (uint32_t i = 0; i < n; ++i) {
            const DelayPosition p = readPosition(writeIndex + static_cast<int32_t>(i), work_[i]);
            if (rounds || !interpolates) {
                output[i] = sampleAt((p.base + (p.fraction >= 0.5f ? 1 : 0)) & mask_);
                continue;
            }
            output[i] = interpolate(p.base & mask_, p.fraction, mode, allpassState);
        }
        return;
    }
    // Steady delay: one position for the block. An idle ramp's value is its target (a ramp that
    // ended inside the last block may still hold its last step, which depends on the block size).
    const DelayPosition p = readPosition(writeIndex, ramp.GetTarget());
    if (rounds || !interpolates) {
        // A delay of 10.4 gives fraction 0.6 from the sample 11 back, so it rounds to the one 10
        // back.
        const int32_t start = p.base + (rounds && p.fraction >= 0.5f ? 1 : 0);
        for (uint32_t j = 0; j < n; ++j) output[j] = sampleAt((start + static_cast<int32_t>(j)) & mask_);
        return;
    }
    for (uint32_t j = 0; j < n; ++j)
        output[j] = interpolate((p.base + static_cast<int32_t>(j)) & mask_, p.fraction, mode, allpassState);
}

// ---------------------------------------------------------------- multichannel lines

MultiDelay::MultiDelay(uint32_t numChannels, float maxDelayMs) : SignalProcessing(numChannels, numChannels) {
    ResizeOrThrow(lines_, numChannels);
    for (auto& line : lines_) line = std::make_unique<Delay>(maxDelayMs, linear);
}

MultiDelay::~MultiDelay() = default;

void MultiDelay::SetDelayTime(uint32_t channel, float milliseconds, bool immediate) {
    if (channel < lines_.size()) lines_[channel]->SetDelayTime(milliseconds, immediate);
}

void MultiDelay::SetReadMode(int32_t mode) {
    for (auto& line : lines_) line->SetReadMode(mode);
}

void MultiDelay::SetRampTime(float milliseconds) {
    for (auto& line : lines_) line->SetRampTime(milliseconds);
}

// The connection flags are checked here, not in the lines. An unconnected channel is still filled
// with zeros, so its output pointer must be valid.
void MultiDelay::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < numInputs_ && i < lines_.size(); ++i) {
        if (connectionStatus_.inputsConnected[i] <= 0 || connectionStatus_.outputsConnected[i] <= 0)
            std::fill(outputs[i], outputs[i] + n, 0.0f);
        else
            lines_[i]->ProcessBlock(outputs[i], inputs[i], n);
    }
}

void MultiDelay::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    for (auto& line : lines_) line->SetSamplerate(samplerate);
}

void MultiDelay::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    for (auto& line : lines_) line->SetBlockSize(blockSize);
}

void MultiDelay::Reset() {
    for (auto& line : lines_) line->Reset();
}

// ---------------------------------------------------------------- multi-tap reader

MultiTapOut::MultiTapOut(uint32_t numTaps, float maxDelayMs)
    : SignalProcessing(1, numTaps), line_(std::make_unique<Delay>(maxDelayMs, linear)) {
    // Taps start in nearest mode whatever the line was given; Process hands Read the tap's own
    // mode and the line's mode is not used.
    ResizeOrThrow(taps_, numTaps);
}

MultiTapOut::~MultiTapOut() = default;

void MultiTapOut::SetTapDelay(uint32_t tap, float milliseconds, bool immediate) {
    if (tap >= taps_.size()) return;
    Tap& t = taps_[tap];
    milliseconds = NonNegative(milliseconds);
    if (milliseconds > line_->GetMaxDelay()) line_->SetMaxDelay(milliseconds);
    milliseconds = std::min(milliseconds, line_->GetMaxDelay());
    t.ramp.SetTarget(milliseconds * 0.001f * t.samplerate, immediate ? 0.0f : t.rampTime);
}

float MultiTapOut::GetTapDelay(uint32_t tap) const {
    if (tap >= taps_.size()) return 0.0f;
    return taps_[tap].ramp.GetTarget() * 1000.0f / taps_[tap].samplerate;
}

void MultiTapOut::GetTapDelays(float* milliseconds) const {
    for (uint32_t i = 0; i < taps_.size(); ++i) milliseconds[i] = GetTapDelay(i);
}

void MultiTapOut::SetReadMode(int32_t mode) {
    line_->SetReadMode(mode);
    for (Tap& tap : taps_) tap.readMode = mode;
}

void MultiTapOut::retune(Tap& tap, float rate) {
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    // Uses the tap's old rate, so 4 ms at 44100, 176.4 samples, becomes 192 at 48000.
    const float ms = NonNegative(tap.ramp.GetTarget() * 1000.0f / tap.samplerate);
    tap.samplerate = rate;
    tap.ramp.SetSamplerate(rate);
    if (ms > line_->GetMaxDelay()) line_->SetMaxDelay(ms);
    tap.ramp.SetTarget(std::min(ms, line_->GetMaxDelay()) * 0.001f * rate, tap.rampTime);
}

void MultiTapOut::SetNumTaps(uint32_t count) {
    const size_t old = taps_.size();
    ResizeOrThrow(taps_, count);
    for (size_t i = old; i < taps_.size(); ++i) {
        // A new tap starts at the default 44100 and must be brought to the running rate; mode and
        // ramp time follow tap 0 if there was one.
        retune(taps_[i], samplerate_);
        if (old > 0) {
            taps_[i].readMode = taps_[0].readMode;
            taps_[i].rampTime = taps_[0].rampTime;
        }
    }
    SetNumOutputs(count);
}

void MultiTapOut::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (!IsInputActive(0)) {
        Mute(outputs, n);
        return;
    }
    const uint32_t piece = line_->GetPieceLength();
    for (uint32_t start = 0; start < n; start += piece) {
        const uint32_t count = std::min(piece, n - start);
        line_->Write(inputs[0] + start, count, 0);
        for (uint32_t j = 0; j < taps_.size() && j < numOutputs_; ++j) {
            // A skipped tap's output stays untouched and its ramp stands still, while the others
            // read the same written piece.
            if (connectionStatus_.outputsConnected[j] <= 0) continue;
            Tap& tap = taps_[j];
            line_->Read(outputs[j] + start, count, tap.ramp, tap.readMode, tap.allpassState);
        }
        line_->AdvanceWriteIndex(count);
    }
}

void MultiTapOut::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    // The line goes first because retune caps the tap delays by the line's maximum, which the new
    // rate can lower.
    line_->SetSamplerate(samplerate);
    for (Tap& tap : taps_) retune(tap, samplerate);
}

void MultiTapOut::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    line_->SetBlockSize(blockSize);
}

void MultiTapOut::Reset() {
    line_->Reset();
    for (Tap& tap : taps_) tap.allpassState = 0.0f;
}

String MultiTapOut::GetOutputDescription(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= taps_.size()) return String("dumpout");
    return String("tap out #") + (index + 1);
}

}  // namespace zorvodsp
}  // namespace legacy
