/*
 * Feeds n delay lines back into each other through a channel shuffle, with a loss per pass in each
 * line that gives the wanted decay. Any change of delay or decay ends in UpdateDecay, which
 * derives the filters of each line and one common input gain from the target delays. Process
 * scales the input by that gain and the output by its inverse, in chunks bounded by the shortest
 * delay used so far. All lines are read before the shuffle and written after it.
 */
#include "reverb/VortaReverb.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

Reverb* Reverb::Create(unsigned n, float samplerate) {
    // The negated comparison also turns away a samplerate that is not a number.
    if (n < 2 || n > 64 || !(samplerate > 0.0f)) return nullptr;
    return new Reverb(static_cast<int>(n), samplerate);
}

Reverb::Reverb(int n, float samplerate)
    : zorvodsp::SignalProcessing(static_cast<uint32_t>(n), static_cast<uint32_t>(n)),
      n_(n),
      distribution_(static_cast<unsigned>(n), 20.0f, 40.0f),
      shuffle_(n) {
    zorvodsp::ResizeOrThrow(lines_, static_cast<size_t>(n));
    zorvodsp::ResizeOrThrow(read_, static_cast<size_t>(n) * kLongestChunk);
    zorvodsp::ResizeOrThrow(loop_, static_cast<size_t>(n) * kLongestChunk);
    zorvodsp::ResizeOrThrow(readChannels_, static_cast<size_t>(n));
    zorvodsp::ResizeOrThrow(loopChannels_, static_cast<size_t>(n));
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        // These pointers reach into read_ and loop_, which must therefore keep their size from
        // here on.
        readChannels_[i] = read_.data() + i * kLongestChunk;
        loopChannels_[i] = loop_.data() + i * kLongestChunk;
    }
    samplerate_ = samplerate;
    for (auto& line : lines_) {
        line = std::make_unique<Line>(kLongestDelay);
        line->decay.SetSamplerate(samplerate);
        line->air.SetSamplerate(samplerate);
        line->delay.SetSamplerate(samplerate);
        line->tap.SetSamplerate(samplerate);
        line->tap.SetRampTime(30.0f);
        line->delay.SetRampTime(30.0f);
    }
    inputGain_.SetSamplerate(samplerate);
    // UpdateDecay takes the logarithm of the current gain, so the gain needs a positive value
    // before SetDelays runs.
    inputGain_.SetValue(1.0f, true);
    const float centroid = n > 8 ? 0.3f : 0.5f;
    SetDelays(distribution_.SetStartAndTotal(52.91f, 800.0f, centroid));
    Prepare(samplerate, static_cast<uint32_t>(blockSize_), true);
}

Reverb::~Reverb() = default;

// The lower limit is 64 samples in milliseconds, about 1.45 ms at 44100 Hz, so that a full chunk
// fits in the shortest line.
float Reverb::limitDelay(float milliseconds) const {
    const float shortestAllowed = 64000.0f / samplerate_;
    return zorvodsp::Clip(std::max(milliseconds, shortestAllowed), shortestAllowed, kLongestDelay);
}

// tapMs takes the target at once while the tap may still glide, so UpdateDecay works with the
// delay the line is heading for.
void Reverb::setLineDelay(Line& line, float milliseconds, bool immediate) {
    line.tapMs = milliseconds;
    line.tap.SetTarget(milliseconds * 0.001f * samplerate_, immediate ? 0.0f : 30.0f);
    line.delay.SetDelayTime(milliseconds, immediate);
}

float Reverb::GetDelay(int line) const { return lines_[static_cast<size_t>(line)]->tapMs; }

// shortest_ is only ever lowered, so it also bounds a tap still gliding up from an earlier,
// shorter delay. At 1000 Hz its initial 52.91 ms gives chunks of 52 frames; at 44100 Hz it is 2333
// samples and the limit of 64 applies. The result is at least 1, or the loop in Process would not
// advance.
uint32_t Reverb::GetMaxChunk() const {
    const float samples = std::trunc(shortest_ * 0.001f * samplerate_);
    if (!(samples >= 1.0f)) return 1;
    return samples >= static_cast<float>(kLongestChunk) ? kLongestChunk : static_cast<uint32_t>(samples);
}

