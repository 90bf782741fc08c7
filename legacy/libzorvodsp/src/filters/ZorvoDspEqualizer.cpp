/*
 * Turns filter settings into biquad coefficients and computes their magnitude response in
 * decibels. ComputeCoefficients picks a design by type and then reduces b and a to the
 * ResponseTerms that Magnitude reads, so a change made through Settings() does not reach the
 * response until it is called again. HLShelfModel hands its parameters to a cell of type 0, copies
 * the result and adds the overall gain, which the coefficients leave out.
 */
#include "filters/ZorvoDspEqualizer.h"

#include <cmath>

#include "text/ZorvoDspKeywords.h"

namespace legacy {
namespace zorvodsp {

namespace {

constexpr float kEqualizerPi = 3.1415927f;
constexpr float kEqualizerEpsilon = 2.220446e-16f;

float clampOrLow(float v, float low, float high) {
    // Both comparisons below are false for NaN, which would otherwise pass through unchanged.
    if (std::isnan(v)) return low;
    return v < low ? low : (v > high ? high : v);
}

}  // namespace

HLShelfParameters::HLShelfParameters(float g, float gl, float gm, float gh, float fl, float fh)
    : gain(g), lowGain(gl), midGain(gm), highGain(gh), lowFrequency(fl), highFrequency(fh) {
    *this = Clamped();
}

HLShelfParameters HLShelfParameters::Clamped() const {
    // The default constructor does not clamp; the one with six arguments calls this method and
    // would recurse without end.
    HLShelfParameters c;
    c.gain = clampOrLow(gain, -60.0f, 10.0f);
    c.lowGain = clampOrLow(lowGain, -30.0f, 30.0f);
    c.midGain = clampOrLow(midGain, -30.0f, 30.0f);
    c.highGain = clampOrLow(highGain, -30.0f, 30.0f);
    c.lowFrequency = clampOrLow(lowFrequency, 20.0f, 20000.0f);
    c.highFrequency = clampOrLow(highFrequency, 20.0f, 20000.0f);
    return c;
}

bool HLShelfParameters::operator!=(const HLShelfParameters& o) const {
    return gain != o.gain || lowGain != o.lowGain || midGain != o.midGain || highGain != o.highGain ||
           lowFrequency != o.lowFrequency || highFrequency != o.highFrequency;
}

String HLShelfParameters::GetDefaultText(const String& separator) {
    const HLShelfParameters d;
    const float values[6] = {d.gain, d.lowGain, d.midGain, d.highGain, d.lowFrequency, d.highFrequency};
    String text;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) text += separator;
        text += zorvodsp::ToString(values[i]);
    }
    return text;
}

String ToString(const String& separator) { return HLShelfParameters::GetDefaultText(separator); }

// With phi = 4 sin²(w/2), the squared magnitude of the numerator is bSumSquared - phi bCross +
// phi² b0b2, and likewise for a. At phi = 0 (DC) only the squared sum is left; at phi = 4 (half
// the sample rate) the whole folds to (b0 - b1 + b2)².
void ResponseTerms::Compute(const float (&b)[3], const float (&a)[3]) {
    b0b2 = b[0] * b[2];
    a0a2 = a[0] * a[2];
    const float bSum = b[0] + b[1] + b[2];
    const float aSum = a[0] + a[1] + a[2];
    bSumSquared = bSum * bSum;
    aSumSquared = aSum * aSum;
    bCross = b[1] * (b[0] + b[2]) + 4.0f * b[0] * b[2];
    aCross = a[1] * (a[0] + a[2]) + 4.0f * a[0] * a[2];
}

float ResponseTerms::Magnitude(float frequency, float piOverSamplerate) const {
    const float s = std::sin(piOverSamplerate * frequency);
    const float phi = 4.0f * s * s;
    float numerator = phi * (phi * b0b2 - bCross) + bSumSquared;
    float denominator = phi * (phi * a0a2 - aCross) + aSumSquared;
    // The negated test also catches NaN. A notch can bring the numerator to zero or, by rounding,
    // just below it; the floor, about -156.5 dB, keeps the logarithm finite.
    if (!(numerator >= kEqualizerEpsilon)) numerator = kEqualizerEpsilon;
    if (!(denominator >= kEqualizerEpsilon)) denominator = kEqualizerEpsilon;
    return 10.0f * std::log10(numerator) - 10.0f * std::log10(denominator);
}

EqualizerCell::EqualizerCell(int type)
    : piOverSamplerate_(kEqualizerPi / samplerate_), twoPiOverSamplerate_(2.0f * kEqualizerPi / samplerate_) {
    settings_.type = type;
    FilterTypeNames();
    ComputeCoefficients();
}

void EqualizerCell::SetSamplerate(float samplerate) {
    // A rejected rate leaves the earlier design in force.
    if (!(samplerate > 0.0f) || !std::isfinite(samplerate) || samplerate == samplerate_) return;
    samplerate_ = samplerate;
    piOverSamplerate_ = kEqualizerPi / samplerate_;
    twoPiOverSamplerate_ = 2.0f * kEqualizerPi / samplerate_;
    ComputeCoefficients();
}

void EqualizerCell::SetParameters(const HLShelfParameters& parameters) {
    shelf_ = parameters.Clamped();
    ComputeCoefficients();
}

