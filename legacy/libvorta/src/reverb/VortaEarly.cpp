/*
 * Builds early reflections in two stages and computes gains for them. Early feeds one or two
 * inputs into multi-tap delay lines, one output per tap; Cluster mixes n channels through a
 * shuffle stage and then delays each one separately. ComputeEarlyGains is independent of both: it
 * fills a vector with signed tap gains from a shape and a time span. Both processors size their
 * scratch buffers in SetBlockSize, so that call belongs before processing.
 */
#include "reverb/VortaEarly.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspRandom.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "reverb/VortaDelayDistribution.h"

namespace legacy {
namespace Vorta {

namespace {
// One fixed sign per tap; the table length is why ComputeEarlyGains caps n at 64.
const float kEarlySigns[64] = {-1, 1,  1,  -1, -1, -1, 1,  1,  -1, -1, 1,  1, 1, -1, -1, 1, -1, -1, -1, 1, 1, 1,
                               -1, -1, -1, -1, -1, 1,  1,  1,  1,  1,  1,  1, 1, -1, -1, -1, -1, -1, 1,  1, -1, -1,
                               1,  -1, -1, -1, -1, 1,  1,  -1, 1,  1,  -1, 1, -1, -1, -1, 1, 1,  1,  1,  1};

zorvodsp::String NumberedText(const char* prefix, int number) {
    return zorvodsp::String(prefix) + zorvodsp::String(number);
}
}  // namespace

// Any input count other than 2 gives a single line carrying all taps; with 2, each line carries
// half. The lines have to exist before SetNumTaps and SetSamplerate run, as both dereference them.
Early::Early(int numTaps, int numInputs, float samplerate)
    : zorvodsp::SignalProcessing(static_cast<uint32_t>(std::max(numInputs, 1)), static_cast<uint32_t>(std::max(numTaps, 0))),
      numInputs_(numInputs == 2 ? 2 : 1),
      left_(1, 512, true),
      right_(1, 512, true) {
    const uint32_t perLine = static_cast<uint32_t>(numInputs_ == 2 ? std::max(numTaps, 0) / 2 : std::max(numTaps, 0));
    first_ = std::make_unique<zorvodsp::MultiTapOut>(perLine, kMaxTapDelay);
    if (numInputs_ == 2) second_ = std::make_unique<zorvodsp::MultiTapOut>(perLine, kMaxTapDelay);
    SetNumTaps(numTaps);
    Early::SetSamplerate(samplerate);
    DelayDistribution initial(static_cast<unsigned>(std::max(numTaps, 0)), 20.0f, 40.0f);
    const float* delays = initial.SetRange(22.22f, 39.71f, 0.5f);
    first_->SetReadMode(zorvodsp::nearest);
    if (second_) second_->SetReadMode(zorvodsp::nearest);
    // delays points into the local distribution, so the values must be handed over before the
    // constructor returns.
    SetTapDelays(delays, true);
}

Early::~Early() = default;

void Early::SetNumTaps(int numTaps) {
    const int old = numTaps_;
    numTaps_ = std::max(numTaps, 0);
    SetNumOutputs(static_cast<uint32_t>(numTaps_));
    if (numInputs_ == 2) {
        first_->SetNumTaps(static_cast<uint32_t>(numTaps_ / 2));
        second_->SetNumTaps(static_cast<uint32_t>(numTaps_ / 2));
        const uint32_t frames = static_cast<uint32_t>(std::max(blockSize_, 1));
        left_.Resize(static_cast<uint32_t>(numTaps_ / 2), frames);
        right_.Resize(static_cast<uint32_t>(numTaps_ / 2), frames);
    } else {
        first_->SetNumTaps(static_cast<uint32_t>(numTaps_));
    }
    // Only added taps get a default delay; existing ones keep theirs. Growing from 4 to 8 taps
    // puts taps 4 to 7 at about 31.4, 34.3, 37.1 and 40 ms. Growing from zero sets nothing here,
    // so the caller must supply delays, as the constructor does.
    for (int i = old; i < numTaps_ && old > 0; ++i) {
        SetTapDelay(i, 20.0f + 20.0f * static_cast<float>(i) / static_cast<float>(std::max(numTaps_ - 1, 1)), false);
    }
}

void Early::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (numInputs_ == 1) {
        first_->Process(outputs, inputs, n);
        return;
    }
    // Each line writes its taps to consecutive channels, while the outputs alternate left and
    // right, so the result goes through scratch buffers. They are not grown here: n must stay
    // within the size given to SetBlockSize.
    first_->Process(left_.GetChannels(), inputs, n);
    second_->Process(right_.GetChannels(), inputs + 1, n);
    for (int k = 0; k < numTaps_ / 2; ++k) {
        std::copy(left_.GetChannel(static_cast<uint32_t>(k)), left_.GetChannel(static_cast<uint32_t>(k)) + n, outputs[2 * k]);
        std::copy(right_.GetChannel(static_cast<uint32_t>(k)), right_.GetChannel(static_cast<uint32_t>(k)) + n,
                  outputs[2 * k + 1]);
    }
}

void Early::SetSamplerate(float samplerate) {
    zorvodsp::SignalProcessing::SetSamplerate(samplerate);
    first_->SetSamplerate(samplerate);
    if (second_) second_->SetSamplerate(samplerate);
}

void Early::SetBlockSize(int blockSize) {
    zorvodsp::SignalProcessing::SetBlockSize(blockSize);
    first_->SetBlockSize(blockSize);
    if (numInputs_ == 2) {
        const uint32_t frames = static_cast<uint32_t>(std::max(blockSize, 1));
        left_.Resize(static_cast<uint32_t>(numTaps_ / 2), frames);
        right_.Resize(static_cast<uint32_t>(numTaps_ / 2), frames);
        second_->SetBlockSize(blockSize);
    }
}

void Early::Reset() {
    first_->Reset();
    if (second_) second_->Reset();
}

zorvodsp::String Early::GetInputDescription(int index) const {
    if (numInputs_ == 1) return index == 0 ? NumberedText("input #", 1) : zorvodsp::String();
    if (index == 0) return NumberedText("input (left) #", 1);
    if (index == 1) return NumberedText("input (right) #", 2);
    return zorvodsp::String();
}

zorvodsp::String Early::GetOutputDescription(int index) const {
    if (index >= 0 && index < numTaps_) return NumberedText("tap #", index + 1);
    return "dumpout";
}

void Early::SetTapDelays(const float* delaysMs, bool immediate) {
    for (int i = 0; i < numTaps_; ++i) SetTapDelay(i, delaysMs[i], immediate);
}

// With two inputs, even taps live on the left line and odd ones on the right, at half the index:
// tap 5 is tap 2 of second_. Process, GetTapDelays and GetTapSpan use the same mapping, so change
// them together.
void Early::SetTapDelay(int index, float milliseconds, bool immediate) {
    const float ms = zorvodsp::Clip(milliseconds, 0.0f, kMaxTapDelay);
    if (numInputs_ == 1) {
        first_->SetTapDelay(static_cast<uint32_t>(index), ms, immediate);
    } else if (index % 2 == 0) {
        first_->SetTapDelay(static_cast<uint32_t>(index / 2), ms, immediate);
    } else {
        second_->SetTapDelay(static_cast<uint32_t>(index / 2), ms, immediate);
    }
}

void Early::GetTapDelays(float* out) const {
    for (int i = 0; i < numTaps_; ++i) {
        const zorvodsp::MultiTapOut& line = numInputs_ == 1 || i % 2 == 0 ? *first_ : *second_;
        const uint32_t tap = static_cast<uint32_t>(numInputs_ == 1 ? i : i / 2);
        out[i] = line.GetTapDelay(tap);
    }
}

// Starts both extremes from tap 0, so a single tap gives a span of 0 rather than its own delay.
float Early::GetTapSpan() const {
    if (numTaps_ == 0) return 0.0f;
    float shortest = 0.0f, longest = 0.0f;
    for (int i = 0; i < numTaps_; ++i) {
        const zorvodsp::MultiTapOut& line = numInputs_ == 1 || i % 2 == 0 ? *first_ : *second_;
        const float d = line.GetTapDelay(static_cast<uint32_t>(numInputs_ == 1 ? i : i / 2));
        shortest = i == 0 ? d : std::min(shortest, d);
        longest = i == 0 ? d : std::max(longest, d);
    }
    return std::fabs(longest - shortest);
}

Cluster::Cluster(int n, float samplerate)
    : zorvodsp::SignalProcessing(static_cast<uint32_t>(std::max(n, 0)), static_cast<uint32_t>(std::max(n, 0))),
      n_(std::max(n, 0)),
      delays_(std::make_unique<zorvodsp::MultiDelay>(static_cast<uint32_t>(n_), kMaxDelay)),
      shuffle_(n_),
      work_(static_cast<uint32_t>(n_), 512, true) {
    Prepare(samplerate, static_cast<uint32_t>(blockSize_), true);
    delays_->SetReadMode(zorvodsp::nearest);
    delays_->SetRampTime(50.0f);
    for (int i = 0; i < n_; ++i) {
        // Spaces the delays evenly from 20 to 80 ms, so four channels get 20, 40, 60 and 80. The
        // max keeps a single channel from dividing by zero and leaves it at 20 ms.
        const float ms = 20.0f + 60.0f * static_cast<float>(i) / static_cast<float>(std::max(n_ - 1, 1));
        delays_->SetDelayTime(static_cast<uint32_t>(i), ms, true);
    }
}

Cluster::~Cluster() = default;

void Cluster::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // Covers blocks larger than the announced size. Calling SetBlockSize with the largest block
    // beforehand keeps this resize out of the processing call.
    if (n > work_.GetNumFrames()) work_.Resize(static_cast<uint32_t>(n_), n);
    shuffle_.Process(work_.GetChannels(), inputs, n);
    delays_->Process(outputs, work_.GetChannels(), n);
}