void Reverb::SetDelays(const float* delaysMs) {
    for (auto& line : lines_) {
        const float d = limitDelay(*delaysMs++);
        shortest_ = std::min(shortest_, d);
        setLineDelay(*line, d, true);
    }
    UpdateDecay(false);
}

void Reverb::SetDelayDistribution(float startMs, float totalMs, float centroid, bool immediate) {
    const float shortestAllowed = 64000.0f / samplerate_;
    startMs = std::max(startMs, shortestAllowed);
    shortest_ = std::min(shortest_, startMs);
    const float* delays = distribution_.SetStartAndTotal(startMs, totalMs, centroid);
    for (auto& line : lines_) {
        const float d = limitDelay(*delays++);
        shortest_ = std::min(shortest_, d);
        setLineDelay(*line, d, immediate);
    }
    UpdateDecay(false);
}

void Reverb::UpdateDecay(bool immediate) {
    const float t = infinite_ ? 1e8f : tr0_;
    const double base = std::pow(10.0, -0.006 / static_cast<double>(tr0_));
    double sum = 0.0;
    for (auto& line : lines_) {
        const float s = zorvodsp::Clip(line->tapMs * 0.001f, 0.0f, 1.5000001f);
        // Level change in dB for one pass through the line: 0.1 s with a decay time of 2 s gives
        // -3 dB, and a high ratio of 0.5 makes that -6 dB in the high band. With infinite_ on, t
        // is so large that the loss is practically nil.
        const float r = -60.0f * s / t;
        line->decay.SetParameters(0.0f, r / trl_, r / trm_, r / trh_, fl_, fh_);
        line->air.SetDistance(s * 343.2f);
        // Adds the energy left after one pass, 10^(-6 s / tr0): 0.501 for 0.1 s at 2 s. If all
        // lines are alike, g is sqrt(1 / 0.501 - 1), about 1; at 20 s it is about 0.27. The gain
        // follows tr0_ even when infinite_ is on.
        sum += std::pow(base, 1000.0 * static_cast<double>(s));
    }
    float g = static_cast<float>(std::sqrt(static_cast<double>(n_) / sum - 1.0));
    // A gain that rounds to 0 (or is no number) would make the output gain 1 / g infinite.
    if (!(g >= 1e-6f) || !std::isfinite(g)) g = 1e-6f;
    const float current = inputGain_.GetValue();
    float rampTime = 30.0f;
    // What is in the lines was scaled by the old gain but leaves divided by the new one. Going
    // from 1 to 0.27 would make the stored tail some 11 dB louder, so beyond 10 dB the loop is
    // emptied and the gain jumps; smaller changes glide over 30 ms.
    if (std::fabs(20.0f * std::log10(current) - 20.0f * std::log10(g)) > 10.0f) {
        Reset();
        ++clears_;
        rampTime = 0.0f;
    }
    inputGain_.SetTarget(g, immediate ? 0.0f : rampTime);
}

void Reverb::SetDecayTime(float tr0) {
    tr0_ = tr0;
    UpdateDecay(false);
}
void Reverb::SetLowDecayRatio(float trl) {
    trl_ = trl;
    UpdateDecay(false);
}
void Reverb::SetMidDecayRatio(float trm) {
    trm_ = trm;
    UpdateDecay(false);
}
void Reverb::SetHighDecayRatio(float trh) {
    trh_ = trh;
    UpdateDecay(false);
}
void Reverb::SetLowCrossover(float fl) {
    fl_ = fl;
    UpdateDecay(false);
}
void Reverb::SetHighCrossover(float fh) {
    fh_ = fh;
    UpdateDecay(false);
}
void Reverb::SetInfinite(bool on) {
    infinite_ = on;
    UpdateDecay(false);
}