// Two first-order sections in one biquad, each with gain r at DC and 1 at half the sample rate.
// With gains of 6, 0 and -6 dB, rl and rh are both about 2, or 6 dB, so DC gets -6 + 6 + 6 = 6 dB
// and the top keeps -6 dB. Equal gains make p equal k, and the response is flat.
void EqualizerCell::designDoubleShelving() {
    // Crossovers given in reverse are put in order; the gains stay where they are.
    const float low = std::fmin(shelf_.lowFrequency, shelf_.highFrequency) / samplerate_;
    const float high = std::fmax(shelf_.lowFrequency, shelf_.highFrequency) / samplerate_;
    const float u = low < 0.0f ? 0.0f : low;
    const float v = high > 0.5f ? 0.5f : high;
    const float rl = std::pow(10.0f, (shelf_.lowGain - shelf_.midGain) / 20.0f);
    const float kl = std::tan(kEqualizerPi * u) / std::sqrt(rl);
    const float pl = rl * kl;
    const float rh = std::pow(10.0f, (shelf_.midGain - shelf_.highGain) / 20.0f);
    const float kh = std::tan(kEqualizerPi * v) / std::sqrt(rh);
    const float ph = rh * kh;
    auto n = [](float x) { return (x - 1.0f) / (x + 1.0f); };
    b_[0] = std::pow(10.0f, shelf_.highGain / 20.0f) * (ph + 1.0f) / (kh + 1.0f) * (pl + 1.0f) / (kl + 1.0f);
    b_[1] = b_[0] * (n(ph) + n(pl));
    b_[2] = b_[0] * n(ph) * n(pl);
    a_[1] = n(kh) + n(kl);
    a_[2] = n(kh) * n(kl);
}

void EqualizerCell::ComputeCoefficients() {
    const float w0 = twoPiOverSamplerate_ * settings_.frequency;
    const float c = std::cos(w0), s = std::sin(w0);
    const float alpha = s / (2.0f * settings_.q);
    // A is the square root of G: at 6 dB about 1.413 against 1.995. The peaking design has A in
    // the numerator and 1/A in the denominator, which gives G at the centre frequency.
    const float A = std::pow(10.0f, settings_.gain / 40.0f);
    const float G = std::pow(10.0f, settings_.gain / 20.0f);
    // a0 is not divided out. It cancels in the response, but a filter run with these coefficients
    // has to divide by it.
    auto set = [this](float b0, float b1, float b2, float a0, float a1, float a2) {
        b_[0] = b0, b_[1] = b1, b_[2] = b2, a_[0] = a0, a_[1] = a1, a_[2] = a2;
    };
    switch (settings_.type) {
        case 0: designDoubleShelving(); break;
        case 1: set(G * (1 - c) / 2, G * (1 - c), G * (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha); break;
        case 2: set(G * (1 + c) / 2, -G * (1 + c), G * (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha); break;
        case 3: set(G * alpha, 0, -G * alpha, 1 + alpha, -2 * c, 1 - alpha); break;
        case 4: set(s / 2, 0, -s / 2, 1 + alpha, -2 * c, 1 - alpha); break;
        case 5: set(G, -2 * G * c, G, 1 + alpha, -2 * c, 1 - alpha); break;
        case 6: set(1 - alpha, -2 * c, 1 + alpha, 1 + alpha, -2 * c, 1 - alpha); break;
        case 7: set(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A); break;
        case 8:
        case 9: {
            // Here q sets the shelf slope; at q = 1 the sum is 2 whatever the gain. A larger q
            // with a large gain can turn it negative, about -0.9 for q = 2 at 30 dB, and fabs
            // keeps the root real.
            const float slope = (s / 2) * std::sqrt(std::fabs((1 / settings_.q - 1) * (A + 1 / A) + 2));
            const float beta = 2 * std::sqrt(A) * slope;
            if (settings_.type == 8)
                set(A * ((A + 1) - (A - 1) * c + beta), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - beta),
                    (A + 1) + (A - 1) * c + beta, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - beta);
            else
                set(A * ((A + 1) + (A - 1) * c + beta), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - beta),
                    (A + 1) - (A - 1) * c + beta, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - beta);
            break;
        }
        case 10: set(G, 0, 0, 1, 0, 0); break;
        default: set(1, 0, 0, 1, 0, 0); break;
    }
    terms_.Compute(b_, a_);
}

HLShelfModel::HLShelfModel()
    : piOverSamplerate_(kEqualizerPi / samplerate_), twoPiOverSamplerate_(2.0f * kEqualizerPi / samplerate_), cell_(0) {
    terms_.Compute(b_, a_);
}

void HLShelfModel::SetParameters(const HLShelfParameters& parameters) {
    cell_.SetParameters(parameters);
    for (int i = 0; i < 3; ++i) {
        b_[i] = cell_.GetB()[i];
        a_[i] = cell_.GetA()[i];
    }
    // Already clamped by the cell: a request of -100 is held as -60.
    gain_ = cell_.GetGain();
    terms_.Compute(b_, a_);
}

float HLShelfModel::GetResponse(float frequency) const { return terms_.Magnitude(frequency, piOverSamplerate_) + gain_; }

}  // namespace zorvodsp
}  // namespace legacy