void Cluster::SetSamplerate(float samplerate) {
    zorvodsp::SignalProcessing::SetSamplerate(samplerate);
    delays_->SetSamplerate(samplerate);
    shuffle_.SetSamplerate(samplerate);
}

void Cluster::SetBlockSize(int blockSize) {
    zorvodsp::SignalProcessing::SetBlockSize(blockSize);
    delays_->SetBlockSize(blockSize);
    shuffle_.SetBlockSize(blockSize);
    work_.Resize(static_cast<uint32_t>(n_), static_cast<uint32_t>(std::max(blockSize, 1)));
}

void Cluster::Reset() {
    delays_->Reset();
    work_.Clear();
}

zorvodsp::String Cluster::GetInputDescription(int index) const {
    return index >= 0 && index < n_ ? NumberedText("in tap #", index + 1) : zorvodsp::String();
}

zorvodsp::String Cluster::GetOutputDescription(int index) const {
    return index >= 0 && index < n_ ? NumberedText("out tap #", index + 1) : zorvodsp::String("dumpout");
}

void Cluster::SetDelays(const float* delaysMs, bool immediate) {
    for (int i = 0; i < n_; ++i) {
        delays_->SetDelayTime(static_cast<uint32_t>(i), zorvodsp::Clip(delaysMs[i], 0.0f, kMaxDelay), immediate);
    }
}

