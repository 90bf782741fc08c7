/*
 * Computes and runs distance-dependent filters for each order of a signal set. One bank feeds a
 * single input through one biquad cascade per order, with numerators set by the source distance
 * and denominators by the speaker radius; the other applies to each order's own input a
 * Butterworth high-pass whose cutoff falls with distance. Setters clamp the distance, recompute
 * only what changed and hand new taps to the faded cascades. Order 0 is a plain copy in both
 * banks, so its slot holds no filter and the loops start at 1.
 */
#include "pan/VortaNfcFilters.h"

#include <algorithm>
#include <cmath>

#include "design/ZorvoDspButterworth.h"
#include "math/ZorvoDspBesselRoots.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

namespace {

constexpr float kNfcSpeedOfSound = 343.2f;
constexpr float kNfcMinimumDistance = 0.2f;

// Distances below 0.2 m (and non-finite ones) count as 0.2 m; huge ones stay finite.
float NfcDistance(float d) {
    // Written as a negated test so that NaN also takes this branch.
    if (!(d >= kNfcMinimumDistance)) return kNfcMinimumDistance;
    return std::min(d, 1e6f);
}

// One cell per conjugate root pair, plus one for the real root of an odd order: orders 3 and 4
// both need 2.
unsigned NfcCells(unsigned order) { return (order + 1) / 2; }

}  // namespace

// Linear in the order, with separate fits for 2 and 3 dimensions; another dimension gives 0 and
// therefore a cutoff of 0 Hz.
float NFCHOAHighPassCutoffFactor(unsigned order, unsigned dimension) {
    if (dimension == 2) return static_cast<float>(0.9942727 * order + 0.4176);
    if (dimension == 3) return static_cast<float>(1.048 * order + 0.746);
    return 0.0f;
}

// Distance must not be zero; the callers here pass it through NfcDistance first. Order 1 in 3
// dimensions at 1 m gives 1.794 * 343.2 / 6.283, about 98 Hz.
float NFCHOAHighPassCutoff(unsigned order, unsigned dimension, float distance) {
    return NFCHOAHighPassCutoffFactor(order, dimension) * kNfcSpeedOfSound / (6.2831855f * distance);
}

NFCHOAFilterModeling::NFCHOAFilterModeling(unsigned l) : order(l) {
    std::vector<zorvodsp::Complex<double>> roots;
    zorvodsp::RootsOfBesselPolynomial(l, roots);  // twice the reverse Bessel roots; none above 40
    // Sorting by falling imaginary part puts the upper root of each conjugate pair first, followed
    // by the real root of an odd order. Keeping the first NfcCells(l) roots therefore drops only
    // the mirrored ones, and the real root comes last, where computeSecondOrderCoefficients
    // expects it.
    std::sort(roots.begin(), roots.end(),
              [](const zorvodsp::Complex<double>& a, const zorvodsp::Complex<double>& b) { return a.im > b.im; });
    const size_t used = std::min<size_t>(NfcCells(l), roots.size());
    for (size_t k = 0; k < used; ++k) {
        zorvodsp::PushBackOrThrow(rootRealParts, roots[k].re);
        const double magnitude = std::sqrt(roots[k].re * roots[k].re + roots[k].im * roots[k].im);
        zorvodsp::PushBackOrThrow(rootSquaredMagnitudes, magnitude * magnitude);
    }
    sourceDistance = NfcDistance(static_cast<float>(sourceDistance));
    // The bilinear transform contributes 2 * samplerate, and the doubled roots another factor of
    // 2. At 48 kHz and 1 m the constant is about 559.4.
    numeratorConstant = 4.0 * samplerate * sourceDistance / kNfcSpeedOfSound;
    speakerRadius = NfcDistance(static_cast<float>(speakerRadius));
    denominatorConstant = 4.0 * samplerate * speakerRadius / kNfcSpeedOfSound;
}

// Maps each root to a digital section by the bilinear transform, divided through by k or k
// squared. The (1 + 1/z) factors are left out because they cancel between numerator and
// denominator. Bessel roots have negative real parts, so with a positive k the leading coefficient
// is positive and can be divided by later.
void NFCHOAFilterModeling::computeSecondOrderCoefficients(std::vector<double>& sections, double k) const {
    const size_t n = rootRealParts.size();
    zorvodsp::ResizeOrThrow(sections, 3 * n);
    const bool odd = order % 2 == 1;
    for (size_t i = 0; i < n; ++i) {
        const double a = rootRealParts[i];
        // The real root has no partner and gives a first-order section, padded with a zero to keep
        // three values per section.
        if (odd && i + 1 == n) {
            sections[3 * i] = 1.0 - a / k;
            sections[3 * i + 1] = -1.0 - a / k;
            sections[3 * i + 2] = 0.0;
            continue;
        }
        const double q = rootSquaredMagnitudes[i] / (k * k);
        sections[3 * i] = q + 1.0 - 2.0 * a / k;
        sections[3 * i + 1] = -2.0 * (1.0 - q);
        sections[3 * i + 2] = q + 1.0 + 2.0 * a / k;
    }
}

