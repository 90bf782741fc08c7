/*
 * Turns per-band settings into one biquad cascade per channel and runs audio through it. A setter
 * bounds its value, stores it in the band's cell and calls changed, which redesigns that cell and
 * then has the channel copy the coefficients of its cells, normalise them and hand them to the
 * cascade. The immediate flag travels that whole path and ends in the cascade. Audio takes a
 * shorter way: the multichannel Process calls each active channel's cascade directly.
 */
#include "filters/ZorvoDspMultiEqualizer.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

// Starts transparent: b0 and a0 of each band are set to 1, which composes to unity cells and a
// gain of 1. The cells' own designs are not read until the first UpdateCascade.
EqualizerChannel::EqualizerChannel(uint32_t numBands)
    : SignalProcessing(1, 1), numBands_(numBands), cascade_(static_cast<int>(numBands)) {
    ResizeOrThrow(cellCoefficients_, 6 * static_cast<size_t>(numBands));
    ResizeOrThrow(cascadeCoefficients_, 4 * static_cast<size_t>(numBands) + 1);
    ResizeOrThrow(cells_, numBands);
    for (uint32_t b = 0; b < numBands; ++b) {
        cells_[b] = std::make_unique<EqualizerCell>(11);
        cellCoefficients_[6 * b] = 1.0f;
        cellCoefficients_[6 * b + 3] = 1.0f;
    }
    composeCascade();
    cascade_.SetCoefficients(cascadeCoefficients_.data(), true);
}

EqualizerChannel::~EqualizerChannel() = default;

// Converts six values per band (b0 b1 b2 a0 a1 a2) into one overall gain followed by four per
// band. Dividing the numerator by b0 and the denominator by a0 makes both leading terms 1, and b0
// / a0 moves into the shared gain. For b = 2, 1, 0 and a = 4, 2, 1 the cell becomes 0.5, 0, 0.5,
// 0.25 and the gain is multiplied by 0.5.
void EqualizerChannel::composeCascade() {
    float gain = 1.0f;
    for (uint32_t k = 0; k < numBands_; ++k) {
        const float* c = cellCoefficients_.data() + 6 * k;
        float* cell = cascadeCoefficients_.data() + 1 + 4 * k;
        if (c[0] == 0.0f || c[3] == 0.0f) {
            // Cannot be normalised (an all-pass band at alpha = 1 has magnitude 1): a unity cell.
            cell[0] = cell[1] = cell[2] = cell[3] = 0.0f;
            // Skipping the rest also leaves the overall gain as it was and avoids dividing by
            // zero.
            continue;
        }
        const float rb = 1.0f / c[0];
        const float ra = 1.0f / c[3];
        cell[0] = c[1] * rb;
        cell[1] = c[2] * rb;
        cell[2] = c[4] * ra;
        cell[3] = c[5] * ra;
        gain *= c[0] * ra;
    }
    cascadeCoefficients_[0] = gain;
}

// Reads whatever the cells hold now, so a changed cell must have computed its coefficients
// beforehand. It gathers the whole channel, because the cascade takes one complete set with a
// common gain.
void EqualizerChannel::UpdateCascade(bool immediate) {
    for (uint32_t k = 0; k < numBands_; ++k) {
        const auto& b = cells_[k]->GetB();
        const auto& a = cells_[k]->GetA();
        float* c = cellCoefficients_.data() + 6 * k;
        c[0] = b[0];
        c[1] = b[1];
        c[2] = b[2];
        c[3] = a[0];
        c[4] = a[1];
        c[5] = a[2];
    }
    composeCascade();
    cascade_.SetCoefficients(cascadeCoefficients_.data(), immediate);
}

void EqualizerChannel::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    cascade_.Process(outputs, inputs, n);
}

// The order matters: cells and cascade take the new rate first, and only then are the coefficients
// gathered. Passing false lets the cascade fade to them.
void EqualizerChannel::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    for (auto& cell : cells_) cell->SetSamplerate(samplerate);
    cascade_.SetSamplerate(samplerate);
    UpdateCascade(false);
}

void EqualizerChannel::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    cascade_.SetBlockSize(blockSize);
}

// A band count of zero or less becomes one, so band 0 exists in each channel.
Equalizer::Equalizer(uint32_t numChannels, int numBands)
    : SignalProcessing(numChannels, numChannels), numBands_(std::max(numBands, 1)), numChannels_(numChannels) {
    ResizeOrThrow(channels_, numChannels);
    for (auto& channel : channels_) channel = std::make_unique<EqualizerChannel>(static_cast<uint32_t>(numBands_));
}

Equalizer::~Equalizer() = default;

// Designs first, publishes second; the other way round the cascade would receive the band's
// previous coefficients. Channel and band are not range-checked here, so callers must pass valid
// indices.
void Equalizer::changed(uint32_t channel, uint32_t band, bool immediate) {
    channels_[channel]->GetCell(band).ComputeCoefficients();
    channels_[channel]->UpdateCascade(immediate);
}

void Equalizer::SetBandType(uint32_t channel, uint32_t band, int type, bool immediate) {
    channels_[channel]->GetCell(band).Settings().type = type;
    changed(channel, band, immediate);
}

void Equalizer::SetBandFrequency(uint32_t channel, uint32_t band, float hertz, bool immediate) {
    // NaN would slip through the min and max below, as its comparisons are false. Returning here
    // leaves the old setting and starts no fade.
    if (!std::isfinite(hertz)) return;
    EqualizerCell& cell = channels_[channel]->GetCell(band);
    // The upper bound depends on the cell's current rate: at 44100 Hz a request for 30000 is
    // stored as 21609.
    cell.Settings().frequency = std::min(std::max(hertz, 1.0f), 0.49f * cell.GetSamplerate());
    changed(channel, band, immediate);
}

void Equalizer::SetBandQ(uint32_t channel, uint32_t band, float q, bool immediate) {
    if (!std::isfinite(q)) return;
    // Zero and negative values end up as 0.001.
    channels_[channel]->GetCell(band).Settings().q = std::max(q, 0.001f);
    changed(channel, band, immediate);
}

void Equalizer::SetBandGain(uint32_t channel, uint32_t band, float db, bool immediate) {
    if (!std::isfinite(db)) return;
    channels_[channel]->GetCell(band).Settings().gain = std::min(std::max(db, -200.0f), 200.0f);
    changed(channel, band, immediate);
}

void Equalizer::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < numChannels_ && i < numInputs_ && i < numOutputs_; ++i) {
        // A muted or unconnected channel gets zeros and its cascade is not run, so the filter
        // memory stays where it was until the channel is processed again.
        if (connectionStatus_.inputsActive[i] <= 0 || connectionStatus_.outputsConnected[i] <= 0)
            std::fill(outputs[i], outputs[i] + n, 0.0f);
        else
            channels_[i]->GetCascade().ProcessChannel(outputs[i], inputs[i], n, false);
    }
}

void Equalizer::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    for (auto& channel : channels_) channel->SetSamplerate(samplerate);
}

void Equalizer::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    for (auto& channel : channels_) channel->SetBlockSize(blockSize);
}

void Equalizer::Reset() {
    for (auto& channel : channels_) channel->Reset();
}

}  // namespace zorvodsp
}  // namespace legacy
