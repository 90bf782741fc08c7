/*
 * Holds multichannel float audio as a table of channel pointers plus a frame count. The pointers
 * lead either into one malloc block owned by the buffer, with the channels one after another, or
 * into memory the caller owns. Gain, mix, copy and fill methods go through the table and hand the
 * sample loops to vector kernels, so they work alike for both kinds. Whole-buffer methods loop
 * over the single-channel ones. Channel indexes, offsets and counts are taken as given, so callers
 * must keep them in range.
 */
#include "utils/ZorvoDspAudioBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "math/ZorvoDspExceptions.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "math/ZorvoDspVectorKernels.h"

namespace legacy {
namespace zorvodsp {

namespace {
// Both constructors reserve at least this many slots, so a buffer made for 2 channels can later be
// pointed at 16 without the table growing.
constexpr uint32_t kInitialChannelSlots = 16;

// The table only grows. Slots past numChannels_ may hold old pointers, so loops must stop at
// numChannels_ and not at the table's size.
void GrowTo(std::vector<float*>& pointers, uint32_t count) {
    if (pointers.size() < count) ResizeOrThrow(pointers, count);
}
}  // namespace

AudioBuffer::AudioBuffer(uint32_t numChannels, uint32_t numFrames, bool allocate)
    : numChannels_(numChannels), numFrames_(numFrames), ownsMemory_(allocate) {
    ResizeOrThrow(channels_, std::max(numChannels, kInitialChannelSlots));
    if (!allocate) return;
    // Widening before the product matters: 65536 * 65536 would wrap to 0 in 32 bits.
    const size_t total = size_t(numChannels) * numFrames;
    // malloc(0) may return null, which would look like a failure, so at least one float is
    // requested. The samples start out uninitialised.
    samples_ = static_cast<float*>(std::malloc(std::max<size_t>(total, 1) * sizeof(float)));
    if (samples_ == nullptr)
        throw Exception(String("memory allocation failed"), __FILE__, __LINE__, true, false);
    for (uint32_t i = 0; i < numChannels; ++i) channels_[i] = samples_ + size_t(i) * numFrames;
}

// Makes a view: only pointers are stored, so the caller's channels must outlive it. The offset
// shifts each channel's start; with offset 64, frame 0 is the caller's sample 64, and each channel
// needs offset + numFrames samples.
AudioBuffer::AudioBuffer(float* const* channels, uint32_t numChannels, uint32_t numFrames, uint32_t offset)
    : numChannels_(numChannels), numFrames_(numFrames), ownsMemory_(false) {
    ResizeOrThrow(channels_, std::max(numChannels, kInitialChannelSlots));
    for (uint32_t i = 0; i < numChannels; ++i) channels_[i] = channels[i] + offset;
}

AudioBuffer::~AudioBuffer() {
    std::free(samples_);  // only ever set by this buffer's own allocations
}

void AudioBuffer::SetChannelPointers(float* const* channels, uint32_t numChannels, uint32_t numFrames,
                                     uint32_t offset) {
    GrowTo(channels_, numChannels);
    numChannels_ = numChannels;
    numFrames_ = numFrames;
    for (uint32_t i = 0; i < numChannels; ++i) channels_[i] = channels[i] + offset;
}

void AudioBuffer::Resize(uint32_t numChannels, uint32_t numFrames) {
    // An owning buffer of the same size keeps its samples and its channel order. A buffer built as
    // a view goes on even at the same size and gets a block of its own.
    if (numChannels == numChannels_ && numFrames == numFrames_ && ownsMemory_) return;
    try {
        // The table grows before the block is touched, so a throw here leaves the samples and
        // counts as they were. The handlers let the library's Exception through and wrap
        // everything else.
        GrowTo(channels_, numChannels);
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& failure) {
        throw Exception(failure, __FILE__, __LINE__, true, false);
    } catch (...) {
        throw UnknownException(__FILE__, __LINE__, true, false);
    }
    const size_t total = size_t(numChannels) * numFrames;
    // Never realloc to 0 bytes (implementation-defined); a failure keeps the old block and counts.
    float* grown = static_cast<float*>(std::realloc(samples_, std::max<size_t>(total, 1) * sizeof(float)));
    if (grown == nullptr) {
        std::string message = "memory re-allocation failed (numChannels = " + std::to_string(numChannels) +
                              ", numSamples = " + std::to_string(numFrames) + ")";
        throw Exception(String(message.c_str()), __FILE__, __LINE__, true, false);
    }
    samples_ = grown;
    numChannels_ = numChannels;
    numFrames_ = numFrames;
    // The block may have moved and the channel stride may differ, so every pointer is rebuilt.
    // Samples do not follow their channel: going from 4 to 6 frames, channel 1 starts at sample 6
    // instead of 4, so callers should treat the contents as lost.
    for (uint32_t i = 0; i < numChannels; ++i) channels_[i] = samples_ + size_t(i) * numFrames;
}

// Note the order: frames come before channels here, but after them in Resize. Channel c of frame f
// is read at f * numChannels + c, so with 2 channels, frame 3 of channel 1 is element 7.
void AudioBuffer::SetFromInterleaved(const double* data, uint32_t numFrames, uint32_t numChannels) {
    Resize(numChannels, numFrames);
    for (uint32_t c = 0; c < numChannels; ++c)
        for (uint32_t f = 0; f < numFrames; ++f)
            channels_[c][f] = static_cast<float>(data[size_t(f) * numChannels + c]);
}

void AudioBuffer::SetFromInterleaved(const float* data, uint32_t numFrames, uint32_t numChannels) {
    Resize(numChannels, numFrames);
    for (uint32_t c = 0; c < numChannels; ++c)
        for (uint32_t f = 0; f < numFrames; ++f) channels_[c][f] = data[size_t(f) * numChannels + c];
}

void AudioBuffer::NegateChannel(uint32_t channel) { VectorNegate(channels_[channel], numFrames_); }

void AudioBuffer::Negate() {
    for (uint32_t c = 0; c < numChannels_; ++c) NegateChannel(c);
}

void AudioBuffer::ApplyGainToChannel(uint32_t channel, float gain) {
    VectorScale(channels_[channel], gain, numFrames_);
}

void AudioBuffer::ApplyGain(float gain) {
    for (uint32_t c = 0; c < numChannels_; ++c) ApplyGainToChannel(c, gain);
}

void AudioBuffer::ApplyGainRampToChannel(uint32_t channel, float startGain, float endGain) {
    // Equal gains need no ramp and take the constant-gain path.
    if (startGain == endGain)
        ApplyGainToChannel(channel, startGain);
    else
        VectorScaleWithGainRamp(channels_[channel], startGain, endGain, numFrames_);
}

void AudioBuffer::ApplyGainRamp(float startGain, float endGain) {
    for (uint32_t c = 0; c < numChannels_; ++c) ApplyGainRampToChannel(c, startGain, endGain);
}

void AudioBuffer::Clear() {
    for (uint32_t c = 0; c < numChannels_; ++c) VectorFill(channels_[c], 0.0f, numFrames_);
}

// Mixes onto what the channel already holds, while WriteChannel replaces it. offset + count must
// not exceed the frame count.
void AudioBuffer::AddToChannel(uint32_t channel, uint32_t offset, const float* source, uint32_t count,
                               float gain) {
    VectorAddScaled(channels_[channel] + offset, source, gain, count);
}

// The frames left on both sides: writing at 500 of 512 from the start of a 64-frame source gives
// min(12, 64) = 12. Neither offset may exceed its buffer's frame count, because the unsigned
// difference would wrap to a huge number.
uint32_t AudioBuffer::copyCount(uint32_t dstOffset, const AudioBuffer& source, uint32_t srcOffset) const {
    return std::min(numFrames_ - dstOffset, source.numFrames_ - srcOffset);
}

void AudioBuffer::AddChannelFrom(uint32_t dstChannel, uint32_t dstOffset, const AudioBuffer& source,
                                 uint32_t srcChannel, uint32_t srcOffset, float gain) {
    AddToChannel(dstChannel, dstOffset, source.channels_[srcChannel] + srcOffset,
                 copyCount(dstOffset, source, srcOffset), gain);
}

// The loop runs over this buffer's channels, so the source needs at least as many.
void AudioBuffer::AddFrom(const AudioBuffer& source, float gain) {
    for (uint32_t c = 0; c < numChannels_; ++c) AddChannelFrom(c, 0, source, c, 0, gain);
}

void AudioBuffer::WriteChannel(uint32_t channel, uint32_t offset, const float* source, uint32_t count,
                               float gain) {
    VectorCopyScaled(channels_[channel] + offset, source, gain, count);
}

void AudioBuffer::CopyChannelFrom(uint32_t dstChannel, uint32_t dstOffset, const AudioBuffer& source,
                                  uint32_t srcChannel, uint32_t srcOffset, float gain) {
    const uint32_t count = dstOffset == numFrames_ ? 0 : copyCount(dstOffset, source, srcOffset);
    WriteChannel(dstChannel, dstOffset, source.channels_[srcChannel] + srcOffset, count, gain);
}

// Only the frames both buffers have are written. Copying 256 frames into a buffer of 512 leaves
// frames 256 to 511 as they were.
void AudioBuffer::CopyFrom(const AudioBuffer& source, float gain) {
    for (uint32_t c = 0; c < numChannels_; ++c) CopyChannelFrom(c, 0, source, c, 0, gain);
}

void AudioBuffer::AddChannelFromRamped(uint32_t dstChannel, uint32_t dstOffset, const AudioBuffer& source,
                                       uint32_t srcChannel, uint32_t srcOffset, float startGain, float endGain) {
    if (startGain == endGain) {
        AddChannelFrom(dstChannel, dstOffset, source, srcChannel, srcOffset, startGain);
        return;
    }
    VectorAddWithGainRamp(channels_[dstChannel] + dstOffset, source.channels_[srcChannel] + srcOffset, startGain,
                          endGain, copyCount(dstOffset, source, srcOffset));
}

void AudioBuffer::CopyChannelFromRamped(uint32_t dstChannel, uint32_t dstOffset, const AudioBuffer& source,
                                        uint32_t srcChannel, uint32_t srcOffset, float startGain, float endGain) {
    if (startGain == endGain) {
        CopyChannelFrom(dstChannel, dstOffset, source, srcChannel, srcOffset, startGain);
        return;
    }
    VectorCopyWithGainRamp(channels_[dstChannel] + dstOffset, source.channels_[srcChannel] + srcOffset, startGain,
                           endGain, copyCount(dstOffset, source, srcOffset));
}

// New channel i becomes old channel order[i]; only pointers move, not samples. The old table is
// copied first because {1, 0} done in place would read slot 0 after it was overwritten. Each entry
// must be below numChannels_, and a repeated entry makes two channels share the same samples.
void AudioBuffer::ReorderChannels(const uint32_t* order) {
    ResizeOrThrow(scratch_, numChannels_);
    std::copy(channels_.begin(), channels_.begin() + numChannels_, scratch_.begin());
    for (uint32_t i = 0; i < numChannels_; ++i) channels_[i] = scratch_[order[i]];
}

// Extra source channels wrap around and are mixed in: folding 5 into 2 copies 0 and 1, then adds 2
// and 4 to channel 0 and 3 to channel 1. The copies come first in the loop, so old contents are
// replaced before anything is added. With fewer source channels, the remaining destination
// channels stay untouched.
void AudioBuffer::FoldFrom(const AudioBuffer& source, float gain) {
    if (numChannels_ == 0) return;
    for (uint32_t i = 0; i < source.numChannels_; ++i) {
        if (i < numChannels_)
            CopyChannelFrom(i, 0, source, i, 0, gain);
        else
            AddChannelFrom(i % numChannels_, 0, source, i, 0, gain);
    }
}

void AudioBuffer::Fill(float value) {
    for (uint32_t c = 0; c < numChannels_; ++c) FillChannel(c, value);
}

void AudioBuffer::FillChannel(uint32_t channel, float value) { VectorFill(channels_[channel], value, numFrames_); }

void AudioBuffer::FillChannelLinear(uint32_t channel, float start, float end) {
    VectorFillLinear(channels_[channel], start, end, numFrames_);
}

void AudioBuffer::FillChannelWithNoise(uint32_t channel, float amplitude) {
    VectorFillNoise(channels_[channel], numFrames_, -amplitude, amplitude);
}

void AudioBuffer::FillWithNoise(float amplitude) {
    for (uint32_t c = 0; c < numChannels_; ++c) FillChannelWithNoise(c, amplitude);
}

void AudioBuffer::SetImpulses() {
    for (uint32_t c = 0; c < numChannels_; ++c) SetChannelImpulse(c);
}

void AudioBuffer::SetChannelImpulse(uint32_t channel) {
    VectorFill(channels_[channel], 0.0f, numFrames_);
    // A buffer with zero frames has no first sample to set.
    if (numFrames_ > 0) channels_[channel][0] = 1.0f;
}

AudioBufferReference::AudioBufferReference() : AudioBuffer(0, 0, false) {}
AudioBufferReference::~AudioBufferReference() = default;

// Changes only the table and the counts and allocates no samples. The caller must supply channel
// pointers with at least numFrames samples behind them.
void AudioBufferReference::Resize(uint32_t numChannels, uint32_t numFrames) {
    GrowTo(channels_, numChannels);
    numChannels_ = numChannels;
    numFrames_ = numFrames;
}

void CopyBufferScaled(AudioBuffer& destination, const AudioBuffer& source, float gain) {
    const uint32_t a = source.GetNumChannels();
    const uint32_t b = destination.GetNumChannels();
    // Both counts are divisors below, and a remainder by zero is undefined.
    if (a == 0 || b == 0) return;
    const uint32_t count = std::max(a, b);
    const uint32_t common = std::min(a, b);
    for (uint32_t i = 0; i < count; ++i) {
        if (i < common)
            destination.CopyChannelFrom(i % b, 0, source, i % a, 0, gain);
        else
            destination.AddChannelFrom(i % b, 0, source, i % a, 0, gain);
    }
}

}  // namespace zorvodsp
}  // namespace legacy
