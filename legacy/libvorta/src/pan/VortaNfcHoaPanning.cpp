/*
 * Renders each source as ambisonic channels with near-field compensation. Per source, the
 * compensation filters split the input into one signal per order, a high-passed share is
 * optionally blended in, and a gain matrix spreads each order over its channels. SetSourcePosition
 * gives one distance to both filter banks and writes the encoder's gains into the matrix, so the
 * encoder itself processes no audio here. NFCHOAPanning holds the sources, forwards settings to
 * them and sums their outputs.
 */
#include "pan/VortaNfcHoaPanning.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "harmonics/ZorvoDspHoaConventions.h"

namespace legacy {
namespace Vorta {

// The channel count follows from the order N: (N + 1)^2 in 3D and 2N + 1 otherwise, so order 3
// gives 16 or 7. The filters work per order and need only N + 1 channels.
NFCHOAPanningOneSource::NFCHOAPanningOneSource(unsigned order, unsigned dimension)
    : SignalProcessing(1, 1),
      order_(order),
      channels_(dimension == 3 ? (order + 1) * (order + 1) : 2 * order + 1),
      filterBank_(std::make_unique<NFCHOAFilterBank>(order)),
      highPassBank_(std::make_unique<NFCHOAHighPassFilterBank>(order, dimension)),
      rampA_(std::make_unique<zorvodsp::MultiRampSignal>(order + 1)),
      rampB_(std::make_unique<zorvodsp::MultiRampSignal>(order + 1)) {
    SetNumInputs(1);
    numOutputs_ = channels_;
    if (dimension == 3)
        encoder_ = std::make_unique<HOA3DPanning>(1, static_cast<int>(channels_));
    else
        encoder_ = std::make_unique<HOA2DPanning>(1, static_cast<int>(channels_));
    matrix_ = std::make_unique<zorvodsp::SignalMatrix>(order + 1, channels_);
    // All gains start at zero, so the source stays silent until its first SetSourcePosition.
    matrix_->SetAllGains(0.0f, false);
    gains_.assign(channels_, 0.0f);
    resizeBuffers(512);
    updateBlend(true);
}

NFCHOAPanningOneSource::~NFCHOAPanningOneSource() = default;

void NFCHOAPanningOneSource::resizeBuffers(int blockSize) {
    const size_t n = static_cast<size_t>(std::max(blockSize, 1));
    inputWork_.assign(n, 0.0f);
    for (auto* set : {&filtered_, &highPassIn_, &highPassOut_}) {
        set->resize(order_ + 1);
        for (auto& channel : *set) channel.assign(n, 0.0f);
    }
    // The pointers are collected again because resizing may have moved the buffers they refer to.
    filteredPtrs_.clear();
    highPassInPtrs_.clear();
    highPassOutPtrs_.clear();
    for (unsigned l = 0; l <= order_; ++l) {
        filteredPtrs_.push_back(filtered_[l].data());
        highPassInPtrs_.push_back(highPassIn_[l].data());
        highPassOutPtrs_.push_back(highPassOut_[l].data());
    }
}

void NFCHOAPanningOneSource::updateBlend(bool immediate) {
    // Distance and radius as the order-1 model holds them (clamped); an order-0 encoder has no
    // model and blends with weight 0 at a radius of 1 m.
    float rho = 1.0f, radius = 1.0f;
    if (order_ >= 1) {
        rho = static_cast<float>(filterBank_->GetModel(1).sourceDistance);
        radius = static_cast<float>(filterBank_->GetModel(1).speakerRadius);
    }
    // The weight grows as the source moves inside the radius: with a radius of 1 m, a distance of
    // 0.5 m gives 0.5, 0.2 m gives 0.8, and 1 m or more gives 0. The ramps carry w and 1 - w, so
    // the two shares add up to 1.
    weight_ = radius >= rho ? 1.0f - rho / radius : 0.0f;
    rampA_->SetValue(weight_, immediate);
    rampB_->SetValue(1.0f - weight_, immediate);
}

void NFCHOAPanningOneSource::SetSourcePosition(const zorvodsp::Point3& p, bool immediate) {
    const float d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    filterBank_->SetSourceDistance(d, immediate);
    highPassBank_->SetDistance(d, immediate);
    encoder_->Convert(p, gains_.data(), 0);
    for (unsigned k = 0; k < channels_; ++k) {
        // Channel k belongs to order floor(sqrt(k)) in 3D and (k + 1) / 2 in 2D: channels 4 to 8
        // in 3D, or 3 and 4 in 2D, take their signal from order 2.
        const unsigned l = encoder_->GetDimension() == 3 ? static_cast<unsigned>(std::sqrt(static_cast<float>(k)))
                                                         : (k + 1) / 2;
        matrix_->SetGain(std::min(l, order_), k, gains_[k], immediate);
    }
    // Has to follow SetSourceDistance, since the blend reads the clamped distance back from the
    // filter model.
    updateBlend(immediate);
}

void NFCHOAPanningOneSource::process(float* const* outputs, const float* const* inputs, uint32_t n, bool adding) {
    if (connectionStatus_.inputsActive[0] <= 0) return;
    // The work buffers must hold n samples, so a block of another length first resizes them and
    // the processors behind them.
    if (static_cast<int>(n) != GetBlockSize()) SetBlockSize(static_cast<int>(n));
    // This factor is undone by the 4 after the filters; both are powers of two, so in the normal
    // float range they add no rounding.
    for (uint32_t k = 0; k < n; ++k) inputWork_[k] = inputs[0][k] * 0.25f;
    const float* work[] = {inputWork_.data()};
    filterBank_->Process(filteredPtrs_.data(), work, n);
    if (highPass_) {
        // rampA_ has to read the filtered orders before rampB_ scales them in place; swapped, the
        // high-pass would receive w (1 - w) instead of w. The result per order is (1 - w) x + HP(w
        // x).
        rampA_->Process(highPassInPtrs_.data(), filteredPtrs_.data(), n);
        rampB_->Process(filteredPtrs_.data(), filteredPtrs_.data(), n);
        highPassBank_->Process(highPassOutPtrs_.data(), highPassInPtrs_.data(), n);
        for (unsigned l = 0; l <= order_; ++l)
            for (uint32_t k = 0; k < n; ++k) filtered_[l][k] += highPassOut_[l][k];
    }
    for (unsigned l = 0; l <= order_; ++l)
        for (uint32_t k = 0; k < n; ++k) filtered_[l][k] *= 4.0f;
    if (adding)
        matrix_->ProcessAdding(outputs, filteredPtrs_.data(), n);
    else
        matrix_->Process(outputs, filteredPtrs_.data(), n);
}

void NFCHOAPanningOneSource::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    filterBank_->SetSamplerate(samplerate);
    encoder_->SetSamplerate(samplerate);
    matrix_->SetSamplerate(samplerate);
    highPassBank_->SetSamplerate(samplerate);
    rampA_->SetSamplerate(samplerate);
    rampB_->SetSamplerate(samplerate);
}

void NFCHOAPanningOneSource::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    filterBank_->SetBlockSize(blockSize);
    encoder_->SetBlockSize(blockSize);
    matrix_->SetBlockSize(blockSize);
    resizeBuffers(blockSize);
    highPassBank_->SetBlockSize(blockSize);
    rampA_->SetBlockSize(blockSize);
    rampB_->SetBlockSize(blockSize);
}

