/*
 * Mixes n channels into each other without changing their total energy, then reorders them. The
 * constructor picks the mixing by channel count: a Hadamard transform for powers of two, three
 * transforms of four for 12 channels, a Householder reflection for the rest. Process works on a
 * private copy of the input, so outputs and inputs may be the same buffers.
 */
#include "reverb/VortaShuffle.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

// Entry i names the source channel of output i, and each channel appears once, so no energy is
// lost or doubled. Counts without a table rotate by one: n = 5 gives 1, 2, 3, 4, 0.
void GetPermutationForChannels(std::vector<int>& permutation, unsigned n) {
    static const int k4[] = {1, 2, 3, 0};
    static const int k6[] = {1, 2, 3, 5, 4, 0};
    static const int k8[] = {6, 1, 2, 3, 5, 4, 7, 0};
    static const int k12[] = {11, 10, 0, 4, 3, 7, 9, 8, 6, 2, 1, 5};
    static const int k16[] = {11, 15, 12, 10, 0, 4, 13, 3, 7, 9, 14, 8, 6, 2, 1, 5};
    zorvodsp::ResizeOrThrow(permutation, n);
    const int* table = n == 4 ? k4 : n == 6 ? k6 : n == 8 ? k8 : n == 12 ? k12 : n == 16 ? k16 : nullptr;
    for (unsigned i = 0; i < n; ++i) permutation[i] = table != nullptr ? table[i] : static_cast<int>((i + 1) % n);
}

// Subtracts 2 / n times the sum of all channels from each channel, in place; scratch needs room
// for frames floats. For n = 3 the input 1, 0, 0 becomes 1/3, -2/3, -2/3, whose energy is again 1.
void ApplyHouseholder(float* const* channels, float* scratch, uint32_t frames, uint32_t n) {
    if (n == 0) return;
    std::fill(scratch, scratch + frames, 0.0f);
    for (uint32_t c = 0; c < n; ++c) {
        for (uint32_t k = 0; k < frames; ++k) scratch[k] += channels[c][k];
    }
    // 2 / n as the float nearest to it but not above: the float nearest to it is above for every
    // n of this mode, and the reflection then gives the mean of the channels back 1 + 2^-24 n
    // times larger or so each pass, so that a lossless network (infinite) would grow for ever.
    float magnitude = 2.0f / static_cast<float>(n);
    if (static_cast<double>(magnitude) * n > 2.0) magnitude = std::nextafter(magnitude, 0.0f);
    const float factor = -magnitude;
    for (uint32_t k = 0; k < frames; ++k) scratch[k] *= factor;
    for (uint32_t c = 0; c < n; ++c) {
        for (uint32_t k = 0; k < frames; ++k) channels[c][k] += scratch[k];
    }
}

namespace {
bool ShuffleIsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
}  // namespace

// In the Householder mode the transform goes unused and gets size 1.
Shuffle::Shuffle(int n)
    : zorvodsp::SignalProcessing(static_cast<uint32_t>(std::max(n, 0)), static_cast<uint32_t>(std::max(n, 0))),
      n_(std::max(n, 0)),
      transform_(n == 12 ? 4 : (ShuffleIsPowerOfTwo(n) ? n : 1), zorvodsp::FastHadamardTransform::NaturalOrdering, 0) {
    mode_ = n_ == 12 ? kHadamardBlocks : (ShuffleIsPowerOfTwo(n_) ? kHadamard : kHouseholder);
    zorvodsp::ResizeOrThrow(work_, static_cast<size_t>(n_));
    reserve(512);
    GetPermutationForChannels(permutation_, static_cast<unsigned>(n_));
}

Shuffle::~Shuffle() = default;

// Capacity never shrinks. Growing may move the storage and changes the spacing of the channels, so
// the work pointers are set anew: at 512 frames channel 3 starts at 1536.
void Shuffle::reserve(uint32_t frames) {
    if (frames <= capacity_) return;
    zorvodsp::ResizeOrThrow(storage_, static_cast<size_t>(n_) * frames);
    zorvodsp::ResizeOrThrow(scratch_, frames);
    capacity_ = frames;
    for (int c = 0; c < n_; ++c) work_[static_cast<size_t>(c)] = storage_.data() + static_cast<size_t>(c) * frames;
}

void Shuffle::SetBlockSize(int blockSize) {
    zorvodsp::SignalProcessing::SetBlockSize(blockSize);
    reserve(static_cast<uint32_t>(std::max(blockSize, 1)));
}

void Shuffle::Process(float* const* outputs, const float* const* inputs, uint32_t count) {
    // A block longer than the capacity allocates here, so SetBlockSize should be given the longest
    // block beforehand.
    if (count > capacity_) reserve(count);
    const uint32_t n = static_cast<uint32_t>(n_);
    for (uint32_t c = 0; c < n; ++c) std::copy(inputs[c], inputs[c] + count, work_[c]);
    float gain = 1.0f;
    if (mode_ == kHadamard) {
        transform_.Process(work_.data(), n_, static_cast<int>(count));
        // Each output is a signed sum of n channels, which multiplies the energy by n; for n = 8
        // the gain is about 0.354.
        gain = 1.0f / std::sqrt(static_cast<float>(n));
    } else if (mode_ == kHadamardBlocks) {
        // The blocks of four do not mix with each other here; only the permutation below carries
        // signal between them. The gain of 0.5 is 1 / sqrt(4).
        for (uint32_t block = 0; block < 3; ++block) transform_.Process(work_.data() + 4 * block, 4, static_cast<int>(count));
        gain = 0.5f;
    } else {
        ApplyHouseholder(work_.data(), scratch_.data(), count, n);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const float* mixed = work_[permutationOn_ ? static_cast<uint32_t>(permutation_[i]) : i];
        for (uint32_t k = 0; k < count; ++k) outputs[i][k] = gain * mixed[k];
    }
}

}  // namespace Vorta
}  // namespace legacy
