/*
 * Turns six tone parameters into one biquad and runs it over a block, then applies the overall
 * gain. coefficients_ holds the parameters, not the biquad terms, so a new sample rate can
 * redesign from them. SetParameters stores the values and calls design, which may swap or clamp
 * the stored crossovers. ProcessMono and ProcessPair carry the last two inputs and outputs from
 * block to block in state_.
 */
#include "filters/ZorvoDspHLShelf.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspVectorKernels.h"

namespace legacy {
namespace zorvodsp {

namespace {
constexpr float kShelfPi = 3.1415927f;
constexpr float kShelfAntiDenormal = 1e-20f;
// Crossovers are designed at most this fraction of the rate: at exactly half the rate the
// single-precision tangent turns negative and puts a pole on the unit circle.
constexpr float kHighestDesignRatio = 0.499f;

// Decibels to amplitude: 0 gives 1, 20 gives 10 and -20 gives 0.1.
float Db(float db) { return std::pow(10.0f, db / 20.0f); }
}  // namespace

HLShelf::HLShelf() {
    order_ = 2;
    // Both arrays must have their size before SetParameters writes into them by index.
    coefficients_.assign(6, 0.0f);
    state_.assign(4, 0.0f);
    SetParameters(0.0f, 0.0f, 0.0f, 0.0f, 250.0f, 4000.0f);
}

HLShelf::~HLShelf() = default;

void HLShelf::SetSamplerate(float samplerate) {
    if (samplerate == samplerate_) return;
    // Written so that NaN is refused together with zero and negative rates; design divides by the
    // rate.
    if (!(samplerate > 0.0f) || !std::isfinite(samplerate)) return;
    SignalProcessing::SetSamplerate(samplerate);
    // Redesigns from the stored parameters, as the biquad terms depend on the rate. The history
    // belongs to the old rate and is cleared afterwards.
    SetParameters(coefficients_[0], coefficients_[1], coefficients_[2], coefficients_[3], coefficients_[4],
                  coefficients_[5]);
    Reset();
}

void HLShelf::Reset() { std::fill(state_.begin(), state_.end(), 0.0f); }

// The history is left alone, so parameters can change between blocks without restarting the
// filter.
void HLShelf::SetParameters(float gain, float low, float mid, float high, float lowFrequency, float highFrequency) {
    const float given[6] = {gain, low, mid, high, lowFrequency, highFrequency};
    for (int i = 0; i < 6; ++i)
        if (std::isfinite(given[i])) coefficients_[static_cast<size_t>(i)] = given[i];
    design();
    linearGain_ = Db(coefficients_[0]);
}

void HLShelf::design() {
    float* p = coefficients_.data();
    const float fs = samplerate_;
    if (p[5] < p[4]) std::swap(p[4], p[5]);
    if (p[4] < 0.0f) p[4] = 0.0f;
    // The clamped value replaces the stored one: at a rate of 6000, a crossover of 4000 becomes
    // 3000 and stays there when the rate rises again.
    if (p[5] > fs / 2.0f) p[5] = fs / 2.0f;
    // Only three exact zeros count as flat; bands of 3, 3 and 3 dB still run the recursion.
    isFlat_ = p[1] == 0.0f && p[2] == 0.0f && p[3] == 0.0f;
    // Each section supplies the step between neighbouring bands, on top of the high band's gain
    // g3. For 20, 0 and -20 dB, g1 = g2 = 10 and g3 = 0.1, which gives 10 below both crossovers, 1
    // between them and 0.1 above.
    const float g1 = Db(p[1] - p[2]);
    const float g2 = Db(p[2] - p[3]);
    const float g3 = Db(p[3]);
    const float f1 = std::min(p[4], kHighestDesignRatio * fs);
    const float f2 = std::min(p[5], kHighestDesignRatio * fs);
    // x1 is the tangent divided by sqrt(g1) and y1 the tangent times sqrt(g1), so the section's
    // gain at its crossover is sqrt(g1), half the step in dB.
    const float x1 = std::tan(kShelfPi * f1 / fs) / std::sqrt(g1);
    const float y1 = x1 * g1;
    const float x2 = std::tan(kShelfPi * f2 / fs) / std::sqrt(g2);
    const float y2 = x2 * g2;
    const float A1 = (x1 - 1.0f) / (x1 + 1.0f);
    const float B1 = (y1 - 1.0f) / (y1 + 1.0f);
    const float A2 = (x2 - 1.0f) / (x2 + 1.0f);
    const float B2 = (y2 - 1.0f) / (y2 + 1.0f);
    // Collects the leading factors of both sections, so that each denominator can start with 1.
    const float k = g3 * ((y2 + 1.0f) / (x2 + 1.0f)) * ((y1 + 1.0f) / (x1 + 1.0f));
    b0_ = k;
    b1_ = k * (B1 + B2);
    b2_ = k * B1 * B2;
    a1_ = A1 + A2;
    a2_ = A1 * A2;
}

void HLShelf::ProcessMono(float* out, const float* in, uint32_t n) {
    // The flat branch reads in[n - 1], so an empty block has to leave first.
    if (n == 0) return;
    if (isFlat_) {
        // The last inputs are saved before the copy, because out may be in and would overwrite
        // them.
        const float x1 = in[n - 1];
        // With a single sample, the one before it is the newest input of the previous block.
        const float x2 = n >= 2 ? in[n - 2] : state_[0];
        VectorCopyScaled(out, in, linearGain_, n);
        state_[1] = x2;
        state_[0] = x1;
        // Must run before state_[2] is replaced, since a block of one sample takes its older
        // output from there.
        state_[3] = n >= 2 ? out[n - 2] : state_[2];
        state_[2] = out[n - 1];
        return;
    }
    float x1 = state_[0], x2 = state_[1], y1 = state_[2], y2 = state_[3];
    for (uint32_t i = 0; i < n; ++i) {
        const float x = in[i];
        float y = b0_ * x + kShelfAntiDenormal;
        y += b1_ * x1;
        y += b2_ * x2;
        y += (-a1_) * y1;
        y += (-a2_) * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    state_[0] = x1;
    state_[1] = x2;
    state_[2] = y1;
    state_[3] = y2;
    // The gain is applied after the state is saved, so the feedback terms of this loop stay
    // unscaled.
    if (linearGain_ != 1.0f) VectorScale(out, linearGain_, n);
}

void HLShelf::ProcessPair(HLShelf& a, float* outA, HLShelf& b, float* outB, const float* in, uint32_t n) {
    if (n == 0) return;
    // A flat filter has no recursion to interleave, so one flat member sends both through
    // ProcessMono.
    if (a.isFlat_ || b.isFlat_) {
        a.ProcessMono(outA, in, n);
        b.ProcessMono(outB, in, n);
        return;
    }
    // Each filter's steps exactly as in ProcessMono.
    float ax1 = a.state_[0], ax2 = a.state_[1], ay1 = a.state_[2], ay2 = a.state_[3];
    float bx1 = b.state_[0], bx2 = b.state_[1], by1 = b.state_[2], by2 = b.state_[3];
    for (uint32_t i = 0; i < n; ++i) {
        // The input is read once, before either output is written.
        const float x = in[i];
        float ya = a.b0_ * x + kShelfAntiDenormal;
        float yb = b.b0_ * x + kShelfAntiDenormal;
        ya += a.b1_ * ax1;
        yb += b.b1_ * bx1;
        ya += a.b2_ * ax2;
        yb += b.b2_ * bx2;
        ya += (-a.a1_) * ay1;
        yb += (-b.a1_) * by1;
        ya += (-a.a2_) * ay2;
        yb += (-b.a2_) * by2;
        ax2 = ax1;
        ax1 = x;
        ay2 = ay1;
        ay1 = ya;
        bx2 = bx1;
        bx1 = x;
        by2 = by1;
        by1 = yb;
        outA[i] = ya;
        outB[i] = yb;
    }
    a.state_[0] = ax1;
    a.state_[1] = ax2;
    a.state_[2] = ay1;
    a.state_[3] = ay2;
    b.state_[0] = bx1;
    b.state_[1] = bx2;
    b.state_[2] = by1;
    b.state_[3] = by2;
    if (a.linearGain_ != 1.0f) VectorScale(outA, a.linearGain_, n);
    if (b.linearGain_ != 1.0f) VectorScale(outB, b.linearGain_, n);
}

void HLShelf::SetCoefficients(const float* parameters) {
    SetParameters(parameters[0], parameters[1], parameters[2], parameters[3], parameters[4], parameters[5]);
}

void HLShelf::CopyState(const Filter& other) {
    // Only another shelving filter has a state of this meaning (no allocation: fades call this).
    if (const auto* shelf = dynamic_cast<const HLShelf*>(&other)) state_ = shelf->state_;
}

// Clears only the biquad terms. The six parameters stay, and the next SetParameters builds the
// terms again.
void HLShelf::ClearCoefficients() { b0_ = b1_ = b2_ = a1_ = a2_ = 0.0f; }

bool HLShelf::CheckStability() const {
    // a1_ and a2_ keep the sign of the denominator here, so they go into the test without
    // negation.
    const float p[3] = {1.0f, a1_, a2_};
    return IsStable(p, 2);
}

bool HLShelf::CheckMinimumPhase() const {
    const float p[3] = {b0_, b1_, b2_};
    return IsStable(p, 2);
}

void HLShelf::GetCoefficients(std::vector<float>& parameters) const {
    // A longer array keeps its values beyond the sixth.
    if (parameters.size() < 6) return;  // the caller sizes the array
    std::copy(coefficients_.begin(), coefficients_.end(), parameters.begin());
}

// Goes through the design again, so the terms fit this filter's own sample rate. The history is
// not copied.
void HLShelf::CopyParameters(const HLShelf& other) { SetCoefficients(other.coefficients_.data()); }

}  // namespace zorvodsp
}  // namespace legacy