void NFCHOAPanningOneSource::Reset() {
    filterBank_->Reset();
    encoder_->Reset();
    matrix_->Reset();
    highPassBank_->Reset();
    rampA_->Reset();
    rampB_->Reset();
}

void NFCHOAPanningOneSource::SetRampTime(float milliseconds) {
    matrix_->SetRampTime(milliseconds);
    rampA_->SetRampTime(milliseconds);
    rampB_->SetRampTime(milliseconds);
}

// The high-pass depends on the source distance and not on the radius, so its bank is left alone.
// The blend is updated last because it reads the clamped radius from the model.
void NFCHOAPanningOneSource::SetSpeakerRadius(float radius) {
    filterBank_->SetSpeakerRadius(radius, false);
    updateBlend(false);
}

void NFCHOAPanningOneSource::GetHoaEncodingInfos(HoaEncodingInfos& infos) const {
    infos.order = encoder_->GetOrder();
    infos.normalization = encoder_->GetNormalization();
    infos.nfcCompensation = true;
    infos.nfcHighPass = highPass_;
    infos.nfcSpeakersRadius = order_ >= 1 ? static_cast<float>(filterBank_->GetModel(1).speakerRadius) : 1.0f;
    infos.computationMode = encoder_->GetComputationMode();
}

NFCHOAPanning::NFCHOAPanning(int numSources, int numSpeakers, unsigned dimension)
    : Pan(numSources, numSpeakers), dimension_(dimension) {
    if (dimension == 3)
        order_ = static_cast<unsigned>(std::max(0.0f, std::sqrt(static_cast<float>(numSpeakers)) - 1.0f));
    else
        order_ = static_cast<unsigned>(std::max(0, zorvodsp::HoaOrderFromNumChannels(numSpeakers, 2)));
    for (int i = 0; i < numSources; ++i) {
        if (dimension == 3)
            sources_.push_back(std::make_unique<NFCHOAPanning3DOneSource>(order_));
        else
            sources_.push_back(std::make_unique<NFCHOAPanning2DOneSource>(order_));
    }
    SetSpeakersRadiusForNFCFilters(1.0f);
}