// Normalises each section to a leading 1 and gathers the leading ratios in one gain. The layout is
// the gain, then two numerator and two denominator taps per cell, so order 3 gives 9 values. The
// response tends to 1 at the top of the band and to (speakerRadius / sourceDistance)^order at 0
// Hz: order 2 with a 2 m radius and a 1 m source gives 4.
void NFCHOAFilterModeling::updateCascadeTaps(std::vector<double>& out, const std::vector<double>& numerator,
                                             const std::vector<double>& denominator) const {
    const size_t n = std::min(numerator.size(), denominator.size()) / 3;
    zorvodsp::ResizeOrThrow(out, 4 * n + 1);
    double gain = 1.0;
    for (size_t k = 0; k < n; ++k) {
        const double* num = &numerator[3 * k];
        const double* den = &denominator[3 * k];
        gain *= num[0] / den[0];
        out[4 * k + 1] = num[1] / num[0];
        out[4 * k + 2] = num[2] / num[0];
        out[4 * k + 3] = den[1] / den[0];
        out[4 * k + 4] = den[2] / den[0];
    }
    out[0] = gain;
}

void NFCHOAFilterModeling::Update() {
    const bool dirty = numeratorDirty || denominatorDirty;
    // A moving source changes only the numerators, so the denominator sections are reused. The
    // taps combine both and are rebuilt when either changes, staying in double until the final
    // rounding.
    if (numeratorDirty) computeSecondOrderCoefficients(numeratorSections, numeratorConstant);
    if (denominatorDirty) computeSecondOrderCoefficients(denominatorSections, denominatorConstant);
    if (dirty) {
        updateCascadeTaps(tapsDouble, numeratorSections, denominatorSections);
        zorvodsp::ResizeOrThrow(taps, tapsDouble.size());
        for (size_t k = 0; k < taps.size(); ++k) taps[k] = static_cast<float>(tapsDouble[k]);
    }
    numeratorDirty = false;
    denominatorDirty = false;
}

// Only allocates models and cascades; taps reach a cascade through updateFilters, which the
// distance, radius and sample rate setters call.
NFCHOAFilterBank::NFCHOAFilterBank(unsigned order) : SignalProcessing(1, order + 1), order_(order) {
    models_.resize(order + 1);
    cascades_.resize(order + 1);
    for (unsigned l = 1; l <= order; ++l) {
        models_[l] = std::make_unique<NFCHOAFilterModeling>(l);
        cascades_[l] = std::make_unique<zorvodsp::FadedBiquadCascade>(static_cast<int>(NfcCells(l)));
    }
}

NFCHOAFilterBank::~NFCHOAFilterBank() = default;

void NFCHOAFilterBank::updateFilters(bool immediate) {
    for (unsigned l = 1; l <= order_; ++l) {
        NFCHOAFilterModeling& model = *models_[l];
        model.Update();
        zorvodsp::FadedBiquadCascade& cascade = *cascades_[l];
        // A model without roots (orders above 40) leaves its cascade as it was.
        if (model.taps.size() == static_cast<size_t>(4 * cascade.GetNumCells() + 1))
            cascade.SetCoefficients(model.taps.data(), immediate);
    }
}

void NFCHOAFilterBank::SetSourceDistance(float distance, bool immediate) {
    const float d = NfcDistance(distance);
    for (unsigned l = 1; l <= order_; ++l) {
        NFCHOAFilterModeling& model = *models_[l];
        // The comparison uses the clamped value, so moves below 0.2 m cause no redesign.
        if (model.sourceDistance == static_cast<double>(d)) continue;
        model.sourceDistance = d;
        model.numeratorDirty = true;
        model.numeratorConstant = 4.0 * model.samplerate * d / kNfcSpeedOfSound;
    }
    updateFilters(immediate);
}

void NFCHOAFilterBank::SetSpeakerRadius(float radius, bool immediate) {
    const float r = NfcDistance(radius);
    for (unsigned l = 1; l <= order_; ++l) {
        NFCHOAFilterModeling& model = *models_[l];
        if (model.speakerRadius == static_cast<double>(r)) continue;
        model.speakerRadius = r;
        model.denominatorDirty = true;
        model.denominatorConstant = 4.0 * model.samplerate * r / kNfcSpeedOfSound;
    }
    updateFilters(immediate);
}

// Both constants scale with the sample rate, so both halves of every model are marked dirty. The
// new rate also goes to the cascades before they receive the new taps.
void NFCHOAFilterBank::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    for (unsigned l = 1; l <= order_; ++l) {
        NFCHOAFilterModeling& model = *models_[l];
        model.samplerate = samplerate;
        model.numeratorConstant = 4.0 * model.samplerate * model.sourceDistance / kNfcSpeedOfSound;
        model.denominatorConstant = 4.0 * model.samplerate * model.speakerRadius / kNfcSpeedOfSound;
        model.numeratorDirty = true;
        model.denominatorDirty = true;
        cascades_[l]->SetSamplerate(samplerate);
    }
    updateFilters(false);
}

