/*
 * Sizes the double filters of the header for each filter kind and runs a bank of shelves, one per
 * channel. Sizing a kind sets both filter copies and the pending vector, whose length decides how
 * many floats a coefficient change reads from its caller. In the bank, parameter changes only mark
 * vectors as pending. The next processed block takes them up, works out which channels can share a
 * design or fade weights, and then renders each channel.
 */
#include "filters/ZorvoDspFadedFilters.h"

#include "filters/ZorvoDspEqualizer.h"

namespace legacy {
namespace zorvodsp {

int32_t FadeShapeFromString(const String& name) {
    if (name == "cosine") return 1;
    if (name == "squareCosine") return 2;
    return 0;
}

FadedFirTimeDomain::FadedFirTimeDomain(int order) : FadedFilters<FirTimeDomain>(0) { SetOrder(order); }

void FadedFirTimeDomain::SetOrder(int order) {
    order = std::max(order, 0);
    // An unchanged order leaves a waiting coefficient vector untouched; a new order clears it to
    // zeros below.
    if (order == order_) return;
    order_ = order;
    filterA_.SetOrder(order);
    filterB_.SetOrder(order);
    // An order of N takes N + 1 coefficients: order 2 reads three floats.
    ResizeOrThrow(pending_, static_cast<size_t>(order) + 1);
    std::fill(pending_.begin(), pending_.end(), 0.0f);
}

FadedFirFilter::FadedFirFilter(int order) : FadedFilters<Fir>(0) { SetOrder(order); }

void FadedFirFilter::SetOrder(int order) {
    order_ = std::max(order, 0);
    filterA_.SetOrder(order_);
    filterB_.SetOrder(order_);
    ResizeOrThrow(pending_, static_cast<size_t>(order_) + 1);
}

void FadedFirFilter::SetImplementation(int type) {
    // Either copy may be the sounding one, so both get the same type.
    filterA_.SetImplementation(type);
    filterB_.SetImplementation(type);
}

FadedBiquadCascade::FadedBiquadCascade(int numCells) : FadedFilters<BiquadCascade>(0) {
    if (numCells != 0) SetNumCells(numCells);
}

void FadedBiquadCascade::SetNumCells(int numCells) {
    numCells = std::max(numCells, 0);
    if (numCells == numCells_) return;
    numCells_ = numCells;
    filterA_.SetNumCells(numCells);
    filterB_.SetNumCells(numCells);
    // One gain plus four coefficients per cell: one cell takes 5 floats, two cells take 9.
    ResizeOrThrow(pending_, static_cast<size_t>(4 * numCells + 1));
}

// The six floats are gain, low, mid and high gain, then low and high frequency, in the order the
// bank fills them.
FadedHLShelf::FadedHLShelf() : FadedFilters<HLShelf>(0) { ResizeOrThrow(pending_, 6); }

MultiFadedHLShelf::MultiFadedHLShelf(uint32_t numChannels) : SignalProcessing(numChannels, numChannels) {
    SetNumChannels(numChannels);
    const HLShelfParameters defaults = HLShelfParameters(0.0f, 0.0f, 0.0f, 0.0f, 250.0f, 4000.0f).Clamped();
    const float vector[6] = {defaults.gain, defaults.lowGain, defaults.midGain, defaults.highGain,
                             defaults.lowFrequency, defaults.highFrequency};
    for (auto& channel : channels_) {
        channel->SetSamplerate(samplerate_);
        channel->fadeTimeMs = 30.0f;
        // Not immediate, so the defaults are primed and faded in during the first active blocks.
        // The Reset that follows touches only the filter copies and leaves this change pending.
        channel->SetCoefficients(vector, false);
        channel->Reset();
    }
}

MultiFadedHLShelf::~MultiFadedHLShelf() = default;

void MultiFadedHLShelf::SetParameters(float gain, float low, float mid, float high, float lowFrequency,
                                      float highFrequency) {
    const float vector[6] = {gain, low, mid, high, lowFrequency, highFrequency};
    // A second call before the next block overwrites the first. During a running fade the newest
    // vector waits until that fade ends.
    for (auto& channel : channels_) channel->SetCoefficients(vector, false);
}

void MultiFadedHLShelf::SetNumChannels(uint32_t count) {
    const size_t old = channels_.size();
    if (count < old) channels_.resize(count);
    ResizeOrThrow(channels_, count);
    // Runs only when the bank grows; channels that stay keep their filters and fades.
    for (size_t i = old; i < count; ++i) {
        channels_[i] = std::make_unique<FadedHLShelf>();
        channels_[i]->Prepare(samplerate_, static_cast<uint32_t>(std::max(blockSize_, 1)), true);
    }
    ResizeOrThrow(inStep_, count);
    ResizeOrThrow(sameChange_, count);
    SetNumInputs(count);
    SetNumOutputs(count);
}

// n must not exceed the block size last set, because the shared weight arrays hold one float per
// sample of a block.
void MultiFadedHLShelf::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    const size_t count = std::min<size_t>(channels_.size(), std::min(numInputs_, numOutputs_));
    // An input that auto-mute holds inactive has carried only zeros for the attack time and its
    // owner's settling time (a change renders it on its silence until its fade is done): its
    // shelf is at rest and is left as it stands.
    auto active = [&](size_t i) {
        return connectionStatus_.inputsConnected[i] > 0 && connectionStatus_.outputsConnected[i] > 0 &&
               IsInputActive(static_cast<uint32_t>(i));
    };
    // Every channel takes its pending change first. The channels change together: the first
    // channel that takes a change designs it, the others with the same change copy that design.
    FadedHLShelf* designer = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (!active(i)) continue;
        if (designer == nullptr) {
            // Comparing a channel with itself asks whether it has a pending vector of finite
            // values. If not, the search moves on and this channel applies its own state.
            if (channels_[i]->PendsAs(*channels_[i])) designer = channels_[i].get();
            sameChange_[i] = 0;
        } else {
            sameChange_[i] = channels_[i]->PendsAs(*designer);
        }
    }
    // A separate pass, because applying clears the pending mark and moves the fade state that the
    // comparisons above read. The designer has the lowest index of its group, so its design is
    // ready before others copy it.
    for (size_t i = 0; i < count; ++i) {
        if (!active(i)) continue;
        if (designer != nullptr && sameChange_[i])
            channels_[i]->ApplyPendingAs(*designer);
        else
            channels_[i]->ApplyPending();
    }
    // Their fades then run in step: the weights are computed once, from the first channel that
    // fades, for every channel whose fade is that one's.
    FadedHLShelf* leader = nullptr;
    // Searched after the pending changes are applied, since those can start a priming block or a
    // fade. For example, 1323 fade samples in blocks of 64 fill 20 blocks and leave 43 samples for
    // the next one.
    for (size_t i = 0; i < count && leader == nullptr; ++i)
        if (active(i) && channels_[i]->FadeSamplesIn(n) > 0) leader = channels_[i].get();
    FadedHLShelf::SharedFade shared;
    if (leader != nullptr) {
        // Must be compared before any channel renders, as rendering advances the fade positions.
        for (size_t i = 0; i < count; ++i) inStep_[i] = active(i) && channels_[i]->FadesInStepWith(*leader);
        shared = leader->ShareFade(sharedWeightsA_.data(), sharedWeightsB_.data(), n);
    }
    for (size_t i = 0; i < count; ++i) {
        if (!active(i))
            std::fill(outputs[i], outputs[i] + n, 0.0f);
        else
            channels_[i]->ProcessPending(outputs[i], inputs[i], n, false,
                                         leader != nullptr && inStep_[i] ? &shared : nullptr);
    }
}

void MultiFadedHLShelf::SetSamplerate(float samplerate) {
    // The fade length is counted when priming ends, so a fade already running keeps its number of
    // samples.
    SignalProcessing::SetSamplerate(samplerate);
    for (auto& channel : channels_) channel->SetSamplerate(samplerate);
}

void MultiFadedHLShelf::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    ResizeOrThrow(sharedWeightsA_, static_cast<size_t>(std::max(blockSize, 1)));
    ResizeOrThrow(sharedWeightsB_, static_cast<size_t>(std::max(blockSize, 1)));
    for (auto& channel : channels_) channel->SetBlockSize(blockSize);
}

void MultiFadedHLShelf::Reset() {
    for (auto& channel : channels_) channel->Reset();
}

}  // namespace zorvodsp
}  // namespace legacy