NFCHOAPanning::~NFCHOAPanning() = default;

// Every source adds to the outputs, so the caller decides whether they start from silence or from
// an existing mix. A source with an inactive input is skipped, and its filters and ramps do not
// advance.
void NFCHOAPanning::render(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (connectionStatus_.inputsActive[i] <= 0) continue;
        const float* input[] = {inputs[i]};
        sources_[i]->process(outputs, input, n, true);
    }
}

void NFCHOAPanning::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // Clearing comes before any input is read, so an output buffer must not also serve as an
    // input.
    for (uint32_t k = 0; k < numOutputs_; ++k) std::fill(outputs[k], outputs[k] + n, 0.0f);
    render(outputs, inputs, n);
}

void NFCHOAPanning::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    render(outputs, inputs, n);
}

// An index out of range is ignored. The unnamed last argument has no effect: the position is
// passed on whether it changed or not.
void NFCHOAPanning::SetSourcePosition(int index, const zorvodsp::Point3& position, bool immediate, bool) {
    if (index < 0 || static_cast<size_t>(index) >= sources_.size()) return;
    sources_[static_cast<size_t>(index)]->SetSourcePosition(position, immediate);
}

void NFCHOAPanning::SetSamplerate(float samplerate) {
    Pan::SetSamplerate(samplerate);
    for (auto& s : sources_) s->SetSamplerate(samplerate);
}

void NFCHOAPanning::SetBlockSize(int blockSize) {
    Pan::SetBlockSize(blockSize);
    for (auto& s : sources_) s->SetBlockSize(blockSize);
}

void NFCHOAPanning::Reset() {
    for (auto& s : sources_) s->Reset();
}

void NFCHOAPanning::SetRampTime(float milliseconds) {
    for (auto& s : sources_) s->SetRampTime(milliseconds);
}

void NFCHOAPanning::SetEncodingNormalization(const std::string& name) {
    SetEncodingNormalization(static_cast<int>(zorvodsp::NormalizationFromString(zorvodsp::String(name.c_str()))));
}

// A new normalization reaches the outputs with the next SetSourcePosition, where the gains are
// converted and copied into the matrix.
void NFCHOAPanning::SetEncodingNormalization(const int& code) {
    for (auto& s : sources_) s->GetEncoder().SetEncodingNormalization(code);
}

void NFCHOAPanning::UseHighPassFiltersForNFC(int on) {
    for (auto& s : sources_) s->SetHighPass(on != 0);
}

void NFCHOAPanning::SetSpeakersRadiusForNFCFilters(float radius) {
    for (auto& s : sources_) s->SetSpeakerRadius(radius);
}

void NFCHOAPanning::SetHoaComputationMode(const std::string& name) {
    for (auto& s : sources_) s->GetEncoder().SetHoaComputationMode(name);
}

void NFCHOAPanning::SetHoaComputationMode(const int& mode) {
    for (auto& s : sources_) s->GetEncoder().SetHoaComputationMode(mode);
}

void NFCHOAPanning::PrintInfos(std::vector<std::string>& lines) {
    lines.clear();
    if (sources_.empty()) return;
    HoaEncodingInfos infos;
    sources_[0]->GetHoaEncodingInfos(infos);
    std::ostringstream text;
    // The classic locale keeps the decimal point in values such as 2.5 whatever the global locale
    // is.
    text.imbue(std::locale::classic());
    infos.Print(text);
    std::istringstream pieces(text.str());
    std::string line;
    while (std::getline(pieces, line))
        if (!line.empty()) lines.push_back(line);
}

zorvodsp::String NFCHOAPanning::GetOutputDescription(int index) const {
    if (index < 0 || index >= GetNumSpeakers()) return zorvodsp::String("dumpout");
    return zorvodsp::HoaChannelName(index, static_cast<int>(dimension_), zorvodsp::IncreasingDegrees);
}

}  // namespace Vorta
}  // namespace legacy