void NFCHOAFilterBank::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    for (unsigned l = 1; l <= order_; ++l) cascades_[l]->SetBlockSize(blockSize);
}

void NFCHOAFilterBank::Reset() {
    for (unsigned l = 1; l <= order_; ++l) cascades_[l]->Reset();
}

void NFCHOAFilterBank::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // With no active input the outputs are left untouched, not cleared.
    if (connectionStatus_.inputsActive[0] <= 0) return;
    std::copy(inputs[0], inputs[0] + n, outputs[0]);
    // Every order reads the same inputs[0], so the output buffers must not overlap it.
    for (unsigned l = 1; l <= order_; ++l) cascades_[l]->ProcessChannel(outputs[l], inputs[0], n, false);
}

// The cascade gets at least one cell even for order 0, which never designs taps or runs it.
NFCHOAHighPass::NFCHOAHighPass(unsigned order, unsigned dimension)
    : SignalProcessing(1, 1), dimension_(dimension), order_(order), cascade_(static_cast<int>(std::max(order, 1u))) {
    cascade_.fadeTimeMs = 10.0f;
    distance_ = NfcDistance(1.0f);
    if (order_ > 0) updateTaps(NFCHOAHighPassCutoff(order_, dimension_, distance_), false);
}

void NFCHOAHighPass::updateTaps(float cutoff, bool immediate) {
    cutoff_ = cutoff;
    const zorvodsp::FilterType highpass = zorvodsp::kHighpass;
    zorvodsp::ButterworthDesign::DigitalDesign(taps_, order_, cutoff, 0.0f, GetSamplerate(), highpass);
    // The cell count follows from the designed taps: one gain plus four per cell. It has to match
    // before SetCoefficients reads the array.
    const int cells = static_cast<int>((taps_.size() - 1) / 4);
    if (cells != cascade_.GetNumCells()) cascade_.SetNumCells(cells);
    cascade_.SetCoefficients(taps_.data(), immediate);
}

void NFCHOAHighPass::ProcessChannel(float* out, const float* in, uint32_t n) {
    if (order_ == 0) {
        std::copy(in, in + n, out);
        return;
    }
    // Block sizes may vary from call to call; the cascade is resized to the actual length before
    // it runs.
    if (static_cast<int>(n) != GetBlockSize()) SetBlockSize(static_cast<int>(n));
    cascade_.ProcessChannel(out, in, n, false);
}

void NFCHOAHighPass::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (connectionStatus_.inputsActive[0] <= 0) return;
    ProcessChannel(outputs[0], inputs[0], n);
}

void NFCHOAHighPass::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    cascade_.SetSamplerate(samplerate);
    // The cutoff in Hz is kept, but its digital coefficients depend on the rate. The base class
    // must already hold the new rate, since updateTaps reads it through GetSamplerate.
    if (order_ > 0) updateTaps(cutoff_, false);
}

void NFCHOAHighPass::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    cascade_.SetBlockSize(blockSize);
}

void NFCHOAHighPass::Reset() { cascade_.Reset(); }

NFCHOAHighPassFilterBank::NFCHOAHighPassFilterBank(unsigned order, unsigned dimension)
    : SignalProcessing(order + 1, order + 1), order_(order), dimension_(dimension) {
    highPasses_.resize(order + 1);
    for (unsigned l = 1; l <= order; ++l) highPasses_[l] = std::make_unique<NFCHOAHighPass>(l, dimension);
}

NFCHOAHighPassFilterBank::~NFCHOAHighPassFilterBank() = default;

// Redesigns only the orders whose clamped distance changed. The cutoff is inversely proportional
// to distance: going from 1 m to 2 m takes order 1 in 3 dimensions from about 98 Hz to 49 Hz.
void NFCHOAHighPassFilterBank::SetDistance(float distance, bool immediate) {
    const float d = NfcDistance(distance);
    for (unsigned l = 1; l <= order_; ++l) {
        NFCHOAHighPass& highPass = *highPasses_[l];
        if (highPass.GetDistance() == d) continue;
        highPass.SetDistanceValue(d);
        highPass.updateTaps(NFCHOAHighPassCutoff(l, dimension_, d), immediate);
    }
}

void NFCHOAHighPassFilterBank::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    std::copy(inputs[0], inputs[0] + n, outputs[0]);
    for (unsigned l = 1; l <= order_; ++l) highPasses_[l]->ProcessChannel(outputs[l], inputs[l], n);
}

void NFCHOAHighPassFilterBank::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    for (unsigned l = 1; l <= order_; ++l) highPasses_[l]->SetSamplerate(samplerate);
}

void NFCHOAHighPassFilterBank::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    for (unsigned l = 1; l <= order_; ++l) highPasses_[l]->SetBlockSize(blockSize);
}

void NFCHOAHighPassFilterBank::Reset() {
    for (unsigned l = 1; l <= order_; ++l) highPasses_[l]->Reset();
}

}  // namespace Vorta
}  // namespace legacy