// Weights the taps by shape, scales and signs them, and for more than 8 taps adds jitter and thins
// the inner taps of each group. Only the first n entries are written; a longer vector keeps its
// tail. Because of the jitter, equal arguments can give different gains above 8 taps.
void ComputeEarlyGains(std::vector<float>& gains, unsigned n, float shape, float spanMs, bool normalise) {
    n = std::min(n, 64u);
    if (gains.size() < n) zorvodsp::ResizeOrThrow(gains, n);
    if (n == 0) return;
    const float s = zorvodsp::Clip(shape, 0.0f, 1.0f);
    const float count = static_cast<float>(n);
    float sum = 0.0f;
    for (unsigned i = 0; i < n; ++i) {
        const float falling = static_cast<float>(n - i) / count;
        const float rising = static_cast<float>(i + 1) / count;
        double w;
        // The four ranges join without a jump: shape 0 leaves practically only the first tap, 0.25
        // is a linear fall, 0.5 is flat, 0.75 is a linear rise and 1 leaves practically only the
        // last tap. At 0.125 the exponent is 2, so four taps weigh 1, 0.5625, 0.25 and 0.0625.
        if (s <= 0.25f) {
            const float x = zorvodsp::Clip(4.0f * s, 1e-6f, 1.0f);
            w = std::pow(static_cast<double>(falling), static_cast<double>(1.0f / x));
        } else if (s <= 0.5f) {
            w = std::pow(static_cast<double>(falling), static_cast<double>(1.0f - 4.0f * (s - 0.25f)));
        } else if (s <= 0.75f) {
            w = std::pow(static_cast<double>(rising), static_cast<double>(4.0f * (s - 0.5f)));
        } else {
            // Stopping just short of 1 keeps the divisor below above zero; the exponent then peaks
            // at about a million.
            const float x = zorvodsp::Clip(4.0f * (s - 0.75f), 0.0f, 0.999999f);
            w = std::pow(static_cast<double>(rising), static_cast<double>(1.0f / (1.0f - x)));
        }
        gains[i] = static_cast<float>(w);
        sum += gains[i];
    }
    // Makes the magnitudes average 1. The weights 1, 0.5625, 0.25 and 0.0625 sum to 1.875, so the
    // scale is 4 / 1.875, about 2.13.
    const float scale = sum > 0.0f ? count / sum : 0.0f;
    for (unsigned i = 0; i < n; ++i) gains[i] = kEarlySigns[i] * gains[i] * scale;
    // Small sets end here, so spanMs and normalise have no effect on them.
    if (n <= 8) return;
    for (unsigned i = 0; i < n; ++i) {
        // For Random() between 0 and 32767 the factor runs from 0.95 to just under 1.05.
        gains[i] *= 0.95f + 0.1f * static_cast<float>(zorvodsp::Random()) / 32768.0f;
    }
    // Short spans weaken the inner taps most: g is 0.1 up to 20 ms, 0.55 at 40 ms and 1 from 60
    // ms.
    float g = spanMs < 20.0f ? 0.1f : 0.1f + 0.9f * (std::min(spanMs, 60.0f) - 20.0f) / 40.0f;
    g = zorvodsp::Clip(g, 0.1f, 1.0f);
    // At least 2 here, since n is above 8, so the modulo is valid. With n = 16, k is 4 and taps 0,
    // 3, 4, 7, 8, 11, 12 and 15 keep their gain. With n from 9 to 11, k is 2 and each tap is an
    // edge, so g changes nothing.
    const unsigned k = n / 4;
    float factors = 0.0f;
    for (unsigned i = 0; i < n; ++i) {
        const bool edge = i % k == 0 || i % k == k - 1;
        if (!edge) gains[i] *= g;
        factors += edge ? 1.0f : g;
    }
    if (normalise) {
        // Makes up for the level lost to g. With 16 taps and g = 0.1, factors is 8 + 0.8 = 8.8 and
        // the gains rise by about 1.35; with g = 1 the factor is 1.
        const float factor = std::sqrt(count) / std::sqrt(factors);
        for (unsigned i = 0; i < n; ++i) gains[i] *= factor;
    }
}

}  // namespace Vorta
}  // namespace legacy
