/*
 * Renders sources for two ears by building a pair of FIR filters per source from
 * spherical-harmonic data. A loaded set fixes the filter length and the harmonic order; a position
 * change then evaluates the harmonics in the source's direction, sums them into one spectrum per
 * ear and transforms that into taps for the source's left and right filters. A source stays silent
 * until this has succeeded once for it, so a set must be loaded before positions have any effect.
 * The harmonics, spectrum and tap buffers are shared between sources as scratch space, which
 * relies on setters and processing being serialised.
 */
#include "pan/VortaBinauralSphericalHarmonicsPanning.h"

#include <algorithm>
#include <cmath>

#include "harmonics/ZorvoDspSphericalHarmonics.h"
#include "math/ZorvoDspExceptions.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

namespace {
constexpr float kHarmonicInvSqrt2 = 0.70710678f;
}  // namespace

BinauralPanningSphericalHarmonics::BinauralPanningSphericalHarmonics(int numSources, int numSpeakers)
    : BinauralPanning(numSources, numSpeakers), data_(std::make_unique<SphericalHarmonicManager>("")) {
    // A flag turns 1 once its source has received taps; both render paths skip sources still at 0.
    zorvodsp::ResizeOrThrow(ready_, numInputs_);
    voices_.reserve(numInputs_);
    for (uint32_t i = 0; i < numInputs_; ++i) {
        auto voice = std::make_unique<Voice>();
        voice->left.fadeTimeMs = voice->right.fadeTimeMs = 5.0f;
        voice->left.Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
        voice->right.Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
        voices_.push_back(std::move(voice));
    }
    // One block per buffer: the render methods index them up to n, so n must not exceed the
    // current block size.
    for (std::vector<float>* buffer : {&work_, &mixLeft_, &mixRight_})
        zorvodsp::ResizeOrThrow(*buffer, static_cast<size_t>(blockSize_));
}

BinauralPanningSphericalHarmonics::~BinauralPanningSphericalHarmonics() = default;

void BinauralPanningSphericalHarmonics::SetSamplerate(float samplerate) {
    BinauralPanning::SetSamplerate(samplerate);
    for (auto& v : voices_) {
        v->left.SetSamplerate(samplerate);
        v->right.SetSamplerate(samplerate);
    }
}

void BinauralPanningSphericalHarmonics::SetBlockSize(int blockSize) {
    BinauralPanning::SetBlockSize(blockSize);
    for (std::vector<float>* buffer : {&work_, &mixLeft_, &mixRight_})
        zorvodsp::ResizeOrThrow(*buffer, static_cast<size_t>(std::max(blockSize, 1)));
    for (auto& v : voices_) {
        v->left.SetBlockSize(blockSize);
        v->right.SetBlockSize(blockSize);
    }
}

// Clears the filters only; the loaded set and the ready flags stay, so rendering resumes without a
// new position.
void BinauralPanningSphericalHarmonics::Reset() {
    for (auto& v : voices_) {
        v->left.Reset();
        v->right.Reset();
    }
}

void BinauralPanningSphericalHarmonics::SetCrossfadeTime(float milliseconds) {
    for (auto& v : voices_) v->left.fadeTimeMs = v->right.fadeTimeMs = milliseconds;
}

void BinauralPanningSphericalHarmonics::SetCrossfadeShape(const std::string& name) {
    const int shape = zorvodsp::FadeShapeFromString(zorvodsp::String(name));
    for (auto& v : voices_) v->left.fadeShape = v->right.fadeShape = shape;
}

// The requested length is ignored because the loaded set dictates it; the call only recomputes the
// taps.
void BinauralPanningSphericalHarmonics::SetFirLength(const int&) { RefreshAllSources(); }

bool BinauralPanningSphericalHarmonics::LoadHrtfFromFile(const std::string& name) {
    return LoadHarmonicData(std::make_unique<SphericalHarmonicManager>(name));
}

// Takes ownership of the data. Every check comes before the first member is changed, so a false
// return or the exception leaves the current set in use.
bool BinauralPanningSphericalHarmonics::LoadHarmonicData(std::unique_ptr<SphericalHarmonicData> data) {
    if (data == nullptr || data->dataType != kHrtfBinaural || data->filterType != kHrtfShCoeff) return false;
    if (data->normalised == 0)
        throw zorvodsp::Exception(zorvodsp::String("Cannot process Unnormalized spherical harmonics (instable)"),
                                  "VortaBinauralPanningSphericalHarmonics", 156, false, false);
    // The bit test below passes 256 (256 & 255 is 0) and refuses 200 (200 & 199 is 192).
    const int n = data->filterLength;
    // The inverse FFT takes powers of two only.
    if (data->numEars != 2 || n <= 1 || (n & (n - 1)) != 0 || data->order < 0) return false;
    data_ = std::move(data);
    fft_ = std::make_unique<zorvodsp::ComplexFft>(static_cast<uint32_t>(n));
    filterLength_ = n;
    // A filter of order N has N + 1 taps, so 256 taps give order 255.
    firOrder_ = n - 1;
    order_ = data_->order;
    normalised_ = data_->normalised;
    zorvodsp::ResizeOrThrow(spectrum_, static_cast<size_t>(n));
    zorvodsp::ResizeOrThrow(tapsLeft_, static_cast<size_t>(n));
    zorvodsp::ResizeOrThrow(tapsRight_, static_cast<size_t>(n));
    for (auto& v : voices_) {
        v->left.SetOrder(firOrder_);
        v->right.SetOrder(firOrder_);
    }
    // Must come last: the recomputation uses the new transform, buffers, harmonic order and filter
    // lengths set above.
    RefreshAllSources();
    return true;
}