void Reverb::SetAirFrequency(float hertz) {
    for (auto& line : lines_) line->air.SetFrequency(hertz);
}

void Reverb::SetSamplerate(float samplerate) {
    zorvodsp::SignalProcessing::SetSamplerate(samplerate);
    for (auto& line : lines_) {
        line->delay.SetSamplerate(samplerate);
        line->tap.SetSamplerate(samplerate);
        // The tap counts samples, so the same delay needs a new target: 100 ms is 4410 at 44100 Hz
        // and 4800 at 48000 Hz.
        line->tap.SetTarget(line->tapMs * 0.001f * samplerate, 0.0f);
        line->decay.SetSamplerate(samplerate);
        line->air.SetSamplerate(samplerate);
    }
    inputGain_.SetSamplerate(samplerate);
    Reset();
    // The lines are empty now, so the gain can restart from 1 without a jump in a stored tail.
    inputGain_.SetValue(1.0f, true);
    shuffle_.SetSamplerate(samplerate);
    UpdateDecay(false);
}

void Reverb::SetBlockSize(int blockSize) {
    zorvodsp::SignalProcessing::SetBlockSize(blockSize);
    // The lines read chunks of up to 64 frames whatever the host block.
    for (auto& line : lines_) line->delay.SetBlockSize(std::max(blockSize, static_cast<int>(kLongestChunk)));
    shuffle_.SetBlockSize(static_cast<int>(kLongestChunk));
}

// Clears signal only: delays, decay settings and the input gain keep their values, which lets
// UpdateDecay call this in the middle of a change.
void Reverb::Reset() {
    for (auto& line : lines_) {
        line->air.Reset();
        line->delay.Reset();
        line->allpassState = 0.0f;
        line->decay.Reset();
    }
    std::fill(read_.begin(), read_.end(), 0.0f);
    std::fill(loop_.begin(), loop_.end(), 0.0f);
}

void Reverb::Process(float* const* outputs, const float* const* inputs, uint32_t count) {
    const uint32_t maxChunk = GetMaxChunk();
    for (uint32_t offset = 0; offset < count;) {
        const uint32_t c = std::min(maxChunk, count - offset);
        // One gain serves the whole chunk, and its exact inverse is applied to the output.
        const float g = inputGain_.Advance(c);
        const float outGain = 1.0f / g;
        for (size_t i = 0; i < lines_.size(); ++i) {
            Line& line = *lines_[i];
            float* read = readChannels_[i];
            float* loop = loopChannels_[i];
            line.delay.Read(read, c, line.tap, zorvodsp::nearest, line.allpassState);
            line.decay.ProcessMono(read, read, c);
            if (air_) line.air.ProcessMono(read, read, c);
            const float* in = inputs[i] + offset;
            float* out = outputs[i] + offset;
            // The loop signal is formed before out is written, so outputs[i] may be inputs[i], but
            // not the input of a later line.
            for (uint32_t k = 0; k < c; ++k) loop[k] = in[k] * g + read[k];
            for (uint32_t k = 0; k < c; ++k) out[k] = read[k] * outGain;
        }
        shuffle_.Process(loopChannels_.data(), loopChannels_.data(), c);
        // The loop carries signal scaled by g, so the bound is scaled too: with g = 0.25 the lines
        // hold up to 250000, which leaves as 1e6.
        const float largest = kLargestLevel * g;
        for (size_t i = 0; i < lines_.size(); ++i) {
            float* loop = loopChannels_[i];
            for (uint32_t k = 0; k < c; ++k) loop[k] = std::clamp(loop[k], -largest, largest);
            lines_[i]->delay.Write(loop, c, 0);
            lines_[i]->delay.AdvanceWriteIndex(c);
        }
        offset += c;
    }
}

}  // namespace Vorta
}  // namespace legacy