// Needs a loaded set, and taps must hold as many values as the spectrum. Bins the table does not
// cover stay zero.
void BinauralPanningSphericalHarmonics::earTaps(const SphericalHarmonicData::EarTable& table, std::vector<float>& taps) {
    const size_t n = spectrum_.size();
    std::fill(spectrum_.begin(), spectrum_.end(), zorvodsp::Complex<float>());
    const size_t bins = static_cast<size_t>(std::max(table.numBins, 0));
    // Only components present in both the harmonics and the table are summed, so a mismatch in
    // order cannot read past either.
    const size_t components = std::min(harmonics_.size(), static_cast<size_t>(std::max(table.numComponents, 0)));
    for (size_t k = 0; k < std::min(bins, n); ++k) {
        zorvodsp::Complex<float> sum;
        for (size_t j = 0; j < components; ++j) {
            // Values are stored one component after another, each with all its bins: with 129
            // bins, bin 5 of component 2 is at 5 + 2 * 129 = 263.
            const size_t at = k + j * bins;
            if (at < table.values.size()) sum = sum + harmonics_[j] * table.values[at];
        }
        spectrum_[k] = sum;
    }
    fft_->Inverse(spectrum_.data());
    for (size_t k = 0; k < n; ++k) taps[k] = spectrum_[k].re;
}

// The force flag is unused since each accepted call recomputes both ears. A negative index becomes
// a huge size_t and is refused by the range check.
void BinauralPanningSphericalHarmonics::UpdateSource(int index, const Point3& relative, bool immediate, bool) {
    if (fft_ == nullptr || data_ == nullptr || static_cast<size_t>(index) >= voices_.size()) return;
    // A direction that is not finite has no harmonics: the source keeps its filters.
    if (!std::isfinite(relative.x) || !std::isfinite(relative.y) || !std::isfinite(relative.z)) return;
    zorvodsp::ComplexSphericalHarmonicsAt(harmonics_, order_, relative, normalised_);
    earTaps(data_->left, tapsLeft_);
    earTaps(data_->right, tapsRight_);
    Voice& v = *voices_[static_cast<size_t>(index)];
    v.left.SetCoefficients(tapsLeft_.data(), immediate);
    v.right.SetCoefficients(tapsRight_.data(), immediate);
    ready_[static_cast<size_t>(index)] = 1;
}

void BinauralPanningSphericalHarmonics::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < numInputs_; ++i) {
        if (!IsInputActive(i) || ready_[i] == 0) continue;
        // The left result must be added to the output before the right filter overwrites the same
        // work buffer.
        voices_[i]->left.ProcessChannel(work_.data(), inputs[i], n, false);
        for (uint32_t k = 0; k < n; ++k) outputs[0][k] += work_[k] * kHarmonicInvSqrt2;
        voices_[i]->right.ProcessChannel(work_.data(), inputs[i], n, false);
        for (uint32_t k = 0; k < n; ++k) outputs[1][k] += work_[k] * kHarmonicInvSqrt2;
    }
}

void BinauralPanningSphericalHarmonics::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (numInputs_ == 1) {
        if (!IsInputActive(0) || ready_[0] == 0) {
            Mute(outputs, n);
            return;
        }
        voices_[0]->left.ProcessChannel(outputs[0], inputs[0], n, false);
        voices_[0]->right.ProcessChannel(outputs[1], inputs[0], n, false);
        for (int ear = 0; ear < 2; ++ear)
            for (uint32_t k = 0; k < n; ++k) outputs[ear][k] *= kHarmonicInvSqrt2;
        return;
    }
    // ProcessAdding accumulates, so the mix has to start from zero. The outputs are written only
    // after the inputs of all sources have been read.
    std::fill(mixLeft_.begin(), mixLeft_.begin() + n, 0.0f);
    std::fill(mixRight_.begin(), mixRight_.begin() + n, 0.0f);
    float* mix[2] = {mixLeft_.data(), mixRight_.data()};
    ProcessAdding(mix, inputs, n);
    std::copy(mixLeft_.begin(), mixLeft_.begin() + n, outputs[0]);
    std::copy(mixRight_.begin(), mixRight_.begin() + n, outputs[1]);
}

}  // namespace Vorta
}  // namespace legacy
